// Message markup, layout and the reveal: names, tags, line breaks, timing and events.
#include "text_fixture.h"

namespace {

struct Message : TextFixture {};

}  // namespace

TEST_F(Message, NamesReplaceTheDollarMarkers) {
  gConfig.names[0] = "A";
  gConfig.names[1] = sj("太郎花子");
  gConfig.names[3] = "DD";
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"$1" + sj("だ"), sj("太郎花子だ")},
      {sj("＄１だ"), sj("太郎花子だ")},
      {"$0-$3-$2", "A-DD-"},
      {sj("＄０＄３"), "ADD"},
      {"$4 $", "$4 $"},
  };
  for (const Case& c : cases) EXPECT_EQ(substituteNames(c.in), c.out) << platCp932ToUtf8(c.in);
}

TEST_F(Message, TagsBecomeEventsOrChangeTheLayout) {
  struct Case {
    std::string line;
    int event;          // event code of the first item, 0 when the first item is a glyph or none
    std::string name;   // its parameter name
    int first, second, countdown;
  };
  const Case cases[] = {
      {"[se bell]", kEvSe, "BELL", 0, 0, 1},
      {"[spr b,1]", kEvSprite, "B", 1, 0, 1},
      {"[bg room,7]", kEvBackground, "ROOM", 7, 0, 1},
      {"[manp ase,2]", kEvManpu, "ASE", 2, 0, 1},
      {"[cv abc]", kEvVoice, "ABC", 0, 0, 1},
      {"[flash 3,4]", kEvFlash, "", 3, 4, 1},
      {"[W 160]", kEvWait, "", 0, 0, 160},
      {"[u]", kEvWaitSound, "", 0, 0, 1},
      {"[U cv]", kEvWaitVoice, "", 0, 0, 1},
      {"[U SE]", kEvWaitSe, "", 0, 0, 1},
      {"[seoff]", kEvSeOff, "", 0, 0, 1},
      {"[P]", kEvPageBreak, "", 0, 0, 1},
      {"[=]", kEvClick, "", 0, 0, 1},
      {"[|]", kEvStop, "", 0, 0, 1},
      {"[name " + sj("ゾ") + "]", kEvName, "\x83]", 0, 0, 1},  // a "]" trail byte does not end the tag
  };
  for (const Case& c : cases) {
    clearPage();
    addMessageLine(c.line);
    ASSERT_EQ(gPage.items.size(), 1u) << c.line;
    const PageItem& it = gPage.items[0];
    EXPECT_EQ(it.kind, 1) << c.line;
    EXPECT_EQ(it.code, c.event) << c.line;
    EXPECT_EQ(it.countdown, c.countdown) << c.line;
    if (it.param != 0) {
      EXPECT_EQ(gPage.params[it.param].name, c.name) << c.line;
      EXPECT_EQ(gPage.params[it.param].first, c.first) << c.line;
      EXPECT_EQ(gPage.params[it.param].second, c.second) << c.line;
    }
  }
}

TEST_F(Message, LayoutTagsSetTheFollowingGlyphs) {
  struct Case { std::string line; int glyphCount; int colour, effect, size; };
  const Case cases[] = {
      {"[C F80]A", 1, 0xF08000, 0, 0},
      {"[c f80]A", 1, 0xF08000, 0, 0},
      {"[E 3]AB", 2, 0xFFFFFF, 3, 0},
      {"[F 1]A", 1, 0xFFFFFF, 0, 1},
      {"[NOSUCH 1]A", 1, 0xFFFFFF, 0, 0},
      {"A[BC", 2, 0xFFFFFF, 0, 0},  // "[" and "B" are dropped
  };
  for (const Case& c : cases) {
    clearPage();
    setTextColour(0xFFFFFF);
    addMessageLine(c.line);
    std::vector<PageItem> g = glyphs();
    ASSERT_EQ((int)g.size(), c.glyphCount) << c.line;
    EXPECT_EQ(g.back().colour, c.colour) << c.line;
    EXPECT_EQ(g.back().effect, c.effect) << c.line;
    EXPECT_EQ(g.back().size, c.size) << c.line;
  }
  clearPage();
  addMessageLine("A[BC");
  EXPECT_EQ(glyphs()[1].code, 'C');
}

TEST_F(Message, TheParameterTableHoldsNineteenTagsAndThePageTwoThousandItems) {
  std::string line;
  for (int k = 0; k < 25; ++k) line += "[SE X]";
  addMessageLine(line);
  EXPECT_EQ(gPage.items.size(), 19u);
  clearPage();
  layout(40, 100, 24, 30);
  for (int k = 0; k < 60; ++k) addMessageLine(std::string(40, 'a'));
  EXPECT_EQ(gPage.items.size(), (size_t)kPageItemLimit);
}

TEST_F(Message, WaitTagGoesOnInTheEleventhFrameAndTheThirdWhileSkipping) {
  for (int skip : {0, 1}) {
    clearPage();
    gEngine.skipMode = skip;
    addMessageLine("[W 160]A");
    int frames = 0;
    while (!gPage.items[0].done && frames < 100) {
      pageFrame(255);
      ++frames;
    }
    EXPECT_EQ(frames, skip ? 3 : 11) << "skip " << skip;
  }
}

TEST_F(Message, ClickTagWaitsForTheClickThatTypingCompletionTakes) {
  setSettingVar(58, 255);
  clearPage();
  addMessageLine("A[=]B");
  pageFrame(255);
  pageFrame(255);
  EXPECT_EQ(gPage.clickState, 1);
  EXPECT_TRUE(messageTyping());
  completeTyping();  // the left click
  EXPECT_EQ(gPage.clickState, 2);
  EXPECT_EQ(framesUntilIdle(), 1);  // the event passes and "B" shows
  EXPECT_EQ(gPage.clickState, 0);
}

// Line breaks with N = 4 (8 half-width columns).
TEST_F(Message, JapaneseLineBreaks) {
  struct Case {
    const char* what;
    std::string line;
    int indent;
    std::vector<std::pair<int, int>> place;  // (column, line) of each glyph
  };
  const Case cases[] = {
      {"a fifth character wraps", sj("あいうえお"), 0, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {0, 1}}},
      {"。 at column 2N hangs", sj("あいうえ。"), 0, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}},
      {"っ with text after it takes the previous character along", sj("あいうえっお"), 0,
       {{0, 0}, {2, 0}, {4, 0}, {0, 1}, {2, 1}, {4, 1}}},
      {"っ ending the line hangs", sj("あいうえっ"), 0, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}},
      {"、 with text after it takes the previous character along", sj("あいうえ、あ"), 0,
       {{0, 0}, {2, 0}, {4, 0}, {0, 1}, {2, 1}, {4, 1}}},
      {"a no-start character before column 2N-2 changes nothing", sj("あい、うえ"), 0,
       {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {0, 1}}},
      {"indent: 「 starts at column 0", sj("「あい"), 1, {{0, 0}, {2, 0}, {4, 0}}},
      {"indent: other text at column 2", sj("あいうえ"), 1, {{2, 0}, {4, 0}, {6, 0}, {2, 1}}},
      {"half-width characters take one column", "ab" + sj("あ") + "\\nc", 0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
  };
  for (const Case& c : cases) {
    clearPage();
    gConfig.values[91] = c.indent;
    addMessageLine(c.line);
    std::vector<PageItem> g = glyphs();
    ASSERT_EQ(g.size(), c.place.size()) << c.what;
    for (size_t k = 0; k < g.size(); ++k) {
      EXPECT_EQ(g[k].x, c.place[k].first * 24 / 2) << c.what << ": glyph " << k;
      EXPECT_EQ(g[k].y, c.place[k].second * 30 + 12) << c.what << ": glyph " << k;
    }
  }
}

TEST_F(Message, AutoWrapBreaksBeforeTheNearestCharacterThatMayStartALine) {
  gConfig.values[97] = 1;
  // The 5th character 。 passes 2N: the break goes before え, the last one that may start a line.
  addMessageLine(sj("あいうえ。。"));
  std::vector<PageItem> g = glyphs();
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(g[2].line, 0);
  EXPECT_EQ(g[3].line, 1);
  EXPECT_EQ(g[3].x, 0);
}

TEST_F(Message, RevealCountdownsFollowTheTextSpeed) {
  struct Case { int speed, override_; int step, first, second; };
  const Case cases[] = {
      {255, 0, 255, 0, 0},
      {100, 0, 33, 255 + 53, 255 + 106},
      {0, 0, 8, 255 + 87, 255 + 174},
      {100, 200, 58, 255 + 20, 255 + 40},
  };
  for (const Case& c : cases) {
    setSettingVar(58, c.speed);
    clearPage();
    std::string line = c.override_ ? "[S " + std::to_string(c.override_) + "]AB" : "AB";
    addMessageLine(line);
    std::vector<PageItem> g = glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].step, c.step) << c.speed;
    EXPECT_EQ(g[0].countdown, c.first) << c.speed;
    EXPECT_EQ(g[1].countdown, c.second) << c.speed;
  }
}

TEST_F(Message, InstantSpeedRevealsAWholePageInTheFirstFrame) {
  layout(26, 4, 24, 30);
  for (int k = 0; k < 4; ++k) addMessageLine(sj("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"));
  EXPECT_EQ(framesUntilIdle(), 1);

  setSettingVar(58, 100);
  clearPage();
  addMessageLine(sj("あいう"));
  int frames = framesUntilIdle();
  EXPECT_GT(frames, 5);
  // The last glyph: countdown 255 + 3 x 53 lost 33 a frame.
  EXPECT_EQ(frames, (255 + 3 * 53 + 32) / 33);
}

TEST_F(Message, ShorteningTheDelayAndCompletingTheTyping) {
  setSettingVar(58, 0);
  clearPage();
  addMessageLine("ABC[W 100]D");
  pageFrame(255);
  int before = glyphs()[0].countdown;
  shortenCharacterDelay();
  EXPECT_EQ(glyphs()[0].countdown, 0);
  EXPECT_GT(before, 0);
  completeTyping();
  std::vector<PageItem> g = glyphs();
  EXPECT_EQ(g[2].countdown, 0);
  EXPECT_GT(g[3].countdown, 0);  // behind the unfinished wait
  finishMessage();
  EXPECT_FALSE(messageTyping());
  for (const PageItem& it : gPage.items) {
    EXPECT_EQ(it.countdown, 0);
    if (it.kind == 1) {
      EXPECT_TRUE(it.done);
    }
  }
}

TEST_F(Message, PageBreakTagHidesWhatCameBefore) {
  showName("X");
  addMessageLine("AB[P]C");
  framesUntilIdle();
  EXPECT_EQ(gPage.origin, 3);
  EXPECT_EQ(namePlateState(), 0);
  EXPECT_EQ(gPage.items[3].x, 0);  // the column started again
}

TEST_F(Message, PageClearRecordsTheTextAndTheLowerCaseVoiceTags) {
  setSysVar(1, 1);
  struct Case { std::string line, text, speaker; };
  const Case cases[] = {
      {"[cv abc]" + sj("こんにちは"), sj("こんにちは"), ",abc"},
      {"[CV abc]" + sj("こんにちは"), sj("こんにちは"), ","},
      {"A\\nB[W 10]C", "ABC", ","},
  };
  for (const Case& c : cases) {
    addMessageLine(c.line);
    clearPage();
    ASSERT_FALSE(gBacklog.texts.empty());
    EXPECT_EQ(gBacklog.texts.back(), c.text) << c.line;
    EXPECT_EQ(gBacklog.speakers.back(), c.speaker) << c.line;
  }
  size_t before = gBacklog.texts.size();
  clearPage();  // nothing on the page: nothing recorded
  EXPECT_EQ(gBacklog.texts.size(), before);
  gEngine.gameMode = 4;
  addMessageLine("X");
  clearPage();
  EXPECT_EQ(gBacklog.texts.size(), before);
}

TEST_F(Message, TheThreeHundredAndFirstPageRemovesTheFiftyOldest) {
  setSysVar(1, 1);
  for (int k = 1; k <= 301; ++k) {
    addMessageLine("page " + std::to_string(k));
    clearPage();
  }
  ASSERT_EQ(gBacklog.texts.size(), 251u);
  EXPECT_EQ(gBacklog.texts.front(), "page 51");
  EXPECT_EQ(gBacklog.speakers.size(), 251u);
}

TEST_F(Message, AutoWaitFromTheLineLength) {
  gPage.autoSpeed = 3;
  addMessageLine(std::string(30, 'a'));
  EXPECT_EQ(gEngine.autoCountdown, (30 / 15 + 5) * 4);
  gConfig.values[93] = 1;
  resetShownCharacters();
  addMessageLine(std::string(20, 'a'));
  addMessageLine(std::string(25, 'a'));
  startAutoDelayForShownText();
  EXPECT_EQ(gEngine.autoCountdown, (45 / 15 + 5) * 4);
}

namespace {

// Draw positions of a page of n lines (M = 3) whose last line starts with ruby: line y of each
// line's base glyphs, the lowest ruby y and the highest base y of the last line.
struct PagePlaces {
  std::vector<int> lineY;
  int rubyBottom = -1000, baseTop = 1000;
  bool rubyOnItsLine = true;
};
PagePlaces layOutPage(int lines) {
  TextFixture::layout(4, 3, 24, 30);
  clearPage();
  std::string text;
  for (int l = 0; l + 1 < lines; ++l) text += "AB\\n";
  addMessageLine(text + sj("[~ろくじゅうねん]六十"));
  PagePlaces p;
  p.lineY.assign(lines, -1000);
  for (const PageItem& it : gPage.items) {
    if (it.kind == 1) continue;
    int y = pageItemDrawY(it);
    if (it.width == gGlyphs.cellWidth) {
      if (it.line >= 0 && it.line < lines) p.lineY[it.line] = y;
      if (it.line == lines - 1) p.baseTop = std::min(p.baseTop, y);
    } else {
      p.rubyOnItsLine = p.rubyOnItsLine && it.line == lines - 1;
      p.rubyBottom = std::max(p.rubyBottom, y);
    }
  }
  return p;
}

}  // namespace

// A page of exactly M lines stays as laid out, at the line pitch; one that runs past closes up
// to LH - 8 with its first line at y = 4, inside the window (not one line up, over its border).
TEST_F(Message, FullPagesKeepTheirLinesInsideTheWindow) {
  struct Case {
    int lines, firstY, pitch;
  };
  for (Case c : {Case{1, 12, 30}, Case{3, 12, 30}, Case{4, 4, 22}}) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines");
    PagePlaces p = layOutPage(c.lines);
    EXPECT_EQ(p.lineY[0], c.firstY);
    for (int l = 1; l < c.lines; ++l) EXPECT_EQ(p.lineY[l] - p.lineY[l - 1], c.pitch) << "line " << l;
  }
}

// Ruby is drawn above its base text on every page: on one of exactly M lines (the demo's page
// where a face was shown and cleared before the wait wraps to M lines) and on one that closes up.
TEST_F(Message, RubyStaysAboveItsBaseOnEveryPage) {
  for (int lines : {1, 3, 4}) {
    SCOPED_TRACE(std::to_string(lines) + " lines");
    PagePlaces p = layOutPage(lines);
    EXPECT_TRUE(p.rubyOnItsLine) << "ruby goes with its base line";
    EXPECT_LT(p.rubyBottom, p.baseTop) << "ruby above its base";
  }
}
