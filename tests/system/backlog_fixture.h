// A headless game for the backlog screens: the slot fixture's game folder and pictures, a list
// layout of ten rows, backlog parts of plain colours and a way to record pages as play does.
#pragma once

#include "core/frame_draw.h"
#include "core/frame_driver.h"
#include "core/input.h"
#include "system/backlog_screen.h"
#include "system/save_slots_fixture.h"
#include "text/string_drawing.h"

struct BacklogFixture : SlotFixture {
  // The list layout: bar column at (600, 40), bar from 20 over 200, arrows above and below it,
  // a 480 x 420 text area at (40, 30) with 40-pixel rows (ten rows), voice buttons at x 540.
  static constexpr int kBarX = 600, kBarY = 40, kBarStart = 20, kBarLength = 200;
  static constexpr int kAreaX = 40, kAreaY = 30, kSpacing = 40, kVoiceX = 540;
  static constexpr int kThumb = 16;

  void SetUp() override {
    SlotFixture::SetUp();
    gEngine.screenWidth = 640;
    gEngine.screenHeight = 480;
    resetComposition();
    resetBacklogScreens();
    int* v = gConfig.values;
    v[17] = 24;  // font size of the list: 2 x (480 / 24) - 2 = 38 bytes a line
    v[98] = kBarX, v[99] = kBarY, v[100] = kBarStart, v[101] = kBarLength, v[102] = 0;
    v[103] = 0, v[104] = 240, v[105] = 0;
    v[106] = 480, v[107] = 420, v[108] = kAreaX, v[109] = kAreaY, v[110] = kSpacing, v[111] = kVoiceX;
    v[112] = 0;
    gSystemDefinitions = SystemDefinitions();
    gSystemDefinitions.backlogExit = DefinedRect{560, 420, 620, 460};
    // The parts: bar, thumb, up, down, voice, exit (normal, hovered) and the separator.
    struct Part { int w, h; uint32_t argb; } parts[11] = {
        {16, 240, 0xFF404040}, {kThumb, kThumb, 0xFFE0E0E0}, {16, 16, 0xFF2060C0}, {16, 16, 0xFF60A0FF},
        {16, 16, 0xFF2060C0}, {16, 16, 0xFF60A0FF}, {24, 24, 0xFF20A040}, {24, 24, 0xFF60FF80},
        {60, 40, 0xFFA02020}, {60, 40, 0xFFFF6060}, {480, 2, 0xFFC0A000}};
    for (int k = 0; k < 11; ++k) gWindow.backlogTextures[k] = solidTexture(parts[k].w, parts[k].h, parts[k].argb);
    setSysVar(kSysPlayMode, 1);
  }
  void TearDown() override {
    resetBacklogScreens();
    for (int& t : gWindow.backlogTextures) {
      platTextureFree(t);
      t = -1;
    }
    gSystemDefinitions = SystemDefinitions();
    SlotFixture::TearDown();
  }
  static int solidTexture(int w, int h, uint32_t argb) {
    int p = platPictureCreate(w, h);
    platPictureFill(p, argb);
    int t = platTextureFromPicture(p);
    platPictureFree(p);
    return t;
  }
  static void entry(const std::string& text, const std::string& speaker = ",", const std::string& background = "",
                    const std::string& sprites = "") {
    recordMessage(text, background, sprites, speaker);
  }
  static void pointAt(int x, int y) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    listHover();
  }
  // Puts the glyphs of a text into the atlas, as start-up does for every character.
  static void renderText(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
      int code = 0;
      int len = nextCharacter(text, i, &code);
      if (len <= 0) break;
      renderGlyph(code, 0);
      i += len;
    }
  }
  static uint32_t backBufferPixel(int x, int y) {
    int w = 0;
    platPictureSize(platBackBuffer(), &w, nullptr);
    const uint8_t* p = platPicturePixels(platBackBuffer()) + ((size_t)y * w + x) * 4;
    return (uint32_t)p[2] << 16 | p[1] << 8 | p[0];
  }
  static std::string backBufferBytes() {
    int w = 0, h = 0;
    platPictureSize(platBackBuffer(), &w, &h);
    return std::string((const char*)platPicturePixels(platBackBuffer()), (size_t)w * h * 4);
  }
};
