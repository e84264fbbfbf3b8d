/*
 * Moves control between the story script in slot 0 and the selection tree, whose definition text
 * is loaded into slot 1. Opening the tree normally stores a return point in gTreeReturn; a scene
 * picked there replaces the story script, and its end jumps back to that point and reopens the
 * tree. gTreeRecollection and the play mode variable (2 during a scene, 0 after it) tell the rest
 * of the engine that such a scene is running.
 */
#include "core/selection_tree_flow.h"

#include "base/engine_state.h"
#include "base/script_slots.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "core/frame_driver.h"
#include "core/window_menu.h"
#include "extras/selection_tree.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "platform/platform.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "sound/channels.h"
#include "system/backlog.h"
#include "system/screen_mode.h"

namespace {

bool gTreeRecollection = false;

// "終了" with "回想終了" under it, while a scene from the tree plays (windowed mode only).
void addRecollectionItems() {
  if (screenMode() != 0 || menuItem(MenuText::EndRecollection) >= 0) return;
  int quit = menuItem(MenuText::Quit);
  if (quit < 0) quit = platMenuAddItem(-1, menuText(MenuText::Quit));
  platMenuAddItem(quit, menuText(MenuText::EndRecollection));
}

void removeRecollectionItems() {
  for (MenuText t : {MenuText::EndRecollection, MenuText::Quit}) {
    int item = menuItem(t);
    if (item >= 0) platMenuDeleteItem(item);
  }
}

// Slot 0 goes on at the return point (the step that runs SELTREE keeps gScript.position).
void jumpToReturnPoint() {
  // Without a stored point, or when its script cannot be loaded, slot 0 and its position stay as
  // they are.
  if (gTreeReturn.script.empty()) return;
  if (jumpToScript(gTreeReturn.script, false) != 0) return;
  gScript.blockDepth = gTreeReturn.blockDepth;
  mirrorDepths();
  gSlots[0].savedPosition = gTreeReturn.position;
  gScript.position = gTreeReturn.position;
}

void startScene(const TreeRequest& r) {
  // The jump comes first because it can fail: nothing else has been changed by then. gTreeReturn
  // is left alone, so the scene's end can still find the way back.
  if (jumpToScript(r.script, true) != 0) return;  // reported; the tree stays open
  leaveSelectionTree();
  clearBacklog();
  fadeMusic(500);
  setSysVar(kSysPlayMode, 2);
  setSysVar(kSysWindowShown, 0);
  if (!r.label.empty()) gotoLabel(r.label);
  gScript.position = gSlots[0].savedPosition;
  gTreeRecollection = true;
  showBackground("S000", 3);
  addRecollectionItems();
  setSysVar(kSysSaveControl, 2);
  refreshWindowMenu(2);
}

}  // namespace

void enterSelectionTree(const std::string& parameter) {
  const std::string p = upperCaseText(parameter);
  if (p == "CONTINUE") {
    jumpToReturnPoint();
    // This applies when the script itself runs SELTREE CONTINUE at the end of a scene.
    // endTreeRecollection clears the flag and the play mode before it comes here.
    if (gTreeRecollection || sysVar(kSysPlayMode) == 2) {
      // The scene came back by itself: its recollection is over.
      gTreeRecollection = false;
      setSysVar(kSysPlayMode, 0);
      removeRecollectionItems();
    }
  } else if (p != "FULL") {
    // "FULL" does not reach this branch, so it keeps the return point stored earlier.
    gTreeReturn.script = gSlots[0].name;
    gTreeReturn.position = gScript.position;
    gTreeReturn.blockDepth = gScript.blockDepth;
  }
  if (openScript("seltree", 1) != 0) return;
  if (openSelectionTree(p, gSlots[1].strings)) refreshWindowMenu(1);
}

void pressSelectionTree(int bits) {
  TreeRequest r = selectionTreePress(bits);
  if (r.kind == TreeRequest::Closed) refreshWindowMenu(0);
  if (r.kind == TreeRequest::Scene) startScene(r);
}

void leaveSelectionTree() {
  if (!gTree.open) return;
  closeSelectionTree();
  refreshWindowMenu(0);
}

bool treeRecollection() { return gTreeRecollection; }

void endTreeRecollection() {
  // endRecollection hands over to this function while the flag is set, so it must be cleared
  // before resetToScriptMode runs.
  gTreeRecollection = false;
  gScript.callDepth = 0;
  // S1 first: resetToScriptMode would end the recollection once more.
  setSysVar(kSysPlayMode, 0);
  resetToScriptMode();
  showBackgroundNow("S000");
  clearSprites(1);
  gEngine.skipMode = 0;
  setSysVar(kSysSkipMode, 0);
  gEngine.waitState = 0;
  setSysVar(kSysWindowShown, 0);
  removeRecollectionItems();
  // The last step, after the scene's state is cleared: it restores the return point in slot 0 and
  // opens the tree again.
  enterSelectionTree("CONTINUE");
}

void resetTreeFlow() { gTreeRecollection = false; }
