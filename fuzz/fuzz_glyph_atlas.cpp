// The glyph atlas file (_FONTSET.ZLT) on arbitrary bytes: the input is the start of its slots, the
// rest zero-filled, behind the header the font asks for; the loaded slots are then drawn from. A
// file whose header or size does not match is rebuilt, which renders every glyph (a second a time
// here): that check is only two bytes, a name and a size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "scratch.h"
#include "text/glyph_atlas.h"
#include "text/string_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int picture = [] {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetSettingsRoot(fuzzScratchFolder() + "/settings");
    FontSettings f;
    f.name = "zolt fuzz: no such face";
    f.size = 1;  // the smallest atlas: 9264 slots of 13 x 23 x 2 bytes
    setGlyphFont(f);
    return platPictureCreate(64, 24);
  }();
  std::string file(kAtlasHeaderSize + gGlyphs.slots.size(), '\0');
  std::memcpy(&file[kAtlasHeaderSize], data, std::min(size, gGlyphs.slots.size()));
  {
    std::string header(kAtlasHeaderSize, '\0');
    header[0] = (char)gGlyphs.cellWidth;
    header[1] = (char)gGlyphs.cellHeight;
    std::memcpy(&header[2], gGlyphs.font.name.data(), std::min(gGlyphs.font.name.size(), (size_t)kAtlasNameSize));
    file.replace(0, kAtlasHeaderSize, header);
  }
  platSetGameFolder(fuzzScratchFolder());
  fuzzScratchFile(kAtlasFile, file.data(), file.size());
  loadGlyphAtlas("zolt-fuzz", "atlas");
  std::string text = "Ab\x82\xa0\x88\x9f";
  drawStringToPicture(text, 1, 1, 0xFFFFFF, 16, picture);
  platSetGameFolder(".");
  return 0;
}
