// Going back to choose again, through the demo played headless: after the choice and three pages
// of one ending, scene replay steps back to the page of the choice and its button's key (B) takes
// the game back there, with the state and the frame the page had when first shown; the other
// option then reaches the other ending, with the state and the frames of a run that took that
// option first. A click on the button does the same from a replay opened over the choice. With GOBACK_PAGES = 2 the page of the choice is
// too far back, and after a quick load the pages read before it cannot be gone back to: the
// button is greyed and the key does nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/region_compare.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Clicks on the waits below the window's text, away from every choice button and map region.
std::string pages(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += "wait click 640 620\n";
  return s;
}

// The title's first option (its menu's top entry), the story to the room, the key (570, 200) and
// the letter (820, 430) of the room's click map, on to the keeper's question; the name entry then
// opens, and Enter keeps the name it offers (it is no wait, so Enter comes at a frame: the last
// wait below fires at frame 4586 and the entry is open well before 4766). Then on to the choice;
// both its options are listed (the key was taken): 52-pixel buttons 20 apart centred on y = 300,
// the first at 228..280, the second at 300..352.
std::string toName() {
  return "wait click 640 74\n" + pages(120) + "wait click 570 200\n" + pages(6) + "wait click 820 430\n" + pages(7) +
         "4766 key Enter\n";
}
std::string toChoice() { return toName() + pages(30); }
const char kLight[] = "wait click 640 254\n";  // 鍵を持って、灯室へ上がる: end_light
const char kHome[] = "wait click 640 326\n";   // 今夜は宿へ帰る: end_home

// The first three pages of an ending take five waits (two, three, then the first of the third).
// The light ending's third page waits from about frame 5620, long before frame 6000; scene replay
// then shows the second page (p = 1), the first (p = 2) and the page of the choice (p = 3).
const char kBackToTheChoice[] = "6000 key PageUp\n6010 key PageUp\n6020 key PageUp\n";

// The going-back button of scene replay: top right (the demo gives no "BLOG_BACK"), its outline
// bright while the page can be gone back to and grey when not.
constexpr Box kButton = {1000, 16, 1264, 60};
constexpr uint32_t kOutlineOn = 0xE0E8FF, kOutlineOff = 0x707070;

// The click icon at the window's lower right: its animation runs on over every wait of a run, so
// two runs that waited for different times show different frames of it.
constexpr Box kClickIcon = {1160, 650, 1210, 695};
// The sweat drop (MANPU SWEAT) beside Nana's face on the page of the choice loops on as the
// click icon does.
constexpr Box kSweatDrop = {490, 190, 530, 250};

struct GameRun {
  std::string folder;
  int status = -1;
  std::string output, state;
  std::string file(const std::string& name) const { return folder + "/" + name; }
};

// Plays the game headless with its own data and settings; settings (lines "NAME=value") go into
// the demo's section of the settings store first (its key and section: gameName and gameTitle).
GameRun play(const TempDir& dir, const std::string& game, const std::string& name, const std::string& events, int frames,
         const std::vector<std::pair<int, std::string>>& shots, const std::string& settings = "") {
  GameRun r;
  r.folder = dir.file(name);
  fs::create_directories(r.folder);
  if (!settings.empty()) writeFile(r.file("settings/ZOLT Demo/ZOLT デモ「灯台の夜」.ini"), settings);
  writeFile(r.file("events.txt"), events);
  std::vector<std::string> argv = {builtProgram("zolt"), "--headless", "--frames", std::to_string(frames),
                                   "--seed", "1", "--log-script-errors", "--input", r.file("events.txt"),
                                   "--data-dir", r.file("data"), "--cache-dir", r.file("cache"),
                                   "--settings-dir", r.file("settings"), "--dump-state", r.file("state.json")};
  for (const auto& [frame, shot] : shots) argv.insert(argv.end(), {"--shot", std::to_string(frame) + ":" + r.file(shot + ".png")});
  argv.push_back(game);
  r.status = runProgram(argv, {"XDG_RUNTIME_DIR=" + dir.file("run")}, &r.output, 240000);
  r.state = readFile(r.file("state.json"));
  return r;
}

// The state dump without what counts the run's own frames and input events, and without the E
// flags, which are the player's and are not taken back (see eFlagsAsFirst).
std::string gameState(const std::string& dump) {
  std::string out;
  size_t at = 0;
  while (at < dump.size()) {
    size_t nl = dump.find('\n', at);
    std::string line = dump.substr(at, nl == std::string::npos ? std::string::npos : nl + 1 - at);
    at = nl == std::string::npos ? dump.size() : nl + 1;
    bool counter = false;
    for (const char* f : {"\"frame\"", "\"frameCounter\"", "\"presses\"", "\"keyDowns\"", "\"E\""})
      if (line.find(f) != std::string::npos) counter = true;
    if (!counter) out += line;
  }
  return out;
}

// The line of a dump's top-level field, whole (a bank's object with all its entries).
std::string dumpLine(const std::string& dump, const std::string& name) {
  size_t at = dump.find("\n  \"" + name + "\": ");
  if (at == std::string::npos) return "";
  return dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
}

// The E flags of a run that went back against those of a run that never went the way away: the
// same, but for E20 (track 2 heard on the light ending's third page), which stays set.
void eFlagsAsFirst(const std::string& back, const std::string& first) {
  EXPECT_NE(dumpLine(back, "E"), "");
  for (int n = 0; n < 1000; ++n) {
    if (n != 20) {
      EXPECT_EQ(bankValue(back, "E", n), bankValue(first, "E", n)) << "E" << n;
    }
  }
  EXPECT_EQ(bankValue(back, "E", 20), 1) << "player data is not taken back";
  EXPECT_EQ(bankValue(first, "E", 20), 0);
}

uint32_t pixel(int picture, int x, int y) {
  int w = 0, h = 0;
  if (platPictureSize(picture, &w, &h) != 0 || x >= w || y >= h) return 0xFFFFFFFFu;
  const uint8_t* p = platPicturePixels(picture) + ((size_t)y * w + x) * 4;
  return (uint32_t)p[2] << 16 | p[1] << 8 | p[0];
}

// Pixels that differ outside the given boxes (which do not overlap).
long differingOutside(int a, int b, std::initializer_list<Box> boxes) {
  long n = differing(a, b, {0, 0, 1280, 720});
  if (n < 0) return -1;
  for (const Box& box : boxes) n -= differing(a, b, box);
  return n;
}
long differingOutsideClickIcon(int a, int b) { return differingOutside(a, b, {kClickIcon}); }

}  // namespace

TEST(DemoGoBack, TheOtherOptionAfterGoingBackGivesTheStateAndFramesOfARunThatTookItFirst) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(std::string(ZOLT_BINARY_DIR) + "/demo-game/_CONFIG.ZLT")) << "the build makes the demo game";
  const std::string game = copyBuiltDemo(dir, "game");
  // Back: the light ending's three pages, scene replay to the choice's page, B; then its wait,
  // the choice again and the home ending's three pages.
  const std::string back = toChoice() + kLight + pages(5) + kBackToTheChoice + "6040 key B\n" + pages(1) +
                           "wait shot " + dir.file("back/choice.png") + "\n" + kHome + pages(5) + "wait shot " +
                           dir.file("back/home.png") + "\n0 close\n";
  // First: the home option at once.
  const std::string first = toChoice() + "wait shot " + dir.file("first/choice.png") + "\n" + kHome + pages(5) +
                            "wait shot " + dir.file("first/home.png") + "\n0 close\n";
  // Over the open choice: scene replay shows the page before the choice's page ("おじいちゃんの
  // 手紙", one wait), and a click on the button goes back there, ending the choice; that page, the
  // choice's page and the choice again.
  const std::string overChoice = toChoice() + "6000 key PageUp\n6010 click 1130 38\n" + pages(2) + kHome + pages(5) +
                                 "wait shot " + dir.file("over/home.png") + "\n0 close\n";
  // Ended at the first wait after going back (the choice's page shown again), and the first run
  // ended at the same wait: after the name entry its page and the two pages after it, then that
  // wait.
  const std::string backAtPage = toChoice() + kLight + pages(5) + kBackToTheChoice + "6040 key B\n" +
                                 "wait shot " + dir.file("backAtPage/page.png") + "\n0 close\n";
  const std::string firstAtPage = toName() + pages(5) + "wait shot " + dir.file("firstAtPage/page.png") + "\n0 close\n";
  auto firstRun = std::async(std::launch::async, [&] { return play(dir, game, "first", first, 12000, {}); });
  auto overRun = std::async(std::launch::async, [&] { return play(dir, game, "over", overChoice, 12000, {}); });
  auto backAtPageRun = std::async(std::launch::async, [&] { return play(dir, game, "backAtPage", backAtPage, 12000, {}); });
  auto firstAtPageRun =
      std::async(std::launch::async, [&] { return play(dir, game, "firstAtPage", firstAtPage, 12000, {}); });
  GameRun r = play(dir, game, "back", back, 12000, {{6030, "replay"}});
  GameRun f = firstRun.get(), o = overRun.get(), bp = backAtPageRun.get(), fp = firstAtPageRun.get();
  for (const GameRun* run : {&r, &f, &o, &bp, &fp}) {
    ASSERT_EQ(run->status, 0) << run->folder << run->output;
    EXPECT_EQ(run->output, "") << run->folder << ": no script message";
  }
  EXPECT_EQ(gameState(o.state), gameState(f.state)) << "going back from over the choice";
  EXPECT_EQ(dumpLine(o.state, "E"), dumpLine(f.state, "E"));

  // Right after going back, the game is the first run's at that page: script position, engine
  // values and every variable; only S809 (the line shown was read before) says that the page
  // was read once already, and E20 that the way away played track 2.
  EXPECT_EQ(field(bp.state, "line"), field(fp.state, "line")) << bp.state;
  EXPECT_EQ(field(bp.state, "position"), field(fp.state, "position"));
  EXPECT_EQ(field(bp.state, "waitState"), "1");
  for (const char* bank : {"V", "B", "F", "D", "R", "L", "G"}) {
    EXPECT_NE(dumpLine(bp.state, bank), "") << bank;
    EXPECT_EQ(dumpLine(bp.state, bank), dumpLine(fp.state, bank)) << bank;
  }
  for (int n = 0; n < 1000; ++n) {
    if (n != 809) {
      EXPECT_EQ(bankValue(bp.state, "S", n), bankValue(fp.state, "S", n)) << "S" << n;
    }
  }
  EXPECT_EQ(bankValue(bp.state, "S", 809), 1);
  EXPECT_EQ(bankValue(fp.state, "S", 809), 0);
  eFlagsAsFirst(bp.state, fp.state);

  // The other ending was reached, at its third page, with the variables, flags and script
  // position of the run that chose it first.
  EXPECT_EQ(field(r.state, "script"), "\"END_HOME\"") << r.state;
  EXPECT_EQ(bankValue(r.state, "V", 4), 2) << "the second option was taken";
  EXPECT_EQ(gameState(r.state), gameState(f.state));
  eFlagsAsFirst(r.state, f.state);

  Pictures pictures;
  const int replay = pictures.load(r.file("replay.png"));
  const int choiceBack = pictures.load(r.file("choice.png")), choiceFirst = pictures.load(f.file("choice.png"));
  const int homeBack = pictures.load(r.file("home.png")), homeFirst = pictures.load(f.file("home.png"));
  const int homeOver = pictures.load(o.file("home.png"));
  const int pageBack = pictures.load(bp.file("page.png")), pageFirst = pictures.load(fp.file("page.png"));
  for (int p : {replay, choiceBack, choiceFirst, homeBack, homeFirst, homeOver, pageBack, pageFirst}) ASSERT_GE(p, 0);
  // (The click icon and the sweat drop aside: the two runs waited for different times before.)
  EXPECT_EQ(differingOutside(pageBack, pageFirst, {kClickIcon, kSweatDrop}), 0) << "the page gone back to, as first shown";
  // Scene replay on the page of the choice offers going back: the button's outline is bright.
  EXPECT_EQ(pixel(replay, kButton.x1, kButton.y1), kOutlineOn);
  EXPECT_GT(differing(replay, choiceFirst, kButton), 0) << "the button is drawn over the scene";
  // Back at the page of the choice, the scene is the one the first run showed there, and so is
  // the home ending's third page (the click icon aside, see kClickIcon, and the sweat drop).
  EXPECT_EQ(differingOutside(choiceBack, choiceFirst, {kClickIcon, kSweatDrop}), 0);
  EXPECT_EQ(differingOutsideClickIcon(homeBack, homeFirst), 0);
  EXPECT_EQ(differingOutsideClickIcon(homeOver, homeFirst), 0);
}

// A page that cannot be gone back to: the button greyed, and the B key changes nothing (the
// replayed page and the state stay as they were).
TEST(DemoGoBack, PagesPastTheLimitAndBeforeALoadCannotBeGoneBackTo) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(std::string(ZOLT_BINARY_DIR) + "/demo-game/_CONFIG.ZLT")) << "the build makes the demo game";
  const std::string game = copyBuiltDemo(dir, "game");
  // GOBACK_PAGES = 2 keeps the light ending's second page and the third one being read: the
  // newest recorded page (p = 1) can be gone back to, the first page (p = 2) and the page of the
  // choice (p = 3) cannot.
  const std::string limited = toChoice() + kLight + pages(5) + kBackToTheChoice + "6040 key B\n";
  // A quick save four waits into the story, four waits on, then scene replay on the newest page
  // (kept), closed again; a quick load brings back the saved page, with the pages recorded before
  // the save and none of them kept.
  const std::string loaded = "wait click 640 74\n" + pages(4) + "wait key S\n" + pages(4) +
                             "1300 key PageUp\n1320 key PageDown\nwait key L\n1600 key PageUp\n1620 key B\n";
  auto loadRun = std::async(std::launch::async, [&] {
    return play(dir, game, "loaded", loaded, 1700, {{1310, "kept"}, {1610, "gone"}, {1640, "after"}});
  });
  GameRun r = play(dir, game, "limited", limited, 6100, {{6005, "newest"}, {6015, "second"}, {6030, "choice"}, {6090, "after"}},
               "GOBACK_PAGES=2\n");
  GameRun l = loadRun.get();
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_EQ(l.status, 0) << l.output;
  EXPECT_EQ(r.output, "") << "no script message";
  EXPECT_EQ(l.output, "");

  Pictures pictures;
  const int newest = pictures.load(r.file("newest.png")), second = pictures.load(r.file("second.png"));
  const int choice = pictures.load(r.file("choice.png")), after = pictures.load(r.file("after.png"));
  const int kept = pictures.load(l.file("kept.png")), gone = pictures.load(l.file("gone.png"));
  const int afterLoad = pictures.load(l.file("after.png"));
  for (int p : {newest, second, choice, after, kept, gone, afterLoad}) ASSERT_GE(p, 0);
  EXPECT_EQ(pixel(newest, kButton.x1, kButton.y1), kOutlineOn) << "within the limit";
  EXPECT_EQ(pixel(second, kButton.x1, kButton.y1), kOutlineOff) << "past the limit";
  EXPECT_EQ(pixel(choice, kButton.x1, kButton.y1), kOutlineOff);
  EXPECT_EQ(differing(choice, after, {0, 0, 1280, 720}), 0) << "B changed nothing";
  EXPECT_EQ(field(r.state, "script"), "\"END_LIGHT\"") << r.state;
  EXPECT_EQ(field(r.state, "systemScreen"), "3") << "still in scene replay";

  EXPECT_EQ(pixel(kept, kButton.x1, kButton.y1), kOutlineOn) << "before the load";
  EXPECT_EQ(pixel(gone, kButton.x1, kButton.y1), kOutlineOff) << "after the load";
  EXPECT_EQ(differing(gone, afterLoad, {0, 0, 1280, 720}), 0) << "B changed nothing";
  EXPECT_EQ(field(l.state, "systemScreen"), "3") << l.state;
}
