// The message font and its glyph atlas: every Shift-JIS character rendered once into a
// brightness plane and an outline-alpha plane, kept in memory and in "_FONTSET.ZLT".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int kGlyphSlotCount = 9264;
constexpr int kAtlasHeaderSize = 128;
constexpr int kAtlasNameSize = 120;
constexpr int kKanaFirst = 0x829F;
constexpr int kKanaCount = 83;  // 0x829F..0x82F1
extern const char* const kAtlasFile;     // "_FONTSET.ZLT"
extern const char* const kFontMincho;    // "ＭＳ 明朝"
extern const char* const kFontGothic;    // "ＭＳ ゴシック"
extern const char* const kFontMeiryo;    // "メイリオ"
constexpr int kHeartCode = 0x819F;  // ◆, drawn with the heart picture when that is on

struct FontSettings {
  std::string name;   // CP932 (FONT_NAME, or the default font)
  int size = 0;       // F: the configuration's font size + FONT_ADJ
  int bold = 0;       // FONT_BOLD
  int adjust = 0;     // FONT_ADJ
  int yAdjust = 0;    // FONT_Y_ADJ
  int primitive = 0;  // FONT_PRIMITIVE: no anti-aliasing
};

// The atlas's slot bytes: memory of its own, whose zeroed pages the system gives as they are
// first written, or "_FONTSET.ZLT" mapped in place, whose pages are read as they are first used
// (a slot rendered again is copied then, the file is never written through it), or, while the
// atlas is built, the new file itself, written through its mapping.
class AtlasSlots {
 public:
  AtlasSlots() = default;
  AtlasSlots(const AtlasSlots&) = delete;
  AtlasSlots& operator=(const AtlasSlots&) = delete;
  AtlasSlots(AtlasSlots&& other) noexcept { take(other); }
  AtlasSlots& operator=(AtlasSlots&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~AtlasSlots() { release(); }

  // n zero bytes of its own (value must be 0).
  void assign(size_t n, uint8_t value);
  // The bytes at offset of a mapping made by platMapFile, n of them; the mapping is unmapped
  // with the slots.
  void adoptMapping(int mapping, uint8_t* base, size_t offset, size_t n);
  void release();
  bool mapped() const { return mapping_ >= 0; }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  uint8_t& operator[](size_t i) { return data_[i]; }
  uint8_t operator[](size_t i) const { return data_[i]; }
  uint8_t* begin() { return data_; }
  uint8_t* end() { return data_ + size_; }
  const uint8_t* begin() const { return data_; }
  const uint8_t* end() const { return data_ + size_; }

 private:
  void take(AtlasSlots& other) {
    data_ = other.data_;
    size_ = other.size_;
    mapping_ = other.mapping_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.mapping_ = -1;
  }
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  int mapping_ = -1;  // -1: data_ is ours (calloc)
};

struct GlyphAtlas {
  FontSettings font;
  int cellWidth = 0, cellHeight = 0;  // CW0 = F + 12, CH0 = F + 22
  int slotSize = 0;                   // CW0 x CH0 x 2
  int fontHandle = -1;                // the platform font at size F
  int ascent = 0;
  AtlasSlots slots;                   // kGlyphSlotCount slots: plane A then plane B
  int fileMapping = -1;               // a new "_FONTSET.ZLT" being flushed and named
  int fileResult = 0;                 // how the last one went: 0 written

  // Sized glyphs (large text, ruby): the last one rendered.
  int sizedFont = -1, sizedFontSize = 0;
  int sizedWidth = 0, sizedHeight = 0;  // (s + 12) x (s + 20)
  std::vector<uint8_t> sized;           // plane A then plane B

  // Picture characters, given by their owners: the heart (-1 when the option is off) and GAIJI.
  int heartPicture = -1;
  std::vector<std::pair<int, int>> gaiji;  // (code, picture)

  int kanaTextures[kKanaCount];
  GlyphAtlas() { for (int& t : kanaTextures) t = -1; }
};

extern GlyphAtlas gGlyphs;

// Atlas slot of a Shift-JIS code (below 256 a single byte, else lead << 8 | trail); -1 when the
// code has no slot.
int glyphSlot(int code);
// Reads one character of a CP932 text at i: its code and byte length (a lead byte at the end
// stands alone). 0 at the end of the text.
int nextCharacter(const std::string& text, size_t i, int* code);
// The default font name: Mincho for choice 0, Gothic for 1, Meiryo when allowed and installed.
std::string defaultFontName(int fontChoice, bool allowMeiryo, const std::vector<std::string>& installed);
// The font settings stored under the game's key; an empty FONT_NAME takes the default name.
FontSettings readFontSettings(const std::string& key, const std::string& section, int configSize,
                              const std::string& defaultName);
// One outline filter pass over a w x h plane with factor k; border pixels of dst are left alone.
void outlineFilter(const uint8_t* src, uint8_t* dst, int w, int h, int k);
// Makes plane B (the four passes) from plane A of a two-plane w x h cell.
void makeOutlinePlane(uint8_t* planes, int w, int h);

// Takes the font: opens it at size F, sets the cell and clears the atlas. 0 success, 1 when no
// face could be opened (glyphs then stay blank).
int setGlyphFont(const FontSettings& font);
// Renders one glyph: size 0 into its atlas slot, size s > 0 into gGlyphs.sized. 0 success,
// 1 when the code has no slot or the size is out of range (the glyph stays blank).
int renderGlyph(int code, int size);
// Renders every glyph into a new "_FONTSET.ZLT" and writes the font settings; the file is
// flushed and named after the return, while the game goes on (glyphAtlasWritten waits for it).
// 0 success, 1 when no face was opened or the file could not even be made (the atlas is then in
// memory only).
int buildGlyphAtlas(const std::string& key, const std::string& section);
// Waits for the atlas file of the last build: 0 when it is written (or none was pending and the
// last one was), 1 when it could not be (no partial file is left; the atlas stays readable).
int glyphAtlasWritten();
// Loads a matching "_FONTSET.ZLT" (cell size and font name), otherwise builds it. 0 success,
// 1 as buildGlyphAtlas fails.
int loadGlyphAtlas(const std::string& key, const std::string& section);
// A texture of a two-plane cell: (A, A, A) with alpha B; -1 on failure.
int makeGlyphTexture(const uint8_t* planes, int w, int h);
// (Re)creates the 83 prepared hiragana textures from the atlas; 0 success.
int makeKanaTextures();
// The prepared texture of a hiragana code, -1 for any other code.
int kanaTexture(int code);
// Frees fonts, textures and planes (pictures of picture characters stay with their owners).
void freeGlyphAtlas();
