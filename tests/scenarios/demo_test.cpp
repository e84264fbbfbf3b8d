// The demo game played headless from its title to each of its two endings with scripted clicks
// and choices; each ending leaves its own E flag, which survives the return to the title. Frames
// of the title, the first page, the click map, the choice and each ending match golden frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit_test_util.h"
#include "platform/platform.h"
#include "support/golden.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Clicks on the waits of the story, away from every choice button and map region: a click the
// choice or map screen receives there changes nothing, so each run of them may be longer than the
// waits it passes (the screen that follows takes the rest) and the test does not depend on how
// many clicks a page with its in-text waits takes.
std::string pages(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += "wait click 640 620\n";
  return s;
}

// Choice buttons are 52 high, 20 apart, centred on y = 300 (game.ini): with two options the
// first spans 228..280; a single option spans 264..316.
const char kFirstOfTwo[] = "wait click 640 254\n";
const char kOnlyOne[] = "wait click 640 290\n";

struct Ending {
  const char* name;
  std::string events;
  int flag;       // the E flag the ending sets
  int otherFlag;  // the one it must leave alone
  std::vector<std::string> shots;  // golden frames taken on the way ("wait shot" events)
};

// A "wait shot" of the frame that waits next, saved under the run's folder as NAME.png.
std::string shot(const std::string& folder, const std::string& name) {
  return "wait shot " + folder + "/" + name + ".png\n";
}

std::vector<Ending> endings(const std::string& shots) {
  // The title's menu, then part one and part two up to the room (44 waits).
  std::string toRoom = shot(shots, "demo_title") + kFirstOfTwo + shot(shots, "demo_first_page") + pages(160) +
                       shot(shots, "demo_click_map");
  // The room's click map: the key (570, 200) or the window (290, 240), then the letter
  // (820, 430), which ends the search and leads on to the choice (four waits).
  std::string key = "wait click 570 200\n" + pages(20), window = "wait click 290 240\n" + pages(20);
  std::string letter = "wait click 820 430\n" + pages(30);
  // Each ending has eight waits; the last shows its title and "おわり".
  auto ending = [&](const std::string& name) { return pages(7) + shot(shots, name) + pages(33); };
  return {
      // With the key the lantern room is offered first.
      {"light", toRoom + key + letter + shot(shots, "demo_choice") + kFirstOfTwo + ending("demo_end_light"), 1, 2,
       {"demo_title", "demo_first_page", "demo_click_map", "demo_choice", "demo_end_light"}},
      // Without it only "back to the inn" is listed; a right click first takes the CANCEL case,
      // which asks again after one wait.
      {"home", toRoom + window + letter + "wait rclick 640 290\n" + pages(15) + kOnlyOne + ending("demo_end_home"), 2,
       1, {"demo_end_home"}},
  };
}

// Pixels of the rectangle (0, 0)-(width, height) where the shot and the picture differ by more
// than tolerance in a colour channel.
long differingPixels(int shot, int picture, int width, int height, int tolerance) {
  int sw = 0, sh = 0, pw = 0, ph = 0;
  if (platPictureSize(shot, &sw, &sh) != 0 || platPictureSize(picture, &pw, &ph) != 0) return -1;
  if (sw < width || sh < height || pw < width || ph < height) return -1;
  const uint8_t* a = platPicturePixels(shot);
  const uint8_t* b = platPicturePixels(picture);
  long bad = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = a + ((size_t)y * sw + x) * 4;
      const uint8_t* q = b + ((size_t)y * pw + x) * 4;
      for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - q[c]) > tolerance) {
          ++bad;
          break;
        }
    }
  return bad;
}

}  // namespace

TEST(Demo, EachEndingIsReachedAndTheTitleComesBack) {
  TempDir dir;
  isolateProcess(dir);
  // The build made build/demo-game from demo/; a copy with its cache brings it up to date with
  // the sources cheaply and keeps the save files of these runs out of it.
  std::string built = std::string(ZOLT_BINARY_DIR) + "/demo-game";
  ASSERT_TRUE(fileExists(built + "/_CONFIG.ZLT")) << "the build makes the demo game";

  for (const Ending& e : endings(dir.path)) {
    SCOPED_TRACE(e.name);
    std::string game = dir.file(std::string("game-") + e.name);
    fs::create_directories(game);
    for (const auto& entry : fs::directory_iterator(built)) {
      std::string name = entry.path().filename().string();
      if (name == "save") continue;
      fs::copy(entry.path(), game + "/" + name, fs::copy_options::recursive);
    }
    KitRun kit = runKit({"build", std::string(ZOLT_SOURCE_DIR) + "/demo", game});
    ASSERT_EQ(kit.status, 0) << kit.err;

    // The last clicks land on the title's menu; the window closes once they are used up, and
    // --frames only caps a run that goes astray.
    writeFile(dir.file("events.txt"), e.events + "0 close\n");
    std::string state = dir.file(std::string("state-") + e.name + ".json"), out;
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.file("run"), "ZOLT_SETTINGS_DIR=" + dir.file("settings")};
    int status = runProgram({builtProgram("zolt"), "--headless", "--frames", "8000", "--log-script-errors",
                             "--seed", "1", "--input", dir.file("events.txt"), "--dump-state", state, game},
                            env, &out, 120000);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "") << "no script message on the whole way";
    std::string dump = readFile(state);
    EXPECT_EQ(bankValue(dump, "E", e.flag), 1) << dump;
    EXPECT_EQ(bankValue(dump, "E", e.otherFlag), 0);
    EXPECT_EQ(field(dump, "script"), "\"STITLE\"") << "the ending returns to the title";
    EXPECT_EQ(field(dump, "gameMode"), "2") << "the title's menu waits";
    for (const std::string& name : e.shots) {
      int picture = platPictureLoadFile(dir.file(name + ".png"));
      ASSERT_GE(picture, 0) << name << " was not taken";
      EXPECT_EQ(compareGolden(name, picture), "") << name;
      if (name == "demo_first_page") {
        // Story 1 shows bg_dusk after its title: above the message window (which starts at
        // y 500) the page is the demo's own picture, whatever the golden frame holds.
        int dusk = platPictureLoadFile(std::string(ZOLT_SOURCE_DIR) + "/demo/pictures/bg_dusk.png");
        ASSERT_GE(dusk, 0);
        EXPECT_EQ(differingPixels(picture, dusk, 1280, 490, 2), 0) << "the first page shows bg_dusk";
        platPictureFree(dusk);
      }
      platPictureFree(picture);
    }
  }
}
