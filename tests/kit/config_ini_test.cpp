// zoltkit config build and dump: the ini keys, the generic form, diagnostics with their line.
#include "base/config_layout.h"
#include "config_ini.h"
#include "kit_test_util.h"

namespace {

std::string build(const std::string& ini, std::string* messages = nullptr) {
  std::string out, m;
  int status = buildConfigFromIni(ini, "game.ini", out, m);
  if (messages) *messages = m;
  return status == 0 ? out : std::string();
}

// Low byte first. Both bytes go through uint8_t so that one of 0x80 or more is not sign-extended
// over the other half: EC FF gives 0xFFEC, which is -20. The caller must make sure that at + 1 is
// inside raw.
int16_t int16At(const std::string& raw, int at) { return (int16_t)((uint8_t)raw[at] | ((uint8_t)raw[at + 1] << 8)); }

const char* kVolumes = "volumeMaster = 255\n";

}  // namespace

TEST(ConfigIni, KeysLandAtTheirOffsets) {
  std::string messages;
  // The byte order mark, the comment, the CRLF ending and the blanks round a value must all be
  // skipped without harm to the keys near them.
  std::string raw = build(std::string("\xEF\xBB\xBF; a comment\n") + kVolumes +
                          "gameName = \"\xe3\x83\x8a\xe3\x83\x8a\"\n"  // ナナ
                          "gameTitle =  My Game  \n"
                          "defaultName.2 = \" spaced \"\n"
                          "screenSizeCode = 3\r\n"
                          "standingPosition = 10, -20, $30\n"
                          "standingPosition.14 = 99\n"
                          "part.275 = 300, 2, 3, 4\n"
                          "loopUsesSeVolume = 1\n"
                          "saveCloseButton = 1, 2, 3, 4\n"
                          "textColour.1 = $FF8000\n"
                          "faceBaseX = -5\n"
                          "musicLoop.32 = 65535\n"
                          "value.69 = 7\n"
                          "partName.40 = ABCD\n", &messages);
  // Must stop the test on failure: a failed build gives an empty string, and the substr calls
  // below would throw on it.
  ASSERT_EQ(raw.size(), 4096u) << messages;
  // Each kana is two bytes in Shift-JIS. The explicit length 5 brings the closing zero into the
  // comparison.
  EXPECT_EQ(raw.substr(0, 5), std::string("\x83\x69\x83\x69\0", 5));
  EXPECT_EQ(raw.substr(64, 8), std::string("My Game\0", 8));
  // Quotes keep the outer blanks, while the unquoted title above lost its own.
  EXPECT_EQ(raw.substr(208, 9), std::string(" spaced \0", 9));
  EXPECT_EQ(raw[520], 3);
  // A list fills neighbouring int16 slots from index 0, and an index picks one slot: index 14 is
  // at 706 + 14 * 2 = 734.
  EXPECT_EQ(int16At(raw, 706), 10);
  EXPECT_EQ(int16At(raw, 708), -20);
  EXPECT_EQ(int16At(raw, 710), 0x30);
  EXPECT_EQ(int16At(raw, 734), 99);
  // part.275 stores 300 = 0x12C as 2C 01 at 1464. loopUsesSeVolume then writes 1 over the low
  // byte, which leaves 01 01, or 0x101.
  EXPECT_EQ(int16At(raw, 1464), 0x12C - 0x2C + 1) << "the later key wins the shared byte";
  // The four numbers of a part are not side by side: the fourth is 54 bytes after the first.
  EXPECT_EQ(int16At(raw, 1518), 4);
  EXPECT_EQ(raw.substr(1828, 4), std::string("\x00\x80\xFF\x00", 4));
  EXPECT_EQ((int8_t)raw[557], -5);
  EXPECT_EQ(raw.substr(446, 2), "\xFF\xFF");
  EXPECT_EQ(int16At(raw, 626), 7);
  EXPECT_EQ(raw.substr(1024 + 8 * 12, 4), "ABCD") << "a text may fill its whole width";
  // The cast matters where char is signed: the stored byte then reads as -1 and would not equal
  // the int 255.
  EXPECT_EQ(raw[1545], (char)255);
}

TEST(ConfigIni, GenericFormReachesAnyByte) {
  std::string raw = build(std::string(kVolumes) +
                          "at.300.int8 = -1\n"
                          "at.301.uint8 = 200\n"
                          "at.302.int16 = -2\n"
                          "at.304.uint16 = $FFFE\n"
                          "at.306.int32 = -100000\n"
                          "at.$200.int32 = $FFFFFFFF\n"
                          "at.4095.uint8 = 1\n"
                          "at.3000.text5 = \"abcde\"\n");
  ASSERT_EQ(raw.size(), 4096u);
  EXPECT_EQ((uint8_t)raw[300], 0xFF);
  EXPECT_EQ((uint8_t)raw[301], 200);
  EXPECT_EQ(int16At(raw, 302), -2);
  EXPECT_EQ(raw.substr(304, 2), "\xFE\xFF");
  // -100000 is 0xFFFE7960, stored low byte first.
  EXPECT_EQ(raw.substr(306, 4), std::string("\x60\x79\xFE\xFF", 4));
  // A hex number may use all 32 bits of an int32, though 0xFFFFFFFF is above the largest signed
  // value.
  EXPECT_EQ(raw.substr(0x200, 4), "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(raw[4095], 1);
  EXPECT_EQ(raw.substr(3000, 6), std::string("abcde\0", 6));
}

TEST(ConfigIni, ErrorsNameTheirLineAndWriteNothing) {
  struct Case { const char* line; const char* message; };
  // Several values are the first one past a limit: 256 for uint8, 128 for int8, 2^32 for int32, 65
  // characters for a width of 64. Text width counts Shift-JIS bytes, so nine kana make 18, not the
  // 27 they take in UTF-8. An int16 at 4095 fails because its second byte would be at 4096.
  const Case cases[] = {
      {"nosuchkey = 1", "unknown key \"nosuchkey\""},
      {"part.89 = 1, 2, 3, 4", "unknown key"},
      {"gameName.1 = x", "unknown key"},
      {"fontSize = 12px", "bad number \"12px\""},
      {"fontSize =", "bad number"},
      {"fontSize = 256", "out of range for uint8"},
      {"faceBaseX = 128", "out of range for int8"},
      {"faceBaseX = $100", "out of range for int8"},
      {"screenWidth = 40000", "out of range for int16"},
      {"musicLoop.1 = -1", "out of range for uint16"},
      {"textColour.0 = 4294967296", "out of range for int32"},
      {"gameName = \"" "12345678901234567890123456789012345678901234567890123456789012345\"", "too long for its width of 64"},
      {"defaultName.1 = \xe3\x83\x8a\xe3\x83\x8a\xe3\x83\x8a\xe3\x83\x8a\xe3\x83\x8a\xe3\x83\x8a\xe3\x83\x8a\xe3\x83\x8a\xe3\x83\x8a", "18 bytes is too long for its width of 16"},
      {"gameName = \xf0\x9f\x98\x80", "Shift-JIS cannot store"},
      {"gameName = \xff\xfe", "not valid UTF-8"},
      {"part.3 = 1, 2, 3", "takes 4 numbers"},
      {"standingPosition = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", "too many values"},
      {"value = 1", "needs an index"},
      {"just words", "expected KEY = VALUE"},
      {"at.4095.int16 = 1", "outside the 4096-byte file"},
      {"at.10.float = 1", "unknown type"},
      {"at.x.int8 = 1", "bad offset"},
      {"at.10 = 1", "generic form"},
  };
  for (const Case& c : cases) {
    std::string messages;
    std::string ini = std::string(kVolumes) + "\n# padding\n" + c.line + "\nfontSize = 20\n";
    EXPECT_EQ(build(ini, &messages), "") << c.line;
    // rfind with position 0 matches only at the start, so no other message may come before the
    // error.
    EXPECT_EQ(messages.rfind("game.ini:4: error: ", 0), 0u) << c.line << "\n" << messages;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.line << "\n" << messages;
  }

  // Through the command: status 1, all errors reported, no output file.
  KitTempDir dir;
  writeFile(dir / "game.ini", "fontSize = 300\nscreenWidth = 640\nbogus = 2\n");
  KitRun r = runKit({"config", "build", dir / "game.ini", dir / "_CONFIG.ZLT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(":1: error:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(":3: error: unknown key"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "_CONFIG.ZLT"));
}

TEST(ConfigIni, WarnsWhenEveryDefaultVolumeIsZero) {
  std::string messages;
  // Setting volumeMaster to 0 outright still counts as silent. It is a warning only, so the bytes
  // are still returned.
  EXPECT_EQ(build("gameName = x\nvolumeMaster = 0\n", &messages).size(), 4096u);
  EXPECT_NE(messages.find("game.ini: warning:"), std::string::npos) << messages;
  EXPECT_NE(messages.find("silent"), std::string::npos);
  build("volumeSe = 1\n", &messages);
  EXPECT_EQ(messages.find("silent"), std::string::npos) << messages;
  build("volumeSe = 1\nvolumeSe = 2\n", &messages);
  // The warning is placed at the later line and names the earlier one.
  EXPECT_NE(messages.find("game.ini:2: warning: volumeSe is set again (first on line 1)"), std::string::npos) << messages;
}

TEST(ConfigIni, DumpRebuildsTheSameBytes) {
  // A file made by the keys, and one with bytes no key reaches and texts no ini can carry.
  std::string made = build(std::string(kVolumes) +
                           "gameName = \"\xe3\x83\x8a\xe3\x83\x8a \"\n"
                           "screenSizeCode = 255\nscreenWidth = 1280\nscreenHeight = 720\n"
                           "textColour.0 = $FFFFFF\ntextColour.2 = -1\nfaceBaseY = -3\n"
                           "part.275 = 300, 1, 2, 3\npartGroupVariable.2 = 5\nvalue.202 = -7\n"
                           "saveToLoadButton = 0, 0, 0, 9\n");
  ASSERT_EQ(made.size(), 4096u);
  std::string odd(4096, '\0');
  // 37 is odd, so each run of 256 bytes holds every byte value once.
  for (int i = 0; i < 4096; ++i) odd[i] = (char)(i * 37 + 11);
  odd[1] = '\0';            // gameName "?" then bytes after its end
  odd[64] = '\x83';         // a title whose last byte is a lone lead byte
  odd[65] = '\0';
  odd[128] = '\n';          // a key holding a line break
  odd[129] = '\0';
  for (const std::string& original : {made, odd, std::string(100, '\x01')}) {
    std::string ini = dumpConfigToIni(original);
    std::string messages;
    std::string rebuilt = build(ini, &messages);
    std::string expected = original;
    // A dump may start from a short file, but a build always gives the full size, so the 100-byte
    // case is compared after padding with zeros.
    expected.resize(4096, '\0');
    EXPECT_EQ(rebuilt, expected) << ini << messages;
  }
  std::string ini = dumpConfigToIni(made);
  EXPECT_NE(ini.find("gameName = \"\xe3\x83\x8a\xe3\x83\x8a \"\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("textColour.0 = $FFFFFF\n"), std::string::npos);
  // The ini said -1; colours are dumped in hex, as their 32-bit pattern.
  EXPECT_NE(ini.find("textColour.2 = $FFFFFFFF\n"), std::string::npos);
  EXPECT_NE(ini.find("saveToLoadButton = 0, 0, 0, 9\n"), std::string::npos);
  // No line set this key. It shows the low byte of part.275's 300, 0x2C = 44, because the two
  // share offset 1464.
  EXPECT_NE(ini.find("loopUsesSeVolume = 44\n"), std::string::npos);
  // This is a plain substring search, so a dumped key ending in "at" before its index would also
  // trip it.
  EXPECT_EQ(ini.find("at."), std::string::npos) << "every byte came from a key";
  EXPECT_EQ(ini.find("fontSize"), std::string::npos) << "zero fields are left out";

  // The same through the commands.
  KitTempDir dir;
  writeFile(dir / "a.zlt", odd);
  KitRun dump = runKit({"config", "dump", dir / "a.zlt"});
  ASSERT_EQ(dump.status, 0);
  writeFile(dir / "a.ini", dump.out);
  KitRun again = runKit({"config", "build", dir / "a.ini", dir / "b.zlt"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(readFile(dir / "b.zlt"), odd);
}

TEST(ConfigIni, DocumentationListsEveryKey) {
  std::string doc = readFile(std::string(ZOLT_SOURCE_DIR) + "/docs/game-source.md");
  ASSERT_FALSE(doc.empty());
  // The search text has an opening backtick but no closing one, so a key documented with an index
  // after it is found too.
  for (int i = 0; i < kConfigFieldCount; ++i)
    EXPECT_NE(doc.find(std::string("`") + kConfigFields[i].key), std::string::npos) << kConfigFields[i].key;
  // The template in the documentation builds without a warning.
  size_t start = doc.find("```ini\n");
  ASSERT_NE(start, std::string::npos);
  // The opening fence with its line break is 7 characters; starting after it keeps the search from
  // finding the same fence again.
  size_t end = doc.find("```", start + 7);
  std::string messages;
  EXPECT_EQ(build(doc.substr(start + 7, end - start - 7), &messages).size(), 4096u) << messages;
  EXPECT_EQ(messages, "");
}

TEST(ConfigIni, NamedValuesAreTheSameKeysAsTheirNumbers) {
  struct Case {
    const char* named;
    const char* numbered;
  };
  // The capitals in QUICKBUTTONY show that keys match in any case.
  const Case cases[] = {{"messageColumnWidth = 26", "value.17 = 26"}, {"messageX = 40", "value.27 = 40"},
                        {"nameOffsetY = -7", "value.50 = -7"},     {"QUICKBUTTONY.16 = 9", "value.84 = 9"},
                        {"choiceGap = 20", "value.195 = 20"},      {"clickIconFrames = 4", "value.86 = 4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    std::string named = build(std::string(kVolumes) + c.named + "\n");
    ASSERT_EQ(named.size(), 4096u);
    // Comparing all 4096 bytes also shows that the named key touches nothing else.
    EXPECT_EQ(named, build(std::string(kVolumes) + c.numbered + "\n"));
    // Guards against a pair that agrees only because neither key changed anything.
    EXPECT_NE(named, build(kVolumes));
  }
  // One value written both ways is a key set twice; an index past an array is unknown.
  std::string messages;
  build(std::string(kVolumes) + "value.18 = 30\nmessageLineHeight = 32\n", &messages);
  EXPECT_NE(messages.find("game.ini:3: warning: messageLineHeight is set again (first on line 2)"), std::string::npos)
      << messages;
  // Counting on from quickButtonX.1, which is value.53, index 17 would be value.69. That number is
  // valid by itself, so it is the end of the array that makes the key unknown.
  EXPECT_EQ(build(std::string(kVolumes) + "quickButtonX.17 = 1\n", &messages), "");

  // The dump writes the names; the keys table gives each with its meaning, unit and default.
  std::string ini = dumpConfigToIni(build(std::string(kVolumes) + "value.17 = 26\nvalue.53 = 5\nvalue.43 = 1\n"));
  EXPECT_NE(ini.find("messageColumnWidth = 26\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("quickButtonX.1 = 5\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("value.43 = 1\n"), std::string::npos) << "a value without a name keeps its number";
  EXPECT_EQ(ini.find("value.17"), std::string::npos) << ini;
  KitRun keys = runKit({"config", "keys"});
  EXPECT_NE(keys.out.find("| `messageLineHeight` | [18] | message window: distance from one text line to the next | pixels | 0: must be set |"),
            std::string::npos)
      << keys.out;
  EXPECT_NE(keys.out.find("| `choiceGap` | [195] |"), std::string::npos);
}
