// Scene replay: pages recorded as play records them show again with their background, zoom,
// sprites, speaker and first voice; stepping forward past the newest gives back the live frame;
// bad elements from slot files; and every way into both backlog screens.
#include "base/setting_vars.h"
#include "core/window_menu.h"
#include "system/backlog_fixture.h"

namespace {

struct SceneReplayTest : BacklogFixture {
  void SetUp() override {
    BacklogFixture::SetUp();
    picture("SPA", 60, 120, [](int, int) { return 0xFFC04040u; });
    picture("SPB", 60, 120, [](int, int) { return 0xFF40C040u; });
    picture("SPC", 60, 120, [](int, int) { return 0xFF4040C0u; });
    renderText("page0123456789Nana");
  }
  // One page as play makes it: the scene, a speaker and a voice, the text, then the page clear.
  static void page(const std::string& background, int zoom, const std::vector<std::string>& sprites, int line,
                   const std::string& speaker, const std::string& voice, const std::string& text) {
    if (zoom != 0) zoomBackground(zoom, 0, 100, 50);
    else zoomBackground(0, 0, 0, 0);
    showBackgroundNow(background);
    for (int k = 0; k < 5; ++k) setSpriteSlot(k, k < (int)sprites.size() ? sprites[k] : "");
    gSpriteLayer.pendingCount = (int)sprites.size();
    gLastSpriteLine = line;
    showSprites(0);
    addMessageLine(text);
    showName(speaker);
    if (!voice.empty()) setPageVoice(voice);
    finishMessage();
    clearPage();
  }
  static std::vector<std::string> spriteNames() {
    std::vector<std::string> out;
    for (int k = 0; k < gSpriteLayer.count; ++k) out.push_back(gSpriteLayer.records[k].name);
    return out;
  }
  // Frames until the live frame settles, then its pixels.
  static std::string settledFrame() {
    for (int k = 0; k < 3; ++k) composeFrame();
    return backBufferBytes();
  }
};

}  // namespace

TEST_F(SceneReplayTest, PagesRecordTheirScene) {
  page("S123", 0, {"SPA", "SPB"}, 12, "Nana", "V1", "page0");
  page("S456", 2000, {}, 0, "", "", "page1");
  ASSERT_EQ(gBacklog.texts.size(), 2u);
  EXPECT_EQ(gBacklog.backgrounds, (std::vector<std::string>{"S123", "S456,2000,100,50"}));
  EXPECT_EQ(gBacklog.sprites, (std::vector<std::string>{"SPA,SPB,12", ""}));
  EXPECT_EQ(gBacklog.speakers, (std::vector<std::string>{"Nana,V1", ","}));
}

TEST_F(SceneReplayTest, StepsBackShowTheThirdNewestPageAndForwardPastTheNewestGivesBackTheLiveFrame) {
  page("S800", 0, {"SPA"}, 3, "", "", "page0");
  page("S080", 1500, {"SPA", "SPB", "SPC"}, 7, "Nana", "V1,V9", "page1");
  page("S008", 0, {"SPB"}, 9, "", "", "page2");
  // The live page: a new message over a scene of its own.
  page("S088", 0, {"SPC"}, 11, "", "", "page3");
  addMessageLine("live");
  showName("Nana");
  finishMessage();
  const std::string live = settledFrame();
  const int liveLine = gLastSpriteLine;

  const uint32_t voices = gSound.voiceChanges;
  ASSERT_EQ(replayOpen(), 0);
  EXPECT_EQ(gEngine.systemScreen, 3);
  EXPECT_EQ(gPage.lines, (std::vector<std::string>{"page3"}));
  replayStep(1);
  EXPECT_EQ(gPage.lines, (std::vector<std::string>{"page2"}));
  EXPECT_EQ(gSound.voiceChanges, voices) << "no voice on that page";
  replayStep(1);
  // The third newest: its background zoomed, three sprites, the speaker, the first voice.
  EXPECT_EQ(gSceneReplay.position, 3);
  EXPECT_EQ(gPage.lines, (std::vector<std::string>{"page1"}));
  EXPECT_EQ(gBackground.name, "S080");
  EXPECT_EQ(gBackground.mode, 2);
  EXPECT_EQ(gBackground.zoom, 1500 * 256);
  EXPECT_EQ(gBackground.centreX, 100 * 256);
  EXPECT_EQ(spriteNames(), (std::vector<std::string>{"SPA", "SPB", "SPC"}));
  EXPECT_EQ(gLastSpriteLine, 7);
  EXPECT_EQ(gPage.speaker, "Nana");
  EXPECT_EQ(gWindow.plateState, 1);
  EXPECT_EQ(gSound.voiceChanges, voices + 1);
  EXPECT_FALSE(messageTyping());
  // The next older page switches the zoom off.
  replayStep(1);
  EXPECT_EQ(gPage.lines, (std::vector<std::string>{"page0"}));
  EXPECT_EQ(gBackground.mode, 0);
  replayStep(1);  // nothing older
  EXPECT_EQ(gSceneReplay.position, 4);
  composeFrame();
  // Forward to the newest, then once more: closed, and the live frame again.
  for (int k = 0; k < 3; ++k) replayStep(-1);
  EXPECT_EQ(gEngine.systemScreen, 3);
  EXPECT_EQ(gPage.lines, (std::vector<std::string>{"page3"}));
  replayClick(1);
  EXPECT_EQ(gEngine.systemScreen, 0);
  EXPECT_FALSE(gSceneReplay.open);
  EXPECT_EQ(gPage.lines, (std::vector<std::string>{"live"}));
  EXPECT_EQ(gBackground.name, "S088");
  EXPECT_EQ(spriteNames(), (std::vector<std::string>{"SPC"}));
  EXPECT_EQ(gLastSpriteLine, liveLine);
  EXPECT_TRUE(settledFrame() == live) << "the frame after closing is the live frame";
}

TEST_F(SceneReplayTest, BadElementsFromSlotFiles) {
  struct Case {
    const char* what;
    std::string text, background, sprites;
    int mode, zoom;
    std::vector<std::string> names;
  } cases[] = {
      {"six sprite names keep five", "a", "S800", "SPA,SPB,SPC,SPA,SPB,SPC,4", 0, 0, {"SPA", "SPB", "SPC", "SPA", "SPB"}},
      {"non-numeric zoom fields read 0", "a", "S800,big,x,y", "", 0, 0, {}},
      {"a zoom with a centre that is not a number", "a", "S800,1200,x,y", "", 2, 1200 * 256, {}},
      {"a text empty after markup", "[cv v][x]", "", "", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearBacklog();
    entry(c.text, ",", c.background, c.sprites);
    ASSERT_EQ(replayOpen(), 0);
    EXPECT_EQ(gBackground.mode, c.mode);
    EXPECT_EQ(gBackground.zoom, c.zoom);
    EXPECT_EQ(spriteNames(), c.names);
    composeFrame();
    replayClose();
    EXPECT_EQ(gEngine.systemScreen, 0);
  }
}

TEST_F(SceneReplayTest, EveryWayIntoTheBacklogScreens) {
  page("S800", 0, {}, 0, "", "", "page0");
  page("S080", 0, {}, 0, "", "", "page1");
  gEngine.waitState = 1;
  gEngine.mouseX = gEngine.mouseY = 100;
  struct Case {
    const char* what;
    int style;            // G56
    int key;              // 0: the wheel away from the player
    int screen;
  } cases[] = {
      {"wheel, G56 = 0: scene replay", 0, 0, 3},
      {"wheel, G56 = 1: the list", 1, 0, 2},
      {"Up, G56 = 1", 1, KEY_UP, 2},
      {"Up, G56 = 0", 0, KEY_UP, 3},
      {"Page Up: scene replay", 1, KEY_PGUP, 3},
      {"Backspace: the list", 0, KEY_BACK, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setSettingVar(kSetBacklogStyle, c.style);
    if (c.key == 0) {
      gEngine.wheelDelta = 1;
      EXPECT_TRUE(onWheel());
    } else {
      EXPECT_TRUE(onKeyDown(c.key));
    }
    EXPECT_EQ(gEngine.systemScreen, c.screen);
    resetToScriptMode();
    EXPECT_EQ(gEngine.systemScreen, 0);
    EXPECT_FALSE(gBacklogList.open);
    EXPECT_FALSE(gSceneReplay.open);
    page("S800", 0, {}, 0, "", "", "again");
    gEngine.waitState = 1;
  }
  // In scene replay: Page Up goes back, Page Down and the wheel towards the player go forward.
  setSettingVar(kSetBacklogStyle, 0);
  ASSERT_TRUE(onKeyDown(KEY_PGUP));
  EXPECT_TRUE(onKeyDown(KEY_PGUP));
  EXPECT_EQ(gSceneReplay.position, 2);
  gEngine.wheelDelta = 1;
  EXPECT_TRUE(onWheel());
  EXPECT_EQ(gSceneReplay.position, 3);
  EXPECT_TRUE(onKeyDown(KEY_PGDN));
  gEngine.wheelDelta = -1;
  EXPECT_TRUE(onWheel());
  EXPECT_EQ(gSceneReplay.position, 1);
  EXPECT_TRUE(onKeyDown(KEY_PGDN));
  EXPECT_EQ(gEngine.systemScreen, 0);
  // Neither opens over the other, nor outside game modes 1 to 3.
  ASSERT_EQ(listOpen(), 0);
  EXPECT_EQ(replayOpen(), 1);
  EXPECT_TRUE(onKeyDown(KEY_PGUP));
  EXPECT_EQ(gEngine.systemScreen, 2);
  listClose();
  gEngine.gameMode = 4;
  EXPECT_EQ(replayOpen(), 1);
  gEngine.gameMode = 1;
  clearBacklog();
  EXPECT_EQ(replayOpen(), 1) << "nothing recorded";
}

TEST_F(SceneReplayTest, TheWindowMenuFollowsBothScreens) {
  page("S800", 0, {}, 0, "", "", "page0");
  page("S080", 0, {}, 0, "", "", "page1");
  // The platform again, with keys from an event script: the input step sees them as play does.
  for (int& t : gWindow.backlogTextures) t = -1;
  platShutdown();
  writeFile(game.file("events.txt"), "1 key Backspace\n4 key Escape\n7 key PageUp\n10 key PageDown\n");
  PlatformOptions o;
  o.headless = true;
  o.inputScript = game.file("events.txt");
  platConfigure(o);
  platSetGraphicsMode(640, 480);
  platStart();
  buildWindowMenu(true);
  refreshWindowMenu(0);
  auto loadEnabled = [] { return platMenuItemEnabled(menuItem(MenuText::Load)); };
  ASSERT_TRUE(loadEnabled());
  struct Step { int frame, screen; bool load; } steps[] = {{2, 2, false}, {5, 0, true}, {8, 3, true}, {11, 0, true}};
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame);
    for (; frame < s.frame; ++frame) {
      inputStep();
      platPresent();
    }
    EXPECT_EQ(gEngine.systemScreen, s.screen);
    EXPECT_EQ(loadEnabled(), s.load);
  }
}

// After the platform lost every texture the frame driver's recovery brings scene replay's frame
// back whole, its going-back button's label among it.
TEST_F(SceneReplayTest, TheGoingBackButtonComesBackAfterATextureLoss) {
  page("S800", 0, {"SPA"}, 3, "", "", "page0");
  page("S080", 0, {"SPB"}, 7, "Nana", "", "page1");
  ASSERT_EQ(replayOpen(), 0);
  const std::string before = settledFrame();
  for (int t = 0; t < 4096; ++t) platTextureFree(t);
  const std::string after = settledFrame();
  ASSERT_EQ(after.size(), before.size());
  size_t differ = 0;
  for (size_t i = 0; i < before.size(); ++i) differ += before[i] != after[i];
  EXPECT_EQ(differ, 0u) << "the frame after the loss";
  replayClose();
}
