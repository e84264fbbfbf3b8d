// Texts from scripts drawn into pictures: tags, lone lead bytes and edges must stay inside the
// picture and the atlas.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "text/glyph_atlas.h"
#include "text/string_drawing.h"
#include "text/system_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int picture = [] {
    FontSettings f;
    f.name = kFontGothic;
    f.size = 8;
    setGlyphFont(f);  // blank slots: the walk and the combining still run over every byte
    gSystemFont.coverage.assign((size_t)kSystemFontCells * kSystemFontCell * kSystemFontCell, 1);
    return platPictureCreate(64, 24);
  }();
  if (size < 2 || size > 256) return 0;
  int x = (int8_t)data[0], column = data[1] % 64;
  std::string text((const char*)data + 2, size - 2);
  int length = visibleLength(text);
  if (length < 0 || length > (int)text.size()) std::abort();
  drawStringToPicture(text, x, x / 2, 0xFFFFFF, column, picture);
  drawCentredString(text, x, column, 0xFFFFFF, picture);
  drawSystemText(text, x, x / 3, picture, 0xFFFFFFFF, column * 8);
  if (size < 16) drawLargeString(text, x, 0, column, 0xFFFFFF, picture);
  return 0;
}
