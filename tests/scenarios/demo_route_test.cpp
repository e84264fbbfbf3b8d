// The demo played headless along its whole route: the title's entries, the story with its name
// entry, the battle won and (in another run) lost, the good ending's movie and staff roll, the
// home ending's sea animation, a save loaded after a restart, and the gallery and scene replay
// afterwards showing what the runs unlocked. Frames are checked against the demo's own pictures.
//
// The name entry and the battle are not waits for the player, so their input comes at frame
// numbers: a first run stops where they start and its dump gives the frame to count from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/golden.h"
#include "support/region_compare.h"
#include "support/test_support.h"

namespace {

// Title entries: seven choice buttons of 52 pixels, 20 apart, centred on y 300.
constexpr int kEntryY[] = {74, 146, 218, 290, 362, 434, 506};
enum Entry { kStart, kContinue, kGallery, kMusic, kTree, kConfig, kQuit };
std::string entry(Entry e) { return "wait click 640 " + std::to_string(kEntryY[e]) + "\n"; }

std::string clicks(int n, const char* at = "640 620") {
  std::string s;
  for (int k = 0; k < n; ++k) s += std::string("wait click ") + at + "\n";
  return s;
}

// From the title to the click that opens the name entry: the story's pages (the extra clicks
// fall on the room's click map, which ignores them), the key or the window, then the letter and
// the seven waits up to the keeper's question.
std::string toName(bool key, const std::string& shots = "") {
  auto shot = [&](const char* n) { return shots.empty() ? std::string() : "wait shot " + shots + "/" + n + ".png\n"; };
  return shot("demo_title") + entry(kStart) + shot("demo_first_page") + clicks(120) + shot("demo_click_map") +
         (key ? "wait click 570 200\n" : "wait click 290 240\n") + clicks(6) + "wait click 820 430\n" + clicks(7);
}

// The name typed over the default one and confirmed, from frame f.
std::string name(int f) {
  std::string s;
  for (int k = 0; k < 3; ++k) s += std::to_string(f + 5 * k) + " key Backspace\n";
  return s + std::to_string(f + 20) + " text ハルト\n" + std::to_string(f + 30) + " key Enter\n";
}

struct RouteRun {
  std::string dump, output;
  int status = -1;
  int frame() const { return std::atoi(field(dump, "frame").c_str()); }
};

class DemoRoute : public ::testing::Test {
 protected:
  TempDir dir;
  std::string game;

  void SetUp() override {
    isolateProcess(dir);
    ASSERT_TRUE(fileExists(builtDemo() + "/_CONFIG.ZLT")) << "the build makes the demo game";
    game = copyBuiltDemo(dir, "game");
  }

  // A headless run; `player` names the data and settings folders, kept between runs of one player.
  RouteRun play(const std::string& runName, const std::string& player, const std::string& events, int frames,
           const std::vector<std::pair<int, std::string>>& shots = {}) {
    writeFile(dir.file(runName + ".events"), events);
    std::vector<std::string> argv = {builtProgram("zolt"), "--headless", "--frames", std::to_string(frames),
                                     "--seed", "1", "--log-script-errors", "--input", dir.file(runName + ".events"),
                                     "--data-dir", dir.file(player + "/data"), "--cache-dir", dir.file(player + "/cache"),
                                     "--settings-dir", dir.file(player + "/settings"),
                                     "--dump-state", dir.file(runName + ".json")};
    for (const auto& [f, shot] : shots) argv.insert(argv.end(), {"--shot", std::to_string(f) + ":" + dir.file(shot + ".png")});
    argv.push_back(game);
    RouteRun r;
    r.status = runProgram(argv, {"XDG_RUNTIME_DIR=" + dir.file("run")}, &r.output, 240000);
    r.dump = readFile(dir.file(runName + ".json"));
    EXPECT_EQ(r.status, 0) << runName << "\n" << r.output;
    EXPECT_EQ(r.output, "") << runName << ": no script message";
    return r;
  }

  // Events up to the battle's start for `player`, the name entry included; *battle gets its frame.
  std::string toBattle(const std::string& player, int* battle) {
    RouteRun atName = play(player + "-name", player + "-calibration", toName(true) + "0 close\n", 20000);
    EXPECT_EQ(field(atName.dump, "script"), "\"STORY2\"");
    // The choice (first of two with the key), then the seven waits up to MAP.
    std::string events = toName(true) + name(atName.frame() + 150) + clicks(12) + "wait click 640 254\n" + clicks(7);
    RouteRun atBattle = play(player + "-battle", player + "-calibration2", events + "0 close\n", 20000);
    EXPECT_EQ(field(atBattle.dump, "script"), "\"END_LIGHT\"");
    *battle = atBattle.frame();
    return events;
  }
};

// Clicks on the first attack button (462..561, 527..626 in the battle's layout) as the gauge fills.
std::string attacks(int from, int to) {
  std::string s;
  for (int f = from; f < to; f += 10) s += std::to_string(f) + " click 511 576\n";
  return s;
}

TEST_F(DemoRoute, TheGoodEndingWinsTheBattleShowsTheRollAndUnlocksTheViewers) {
  int battle = 0;
  const std::string toFight = toBattle("light", &battle);
  // The battle won; the story then runs to the title on waits.
  RouteRun won = play("won", "won", toFight + attacks(battle + 30, battle + 300) + "wait shot " + dir.file("won_page.png") +
                                  "\n0 close\n",
                 battle + 3000, {{battle + 200, "battle"}});
  EXPECT_EQ(bankValue(won.dump, "V", 100), 1) << "won";
  EXPECT_EQ(field(won.dump, "script"), "\"END_LIGHT\"");
  EXPECT_EQ(bankValue(won.dump, "E", 20), 1) << "track 2 heard";
  Pictures pictures;
  const int fight = pictures.load(dir.file("battle.png")), storm = pictures.demo("bt_storm");
  ASSERT_GE(fight, 0);
  ASSERT_GE(storm, 0);
  // Below the storm (and its damage flash) only the battle's background shows; the finishing
  // button stands over it.
  EXPECT_EQ(differing(fight, storm, {660, 640, 1000, 700}), 0);
  EXPECT_GT(differing(fight, storm, {420, 40, 600, 200}), 1000) << "the finishing button stands over it";

  // The whole good ending: the winning run goes on to the title, through the movie and the roll.
  const std::string light = toFight + attacks(battle + 30, battle + 300) + clicks(40) + "0 close\n";
  RouteRun atRoll = play("roll", "light-roll", light, battle + 1510, {{battle + 1500, "roll"}});
  EXPECT_EQ(field(atRoll.dump, "gameMode"), "7") << "the staff roll runs\n" << atRoll.dump;
  const int roll = pictures.load(dir.file("roll.png"));
  ASSERT_GE(roll, 0);
  EXPECT_EQ(compareGolden("demo_staff_roll", roll), "");
  EXPECT_EQ(compareGolden("demo_battle", fight), "");
  RouteRun whole = play("light", "light", light, battle + 6000);
  EXPECT_EQ(field(whole.dump, "script"), "\"STITLE\"");
  EXPECT_EQ(bankValue(whole.dump, "E", 1), 1);
  EXPECT_EQ(bankValue(whole.dump, "E", 2), 0);

  // After a restart the gallery shows the five pictures the route showed, each slot its
  // thumbnail; the scene replay has the good ending unlocked and the other one locked.
  RouteRun viewers = play("viewers", "light",
                     entry(kGallery) + "300 move 640 660\n400 click 940 38\n500 move 640 660\n600 click 960 290\n" +
                         "wait click 640 620\n0 menu 回想終了\n1400 click 540 406\n",
                     1600, {{390, "gallery"}, {590, "scenes"}});
  const int gallery = pictures.load(dir.file("gallery.png")), scenes = pictures.load(dir.file("scenes.png"));
  ASSERT_GE(gallery, 0);
  ASSERT_GE(scenes, 0);
  const struct {
    const char* thumbnail;
    int x, y;
  } slots[] = {{"th_dusk", 80, 120}, {"th_harbor", 480, 120}, {"th_lighthouse", 880, 120}, {"th_room", 80, 380},
               {"th_lamp", 480, 380}};
  for (const auto& s : slots) {
    const int t = pictures.demo(s.thumbnail);
    ASSERT_GE(t, 0);
    EXPECT_EQ(differing(gallery, t, {s.x, s.y, s.x + 320, s.y + 180}, s.x, s.y), 0) << s.thumbnail;
  }
  const int plate = pictures.demo("vw_plate"), lamp = pictures.demo("th_lamp");
  ASSERT_GE(plate, 0);
  EXPECT_EQ(differing(scenes, plate, {170, 210, 470, 370}, 160, 200), 0) << "the home ending is not reached";
  // Slot 2 is hovered (the pointer rests there before the click), so compare away from its frame.
  EXPECT_LT(differing(scenes, lamp, {800, 200, 1120, 380}, 800, 200), 320 * 180 / 4) << "the good ending's entry";
  // Its replay ran; "回想終了" and the panel's yes brought the viewer back.
  EXPECT_EQ(field(viewers.dump, "gameMode"), "5") << viewers.dump;
}

TEST_F(DemoRoute, TheBattleLostGoesOnWithTheKeepersHelp) {
  int battle = 0;
  const std::string toFight = toBattle("lost", &battle);
  RouteRun lost = play("lost", "lost", toFight + "wait shot " + dir.file("lost_page.png") + "\n0 close\n", battle + 3000);
  EXPECT_EQ(bankValue(lost.dump, "V", 100), 2) << "lost";
  EXPECT_EQ(field(lost.dump, "script"), "\"END_LIGHT\"") << "the story goes on";
}

TEST_F(DemoRoute, TheHomeEndingShowsTheSeaAnimationAndTheTitleEntriesOpenTheirScreens) {
  RouteRun atName = play("home-name", "home-calibration", toName(false) + "0 close\n", 20000);
  // Without the key only "back to the inn" is offered (a single button at 264..316); five waits
  // on, the inn's window shows the sea, a looping picture sequence.
  const std::string home = toName(false, dir.path) + name(atName.frame() + 150) + clicks(12) + "wait shot " +
                           dir.file("demo_choice.png") + "\nwait click 640 290\n" + clicks(5) + "wait shot " +
                           dir.file("sea.png") + "\n" + clicks(2) + "wait shot " + dir.file("demo_end_home.png") + "\n" +
                           clicks(30) + "0 close\n";
  RouteRun r = play("home", "home", home, 20000);
  EXPECT_EQ(bankValue(r.dump, "E", 2), 1);
  EXPECT_EQ(field(r.dump, "script"), "\"STITLE\"");
  Pictures pictures;
  // The title, the first page, the room's click map, the single choice and the ending's last page.
  for (const char* shot : {"demo_title", "demo_first_page", "demo_click_map", "demo_choice", "demo_end_home"}) {
    const int p = pictures.load(dir.file(std::string(shot) + ".png"));
    ASSERT_GE(p, 0) << shot;
    EXPECT_EQ(compareGolden(shot, p), "") << shot;
  }
  const int title = pictures.load(dir.file("demo_title.png")), bgTitle = pictures.demo("bg_title");
  ASSERT_GE(bgTitle, 0);
  EXPECT_EQ(differing(title, bgTitle, {0, 0, 350, 720}), 0) << "left of the menu, the title picture";
  const int first = pictures.load(dir.file("demo_first_page.png")), dusk = pictures.demo("bg_dusk");
  ASSERT_GE(dusk, 0);
  EXPECT_EQ(differing(first, dusk, {0, 0, 1280, 460}), 0) << "story 1 opens on bg_dusk";
  const int map = pictures.load(dir.file("demo_click_map.png")), room = pictures.demo("room_base");
  ASSERT_GE(room, 0);
  EXPECT_EQ(differing(map, room, {0, 0, 1280, 720}), 0) << "the click map shows the room with no highlight";
  const int sea = pictures.load(dir.file("sea.png"));
  ASSERT_GE(sea, 0);
  long best = -1;
  for (int k = 1; k <= 16; ++k) {
    char file[64];
    std::snprintf(file, sizeof file, "/demo/sequences/wave%02d.jpg", k);
    const int frame = pictures.load(std::string(ZOLT_SOURCE_DIR) + file);
    ASSERT_GE(frame, 0) << file;
    long d = differing(sea, frame, {0, 0, 1280, 460});
    if (best < 0 || d < best) best = d;
  }
  EXPECT_EQ(best, 0) << "above the window the screen is one of the sea's frames";

  // The title's entries: the music room plays track 1 from its first slot; the settings screen
  // opens; the quit panel's yes ends the game.
  RouteRun music = play("music", "home", entry(kMusic) + "300 click 640 240\n", 420, {{410, "music"}});
  EXPECT_EQ(field(music.dump, "gameMode"), "5");
  RouteRun config = play("config", "home", entry(kConfig), 400, {{390, "config"}});
  const int cfg = pictures.load(dir.file("config.png")), cfg1 = pictures.demo("sys_cfg1");
  ASSERT_GE(cfg, 0);
  ASSERT_GE(cfg1, 0);
  EXPECT_EQ(differing(cfg, cfg1, {0, 0, 380, 90}), 0) << "the settings screen's own picture";
  RouteRun quit = play("quit", "home", entry(kQuit) + "400 click 540 406\n", 3000);
  EXPECT_LT(quit.frame(), 3000) << "yes ends the game";
}

TEST_F(DemoRoute, ASaveIsLoadedFromTheTitleAfterARestart) {
  // RouteRun 1: two waits into the story, the save screen from the window menu, slot 1, closed.
  RouteRun saved = play("saved", "player",
                   entry(kStart) + clicks(2) + "0 menu セーブ\n700 click 340 136\n760 move 640 640\n800 click 1212 42\n" +
                       "900 close\n",
                   1000);
  EXPECT_EQ(field(saved.dump, "script"), "\"STORY1\"");
  // RouteRun 2, a new start: "つづきから" opens the load screen; slot 1 asks, yes loads it.
  RouteRun loaded = play("loaded", "player", entry(kContinue) + "400 click 340 136\n500 click 540 406\n700 close\n", 800,
                    {{390, "load_view"}});
  for (const char* f : {"\"script\"", "\"line\""}) EXPECT_EQ(field(loaded.dump, f), field(saved.dump, f)) << f;
  Pictures pictures;
  const int view = pictures.load(dir.file("load_view.png")), ld1 = pictures.demo("sys_ld1"), sv3 = pictures.demo("sys_sv3");
  ASSERT_GE(view, 0);
  ASSERT_GE(ld1, 0);
  ASSERT_GE(sv3, 0);
  EXPECT_EQ(differing(view, ld1, {0, 0, 356, 76}), 0) << "the load screen";
  EXPECT_GT(differing(view, sv3, {58, 91, 218, 181}, 48, 84), 160 * 90 / 2) << "slot 1's thumbnail";
}

TEST_F(DemoRoute, TheWindowButtonsQuickSaveAndLoadAndTheSideMenuSlidesIn) {
  // QSAVE (window button 5 at 664..748, 468..496) on the second page, two pages on, QLOAD (6).
  RouteRun r = play("quick", "player",
                    entry(kStart) + "wait click 640 620\nwait shot " + dir.file("page.png") + "\n0 click 704 482\n" +
                        "700 click 640 620\nwait click 640 620\nwait shot " + dir.file("later.png") +
                        "\n0 click 792 482\n1300 move 1272 360\n",
                    1400, {{1290, "loaded"}, {1390, "side"}});
  EXPECT_NE(field(r.dump, "script"), "");
  EXPECT_TRUE(fileExists(dir.file("player/data/save/save81.sav"))) << "the quick save's slot";
  Pictures pictures;
  const int page = pictures.load(dir.file("page.png")), later = pictures.load(dir.file("later.png"));
  const int loaded = pictures.load(dir.file("loaded.png")), side = pictures.load(dir.file("side.png"));
  for (int p : {page, later, loaded, side}) ASSERT_GE(p, 0);
  // The scene and the text come back; the window buttons differ only by the one hovered.
  EXPECT_GT(differing(later, page, {60, 500, 1100, 720}), 0) << "the later page";
  for (Box b : {Box{0, 0, 1280, 460}, Box{60, 500, 1100, 720}}) EXPECT_EQ(differing(loaded, page, b), 0);
  // The pointer at the right edge slides the side menu in at (1080, 100), 200 x 520, over the
  // page; the rest of the screen stays as it was
  EXPECT_GT(differing(side, loaded, {1080, 100, 1280, 620}), 200 * 520 / 2);
  // (The window buttons lose the pointer's highlight meanwhile.)
  for (Box b : {Box{0, 0, 1070, 460}, Box{0, 500, 1070, 720}}) EXPECT_EQ(differing(side, loaded, b), 0);
}

TEST_F(DemoRoute, TheSelectionTreeReplaysASceneSeenAndComesBackToIt) {
  // The home ending played first: its E flag (and E31, E32 of the two chapters of the story).
  RouteRun atName = play("tree-name", "tree-calibration", toName(false) + "0 close\n", 20000);
  RouteRun home = play("tree-home", "tree",
                       toName(false) + name(atName.frame() + 150) + clicks(12) + "wait click 640 290\n" + clicks(40) +
                           "0 close\n",
                       20000);
  EXPECT_EQ(bankValue(home.dump, "E", 2), 1);
  EXPECT_EQ(bankValue(home.dump, "E", 1), 0);
  // After a restart "選択肢ツリー" opens the tree at level 0, the chapter (440, 200) takes it to its
  // scene groups, the second group (440, 260) to its scenes; the home ending's scene (860, 140)
  // replays end_home, whose waits the clicks go through; its end (JMP stitle) brings the tree
  // back at the scenes' level. Nodes are hit in their 400 x 64 boxes.
  const std::string events = entry(kTree) + "500 click 640 232\n700 click 640 292\n900 click 1060 172\n" + clicks(12);
  RouteRun tree = play("tree", "tree", events + "0 close\n", 4000,
                       {{490, "tree0"}, {690, "tree1"}, {890, "tree2"}, {1000, "replay"}});
  RouteRun inReplay = play("tree-replay", "tree", events.substr(0, events.find("900 click")) + "900 click 1060 172\n", 1000);
  EXPECT_EQ(field(inReplay.dump, "script"), "\"END_HOME\"") << inReplay.dump;
  EXPECT_EQ(field(inReplay.dump, "gameMode"), "1") << "the scene plays";
  EXPECT_EQ(field(tree.dump, "gameMode"), "9") << "back in the tree\n" << tree.dump;
  EXPECT_NE(tree.dump.find("\"selectionTree\": {\"open\": 1, \"level\": 2, \"chapter\": 0, \"group\": 1"), std::string::npos)
      << tree.dump;
  Pictures pictures;
  const int level0 = pictures.load(dir.file("tree0.png")), cp01 = pictures.demo("cp01");
  const int level2 = pictures.load(dir.file("tree2.png")), harbor = pictures.demo("th_harbor");
  const int mask = pictures.demo("st_gr1_mask"), replay = pictures.load(dir.file("replay.png"));
  for (int p : {level0, cp01, level2, harbor, mask, replay}) ASSERT_GE(p, 0);
  // Level 0: the chapters' background with the one chapter's label; below its node nothing else.
  EXPECT_EQ(differing(level0, cp01, {0, 0, 1280, 190}), 0);
  EXPECT_GT(differing(level0, cp01, {440, 200, 840, 264}), 0) << "the chapter's label";
  EXPECT_EQ(compareGolden("demo_seltree_level0", level0), "");
  // Level 2: three 400-pixel nodes side by side within the screen; the home ending's picture at
  // (900, 210) under its node; the light ending, not seen, is masked.
  EXPECT_EQ(differing(level2, harbor, {900, 210, 1220, 390}, 900, 210), 0);
  // (Inside the mask's rounded corners.)
  EXPECT_EQ(differing(level2, mask, {452, 152, 828, 192}, 440, 140), 0) << "the good ending is not seen";
  EXPECT_EQ(compareGolden("demo_seltree_scenes", level2), "");
  EXPECT_GT(differing(replay, level2, {0, 0, 1280, 720}), 1280 * 720 / 2) << "the replay's own frame";
}

}  // namespace
