/*
 * Draws a text with glyphs rendered straight into the back buffer's pixels and blocks in its own
 * loop until a press ends it. The text is cut into lines, each line is measured to centre it and
 * to size the box, and then drawn over the box. Measuring and drawing decode the codes the same
 * way and skip the same glyphs, so the centring fits what is shown. The wait loop presents and
 * handles window messages itself, and passes a closed window on through gEngine.quitRequested.
 */
#include "system/message_box.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/engine_state.h"
#include "base/text_case.h"
#include "platform/automation.h"
#include "platform/platform.h"

namespace {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    // After the fifth line has begun, further newlines stay in it as ordinary characters. An empty
    // text still gives one empty line.
    if (c == '\n' && lines.size() < 5) lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

// The Shift-JIS codes of a text: a lead byte takes the next byte with it.
std::vector<int> codesOf(const std::string& text) {
  std::vector<int> codes;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = (unsigned char)text[i];
    // A lead byte that ends the text has no partner and is taken as a code of its own.
    if (isSjisLeadByte(c) && i + 1 < text.size()) {
      codes.push_back((c << 8) | (unsigned char)text[++i]);
    } else {
      codes.push_back(c);
    }
  }
  return codes;
}

int lineWidth(int font, const std::string& line) {
  int w = 0;
  PlatGlyph g;
  for (int code : codesOf(line))
    if (platFontRenderGlyph(font, code, false, g) == 0) w += g.advance;
  return w;
}

// Draws a line in white onto the back buffer with its top at y.
void drawLine(int font, const std::string& line, int x, int y) {
  uint8_t* px = platPicturePixels(platBackBuffer());
  int W = platScreenWidth(), H = platScreenHeight();
  int baseline = y + platFontAscent(font);
  PlatGlyph g;
  for (int code : codesOf(line)) {
    if (platFontRenderGlyph(font, code, false, g) != 0) continue;
    for (int r = 0; r < g.height; ++r)
      for (int c = 0; c < g.width; ++c) {
        int tx = x + g.originX + c, ty = baseline - g.originY + r;
        // The pixels are written directly to memory, so each one outside the screen must be
        // skipped here.
        if (tx < 0 || ty < 0 || tx >= W || ty >= H) continue;
        // Levels are scaled by 4 and capped: 63 gives 252, 64 and above give 255.
        int a = std::min(255, g.levels[(size_t)r * g.pitch + c] * 4);
        uint8_t* d = px + ((size_t)ty * W + tx) * 4;
        for (int k = 0; k < 3; ++k) d[k] = (uint8_t)platBlendChannel(255, d[k], a);
      }
    x += g.advance;
  }
}

bool anythingHeld() {
  uint8_t keys[256];
  platKeyState(keys);
  for (uint8_t k : keys)
    if (k) return true;
  return platButtons() != 0;
}

}  // namespace

void showMessageBox(const std::string& text) {
  std::vector<std::string> lines = splitLines(text);
  if (platIsHeadless())
    for (const std::string& l : lines) std::fprintf(stderr, "%s\n", platCp932ToUtf8(l).c_str());

  int W = platScreenWidth(), H = platScreenHeight(), k = (int)lines.size();
  platClearBackBuffer();
  int font = platFontOpen(platUtf8ToCp932("ＭＳ ゴシック"), 24, false);
  std::vector<int> widths;
  int widest = 0;
  for (const std::string& l : lines) {
    widths.push_back(lineWidth(font, l));
    widest = std::max(widest, widths.back());
  }
  // The box is centred behind the lines, 100 pixels wider than the widest.
  int boxWidth = widest + 100;
  platSetDrawTarget(-1);
  platSetBlendAlpha(255);
  // The line tops start at H / 2 - 15k, 30 apart, and the box reaches 30 above and 50 below that
  // block. With H 480 and two lines the box runs from 180 to 320 and the lines start at 210 and
  // 240.
  platDrawBox((W - boxWidth) / 2, H / 2 - 30 - 15 * k, (W + boxWidth) / 2, H / 2 + 50 + 15 * k, 0x808080, true);
  for (int i = 0; i < k; ++i) drawLine(font, lines[i], (W - widths[i]) / 2, H / 2 - 15 * k + 30 * i);
  platFontClose(font);

  // Wait until nothing is held, then for a press; a closed window ends the wait.
  bool released = false;
  for (;;) {
    platPresent();
    if (platProcessMessages() == -1) {
      gEngine.quitRequested = 1;
      return;
    }
    bool held = anythingHeld();
    if (!held) released = true;
    // A key still down from before the box must come up first, or it would dismiss the box at
    // once.
    if (released && held) return;
    // With the input script used up no further press would come from it, so the wait ends here.
    if (!held && platInputScriptFinished()) return;
  }
}
