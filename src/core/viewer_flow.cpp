/*
 * Opens the viewer from the script, passes presses to it, and plays a chosen scene as a
 * recollection before coming back. gViewerReturn carries the way back: enterViewer fills it,
 * pressViewer keeps its viewer number current, and endRecollection jumps to it and reopens that
 * viewer. Slot 0 holds the running script and slot 1 the viewer definitions, so opening a viewer
 * leaves the story's slot alone.
 */
#include "core/viewer_flow.h"

#include "base/engine_state.h"
#include "base/script_slots.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "core/frame_driver.h"
#include "core/selection_tree_flow.h"
#include "core/window_menu.h"
#include "extras/viewer_screen.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "platform/platform.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/script_loading.h"
#include "sound/channels.h"
#include "system/backlog.h"
#include "system/screen_mode.h"

ViewerReturnPoint gViewerReturn;

namespace {

// Opens viewer n from a fresh copy of "_view"; false when it did not open.
bool openFromFile(int n) {
  if (loadScript("_view", 1) != 0) return false;
  return openViewer(n, gSlots[1].strings, gBackground.name);
}

// The menu items a recollection adds: "終了" and under it "回想終了".
void addRecollectionItems() {
  if (screenMode() != 0) return;
  if (menuItem(MenuText::EndRecollection) >= 0) return;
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

}  // namespace

// The point is taken before opening but stored only on success, so a viewer that fails to open
// leaves the former return point intact. The number stored is the one the viewer reports, not the
// one asked for.
void enterViewer(int n) {
  // The script goes on after VIEWER when the viewer closes or a recollection ends.
  ViewerReturnPoint point{gSlots[0].name, gScript.position, gScript.blockDepth, n};
  if (openFromFile(n)) {
    gViewerReturn = point;
    gViewerReturn.viewer = gViewer.number;
  }
}

void leaveViewer() {
  if (!gViewer.open) return;
  closeViewer();
  refreshWindowMenu(2);
}

void pressViewer(int bits) {
  // Read before the press, which may close the viewer; the return point then keeps the number
  // shown until that moment.
  int number = gViewer.number;
  ViewerRequest r = viewerPress(bits);
  if (gViewer.open) gViewerReturn.viewer = gViewer.number;
  else gViewerReturn.viewer = number;
  if (r.kind == ViewerRequest::Closed) refreshWindowMenu(2);
  if (r.kind == ViewerRequest::Recollection) startRecollection(r.target);
}

void startRecollection(const std::string& target) {
  clearBacklog();
  fadeMusic(500);
  leaveViewer();
  // A target "ABC.DEF" means script ABC at label DEF; without a dot the whole target is the script
  // and it plays from its start.
  std::string script = target, label;
  size_t dot = target.find('.');
  if (dot != std::string::npos) {
    script = target.substr(0, dot);
    label = target.substr(dot + 1);
  }
  setSysVar(kSysPlayMode, 2);
  gViewerReturn.blockDepth = gScript.blockDepth;
  setSysVar(kSysWindowShown, 0);
  setViewerRecollection(true);
  if (jumpToScript(script, true) == 0) {
    if (!label.empty()) gotoLabel(label);
    // The position is taken over only after the label has been looked up, so that the label
    // counts.
    gScript.position = gSlots[0].savedPosition;
  }
  showBackground("S000", 3);
  addRecollectionItems();
}

void endRecollection() {
  // A scene started from the selection tree ends back in the tree.
  if (treeRecollection()) return endTreeRecollection();
  static bool ending = false;
  if (ending) return;  // resetToScriptMode ends a recollection too
  ending = true;
  gScript.callDepth = 0;
  resetToScriptMode();
  setSysVar(kSysPlayMode, 0);
  showBackgroundNow("S000");
  clearSprites(1);
  gEngine.skipMode = 0;
  setSysVar(kSysSkipMode, 0);
  // Script, block depth and position are restored together; slot 0 and gScript must both get the
  // position.
  jumpToScript(gViewerReturn.script, false);
  gScript.blockDepth = gViewerReturn.blockDepth;
  mirrorDepths();
  gSlots[0].savedPosition = gViewerReturn.position;
  gScript.position = gViewerReturn.position;
  gEngine.waitState = 0;
  setSysVar(kSysWindowShown, 0);
  removeRecollectionItems();
  setViewerRecollection(false);
  ending = false;
  // Comes last, when the story script is back in slot 0 and the recollection is marked as over.
  openFromFile(gViewerReturn.viewer);
}
