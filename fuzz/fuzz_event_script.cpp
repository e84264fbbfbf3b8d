// The headless event script on arbitrary text: it is read (or refused) without a crash, and what
// it holds is applied over a few frames.
#include <cstdint>
#include <string>

#include "platform/automation.h"
#include "platform/platform.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzzScratchFile("events.txt", data, size);
  std::string error;
  if (!platReadEventScript(path, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  PlatformOptions o;
  o.headless = true;
  o.inputScript = path;
  o.frameLimit = 40;
  platConfigure(o);
  platSetGraphicsMode(64, 48);
  if (platStart() != 0) std::abort();
  for (int frame = 0; frame < 40; ++frame) {
    platSetWaitingForPlayer(frame % 3 == 0);
    platProcessMessages();
    platTakeWheel();
    platPresent();
  }
  platShutdown();
  return 0;
}
