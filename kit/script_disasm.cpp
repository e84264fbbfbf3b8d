/*
 * Turns a compiled script into a readable listing and prints it for the command line. The bytes
 * are parsed into a CompiledScript, its code is decoded into records, and each record becomes one
 * line of text, followed by the string and label tables. Operands hold only numbers, so the
 * formatting helpers take the parsed script along to look up string text. Script text is converted
 * from CP932 to UTF-8 on its way into the listing.
 */
#include "script_disasm.h"

#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "script/compiled_format.h"
#include "script/expressions.h"

namespace {

std::string padLeft(const std::string& s, size_t width) {
  // The length test must come first: width - s.size() is unsigned and would wrap for a longer
  // string, which is returned uncut.
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
std::string padRight(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}
std::string offsetText(long v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05ld", v);
  return buf;
}

std::string stringOperand(const CompiledScript& s, int index) {
  // -1 is tested before the range check, or it would print as "s-1(missing)". With three strings,
  // index 3 gives "s3(missing)".
  if (index == -1) return "-";
  if (index < 0 || (size_t)index >= s.strings.size()) return "s" + std::to_string(index) + "(missing)";
  return "s" + std::to_string(index) + "\"" + platCp932ToUtf8(s.strings[(size_t)index]) + "\"";
}

std::string operandText(const CompiledScript& s, const ScriptOperand& op) {
  switch (op.kind) {
    case 's': return stringOperand(s, op.value);
    // Compare with kNoReference before narrowing to 16 bits.
    case 'r': return op.value == kNoReference ? "none" : referenceText((uint16_t)op.value);
    case 'p': return "->" + offsetText(op.value);
    case 'x': return "(" + expressionText(op.expr.data(), op.expr.size()) + ")";
    case 'e': return "effect:" + std::to_string(op.value);
    case 'n': return "n:" + std::to_string(op.value);
    default: return std::to_string(op.value);
  }
}

}  // namespace

// Returns 1 with empty text if the script cannot be read. A decoding failure still lists the
// records obtained, then the error and both tables, and returns the decoder's status.
int disassembleScript(const std::string& bytes, std::string& text, std::string& error) {
  text.clear();
  CompiledScript s;
  if (readCompiledScript(bytes, s, error) != 0) return 1;
  text += "; bodySize " + std::to_string(s.bodySize) + ", codeSize " + std::to_string(s.code.size()) +
          ", strings " + std::to_string(s.strings.size()) + ", labels " + std::to_string(s.labelOffsets.size()) +
          ", sourceLines " + std::to_string(s.sourceLines) + "\n";
  text += "; offset  line  opcode        operands (line counted from 1)\n";
  std::vector<ScriptRecord> records;
  int status = decodeAllRecords(s, records, error);
  for (const ScriptRecord& r : records) {
    const OpcodeInfo* info = opcodeInfo(r.opcode);
    std::string name = info ? info->name : "OP" + std::to_string(r.opcode);
    std::string line = offsetText(r.offset) + "  " + padLeft(std::to_string(r.line + 1), 4) + "  " + padRight(name, 12);
    for (const ScriptOperand& op : r.operands) line += " " + operandText(s, op);
    // The cast makes a negative label number huge, so this one comparison rejects both ends.
    if (r.opcode == kOpLabel && !r.operands.empty() && (size_t)r.operands[0].value < s.labelNames.size())
      line += " " + platCp932ToUtf8(s.labelNames[(size_t)r.operands[0].value]);
    if (r.extraBytes > 0) line += " +" + std::to_string(r.extraBytes) + " bytes";
    text += line + "\n";
  }
  if (status != 0) text += "; error: " + error + "\n";
  text += "; strings\n";
  for (size_t k = 0; k < s.strings.size(); ++k) text += "  " + stringOperand(s, (int)k) + "\n";
  text += "; labels\n";
  for (size_t k = 0; k < s.labelOffsets.size(); ++k) {
    // Names can be fewer than offsets; "?" fills the gap.
    std::string name = k < s.labelNames.size() ? platCp932ToUtf8(s.labelNames[k]) : "?";
    text += "  " + std::to_string(k) + " " + name + " ->" + offsetText(s.labelOffsets[k]) + "\n";
  }
  return status;
}

int runDisasmCommand(int argc, const char* const* argv) {
  if (argc != 1) {
    std::fputs("usage: zoltkit disasm FILE\n", stderr);
    return 2;
  }
  // Binary mode keeps Windows from translating line endings inside the compiled data.
  FILE* f = std::fopen(argv[0], "rb");
  if (!f) {
    std::fprintf(stderr, "zoltkit disasm: cannot read %s\n", argv[0]);
    return 2;
  }
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  std::string text, error;
  int status = disassembleScript(bytes, text, error);
  // Printed before the status is checked, so a partial listing still reaches stdout.
  std::fputs(text.c_str(), stdout);
  if (status != 0) std::fprintf(stderr, "%s: error: %s\n", argv[0], error.c_str());
  return status;
}
