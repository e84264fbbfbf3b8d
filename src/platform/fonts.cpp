// Fonts: fontconfig finds the faces, FreeType renders the glyphs as 65 grey levels.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

struct FontSlot {
  bool used = false;
  FT_Face face = nullptr;
  bool emboldenOutline = false;
  int ascent = 0;
};

FT_Library gLibrary = nullptr;
std::vector<FontSlot> gFonts;

// The engine's default names (CP932) and the faces that stand in for them.
const char kMincho[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";             // ＭＳ 明朝
const char kGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック

// Both libraries keep their state until the process ends; it is handed back at exit so that
// leak checkers see a clean run.
void releaseFontLibraries() {
  for (FontSlot& f : gFonts)
    if (f.used) FT_Done_Face(f.face);
  gFonts.clear();
  if (gLibrary) FT_Done_FreeType(gLibrary);
  gLibrary = nullptr;
  FcFini();
}

bool gExitHandler = false;

void releaseAtExit() {
  if (!gExitHandler) std::atexit(releaseFontLibraries);
  gExitHandler = true;
}

bool startFontconfig() {
  releaseAtExit();
  return FcInit() == FcTrue;
}

bool startFreetype() {
  releaseAtExit();
  if (gLibrary) return true;
  return FT_Init_FreeType(&gLibrary) == 0;
}

// True when the CP932 text holds a double-byte character.
bool hasDoubleByte(const std::string& s) {
  for (unsigned char c : s)
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) return true;
  return false;
}

// Family names (UTF-8) of the fonts matching the pattern text.
std::vector<std::string> listFamilies(const char* patternText) {
  std::vector<std::string> out;
  if (!startFontconfig()) return out;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(patternText));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
        out.emplace_back(reinterpret_cast<const char*>(family));
    }
    FcFontSetDestroy(set);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return out;
}

bool familyListed(const std::string& utf8) {
  for (const std::string& f : listFamilies(":lang=ja"))
    if (f == utf8) return true;
  return false;
}

bool coversKana(FcPattern* font) {
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
  return FcCharSetHasChar(chars, 0x3042) == FcTrue;
}

// The best face for the families (first preferred), Japanese text required. File and index.
bool matchFace(const std::vector<std::string>& families, bool bold, std::string& file, int& index) {
  if (!startFontconfig()) return false;
  FcPattern* pattern = FcPatternCreate();
  for (const std::string& f : families)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &result);
  bool ok = false;
  if (font && coversKana(font)) {
    FcChar8* path = nullptr;
    int idx = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch) {
      FcPatternGetInteger(font, FC_INDEX, 0, &idx);
      file = reinterpret_cast<const char*>(path);
      index = idx;
      ok = true;
    }
  }
  if (font) FcPatternDestroy(font);
  FcPatternDestroy(pattern);
  return ok;
}

std::vector<std::string> minchoFamilies() { return {"IPAMincho", "IPA明朝", "serif"}; }
std::vector<std::string> gothicFamilies() { return {"IPAGothic", "IPAゴシック", "sans-serif"}; }

// Families to ask fontconfig for a name: the stand-ins for the default names, else the name
// itself with the sans face behind it.
std::vector<std::string> familiesFor(const std::string& name) {
  if (name == kMincho) return minchoFamilies();
  if (name == kGothic) return gothicFamilies();
  std::vector<std::string> f = {platCp932ToUtf8(name)};
  for (const std::string& g : gothicFamilies()) f.push_back(g);
  return f;
}

FontSlot* fontAt(int font) {
  if (font < 0 || font >= (int)gFonts.size() || !gFonts[font].used) return nullptr;
  return &gFonts[font];
}

// A Shift-JIS code to its Unicode character; 0 when it has none.
uint32_t toUnicode(int code) {
  static iconv_t cd = (iconv_t)-1;
  if (cd == (iconv_t)-1) cd = iconv_open("UTF-32LE", "CP932");
  if (cd == (iconv_t)-1) return 0;
  char in[2];
  size_t inLen = 0;
  if (code < 0 || code > 0xFFFF) return 0;
  if (code < 256) {
    in[inLen++] = (char)code;
  } else {
    in[inLen++] = (char)(code >> 8);
    in[inLen++] = (char)(code & 0xFF);
  }
  uint32_t out[2] = {0, 0};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t r = iconv(cd, &inPtr, &inLen, &outPtr, &outLeft);
  if (r == (size_t)-1 || inLen != 0 || outLeft != sizeof out - 4) return 0;
  return out[0];
}

}  // namespace

std::vector<std::string> platListJapaneseFonts() {
  std::vector<std::string> out;
  for (const std::string& utf8 : listFamilies(":lang=ja")) {
    std::string name = platUtf8ToCp932(utf8);
    if (name.empty() || name[0] == '@' || !hasDoubleByte(name)) continue;
    out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool platFontInstalled(const std::string& name) {
  std::string file;
  int index = 0;
  if (name == kMincho) return matchFace(minchoFamilies(), false, file, index);
  if (name == kGothic) return matchFace(gothicFamilies(), false, file, index);
  // Any other name, Meiryo included (it changes the layout), counts only as itself: a stand-in
  // that fontconfig would substitute does not.
  return familyListed(platCp932ToUtf8(name));
}

int platFontOpen(const std::string& name, int pixelSize, bool bold) {
  if (pixelSize <= 0 || pixelSize > 1000 || !startFreetype()) return -1;
  std::string file;
  int index = 0;
  if (!matchFace(familiesFor(name), bold, file, index)) return -1;
  FT_Face face = nullptr;
  if (FT_New_Face(gLibrary, file.c_str(), index, &face) != 0) return -1;
  if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixelSize) != 0) {
    FT_Done_Face(face);
    return -1;
  }
  FontSlot slot;
  slot.used = true;
  slot.face = face;
  slot.emboldenOutline = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  slot.ascent = (int)(face->size->metrics.ascender >> 6);
  for (size_t i = 0; i < gFonts.size(); ++i)
    if (!gFonts[i].used) {
      gFonts[i] = slot;
      return (int)i;
    }
  gFonts.push_back(slot);
  return (int)gFonts.size() - 1;
}

void platFontClose(int font) {
  FontSlot* f = fontAt(font);
  if (!f) return;
  FT_Done_Face(f->face);
  *f = FontSlot();
}

int platFontAscent(int font) {
  FontSlot* f = fontAt(font);
  return f ? f->ascent : 0;
}

int platFontRenderGlyph(int font, int code, bool primitive, PlatGlyph& out) {
  out = PlatGlyph();
  FontSlot* f = fontAt(font);
  if (!f) return -1;
  uint32_t ch = toUnicode(code);
  if (ch == 0) return 1;
  FT_UInt index = FT_Get_Char_Index(f->face, ch);
  if (index == 0) return 1;
  FT_Int32 flags = primitive ? (FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) : (FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP);
  if (FT_Load_Glyph(f->face, index, flags) != 0) return 1;
  FT_GlyphSlot g = f->face->glyph;
  if (f->emboldenOutline && g->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The strength FreeType's own synthetic bold uses: a 24th of the em.
    FT_Pos strength = FT_MulFix(f->face->units_per_EM, f->face->size->metrics.y_scale) / 24;
    FT_Outline_Embolden(&g->outline, strength);
  }
  if (FT_Render_Glyph(g, primitive ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return 1;
  const FT_Bitmap& bm = g->bitmap;
  out.advance = (int)(g->advance.x >> 6);
  out.originX = g->bitmap_left;
  out.originY = g->bitmap_top;
  if (bm.width == 0 || bm.rows == 0 || !bm.buffer) return 0;
  out.width = (int)bm.width;
  out.height = (int)bm.rows;
  out.pitch = (out.width + 3) & ~3;
  out.levels.assign((size_t)out.pitch * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* row = bm.buffer + (ptrdiff_t)y * bm.pitch;
    uint8_t* dst = out.levels.data() + (size_t)y * out.pitch;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < out.width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 64 : 0;
    } else {
      // 256 grey steps onto the 65 levels the atlas rule expects.
      for (int x = 0; x < out.width; ++x) dst[x] = (uint8_t)((row[x] * 64 + 127) / 255);
    }
  }
  return 0;
}
