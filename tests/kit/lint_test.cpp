// zoltkit lint: names a script uses that the source folder lacks, what nothing reaches or uses,
// and text the window or a button cannot show, each with its file and line.
#include <cstring>

#include "kit_test_util.h"
#include "lint.h"
#include "platform/platform.h"

namespace {

// Plants known mistakes in a small source folder and checks that the lint reports each one at its
// file and line. The fixture writes a baseline folder, which tests partly overwrite before linting
// again, so later checks in a test depend on the files written by earlier steps. Findings come
// either directly from lintSource or through the printed output of the lint and build commands.
// The last test builds its own folder, to check names that count as used although no script writes
// them out in full.
void savePicture(const std::string& path, int width, int height) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  int picture = platPictureCreate(width, height);
  platPictureFill(picture, 0xFF336699);
  ASSERT_EQ(platPictureSavePng(picture, path), 0);
  platPictureFree(picture);
}

// A window of 10 characters a line, 3 lines a page; choice buttons 200 pixels wide.
const char* kIni =
    "gameName = Lint test\nfontSize = 20\n"
    "value.17 = 20\nvalue.18 = 30\nvalue.19 = 10\nvalue.20 = 3\nvalue.21 = 400\nvalue.22 = 150\n"
    "value.25 = 380\nvalue.26 = 120\n";

// The baseline holds exactly the mistakes that the first test lists. Adding a file or a script
// line here can change the number of findings, which that test compares exactly.
struct Lint : ::testing::Test {
  KitTempDir dir;
  std::string src;
  void SetUp() override {
    src = dir / "src";
    writeFile(src + "/game.ini", kIni);
    savePicture(src + "/pictures/bg_dusk.png", 8, 8);
    // The width matters: 200 pixels is the limit the choice texts are measured against.
    savePicture(src + "/pictures/sys_sel.png", 200, 40);
    savePicture(src + "/pictures/unused_one.png", 8, 8);
    // Four letters beginning with S, so the name reads as a solid colour and the picture gets a
    // finding of its own kind instead of the plain unused one.
    savePicture(src + "/pictures/snow.png", 8, 8);
    writeFile(src + "/scripts/_start.S",
              "@BG bg_dsk\n"                                    // 1: mistyped picture
              "Short line.\n"                                   // 2
              "@JMP scene:MISSING\n");                          // 3: missing label
    writeFile(src + "/scripts/scene.S",
              "@BG bg_dusk\n"                                   // 1
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"                    // 2: 26 columns, the window holds 20
              "@SELECT\n{\n<A choice text far too wide for its button\n<Fine\n}\n"  // 5: too wide
              "@END\n"                                          // 8
              ":NOWHERE\n"                                      // 9: unreachable label
              "@END\n");
    writeFile(src + "/scripts/orphan.S", "Nobody comes here.\n@END\n");
  }
  std::vector<LintFinding> lint() {
    std::vector<LintFinding> f;
    std::string error;
    // EXPECT is used because ASSERT returns without a value on failure, which does not compile in
    // a function that returns a vector.
    EXPECT_EQ(lintSource(src, LintOptions(), f, error), 0) << error;
    return f;
  }
};

// An empty part is found in every message, so has(f, file, line, "") asks whether there is a
// finding of whatever kind at that place. The negative checks rely on this.
bool has(const std::vector<LintFinding>& findings, const std::string& file, int line, const std::string& part) {
  for (const LintFinding& f : findings)
    if (f.file == file && f.line == line && f.message.find(part) != std::string::npos) return true;
  return false;
}

// Joins the findings as text, one a line, so that a failed check shows what the lint really
// reported.
std::string all(const std::string& src, const std::vector<LintFinding>& findings) {
  std::string s;
  for (const LintFinding& f : findings) s += lintFindingText(src, f) + "\n";
  return s;
}

}  // namespace

TEST_F(Lint, FindsEachMistakeAtItsFileAndLine) {
  std::vector<LintFinding> f = lint();
  struct Case {
    const char* file;
    int line;
    const char* part;
  };
  const Case cases[] = {
      {"scripts/_start.S", 1, "no picture BG_DSK in pictures/; did you mean bg_dusk?"},
      {"scripts/_start.S", 3, "no label MISSING in scripts/scene.S"},
      {"scripts/scene.S", 2, "the message line is 13 characters (260 pixels) wide; the window holds 10 a line"},
      {"scripts/scene.S", 5, "wider than sys_sel (200 pixels): the engine does not draw it"},
      {"scripts/scene.S", 9, "no GO, JMP or CALL goes to the label NOWHERE"},
      {"scripts/orphan.S", 0, "reaches this script from _start"},
      {"pictures/unused_one.png", 0, "no script or set uses this picture"},
      {"pictures/snow.png", 0, "the engine reads the name SNOW (S and three or four characters) as a solid colour"},
  };
  for (const Case& c : cases) EXPECT_TRUE(has(f, c.file, c.line, c.part)) << c.file << ":" << c.line << " " << c.part << "\n" << all(src, f);
  EXPECT_FALSE(has(f, "pictures/sys_sel.png", 0, "")) << "the engine's own pictures count as used";
  EXPECT_FALSE(has(f, "scripts/scene.S", 6, "")) << "a short choice fits";
  // With all eight cases found above, an equal count means there are no further findings. This is
  // what catches a false alarm.
  EXPECT_EQ(f.size(), std::size(cases)) << all(src, f);
}

TEST_F(Lint, CountsLinesOnAPageAndNamesAZeroWindowLayout) {
  writeFile(src + "/scripts/orphan.S", "one\ntwo\nthree\nfour\n=\nfive\n@CLS\nsix\n@END\n");
  // The start script now jumps to orphan, so its text is reached. The scene script loses its only
  // caller, which does no harm because this test looks for single findings and never compares the
  // total.
  writeFile(src + "/scripts/_start.S", "@BG bg_dusk\n@JMP orphan\n");
  std::vector<LintFinding> f = lint();
  EXPECT_TRUE(has(f, "scripts/orphan.S", 4, "the page has 4 lines here; the window holds 3")) << all(src, f);
  EXPECT_FALSE(has(f, "scripts/orphan.S", 6, "the page has")) << "reported once a page";
  EXPECT_FALSE(has(f, "scripts/orphan.S", 8, "the page has")) << "CLS starts a new page";

  // Only the text area changes: a full line needs 10 x 20 = 200 pixels and now gets 150.
  writeFile(src + "/game.ini", std::string(kIni) + "messageTextWidth = 150\n");
  f = lint();
  EXPECT_TRUE(has(f, "game.ini", 0, "a full line is 200 pixels wide (messageCharsPerLine 10 x messageColumnWidth 20), "
                                    "wider than the text area (messageTextWidth 150)"))
      << all(src, f);
  // Without the value keys the layout has no sizes at all. This file stays in place for the rest
  // of the test, whose checks concern names and not widths.
  writeFile(src + "/game.ini", "gameName = Lint test\n");
  f = lint();
  EXPECT_TRUE(has(f, "game.ini", 0, "the message window's layout is left at 0")) << all(src, f);

  // The definition scripts' own pictures and a click map the scripts name.
  writeFile(src + "/scripts/_sprset.S", "#RULE_SPR\n#HEROA\nhero_bdy\n#END\n");
  writeFile(src + "/scripts/_MAP.S", "#RULE_MAP_OLD\n:ROOM\nTYPE,0\nGRA:bg_dusk,room_lit,137\n*,1,1,9,9\n");
  writeFile(src + "/scripts/orphan.S", "@SPR 1,#HEROA\n@SPR 1,#HEROB\n@CLICKMAP ROOM\n{\n<A\n}\n@CLICKMAP RUM\n{\n<A\n}\n"
                                        "@SYNC 500,B,bg_dsk,2\n@SYNC 500,B,bg_dusk,2\n@END\n");
  savePicture(src + "/pictures/hero_body.png", 8, 8);
  f = lint();
  EXPECT_TRUE(has(f, "scripts/_sprset.S", 3, "no picture HERO_BDY in pictures/; did you mean hero_body?")) << all(src, f);
  EXPECT_TRUE(has(f, "scripts/_MAP.S", 4, "no picture ROOM_LIT in pictures/")) << all(src, f);
  EXPECT_TRUE(has(f, "scripts/orphan.S", 2, "no set #HEROB in _sprset or _bgset; did you mean #HEROA?")) << all(src, f);
  EXPECT_TRUE(has(f, "scripts/orphan.S", 7, "no click map RUM in _MAP; did you mean ROOM?")) << all(src, f);
  EXPECT_FALSE(has(f, "scripts/orphan.S", 1, "")) << all(src, f);
  EXPECT_FALSE(has(f, "scripts/orphan.S", 3, "")) << all(src, f);
  EXPECT_TRUE(has(f, "scripts/orphan.S", 11, "no picture BG_DSK")) << all(src, f);
  EXPECT_FALSE(has(f, "scripts/orphan.S", 12, "")) << all(src, f);
}

TEST_F(Lint, CommandPrintsTheFindingsOrJson) {
  KitRun r = runKit({"lint", src});
  // Findings make the command end with 1, while the build below prints the same warnings and ends
  // with 0. A missing folder argument gives 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(src + "/scripts/_start.S:1: warning: no picture BG_DSK"), std::string::npos) << r.out;
  r = runKit({"lint", "--json", src});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("{\"file\": \"" + src + "/scripts/_start.S\", \"line\": 3, \"severity\": \"warning\", \"message\": \"no label MISSING"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.front(), '[');
  // The build prints them as warnings and still builds.
  r = runKit({"build", src, dir / "game"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scripts/scene.S:9: warning: no GO, JMP or CALL goes to the label NOWHERE"), std::string::npos) << r.err;
  EXPECT_EQ(runKit({"lint"}).status, 2);
  // The compiler's control-flow warnings are findings of the lint too.
  writeFile(src + "/scripts/orphan.S", "Nobody comes here.\n");
  r = runKit({"lint", src});
  EXPECT_NE(r.out.find(src + "/scripts/orphan.S:1: warning: the script runs past its end"), std::string::npos) << r.out;
}

// Pictures and sounds the engine uses by names of its own count as used: the battle's, the side
// menu's and the selection tree's pictures, a level background's companions, a manpu's GRA_C
// frames and the effect a full-screen sequence plays under its own name. Others still do not.
TEST(LintEngineNames, PicturesAndSoundsTheEngineNamesItselfAreUsed) {
  KitTempDir dir;
  const std::string src = dir / "src";
  writeFile(src + "/game.ini", "gameName = Lint test\n");
  for (const char* p : {"bt_atbt_0", "btl_num", "dam_l", "sidem_base", "cp01", "st_exit", "st_ch1", "st_ch1_onm",
                        "drop1", "drop2", "drop3", "drop4", "lonely"}) {
    std::filesystem::create_directories(src + "/pictures");
    int picture = platPictureCreate(4, 4);
    platPictureFill(picture, 0xFF336699);
    ASSERT_EQ(platPictureSavePng(picture, src + "/pictures/" + p + ".png"), 0);
    platPictureFree(picture);
  }
  // One command accounts for two files below: the sequence frame gulls01 and the sound gulls.
  writeFile(src + "/scripts/_start.S", "@ANIM gulls\n@END\n");
  // The count 3 stands for DROP1 to DROP3, which leaves drop4 as the picture just past the end.
  writeFile(src + "/scripts/_object.S", "#RULE_ETC\n:DROP\nGRA_C:DROP,3\nP1,E\n");
  writeFile(src + "/scripts/seltree.S", "#RULE_ETC\nX,1,2,ST_CH1\n");
  // The file is empty because the test needs only its name.
  writeFile(src + "/sequences/gulls01.jpg", "");
  writeFile(src + "/se/gulls.ogg", "");
  std::vector<LintFinding> findings;
  std::string error;
  ASSERT_EQ(lintSource(src, LintOptions(), findings, error), 0) << error;
  // Looks for the words "no script", which the unused-file message contains, so a finding of
  // another kind on the same file does not count.
  auto unused = [&](const std::string& file) {
    for (const LintFinding& f : findings)
      if (f.file == file && f.message.find("no script") != std::string::npos) return true;
    return false;
  };
  for (const char* used : {"bt_atbt_0", "btl_num", "dam_l", "sidem_base", "cp01", "st_exit", "st_ch1_onm", "drop1",
                           "drop3"})
    EXPECT_FALSE(unused(std::string("pictures/") + used + ".png")) << used;
  EXPECT_TRUE(unused("pictures/drop4.png")) << "GRA_C:DROP,3 names three frames";
  // The counter-check: a picture with no special name must still be reported, or the checks above
  // would pass with a lint that reports nothing.
  EXPECT_TRUE(unused("pictures/lonely.png"));
  EXPECT_FALSE(unused("se/gulls.ogg")) << "ANIM gulls plays it";
}
