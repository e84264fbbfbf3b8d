/*
 * Drives the game one frame at a time: sound, input, the work of the current screen or mode, then
 * composing the picture. runFrame is the ordinary step and leaves presenting to its caller, while
 * slides, object moves and scrolls block in loops of their own that present through modalFrame or
 * modalFrameNoInput. They share gEngine, where the wait state decides whether the script may go on
 * and frameStart is the base for measuring how late a frame is.
 */
#include "core/frame_driver.h"

#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "core/frame_draw.h"
#include "core/input.h"
#include "core/window_menu.h"
#include "core/selection_tree_flow.h"
#include "core/viewer_flow.h"
#include "extras/selection_tree.h"
#include "extras/viewer_screen.h"
#include "game/battle.h"
#include "game/staff_roll.h"
#include "graphics/animations.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "sound/channels.h"
#include "sound/speech.h"
#include "system/backlog_screen.h"
#include "system/config_screen.h"
#include "system/save_screens.h"
#include "system/side_menu.h"
#include "text/choices.h"
#include "text/message.h"
#include "text/text_window.h"

// Steps the script until something ends its turn for this frame. The two counters are tested first
// and clear the yield, so a counted batch runs on through yields, the clock and a quit request.
// With scriptRepeat at 3 after a step, at least three more steps follow before the other tests are
// reached.
void runScriptLoop() {
  for (;;) {
    int r = (uint8_t)stepScript();
    if (gEngine.scriptRepeat != 0) {
      --gEngine.scriptRepeat;
      gEngine.scriptYield = 0;
      continue;
    }
    if (sysVar(kSysRunCommands) != 0) {
      setSysVar(kSysRunCommands, sysVar(kSysRunCommands) - 1);
      gEngine.scriptYield = 0;
      continue;
    }
    if (gEngine.scriptYield != 0) {
      gEngine.scriptYield = 0;
      gEngine.scriptRepeat = 0;
      return;
    }
    if (gEngine.movieState != 0) return;
    if (r == 1) return;
    // A result of 0 lets the script go on within the frame, but only until the clock is more than
    // 12 past frameStart.
    if (r == 0 && platClock() > gEngine.frameStart + 12) return;
    if (gEngine.quitRequested) return;  // a blocking command inside the step saw the window close
  }
}

// Game mode 1 with its waits, skip and auto mode.
static void scriptModeWork() {
  // Done before the switch, so a skipped message lets the script run on in this same frame. The
  // sound and animation waits (3, 4, 5 and 7) are not cut short.
  if (gEngine.skipMode) {
    if (gEngine.waitState == 1) {
      finishMessage();
      gEngine.waitState = 0;
    } else if (gEngine.waitState == 2) {
      gEngine.waitState = 0;
    }
  }
  switch (gEngine.waitState) {
    case 0: runScriptLoop(); break;
    case 1:
    case 2:
      // A countdown of 0 means none is running. That is why it is put back to 1 while a voice
      // plays: left at 0, this test would fail on the next frame and the wait would not end by
      // itself.
      if (!messageTyping() && gEngine.autoMode && gEngine.autoCountdown != 0) {
        --gEngine.autoCountdown;
        // Auto mode lets the voice, and the self-voicing speech, finish before it goes on.
        if (gEngine.autoCountdown == 0 && (voicePlaying() || speechPlaying())) gEngine.autoCountdown = 1;
        if (gEngine.autoCountdown == 0) {
          if (gEngine.waitState == 1) finishMessage();
          gEngine.waitState = 0;
        }
      }
      break;
    case 3: if (!voicePlaying()) gEngine.waitState = 0; break;
    case 4: if (!sePlaying()) gEngine.waitState = 0; break;
    case 5: if (!voicePlaying() && !sePlaying()) gEngine.waitState = 0; break;
    case 7: if (!backgroundAnimationBusy()) gEngine.waitState = 0; break;
    default: break;
  }
  // Outside the switch, so sync events and manpus move on while the script waits.
  runSyncEvents();
  stepManpus();
}

static void modeWork() {
  // Compared before the old value is overwritten, so the window is restored once, on the first
  // working frame after a system screen closes.
  if (gEngine.systemScreen == 0 && gEngine.previousSystemScreen != 0) restoreMessageWindow();
  gEngine.previousSystemScreen = gEngine.systemScreen;
  switch (gEngine.systemScreen) {
    case 2: listFrame(); return;
    case 4: configTick(); return;
    case 0: break;
    default: return;
  }
  switch (gEngine.gameMode) {
    case 1: scriptModeWork(); break;
    case 2:
    case 4: stepManpus(); break;
    case 5: viewerFrame(); break;
    case 7:
      // One script step a frame here, without the loop and its counters.
      if (rollRunsScript()) stepScript();
      rollFrame();
      break;
    default: break;
  }
}

bool waitingForPlayer() {
  // A running transition or movie takes the click itself; the player waits for it to end.
  if (gEngine.systemScreen != 0 || gEngine.panelKind != 0 || gEngine.movieState != 0) return false;
  switch (gEngine.gameMode) {
    case 1:
      if (clickMapActive()) return true;
      return gEngine.waitTimer == 0 && gEngine.movieState == 0 &&
             (gEngine.waitState == 1 || gEngine.waitState == 2) && !messageTyping();
    case 2:
    case 3: return true;
    default: return false;
  }
}

// The order matters: consumed input holds back both the wait timer and the mode's work for this
// frame, and composing comes last so that it shows what they changed.
void runFrame() {
  soundFrame();
  bool consumed = inputStep();
  if (!consumed) {
    if (gEngine.waitTimer != 0) {
      // Late frames are paid back here: with framesBehind at 2 the timer loses 48 instead of 16.
      // It has to be read before composeFrame, which sets it back to 0.
      gEngine.waitTimer -= 16 + 16 * gEngine.framesBehind;
      if (gEngine.waitTimer < 0) gEngine.waitTimer = 0;
    } else if (gEngine.movieState == 0 && gEngine.panelKind == 0 && gEngine.sideMenuState != 3) {
      modeWork();
    }
  }
  settleScreenRequests();
  composeFrame();
  // The game screens leave their window-menu refresh for core to make.
  applyGameMenuRequest();
  // After the frame: its step moved the page's reveal on.
  platSetWaitingForPlayer(waitingForPlayer());
}

// Closes whatever is open and brings the engine back to a bare script state. Overlays and system
// screens go first, then pictures and sound, then the game mode's own screen.
void resetToScriptMode() {
  menuClose();
  selectWindowType(0);
  switch (gEngine.systemScreen) {
    case 1: gEngine.systemScreen = 0; break;
    case 2:
    case 3:
      closeBacklog();
      refreshWindowMenu(0);
      break;
    case 4: closeConfig(); break;
    case 5: closeSaveScreen(); break;
    default: break;
  }
  clearScene();
  releaseFullScreenMedia();
  forgetSceneName();
  clearObjects();
  clearSprites();
  gEngine.scriptRepeat = 0;
  stopVoice();
  stopSe();
  stopLoop(255);
  playMusic(0);
  forgetSoundName();
  clearSideMenuDisable();
  setSysVar(kSysNegative, 0);
  setSysVar(kSysTone, 0);
  setSysVar(kSysInputLocked, 0);
  setSysVar(kSysWindowShown, 0);
  forgetWindowType();
  selectWindowType(0);
  if (sysVar(kSysPlayMode) == 2) {
    endRecollection();
    setSysVar(kSysPlayMode, 0);
  }
  // Each mode is ended while gameMode still names it; the assignment after the switch would hide
  // which one was running.
  switch (gEngine.gameMode) {
    case 2:
    case 3: endChoice(); break;
    case 4: endBattle(); break;
    case 5: leaveViewer(); break;
    case 7: abortRoll(); break;
    case 9: leaveSelectionTree(); break;
    default: break;
  }
  if (gEngine.gameMode >= 2 && gEngine.gameMode <= 6) gEngine.gameMode = 1;
  gEngine.waitState = 0;
  finishMessage();
}

// Whole frames of 16 lost since frameStart: 15 gives 0, 40 gives 2 and 143 gives 8. From 144 on
// the result is 0, so a long stall does not make timed waits and slides jump ahead.
static int overrunSinceFrameStart() {
  int32_t diff = platClock() - gEngine.frameStart;
  int behind = diff > 15 ? diff / 16 : 0;
  return diff > 143 ? 0 : behind;
}

// The blocking loops present on their own; a closed window ends the run.
static void presentModal() {
  platPresent();
  if (platProcessMessages() == -1) gEngine.quitRequested = 1;
}

// A full frame for blocking loops, returning how many frames it ran late. The overrun is stored
// after composeFrame because settling the frame clears framesBehind.
int modalFrame() {
  gEngine.frameStart = platClock();
  // Set around the input step alone, so the rest of the frame does not see it.
  gEngine.modalInput = 1;
  inputStep();
  gEngine.modalInput = 0;
  soundFrame();
  settleScreenRequests();
  composeFrame();
  gEngine.framesBehind = overrunSinceFrameStart();
  presentModal();
  return gEngine.framesBehind;
}

// Composes nothing: the caller must set frameStart and draw its picture before calling.
int modalFrameNoInput() {
  soundFrame();
  gEngine.framesBehind = overrunSinceFrameStart();
  presentModal();
  return gEngine.framesBehind;
}

// Blocks until the slide ends or the window is asked to close; endSlide runs in both cases.
void slideSprite(int kind, int slot, int time, int x, int y) {
  Slide slide;
  if (!startSpriteSlide(kind, slot, time, x, y, &slide)) return;
  for (int done = 0; !platCloseRequested() && !slideStep(slide, done);) {
    gEngine.frameStart = platClock();
    // The frames to advance next time: one for this frame plus those lost, so after an overrun of
    // 2 the slide moves on by 3 and keeps its duration.
    done = modalFrame() + 1;
  }
  endSlide(slide);
}

void moveObject(int kind, int index, int time, int x, int y) {
  Slide slide;
  if (!startObjectMove(kind, index, time, x, y, &slide)) return;
  for (int done = 0; !platCloseRequested() && !slideStep(slide, done);) {
    gEngine.frameStart = platClock();
    done = modalFrame() + 1;
  }
  endSlide(slide);
}

void scrollBackground(const std::string& name, int direction, int speed) {
  Scroll scroll;
  if (!startScroll(name, direction, speed, &scroll)) return;
  while (!platCloseRequested()) {
    gEngine.frameStart = platClock();
    drawScroll(scroll);
    // Through the reduced step so streamed music keeps playing.
    modalFrameNoInput();
    if (scrollStep(scroll)) break;
  }
  endScroll(scroll);
}

void startTransition(int effect) { applyScriptFlow(beginTransition(effect)); }

// Runs no input step and no script work; the transition moves on through composeFrame.
void waitForTransition() {
  while (gEngine.movieState != 0 && !platCloseRequested()) {
    gEngine.frameStart = platClock();
    soundFrame();
    composeFrame();
    platPresent();
    ++gEngine.frameCounter;
  }
}

// The picture cache and releaseBgcv are handled in both cases. A full reload also frees the CPU
// pictures, and does so before the window parts and the rule picture are loaded again.
void reloadScreenResources(bool full) {
  clearPictureCache();
  if (full) {
    freeCpuPictures();
    loadWindowParts();
    reloadRulePicture();
  }
  releaseBgcv();
}
