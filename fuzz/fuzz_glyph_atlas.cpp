// The glyph atlas file (_FONTSET.ZLT) on arbitrary bytes: the input is its header and the start
// of its slots, the rest zero-filled to the size the font asks for; an odd first byte makes the
// header match, so the loaded slots are then drawn from. A file that does not match is rebuilt
// (without a face, quickly: the font name is one no machine has).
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
  if (size == 0) return 0;
  std::string file(kAtlasHeaderSize + gGlyphs.slots.size(), '\0');
  std::memcpy(&file[0], data + 1, std::min(size - 1, file.size()));
  if (data[0] & 1) {
    std::string header(kAtlasHeaderSize, '\0');
    header[0] = (char)gGlyphs.cellWidth;
    header[1] = (char)gGlyphs.cellHeight;
    std::memcpy(&header[2], gGlyphs.font.name.data(), std::min(gGlyphs.font.name.size(), (size_t)kAtlasNameSize));
    file.replace(0, kAtlasHeaderSize, header);
  }
  // Half the time the file is cut, which the size check must catch.
  if (data[0] & 2) file.resize(file.size() / 2);
  platSetGameFolder(fuzzScratchFolder());
  fuzzScratchFile(kAtlasFile, file.data(), file.size());
  loadGlyphAtlas("zolt-fuzz", "atlas");
  std::string text = "Ab\x82\xa0\x88\x9f";
  drawStringToPicture(text, 1, 1, 0xFFFFFF, 16, picture);
  platSetGameFolder(".");
  return 0;
}
