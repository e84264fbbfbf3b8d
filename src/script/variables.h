// The ten variable banks scripts, screens and the engine share.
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

// Safe accessors: a number out of range reads 0 and writes nothing.
int32_t sysVar(int n);
void setSysVar(int n, int32_t value);
int32_t settingVar(int n);
void setSettingVar(int n, int32_t value);
// Clears every bank and the common flags (start of an in-process run).
void clearAllVariables();
