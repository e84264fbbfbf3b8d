/*
 * Converts compiled scripts between their file bytes and a CompiledScript, and splits the code
 * into records with typed operands. One table describes every known opcode: its row is found by
 * number when decoding and by keyword when source text is translated, and the row's layout string
 * drives the operand reader. Reading a file checks each size before the bytes are used, and
 * decoding then walks from record to record by their stored lengths. Numbers are little-endian
 * throughout. Readers return 0 on success, or 1 with a message in error, and may leave partial
 * output behind.
 */
#include "script/compiled_format.h"

#include <cstring>

#include "script/expressions.h"

namespace {
struct OpcodeRow {
  int opcode;
  OpcodeInfo info;
};
// Each row gives the name, the source keywords and the operand layout. In a layout b, e and n are
// one byte, w and s signed 16-bit, u, r and p unsigned 16-bit, d signed 32-bit and x an
// expression. A "!" marks a tail that decodeRecord chooses itself. The order of keywords matters,
// as their index is the variant. A row without keywords cannot be found from source text.
const OpcodeRow kRows[] = {
    {kOpNop, {"NOP", "", ""}},
    {kOpText, {"TEXT", "", "s"}},
    {kOpRemark, {"REMARK", "", "s"}},
    {kOpBlank, {"BLANK", "", ""}},
    {kOpWaitClick, {"WAIT_CLICK", "", ""}},
    {kOpWaitPage, {"WAIT_PAGE", "", ""}},
    {kOpExpr, {"EXPR", "", "x"}},
    {kOpLabel, {"LABEL", "", "b"}},
    {kOpBlockOpen, {"BLOCK_OPEN", "", "bp"}},
    {kOpBlockClose, {"BLOCK_CLOSE", "", "bp"}},
    {kOpCase, {"CASE", "", "sx"}},
    {kOpSpeakerSlot, {"SPEAKER_SLOT", "", "b"}},
    {kOpSpeaker, {"SPEAKER", "", "s"}},
    {kOpSyntaxError, {"SYNTAX_ERROR", "", "s"}},
    {kOpBg, {"BG", "BG,GRA", "es"}},
    {kOpBgKeep, {"BGKEEP", "BGKEEP", "es"}},
    {kOpSpr, {"SPR", "SPR", "en*s"}},
    {kOpClrs, {"CLRS", "CLRS,CLRB", "e"}},
    {kOpCv, {"CV", "CV", "s"}},
    {kOpSe, {"SE", "SE", "s"}},
    {kOpSeLoop, {"SELOOP", "SELOOP", "sb"}},
    {kOpSeOff, {"SEOFF", "SEOFF", "b"}},
    {kOpXfade, {"XFADE", "XFADE", ""}},
    {kOpMusic, {"MUSIC", "MUSIC", "w"}},
    {kOpJmp, {"JMP", "JMP,CHAIN", "bs"}},
    {kOpCall, {"CALL", "CALL", "s"}},
    {kOpGo, {"GO", "GO", "s"}},
    {kOpIf, {"IF", "IF", "x"}},
    {kOpElse, {"ELSE", "ELSE", ""}},
    {kOpEnd, {"END", "END,RETURN", ""}},
    {kOpStop, {"STOP", "STOP", ""}},
    {kOpSelect, {"SELECT", "SELECT", "rn*pp"}},
    {kOpClickMap, {"CLICKMAP", "CLICKMAP", "sn*pp"}},
    {kOpShake, {"SHAKE", "SHAKE", "bww"}},
    {kOpWinOpen, {"WIN_OPEN", "WIN_OPEN", "w"}},
    {kOpWinClose, {"WIN_CLOSE", "WIN_CLOSE", "w"}},
    {kOpSleep, {"SLEEP", "SLEEP", "w"}},
    {kOpUntil, {"UNTIL", "UNTIL", "b"}},
    {kOpGameInit, {"GAMEINIT", "GAMEINIT", ""}},
    {kOpLoop, {"LOOP", "LOOP", "x"}},
    {kOpSwitch, {"SWITCH", "SWITCH", "n*pp"}},
    {kOpBring, {"BRING", "BRING", "bn*b"}},
    {kOpTitle, {"TITLE", "TITLE", "s"}},
    {kOpSaveCtrl, {"SAVECTRL", "SAVECTRL", "b"}},
    {kOpMask, {"MASK", "MASK", "s"}},
    {kOpMap, {"MAP", "MAP", "s"}},
    {kOpDbgMode, {"DBG_MODE", "DBG_MODE", "b"}},
    {kOpGameClr, {"GAMECLR", "GAMECLR", ""}},
    {kOpExitGame, {"EXITGAME", "EXITGAME", ""}},
    {kOpLoad, {"LOAD", "LOAD", "b"}},
    {kOpCjmp, {"CJMP", "CJMP", "rn*pp"}},
    {kOpSetName, {"SETNAME", "SETNAME", "sb"}},
    {kOpConfig, {"CONFIG", "CONFIG", ""}},
    {kOpViewer, {"VIEWER", "VIEWER", "b"}},
    {kOpOvr, {"OVR", "OVR", "es"}},
    {kOpWatch, {"WATCH", "WATCH", "b!"}},
    {kOpObjSet, {"OBJ_SET", "OBJ_SET", "bswwb"}},
    {kOpObjDel, {"OBJ_DEL", "OBJ_DEL", "b"}},
    {kOpObjMove, {"OBJ_IN", "OBJ_IN,OBJ_OUT,OBJ_MOV", "bbwwww"}},
    {kOpAnim, {"ANIM", "ANIM", "s"}},
    {kOpMaintenance, {"MAINTENANCE", "MAINTENANCE", "b"}},
    {kOpBreak, {"BREAK", "BREAK", ""}},
    {kOpMakeMask, {"MAKE_MASK", "MAKE_MASK", "b"}},
    {kOpTwSet, {"TW_SET", "TW_SET", "b"}},
    {kOpWeb, {"WEB", "WEB", "s"}},
    {kOpFace, {"FACE", "FACE", "es"}},
    {kOpVsync, {"VSYNC", "VSYNC", ""}},
    {kOpObj, {"OBJ", "OBJ", "n*r"}},
    {kOpSpecial, {"SPECIAL", "SPECIAL", "b"}},
    {kOpScroll, {"SCROLL", "SCROLL", "sbb"}},
    {kOpRollMode, {"ROLLMODE", "ROLLMODE", "bwwb"}},
    {kOpGraEntry, {"GRA_ENTRY", "GRA_ENTRY", "s"}},
    {kOpGame, {"GAME", "GAME", ""}},
    {kOpUpdate, {"UPDATE", "UPDATE", "e"}},
    {kOpInSpr, {"IN_SPR", "IN_SPR", "bwww"}},
    {kOpOutSpr, {"OUT_SPR", "OUT_SPR", "bwww"}},
    {kOpMovSpr, {"MOV_SPR", "MOV_SPR", "bwww"}},
    {kOpClick, {"CLICK", "CLICK", ""}},
    {kOpCls, {"CLS", "CLS", ""}},
    {kOpPosSpr, {"POS_SPR", "POS_SPR", "bwww"}},
    {kOpMfade, {"MFADE", "MFADE", "ws"}},
    {kOpChar, {"CHAR", "CHAR", "bsww"}},
    {kOpDelChar, {"DEL_CHAR", "DEL_CHAR", "b"}},
    {kOpMemClr, {"MEMCLR", "MEMCLR", ""}},
    {kOpMulti, {"MULTI", "MULTI", "s"}},
    {kOpChgTw, {"CHG_TW", "CHG_TW", "swwwwwwwwww"}},
    {kOpTwMode, {"TW_MODE", "TW_MODE", "b"}},
    {kOpTransSpr, {"TRANS_SPR", "TRANS_SPR", "bb"}},
    {kOpZoomSpr, {"ZOOM_SPR", "ZOOM_SPR", "bww"}},
    {kOpDict, {"DICT", "DICT", "w"}},
    {kOpSaveThmb, {"SAVE_THMB", "SAVE_THMB", "s"}},
    {kOpLpseFo, {"LPSEFO", "LPSEFO", "wb"}},
    {kOpReserved98, {"RESERVED98", "", ""}},
    {kOpBgZoom, {"BGZOOM", "BGZOOM", "wwww"}},
    {kOpLpseFi, {"LPSEFI", "LPSEFI", "swb"}},
    {kOpLpseXf, {"LPSEXF", "LPSEXF", "sw"}},
    {kOpReadFlag, {"READFLAG", "READFLAG", "bdd"}},
    {kOpSeenFlag, {"SEENFLAG", "SEENFLAG", "bss"}},
    {kOpSetSpr, {"SET_SPR", "SET_SPR", "b!"}},
    {kOpBgAnim, {"BG_ANIM", "BG_ANIM", "seb"}},
    {kOpBgcv, {"BGCV", "BGCV", "s"}},
    {kOpExitKaiso, {"EXIT_KAISO", "EXIT_KAISO", ""}},
    {kOpCall2, {"CALL2", "CALL2", "s"}},
    {kOpManpu, {"MANPU", "MANPU,OBJECT", "sb"}},
    {kOpSelTree, {"SELTREE", "SELTREE", "s"}},
    {kOpFlagSet, {"FLAGSET", "FLAGSET", "buuw"}},
    {kOpFlagSet2, {"FLAGSET2", "FLAGSET2", "bnu*w"}},
    {kOpFullOpen, {"FULLOPEN", "FULLOPEN", ""}},
    {kOpTitleMode, {"TITLEMODE", "TITLEMODE", "b"}},
    {kOpSync, {"SYNC", "SYNC", "ub!"}},
};

// The rows by opcode, built once from kRows (a constant table, filled on first use).
struct OpcodeTable {
  // Points into kRows; an opcode without a row stays null.
  const OpcodeInfo* byOpcode[kOpcodeCount] = {};
  OpcodeTable() {
    // The opcode is used as an index unchecked, so each row's opcode must be below kOpcodeCount.
    for (const OpcodeRow& r : kRows) byOpcode[r.opcode] = &r.info;
  }
};
const OpcodeTable& table() {
  static const OpcodeTable t;
  return t;
}

// Built byte by byte, so neither alignment nor the byte order of the machine matters: 0x34, 0x12
// gives 0x1234.
uint16_t get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) {
  // The casts come before the shifts; a top byte of 128 or more shifted by 24 as a signed int
  // would reach the sign bit.
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// Keeps the low 16 bits and drops the rest without an error.
void put16(std::string& out, uint32_t v) {
  out += (char)(v & 0xFF);
  out += (char)((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Reads count NUL-terminated strings from bytes[at..]; 1 when one runs past the end.
int readStrings(const std::string& bytes, size_t& at, size_t count, std::vector<std::string>& out) {
  out.clear();
  out.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    size_t end = bytes.find('\0', at);
    if (end == std::string::npos) return 1;
    out.emplace_back(bytes, at, end - at);
    // Moves past the NUL, so the caller can read the next table from where this one ended.
    at = end + 1;
  }
  return 0;
}
}  // namespace

const OpcodeInfo* opcodeInfo(int opcode) {
  if (opcode < 0 || opcode >= kOpcodeCount) return nullptr;
  return table().byOpcode[opcode];
}

// Compares whole keywords with case, and returns -1 for an unknown one. OBJ_MOV gives kOpObjMove
// with variant 2, being third in its row. The variant is written only on a match, and may be null
// if it is not wanted.
int opcodeForKeyword(const std::string& keyword, int* variant) {
  if (keyword.empty()) return -1;
  for (const OpcodeRow& r : kRows) {
    const char* k = r.info.keywords;
    int index = 0;
    while (*k) {
      const char* comma = std::strchr(k, ',');
      size_t len = comma ? (size_t)(comma - k) : std::strlen(k);
      // The length is compared first, so BG does not match the start of BGKEEP.
      if (len == keyword.size() && std::memcmp(k, keyword.data(), len) == 0) {
        if (variant) *variant = index;
        return r.opcode;
      }
      if (!comma) break;
      k = comma + 1;
      ++index;
    }
  }
  return -1;
}

// Packs an effect number into one byte: up to 128 as it is, above that in steps of a hundred. So
// 250 gives 127 + 2 = 129 and 1000 gives 137. Values from 129 to 199 share code 128, negative ones
// become 0, and everything from 12800 up is 255.
uint8_t effectCode(long v) {
  if (v <= 128) return (uint8_t)(v < 0 ? 0 : v);
  if (v / 100 > 128) return 255;
  return (uint8_t)(127 + v / 100);
}

// After the header come the code, two bytes per label offset, the strings and last the label
// names, with nothing between them.
int readCompiledScript(const std::string& bytes, CompiledScript& out, std::string& error) {
  out = CompiledScript();
  if (bytes.size() < kScriptHeaderSize) {
    error = "file shorter than the 16-byte header";
    return 1;
  }
  const uint8_t* p = (const uint8_t*)bytes.data();
  out.bodySize = get32(p);
  uint32_t codeSize = get32(p + 4);
  size_t stringCount = get16(p + 8), labelCount = get16(p + 10);
  out.sourceLines = get16(p + 12);
  // At least one byte is needed, because the code ends with a terminating 0 that decodeAllRecords
  // counts on.
  if (codeSize < 1 || codeSize > kScriptCodeLimit) {
    error = "code size " + std::to_string(codeSize) + " outside 1.." + std::to_string(kScriptCodeLimit);
    return 1;
  }
  if (labelCount > kScriptLabelLimit) {
    error = "more than 256 labels";
    return 1;
  }
  size_t at = kScriptHeaderSize;
  // The header check above keeps the subtraction from wrapping. Code of 100 bytes with 3 labels
  // needs 106 bytes here.
  if (bytes.size() - at < codeSize + 2 * labelCount) {
    error = "file ends inside the code or the label table";
    return 1;
  }
  out.code.assign(p + at, p + at + codeSize);
  at += codeSize;
  for (size_t k = 0; k < labelCount; ++k, at += 2) out.labelOffsets.push_back(get16(p + at));
  // The strings must be read before the label names, since at is carried from one table to the
  // next.
  if (readStrings(bytes, at, stringCount, out.strings) != 0) {
    error = "file ends inside the string table";
    return 1;
  }
  if (readStrings(bytes, at, labelCount, out.labelNames) != 0) {
    error = "file ends inside the label names";
    return 1;
  }
  return 0;
}

std::string writeCompiledScript(const CompiledScript& s) {
  std::string body;
  body.append((const char*)s.code.data(), s.code.size());
  for (uint16_t off : s.labelOffsets) put16(body, off);
  // Stops at the first NUL in the text. One written in the middle would make two strings on
  // reading and shift all that follow.
  for (const std::string& t : s.strings) body.append(t.c_str(), std::strlen(t.c_str())).push_back('\0');
  for (const std::string& t : s.labelNames) body.append(t.c_str(), std::strlen(t.c_str())).push_back('\0');
  std::string out;
  out.reserve(kScriptHeaderSize + body.size());
  // The body size leaves out the header itself, so the body is built first.
  put32(out, (uint32_t)body.size());
  put32(out, (uint32_t)s.code.size());
  put16(out, (uint32_t)s.strings.size());
  // This one count serves the offsets and the names, so labelNames must have as many entries as
  // labelOffsets.
  put16(out, (uint32_t)s.labelOffsets.size());
  put16(out, s.sourceLines);
  put16(out, 0);
  out += body;
  return out;
}

namespace {
// Operand reader over [at, end) of one record.
struct OperandReader {
  const uint8_t* code;
  size_t at, end;
  bool failed = false;

  // Only checks for room; the caller moves at. After one failure every later call fails too, so a
  // layout cannot pick up again in the middle of a record.
  bool take(size_t n) {
    if (failed || end - at < n) {
      failed = true;
      return false;
    }
    return true;
  }
  void read(char kind, ScriptRecord& rec) {
    ScriptOperand op;
    op.kind = kind;
    switch (kind) {
      case 'b': case 'e': case 'n':
        if (!take(1)) return;
        op.value = code[at];
        at += 1;
        break;
      // Signed because a string index can be -1, which the selection commands treat as no text.
      case 'w': case 's':
        if (!take(2)) return;
        op.value = (int16_t)get16(code + at);
        at += 2;
        break;
      case 'u': case 'r': case 'p':
        if (!take(2)) return;
        op.value = get16(code + at);
        at += 2;
        break;
      case 'd':
        if (!take(4)) return;
        op.value = (int32_t)get32(code + at);
        at += 4;
        break;
      case 'x': {
        size_t n = expressionLength(code + at, end - at);
        // Zero means that no complete expression fits in the bytes left.
        if (n == 0) {
          failed = true;
          return;
        }
        op.expr.assign(code + at, code + at + n);
        at += n;
        break;
      }
      default:
        failed = true;
        return;
    }
    // Reached only after a complete read, so a failed operand is never added.
    rec.operands.push_back(std::move(op));
  }
  // Reads a layout string; "*" repeats the next letter as often as the last count said.
  void readLayout(const char* layout, ScriptRecord& rec) {
    int count = 0;
    for (const char* l = layout; *l && !failed; ++l) {
      if (*l == '!') return;
      if (*l == '*') {
        ++l;
        if (!*l) return;
        for (int k = 0; k < count && !failed; ++k) read(*l, rec);
        continue;
      }
      read(*l, rec);
      // Keeps the count for a later "*". For "rn*pp" with a count of 2 that makes one r, the n,
      // two repeated p and the single closing p; a count of 0 skips the repeated letter.
      if (*l == 'n' && !failed) count = rec.operands.back().value;
    }
  }
};
}  // namespace

int decodeRecord(const uint8_t* code, size_t size, size_t offset, ScriptRecord& out, std::string& error) {
  out = ScriptRecord();
  // The first test keeps size - offset from wrapping.
  if (offset > size || size - offset < kRecordHeaderSize) {
    error = "record header past the end of the code at " + std::to_string(offset);
    return 1;
  }
  out.offset = (uint32_t)offset;
  out.line = get16(code + offset);
  out.length = code[offset + 2];
  out.opcode = code[offset + 3];
  // The length counts from the opcode byte on, so it is at least 1. A record at 20 with length 5
  // has four operand bytes and ends just before 28.
  if (out.length < 1 || size - (offset + 3) < out.length) {
    error = "record length " + std::to_string(out.length) + " does not fit at " + std::to_string(offset);
    return 1;
  }
  const OpcodeInfo* info = opcodeInfo(out.opcode);
  OperandReader r{code, offset + kRecordHeaderSize, offset + 3 + out.length};
  // An opcode without a row is not an error; its operand bytes are all counted as extra.
  if (info) {
    r.readLayout(info->layout, out);
    if (!r.failed && std::strchr(info->layout, '!')) {
      // The byte before the "!" picks the tail. For SYNC that is the kind, not the time read ahead
      // of it.
      int first = out.operands.empty() ? 0 : out.operands.back().value;
      if (out.opcode == kOpWatch) {
        if (first != 254 && first != 255) r.read('r', out);
      } else if (out.opcode == kOpSetSpr) {
        if (first != 3) r.readLayout("n*w", out);
      } else if (out.opcode == kOpSync) {
        // Indexed by kind and matched by the switch in cmdSync: kind 1 has a string and two
        // numbers, kinds 0 and 6 nothing.
        static const char* const kSyncTails[] = {"", "sww", "sw", "s", "sw", "s", ""};
        r.readLayout(first >= 0 && first <= 6 ? kSyncTails[first] : "", out);
      }
    }
  }
  if (r.failed) {
    error = std::string(info ? info->name : "record") + " operands do not fit its length at " +
            std::to_string(offset);
    return 1;
  }
  // Leftover bytes are reported to the caller and do not fail the record.
  out.extraBytes = (int)(r.end - r.at);
  return 0;
}

int decodeAllRecords(const CompiledScript& script, std::vector<ScriptRecord>& out, std::string& error) {
  out.clear();
  const uint8_t* code = script.code.data();
  size_t size = script.code.size();
  size_t at = 0;
  // The last byte is the terminating 0; a record never starts there.
  while (size > 0 && at < size - 1) {
    ScriptRecord rec;
    // The size is passed without the last byte, so that no record can take in the terminating 0.
    if (decodeRecord(code, size - 1, at, rec, error) != 0) return 1;
    // decodeRecord refuses a length of 0, so each pass moves on by at least four bytes and the
    // loop ends.
    at = rec.offset + 3 + rec.length;
    out.push_back(std::move(rec));
  }
  return 0;
}
