// GRA_ENTRY, SEENFLAG and FULLOPEN through the interpreter, read back from "save00.sav".
#include "extras/viewer_fixture.h"
#include "system/save_data.h"

namespace {

struct ViewerCommandsTest : ViewerFixture {
  void SetUp() override {
    ViewerFixture::SetUp();
    writeGame();
  }
  // Drops an earlier CMDS so that the archive holds one script of that name, then steps the new
  // one until its closing line sets V9999, game mode 1 is left or 100 steps pass. V9999 must be 0
  // on entry, or no step is taken. Returns the bytes of the system file.
  std::string run(const std::string& source) {
    if (scripts.back().first == "CMDS") scripts.pop_back();
    scripts.push_back({"CMDS", source + "!V9999=1\n@END\n"});
    writeGame();
    EXPECT_EQ(jumpToScript("CMDS", false), 0);
    gEngine.gameMode = 1;
    for (int k = 0; k < 100 && gVars.V[9999] == 0 && gEngine.gameMode == 1; ++k) stepScript();
    std::string bytes;
    EXPECT_EQ(platReadFile(saveFilePath(0), bytes), 0);
    EXPECT_EQ(bytes.size(), (size_t)kSystemFileSize);
    return bytes;
  }
  static bool bit(const std::string& file, int offset, int n) {
    return ((unsigned char)file[offset + n / 8] >> (n % 8)) & 1;
  }
  // Byte offsets of the two bit tables in the file: E998, for example, is bit 6 of byte 68100 +
  // 124.
  static constexpr int kSeenAt = 65540, kEAt = 68100;
};

}  // namespace

TEST_F(ViewerCommandsTest, TheCommandsLeaveTheirBitsInTheSystemFile) {
  // Ranges run over picture numbers: CG_C1 to CG_D2 is 4 to 8, and clearing 5 and 6 leaves 4, 7
  // and 8. A range from 8 down to 4 sets nothing. FULLOPEN misses 7, the second CG_A1.
  struct Case { const char* what; std::string source; std::vector<int> seen; std::vector<int> e; } cases[] = {
      {"GRA_ENTRY of a listed name", "@GRA_ENTRY cg_b1\n@SEENFLAG 1,CG_E1,CG_E1\n", {2, 9}, {998}},
      {"SEENFLAG over a range, then part of it cleared", "@SEENFLAG 1,CG_C1,CG_D2\n@SEENFLAG 0,CG_C2,CG_C3\n",
       {4, 7, 8}, {}},
      {"SEENFLAG with the names the wrong way round", "@SEENFLAG 1,CG_D2,CG_C1\n@SEENFLAG 1,CG_C1,CG_C1\n", {4}, {}},
      {"FULLOPEN", "@FULLOPEN\n", {0, 1, 2, 3, 4, 5, 6, 8, 9}, {998, 100, 101}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also puts V9999 back to 0, without which the next run would not step.
    clearAllVariables();
    std::string file = run(c.source);
    for (int n = 0; n < 12; ++n) {
      bool want = std::find(c.seen.begin(), c.seen.end(), n) != c.seen.end();
      EXPECT_EQ(bit(file, kSeenAt, n), want) << n;
    }
    for (int n : {98, 100, 101, 998}) {
      bool want = std::find(c.e.begin(), c.e.end(), n) != c.e.end();
      EXPECT_EQ(bit(file, kEAt, n), want) << "E" << n;
    }
  }
}
