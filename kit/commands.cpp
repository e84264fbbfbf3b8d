/*
 * Picks the subcommand named by argv[1] from a fixed table and returns its runner's result as the
 * process status. Asking for help prints the usage to stdout and returns 0; a missing or unknown
 * command writes to stderr and returns 2.
 */
#include "commands.h"

#include <cstdio>
#include <cstring>

#include "archive_commands.h"
#include "config_ini.h"
#include "game_builder.h"
#include "lint.h"
#include "new_game.h"
#include "story_graph.h"
#include "picture_encoder.h"
#include "script_compiler.h"
#include "script_disasm.h"
#include "wady_encoder.h"

static const char* kUsage =
    "usage: zoltkit COMMAND ...\n"
    "Commands are documented in docs/cli.md.\n";

// The script commands take the arguments after their name.
static int compileCommand(int argc, const char* const* argv) { return runCompileCommand(argc - 1, argv + 1); }
// The table hands over argv starting at the command's own name; these wrappers drop that name too,
// so "zoltkit disasm X" reaches runDisasmCommand with argc 1 and argv[0] = "X".
static int disasmCommand(int argc, const char* const* argv) { return runDisasmCommand(argc - 1, argv + 1); }
static int pictureKitCommand(int argc, const char* const* argv) { return pictureCommand(argc - 1, argv + 1); }
static int wadyKitCommand(int argc, const char* const* argv) { return wadyCommand(argc - 1, argv + 1); }

// One row per subcommand; each runner gets argv from its own name on.
struct KitCommand {
  const char* name;
  int (*run)(int argc, const char* const* argv);
};
static const KitCommand kCommands[] = {
    {"compile", compileCommand}, {"disasm", disasmCommand}, {"pack", kitPack},     {"list", kitList},
    {"extract", kitExtract},     {"which", kitWhich},       {"config", kitConfig},   {"picture", pictureKitCommand},
    {"wady", wadyKitCommand},    {"build", kitBuild},     {"lint", kitLint},       {"new", kitNew},         {"graph", kitGraph},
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
  // Names must match exactly, case included, and the first matching row wins.
  for (const KitCommand& c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
  std::fprintf(stderr, "zoltkit: unknown command %s\n", argv[1]);
  return 2;
}
