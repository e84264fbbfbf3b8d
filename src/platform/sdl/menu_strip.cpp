// The window menu strip: item texts are Shift-JIS, drawn with FreeType from a Japanese sans face
// that fontconfig finds. Drawn into small pictures of our own and uploaded only when they change.
#include "platform/sdl/menu_strip.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>

#include "platform/sdl/sdl_state.h"

namespace {

constexpr int kFontPixels = 13;
// Padding counts once on each side, so a strip item is its text width plus 16 and a drop-down is
// its widest row's text plus 24.
constexpr int kItemPadding = 8;
constexpr int kDropPadding = 12;
// Colours are 0xAARRGGBB, the layout of the ARGB8888 textures that upload makes; the top byte FF
// keeps each pixel opaque.
constexpr uint32_t kStripColour = 0xFFF0F0F0;
constexpr uint32_t kStripLine = 0xFFD8D8D8;
constexpr uint32_t kHoverColour = 0xFFCCE4F7;
constexpr uint32_t kDropColour = 0xFFF9F9F9;
constexpr uint32_t kDropBorder = 0xFF999999;
constexpr uint32_t kTextColour = 0xFF000000;
constexpr uint32_t kDisabledColour = 0xFF8D8D8D;

// Ranges are half-open: from belongs to the item and to does not, so neighbours that share an edge
// never both claim a press.
struct Slot {
  // Index into gPlat.menu, good only until the menu changes; layout rebuilds the slots before they
  // are used.
  int item;
  int from, to;  // x range of a strip item, y range of a drop-down row (window pixels)
};

struct Strip {
  bool fontTried = false;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // Keyed by the Shift-JIS text. Entries stay right because face and size are settled before the
  // first one is measured and change only when menuStripShutdown resets everything.
  std::map<std::string, int> widths;  // text width cache

  int hover = -1;  // item under the pointer
  int open = -1;   // top-level item whose drop-down is shown
  std::vector<Slot> slots;
  std::vector<Slot> rows;
  int dropX = 0, dropWidth = 0, dropHeight = 0;

  SDL_Texture* stripTexture = nullptr;
  int stripTextureWidth = 0;
  SDL_Texture* dropTexture = nullptr;
  int dropTextureWidth = 0, dropTextureHeight = 0;
  std::string drawn;  // signature of what the textures show
} st;

// Tries once and remembers the attempt even when it fails, so a system without a usable font is
// not searched again for each text. On failure st.face stays null and callers must cope with that.
void loadFont() {
  if (st.fontTried) return;
  st.fontTried = true;
  if (FT_Init_FreeType(&st.library) != 0) {
    st.library = nullptr;
    return;
  }
  if (!FcInit()) return;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
  if (!pattern) return;
  // Both substitutions have to be applied to the pattern before FcFontMatch, which then returns
  // the closest installed font, not necessarily the one named.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    // A font collection holds several faces in one file; the index picks the matched one and stays
    // 0 if the pattern has none.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (FT_New_Face(st.library, reinterpret_cast<const char*>(file), index, &st.face) != 0) st.face = nullptr;
    else FT_Set_Pixel_Sizes(st.face, 0, kFontPixels);
  }
  // The file string belongs to match, so the pattern is released only after FreeType has opened
  // the face.
  FcPatternDestroy(match);
}

std::u32string codepoints(const std::string& cp932) { return utf8ToCodepoints(platCp932ToUtf8(cp932)); }

int textWidth(const std::string& text) {
  auto it = st.widths.find(text);
  if (it != st.widths.end()) return it->second;
  loadFont();
  int width = 0;
  for (char32_t cp : codepoints(text)) {
    // Advances are in 1/64 pixel, so 832 >> 6 gives 13. Without a face or glyph the width is
    // estimated: 6 pixels for an ASCII character, 13 for any other.
    if (st.face && FT_Load_Char(st.face, cp, FT_LOAD_DEFAULT) == 0) width += (int)(st.face->glyph->advance.x >> 6);
    else width += cp < 0x80 ? kFontPixels / 2 : kFontPixels;
  }
  st.widths[text] = width;
  return width;
}

bool topLevel(const MenuItem& m) { return m.used && m.parent == -1; }

bool hasChildren(int item) {
  for (const MenuItem& m : gPlat.menu)
    if (m.used && m.parent == item) return true;
  return false;
}

// Rebuilds strip slots and drop-down rows from the current menu. With text widths 26 and 40 the
// strip items cover 2 to 44 and 44 to 100. It also closes a drop-down that can no longer be shown,
// so st.open may change here.
void layout() {
  st.slots.clear();
  int x = 2;
  for (size_t i = 0; i < gPlat.menu.size(); ++i) {
    if (!topLevel(gPlat.menu[i])) continue;
    int w = textWidth(gPlat.menu[i].text) + 2 * kItemPadding;
    st.slots.push_back({(int)i, x, x + w});
    x += w;
  }
  st.rows.clear();
  st.dropWidth = st.dropHeight = 0;
  // The open item may have been removed or moved under a parent since the last call; the index is
  // checked before it is used.
  if (st.open < 0 || st.open >= (int)gPlat.menu.size() || !topLevel(gPlat.menu[st.open])) {
    st.open = -1;
    return;
  }
  for (const Slot& s : st.slots)
    if (s.item == st.open) st.dropX = s.from;
  int y = kMenuStripHeight;
  for (size_t i = 0; i < gPlat.menu.size(); ++i) {
    const MenuItem& m = gPlat.menu[i];
    if (!m.used || m.parent != st.open) continue;
    st.dropWidth = std::max(st.dropWidth, textWidth(m.text) + 2 * kDropPadding);
    st.rows.push_back({(int)i, y, y + kMenuStripHeight});
    y += kMenuStripHeight;
  }
  if (st.rows.empty()) st.open = -1;
  else st.dropHeight = y - kMenuStripHeight + 2;
}

// Holds what the pictures depend on: width, hover, open item, and each entry's state, parent and
// text. Anything new that affects the drawing must be added here, or a change to it will not cause
// a redraw.
std::string signature(int windowWidth) {
  std::string s = std::to_string(windowWidth) + "/" + std::to_string(st.hover) + "/" + std::to_string(st.open);
  for (const MenuItem& m : gPlat.menu) {
    s += m.used ? (m.enabled ? 'E' : 'D') : 'U';
    s += std::to_string(m.parent);
    s += ':';
    s += m.text;
    s += '\n';
  }
  return s;
}

// A picture of our own, drawn to and then uploaded.
struct Canvas {
  int width, height;
  std::vector<uint32_t> px;
  Canvas(int w, int h, uint32_t colour) : width(w), height(h), px((size_t)w * h, colour) {}
  void fill(int x0, int y0, int x1, int y1, uint32_t colour) {
    // Clamping lets callers pass rectangles that reach past the canvas; one wholly outside becomes
    // empty and draws nothing.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width), y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) px[(size_t)y * width + x] = colour;
  }
  // Mixes each colour channel by the glyph's coverage: black over F0 at alpha 128 gives 240 - 120
  // = 120, and alpha 255 gives the text colour exactly. Pixels outside are dropped, since glyphs
  // may overhang the canvas.
  void blend(int x, int y, uint32_t colour, int alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
    uint32_t& d = px[(size_t)y * width + x];
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
      int bg = (d >> shift) & 0xFF, fg = (colour >> shift) & 0xFF;
      out |= (uint32_t)(bg + (fg - bg) * alpha / 255) << shift;
    }
    d = out;
  }
};

void drawText(Canvas& c, int x, int top, int height, const std::string& text, uint32_t colour) {
  loadFont();
  // Without a face the items still get their estimated widths and can be pressed, but show no
  // text.
  if (!st.face) return;
  int ascender = (int)(st.face->size->metrics.ascender >> 6);
  int descender = (int)(st.face->size->metrics.descender >> 6);
  // Centres the line in the given height. The descender is negative: with height 19, ascender 11
  // and descender -3, the baseline is top + 2 + 11.
  int baseline = top + (height - (ascender - descender)) / 2 + ascender;
  for (char32_t cp : codepoints(text)) {
    if (FT_Load_Char(st.face, cp, FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot g = st.face->glyph;
    const FT_Bitmap& b = g->bitmap;
    // Only 8-bit coverage bitmaps can be blended; a glyph in another format is left out but still
    // moves the pen.
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (unsigned row = 0; row < b.rows; ++row)
        for (unsigned col = 0; col < b.width; ++col)
          c.blend(x + g->bitmap_left + (int)col, baseline - g->bitmap_top + (int)row, colour,
                  b.buffer[(size_t)row * b.pitch + col]);
    }
    x += (int)(g->advance.x >> 6);
  }
}

// Uploads a canvas into a texture of its size, making the texture when the size changed.
void upload(SDL_Renderer* r, SDL_Texture*& tex, int& texW, int& texH, const Canvas& c) {
  // A texture's size is fixed when it is made, so another size needs a new one.
  if (tex && (texW != c.width || texH != c.height)) {
    SDL_DestroyTexture(tex);
    tex = nullptr;
  }
  if (!tex) {
    tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.width, c.height);
    texW = c.width;
    texH = c.height;
  }
  if (tex) SDL_UpdateTexture(tex, nullptr, c.px.data(), c.width * 4);
}

void render(SDL_Renderer* r, int windowWidth) {
  // Must come first: it sets the slots, the drop-down's size and whether st.open still stands.
  layout();
  Canvas strip(std::max(windowWidth, 1), kMenuStripHeight, kStripColour);
  strip.fill(0, kMenuStripHeight - 1, strip.width, kMenuStripHeight, kStripLine);
  for (const Slot& s : st.slots) {
    const MenuItem& m = gPlat.menu[s.item];
    if ((s.item == st.hover || s.item == st.open) && m.enabled) strip.fill(s.from, 0, s.to, kMenuStripHeight - 1, kHoverColour);
    drawText(strip, s.from + kItemPadding, 0, kMenuStripHeight - 1, m.text, m.enabled ? kTextColour : kDisabledColour);
  }
  int unusedHeight = 0;
  upload(r, st.stripTexture, st.stripTextureWidth, unusedHeight, strip);
  if (st.open >= 0) {
    // The canvas starts in the border colour and the fill leaves its outermost pixels alone, which
    // makes the frame.
    Canvas drop(st.dropWidth, st.dropHeight, kDropBorder);
    drop.fill(1, 1, drop.width - 1, drop.height - 1, kDropColour);
    for (const Slot& row : st.rows) {
      const MenuItem& m = gPlat.menu[row.item];
      // Rows are in window coordinates; this moves them into the drop-down's own picture, below
      // its top border line.
      int y = row.from - kMenuStripHeight + 1;
      if (row.item == st.hover && m.enabled) drop.fill(1, y, drop.width - 1, y + kMenuStripHeight, kHoverColour);
      drawText(drop, kDropPadding, y, kMenuStripHeight, m.text, m.enabled ? kTextColour : kDisabledColour);
    }
    upload(r, st.dropTexture, st.dropTextureWidth, st.dropTextureHeight, drop);
  }
}

int itemAt(int x, int y) {
  // Lays out afresh, so the hit test follows the menu as it is now and not as last drawn.
  layout();
  if (st.open >= 0 && x >= st.dropX && x < st.dropX + st.dropWidth)
    for (const Slot& row : st.rows)
      if (y >= row.from && y < row.to) return row.item;
  if (y >= 0 && y < kMenuStripHeight)
    for (const Slot& s : st.slots)
      if (x >= s.from && x < s.to) return s.item;
  return -1;
}

}  // namespace

int menuStripHeight() {
  if (!gPlat.windowed) return 0;
  for (const MenuItem& m : gPlat.menu)
    if (topLevel(m)) return kMenuStripHeight;
  return 0;
}

bool menuStripChanged(int windowWidth) { return signature(windowWidth) != st.drawn; }

void menuStripDraw(SDL_Renderer* r, int windowWidth, double ratio) {
  if (menuStripHeight() == 0) {
    // Forgets the open item, so a drop-down does not reappear by itself when the strip comes back.
    st.open = st.hover = -1;
    return;
  }
  std::string sig = signature(windowWidth);
  if (sig != st.drawn || !st.stripTexture) {
    render(r, windowWidth);
    st.drawn = sig;
  }
  if (st.stripTexture) {
    // Adding 0.5 rounds to the nearest output pixel: at ratio 1.33 the 20 pixel strip becomes 27
    // high.
    SDL_Rect dst{0, 0, (int)(st.stripTextureWidth * ratio + 0.5), (int)(kMenuStripHeight * ratio + 0.5)};
    SDL_RenderCopy(r, st.stripTexture, nullptr, &dst);
  }
  // The texture outlives a closed drop-down, so st.open decides whether it is shown.
  if (st.open >= 0 && st.dropTexture) {
    SDL_Rect dst{(int)(st.dropX * ratio + 0.5), (int)(kMenuStripHeight * ratio + 0.5),
                 (int)(st.dropTextureWidth * ratio + 0.5), (int)(st.dropTextureHeight * ratio + 0.5)};
    SDL_RenderCopy(r, st.dropTexture, nullptr, &dst);
  }
}

bool menuStripPress(int x, int y) {
  if (menuStripHeight() == 0) return false;
  // Read before itemAt, whose layout may close the drop-down; the press is then still kept from
  // the game.
  bool wasOpen = st.open >= 0;
  int item = itemAt(x, y);
  MenuItem* m = item >= 0 ? &gPlat.menu[item] : nullptr;
  if (wasOpen) {
    // An open drop-down is modal: the press chooses in it or closes it, and the game never sees it.
    if (m && m->enabled && m->parent != -1) m->selected = true;
    else if (m && m->parent == -1 && item != st.open && m->enabled && hasChildren(item)) {
      // Pressing another enabled heading with children switches straight to its drop-down.
      st.open = item;
      return true;
    }
    // Every other press closes it, including one on a disabled row, on the open heading or outside
    // the menu.
    st.open = -1;
    return true;
  }
  if (!m || !m->enabled) return false;
  if (hasChildren(item)) st.open = item;
  else m->selected = true;
  return false;  // the game still sees the press, above its picture
}

void menuStripHover(int x, int y) { st.hover = menuStripHeight() ? itemAt(x, y) : -1; }

void menuStripFreeTextures() {
  if (st.stripTexture) SDL_DestroyTexture(st.stripTexture);
  if (st.dropTexture) SDL_DestroyTexture(st.dropTexture);
  st.stripTexture = st.dropTexture = nullptr;
  // A signature is never empty, so clearing this makes menuStripChanged report true and the next
  // draw rebuild the textures.
  st.drawn.clear();
}

void menuStripShutdown() {
  menuStripFreeTextures();
  // The face goes before the library, because FT_Done_FreeType destroys the faces that are left.
  if (st.face) FT_Done_Face(st.face);
  if (st.library) FT_Done_FreeType(st.library);
  // Also clears fontTried and the width cache, so a later start loads the font and measures again.
  st = Strip();
}
