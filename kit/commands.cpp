#include "commands.h"

#include <cstdio>
#include <cstring>

#include "picture_encoder.h"
#include "wady_encoder.h"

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
  if (std::strcmp(argv[1], "picture") == 0) return pictureCommand(argc - 2, argv + 2);
  if (std::strcmp(argv[1], "wady") == 0) return wadyCommand(argc - 2, argv + 2);
  std::fprintf(stderr, "zoltkit: unknown command %s\n", argv[1]);
  return 2;
}
