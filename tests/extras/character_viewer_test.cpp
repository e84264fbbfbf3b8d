// The character viewer: three positions with "なし", a CONDITION character, bodies that step on
// to one that composes, the message file and a golden frame.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "extras/viewer_fixture.h"
#include "support/golden.h"

namespace {

const std::string kNone = "\x82\xc8\x82\xb5", kLocked = "\x81\x48\x81\x48\x81\x48";
const std::string kMessageFile = "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57.txt";

struct CharacterViewerTest : ViewerFixture {
  void SetUp() override {
    ViewerFixture::SetUp();
    for (std::string& s : view) {
      if (s == "CHARA:AYA,AYA,KEN,KEN") s = "CHARA:AYA,#AYA,KEN,#KEN";
      if (s == "BODY:UNIFORM,_A,CASUAL,_B") s = "BODY:UNIFORM,_A,CASUAL,_B,DRESS,_C";
    }
    gSets.spriteSets = {"#AYA_A1", "AYA_A", "AYA_F1,40,20", "#AYA_A2", "AYA_A", "AYA_F2,40,20",
                        "#AYA_B1", "AYA_B", "AYA_F1,40,20", "#AYA_C2", "AYA_C", "AYA_F2,40,20",
                        "#KEN_A1", "KEN_A", "#END"};
    gSets.spriteNames = {"#AYA_A1", "#AYA_A2", "#AYA_B1", "#AYA_C2", "#KEN_A1"};
    solid("AYA_A", 120, 300, 0xFFC04040);
    solid("AYA_B", 120, 300, 0xFF40C040);
    solid("AYA_C", 120, 300, 0xFF4040C0);
    solid("AYA_F1", 40, 40, 0xFFFFFFFF);
    solid("AYA_F2", 40, 40, 0xFF000000);
    solid("KEN_A", 120, 320, 0xFF808000);
    solid("BG_ROOM", 640, 480, 0xFF304050);
    solid("BG_STREET", 640, 480, 0xFF605040);
    solid("charview_left", 30, 30, 0xFF2060A0);
    solid("charview_left_on", 30, 30, 0xFF40A0FF);
    solid("charview_right", 30, 30, 0xFF2060A0);
    solid("charview_right_on", 30, 30, 0xFF40A0FF);
    solid("charview_item", 140, 30, 0xC0101010);
    solid("charview_panel", 240, 160, 0x80000000);
    solid("charview_hide", 40, 30, 0xFF806020);
    solid("charview_back", 40, 30, 0xFF802020);
    for (const char* n : {"charview_ax_l", "charview_ax_c", "charview_ax_r"}) {
      solid(n, 40, 20, 0xFF606060);
      solid(std::string(n) + "_on", 40, 20, 0xFFE0E0E0);
    }
    solid("charview_text", 60, 30, 0xFF205020);
    solid("charview_text_on", 60, 30, 0xFF40A040);
    solid("charview_text_onm", 60, 30, 0xFF80FF80);
    solid("charview_TW", 640, 120, 0xC0000040);
    for (int i = 0; i < 3; ++i) {
      setSysVar(kSysSpriteTableX + 3 + i, 60 + 200 * i);
      setSysVar(kSysSpriteTableY + 3 + i, 150);
      setSysVar(kSysSpriteTargetOpacity + i, 255);
    }
    writeGame();
  }
  void press(int code) {
    characterViewerPress(code);
  }
  void writeMessage(const std::string& text, long seconds) {
    writeFile(game.file(platCp932ToUtf8(kMessageFile)), text);
    struct timespec t[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, game.file(platCp932ToUtf8(kMessageFile)).c_str(), t, 0);
  }
  const CharacterPosition& centre() { return gViewer.chars.positions[1]; }
};

}  // namespace

TEST_F(CharacterViewerTest, ThreePositionsStartWithNoneBesideTheFirstCharacter) {
  ASSERT_TRUE(open(5));
  const CharacterViewer& c = gViewer.chars;
  ASSERT_TRUE(c.three);
  ASSERT_EQ(c.characters.size(), 3u);
  EXPECT_EQ(c.characters[0].first, kNone);
  EXPECT_EQ(c.positions[0].character, 0);
  EXPECT_EQ(c.positions[1].character, 1);
  EXPECT_EQ(c.positions[2].character, 0);
  EXPECT_EQ(c.active, 1);
  EXPECT_TRUE(c.composed);
  EXPECT_EQ(gSpriteLayer.records[1].name, "#AYA_A1");
  EXPECT_EQ(gSpriteLayer.records[0].name, "");
  EXPECT_EQ(gBackground.name, "BG_ROOM");
  // The position buttons: the active one is not hit.
  EXPECT_EQ(viewerHitTest(410, 30), 128);
  EXPECT_EQ(viewerHitTest(460, 30), 0);
  EXPECT_EQ(viewerHitTest(510, 30), 130);
  EXPECT_EQ(viewerHitTest(425, 105), 120);  // row 0 left arrow
  EXPECT_EQ(viewerHitTest(600, 225), 127);  // row 3 right arrow
  EXPECT_EQ(viewerHitTest(580, 270), 131);  // text window button
}

TEST_F(CharacterViewerTest, ALockedCharacterShowsQuestionMarksAndHasNoParts) {
  ASSERT_TRUE(open(5));
  press(121);  // AYA -> KEN, locked by E60
  EXPECT_EQ(centre().character, 2);
  EXPECT_EQ(gSpriteLayer.records[1].name, "");  // "？？？" empties its slot
  EXPECT_EQ(viewerHitTest(425, 145), 0) << "no body row without bodies";
  press(121);  // wraps to "なし"
  EXPECT_EQ(centre().character, 0);
  setFlagE(60, true);
  press(120);  // back to KEN, unlocked now
  EXPECT_EQ(centre().character, 2);
  EXPECT_EQ(gSpriteLayer.records[1].name, "#KEN_A1");
  // One position: a locked character does not compose.
  closeViewer();
  for (std::string& s : view)
    if (s.rfind("AXIS_BTN", 0) == 0) s = "SCROLL:0";
  setFlagE(60, false);
  writeGame();
  ASSERT_TRUE(open(5));
  EXPECT_FALSE(gViewer.chars.three);
  EXPECT_TRUE(composeCharacters());
  gViewer.chars.positions[0].character = 1;
  EXPECT_FALSE(composeCharacters());
}

TEST_F(CharacterViewerTest, ABodyStepsOnToOneThatComposes) {
  ASSERT_TRUE(open(5));
  press(125);  // face ANGRY: #AYA_A2
  EXPECT_EQ(centre().face, 1);
  EXPECT_EQ(gSpriteLayer.records[1].name, "#AYA_A2");
  press(123);  // CASUAL has no ANGRY face: on to DRESS
  EXPECT_EQ(centre().body, 2);
  EXPECT_EQ(gSpriteLayer.records[1].name, "#AYA_C2");
  press(123);  // wraps to UNIFORM
  EXPECT_EQ(centre().body, 0);
  press(122);  // back: DRESS
  EXPECT_EQ(centre().body, 2);
  press(124);  // SMILE with DRESS: none; once round the faces back to ANGRY
  EXPECT_EQ(centre().body, 2);
  EXPECT_EQ(centre().face, 1);
  gSets.spriteNames.erase(gSets.spriteNames.begin() + 3);  // DRESS composes with no face now
  press(125);  // nothing works: body and face go back to 0
  EXPECT_EQ(centre().body, 0);
  EXPECT_EQ(centre().face, 0);
  EXPECT_EQ(gSpriteLayer.records[1].name, "#AYA_A1");
}

TEST_F(CharacterViewerTest, TheMessageFileIsReadWhenItChangesAndItsAbsenceExplains) {
  ASSERT_TRUE(open(5));
  press(131);
  ASSERT_TRUE(gViewer.chars.textWindow);
  EXPECT_FALSE(gViewer.chars.messageFound);
  EXPECT_EQ(gViewer.chars.lines[0], platUtf8ToCp932("メッセージ機能の説明"));
  EXPECT_EQ(gViewer.chars.lines[1], platUtf8ToCp932("インストールフォルダに以下のファイルを作成すると"));
  EXPECT_EQ(gViewer.chars.lines[2], platUtf8ToCp932("『メッセージ．ＴＸＴ 』の内容が表示されます。"));
  writeMessage(platUtf8ToCp932("ナナ\r\n一行目\r\n二行目\r\n三行目\r\n"), 1000);
  viewerFrame();
  EXPECT_EQ(gViewer.chars.lines[0], platUtf8ToCp932("ナナ"));
  EXPECT_EQ(gViewer.chars.lines[1], platUtf8ToCp932("一行目"));
  EXPECT_EQ(gViewer.chars.lines[2], platUtf8ToCp932("二行目"));
  writeMessage("\nONE\n", 2000);
  viewerFrame();
  EXPECT_EQ(gViewer.chars.lines[0], "\x81\x40");  // an empty name: a full-width space
  EXPECT_EQ(gViewer.chars.lines[1], "ONE");
  EXPECT_EQ(gViewer.chars.lines[2], "");
  ::unlink(game.file(platCp932ToUtf8(kMessageFile)).c_str());
  viewerFrame();
  EXPECT_EQ(gViewer.chars.lines[0], platUtf8ToCp932("メッセージ機能の説明"));
}

TEST_F(CharacterViewerTest, HideFadesThePanelByTwentyAFrame) {
  ASSERT_TRUE(open(5));
  gEngine.mouseX = 580;
  gEngine.mouseY = 450;
  viewerHover();
  viewerPress(1);  // HIDE
  EXPECT_TRUE(gViewer.hidden);
  for (int want : {80, 60, 40, 20, 0, 0}) {
    viewerFrame();
    EXPECT_EQ(gViewer.chars.panelAlpha, want);
  }
  viewerPress(1);
  EXPECT_FALSE(gViewer.hidden);
  viewerFrame();
  EXPECT_EQ(gViewer.chars.panelAlpha, 20);
}

TEST_F(CharacterViewerTest, ScrollModeHitsTheTopAndBottomBands) {
  for (std::string& s : view)
    if (s.rfind("AXIS_BTN", 0) == 0) s = "SCROLL:1";
  writeGame();
  ASSERT_TRUE(open(5));
  EXPECT_EQ(viewerHitTest(100, 50), 132);
  EXPECT_EQ(viewerHitTest(100, 400), 135);
  EXPECT_EQ(viewerHitTest(100, 300), 136);
  // The panel hidden: its buttons are not hit, the bands are.
  EXPECT_EQ(viewerHitTest(580, 450), 51 + kBtnHide);
  clickAt(580, 450);
  for (int k = 0; k < 5; ++k) frame();
  ASSERT_EQ(gViewer.chars.panelAlpha, 0);
  EXPECT_EQ(viewerHitTest(580, 450), 135);
  EXPECT_EQ(viewerHitTest(425, 105), 136) << "nor the selector rows: the middle band";
}

TEST_F(CharacterViewerTest, ClosingShowsThePreviousBackgroundAgain) {
  showBackgroundNow("BG_STREET");
  ASSERT_TRUE(open(5));
  EXPECT_EQ(gBackground.name, "BG_ROOM");
  closeViewer();
  EXPECT_EQ(gBackground.name, "BG_STREET");
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_EQ(gSpriteLayer.count, 0);
}

TEST_F(CharacterViewerTest, GoldenThreePositionsWithAMessage) {
  setFlagE(60, true);
  writeMessage(platUtf8ToCp932("ナナ\n一行目のテキスト\n二行目\n"), 1000);
  ASSERT_TRUE(open(5));
  press(131);
  press(128);  // left position active
  press(121);  // AYA on the left
  press(130);  // right
  press(121);
  press(121);  // KEN on the right
  press(127);  // the street
  gEngine.mouseX = 425;
  gEngine.mouseY = 105;
  viewerHover();
  viewerFrame();
  platClearBackBuffer();
  drawViewer();
  EXPECT_EQ(gSpriteLayer.records[0].name, "#AYA_A1");
  EXPECT_EQ(gSpriteLayer.records[2].name, "#KEN_A1");
  EXPECT_EQ(compareGolden("viewer_characters", platBackBuffer()), "");
}

TEST_F(CharacterViewerTest, AFixedRowUsesItsEntryAndIsNotShown) {
  for (std::string& s : view)
    if (s == "HIDE:560,440,600,470") s = "CHR_FIX:0,2,0,0";
  writeGame();
  ASSERT_TRUE(open(5));
  EXPECT_EQ(gSpriteLayer.records[1].name, "#AYA_B1");  // body entry 1: CASUAL
  EXPECT_EQ(viewerHitTest(425, 145), 0) << "the body row is fixed";
  EXPECT_EQ(viewerHitTest(425, 185), 124) << "the face row shows";
  press(123);
  EXPECT_EQ(gSpriteLayer.records[1].name, "#AYA_B1");
}

TEST_F(CharacterViewerTest, InactivePositionsStandBackWhileThePanelShowsAndFadeInWithIt) {
  setFlagE(60, true);
  ASSERT_TRUE(open(5));
  press(128);  // left: AYA
  press(121);
  press(130);  // right: KEN, the active one
  press(121);
  press(121);
  ASSERT_EQ(gSpriteLayer.records[0].name, "#AYA_A1");
  ASSERT_EQ(gSpriteLayer.records[1].name, "#AYA_A1");
  ASSERT_EQ(gSpriteLayer.records[2].name, "#KEN_A1");
  // A body pixel of each position (beside the face, clear of the panel and the rows), the
  // sprite blended over the room at the strength its position is drawn with.
  const uint32_t body[3] = {0xC04040, 0xC04040, 0x808000}, room = 0x304050;
  auto expectStrengths = [&](const int (&strength)[3], const char* when) {
    int back = platBackBuffer();
    for (int i = 0; i < 3; ++i) {
      const SpriteRecord& r = gSpriteLayer.records[i];
      int x = r.left + 10, y = r.top + 10;
      ASSERT_TRUE(y >= 250 && y < 440) << "the sample stays clear of the panel and the rows";
      uint32_t got = pixelOf(back, x, y);
      for (int sh : {0, 8, 16}) {
        int want = platBlendChannel(body[i] >> sh & 255, room >> sh & 255, strength[i]);
        EXPECT_NEAR((int)(got >> sh & 255), want, 1) << when << ": position " << i << " channel " << sh;
      }
    }
  };
  frame();
  expectStrengths({128, 128, 255}, "panel shown");
  // HIDE: the panel fades by 20 of 100 a frame and the inactive positions come forward with it.
  clickAt(580, 450);
  ASSERT_TRUE(gViewer.hidden);
  for (int alpha : {80, 60, 40, 20, 0, 0}) {
    frame();
    ASSERT_EQ(gViewer.chars.panelAlpha, alpha);
    int s = 255 - 127 * alpha / 100;
    expectStrengths({s, s, 255}, ("panel at " + std::to_string(alpha)).c_str());
  }
  // A click brings the panel back, and the inactive positions stand back again as it fades in.
  clickAt(10, 10);
  ASSERT_FALSE(gViewer.hidden);
  frame();
  expectStrengths({255 - 127 * 20 / 100, 255 - 127 * 20 / 100, 255}, "panel at 20");
  for (int k = 0; k < 4; ++k) frame();
  expectStrengths({128, 128, 255}, "panel back");
  // Another active position: it comes forward at once, the one left stands back.
  press(128);
  frame();
  expectStrengths({255, 128, 128}, "left active");
  // One position: nothing stands back.
  closeViewer();
  for (std::string& s : view)
    if (s.rfind("AXIS_BTN", 0) == 0) s = "SCROLL:0";
  writeGame();
  ASSERT_TRUE(open(5));
  frame();
  ASSERT_EQ(gSpriteLayer.records[0].name, "#AYA_A1");
  EXPECT_EQ(sysVar(kSysSpriteOpacity), 255 * 256);
}

TEST_F(CharacterViewerTest, ScrollStatesMoveTheTallSpriteAndStopAtItsEnds) {
  // One position, a plain picture 1000 rows tall (green = row / 4): it scrolls over 520 rows.
  for (std::string& s : view) {
    if (s.rfind("AXIS_BTN", 0) == 0) s = "SCROLL:1";
    if (s == "CHARA:AYA,#AYA,KEN,#KEN") s = "CHARA:TALL,TALL,KEN,#KEN";
  }
  writeGame();
  picture("TALL_A1", 200, 1000, [](int, int y) { return 0xFF000000u | (uint32_t)(y / 4) << 8; });
  ASSERT_TRUE(open(5));
  ASSERT_EQ(gSpriteLayer.records[0].name, "TALL_A1");
  struct Case { int code, pointerY, frames, offset; } cases[] = {
      {135, 240, 1, 20},  {135, 240, 2, 60},   {135, 240, 30, 520},  // the bottom band: 20 a frame, to the end
      {133, 240, 3, 508}, {132, 240, 1, 488},  {132, 240, 30, 0},    // state 2: 4 a frame; the top band: 20
      {134, 240, 2, 8},   {136, 240, 1, 260},  {136, 480, 1, 520},   // state 3: 4 a frame; state 5: the pointer
      {136, 0, 1, 0},
  };
  for (const Case& c : cases) {
    press(c.code);
    gEngine.mouseX = 100;
    gEngine.mouseY = c.pointerY;
    for (int k = 0; k < c.frames; ++k) frame();
    EXPECT_EQ(gViewer.chars.scrollOffset, c.offset) << c.code << " after " << c.frames;
  }
  // At offset 0 the top of the picture shows.
  ASSERT_EQ(gViewer.chars.scrollOffset, 0);
  EXPECT_EQ(pixelOf(platBackBuffer(), gSpriteLayer.records[0].left + 100, 300) & 0xFFFFFF, (uint32_t)(300 / 4) << 8);
  // The sprite is drawn at the offset: screen row y shows the picture's row y + offset.
  press(135);
  for (int k = 0; k < 10; ++k) frame();
  ASSERT_EQ(gViewer.chars.scrollOffset, 200);
  const SpriteRecord& r = gSpriteLayer.records[0];
  for (int y : {300, 420}) {
    int row = y + 200;
    EXPECT_EQ(pixelOf(platBackBuffer(), r.left + 100, y) & 0xFFFFFF, (uint32_t)(row / 4) << 8) << y;
  }
}

TEST_F(CharacterViewerTest, BackgroundsWrapAndANewCharacterFallsBackToItsFirstBodyAndFace) {
  setFlagE(60, true);
  ASSERT_TRUE(open(5));
  cutTransitionShort();  // the opening's
  gEngine.movieState = 0;
  struct Case { int code; const char* background; } backgrounds[] = {
      {127, "BG_STREET"}, {127, "BG_ROOM"}, {126, "BG_STREET"}, {126, "BG_ROOM"}};
  for (const Case& c : backgrounds) {
    press(c.code);
    EXPECT_EQ(gBackground.name, c.background) << c.code;
    EXPECT_EQ(gEngine.movieState, 0) << "shown with no transition";
  }
  press(125);  // ANGRY
  press(123);  // on to DRESS: #AYA_C2
  ASSERT_EQ(gSpriteLayer.records[1].name, "#AYA_C2");
  press(121);  // KEN has no DRESS and no ANGRY: back to his first body and face
  EXPECT_EQ(centre().character, 2);
  EXPECT_EQ(centre().body, 0);
  EXPECT_EQ(centre().face, 0);
  EXPECT_EQ(gSpriteLayer.records[1].name, "#KEN_A1");
  press(120);  // back to AYA, at her first body and face
  EXPECT_EQ(gSpriteLayer.records[1].name, "#AYA_A1");
}
