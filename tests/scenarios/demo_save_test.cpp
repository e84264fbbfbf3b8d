// The demo's save and load screens played headless: the save view opened from the window menu
// shows the demo's own pictures, a click on an empty slot saves there with its date, title and
// thumbnail, and the load view moves that save to the quick-save page, from where the quick-load
// key brings the saved page back. (A click on a used slot of the load view asks for confirmation;
// the runs here keep to the steps that need none.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit_test_util.h"
#include "platform/platform.h"
#include "support/region_compare.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Places of the demo's save layout (demo/game.ini).
constexpr int kSlot1X = 340, kSlot1Y = 136;  // inside slot 1 (48, 84)-(632, 188)
const char kClose[] = "1212 42", kMove[] = "480 676", kQuickTab[] = "900 42";

std::string findFile(const std::string& root, const std::string& name) {
  for (const auto& f : fs::recursive_directory_iterator(root))
    if (f.path().filename() == name) return f.path().string();
  return "";
}

}  // namespace

TEST(DemoSave, TheSaveScreenSavesIntoSlotOneAndTheLoadViewBringsThePageBack) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(builtDemo() + "/_CONFIG.ZLT")) << "the build makes the demo game";
  const std::string game = copyBuiltDemo(dir, "game");
  KitRun kit = runKit({"build", std::string(ZOLT_SOURCE_DIR) + "/demo", game});
  ASSERT_EQ(kit.status, 0) << kit.err;
  const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.file("run"),
                                        "ZOLT_SETTINGS_DIR=" + dir.file("settings")};
  auto run = [&](const std::string& name, const std::string& events, int frames,
                 const std::vector<std::pair<int, std::string>>& shots) {
    writeFile(dir.file(name + ".events"), events);
    std::vector<std::string> argv = {builtProgram("zolt"), "--headless", "--frames", std::to_string(frames),
                                     "--log-script-errors", "--seed", "1", "--input", dir.file(name + ".events"),
                                     "--dump-state", dir.file(name + ".json")};
    for (const auto& s : shots) argv.insert(argv.end(), {"--shot", std::to_string(s.first) + ":" + dir.file(s.second)});
    argv.push_back(game);
    std::string out;
    EXPECT_EQ(runProgram(argv, env, &out, 120000), 0) << out;
    EXPECT_EQ(out, "") << name << ": no script message";
    return readFile(dir.file(name + ".json"));
  };
  const std::string slot1 = std::to_string(kSlot1X) + " " + std::to_string(kSlot1Y);
  // The story's first page, one click on; the pointer rests between the slot columns when the
  // screen opens, over no control.
  const std::string toPage = "wait click 640 74\nwait click 640 620\n";

  // The screen's clicks come at fixed frames, well after the page's wait (near frame 300, where
  // the menu item is chosen) and the 300 ms crossfade of the screen opening.
  // Run 1: the save view from the window menu, a save into the empty slot 1, the screen closed.
  const std::string saved =
      run("saved",
          toPage + "wait shot " + dir.file("page.png") + "\n0 menu セーブ\n700 click " + slot1 +
              "\n760 move 640 640\n800 click " + kClose + "\n",
          900, {{690, "save_view.png"}, {790, "saved_view.png"}});
  EXPECT_EQ(field(saved, "script"), "\"STORY1\"") << saved;
  EXPECT_EQ(field(saved, "systemScreen"), "0") << "the close button closed the screen";

  const std::string slotFile = findFile(dir.path, "save01.sav");
  ASSERT_NE(slotFile, "") << "slot 1 was saved";
  const std::string header = readFile(slotFile).substr(0, 200);
  // The label: "YYYY/MM/DD hh:mm:ss\n" and the story's title.
  EXPECT_EQ(header[6], '/');
  EXPECT_EQ(header[15], ':');
  EXPECT_EQ(header.substr(21, 1), "\n");
  EXPECT_EQ(header.compare(22, 14, platUtf8ToCp932("第一話　港の灯")), 0);

  Pictures pictures;
  const int view = pictures.load(dir.file("save_view.png")), savedView = pictures.load(dir.file("saved_view.png"));
  const int sv1 = pictures.demo("sys_sv1"), sv2 = pictures.demo("sys_sv2"), sv3 = pictures.demo("sys_sv3");
  ASSERT_GE(view, 0);
  ASSERT_GE(savedView, 0);
  ASSERT_GE(sv1, 0);
  ASSERT_GE(sv2, 0);
  ASSERT_GE(sv3, 0);
  // The title bar (up to the first tab), the gap between the slot columns and the bottom
  // buttons are the base picture; tab 1, the current page, and the save switch are the "2" one.
  EXPECT_EQ(differing(view, sv1, {0, 0, 356, 76}), 0);
  EXPECT_EQ(differing(view, sv1, {634, 84, 646, 636}), 0);
  EXPECT_EQ(differing(view, sv1, {0, 644, 900, 720}), 0);
  EXPECT_EQ(differing(view, sv2, {360, 20, 416, 64}), 0);
  EXPECT_EQ(differing(view, sv2, {908, 652, 1064, 700}), 0);
  // The empty slot 1 shows its frame; once saved, its thumbnail box holds the page.
  EXPECT_EQ(differing(view, sv3, {58, 91, 218, 181}, 48, 84), 0);
  EXPECT_GT(differing(savedView, sv3, {58, 91, 218, 181}, 48, 84), 160 * 90 / 2);
  EXPECT_EQ(differing(savedView, sv1, {0, 0, 356, 76}), 0);
  // The latest save's mark at (540, 8) in slot 1: the opaque middle of the star.
  const int latest = pictures.demo("sys_sv_latest");
  ASSERT_GE(latest, 0);
  EXPECT_EQ(differing(savedView, latest, {600, 104, 608, 112}, 588, 92), 0);

  // Run 2: a page further on, the load view from the window menu; the move mode takes slot 1 to
  // the first slot of the quick-save page Q, the screen closes and the quick-load key loads it.
  const std::string loaded =
      run("loaded",
          toPage + "wait click 640 620\nwait shot " + dir.file("later.png") + "\n0 menu ロード\n700 click " + kMove +
              "\n740 click " + slot1 + "\n780 click " + kQuickTab + "\n820 click " + slot1 + "\n860 move 640 640\n" +
              "900 click " + kClose + "\n1000 key L\n",
          1200, {{690, "load_view.png"}, {890, "moved_view.png"}, {1190, "loaded.png"}});
  EXPECT_EQ(findFile(dir.path, "save01.sav"), "") << "moved away";
  EXPECT_NE(findFile(dir.path, "save81.sav"), "") << "moved to the quick-save page";
  for (const char* f : {"\"script\"", "\"line\"", "\"position\""})
    EXPECT_EQ(field(loaded, f), field(saved, f)) << f << " comes back\n" << loaded;
  EXPECT_EQ(field(loaded, "systemScreen"), "0");

  const int loadView = pictures.load(dir.file("load_view.png")), moved = pictures.load(dir.file("moved_view.png"));
  const int ld1 = pictures.demo("sys_ld1"), ld2 = pictures.demo("sys_ld2");
  const int page = pictures.load(dir.file("page.png")), later = pictures.load(dir.file("later.png"));
  const int after = pictures.load(dir.file("loaded.png"));
  for (int p : {loadView, moved, ld1, ld2, page, later, after}) ASSERT_GE(p, 0);
  EXPECT_EQ(differing(loadView, ld1, {0, 0, 356, 76}), 0);
  EXPECT_EQ(differing(loadView, ld2, {1076, 652, 1232, 700}), 0) << "the load switch shows pressed";
  // Slot 1 of page 1 held the save when the view opened; on page Q after the move it holds it.
  EXPECT_GT(differing(loadView, sv3, {58, 91, 218, 181}, 48, 84), 160 * 90 / 2);
  EXPECT_EQ(differing(moved, ld2, {872, 20, 928, 64}), 0) << "tab Q is the current page";
  EXPECT_GT(differing(moved, sv3, {58, 91, 218, 181}, 48, 84), 160 * 90 / 2);
  // The page after the load is the saved one (the click icon at the window's right aside), and
  // not the later page the run was on.
  EXPECT_GT(differing(later, page, {0, 0, 1100, 720}), 0);
  EXPECT_EQ(differing(after, page, {0, 0, 1100, 720}), 0);
}
