// Message lines from scripts: tags, unclosed brackets, lone lead bytes and layout values must
// never crash the layout, the reveal, the event walk or the backlog hand-off.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/engine_state.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "system/backlog.h"
#include "text/glyph_atlas.h"
#include "text/message.h"

// fontconfig keeps its parsed configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGraphicsMode(160, 120);
    platStart();
    FontSettings f;
    f.name = kFontGothic;
    f.size = 8;
    setGlyphFont(f);  // blank slots: every byte still goes through the layout
    return true;
  }();
  (void)ready;
  if (size < 4 || size > 512) return 0;
  setSysVar(1, 1);
  setSysVar(190, data[0] % 40);        // characters per line, 0 included
  setSysVar(191, data[1] % 8);         // lines per page
  setSysVar(192, (int8_t)data[2]);     // column width, negative included
  setSysVar(193, (int8_t)data[3]);
  setSettingVar(58, data[0]);
  gEngine.skipMode = data[1] & 1;
  std::string text((const char*)data + 4, size - 4);
  size_t cut = text.find('\n');
  addMessageLine(text.substr(0, cut));
  if (cut != std::string::npos) addMessageLine(text.substr(cut + 1));
  // A frame of the page: the reveal moves on, the page is drawn, the scene events it reached act.
  auto pageFrame = [](int opacity) {
    revealPage();
    drawPage(opacity);
    applyPageEffects();
  };
  for (int k = 0; k < 8; ++k) pageFrame(255);
  completeTyping();
  shortenCharacterDelay();
  pageFrame(128);
  finishMessage();
  clearPage();
  if (gBacklog.texts.size() > 300) std::abort();
  return 0;
}
