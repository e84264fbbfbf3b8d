// The self-voicing setting: the V key turns it on and off and keeps it in the settings store, the
// next start reads it back; the config screen's toggle (element 276) lights while it is on, is
// kept by "keep" and put back by "discard".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "sound/speech.h"
#include "system/config_screen.h"
#include "system/definitions_game.h"

namespace {

const char kSettingsKey[] = "Software\\ZOLT definitions";
const char kSettingsSection[] = "ZOLT definitions";
constexpr uint32_t kBase = 0xFF202060u, kOn = 0xFFE0C040u;

struct SettingGame : DefinitionGame {
  explicit SettingGame(const std::string& script) {
    append("game.ini", "part.64 = 500, 400, 60, 30\npart.65 = 570, 400, 60, 30\n");
    replace("scripts/_system.S", "#RULE_ETC2\nSELF_VOICING,20,100,80,120\n");
    start(script);
    picture("sys_cfg1", 640, 480, kBase);
    picture("sys_cfg2", 640, 480, kOn);
    build();
  }
  void store(int value) {
    platSetSettingsRoot(dir.file("settings"));
    platSettingsSetInt(kSettingsKey, kSettingsSection, "SELF_VOICING", value);
  }
  int stored() {
    platSetSettingsRoot(dir.file("settings"));
    return platSettingsGetInt(kSettingsKey, kSettingsSection, "SELF_VOICING", -1);
  }
  // Plays with the event lines; the texts handed to the synthesiser, in UTF-8.
  std::vector<std::string> play(int frames, const std::string& events,
                                std::vector<std::pair<int, std::string>> shots = {}) {
    EngineOptions o = options(frames);
    o.settingsDir = dir.file("settings");
    std::string path = dir.file("events.txt");
    writeFile(path, events);
    o.inputScript = path;
    for (auto& s : shots) s.second = dir.file(s.second);
    o.shots = shots;
    run(o);
    std::vector<std::string> said;
    for (const std::string& t : spokenTexts()) said.push_back(platCp932ToUtf8(t));
    return said;
  }
  uint32_t shotPixel(const std::string& name, int x, int y) {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    int p = platPictureLoadFile(dir.file(name));
    int w = 0, h = 0;
    if (platPictureSize(p, &w, &h) != 0 || x >= w || y >= h) return 0;
    const uint8_t* px = platPicturePixels(p) + ((size_t)y * w + x) * 4;
    uint32_t argb = 0xFF000000u | (uint32_t)px[2] << 16 | (uint32_t)px[1] << 8 | px[0];
    platPictureFree(p);
    return argb;
  }
};

const std::string kOnWords = "よみあげ、おん";

}  // namespace

TEST(SelfVoicingSetting, TheVKeyTogglesItAndTheStoreKeepsIt) {
  SettingGame g("テスト\n=\n@END\n");
  g.store(0);
  // Off at the start: the line is not said; V turns it on and says so.
  EXPECT_EQ(g.play(20, "10 key V\n"), std::vector<std::string>{kOnWords});
  EXPECT_EQ(g.stored(), 1);
  // The next start reads it back: the line is said at once; V turns it off again.
  EXPECT_EQ(g.play(20, "10 key V\n"), std::vector<std::string>{"テスト"});
  EXPECT_EQ(g.stored(), 0);
  EXPECT_TRUE(g.play(20, "").empty()) << "off again at the next start";
}

TEST(SelfVoicingSetting, TheConfigToggleLightsIsKeptOrDiscarded) {
  SettingGame g("!G62=1\n@CONFIG\nテスト\n=\n@END\n");
  g.store(0);
  // Toggled on (the pointer then leaves it, so no hover covers it) and kept: stored, lit, said,
  // and the line after the screen is said.
  std::vector<std::string> said =
      g.play(30, "5 click 40 110\n6 move 300 300\n20 click 530 415\n", {{3, "before.png"}, {10, "lit.png"}});
  EXPECT_EQ(g.shotPixel("before.png", 40, 110), kBase);
  EXPECT_EQ(g.shotPixel("lit.png", 40, 110), kOn) << "element " << kSelfVoicingElement << " lit while on";
  EXPECT_EQ(g.stored(), 1);
  EXPECT_EQ(said, (std::vector<std::string>{kOnWords, "テスト"}));

  // Toggled on and discarded: off again at once, the store untouched, the line not said.
  g.store(0);
  said = g.play(30, "5 click 40 110\n6 move 300 300\n20 click 600 415\n");
  EXPECT_EQ(g.stored(), 0);
  EXPECT_EQ(said, std::vector<std::string>{kOnWords});
  EXPECT_FALSE(selfVoicingOn());
}
