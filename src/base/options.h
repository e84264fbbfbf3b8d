// The command line of zolt.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct EngineOptions {
  bool headless = false;
  int frames = -1;
  std::string inputScript;
  std::vector<std::pair<int, std::string>> shots;
  std::string dumpState;
  std::string audioOut;
  std::string firstFrameStamp;
  std::string settingsDir;
  std::string dataDir;   // "" = $XDG_DATA_HOME/zolt/GAME (or the game folder when it is portable)
  std::string cacheDir;  // "" = $XDG_CACHE_HOME/zolt/GAME (likewise)
  bool hasSeed = false;
  unsigned seed = 0;
  bool logScriptErrors = false;
  std::string warp;  // "SCRIPT" or "SCRIPT:LABEL" (UTF-8): start there, the title skipped
  bool help = false;
  std::string gameDir;  // "" = the configuration's game folder rule
};

// The options of the current run.
extern EngineOptions gOptions;

// Parses argv; false with a message in error when the command line is wrong.
bool parseOptions(int argc, const char* const* argv, EngineOptions& options, std::string& error);
// The --help text.
const char* usageText();
