// The command table against the opcode table: every opcode the compiler writes runs a command of
// its own, except the few that do nothing when run.
#include <gtest/gtest.h>

#include "script/commands.h"
#include "script/compiled_format.h"

TEST(CommandTable, EveryWrittenOpcodeHasItsCommand) {
  auto doesNothing = [](int op) {
    return op == kOpNop || op == kOpLabel || op == kOpSyntaxError || op == kOpXfade || op == kOpReserved98;
  };
  for (int op = 0; op < 256; ++op) {
    bool written = opcodeInfo(op) != nullptr;
    EXPECT_EQ(kCommandTable[op] == cmdNothing, !written || doesNothing(op)) << "opcode " << op;
  }
}
