/*
 * Holds the shared variable banks as plain global arrays; the accessors check the index first, and
 * clearing zeroes the bytes of both structs.
 */
#include "script/variables.h"

#include <cstring>

VariableBanks gVars;
CommonFlags gCommon;

int32_t sysVar(int n) { return n >= 0 && n < 1000 ? gVars.S[n] : 0; }
void setSysVar(int n, int32_t value) {
  if (n >= 0 && n < 1000) gVars.S[n] = value;
}
int32_t settingVar(int n) { return n >= 0 && n < 100 ? gVars.G[n] : 0; }
void setSettingVar(int n, int32_t value) {
  if (n >= 0 && n < 100) gVars.G[n] = value;
}
void clearAllVariables() {
  std::memset(&gVars, 0, sizeof gVars);
  std::memset(&gCommon, 0, sizeof gCommon);
}
