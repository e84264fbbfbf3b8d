// zolt: plays a game folder.
#include <cstdio>

#include "core/main_loop.h"
#include "platform/automation.h"

int main(int argc, char** argv) {
  EngineOptions options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "zolt: %s\n%s", error.c_str(), usageText());
    return 2;
  }
  if (options.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  // The event script is part of the command line: one that cannot be used is refused before the
  // run, not found wanting half-way through it.
  if (options.headless && !options.inputScript.empty() && !platReadEventScript(options.inputScript, error)) {
    std::fprintf(stderr, "zolt: %s\n", error.c_str());
    return 2;
  }
  return runEngine(options);
}
