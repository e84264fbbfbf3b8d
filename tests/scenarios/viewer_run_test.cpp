// A scene replayed from the scene viewer by the whole engine, headless, driven by clicks: the
// state dump shows the viewer open again on the same set with the script back at its return point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "base/options.h"
#include "core/main_loop.h"
#include "script_compiler.h"
#include "sound/sound_rig.h"
#include "support/test_support.h"
#include "wady_encoder.h"

namespace {

struct ViewerRun : ::testing::Test {
  TempDir dir;
  std::string game;
  void SetUp() override {
    isolateProcess(dir);
    game = dir.file("game");
    writeFile(game + "/_CONFIG.ZLT", makeConfig(0));
    // Viewer 1 replays scenes: set 1 slot 1 is SCENE_A, set 2 slot 1 is SCENE_B, which records
    // S1 while it plays and ends by END at call depth 1.
    writeScripts("!E100=1\n!E101=1\n@VIEWER 1\n!V1=V1+1\n@END\n");
  }
  // The script archive with this _START (and _VIEW unless told). Viewer 2 is a music room of one
  // track.
  void writeScripts(const std::string& start, bool withView = true) {
    std::string view =
        "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:1\nSET:2\nTHM_SIZE:100,75\n1:20,40\n"
        "NEXT:560,440,600,470\n}\n{\n1:100,SCENE_A,FIRST,\n}\n{\n1:101,SCENE_B,SECOND,\n}\n"
        ":VIEW_2\n{\nTYPE:3\nTHM_SIZE:100,30\n1:20,40\nEXIT:600,440,640,470\n}\n";
    std::vector<std::pair<std::string, std::string>> scripts = {
        {"_START", start},
        {"SCENE_A", "!V4=1\n@END\n"},
        {"SCENE_B", "!V2=S1\n!V3=V3+1\n@END\n"},
        {"_VIEW", view}};
    if (!withView) scripts.pop_back();
    std::vector<ArchiveInput> in;
    for (const auto& s : scripts) {
      ScriptCompileOutput out;
      ASSERT_EQ(compileScriptSource(s.second, out), 0) << s.first;
      ArchiveInput a;
      a.name = s.first;
      a.data = out.bytes;
      in.push_back(a);
    }
    std::string bytes, error;
    ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, in, bytes, error), 0) << error;
    writeFile(game + "/zl_scr.zlt", bytes);
  }
  // Runs the game for `frames` frames with the events; the state dump.
  std::string run(const std::string& name, int frames, const std::string& events, const std::string& wav = "") {
    writeFile(dir.file(name + ".events"), events);
    EngineOptions o;
    o.audioOut = wav;
    o.headless = true;
    o.frames = frames;
    o.gameDir = game;
    o.inputScript = dir.file(name + ".events");
    o.dumpState = dir.file(name + ".json");
    EXPECT_EQ(runEngine(o), 0);
    return readFile(dir.file(name + ".json"));
  }
};

}  // namespace

TEST_F(ViewerRun, EndAtCallDepthOneReturnsToTheSameViewerAndSetAtTheReturnPoint) {
  // The viewer as VIEWER opened it: its return point is the place after VIEWER in _START.
  std::string opened = run("opened", 60, "");
  ASSERT_EQ(field(opened, "gameMode"), "5") << opened;
  EXPECT_EQ(field(opened, "viewerOpen"), "1");
  EXPECT_EQ(field(opened, "viewerNumber"), "1");
  EXPECT_EQ(field(opened, "viewerSet"), "0");
  EXPECT_EQ(field(opened, "viewerReturnScript"), "\"_START\"");
  const std::string returnAt = field(opened, "viewerReturnPosition");
  EXPECT_EQ(field(opened, "position"), returnAt);
  EXPECT_NE(returnAt, "0");

  // NEXT to the second set, its scene, and the end of the scene.
  std::string back = run("replayed", 300, "60 click 580 455\n120 click 70 77\n");
  EXPECT_EQ(bankValue(back, "V", 2), 2) << "S1 was 2 while the scene played\n" << back;
  EXPECT_EQ(bankValue(back, "V", 3), 1) << "SCENE_B played once";
  EXPECT_EQ(bankValue(back, "V", 4), 0) << "not the first set's scene";
  EXPECT_EQ(field(back, "gameMode"), "5");
  EXPECT_EQ(field(back, "viewerOpen"), "1");
  EXPECT_EQ(field(back, "viewerNumber"), "1");
  EXPECT_EQ(field(back, "viewerSet"), "1") << "the set it showed";
  EXPECT_EQ(field(back, "viewerRecollection"), "0");
  EXPECT_EQ(bankValue(back, "S", 1), 0);
  EXPECT_EQ(field(back, "script"), "\"_START\"");
  EXPECT_EQ(field(back, "position"), returnAt);
  EXPECT_EQ(field(back, "viewerReturnPosition"), returnAt);
  EXPECT_EQ(bankValue(back, "V", 1), 0) << "the script has not gone on past VIEWER";

  // The right button then closes the viewer and the script goes on after VIEWER.
  std::string closed = run("closed", 360, "60 click 580 455\n120 click 70 77\n300 rclick 300 300\n");
  EXPECT_EQ(field(closed, "viewerOpen"), "0");
  EXPECT_EQ(bankValue(closed, "V", 1), 1);
}

TEST_F(ViewerRun, ExitStopsTheMusicAtOnceTheRightButtonFadesItOnTheAudioOut) {
  writeScripts("@VIEWER 2\n!V1=1\n@SLEEP 5000\n@END\n");
  WavSound w;
  w.sampleRate = 48000;
  w.channels = 1;
  for (int i = 0; i < 48000 * 4; ++i) w.samples.push_back((int16_t)(9000 * std::sin(2 * M_PI * 440 * i / 48000.0)));
  std::vector<uint8_t> entry;
  WadyEncodeResult result;
  std::string error, bytes;
  ASSERT_EQ(encodeWady(w, 0, 0, &entry, &result, &error), 0) << error;
  ASSERT_EQ(writeArchive(ARCHIVE_MUSIC, {{"M01", 0, 0, std::string(entry.begin(), entry.end())}}, bytes, error), 0) << error;
  writeFile(game + "/zl_bgm.zlt", bytes);
  // Slot 1 plays track 1 at frame 60; at frame 120 EXIT, or the right button. 16 ms a frame.
  struct Case { const char* how; std::string close; } cases[] = {{"exit", "120 click 620 455\n"}, {"right", "120 rclick 300 300\n"}};
  std::vector<int16_t> s[2];
  for (int k = 0; k < 2; ++k) {
    std::string state = run(cases[k].how, 180, "60 click 50 55\n" + cases[k].close, dir.file(std::string(cases[k].how) + ".wav"));
    EXPECT_EQ(field(state, "viewerOpen"), "0") << cases[k].how;
    EXPECT_EQ(bankValue(state, "V", 1), 1) << cases[k].how << ": the script went on after VIEWER";
    s[k] = readCaptureWav(dir.file(std::string(cases[k].how) + ".wav"));
  }
  // Steady before the close; silent a few frames after it either way; between, the right
  // button's fade leaves several 4 ms stretches part way down where EXIT leaves at most the one
  // it was cut in.
  const int closeMs = 120 * 16;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(cases[k].how);
    double before = levelAt(s[k], closeMs - 400, closeMs - 64);
    EXPECT_NEAR(before, 9000 / std::sqrt(2.0), 900);
    EXPECT_LT(levelAt(s[k], closeMs + 160, closeMs + 800), 50);
    int partWay = 0;
    for (int ms = closeMs - 64; ms < closeMs + 160; ms += 4) {
      double l = levelAt(s[k], ms, ms + 4);
      partWay += l > 0.15 * before && l < 0.85 * before;
    }
    if (k == 0) {
      EXPECT_LE(partWay, 1) << "EXIT: off at once";
    } else {
      EXPECT_GE(partWay, 2) << "the right button: fadeMusic (500)";
    }
  }
}

TEST_F(ViewerRun, WithoutTheDefinitionFileOrTheViewerVIEWERDoesNothing) {
  struct Case { bool withView; const char* start; } cases[] = {
      {false, "@VIEWER 1\n!V1=1\n@SLEEP 5000\n@END\n"},  // no "_view" in the script archive
      {true, "@VIEWER 7\n!V1=1\n@SLEEP 5000\n@END\n"},   // no ":VIEW_7" in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    writeScripts(c.start, c.withView);
    std::string state = run(c.withView ? "header" : "file", 30, "");
    EXPECT_EQ(field(state, "gameMode"), "1");
    EXPECT_EQ(field(state, "viewerOpen"), "0");
    EXPECT_EQ(bankValue(state, "V", 1), 1) << "the script goes on";
    EXPECT_EQ(field(state, "viewerReturnScript"), "\"\"") << "no return point kept";
  }
}
