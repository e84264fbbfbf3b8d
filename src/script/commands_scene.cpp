// Scene commands: backgrounds, sprites and characters, overlay, objects and manpu, animations and
// movies, transitions, fades, shake and the screen mask.
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "script/commands.h"
#include "script/compiled_format.h"

#include "archive/resource_lookup.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "core/frame_driver.h"
#include "core/window_menu.h"
#include "game/staff_roll.h"
#include "graphics/animations.h"
#include "graphics/composition.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "system/backlog.h"
#include "text/scene_rebuild.h"
#include "text/text_window.h"

namespace {

// ANIM: a picture sequence from "zl_jpg" or a movie file, by the movie setting G52 (3, which the
// config screen's fourth choice stores, plays the file like 2; values past it play nothing).
void playAnimation(const std::string& source) {
  // A frame rate of 0 means none was set, and 30 is used.
  int fps = sysVar(kSysSequenceFrameRate) != 0 ? sysVar(kSysSequenceFrameRate) : 30;
  int mode = settingVar(kSetMovieMode);
  if (mode == 0) {
    // Cuts the extension: "a.mpg" becomes "a". A name without a dot stays whole, because rfind
    // then returns npos and substr takes everything.
    std::string name = source.substr(0, source.rfind('.'));
    // Returning here leaves movieState alone, so the script does not wait for a sequence that
    // never started.
    if (!startFullScreenAnimation(name, fps)) return;
    refreshWindowMenu(3);
    if (gEngine.windowActive) playSe(name);
    gEngine.movieState = 1;
  } else if (mode == 2 || mode == 3) {
    int product = settingVar(kSetMasterVolume) * settingVar(kSetEffectVolume);
    // The division drops remainders, so the volume rises in steps of 120: a product of 2047 gives
    // 6280 and 4096 gives 6520. Zero needs its own case, as the formula would still give 6280 for
    // it.
    int volume = product == 0 ? 0 : 6280 + 120 * (product / 2048);
    // The script waits for the movie only when one really plays.
    if (startFullScreenMovie(upperCaseText(source), volume) == 0) gEngine.movieState = 1;
  }
}

}  // namespace

StepEnd cmdBg(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int effect = rd.u8();
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  // During the staff roll the picture goes to the roll alone; the name display, the sprites and
  // the normal background are not touched.
  if (gEngine.gameMode == 7) {
    setRollBackground(name);
    return kOrdinary;
  }
  showName("");
  // Short effects turn any real effect into 4 unless waits are kept. Effect 0 is left out because
  // it decides below that the step does not yield.
  if (settingVar(kSetShortEffects) != 0 && effect != 0 && sysVar(kSysKeepWaits) == 0) effect = 4;
  // BGKEEP differs from BG only here: it leaves the sprites standing. For BG they are cleared
  // before the new background is shown.
  if (op == kOpBg && spritesShown()) applyScriptFlow(clearSprites(0));
  applyScriptFlow(showBackground(name, effect));
  if (effect == 0) return kOrdinary;
  gEngine.scriptYield = 1;
  return kYield;
}

StepEnd cmdSpr(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  const int line = s.currentLine;
  int effect = rd.u8();
  int n = rd.u8();
  std::string names[6];
  // Every name is read even past the sixth, so that a bad one anywhere still marks the record;
  // only the first six have a slot to go to.
  for (int k = 0; k < n; ++k) {
    const std::string& v = rd.str();
    if (k < 6) names[k] = v;
  }
  if (rd.bad) return kBadOperands;
  // Set only once the operands have proved good, so a damaged record does not move the remembered
  // line.
  gLastSpriteLine = line;
  showName("");
  // Slots from n upwards are not written: a record with two names sets slots 0 and 1. All slots
  // are filled before the single showSprites call.
  for (int k = 0; k < n && k < 6; ++k) setSpriteSlot(k, names[k]);
  applyScriptFlow(showSprites(effect));
  return kOrdinary;
}

StepEnd cmdClrs(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int effect = rd.u8();
  if (rd.bad) return kBadOperands;
  applyScriptFlow(clearSprites(effect));
  return kOrdinary;
}

StepEnd cmdShake(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int kind = rd.u8(), amplitude = rd.s16(), duration = rd.s16();
  if (rd.bad) return kBadOperands;
  // Only the low byte of each number is passed on: 300 becomes 44 and -1 becomes 255.
  startShake(kind, amplitude & 0xFF, duration & 0xFF);
  // The same state that playAnimation sets for a running movie.
  gEngine.movieState = 1;
  return kOrdinary;
}

StepEnd cmdBring(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  rd.u8();  // the speed is not used
  int n = rd.u8();
  int values[256];
  for (int k = 0; k < n; ++k) values[k] = rd.u8();
  if (rd.bad) return kBadOperands;
  // BRING counts its zoom in 256ths (value k x 64 + 256, 256 = actual size); a character's zoom
  // is in percent, so 256 becomes 100 and each step of 64 adds 25.
  if (n > 0) {
    setSysVar(kSysBringCount, n);
    // A value of 2 gives (128 + 256) * 100 / 256 = 150 percent. Multiplying before dividing keeps
    // the integer result exact for these steps of 64.
    for (int k = 0; k < n; ++k) setCharacterZoom(k, (values[k] * 64 + 256) * 100 / 256);
  } else {
    // An empty list puts characters 0 to 4 back to actual size and leaves kSysBringCount at its
    // earlier value.
    for (int k = 0; k < 5; ++k) setCharacterZoom(k, 100);
  }
  return kOrdinary;
}

StepEnd cmdMask(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int index = -1;
  std::string name = rd.str(&index);
  if (rd.bad) return kBadOperands;
  setScreenMask(index == -1 ? "" : name);
  return kOrdinary;
}

StepEnd cmdOvr(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int effect = rd.u8();
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  applyScriptFlow(showOverlay(name, effect));
  return kOrdinary;
}

StepEnd cmdObjSet(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int index = rd.u8();
  std::string name = rd.str();
  int x = rd.s16(), y = rd.s16();
  // Although dropped, the byte has to be taken, so that a record too short to hold it is found bad
  // before any object is set.
  rd.u8();  // read and not used
  if (rd.bad) return kBadOperands;
  setObject(index, upperCaseText(name), x, y);
  gEngine.scriptRepeat = 1;
  return kOrdinary;
}

StepEnd cmdObjDel(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int index = rd.u8();
  if (rd.bad) return kBadOperands;
  deleteObject(index);
  gEngine.scriptRepeat = 1;
  return kOrdinary;
}

StepEnd cmdObjMove(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int kind = rd.u8(), index = rd.u8();
  int time = rd.s16(), x = rd.s16(), y = rd.s16();
  rd.s16();  // the fourth number is not used
  if (rd.bad) return kBadOperands;
  moveObject(kind, index, time, x, y);
  return kOrdinary;
}

StepEnd cmdAnim(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  // Sounds stop before the animation starts, since playAnimation may play an effect of its own
  // that a later stopSe would cut off.
  stopVoice();
  stopSe();
  // Stored in the slot before the step yields, so it holds the place in the script at which the
  // animation began.
  s.savedPosition = gScript.position;
  playAnimation(name);
  gEngine.scriptYield = 1;
  return kYield;
}

StepEnd cmdScroll(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  int direction = rd.u8(), speed = rd.u8();
  if (rd.bad) return kBadOperands;
  scrollBackground(name, direction, speed);
  return kOrdinary;
}

StepEnd cmdUpdate(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int effect = rd.u8();
  if (rd.bad) return kBadOperands;
  // The step yields after starting the transition, whereas cmdBgAnim starts one and runs on.
  startTransition(effect);
  return kYield;
}

StepEnd cmdSlideSpr(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int index = rd.u8(), a = rd.s16(), b = rd.s16(), c = rd.s16();
  if (rd.bad) return kBadOperands;
  // The three commands share one layout and are told apart by their distance from kOpInSpr, 0
  // being IN_SPR itself. Renumbering the opcodes would change what slideSprite receives.
  slideSprite(op - kOpInSpr, index, a, b, c);
  return kYield;
}

StepEnd cmdPosSpr(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int index = rd.u8(), a = rd.s16(), b = rd.s16();
  rd.s16();  // read and not used
  if (rd.bad) return kBadOperands;
  positionCharacter(index, a, b);
  gEngine.scriptRepeat = 1;
  return kOrdinary;
}

StepEnd cmdMfade(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int time = rd.s16();
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  // Tested after the operands, so a damaged record is still caught while skipping. A skipped fade
  // neither starts nor yields.
  if (skipping()) return kOrdinary;
  applyScriptFlow(startRuleFade(name, time));
  return kYield;
}

StepEnd cmdChar(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int index = rd.u8();
  std::string name = rd.str();
  int x = rd.s16(), y = rd.s16();
  if (rd.bad) return kBadOperands;
  placeCharacter(index, name, x, y);
  gEngine.scriptRepeat = 1;
  return kOrdinary;
}

StepEnd cmdDelChar(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int index = rd.u8();
  if (rd.bad) return kBadOperands;
  applyScriptFlow(removeCharacter(index));
  gEngine.scriptRepeat = 1;
  return kOrdinary;
}

StepEnd cmdMemClr(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // The same pair, in the same order, that cmdJmp runs when its chain operand is 0: resources
  // first, then the scene that is rebuilt from them.
  reloadScreenResources(false);
  rebuildScene(true);
  return kOrdinary;
}

StepEnd cmdTransSpr(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int index = rd.u8(), opacity = rd.u8();
  if (rd.bad) return kBadOperands;
  setCharacterOpacity(index, opacity);
  gEngine.scriptRepeat = 1;
  return kOrdinary;
}

StepEnd cmdZoomSpr(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int index = rd.u8(), zoom = rd.s16();
  rd.s16();  // read and not used
  if (rd.bad) return kBadOperands;
  // The zoom is passed on as a percentage, the unit cmdBring converts to, so 100 is actual size.
  setCharacterZoom(index, zoom);
  gEngine.scriptRepeat = 1;
  return kOrdinary;
}

StepEnd cmdBgZoom(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int zoom = rd.s16(), time = rd.s16(), x = rd.s16(), y = rd.s16();
  if (rd.bad) return kBadOperands;
  zoomBackground(zoom, time, x, y);
  // Only a zoom without duration asks for a repeat; a timed one leaves scriptRepeat as it was.
  if (time == 0) gEngine.scriptRepeat = 1;
  return kOrdinary;
}

StepEnd cmdSetSpr(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int axis = rd.u8();
  // Axis 3 has no count or values after it, so it must return before they are read.
  if (axis == 3) {
    if (rd.bad) return kBadOperands;
    resetSpritePositions();
    return kOrdinary;
  }
  int n = rd.u8();
  int values[256];
  for (int k = 0; k < n; ++k) values[k] = rd.s16();
  if (rd.bad) return kBadOperands;
  // The X and Y tables hold one row for each sprite count, packed as a triangle: the row for n
  // starts after those of 1 to n - 1. For n = 1, 2, 3 and 4 the offsets are 0, 1, 3 and 6. Opacity
  // has a single row whatever the count, and another axis gives -1, which writes nothing.
  int base = axis == 0 ? kSysSpriteTableX + n * (n - 1) / 2 : axis == 1 ? kSysSpriteTableY + n * (n - 1) / 2 : axis == 2 ? kSysSpriteTargetOpacity : -1;
  // A value of 0x7FFF keeps the entry as it is, so a record can change one sprite of a row without
  // knowing the others.
  for (int k = 0; k < n && base >= 0; ++k)
    if (values[k] != 0x7FFF) setSysVar(base + k, values[k]);
  return kOrdinary;
}

StepEnd cmdBgAnim(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  int effect = rd.u8(), loop = rd.u8();
  if (rd.bad) return kBadOperands;
  startBackgroundAnimation(name, loop != 0);
  // Started after the animation has been set up, and without a yield, so the script goes straight
  // on to its next record.
  startTransition(effect);
  return kOrdinary;
}

StepEnd cmdManpu(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  int v = rd.u8();
  if (rd.bad) return kBadOperands;
  startManpu(name, v, false);
  return kOrdinary;
}

StepEnd cmdMakeMask(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int v = rd.u8();
  if (rd.bad) return kBadOperands;
  // Passes the number on and ends as an ordinary step; no fade starts here, that being left to
  // commands such as cmdMfade.
  makeRulePattern(v);
  return kOrdinary;
}
