/*
 * Stores the variable banks and common flags and maps reference numbers onto them. readValue() and
 * readOperand() both ask storedValue() first and differ only above the stored range, where one
 * draws a random number and the other returns a constant. The numbered flag functions go through
 * testFlagBit() and setFlagBit(), which check the range. References that fit nowhere are reported
 * through reportRangeError().
 */
#include "base/variables.h"

#include <cstring>

#include "base/script_errors.h"
#include "platform/platform.h"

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

// Flag 13 is bit 5 of byte 1. The range test comes first so that the table is not read outside its
// bounds.
bool testFlagBit(const uint8_t* table, int count, int n) {
  return n >= 0 && n < count && ((table[n >> 3] >> (n & 7)) & 1);
}
void setFlagBit(uint8_t* table, int count, int n, bool on) {
  if (n < 0 || n >= count) return;
  if (on) table[n >> 3] |= (uint8_t)(1u << (n & 7));
  else table[n >> 3] &= (uint8_t)~(1u << (n & 7));
}
bool flagF(int n) { return testFlagBit(gVars.F, 10000, n); }
void setFlagF(int n, bool on) { setFlagBit(gVars.F, 10000, n, on); }
bool flagE(int n) { return testFlagBit(gVars.E, 1000, n); }
void setFlagE(int n, bool on) { setFlagBit(gVars.E, 1000, n, on); }
bool readFlag(int n) { return testFlagBit(gCommon.readBits, kReadFlagCount, n); }
void setReadFlag(int n, bool on) { setFlagBit(gCommon.readBits, kReadFlagCount, n, on); }
bool seenFlag(int n) { return testFlagBit(gCommon.seenBits, kSeenFlagCount, n); }
void setSeenFlag(int n, bool on) { setFlagBit(gCommon.seenBits, kSeenFlagCount, n, on); }

static void reportRangeError() { reportScriptError(kMsgVariableRange); }

// Reads everything but the random draws; false when ref names no storage.
static bool storedValue(uint32_t ref, int32_t* out) {
  // Each test relies on the ones before it having failed, so the limits must stay in ascending
  // order: 53008 falls through to S[8].
  if (ref < 10000) *out = gVars.V[ref];
  else if (ref < 40000) *out = gVars.B[ref - 10000];
  else if (ref < 50000) *out = flagF((int)(ref - 40000));
  else if (ref < 51000) *out = flagE((int)(ref - 50000));
  else if (ref < 52000) *out = gVars.D[ref - 51000];
  else if (ref < 53000) *out = gVars.R[ref - 52000];
  else if (ref < 54000) *out = gVars.S[ref - 53000];
  else if (ref < 55000) *out = gVars.L[ref - 54000];
  else if (ref < 55100) *out = gVars.G[ref - 55000];
  else return false;
  return true;
}

int32_t readValue(uint32_t ref) {
  int32_t v = 0;
  if (storedValue(ref, &v)) return v;
  // storedValue() has taken everything below 55100, so n is 0 to 1900 here: 55106 gives n = 6 and
  // a remainder of division by 6.
  if (ref <= 55100u + 1900u) {
    int n = (int)(ref - 55100);
    return n > 0 ? platRandom() % n : 0;  // Q0 has nothing to draw from
  }
  reportRangeError();
  return 0;
}

int32_t readOperand(uint32_t ref) {
  // This must come before the range tests, since 65535 lies past the constants and would be
  // reported as an error.
  if (ref == 0xFFFF) return -1;
  int32_t v = 0;
  if (storedValue(ref, &v)) return v;
  if (ref < 65100) return (int32_t)(ref - 55100);
  reportRangeError();
  return 0;
}

void writeVariable(uint32_t ref, int32_t value) {
  // Keeping the low 16 bits wraps large values: 40000 is stored as -25536.
  if (ref < 10000) gVars.V[ref] = (int16_t)(uint16_t)value;
  else if (ref < 40000) return;  // B changes only through a new game and loading
  else if (ref < 50000) setFlagF((int)(ref - 40000), value != 0);
  else if (ref < 51000) {
    if (value != 0) setFlagE((int)(ref - 50000), true);
  } else if (ref < 52000) gVars.D[ref - 51000] = value;
  else if (ref < 53000) gVars.R[ref - 52000] = value;
  else if (ref < 54000) gVars.S[ref - 53000] = value;
  else if (ref < 55000) gVars.L[ref - 54000] = (int16_t)(uint16_t)value;
  else if (ref < 55100) gVars.G[ref - 55000] = value;
  else if (ref < 55200) return;  // Q numbers and constants name no storage
  else reportRangeError();
}
