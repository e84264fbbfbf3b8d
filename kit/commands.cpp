#include "commands.h"

#include "archive_commands.h"
#include "config_ini.h"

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
  if (std::strcmp(argv[1], "pack") == 0) return kitPack(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "list") == 0) return kitList(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "extract") == 0) return kitExtract(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "which") == 0) return kitWhich(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "config") == 0) return kitConfig(argc - 1, argv + 1);
  std::fprintf(stderr, "zoltkit: unknown command %s\n", argv[1]);
  return 2;
}
