// Value references: which bank each range reads and writes, and the out-of-range rules.
#include <gtest/gtest.h>

#include "base/variables.h"
#include "platform/platform.h"
#include "script/expressions.h"

namespace {
// Writes and reads the global variable banks through numeric references, where the number selects
// both the bank and the element. The fixture clears the banks before each test, so expected zeros
// do not depend on test order. writeVariable and readValue share the reference ranges, while
// readOperand takes numbers in the random range as constants.
struct Variables : ::testing::Test {
  void SetUp() override { clearAllVariables(); }
};
}  // namespace

TEST_F(Variables, EachRangeWritesItsBankWithItsElementType) {
  struct Case { uint32_t ref; int32_t write; int32_t readBack; const char* what; };
  // The 16-bit banks wrap: 70000 - 65536 = 4464, and -70000 + 65536 = -4464.
  const Case cases[] = {
      {0, 70000, 4464, "V keeps the low 16 bits"},
      {9999, -1, -1, "last V"},
      {10000 + 5, 9, 0, "B is not written by assignment"},
      {40000 + 9999, 7, 1, "F reads 0 or 1"},
      {50000 + 999, 3, 1, "E999"},
      {50000 + 1000, 77, 77, "E1000 names D0"},
      {51000 + 999, 1 << 30, 1 << 30, "D keeps 32 bits"},
      {52000, -123456, -123456, "R"},
      {53000 + 999, 5, 5, "S999"},
      {54000 + 999, -70000, -4464, "L999 keeps the low 16 bits"},
      {55000 + 99, 1 << 20, 1 << 20, "G99"},
  };
  for (const Case& c : cases) {
    writeVariable(c.ref, c.write);
    EXPECT_EQ(readValue(c.ref), c.readBack) << c.what;
  }
  // Looking into the arrays directly shows the right bank was hit, which a write and read through
  // the same wrong mapping would hide.
  EXPECT_EQ(gVars.D[0], 77);
  EXPECT_EQ(gVars.L[999], -4464);
}

TEST_F(Variables, FlagsFollowTheirRules) {
  writeVariable(40003, 1);
  writeVariable(40003, 0);
  EXPECT_EQ(readValue(40003), 0) << "F is cleared by 0";
  writeVariable(50003, 1);
  writeVariable(50003, 0);
  EXPECT_EQ(readValue(50003), 1) << "E is never cleared by an assignment";
  EXPECT_TRUE(flagE(3));
  // setFlagE can clear the flag that assigning 0 left set.
  setFlagE(3, false);
  EXPECT_EQ(readValue(50003), 0);
  EXPECT_EQ(gVars.F[0], 0);
  setFlagF(9, true);
  EXPECT_EQ(gVars.F[1], 0x02) << "flag n is bit n % 8 of byte n / 8";
}

TEST_F(Variables, RandomDrawsConstantsAndOutOfRange) {
  platSeedRandom(7);
  for (int k = 0; k < 100; ++k) {
    int v = readValue(kRandomBase + 3);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3);
  }
  EXPECT_EQ(readValue(kRandomBase + 1), 0) << "Q1 draws from 0..0";
  EXPECT_EQ(readValue(57001), 0) << "past Q1900";
  EXPECT_EQ(readValue(0xFFFF), 0);

  // readOperand answers -1 for 0xFFFF, where readValue gives 0.
  EXPECT_EQ(readOperand(0xFFFF), -1);
  EXPECT_EQ(readOperand(kRandomBase + 12), 12) << "a bare number is a constant";
  // The constant is the reference minus 55100, so 65099 gives 9999 and 65100 is already out of
  // range.
  EXPECT_EQ(readOperand(65099), 65099 - 55100);
  EXPECT_EQ(readOperand(65100), 0);
  EXPECT_EQ(readOperand(12), 0);
  gVars.V[12] = 5;
  EXPECT_EQ(readOperand(12), 5);

  // Q numbers and constants are no storage: G stays as it is.
  for (int g = 0; g < 100; ++g) gVars.G[g] = g;
  // G ends at 55099, just below these references. Each element holds its own index, so a stray
  // write into the bank would show.
  writeVariable(55100 + 5, 999);
  writeVariable(55199, 999);
  writeVariable(56000, 999);
  for (int g = 0; g < 100; ++g) EXPECT_EQ(gVars.G[g], g);
}

TEST_F(Variables, ReadAndSeenFlagsAreBoundsChecked) {
  setReadFlag(kReadFlagCount - 1, true);
  EXPECT_TRUE(readFlag(kReadFlagCount - 1));
  // The count itself and -1 lie just outside the valid indexes: such writes are ignored and such
  // reads give false.
  setReadFlag(kReadFlagCount, true);
  setReadFlag(-1, true);
  EXPECT_FALSE(readFlag(kReadFlagCount));
  EXPECT_FALSE(readFlag(-1));
  setSeenFlag(kSeenFlagCount - 1, true);
  EXPECT_TRUE(seenFlag(kSeenFlagCount - 1));
  EXPECT_FALSE(seenFlag(kSeenFlagCount));
}
