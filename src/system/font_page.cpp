// The font page of the configuration screen: a dark panel over the screen listing the installed
// Japanese fonts, 48 a page in columns of 16, with the bold switch, "apply and close" and the page
// arrows. The panel picture is made again whenever what it shows changes, so drawing only draws.
#include <algorithm>

#include "base/config.h"
#include "base/engine_state.h"
#include "graphics/composition.h"
#include "platform/platform.h"
#include "system/config_screen.h"
#include "text/glyph_atlas.h"
#include "text/message.h"
#include "text/system_font.h"

namespace {

constexpr int kNamesPerPage = 48;
constexpr uint32_t kHoverColour = 0xFFFFFF00u, kChosenColour = 0xFF00FF00u, kPlainColour = 0xFFD0D0D0u;
// Buttons in the top strip: hover codes 100 + index.
enum { kBold = 100, kApply = 101, kPrevious = 102, kNext = 103 };

FontPage& fp() { return gConfigScreen.font; }

int fontCount() { return (int)fp().fonts.size(); }
// At least 1 even for an empty list, so fontPagePress can take a remainder by it.
int pageCount() { return fontCount() / kNamesPerPage + 1; }

std::string sjis(const char* utf8) { return platUtf8ToCp932(utf8); }

// Both handles go back to -1; drawPanel tests the panel handle to decide whether to create a new
// picture.
void freePanel() {
  platTextureFree(fp().texture);
  platPictureFree(fp().panel);
  fp().texture = fp().panel = -1;
}

// Must run after a change of hover, choice, page or bold, because drawFontPage shows only the
// finished texture. The picture is reused while the page stays open; the texture is freed and made
// again on each call.
void drawPanel() {
  FontPage& f = fp();
  platTextureFree(f.texture);
  f.texture = -1;
  if (f.panel < 0) f.panel = platPictureCreate(std::max(1, f.width), std::max(1, f.height));
  platPictureFill(f.panel, 0xD0404040u);
  auto button = [&](int code, const char* text, int x, int width) {
    uint32_t colour = f.hovered == code ? kHoverColour : kPlainColour;
    // The bold switch is lit while bold is on, but the hover colour wins under the pointer.
    if (code == kBold && f.hovered != code && gGlyphs.font.bold) colour = kChosenColour;
    drawSystemText(sjis(text), x, 4, f.panel, colour, width);
  };
  button(kBold, "太字", 250, 40 + 16);
  button(kApply, "適用終了", 290, 66 + 16);
  if (pageCount() > 1) {
    button(kPrevious, "←", 356, 18 + 16);
    button(kNext, "→", 374, 26 + 16);
  }
  for (int i = 0; i < kNamesPerPage; ++i) {
    int n = f.page * kNamesPerPage + i;
    if (n >= fontCount()) break;
    uint32_t colour = f.hovered == i ? kHoverColour : n == f.chosen ? kChosenColour : kPlainColour;
    // Entry i sits in column i / 16, row i % 16: entry 20 is column 1, row 4, drawn at x 208, y
    // 112. The cells must match those of hoverAt and fontPageFocusRects.
    drawSystemText(f.fonts[n], i / 16 * 200 + 8, i % 16 * 20 + 32, f.panel, colour, 180);
  }
  f.texture = platTextureFromPicture(f.panel);
}

// What lies under the pointer: a name 0..47 of the page, a button code, or -1.
int hoverAt(int x, int y) {
  FontPage& f = fp();
  int px = x - f.x, py = y - f.y;
  if (px < 0 || py < 0 || px >= f.width || py >= f.height) return -1;
  if (py < 32) {
    if (px >= 250 && px < 290) return kBold;
    if (px >= 290 && px < 356) return kApply;
    // The arrows answer only with more than one page, the same condition under which drawPanel
    // shows them.
    if (pageCount() > 1 && px >= 356 && px < 374) return kPrevious;
    if (pageCount() > 1 && px >= 374 && px < 400) return kNext;
    return -1;
  }
  // The inverse of drawPanel's layout: px 450, py 75 gives column 2, row 2 and so entry 34.
  int column = px / 200, row = (py - 32) / 20;
  if (row >= 16 || column >= 3) return -1;
  int i = column * 16 + row;
  // Cells after the last font of the list count as empty.
  return f.page * kNamesPerPage + i < fontCount() ? i : -1;
}

}  // namespace

void openFontPage() { openFontPageWith(platListJapaneseFonts()); }

void openFontPageWith(const std::vector<std::string>& fonts) {
  FontPage& f = fp();
  // The old panel has to be freed before the reset below, which overwrites its handles.
  freePanel();
  f = FontPage();
  f.open = true;
  // Kept so that a right click can undo the bold switch, which changes the live settings at once.
  f.keptBold = gGlyphs.font.bold;
  f.keptAdjust = gGlyphs.font.adjust;
  f.keptYAdjust = gGlyphs.font.yAdjust;
  f.fonts = fonts;
  // The last match wins, and chosen stays -1 when the current font is not listed.
  for (int i = 0; i < fontCount(); ++i)
    if (f.fonts[i] == gGlyphs.font.name) f.chosen = i;
  int n = fontCount();
  // Two columns are the least, since the buttons of the top strip reach to x = 400. Ten fonts give
  // a panel of 400 x 232; from 17 on all 16 rows are used, with three columns from 32 fonts.
  if (n < 17) {
    f.columns = 2;
    f.rows = n;
  } else {
    f.columns = n > 47 ? 3 : n / 16 + 1;
    f.rows = 16;
  }
  f.width = f.columns * 200;
  f.height = f.rows * 20 + 32;
  f.x = (gEngine.screenWidth - f.width - 16) / 2;
  f.y = (gEngine.screenHeight - f.height - 32) / 2;
  drawPanel();
}

void fontPageFocusRects(FocusRects& out) {
  const FontPage& f = fp();
  // The top strip's buttons, then the names of the page, each where hoverAt finds it.
  auto add = [&](int x1, int y1, int x2, int y2, const std::string& label) {
    out.push_back({f.x + x1, f.y + y1, f.x + x2, f.y + y2, label});
  };
  add(250, 0, 290, 32, sjis("太字"));
  add(290, 0, 356, 32, sjis("適用終了"));
  if (pageCount() > 1) {
    add(356, 0, 374, 32, sjis("まえ"));
    add(374, 0, 400, 32, sjis("つぎ"));
  }
  for (int i = 0; i < kNamesPerPage; ++i) {
    const int n = f.page * kNamesPerPage + i;
    if (n >= fontCount()) break;
    const int x = i / 16 * 200, y = i % 16 * 20 + 32;
    add(x, y, std::min(x + 200, f.width), y + 20, f.fonts[n]);
  }
}

void fontPageHover() {
  FontPage& f = fp();
  int h = hoverAt(gEngine.mouseX, gEngine.mouseY);
  // Redrawing makes a new texture, so it is skipped while the pointer stays on the same item.
  if (h == f.hovered) return;
  f.hovered = h;
  drawPanel();
}

void fontPagePress(int bits) {
  FontPage& f = fp();
  // The right button cancels. The font name needs no restoring, because a chosen name reaches the
  // settings only through kApply.
  if (bits & 2) {
    gGlyphs.font.bold = f.keptBold;
    gGlyphs.font.adjust = f.keptAdjust;
    gGlyphs.font.yAdjust = f.keptYAdjust;
    closeFontPage();
    return;
  }
  if (!(bits & 1)) return;
  int h = hoverAt(gEngine.mouseX, gEngine.mouseY);
  if (h >= 0 && h < kNamesPerPage) {
    f.chosen = f.page * kNamesPerPage + h;
  } else if (h == kPrevious) {
    // The page count is added first so that page 0 wraps to the last: with 3 pages, (0 + 3 - 1) %
    // 3 = 2.
    f.page = (f.page + pageCount() - 1) % pageCount();
  } else if (h == kNext) {
    f.page = (f.page + 1) % pageCount();
  } else if (h == kBold) {
    gGlyphs.font.bold = gGlyphs.font.bold ? 0 : 1;
  } else if (h == kApply) {
    // Starts from the live settings, so the bold switch is carried along, and the name stays as it
    // was when nothing in the list is chosen. The settings go in before the atlas is built from
    // them, and the page textures are remade last.
    FontSettings font = gGlyphs.font;
    if (f.chosen >= 0 && f.chosen < fontCount()) font.name = f.fonts[f.chosen];
    setGlyphFont(font);
    buildGlyphAtlas(userSettingsKey(), gConfig.registrySection);
    remakePageTextures();
    closeFontPage();
    return;
  }
  // Turning the page can put another name, or none, under a pointer that has not moved.
  f.hovered = hoverAt(gEngine.mouseX, gEngine.mouseY);
  drawPanel();
}

void drawFontPage() {
  FontPage& f = fp();
  if (!f.open) return;
  platDrawTexture(gScreen.offsetX + f.x, gScreen.offsetY + f.y, f.texture, true);
}

void closeFontPage() {
  freePanel();
  fp() = FontPage();
}
