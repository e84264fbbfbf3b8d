// The manpu compiler: instruction lines of a definition into the machine's byte code. Each
// instruction is its code byte and its operand, little-endian; a command's three forms are
// consecutive codes (absolute, relative, table or register). A table or register operand is one
// byte: 0..9 table, 10..19 register.
#pragma once

#include <cstdint>
#include <string>

enum ManpuOp : uint8_t {
  kMpEnd = 0,
  kMpFrame = 1,      // 1, 2, 3
  kMpX = 4,          // 4, 5, 6
  kMpY = 7,          // 7, 8, 9
  kMpOpacity = 10,   // 10, 11, 12
  kMpTurn = 13,      // 13, 14, 15
  kMpWait = 16,
  kMpDefaultWait = 17,
  kMpLoop1 = 18,
  kMpLoop1End = 19,
  kMpLoop2 = 20,
  kMpLoop2End = 21,
  kMpZoom = 22,      // 22, 23, 24
  kMpHalt = 25,
  kMpYield = 26,
  kMpLayer = 27,
  kMpJitter = 28,
  kMpSound = 29,
  kMpRegister = 30,  // 30, 31, 32: then the register number, then the operand
  kMpSubPicture = 33,  // then the sub-picture number and six 2-byte values
  kMpTurnY = 34,     // 34, 35, 36
  kMpTurnX = 37,     // 37, 38, 39
  kMpDistance = 40,
  kMpLastOp = 40,
};

// Sub-picture values: table c is 31000 + c, register c 31010 + c, unchanged 32000.
constexpr int kMpSubTable = 31000, kMpSubRegister = 31010, kMpSubUnchanged = 32000;

// Byte code being compiled. Instructions take at most limit - 1 bytes, so the end instruction
// always fits after them.
struct ManpuCode {
  uint8_t bytes[1000] = {};
  int length = 0;
  bool stopped = false;  // an unknown letter or a full buffer: nothing more is compiled
};

// Compiles one instruction line (commands separated by "," or ":"; a line starting with "#" is
// one sub-picture command). An unknown letter reports "漫符エラー:" + the line and compiles the end
// instruction; a line that no longer fits reports the same and compiles nothing of itself. Either
// stops the compiling (later lines add nothing).
void compileManpuLine(const std::string& line, ManpuCode& code);
// Appends the end instruction (it always fits).
void endManpuCode(ManpuCode& code);
// Bytes of the instruction with that code, operand included; 0 for a code beyond kMpLastOp.
int manpuInstructionSize(int op);
