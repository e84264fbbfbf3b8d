/*
 * Turns the platform's polled state into edge events once per frame and routes each one to
 * whatever owns the screen. inputStep publishes the script position, settles what panels and menus
 * left behind, runs takeInput, then settles again for loads, page returns and backlog changes.
 * takeInput goes from dropped files and the window menu through pointer, buttons and wheel to keys
 * and pad, and stops at the first handler that returns true. Handlers test layers from the top
 * down: panel, side menu, system screen, then game mode. Window buttons, keys and menu items meet
 * in runQuickAction, so its gates hold for all three. The shared state is gEngine and the system
 * variables.
 */
#include "core/input.h"

#include <algorithm>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "core/frame_draw.h"
#include "core/frame_driver.h"
#include "core/focus.h"
#include "core/page_return.h"
#include "core/window_menu.h"
#include "core/selection_tree_flow.h"
#include "extras/selection_tree.h"
#include "core/viewer_flow.h"
#include "extras/viewer_screen.h"
#include "game/battle.h"
#include "game/staff_roll.h"
#include "graphics/composition.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "script/choice_cases.h"
#include "script/interpreter.h"
#include "script/saved_position.h"
#include "sound/channels.h"
#include "sound/speech.h"
#include "system/backlog_screen.h"
#include "system/config_screen.h"
#include "system/panels.h"
#include "system/save_screens.h"
#include "system/screen_mode.h"
#include "system/side_menu.h"
#include "system/system_definitions.h"
#include "text/choices.h"
#include "text/message.h"
#include "text/text_window.h"

// The upper bounds are exclusive: at a screen width of 800, x = 799 is inside and 800 is not.
// Negative values do occur, because takeInput subtracts the screen offset from the raw position.
bool pointerInsideScreen() {
  return gEngine.mouseX >= 0 && gEngine.mouseY >= 0 && gEngine.mouseX < gEngine.screenWidth &&
         gEngine.mouseY < gEngine.screenHeight;
}

static bool take(MenuText which) { return platMenuTakeSelected(menuItem(which)); }

// A file dropped on the window starts the script of its name (an authoring aid).
static bool droppedFileStep() {
  if (platDroppedFileCount() == 0) return false;
  std::string path = platTakeDroppedFile();
  // One drop acts on a single file; the others dropped with it are discarded here, so they cannot
  // start further scripts in later frames.
  platClearDroppedFiles();
  if (!path.empty() && platDiskFileReadable(path)) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    // Only the last extension goes: "/work/a.b.txt" gives "a.b". A name whose only dot comes
    // first, such as ".txt", is kept whole instead of becoming empty.
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    // The active screen is closed and the call stack emptied before the jump, so the new script
    // cannot return into the one it replaced.
    resetToScriptMode();
    gEngine.gameMode = 1;
    clearCallStack();
    jumpToScript(platUtf8ToCp932(name));
    resetSpritePositions();
  }
  // The drop counts as consumed even when the file could not be read and no script was started.
  return true;
}

// Opens the save (1) or load (0) view; the window menu follows the open screen.
static void openSaveLoadScreen(int view) {
  // The menu is narrowed only when the screen really opened, which openSaveScreen reports as 0;
  // after a failure it stays as it was.
  if (openSaveScreen(view) == 0) refreshWindowMenu(3);
}

// The window menu's marks, in their order; true when an item's action consumed the input.
static bool windowMenuStep() {
  if (screenMode() != 0) return false;
  bool open = gEngine.objectScriptState == 0 && !fullScreenMovieHeld() && !fullScreenStillShown();
  if (!open) {
    // The results are dropped on purpose: picks made while an object script, movie or still holds
    // the screen are used up here, so they do not act later when it ends.
    for (MenuText t : {MenuText::Save, MenuText::Load, MenuText::Settings, MenuText::Quit,
                       MenuText::StandardSize, MenuText::Maximise})
      take(t);
    return false;
  }
  if (!windowMenuDisabled()) {
    if (take(MenuText::Save)) { openSaveLoadScreen(1); return true; }
    // Clearing the remembered buttons makes a button that is still held at the next step count as
    // a new press.
    if (take(MenuText::Load)) { openSaveLoadScreen(0); gEngine.mouseButtons = 0; return true; }
    if (take(MenuText::Settings)) { openConfig(); return true; }
    if (take(MenuText::Quit) || take(MenuText::GameQuit)) { askConfirmation(2); return true; }
    if (take(MenuText::EndRecollection)) { confirmOrLeave(8); return true; }
    // Leaving the staff roll switches the script, which waits for a full frame step.
    if (!gEngine.modalInput && take(MenuText::BackToTitle)) {
      if (gEngine.gameMode == 7) {
        resetToScriptMode();
        setSysVar(kSysPlayMode, 0);
        applyScriptFlow(showBackgroundNow("S000"));
        jumpToScript("stitle");
      } else {
        confirmOrLeave(3);
      }
      return true;
    }
  }
  // The two size items stand outside the windowMenuDisabled test, so they keep working while the
  // game has the other items disabled.
  if (take(MenuText::StandardSize)) {
    if (fullScreenStillShown()) return true;
    platMenuDeleteItem(menuItem(MenuText::StandardSize));
    gEngine.windowScale = 1.0;
    // windowScaleStep adds the item only while this flag is 0, so it must be cleared together with
    // the deletion, or the item would not return after the next resize.
    gEngine.standardSizeItemShown = 0;
    platSetWindowScale(1.0, -1.0);
  }
  if (take(MenuText::Maximise)) {
    if (!fullScreenStillShown()) setScreenMode(2);
    return true;
  }
  return false;
}

// The window buttons' quick actions: skip, hide, backlog, auto, saves, config, voice, title,
// effects and panic. The buttons themselves only say which one was pressed.
void runQuickAction(int k) {
  // Only game modes 1 to 4 with no system screen open get through. An action therefore cannot
  // close a screen that is already up; keys that should do so must handle it themselves, as Space
  // does.
  if (gEngine.systemScreen != 0 || gEngine.gameMode == 0 || gEngine.gameMode > 4) return;
  if (gEngine.sideMenuState == 3) return;
  // A full-screen picture animation or movie holds the screen.
  if (fullScreenStillShown() || fullScreenMovieHeld()) return;
  // The sound comes before the checks of the single cases, so an action refused below is still
  // heard.
  playSystemSe(9);
  switch (k) {
    case 1: {
      // Turning skip on needs either the skip-unread setting or a line already read. Turning it
      // off is always allowed, which is why skipMode is part of the test.
      if (settingVar(kSetSkipUnread) == 0 && sysVar(kSysLineRead) != 1 && !gEngine.skipMode) return;
      int on = gEngine.skipMode ? 0 : 1;
      gEngine.skipMode = on;
      gEngine.skipRequest = on;
      setSysVar(kSysSkipMode, on);
      if (on) stopVoice();
      break;
    }
    case 2:
      if (sysVar(kSysWindowShown) == 0) return;
      hideWindow(1000);
      // Screen 1 stands for the hidden window. The next press in onPress, or Space, finds it and
      // calls showHiddenWindow.
      gEngine.systemScreen = 1;
      break;
    case 3: listOpen(); break;
    case 4:
      // Skip and auto exclude each other here, so skip is ended before auto is toggled either way.
      gEngine.skipMode = 0;
      setSysVar(kSysSkipMode, 0);
      if (gEngine.autoMode) {
        gEngine.autoMode = 0;
        if (messageTyping()) finishMessage();
      } else {
        gEngine.autoMode = 1;
        // A setting of 64 gives 64 / 16 + 1 = 5; the added 1 keeps a setting of 0 from giving
        // speed 0.
        gPage.autoSpeed = autoSpeedSetting() / 16 + 1;
        // The page is already waiting, so the delay has to be started by hand for auto mode to
        // move on from it.
        if (gEngine.waitState == 1 || gEngine.waitState == 2) startAutoDelay(10);
      }
      break;
    case 7:
      // The save control value closes actions step by step: 0 allows everything, 1 stops saving
      // but still loads, 2 leaves only the settings, and 3 stops those too. Quick save and quick
      // load below follow the same steps.
      if (sysVar(kSysSaveControl) == 0) openSaveLoadScreen(1);
      break;
    case 8:
      if (sysVar(kSysSaveControl) <= 1) openSaveLoadScreen(0);
      break;
    case 9:
      if (sysVar(kSysSaveControl) <= 2) openConfig();
      break;
    case 10:
      if (!gPage.lastVoice.empty()) playVoice(gPage.lastVoice);
      break;
    case 11:
    case 14:
    case 15: confirmOrLeave(sysVar(kSysPlayMode) == 2 ? 8 : 2); break;
    case 12:
    case 13:
      if (messageTyping()) endAppearEffects();
      break;
    case 16:
      // Loading comes first: without a picture the action ends with the sound still running and no
      // screen set. Screen 7 is left by the next press, which resumes the sound and frees the
      // picture.
      if (!loadPanicPicture()) return;
      pauseSound();
      gEngine.systemScreen = 7;
      break;
    case 5:
      if (sysVar(kSysSaveControl) == 0 && sysVar(kSysPlayMode) == 1 && quickSave() == 0) openPanel(systemMessage(kMsgConfirmQuickSaved), 6);
      break;
    case 6:
      if (sysVar(kSysSaveControl) <= 1) quickLoad();
      break;
    default: break;
  }
}

void runSystemCommand(int command) { runQuickAction(command); }

// This blocks, since waitForTransition runs frames of its own until the effect ends. Call it only
// where the script may be switched; settlePanelAndMenus does so after its modalInput test.
void returnToTitle() {
  setSysVar(kSysSaveControl, 2);
  setSysVar(kSysPlayMode, 0);
  resetToScriptMode();
  applyScriptFlow(showBackground("S000", 133));
  waitForTransition();
  jumpToScript("stitle");
  gScript.titleMode = 1;
}

void confirmOrLeave(int kind) {
  if (titleMode() == 2 && kind == 3) {
    returnToTitle();
    return;
  }
  if (titleMode() == 2 && kind == 8) {
    endRecollection();
    return;
  }
  askConfirmation(kind);
}

// A menu item's action, as the menu left it.
static void runMenuRequest(MenuRequest r) {
  switch (r.command) {
    case kMenuQuickAction: runQuickAction(r.value); break;
    case kMenuConfirm: confirmOrLeave(r.value); break;
    case kMenuSaveScreen: openSaveLoadScreen(r.value); break;
    case kMenuQuickSave:
      if (quickSave() == 0) openPanel(systemMessage(kMsgConfirmQuickSaved), 6);
      break;
    case kMenuQuickLoad: quickLoad(); break;
    case kMenuConfig: openConfig(); break;
    case kMenuScreenMode: setScreenMode(r.value); break;
    case kMenuStandardScale:
      gEngine.windowScale = 1.0;
      platSetWindowScale(1.0, -1.0);
      break;
    case kMenuViewerExit:
      if (gEngine.gameMode == 5) {
        closeViewer();
        resetToScriptMode();
        setSysVar(kSysPlayMode, 0);
        applyScriptFlow(showBackgroundNow("S000"));
        jumpToScript("stitle");
      }
      // Leaving game mode 5 above has already set the play mode to 0, so this question is meant
      // for a recollection running outside that mode.
      if (sysVar(kSysPlayMode) == 2) confirmOrLeave(8);
      break;
    case kMenuGalleryExit: leaveGalleryDisplay(); break;
    case kMenuComposeThen:
      composeFrame();  // the thumbnail is taken from the screen as it is without the menu
      if (r.value == 5) runQuickAction(5);
      else openSaveLoadScreen(1);
      break;
    default: break;
  }
}

void settlePanelAndMenus() {
  // The menus read the title mode and gallery state from this context, so it is brought up to date
  // before any refresh or request is handled.
  gMenuContext.titleMode = titleMode();
  gMenuContext.galleryShown = galleryDisplayShown();
  // A negative value means no refresh is wanted. Both requests are taken, the panel's first, so
  // the menus' one decides the final state when both are set.
  for (int refresh : {takePanelMenuRefresh(), takeMenuWindowRefresh()})
    if (refresh >= 0) refreshWindowMenu(refresh);
  // A blocking effect is waiting: the script is not switched under it.
  if (gEngine.modalInput) return;
  // Both take calls come after the modalInput return, so an action chosen during a blocking effect
  // is left in place for a later step instead of being lost.
  switch (takePanelAction()) {
    case kPanelToTitle: returnToTitle(); break;
    case kPanelEndRecollection: endRecollection(); break;
    default: break;
  }
  runMenuRequest(takeMenuRequest());
}


void runWindowButton() {
  int k = pressWindowButton();
  // 0 means that no button took the press.
  if (k != 0) runQuickAction(k);
}

static void windowScaleStep() {
  double scale = platGetWindowScale();
  if (scale == gEngine.windowScale) return;
  // A resize of the maximised window ends maximised mode: back to the window at its own scale.
  if (screenMode() == 2) {
    setScreenMode(0);
    return;
  }
  int sizing = gConfig.windowSizing;
  // Sizing 0 accepts any scale, 1 none, and 2 only scales from 1.0 up. With sizing 2 and a stored
  // scale of 1.25, a drag to 1.5 is kept, while a drag to 0.8 is set back to 1.25.
  if (sizing == 0 || (sizing == 2 && scale >= 1.0)) {
    if (scale != 1.0 && !gEngine.standardSizeItemShown && !windowMenuDisabled()) {
      platMenuAddItem(-1, menuText(MenuText::StandardSize));
      gEngine.standardSizeItemShown = 1;
    }
    gEngine.windowScale = scale;
  } else if (sizing == 1 || sizing == 2) {
    platSetWindowScale(gEngine.windowScale, -1.0);
  }
}

// After input that may have loaded a game or closed the save screen: the interpreter takes the
// loaded position, and the window menu is as in play again.
static void settleSaveInput(bool wasOnSaveScreen) {
  // A load takes precedence: the interpreter must take over the loaded position before the script
  // runs again. The menu is refreshed only when the save screen was open before and is now gone.
  if (loadInProgress()) finishLoadedGame();
  else if (wasOnSaveScreen && gEngine.systemScreen != 5) refreshWindowMenu(0);
}

// One frame's input. A save taken by it needs the interpreter's place, and a load it made
// hands the script position back; a save screen it closed leaves the window menu as in play.
static bool takeInput();

// The backlog screens open and close from many places (keys, wheel, buttons, menus); the window
// menu follows them here: narrowed while the list is open, as in play once either closed.
static void settleBacklogInput(int screenBefore) {
  const int now = gEngine.systemScreen;
  if (now == screenBefore) return;
  if (now == 2) refreshWindowMenu(3);
  else if (now == 0 && (screenBefore == 2 || screenBefore == 3)) refreshWindowMenu(0);
}

bool inputStep() {
  // The position must be published before any handler runs, because a save made during this step
  // stores it.
  publishScriptPosition();
  settlePanelAndMenus();
  // Both values are read after the first settling and before the input, so the comparisons below
  // see just what this step's input and the second settling changed.
  const bool onSaveScreen = gEngine.systemScreen == 5;
  const int screenBefore = gEngine.systemScreen;
  const bool consumed = takeInput();
  settlePanelAndMenus();
  settleSaveInput(onSaveScreen);
  settlePageReturn();
  settleBacklogInput(screenBefore);
  return consumed;
}

static bool takeInput() {
  // A drop switches the script, so it waits while a blocking effect runs. It is tested before the
  // window's activity and so also works when the window is in the background.
  if (!gEngine.modalInput && droppedFileStep()) return true;
  gEngine.windowActive = platWindowActive() ? 1 : 0;
  // The stored buttons and keys stay untouched while inactive. A button held when the window lost
  // focus and let go elsewhere is thus reported as released in the first active step.
  if (!gEngine.windowActive) return false;
  if (windowMenuStep()) return true;
  windowScaleStep();

  int rawX = 0, rawY = 0;
  platPointer(&rawX, &rawY);
  gEngine.mouseRawX = rawX;
  gEngine.mouseRawY = rawY;
  // The platform reports back-buffer pixels; the game's picture lies at the screen offset in it.
  int x = rawX - gScreen.offsetX, y = rawY - gScreen.offsetY;
  // Every eighth frame counts as a move even with a resting pointer, so the highlight follows when
  // the screen changes beneath it.
  if (x != gEngine.mouseX || y != gEngine.mouseY || gEngine.frameCounter % 8 == 0) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    onMove();
  }

  int held = platButtons();
  setSysVar(kSysMouseButtons, held);
  if (held != gEngine.mouseButtons) {
    // With 1 held before and 3 held now, pressed is 3 & ~1 = 2 and released is 0. The new state is
    // stored before the handlers run, so a consumed press is not reported again next frame.
    int pressed = held & ~gEngine.mouseButtons;
    int released = gEngine.mouseButtons & ~held;
    gEngine.mouseButtons = held;
    if (pressed && onPress(pressed)) return true;
    if (released && onRelease(released)) return true;
  }

  gEngine.wheelDelta = platTakeWheel();
  if (gEngine.wheelDelta != 0 && onWheel()) return true;

  // The tables swap only when the step gets this far. If a button or the wheel consumed the input,
  // the old table stays the reference and a key change still shows up in a later step.
  gEngine.currentKeyTable ^= 1;
  uint8_t* now = gEngine.keyTables[gEngine.currentKeyTable];
  const uint8_t* before = gEngine.keyTables[gEngine.currentKeyTable ^ 1];
  platKeyState(now);
  gEngine.shiftHeld = (now[KEY_LSHIFT] || now[KEY_RSHIFT]) ? 1 : 0;
  gEngine.ctrlHeld = (now[KEY_LCONTROL] || now[KEY_RCONTROL]) ? 1 : 0;
  for (int code = 0; code < 256; ++code) {
    if ((now[code] != 0) == (before[code] != 0)) continue;
    if (now[code] ? onKeyDown(code) : onKeyUp(code)) return true;
  }
  return focusPadStep();
}

// Ends skip or auto mode on a click and shows the window again.
static bool leaveSkipOrAuto() {
  // One click ends one mode. Ctrl can switch skip on while auto runs; the first click then ends
  // skip and the next one auto.
  if (gEngine.skipMode) {
    gEngine.skipMode = 0;
    gEngine.skipKeyHeld = 0;
    setSysVar(kSysSkipMode, 0);
    restoreMessageWindow();
    return true;
  }
  if (gEngine.autoMode) {
    gEngine.autoMode = 0;
    restoreMessageWindow();
    return true;
  }
  return false;
}

static bool showHiddenWindow() {
  refreshWindowMenu(0);
  fadeWindowIn(500);
  gEngine.systemScreen = 0;
  return true;
}

// Bit 1 is the left button and bit 2 the right; Return and Escape arrive here as the same values.
// The order of the tests is the order of the layers, so a new screen has to be placed above
// whatever it covers.
bool onPress(int bits) {
  ++gEngine.pressCount;
  if (gEngine.gameMode >= 1 && gEngine.gameMode <= 5 && !sideMenuDisabled() && menuPress(bits)) return true;
  if (gEngine.mouseY < 0) return false;
  if (gEngine.panelKind != 0) { panelClick(bits); return true; }
  // An open side menu swallows the press even if menuPress turned it down above, and in game modes
  // outside 1 to 5, where it was not asked yet.
  if (gEngine.sideMenuState == 3) { menuPress(bits); return true; }

  if (gEngine.waitTimer != 0 && sysVar(kSysKeepWaits) == 0) gEngine.waitTimer = 0;
  if ((bits & 1) && !voiceContinues()) stopVoice();

  switch (gEngine.systemScreen) {
    case 1: return showHiddenWindow();
    case 2: listClick(bits); return true;
    case 3: replayClick(bits); return true;
    case 4: configPress(bits); return true;
    case 5:
      saveScreenClick(bits);
      settleSaveInput(true);
      return true;
    case 7:
      gEngine.systemScreen = 0;
      resumeSound();
      freePanicPicture();
      return true;
    default: break;
  }
  // The lock comes after the system screens, so a script that locks input cannot trap the player
  // in a backlog, settings or save screen.
  if (sysVar(kSysInputLocked) != 0) return false;

  if (gEngine.movieState == 1 && sysVar(kSysMovieNoSkip) != 1) {
    if (fullScreenStillShown()) {
      freeFullScreenStill();
      endFullScreenStill();
      gEngine.movieState = 0;
      refreshWindowMenu(0);
      return false;
    }
    if (skippableMoviePlaying()) {
      stopFullScreenMovie();
      return false;
    }
  } else if (gEngine.movieState == 2) {
    // The cut is noted in a system variable and the transition finished before movieState drops to
    // 0, the value that waitForTransition waits for.
    setSysVar(kSysTransitionCut, 1);
    cutTransitionShort();
    gEngine.movieState = 0;
    setSysVar(kSysTransitionSpeed, 0);
    return true;
  }

  if (gEngine.objectScriptState == 2 && (bits & 1)) { fastForwardManpus(); return true; }

  switch (gEngine.gameMode) {
    case 1:
      shortenCharacterDelay();
      if (!pointerInsideScreen()) return false;
      // The click that ends skip or auto is used up by that, so it does not also advance the
      // message.
      if (leaveSkipOrAuto()) return true;
      if (windowButtonUnderPointer()) { runWindowButton(); return true; }
      break;
    case 2:
      if (windowButtonUnderPointer()) { runWindowButton(); return true; }
      // The press is given to the choice first, then the script continues from its result. Choice
      // modes consume every press, so the wait states below are not reached from them.
      choicePress(bits);
      continueAtChosenCase();
      return true;
    case 3:
      if (choiceShowsWindow() && windowButtonUnderPointer()) { runWindowButton(); return true; }
      choicePress(bits);
      continueAtChosenCase();
      return true;
    case 4: shortenCharacterDelay(); battlePressed(bits); return true;
    case 5: pressViewer(bits); return true;
    case 7: rollClicked(bits); return true;
    case 9: pressSelectionTree(bits); return true;
    default: break;
  }

  if (!(bits & 1)) return false;  // the right button belongs to the side menu
  switch (gEngine.waitState) {
    case 0: completeTyping(); return true;
    case 1:
      // State 1 takes two presses: the first completes the text still being typed, the second
      // finishes the message and releases the wait.
      if (messageTyping()) {
        completeTyping();
      } else {
        finishMessage();
        gEngine.waitState = 0;
      }
      return true;
    case 2: case 3: case 4: case 5: gEngine.waitState = 0; return true;
    case 6: return false;
    default: return true;
  }
}

bool onRelease(int bits) {
  if (menuRelease(bits)) return true;
  if (gEngine.systemScreen == 2) { listRelease(bits); return true; }
  if (gEngine.systemScreen == 4) { configRelease(bits); return true; }
  switch (gEngine.gameMode) {
    case 1: return windowButtonRelease();
    // Battle and viewer get the release but do not consume it, so the wheel and keys of the same
    // step are still read.
    case 4: battleReleased(bits); return false;
    case 5: viewerRelease(bits); return false;
    case 9: selectionTreeRelease(bits); return true;
    default: return false;
  }
}

void onMove() {
  if (gEngine.panelKind != 0) { panelHover(); return; }
  if (gEngine.sideMenuState == 3) { menuHover(); return; }
  switch (gEngine.systemScreen) {
    case 2: listHover(); return;
    // Settings and save screens share the pointer with the side menu, so both are told of the
    // move.
    case 4: menuHover(); configHover(); return;
    case 5: menuHover(); saveScreenHover(); return;
    default: break;
  }
  if (gEngine.gameMode >= 1 && gEngine.gameMode <= 5) menuHover();
  switch (gEngine.gameMode) {
    case 1: windowButtonHover(); break;
    case 2: windowButtonHover(); updateChoiceHover(); break;
    case 3:
      updateChoiceHover();
      if (choiceShowsWindow()) windowButtonHover();
      break;
    case 4: battlePointerMoved(); break;
    case 5: viewerHover(); break;
    case 9: selectionTreeHover(); break;
    default: break;
  }
}

bool onWheel() {
  if (gEngine.sideMenuState == 3 || fullScreenStillShown()) return false;
  if (gEngine.panelKind != 0) return true;
  // The viewer comes before the play mode test and so can scroll while the play mode is 0.
  if (gEngine.gameMode == 5) { viewerWheel(); return true; }
  if (sysVar(kSysPlayMode) == 0 || (sysVar(kSysPlayMode) == 2 && gEngine.movieState != 0)) return false;
  switch (gEngine.systemScreen) {
    case 2: listWheel(); return true;
    case 3: replayStep(gEngine.wheelDelta > 0 ? 1 : -1); return true;
    case 1: case 4: case 5: return false;
    default: break;
  }
  if (gEngine.gameMode >= 1 && gEngine.gameMode <= 3 && pointerInsideScreen()) {
    // Wheel down advances like a left press, but only from wait states 1 and 2, and it leaves skip
    // and auto mode on.
    if (gEngine.wheelDelta < 0) {
      if (!voiceContinues()) stopVoice();
      if (gEngine.waitState == 1) {
        if (messageTyping()) {
          completeTyping();
        } else {
          finishMessage();
          gEngine.waitState = 0;
        }
      } else if (gEngine.waitState == 2) {
        gEngine.waitState = 0;
      }
      return true;
    }
    // While text is still being typed, wheel up falls through and opens no backlog.
    if (gEngine.wheelDelta > 0 && !messageTyping()) {
      if (settingVar(kSetBacklogStyle) == 1) listOpen();
      else replayOpen();
      return true;
    }
  }
  return gEngine.gameMode == 4;
}

bool onKeyDown(int code) {
  ++gEngine.keyDownCount;
  // Keyboard focus has the first claim on every key; the shortcuts below see only what it leaves.
  if (focusKeyDown(code)) return true;
  if (gEngine.panelKind == 1 || gEngine.sideMenuState == 3) return true;
  // One flag can cover two keys: off[1] disables both S and L, off[4] both arrows and off[5] both
  // page keys.
  const uint8_t* off = gConfig.keyDisable;
  bool playing = sysVar(kSysPlayMode) != 0;
  switch (code) {
    case KEY_ESCAPE: return onPress(2);
    case KEY_BACK:
      if (!playing) return false;
      runSystemCommand(3);
      return true;
    case KEY_W:
      if (off[0]) return false;
      setScreenMode(screenMode() == 2 ? 0 : 2);
      return true;
    case KEY_R:
      if (off[3] || !playing) return false;
      runSystemCommand(10);
      return true;
    case KEY_RETURN:
    case KEY_NUMPADENTER: return onPress(1);
    case KEY_V:
      setSelfVoicing(!selfVoicingOn());
      return true;
    case KEY_LCONTROL:
    case KEY_RCONTROL:
      stopVoice();
      // Holding Ctrl sets skip directly, without the read-line test of quick action 1. Letting go
      // of Ctrl clears it in onKeyUp, even when skip had been switched on by the button before.
      gEngine.skipMode = 1;
      gEngine.skipKeyHeld = 1;
      setSysVar(kSysSkipMode, 1);
      return true;
    case KEY_A:
      if (off[2] || !playing) return false;
      runSystemCommand(4);
      return true;
    case KEY_S:
      if (off[1] || sysVar(kSysPlayMode) != 1) return false;
      runSystemCommand(5);
      return true;
    case KEY_L:
      if (off[1]) return false;
      runSystemCommand(6);
      return true;
    case KEY_SPACE:
      if (!playing) return false;
      // Showing the window again is done here because runQuickAction refuses every action while a
      // system screen, including screen 1, is set.
      if (gEngine.systemScreen == 1) return showHiddenWindow();
      if (windowShown()) runSystemCommand(2);
      return true;
    case KEY_UP:
    case KEY_DOWN:
      if (off[4] || !playing) return false;
      // The arrows imitate a wheel turn and go through onWheel, so they follow its rules for
      // screens and wait states. The key counts as consumed whatever onWheel returns.
      gEngine.wheelDelta = code == KEY_UP ? 2 : -2;
      onWheel();
      return true;
    case KEY_PGUP:
      if (off[5] || !playing) return false;
      // Page up steps back in an open replay and otherwise opens it; page down only steps and
      // never opens it.
      if (gEngine.systemScreen == 3) {
        gEngine.wheelDelta = 2;
        replayStep(1);
      } else if (gEngine.gameMode >= 1 && gEngine.gameMode <= 3) {
        replayOpen();
      }
      return true;
    case KEY_B:
      // Scene replay: back to the page shown, to choose again.
      if (gEngine.systemScreen != 3) return false;
      replayGoBack();
      return true;
    case KEY_PGDN:
      if (off[5] || !playing) return false;
      if (gEngine.systemScreen == 3) {
        gEngine.wheelDelta = -2;
        replayStep(-1);
      }
      return true;
    default: return false;
  }
}

bool onKeyUp(int code) {
  if (code != KEY_LCONTROL && code != KEY_RCONTROL) return false;
  gEngine.skipMode = 0;
  gEngine.skipKeyHeld = 0;
  setSysVar(kSysSkipMode, 0);
  return true;
}
