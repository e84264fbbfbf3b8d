// The list of past messages: display lines (headers, cuts, markup, the break-before rule), the
// layout guards, voice buttons by row, scrolling by arrows, wheel and thumb, the refusal while
// S0 = 3, a backlog loaded from a slot, and the "BLOG_DARK" backdrop over the scene.
#include "support/golden.h"
#include "system/backlog_fixture.h"

namespace {

struct BacklogListScreen : BacklogFixture {};

std::vector<std::string> shown(const std::vector<BacklogLine>& lines) {
  std::vector<std::string> out;
  for (const BacklogLine& l : lines) out.push_back(l.header ? "H" + l.text : l.text);
  return out;
}

}  // namespace

TEST_F(BacklogListScreen, DisplayLinesOfOneEntry) {
  const std::string a = sj("あ"), i = sj("い"), u = sj("う"), e = sj("え"), comma = sj("、");
  struct Case {
    const char* what;
    std::string text, speaker;
    int width, emptyLines;
    std::vector<std::string> lines;
  } cases[] = {
      {"no speaker and no voices: no header", "abc", ",", 38, 0, {"abc"}},
      {"a speaker alone", "abc", "Nana,", 38, 0, {"H>Nana,", "abc"}},
      {"voices alone", "abc", ",V1", 38, 0, {"H>,V1", "abc"}},
      {"the configured empty lines first", "abc", ",", 38, 2, {"", "", "abc"}},
      {"a cut never splits a double-byte character", "a" + a + i + u, ",", 4, 0, {"a" + a, i + u}},
      {"an odd width on double-byte text", a + i + u, ",", 5, 0, {a + i, u}},
      {"a comma that would start a line stays before", a + i + u + comma + e, ",", 6, 0, {a + i + u + comma, e}},
      {"a line break ends a line early", "ab\ncdef", ",", 4, 0, {"ab", "cdef"}},
      {"markup from a single-byte bracket to the next", "[r]ab[c", ",", 38, 0, {"ab[c"}},
      {"a bracket that is a trail byte is text", "\x83[x]", ",", 38, 0, {"\x83[x]"}},
      {"empty after markup: an empty line", "[cv a]", ",", 38, 0, {""}},
      {"a message that starts with > is text, not a header", ">abc", ",", 38, 0, {">abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearBacklog();
    entry(c.text, c.speaker);
    EXPECT_EQ(shown(buildBacklogLines(c.width, c.emptyLines)), c.lines);
  }
}

TEST_F(BacklogListScreen, LayoutValuesThatWouldDivideByZero) {
  struct Case {
    const char* what;
    int fontSize, width, height, spacing;
    int bytes, rows;
  } cases[] = {
      {"the layout of the fixture", 24, 480, 420, 40, 38, 10},
      {"font size 0", 0, 480, 420, 40, 2, 10},
      {"an area narrower than one character", 24, 10, 420, 40, 2, 10},
      {"spacing 0 is 40", 24, 480, 420, 0, 38, 10},
      {"an area lower than one row", 24, 480, 10, 40, 38, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BacklogLayout l;
    gConfig.values[17] = c.fontSize;
    gConfig.values[106] = c.width;
    gConfig.values[107] = c.height;
    gConfig.values[110] = c.spacing;
    l = backlogLayout();
    EXPECT_EQ(backlogBytesPerLine(l), c.bytes);
    EXPECT_EQ(backlogVisibleRows(l), c.rows);
  }
  // A bar of length 0: the thumb stays at 0 and dragging moves nothing.
  gConfig.values[17] = 24, gConfig.values[106] = 480, gConfig.values[107] = 420, gConfig.values[110] = 40;
  gConfig.values[101] = 0;
  for (int k = 0; k < 30; ++k) entry("line " + std::to_string(k));
  ASSERT_EQ(listOpen(), 0);
  EXPECT_EQ(gBacklogList.thumbOffset, 0);
  pointAt(kBarX + 2, kBarY + kBarStart + 2);
  listClick(1);
  EXPECT_EQ(gBacklogList.position, 1);
  EXPECT_EQ(gBacklogList.thumbOffset, 0);
}

TEST_F(BacklogListScreen, ThreeVoicesGiveThreeButtonsOnConsecutiveRowsFromTheHeader) {
  entry("first");
  entry("second", "Nana,V1,V2,V3");
  entry("third");
  ASSERT_EQ(listOpen(), 0);
  EXPECT_EQ(gEngine.systemScreen, 2);
  // Lines: first, header, second, third: all fit, the first line on row 0.
  ASSERT_EQ(gBacklogList.lines.size(), 4u);
  EXPECT_EQ(gBacklogList.firstLine, 0);
  std::vector<std::string> slots(gBacklogList.voiceSlots.begin(), gBacklogList.voiceSlots.begin() + 5);
  EXPECT_EQ(slots, (std::vector<std::string>{"", "V1", "V2", "V3", ""}));
  EXPECT_EQ(gBacklogList.voiceSlots.size(), 20u);
  // The second row gets no separator; a header lower down does.
  EXPECT_FALSE(gBacklogList.separators[1]);
  // Hover and click on the button of row 2 plays V2.
  pointAt(kVoiceX + 3, kAreaY + 2 * kSpacing + 3);
  EXPECT_EQ(gBacklogList.hover, 12);
  const uint32_t before = gSound.voiceChanges;
  listClick(1);
  EXPECT_EQ(gSound.voiceChanges, before + 1);
  // No button where the slot is empty.
  pointAt(kVoiceX + 3, kAreaY + 4 * kSpacing + 3);
  EXPECT_EQ(gBacklogList.hover, 0);
  listClose();
  EXPECT_EQ(gEngine.systemScreen, 0);
  EXPECT_FALSE(gBacklogList.open);
}

TEST_F(BacklogListScreen, ScrollingByArrowsWheelAndThumb) {
  for (int k = 0; k < 30; ++k) entry("line " + std::to_string(k));
  entry("voiced", "Gen,G1");
  ASSERT_EQ(listOpen(), 0);
  const int total = 32, rows = 10;
  ASSERT_EQ((int)gBacklogList.lines.size(), total);
  // The last page: the newest line on the last row, the thumb at the bar's end.
  EXPECT_EQ(gBacklogList.firstLine, total - rows);
  EXPECT_EQ(gBacklogList.thumbOffset, kBarLength);
  EXPECT_EQ(gBacklogList.voiceSlots[8], "G1");
  EXPECT_TRUE(gBacklogList.separators[8]) << "a header below the second row has the separator above it";
  // The down arrow at the last page does nothing; the wheel away from the player goes back.
  pointAt(kBarX + 2, kBarY + 240 + 2);
  EXPECT_EQ(gBacklogList.hover, 2);
  listHold();
  EXPECT_EQ(gBacklogList.position, 1);
  gEngine.wheelDelta = 1;
  listWheel();
  EXPECT_EQ(gBacklogList.firstLine, total - rows - 1);
  // Scrolled by one, the voice of the header went down a row with it: no stale button.
  EXPECT_EQ(gBacklogList.voiceSlots[9], "G1");
  EXPECT_EQ(gBacklogList.voiceSlots[8], "");
  // The up arrow held: one line a frame up to position total + 1.
  pointAt(kBarX + 2, kBarY + 2);
  EXPECT_EQ(gBacklogList.hover, 1);
  gEngine.mouseButtons = 1;
  for (int k = 0; k < 100; ++k) listFrame();
  EXPECT_EQ(gBacklogList.position, total + 1);
  EXPECT_EQ(gBacklogList.firstLine, 0);
  EXPECT_EQ(gBacklogList.thumbOffset, 0);
  // The thumb dragged to the bottom shows the newest lines, to the top the oldest.
  pointAt(kBarX + 2, kBarY + kBarStart + 50);
  EXPECT_EQ(gBacklogList.hover, 3);
  listClick(1);
  EXPECT_TRUE(gBacklogList.dragging);
  gEngine.mouseY = kBarY + kBarStart + kBarLength + kThumb + 30;
  listHover();
  EXPECT_EQ(gBacklogList.position, 1);
  EXPECT_EQ(gBacklogList.firstLine, total - rows);
  gEngine.mouseY = 0;
  listHover();
  EXPECT_EQ(gBacklogList.firstLine, 0);
  EXPECT_EQ(gBacklogList.lines[0].text, "line 0");
  listRelease(1);
  EXPECT_FALSE(gBacklogList.dragging);
  gEngine.mouseY = kBarY + kBarStart + kBarLength;
  listHover();
  EXPECT_EQ(gBacklogList.firstLine, 0) << "no longer dragging";
  // The exit button closes; a right click too.
  pointAt(570, 430);
  EXPECT_EQ(gBacklogList.hover, 4);
  listClick(1);
  EXPECT_EQ(gEngine.systemScreen, 0);
  ASSERT_EQ(listOpen(), 0);
  listClick(2);
  EXPECT_EQ(gEngine.systemScreen, 0);
}

TEST_F(BacklogListScreen, RefusedWhileS0IsThree) {
  entry("a");
  setSysVar(kSysSaveControl, 3);
  EXPECT_EQ(listOpen(), 1);
  EXPECT_EQ(gEngine.systemScreen, 0);
  EXPECT_TRUE(onKeyDown(KEY_BACK));
  EXPECT_EQ(gEngine.systemScreen, 0);
  setSysVar(kSysSaveControl, 0);
  EXPECT_TRUE(onKeyDown(KEY_BACK));
  EXPECT_EQ(gEngine.systemScreen, 2);
}

TEST_F(BacklogListScreen, ABacklogLoadedFromASlotIsShownOldestFirstAsSaved) {
  for (int k = 0; k < 5; ++k) entry("page " + std::to_string(k), k == 2 ? "Nana,N2" : ",");
  const BacklogLists saved = gBacklog;
  ASSERT_EQ(saveGame(3), 0);
  clearBacklog();
  entry("something else");
  ASSERT_EQ(loadGame(3), 0);
  EXPECT_EQ(gBacklog.texts, saved.texts);
  EXPECT_EQ(gBacklog.speakers, saved.speakers);
  ASSERT_EQ(listOpen(), 0);
  EXPECT_EQ(shown(gBacklogList.lines),
            (std::vector<std::string>{"page 0", "page 1", "H>Nana,N2", "page 2", "page 3", "page 4"}));
}

TEST_F(BacklogListScreen, TheDarkBackdropBlendsOverTheScene) {
  applyScriptFlow(showBackgroundNow("S369"));
  gSystemDefinitions.backlogRed = 200, gSystemDefinitions.backlogGreen = 10;
  gSystemDefinitions.backlogBlue = 50, gSystemDefinitions.backlogAlpha = 96;
  entry("a");
  ASSERT_EQ(listOpen(), 0);
  composeFrame();
  const int a = 96;
  auto blend = [&](int s, int d) { return (s * a + d * (255 - a)) / 255; };
  const uint32_t got = backBufferPixel(5, 5);
  const int want[3] = {blend(200, 0x30), blend(10, 0x60), blend(50, 0x90)};
  const int have[3] = {(int)(got >> 16 & 255), (int)(got >> 8 & 255), (int)(got & 255)};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(have[c], want[c], 1) << "channel " << c;
}

TEST_F(BacklogListScreen, Screenshots) {
  // A scene behind, three entries with a speaker and voices, the parts of the fixture.
  picture("SYS_BL_BASE", 640, 480, [](int x, int y) { return 0xFF102030u + (uint32_t)(y / 4); });
  picture("SYS_BL_OM", 16, 16, [](int, int) { return 0xFFFFFF00u; });
  const std::string nana = sj("ナナ");
  const std::string texts[3] = {sj("灯台の光が、海を照らしていた。"), sj("「今夜は風が強いね」"), sj("遠くで汽笛が鳴った。")};
  renderText(nana + texts[0] + texts[1] + texts[2] + "V1");
  struct Case {
    const char* name;
    int alpha, type, hover;
  } cases[] = {{"backlog_list_dark", 160, 0, 0}, {"backlog_list_base", 0, 0, 0}, {"backlog_list_type1", 160, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearBacklog();
    applyScriptFlow(showBackgroundNow("S864"));
    entry(texts[0]);
    entry(texts[1], nana + ",V1,V2");
    entry(texts[2]);
    gSystemDefinitions.backlogAlpha = c.alpha;
    gSystemDefinitions.backlogType = c.type;
    ASSERT_EQ(listOpen(), 0);
    if (c.hover == 1) pointAt(kBarX + 2, kBarY + 2);
    composeFrame();
    EXPECT_EQ(compareGolden(c.name, platBackBuffer()), "");
    listClose();
  }
}

TEST_F(BacklogListScreen, MoreThanTwentyRowsGiveEveryRowItsVoiceSlot) {
  gConfig.values[110] = 12;  // (420 - 20) / 12 = 33 rows
  for (int k = 0; k < 25; ++k) entry("line " + std::to_string(k));
  entry("voiced", "Gen,G1,G2");
  ASSERT_EQ(listOpen(), 0);
  ASSERT_EQ(gBacklogList.visibleRows, 33);
  EXPECT_EQ(gBacklogList.voiceSlots.size(), 33u);
  EXPECT_EQ(gBacklogList.voiceSlots[25], "G1");
  EXPECT_EQ(gBacklogList.voiceSlots[26], "G2");
}
