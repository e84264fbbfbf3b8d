#include "commands.h"

#include <cstdio>
#include <cstring>

static const char* kUsage =
    "usage: zoltkit COMMAND ...\n"
    "Commands are documented in docs/cli.md.\n";

int kitMain(int argc, const char* const* argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fprintf(stderr, "zoltkit: unknown command %s\n", argv[1]);
  return 2;
}
