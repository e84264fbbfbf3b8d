// Arbitrary text as manpu definitions: every label is started in a slot (some with catch-up),
// the machine runs for a bounded number of frames with fast-forwards between, and the slots are
// drawn now and then with small stand-in textures for their frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "graphics/objects.h"
#include "platform/platform.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

// The frames name pictures that do not exist here: give the first few a small texture of their
// own, so drawing has something to turn and project.
void standInFrames() {
  for (ManpuSlot& m : gManpus)
    for (size_t k = 0; k < m.frames.size() && k < 12; ++k) {
      ManpuFrame& f = m.frames[k];
      if (f.picture >= 0) continue;
      f.picture = platPictureCreate(6 + (int)k, 4);
      platPictureFill(f.picture, 0xFF80C040u);
      f.texture = platTextureFromPicture(f.picture);
      f.width = 6 + (int)k;
      f.height = 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platStart();
  platSetGraphicsMode(320, 240);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input((const char*)data, size);
  std::vector<std::string> lines = linesOf(input);
  resetEngineState();
  gEngine.gameMode = 1;
  setManpuDefinitions(lines);
  int slot = 0;
  for (const std::string& l : lines) {
    if (l.empty() || l[0] != ':' || slot >= kManpuSlotCount) continue;
    std::string name = l.substr(1);
    if (!name.empty() && name[0] == '$') name.erase(0, 1);
    startManpu(name, slot, (slot & 1) != 0);
    ++slot;
  }
  standInFrames();
  for (int frame = 0; frame < 240; ++frame) {
    gEngine.framesBehind = frame % 7 == 0 ? 2 : 0;
    stepManpus();
    if (frame % 97 == 0) fastForwardManpus();
    if (frame % 80 == 0) {
      standInFrames();
      platClearBackBuffer();
      drawManpus(0, 0, 0);
      drawManpus(1, 3, -2);
    }
  }
  clearObjects();
  gEngine.framesBehind = 0;
  return 0;
}
