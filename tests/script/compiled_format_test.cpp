// The compiled file layout: writing, reading back, and refusing malformed data.
#include <gtest/gtest.h>

#include "script/compiled_format.h"

namespace {
// Writes a small hand-built script, reads it back, then damages the bytes or the records and
// expects a refusal. Reading has two stages: readCompiledScript takes the file apart by its
// header, and decodeAllRecords or decodeRecord then splits the code into records. They return 0 on
// success and 1 on the bad data tried here. sample builds the same script on every call, so tests
// can change their copy freely. The last test covers effect codes and keyword lookup.
CompiledScript sample() {
  CompiledScript s;
  s.sourceLines = 3;
  // line 0: TEXT s0; line 0: WAIT_CLICK; line 2: SPR effect 1, n 2, s1, -1
  s.code = {0, 0, 3, kOpText, 0, 0, 0, 0, 1, kOpWaitClick, 2, 0, 7, kOpSpr, 1, 2, 1, 0, 0xFF, 0xFF, 0};
  s.labelOffsets = {4};
  s.strings = {"hello", "A"};
  s.labelNames = {"START"};
  return s;
}
}  // namespace

TEST(CompiledFormat, WritesTheHeaderAndReadsBack) {
  std::string bytes = writeCompiledScript(sample());
  ASSERT_GE(bytes.size(), 16u);
  // bodySize leaves out the 16-byte header. The low byte comes first, and since the other header
  // values are below 256, checking one byte of each is enough.
  EXPECT_EQ((uint8_t)bytes[0] | (uint8_t)bytes[1] << 8, (int)bytes.size() - 16);  // bodySize
  // A record is a two-byte line, a length byte, the opcode and its operands, and the length counts
  // from the opcode on. Here that makes 6 + 4 + 10 bytes, plus the closing 0, so 21.
  EXPECT_EQ((uint8_t)bytes[4], 21);                                               // codeSize
  EXPECT_EQ((uint8_t)bytes[8], 2);                                                // stringCount
  EXPECT_EQ((uint8_t)bytes[10], 1);                                               // labelCount
  EXPECT_EQ((uint8_t)bytes[12], 3);                                               // sourceLines
  CompiledScript back;
  std::string error;
  ASSERT_EQ(readCompiledScript(bytes, back, error), 0) << error;
  EXPECT_EQ(back.code, sample().code);
  EXPECT_EQ(back.strings, sample().strings);
  EXPECT_EQ(back.labelNames, sample().labelNames);
  EXPECT_EQ(back.labelOffsets, sample().labelOffsets);

  std::vector<ScriptRecord> records;
  ASSERT_EQ(decodeAllRecords(back, records, error), 0) << error;
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].opcode, kOpSpr);
  EXPECT_EQ(records[2].line, 2);
  // The count byte stays in the list as an operand of its own, ahead of the strings it announces.
  ASSERT_EQ(records[2].operands.size(), 4u);  // effect, count, two strings
  EXPECT_EQ(records[2].operands[1].value, 2);
  // The bytes FF FF read as -1, not 65535.
  EXPECT_EQ(records[2].operands[3].value, -1);
}

TEST(CompiledFormat, EveryTruncationFailsCleanly) {
  std::string bytes = writeCompiledScript(sample());
  // n starts at 0 and stops one short of the full size, so cuts inside the header are tried as
  // well as cuts in the body.
  for (size_t n = 0; n < bytes.size(); ++n) {
    CompiledScript s;
    std::string error;
    EXPECT_EQ(readCompiledScript(bytes.substr(0, n), s, error), 1) << n << " bytes";
    EXPECT_FALSE(error.empty());
  }
}

TEST(CompiledFormat, RejectsBadHeadersAndRecords) {
  std::string bytes = writeCompiledScript(sample());
  CompiledScript s;
  std::string error;
  std::string big = bytes;
  // Low byte first: 0x61 and 0xEA make 0xEA61 = 60001, while the file itself stays as short as
  // before.
  big[4] = (char)0x61, big[5] = (char)0xEA;  // codeSize 60001
  EXPECT_EQ(readCompiledScript(big, s, error), 1);
  std::string zero = bytes;
  zero[4] = 0;  // codeSize 0: not even the terminating byte
  EXPECT_EQ(readCompiledScript(zero, s, error), 1);
  std::string labels = bytes;
  // Low byte 1 and high byte 1 make 1 + 256 = 257.
  labels[10] = 1, labels[11] = 1;  // 257 labels
  EXPECT_EQ(readCompiledScript(labels, s, error), 1);

  struct Case { std::vector<uint8_t> code; };
  // Each entry breaks one length rule. In the SPR case a length of 4 covers the opcode, effect 1,
  // count 5 and one more byte, where five strings would need ten.
  const Case bad[] = {
      {{0, 0, 0, kOpText, 0}},                    // length 0
      {{0, 0, 9, kOpText, 0, 0, 0}},              // length past the end
      {{0, 0, 2, kOpText, 0, 0}},                 // string operand cut short
      {{0, 0, 3, kOpExpr, 0x00, 0x01, 0}},        // expression without its end byte
      {{0, 0, 4, kOpSpr, 1, 5, 0, 0}},            // count promises more strings than fit
      {{0, 0}},                                   // record header cut short
  };
  for (const Case& c : bad) {
    CompiledScript t;
    // Only the code is filled in, so decoding has nothing but these bytes to go by.
    t.code = c.code;
    std::vector<ScriptRecord> records;
    EXPECT_EQ(decodeAllRecords(t, records, error), 1);
  }
}

TEST(CompiledFormat, TailsOfWatchSetSprAndSync) {
  struct Case { std::vector<uint8_t> ops; uint8_t opcode; size_t operands; };
  // For these opcodes an early operand decides how many follow. In the first SYNC case F4 01 is
  // the number 500, then comes kind 1, then three two-byte values: five operands in all. Kind 6
  // ends right after the kind byte.
  const Case cases[] = {
      {{255}, kOpWatch, 1},                      // ON: nothing follows
      {{3, 0x0A, 0x00}, kOpWatch, 2},            // a number and a reference
      {{3}, kOpSetSpr, 1},                       // R: nothing follows
      {{0, 2, 1, 0, 2, 0}, kOpSetSpr, 4},        // X: count and two values
      {{0xF4, 1, 1, 0, 0, 1, 0, 2, 0}, kOpSync, 5},  // kind 1: name and two numbers
      {{0xF4, 1, 6}, kOpSync, 2},                // kind 6: nothing
  };
  for (const Case& c : cases) {
    // The length byte counts the opcode too, hence size + 1. No closing 0 is needed, as
    // decodeRecord reads just the one record at offset 0.
    std::vector<uint8_t> code = {0, 0, (uint8_t)(c.ops.size() + 1), c.opcode};
    code.insert(code.end(), c.ops.begin(), c.ops.end());
    ScriptRecord r;
    std::string error;
    ASSERT_EQ(decodeRecord(code.data(), code.size(), 0, r, error), 0) << error;
    EXPECT_EQ(r.operands.size(), c.operands) << (int)c.opcode;
    // With no extra bytes the operands account for the whole record length; a tail decoded too
    // short would leave some over.
    EXPECT_EQ(r.extraBytes, 0) << (int)c.opcode;
  }
}

TEST(CompiledFormat, EffectCodesAndKeywords) {
  struct Case { long v; int code; };
  // Values up to 127 stand for themselves. From 128 on the cases fit 127 + v / 100 in whole
  // numbers, held at 255: 199 gives 128, 200 gives 129, 12799 gives 254, and 12900 would give 256
  // but stays at 255.
  const Case cases[] = {{0, 0}, {24, 24}, {127, 127}, {128, 128}, {129, 128}, {199, 128}, {200, 129},
                        {300, 130}, {12899, 255}, {12800, 255}, {12900, 255}, {12799, 254}};
  for (const Case& c : cases) EXPECT_EQ(effectCode(c.v), c.code) << c.v;
  int variant = -1;
  // Several keywords can share an opcode, and the variant then tells them apart: CHAIN is JMP with
  // variant 1.
  EXPECT_EQ(opcodeForKeyword("CHAIN", &variant), kOpJmp);
  EXPECT_EQ(variant, 1);
  EXPECT_EQ(opcodeForKeyword("OBJ_MOV", &variant), kOpObjMove);
  EXPECT_EQ(variant, 2);
  EXPECT_EQ(opcodeForKeyword("OBJ", &variant), kOpObj);
  EXPECT_EQ(opcodeForKeyword("TEXT", &variant), -1);  // line kinds are no keywords
  EXPECT_EQ(opcodeForKeyword("", &variant), -1);
  // These numbers are gaps in the opcode table; a null entry marks an opcode that has no
  // definition.
  for (int op : {11, 15, 58, 62, 63, 64, 114}) EXPECT_EQ(opcodeInfo(op), nullptr) << op;
}
