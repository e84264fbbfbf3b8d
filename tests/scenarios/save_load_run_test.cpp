// A game saved mid-story by the whole engine, headless, and loaded by a second run: the state
// dump and the frame after the load are those of the moment of saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "base/options.h"
#include "core/main_loop.h"
#include "picture_encoder.h"
#include "platform/platform.h"
#include "support/archive_entries.h"
#include "support/test_support.h"

namespace {

std::string patternPicture(int w, int h, uint32_t argb, int margin) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool in = x >= margin && x < w - margin && y >= margin;
      uint32_t c = in ? argb : 0;
      uint8_t* p = &px[((size_t)y * w + x) * 4];
      p[0] = (uint8_t)c, p[1] = (uint8_t)(c >> 8), p[2] = (uint8_t)(c >> 16), p[3] = (uint8_t)(c >> 24);
      if (in && (x / 25 + y / 25) % 2) p[1] = (uint8_t)(p[1] / 2);
      if (in) p[0] = (uint8_t)(p[0] ^ (x & 0x1F));  // a gradient a zoom or a shift would show
    }
  std::vector<uint8_t> out;
  encodePicture(px.data(), w, h, &out);
  return std::string(out.begin(), out.end());
}

// A game of 41 pages with a scene of every kind, a quick-save page and 80 x 60 thumbnails.
void makeStoryGame(const std::string& game, const std::string& characters) {
  std::string source =
      "@TITLEMODE 0\n@MUSIC 3\n@BGZOOM 1500,0,300,200\n@BG BG1,0\n@SELOOP LP1,0\n" + characters +
      "@FACE FC,0\n@OVR S0004,0\n";
  for (int k = 1; k <= 40; ++k) source += ">ナナ\nページ" + std::to_string(k) + "です。\n=\n@CLS\n";
  source += ">ナナ\n最後のページ、ここでセーブ。\n=\n@END\n";
  makeMinimalGame(game, source, 1);
  std::string config = readFile(game + "/_CONFIG.ZLT");
  const int16_t thumb[2] = {80, 60};
  std::memcpy(&config[1504], thumb, sizeof thumb);
  config[1532] = 9;            // the quick-save page
  config[1580] = (char)255;    // text shown at once, so the clicks go quickly
  // A message window, its name plate and the face beside it.
  const int16_t window[12] = {24, 28, 28, 3, 760, 130, 20, 460, 720, 100, 20, 16};
  std::memcpy(&config[528], window, sizeof window);
  const int16_t plate[8] = {0, 0, 10, -34, 200, 30, 8, 4};  // [43] .. [50]
  std::memcpy(&config[592], plate, sizeof plate);
  config[557] = 40;            // face base x
  config[1544] = (char)200;    // window opacity
  writeFile(game + "/_CONFIG.ZLT", config);
  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_GRAPHICS,
                         {entry("BG1", patternPicture(800, 600, 0xFF3060A0u, 0)),
                          entry("CHA", patternPicture(160, 320, 0xFFE0C0A0u, 8)),
                          entry("CHB", patternPicture(120, 280, 0xFF80E0A0u, 8)),
                          entry("FC", patternPicture(96, 96, 0xFFF0A0C0u, 4)),
                          entry("SYS_TW", patternPicture(760, 130, 0xC0202020u, 0)),
                          entry("SYS_NP", patternPicture(200, 30, 0xE0604020u, 0))},
                         bytes, error),
            0)
      << error;
  writeFile(game + "/zl_gra.zlt", bytes);
}

struct Run {
  std::string state;
  int shot = -1;
};

Run runGame(const TempDir& dir, const std::string& game, const std::string& name, const std::string& events,
            int frames) {
  writeFile(dir.file(name + ".events"), events);
  EngineOptions o;
  o.headless = true;
  o.frames = frames;
  o.gameDir = game;
  o.inputScript = dir.file(name + ".events");
  o.dumpState = dir.file(name + ".json");
  o.shots = {{frames - 1, dir.file(name + ".png")}};
  Run r;
  EXPECT_EQ(runEngine(o), 0);
  r.state = readFile(dir.file(name + ".json"));
  return r;
}

// The dump without the fields that count time or input rather than the game.
std::string gameState(std::string json) {
  for (const char* field : {"\"frame\"", "\"frameCounter\"", "\"presses\"", "\"keyDowns\""}) {
    size_t at = json.find(field);
    if (at == std::string::npos) continue;
    size_t end = json.find_first_of(",\n}", at);
    json.erase(at, end - at);
  }
  return json;
}

void roundTrip(const std::string& characters, const char* what) {
  SCOPED_TRACE(what);
  TempDir dir;
  isolateProcess(dir);
  ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
  const std::string game = dir.file("game");
  makeStoryGame(game, characters);
  // Forty pages clicked through, then a quick save on the last one.
  std::string clicks;
  for (int k = 0; k < 40; ++k) clicks += "wait click 400 300\n";
  Run saved = runGame(dir, game, "saved", clicks + "wait key s\n", 2000);
  ASSERT_NE(saved.state.find("\"waitState\": 2"), std::string::npos) << saved.state;
  // The quick save holds the forty pages read and the loop's name, wherever the data folder is.
  std::string slot;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path))
    if (f.path().filename() == "save81.sav") slot = readFile(f.path().string());
  ASSERT_GT(slot.size(), 32768u);
  EXPECT_EQ((uint8_t)slot[0] | (uint8_t)slot[1] << 8, 40);
  EXPECT_NE(slot.substr(0, 32768).find(std::string("LP1\0", 4)), std::string::npos);
  // A new run loads the quick save at its first page and shows what was saved.
  Run loaded = runGame(dir, game, "loaded", "wait key l\n", 120);
  // The load leaves S803, the window mode it restored, at -1.
  std::string loadedState = gameState(loaded.state);
  const size_t mark = loadedState.find("\"803\": -1, ");
  ASSERT_NE(mark, std::string::npos);
  loadedState.erase(mark, 11);
  EXPECT_EQ(loadedState, gameState(saved.state));
  EXPECT_NE(saved.state.find("\"807\": " + std::string(characters.find("CHAR") != std::string::npos ? "-1" : "2")),
            std::string::npos);

  PlatformOptions p;
  p.headless = true;
  platConfigure(p);
  platStart();
  int before = platPictureLoadFile(dir.file("saved.png"));
  int after = platPictureLoadFile(dir.file("loaded.png"));
  ASSERT_GE(before, 0);
  ASSERT_GE(after, 0);
  int w = 0, h = 0, w2 = 0, h2 = 0;
  platPictureSize(before, &w, &h);
  platPictureSize(after, &w2, &h2);
  ASSERT_EQ(w, w2);
  ASSERT_EQ(h, h2);
  const uint8_t* a = platPicturePixels(before);
  const uint8_t* b = platPicturePixels(after);
  int differing = 0;
  for (size_t i = 0; i < (size_t)w * h * 4; ++i) differing += std::abs(a[i] - b[i]) > 2;
  EXPECT_EQ(differing, 0);
  platShutdown();
}

}  // namespace

TEST(SaveLoadRun, AGameSavedMidStoryComesBackAsItWas) {
  roundTrip("@SPR 0,CHA,CHB\n", "standard sprites");
}

TEST(SaveLoadRun, FreePlacementCharactersComeBackWhereTheyStood) {
  roundTrip("@CHAR 3,CHA,150,0\n@CHAR 20,CHB,420,-10\n@CHAR 39,CHA,640,20\n", "free placement");
}
