#include "commands.h"

#include <cstdio>
#include <cstring>

#include "script_compiler.h"
#include "script_disasm.h"

static const char* kUsage =
    "usage: zoltkit COMMAND ...\n"
    "Commands are documented in docs/cli.md.\n";

// One row per subcommand; each runner gets the arguments after the command name.
struct KitCommand {
  const char* name;
  int (*run)(int argc, const char* const* argv);
};
static const KitCommand kCommands[] = {
    {"compile", runCompileCommand},
    {"disasm", runDisasmCommand},
};

int kitMain(int argc, const char* const* argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (const KitCommand& c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
  std::fprintf(stderr, "zoltkit: unknown command %s\n", argv[1]);
  return 2;
}
