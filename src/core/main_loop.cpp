#include "core/main_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/archives.h"
#include "base/config.h"
#include "base/data_folder.h"
#include "base/engine_state.h"
#include "base/script_slots.h"
#include "base/set_definitions.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "core/focus.h"
#include "core/frame_draw.h"
#include "core/frame_driver.h"
#include "core/run_logs.h"
#include "core/selection_tree_flow.h"
#include "core/startup.h"
#include "core/state_dump.h"
#include "core/viewer_flow.h"
#include "core/window_menu.h"
#include "extras/selection_tree.h"
#include "extras/viewer.h"
#include "extras/viewer_screen.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "system/backlog_screen.h"
#include "system/save_data.h"
#include "system/panels.h"
#include "system/save_screens.h"
#include "system/side_menu.h"
#include "text/choices.h"
#include "text/glyph_atlas.h"
#include "text/text_window.h"

int timingModeForRate(int rate) {
  if (rate >= 120) return 0;
  if (rate >= 61) return 1;
  if (rate >= 59) return 2;
  if (rate >= 29) return 3;
  if (rate >= 24) return 4;
  return 5;
}

void chooseTimingMode() {
  int rate = platRefreshRate();
  setSysVar(kSysRefreshRate, rate);
  if (rate < 20) rate = 20;
  gEngine.refreshRate = rate;
  gEngine.timingMode = timingModeForRate(rate);
}

int overrunBeforePresent(int32_t elapsed) {
  int behind = elapsed / 16;
  return behind > 10 ? 0 : behind;
}

int overrunAfterPresent(int32_t elapsed, int framesBehind, int* sleepMs) {
  *sleepMs = (elapsed >= 2 && elapsed <= 15) ? elapsed : 0;
  if (elapsed > 16) {
    framesBehind += elapsed / 16;
    if (framesBehind > 20) framesBehind = 0;
  }
  return framesBehind;
}

int overrunAfterExtraSteps(int32_t elapsed) {
  int behind = elapsed / 16;
  if (behind > 0) behind -= 1;
  return behind > 20 ? 0 : behind;
}

static void reloadEntriesAfterDeviceLoss() {
  reloadAllEntries(1);
  remakeTextTextures();
  remakeReplayTextures();
}

// Platform set-up before the window exists, in the order the window expects it.
static void setUpPlatform() {
  platSetLogFile(false);
  platSetArchiveExtension("ZLT");
  platSetGraphicsMode(gConfig.screenWidth, gConfig.screenHeight);
  gEngine.screenWidth = gConfig.screenWidth;
  gEngine.screenHeight = gConfig.screenHeight;
  platSetWindowResizable(gConfig.windowSizing != 1);
  platSetWindowIcon(179);
  gEngine.windowScale = 1.0;
  if (gConfig.windowSizing == 0 && platWorkAreaHeight() < gConfig.screenHeight + 64) {
    gEngine.windowScale = (double)platWorkAreaHeight() / (double)(gConfig.screenHeight + 64);
    platSetWindowScale(gEngine.windowScale, -1.0);
  }
  platSetWindowed(true);
  platSetRunWhileInactive(true);
  platSetWindowTitle(gConfig.gameTitle);
}

// A still page in the window: the frame steps that cannot change the picture run at once, back
// to back and without presenting, and the loop sleeps until the step that will (the click icon's
// next frame), or until the window has an event. Game time stays the same count of steps; the
// processor sleeps instead of waking 60 times a second. A step that draws after all is shown at
// once. Headless, every step presents as ever.
static void runStillStepsAhead(int32_t passStart) {
  int steps = std::min(stillStepsAhead(), 30);
  if (steps <= 1) return;
  for (int k = 1; k < steps; ++k) {
    int drawn = frameDrawCounts().drawn;
    gEngine.frameStart = platClock();
    setStepAheadOfSleep(k > 1);
    runFrame();
    setStepAheadOfSleep(false);
    gEngine.framesBehind = 0;
    ++gEngine.frameCounter;
    // Events are looked at by the wait below and by the next pass: these steps take microseconds.
    if (gEngine.quitRequested) return;
    if (frameDrawCounts().drawn != drawn) {
      platPresent();
      return;
    }
    if (stillStepsAhead() == 0) return;
  }
  int32_t wait = passStart + 16 * steps - platClock();
  if (wait > 0) platWaitForEvent(wait);
}

static void runLoop() {
  while (gEngine.quitRequested == 0 && !platCloseRequested()) {
    gEngine.frameStart = platClock();
    runFrame();
    if (platProcessMessages() == -1) break;
    gEngine.framesBehind = overrunBeforePresent(platClock() - gEngine.frameStart);
    // A still page: this step is shown at once (when it drew, or the window needs drawing again)
    // and the wait below stands for the pacing, so a click icon's frame costs one wake-up.
    if (platWaitsForEvents() && stillStepsAhead() > 1 && !platCloseRequested()) {
      platPresentNow();
      ++gEngine.frameCounter;
      runStillStepsAhead(gEngine.frameStart);
      continue;
    }
    switch (gEngine.timingMode) {
      case 0:
      case 5: {
        platPresent();
        int sleepMs = 0;
        gEngine.framesBehind =
            overrunAfterPresent(platClock() - gEngine.frameStart, gEngine.framesBehind, &sleepMs);
        if (sleepMs > 0) platSleep(sleepMs);
        break;
      }
      case 1:
      case 2: platPresent(); break;
      case 3:
      case 4:
        gEngine.framesBehind = 0;
        runFrame();
        if (gEngine.timingMode == 4 && (gEngine.frameCounter & 3) == 3) runFrame();
        gEngine.framesBehind = overrunAfterExtraSteps(platClock() - gEngine.frameStart);
        platPresent();
        break;
      default: break;
    }
    ++gEngine.frameCounter;
  }
}

static void resetForNextRun() {
  resetEngineState();
  resetInterpreter();
  resetChoices();
  resetSaveScreen();
  resetPanel();
  resetMenus();
  resetBacklogScreens();
  resetFocus();
  resetImageCaches();
  clearScene();
  clearSprites();
  resetComposition();
  resetSetDefinitions();
  resetViewerScreen();
  gViewerReturn = ViewerReturnPoint();
  resetViewerLists();
  resetSelectionTree();
  resetTreeFlow();
  resetDataFolder();
  closeArchives();
  clearAllSlots();
  freeGlyphAtlas();
  resetTextState();
  clearAllVariables();
  gConfig = GameConfig();
  gRunLogs = RunLogs();
  platConfigure(PlatformOptions());
}

int runEngine(const EngineOptions& options) {
  gOptions = options;
  // The reference for tests: every frame drawn in full, as if nothing were known to be still.
  const char* every = std::getenv("ZOLT_DRAW_EVERY_FRAME");
  setDrawEveryFrame(every && std::strcmp(every, "1") == 0);
  resetFrameDrawCounts();
  resetEngineState();
  resetInterpreter();
  clearAllVariables();
  PlatformOptions po;
  po.headless = options.headless;
  po.inputScript = options.inputScript;
  po.shots = options.shots;
  po.frameLimit = options.frames;
  po.audioOut = options.audioOut;
  po.firstFrameStamp = options.firstFrameStamp;
  platConfigure(po);
  if (!options.settingsDir.empty()) platSetSettingsRoot(options.settingsDir);

  platDesktopSize(&gEngine.desktopWidth, &gEngine.desktopHeight);
  // The configuration comes first: the lock belongs to the game's data folder, which its name
  // chooses, so two games (or two users) never stop each other.
  if (readConfiguration(options.gameDir) != 0) {
    resetForNextRun();
    return 0;  // no "_CONFIG.ZLT": end silently, no window
  }
  chooseDataFolder(gConfig.gameName);
  gEngine.instanceMutex = platAcquireNamedLock(dataFolderLockName());
  if (gEngine.instanceMutex == kLockHeld) {
    // A program that ends without a word looks broken: one line says why.
    const std::string& title = gConfig.gameTitle.empty() ? gConfig.gameName : gConfig.gameTitle;
    std::fprintf(stderr, "zolt: %s is already running\n", platCp932ToUtf8(title).c_str());
    resetForNextRun();
    return 0;
  }
  removeStaleTemporaries();
  copyOldSaves();

  setUpPlatform();
  buildWindowMenu(true);
  startUp();
  platSetDeviceRestoreCallback(reloadEntriesAfterDeviceLoss);
  chooseTimingMode();
  runLoop();

  writeRunLogs();
  // A run that ended before start-up read the system file (no display, say) holds defaults, not
  // the player's flags and settings: writing them would wipe the file.
  if (gEngine.playerDataLoaded) saveGame(0);
  // The taskbar that full-screen mode may hide on other systems needs nothing here.
  // An output the command line asked for that could not be written fails the run (status 1).
  int status = 0;
  if (!options.dumpState.empty() && writeStateDump(options.dumpState) != 0) status = 1;
  platShutdown();
  if (options.headless && !options.audioOut.empty() && platAudioOutFailed()) status = 1;
  platReleaseNamedLock(gEngine.instanceMutex);
  resetForNextRun();
  return status;
}
