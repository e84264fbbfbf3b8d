// A headless platform with a small message font, an empty page and a plain window layout.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "system/backlog.h"
#include "text/glyph_atlas.h"
#include "text/message.h"
#include "text/text_window.h"

// CP932 bytes of a UTF-8 literal.
inline std::string sj(const char* utf8) { return platUtf8ToCp932(utf8); }

struct TextFixture : ::testing::Test {
  void SetUp() override {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGraphicsMode(640, 480);
    platStart();
    resetEngineState();
    clearAllVariables();
    gConfig = GameConfig();
    resetTextState();
    clearBacklog();
    gEngine.gameMode = 1;
    FontSettings f;
    f.name = kFontGothic;
    f.size = 12;
    setGlyphFont(f);
    layout(4, 4, 24, 30);
    setSettingVar(58, 255);
    setSettingVar(67, 255);
    clearPage();
  }
  void TearDown() override {
    resetTextState();
    freeGlyphAtlas();
    platShutdown();
  }
  // Characters per line N, lines per page M, column width and line height.
  static void layout(int n, int m, int cw, int lh) {
    setSysVar(190, n);
    setSysVar(191, m);
    setSysVar(192, cw);
    setSysVar(193, lh);
  }
  // The glyph items of the page, in order.
  static std::vector<PageItem> glyphs() {
    std::vector<PageItem> out;
    for (const PageItem& it : gPage.items)
      if (it.kind != 1) out.push_back(it);
    return out;
  }
  // One frame of the page alone: its reveal, its glyphs drawn, then the tags it reached.
  static void pageFrame(int opacity = 255) {
    revealPage();
    drawPage(opacity);
    applyPageEffects();
  }
  // One frame of the window alone: its step, its drawing, then the tags the reveal reached.
  static void windowFrame() {
    advanceWindow();
    drawWindow();
    applyPageEffects();
  }
  // One frame of the click-wait icon: its step, then its drawing.
  static void clickIconStep() {
    advanceClickIcon();
    drawClickIcon();
  }
  // Frames of the page until it is no longer busy (at most limit).
  static int framesUntilIdle(int limit = 1000) {
    for (int k = 1; k <= limit; ++k) {
      pageFrame(255);
      if (!messageTyping()) return k;
    }
    return -1;
  }
};
