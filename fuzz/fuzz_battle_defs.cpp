// "mapctrl" from a game: any lines, any numbers (zero maxima and delays, attack numbers past the
// tables, empty or long lists); the battle must run, draw and end without leaving its tables.
#include <cstdint>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "base/variables.h"
#include "game/battle.h"
#include "graphics/image_cache.h"
#include "graphics/objects.h"
#include "platform/platform.h"

// fontconfig keeps its parsed configuration for the life of the process (the name plates load a
// font in the first run that draws one).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

void seed(const char* name, int w, int h) {
  int p = platPictureCreate(w, h);
  platPictureFill(p, 0xFF808080);
  PictureCacheSlot& s = gPictureCache.slots[gPictureCache.count++];
  s.name = name;
  s.picture = p;
  s.width = w;
  s.height = h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    platSetGraphicsMode(1024, 768);
    gEngine.screenWidth = 1024;
    gEngine.screenHeight = 768;
    return true;
  }();
  (void)ready;
  if (size < 2 || size > 4096) return 0;
  // The battle start empties the picture cache: the pictures are seeded again each run.
  std::vector<std::string> lines = {":KARVEN"};
  std::string text((const char*)data + 2, size - 2);
  for (size_t at = 0; at <= text.size();) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  // The same lines serve as the common section and as the battle "F".
  std::vector<std::string> body(lines.begin() + 1, lines.end());
  lines.push_back(":F");
  lines.insert(lines.end(), body.begin(), body.end());
  gEngine.gameMode = 1;
  startBattle("F", lines);
  seed("BT_CHARGEGAUGE", 32, 100);
  seed("BTL_NUM", 20, 45);
  seed("BT_HP_L", 50, 10);
  seed("DAM_R", 10, 10);
  rebuildBattleTextures();
  for (int f = 0; f < 200 && gEngine.gameMode == 4; ++f) {
    gEngine.framesBehind = data[0] % 4;
    gEngine.frameCounter = f;
    gEngine.objectScriptState = 0;
    gBattle.hovered = (data[1] + f) % 7;
    if (f % 5 == 0) battlePressed(1);
    if (f % 7 == 0) battleReleased(1);
    advanceBattle();
    platClearBackBuffer();
    drawBattle();
    settleBattle();
  }
  endBattle();
  clearPictureCache();
  return 0;
}
