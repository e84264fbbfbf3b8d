// The ten variable banks scripts, screens and the engine share, the value references that name
// them, and the read and seen flags.
#pragma once

#include <cstdint>

struct VariableBanks {
  int16_t V[10000];
  uint8_t B[30000];
  uint8_t F[1250];   // flag n is bit n % 8 of byte n / 8
  uint8_t E[125];
  int32_t D[1000];
  int32_t R[1000];
  int32_t S[1000];
  int16_t L[1000];   // ten groups of 100
  int32_t G[100];
};

extern VariableBanks gVars;

// The player's flags kept in the system file: which message lines were read, which viewer
// pictures were seen, and a reserved area saved with them. A new game keeps them.
struct CommonFlags {
  uint8_t readBits[65536];
  uint8_t seenBits[2048];
  uint8_t reserved[512];
};

extern CommonFlags gCommon;

// Bits of the read flags (one per message line of all scripts) and of the seen flags (one per
// viewer picture).
constexpr int kReadFlagCount = 524288;
constexpr int kSeenFlagCount = 16384;

// Safe accessors: a number out of range reads 0 and writes nothing.
int32_t sysVar(int n);
void setSysVar(int n, int32_t value);
int32_t settingVar(int n);
void setSettingVar(int n, int32_t value);
// Clears every bank and the common flags (start of an in-process run).
void clearAllVariables();

// The value a reference names: the stored value, 0/1 for F and E, a draw 0..n-1 for Qn (Q0
// draws nothing and gives 0); "変数範囲外エラー" and 0 for anything else.
int32_t readValue(uint32_t ref);
// As readValue for command operands: 0xFFFF gives -1, 55100..65099 the constant ref - 55100.
int32_t readOperand(uint32_t ref);
// Assignment: V and L keep the low 16 bits, F follows the value, E is only ever set, B does not
// change; 55100..55199 are ignored; from 55200 on "変数範囲外エラー".
void writeVariable(uint32_t ref, int32_t value);

// Bit n of a flag table of count bits; out of range reads false and writes nothing.
bool testFlagBit(const uint8_t* table, int count, int n);
void setFlagBit(uint8_t* table, int count, int n, bool on);
// The F and E flags by number.
bool flagF(int n);
void setFlagF(int n, bool on);
bool flagE(int n);
void setFlagE(int n, bool on);
// Read flags by line number (lineBase + line) and seen flags by picture number.
bool readFlag(int n);
void setReadFlag(int n, bool on);
bool seenFlag(int n);
void setSeenFlag(int n, bool on);
