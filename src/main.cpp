// zolt: plays a game folder.
#include <cstdio>

#include "core/main_loop.h"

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
  return runEngine(options);
}
