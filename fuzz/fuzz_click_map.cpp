// "_MAP" definitions from a game: any lines, any numbers, missing pictures and parts, and the
// regions drawn, hovered and decided must stay inside every picture and list.
#include <cstdint>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "base/variables.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "platform/platform.h"
#include "script/choice_cases.h"
#include "script/interpreter.h"
#include "text/choices.h"

namespace {

// Puts the picture straight into the next cache slot under its name, so no image file is needed.
// The slot keeps the handle, which must not be freed here.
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

// The first three bytes set the choice count, the visible cases and system variable 22; the rest
// is the definition's text. Engine state outlives a call, so each run sets its inputs and leaves
// the map at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    platSetGraphicsMode(160, 120);
    gEngine.screenWidth = 160;
    gEngine.screenHeight = 120;
    seed("B", 160, 120);
    seed("H", 100, 50);
    seed("P", 7, 5);
    return true;
  }();
  (void)ready;
  if (size < 3 || size > 2048) return 0;
  gScript.blockDepth = 1;
  gScript.choiceCount[1] = data[0] % 31;
  for (int k = 0; k < kCaseLimit; ++k) {
    // The eight bits repeat over the cases: 0x05 shows cases 0, 2, 8, 10 and so on.
    gScript.caseVisible[k] = (data[1] >> (k % 8)) & 1;
    gScript.choicePos[1][k] = 10 + k;
  }
  setSysVar(22, data[2] % 6);
  std::vector<std::string> lines = {":M"};
  std::string text((const char*)data + 3, size - 3);
  // The <= keeps a last empty line: "a\n" gives "a" and "", and empty text gives one empty line.
  for (size_t at = 0; at <= text.size();) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  showClickMap(lines, "M", offeredCases());
  for (int f = 0; f < 24 && gEngine.gameMode == 3; ++f) {
    // Frame 0 points at -5,-5, off the screen, and frame 9 at 158,72, near the right edge.
    gEngine.mouseX = (f * 37) % 170 - 5;
    gEngine.mouseY = (f * 23) % 130 - 5;
    updateChoiceHover();
    // A decision may leave mode 3; the frame is still drawn before the loop condition notices.
    if (f == 5) decideChoice(1);
    if (f == 20) decideChoice(2);
    platClearBackBuffer();
    drawClickMap();
  }
  // Needed when the map is still up after the last frame.
  if (gEngine.gameMode == 3) endClickMap();
  clearScene();  // the map handed its base picture to the background layer
  gEngine.gameMode = 1;
  return 0;
}
