#include "core/startup.h"

#include <cstring>

#include "archive/archives.h"
#include "core/config.h"
#include "core/engine_state.h"
#include "core/main_loop.h"
#include "core/options.h"
#include "core/run_logs.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "sound/channels.h"

void logStartStep(const std::string&) {}

void resetGameState() {
  // E, G and B20000 onwards live in the common data and survive a new game.
  std::memset(gVars.V, 0, sizeof gVars.V);
  std::memset(gVars.B, 0, 20000);
  std::memset(gVars.F, 0, sizeof gVars.F);
  std::memset(gVars.S, 0, sizeof gVars.S);
  std::memset(gVars.D, 0, sizeof gVars.D);
  std::memset(gVars.R, 0, sizeof gVars.R);
  std::memset(gVars.L, 0, sizeof gVars.L);
  setSysVar(7, 1);
}

void startUp() {
  PlatDateTime t = platLocalTime();
  uint32_t seed = (uint32_t)(t.day * 86400 + t.hour * 3600 + t.minute * 60 + t.second);
  platSeedRandom(gOptions.hasSeed ? gOptions.seed : seed);
  startRunLogs();

  if (platStart() != 0) return;  // the main loop finds the platform closed
  chooseTimingMode();

  if (!platFolderExists("save")) platMakeFolder("save");
  if (platSoundStart() != 0) {
    // No audio device: the game goes on without sound.
  }
  soundReset();

  // The story starts from "_start". Without the script archive or that script the run goes on
  // with nothing to play, until start-up gains its message box and ends the run there.
  if (openArchives() == 0) openScript("_start", 0);

  gEngine.gameMode = 1;
  resetGameState();
}
