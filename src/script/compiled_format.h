// The compiled script file: header, code records, label table, string table and label names;
// the opcode table (name, keywords, operand layout) shared by the compiler, the disassembler and
// the loader; bounds-checked reading of a file and of its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/script_limits.h"

constexpr size_t kScriptHeaderSize = 16;
constexpr size_t kRecordHeaderSize = 4;     // line (uint16), length, opcode

// The interpreter pairs each opcode with its command in script/command_table.cpp.
enum ScriptOpcode : uint8_t {
  kOpNop = 0, kOpText = 1, kOpRemark = 2, kOpBlank = 3, kOpWaitClick = 4, kOpWaitPage = 5,
  kOpExpr = 6, kOpLabel = 7, kOpBlockOpen = 8, kOpBlockClose = 9, kOpCase = 10,
  kOpSpeakerSlot = 12, kOpSpeaker = 13, kOpSyntaxError = 14,
  kOpBg = 16, kOpBgKeep = 17, kOpSpr = 18, kOpClrs = 19, kOpCv = 20, kOpSe = 21, kOpSeLoop = 22,
  kOpSeOff = 23, kOpXfade = 24, kOpMusic = 25, kOpJmp = 26, kOpCall = 27, kOpGo = 28, kOpIf = 29,
  kOpElse = 30, kOpEnd = 31, kOpStop = 32, kOpSelect = 33, kOpClickMap = 34, kOpShake = 35,
  kOpWinOpen = 36, kOpWinClose = 37, kOpSleep = 38, kOpUntil = 39, kOpGameInit = 40, kOpLoop = 41,
  kOpSwitch = 42, kOpBring = 43, kOpTitle = 44, kOpSaveCtrl = 45, kOpMask = 46, kOpMap = 47,
  kOpDbgMode = 48, kOpGameClr = 49, kOpExitGame = 50, kOpLoad = 51, kOpCjmp = 52, kOpSetName = 53,
  kOpConfig = 54, kOpViewer = 55, kOpOvr = 56, kOpWatch = 57, kOpObjSet = 59, kOpObjDel = 60,
  kOpObjMove = 61, kOpAnim = 65, kOpMaintenance = 66, kOpBreak = 67, kOpMakeMask = 68,
  kOpTwSet = 69, kOpWeb = 70, kOpFace = 71, kOpVsync = 72, kOpObj = 73, kOpSpecial = 74,
  kOpScroll = 75, kOpRollMode = 76, kOpGraEntry = 77, kOpGame = 78, kOpUpdate = 79,
  kOpInSpr = 80, kOpOutSpr = 81, kOpMovSpr = 82, kOpClick = 83, kOpCls = 84, kOpPosSpr = 85,
  kOpMfade = 86, kOpChar = 87, kOpDelChar = 88, kOpMemClr = 89, kOpMulti = 90, kOpChgTw = 91,
  kOpTwMode = 92, kOpTransSpr = 93, kOpZoomSpr = 94, kOpDict = 95, kOpSaveThmb = 96,
  kOpLpseFo = 97, kOpReserved98 = 98, kOpBgZoom = 99, kOpLpseFi = 100, kOpLpseXf = 101,
  kOpReadFlag = 102, kOpSeenFlag = 103, kOpSetSpr = 104, kOpBgAnim = 105, kOpBgcv = 106,
  kOpExitKaiso = 107, kOpCall2 = 108, kOpManpu = 109, kOpSelTree = 110, kOpFlagSet = 111,
  kOpFlagSet2 = 112, kOpFullOpen = 113, kOpTitleMode = 115, kOpSync = 116,
};
constexpr int kOpcodeCount = 117;

// Block kinds of BLOCK_OPEN and BLOCK_CLOSE.
enum BlockKind : uint8_t { kBlockSelection = 0, kBlockCondition = 1, kBlockLoop = 2 };

// One row of the opcode table. Layout letters, in operand order:
//   b byte, w int16, u uint16, d int32, s string index (int16, -1 none), r value reference,
//   p code position, x expression, e effect code, n a count byte; "*" repeats the next letter
//   count times; "!" the rest follows the opcode's own rule (WATCH, SET_SPR, SYNC).
struct OpcodeInfo {
  const char* name;      // nullptr: the opcode is never written
  const char* keywords;  // source keywords, comma separated ("" for line kinds)
  const char* layout;
};

// The row of an opcode; nullptr when opcode is outside the table or never written.
const OpcodeInfo* opcodeInfo(int opcode);
// Opcode of an upper-case command keyword, or -1; *variant is its index among the row's keywords.
int opcodeForKeyword(const std::string& keyword, int* variant);
// Effect code stored for a source value v >= 0 (v up to 128 as is, else 127 + v / 100, at most 255).
uint8_t effectCode(long v);

// A compiled script file in memory.
struct CompiledScript {
  uint32_t bodySize = 0;  // size of the file minus the header (written by writeCompiledScript)
  uint16_t sourceLines = 0;
  std::vector<uint8_t> code;  // the records and the terminating 0 byte
  std::vector<uint16_t> labelOffsets;
  std::vector<std::string> strings;
  std::vector<std::string> labelNames;
};

// Parses a compiled file; 0 success, 1 with error set when the data is malformed.
int readCompiledScript(const std::string& bytes, CompiledScript& out, std::string& error);
// The file bytes of a script (header fields computed from its tables).
std::string writeCompiledScript(const CompiledScript& script);

// One decoded operand: kind is the layout letter, value the number (string index, reference,
// position, effect code, count ...); an expression keeps its token bytes in expr.
struct ScriptOperand {
  char kind = 0;
  int32_t value = 0;
  std::vector<uint8_t> expr;
};
struct ScriptRecord {
  uint32_t offset = 0;  // of the line field
  uint16_t line = 0;
  uint8_t length = 0;
  uint8_t opcode = 0;
  std::vector<ScriptOperand> operands;
  int extraBytes = 0;  // bytes the record holds past its operands
};

// Decodes the record at offset of code[0..size); 0 success, 1 with error when it does not fit.
int decodeRecord(const uint8_t* code, size_t size, size_t offset, ScriptRecord& out, std::string& error);
// Decodes every record up to the terminating 0 byte; 0 success, 1 at the first bad record
// (the records before it are kept).
int decodeAllRecords(const CompiledScript& script, std::vector<ScriptRecord>& out, std::string& error);
