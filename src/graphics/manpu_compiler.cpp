#include "graphics/manpu_compiler.h"

#include <algorithm>

#include "base/field_rules.h"
#include "base/script_errors.h"
#include "base/text_case.h"
#include "graphics/objects.h"
#include "platform/platform.h"

static_assert(sizeof(ManpuCode::bytes) == kManpuCodeLimit, "the code buffer is the slot's");

namespace {

enum Width { kNone = 0, kByte = 1, kWord = 2 };

struct Command {
  const char* letters;
  uint8_t op;
  Width width;
  bool forms;        // three forms (absolute, relative, table/register)
  bool wraps;        // a turn: absolute values wrap modulo 256
  int fallback;      // the value of an empty operand
};

const Command kFrameCommand = {"P", kMpFrame, kByte, true, false, 0};

// Longer letters first, so "RY" is not read as "R".
const Command kCommands[] = {
    {"RY", kMpTurnY, kByte, true, true, 0},     {"RX", kMpTurnX, kByte, true, true, 0},
    {"E", kMpEnd, kNone, false, false, 0},      kFrameCommand,
    {"X", kMpX, kWord, true, false, 0},         {"Y", kMpY, kWord, true, false, 0},
    {"F", kMpOpacity, kByte, true, false, 0},   {"R", kMpTurn, kByte, true, true, 0},
    {"W", kMpWait, kByte, false, false, 0},     {"T", kMpDefaultWait, kByte, false, false, 2},
    {"[", kMpLoop1, kWord, false, false, 0},    {"]", kMpLoop1End, kNone, false, false, 0},
    {"{", kMpLoop2, kWord, false, false, 0},    {"}", kMpLoop2End, kNone, false, false, 0},
    {"M", kMpZoom, kWord, true, false, 1000},   {"H", kMpHalt, kNone, false, false, 0},
    {"~", kMpYield, kNone, false, false, 0},    {"U", kMpLayer, kByte, false, false, 0},
    {"Q", kMpJitter, kByte, false, false, 0},   {"S", kMpSound, kByte, false, false, 0},
    {"D", kMpDistance, kWord, false, false, 0},
};

struct Operand {
  int form = 0;   // 0 absolute, 1 relative, 2 table or register
  int value = 0;  // the number, or the table/register byte
  bool ok = true;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// ">d" and "?d" name table d and register d; anything but one digit after the mark is no operand.
Operand tableOperand(const std::string& t) {
  Operand o;
  o.form = 2;
  if (t.size() != 2 || !isDigit(t[1])) {
    o.ok = false;
    return o;
  }
  o.value = (t[0] == '>' ? 0 : 10) + (t[1] - '0');
  return o;
}

Operand parseOperand(const std::string& text, int fallback) {
  std::string t = trimBlanks(text);
  Operand o;
  if (t.empty()) {
    o.value = fallback;
    return o;
  }
  switch (t[0]) {
    case '+': o.form = 1; o.value = numberOf(t.substr(1)); break;
    case '-': o.form = 1; o.value = -numberOf(t.substr(1)); break;
    case '=': o.value = numberOf(t.substr(1)); break;
    case '>':
    case '?': return tableOperand(t);
    default: o.value = numberOf(t); break;
  }
  return o;
}

void report(const std::string& line) { reportScriptError(platUtf8ToCp932("漫符エラー:") + line); }

// Room for n more bytes, keeping one for the end instruction; when there is none, the line is
// reported and compiling stops.
bool room(ManpuCode& code, int n, const std::string& line) {
  if (code.length + n <= kManpuCodeLimit - 1) return true;
  report(line);
  code.stopped = true;
  return false;
}

void put8(ManpuCode& code, int v) { code.bytes[code.length++] = (uint8_t)v; }
void put16(ManpuCode& code, int v) {
  put8(code, v & 0xFF);
  put8(code, (v >> 8) & 0xFF);
}

// One command with its operand text; false when the letter is unknown.
bool compileCommand(const Command& c, const std::string& operandText, ManpuCode& code, const std::string& line) {
  if (c.width == kNone) {
    if (room(code, 1, line)) put8(code, c.op);
    return true;
  }
  Operand o = parseOperand(operandText, c.fallback);
  if (!o.ok) return true;  // a table or register beyond 9: the command is left out
  if (!c.forms) {
    // One form only: a relative number is taken as it is; a table or register is left out.
    if (o.form == 2) return true;
    o.form = 0;
  }
  int size = o.form == 2 ? 1 : c.width;
  if (!room(code, 1 + size, line)) return true;
  put8(code, c.op + o.form);
  if (o.form == 2) {
    put8(code, o.value);
  } else if (c.width == kByte) {
    int v = o.value;
    if (o.form == 1) v = std::clamp(v, -128, 127);
    else if (c.wraps) v &= 0xFF;
    else v = std::clamp(v, 0, 255);
    put8(code, v);
  } else {
    int v = o.value;
    bool count = c.op == kMpLoop1 || c.op == kMpLoop2;
    v = count ? std::clamp(v, 0, 65535) : std::clamp(v, -32768, 32767);
    put16(code, v);
  }
  return true;
}

// "?d" then the operand: general register d.
void compileRegister(const std::string& cmd, ManpuCode& code, const std::string& line) {
  if (cmd.size() < 2 || !isDigit(cmd[1])) return;  // no register digit: left out
  Operand o = parseOperand(cmd.substr(2), 0);
  if (!o.ok) return;
  int size = o.form == 2 ? 1 : 2;
  if (!room(code, 2 + size, line)) return;
  put8(code, kMpRegister + o.form);
  put8(code, cmd[1] - '0');
  if (o.form == 2) put8(code, o.value);
  else put16(code, std::clamp(o.value, -32768, 32767));
}

// A sub-picture value: a number, ">c", "?c" or empty (unchanged). A number beyond +-30000 would
// read as a table or as 0, so it is stored as 0.
int subPictureValue(const std::string& field) {
  std::string t = trimBlanks(field);
  if (t.empty() || t == kEndOfList) return kMpSubUnchanged;
  if (t[0] == '>' || t[0] == '?') {
    Operand o = tableOperand(t);
    if (!o.ok) return kMpSubUnchanged;
    return o.value < 10 ? kMpSubTable + o.value : kMpSubRegister + (o.value - 10);
  }
  int v = numberOf(t);
  return v > 30000 || v < -30000 ? 0 : v;
}

// "#d,frame,x,y,opacity,zoom,turn".
void compileSubPicture(const std::string& line, ManpuCode& code) {
  std::string head = trimBlanks(fieldText(line, 0));
  if (head.size() != 2 || !isDigit(head[1])) return;  // no number, or one above 9: left out
  if (!room(code, 2 + 12, line)) return;
  put8(code, kMpSubPicture);
  put8(code, head[1] - '0');
  for (int k = 1; k <= 6; ++k) put16(code, subPictureValue(fieldTextOrEnd(line, k)));
}

}  // namespace

int manpuInstructionSize(int op) {
  switch (op) {
    case kMpEnd: case kMpLoop1End: case kMpLoop2End: case kMpHalt: case kMpYield: return 1;
    case kMpFrame: case kMpFrame + 1: case kMpFrame + 2:
    case kMpOpacity: case kMpOpacity + 1: case kMpOpacity + 2:
    case kMpTurn: case kMpTurn + 1: case kMpTurn + 2:
    case kMpTurnY: case kMpTurnY + 1: case kMpTurnY + 2:
    case kMpTurnX: case kMpTurnX + 1: case kMpTurnX + 2:
    case kMpWait: case kMpDefaultWait: case kMpLayer: case kMpJitter: case kMpSound:
    case kMpX + 2: case kMpY + 2: case kMpZoom + 2:
      return 2;
    case kMpX: case kMpX + 1: case kMpY: case kMpY + 1: case kMpZoom: case kMpZoom + 1:
    case kMpLoop1: case kMpLoop2: case kMpDistance: case kMpRegister + 2:
      return 3;
    case kMpRegister: case kMpRegister + 1: return 4;
    case kMpSubPicture: return 14;
    default: return 0;
  }
}

void compileManpuLine(const std::string& rawLine, ManpuCode& code) {
  if (code.stopped) return;
  std::string line = trimBlanks(rawLine);
  if (line.empty()) return;
  if (line[0] == '#') {
    compileSubPicture(line, code);
    return;
  }
  int fields = fieldCount(line);
  for (int f = 0; f < fields && !code.stopped; ++f) {
    std::string cmd = upperCaseText(trimBlanks(fieldText(line, f)));
    if (cmd.empty()) continue;
    if (isDigit(cmd[0])) {
      compileCommand(kFrameCommand, cmd, code, line);  // a bare number shows that frame
      continue;
    }
    if (cmd[0] == '?') {
      compileRegister(cmd, code, line);
      continue;
    }
    const Command* found = nullptr;
    for (const Command& c : kCommands) {
      size_t n = std::char_traits<char>::length(c.letters);
      if (cmd.compare(0, n, c.letters) == 0) {
        found = &c;
        break;
      }
    }
    if (!found) {
      // The program ends here; the engine goes on.
      report(line);
      code.stopped = true;
      put8(code, kMpEnd);
      return;
    }
    compileCommand(*found, cmd.substr(std::char_traits<char>::length(found->letters)), code, line);
  }
}

void endManpuCode(ManpuCode& code) {
  if (code.length < kManpuCodeLimit) put8(code, kMpEnd);
}
