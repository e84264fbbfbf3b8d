// The confirmation panel: the yes/no questions of every screen, the quick-saved notice and the
// name entry, and the name table. Core's input hands the panel the pointer and the presses; the
// frame driver steps it (panelStep) and draws it (panelDraw). What the panel cannot do from here
// (the window menu, the return to the title, the end of a recollection) it leaves as requests
// that core takes (takePanelMenuRefresh, takePanelAction).
#pragma once

#include <string>

#include "base/focus_rect.h"

// What a yes asks of core.
enum PanelAction { kPanelNoAction = 0, kPanelToTitle, kPanelEndRecollection };

struct ConfirmPanel {
  int kind = 0;                      // 0 closed, 1..10
  int x = 0, y = 0, width = 0, height = 0;
  int body = -1, back = -1;          // "sys_panel" (or a made box), "sys_panel_back"
  int yes[2] = {-1, -1}, no[2] = {-1, -1}, ok[2] = {-1, -1};  // normal / under the mouse
  int yesX = 0, yesY = 0, yesWidth = 0, yesHeight = 0;
  int noX = 0, noY = 0, noWidth = 0, noHeight = 0;  // the OK button of kinds 1 and 10 too
  int message = -1;                  // the text lines drawn into a panel-sized texture, or the picture
  bool pictureMessage = false;
  int messageWidth = 0;
  int hover = 0;                     // 1 yes, 2 no / OK
  int animation = 0;                 // 1 opening, 0 shown, 2 closing after yes, 3 closing towards the title
  int counter = 0;                   // frames of the opening, the notice or the closing
  int input = -1;                    // kind 1's text field
  int nameSlot = 0;                  // kind 1's entry of the name table (0..3)
  std::string inputText;             // what inputTexture shows
  int inputTexture = -1;
  int action = kPanelNoAction;       // left for core
  int menuRefresh = -1;              // window-menu refresh kind left for core, -1 none
};

extern ConfirmPanel gPanel;

// Opens the panel of a kind with a message (a leading ">" names a picture shown instead). The
// title-mode shortcuts of kinds 3 and 8 are core's: it asks for the panel only when one is due.
void openPanel(const std::string& message, int kind);
// Opens the panel of kind 2 (exit), 3 (title) or 8 (end recollection) with its configured text.
void askConfirmation(int kind);
// Opens the name entry for entry slot (0..3) of the name table; message "" asks with the
// configured text.
void openNameEntry(const std::string& message, int slot);
// Pointer moved over the open panel: the button under it, system sound 4 on a new one.
void panelHover();
// A press on the open panel (bit 0 left, bit 1 right); true (the panel takes every press).
bool panelClick(int bits);
// One frame of the open panel: the opening, the notice's fade, the yes blink, the name input.
void panelStep();
// Draws the open panel (drawing only).
void panelDraw();
// The buttons of the open panel, for the keyboard and pad focus (none while it opens or closes);
// the name entry's OK, which only the pad reaches (its field takes the keys).
void panelFocusRects(FocusRects& out);
// Releases the panel and its text field; kind 0.
void closePanel();
// The notice's opacity at its frame t (from 1): 32t up to 7, 255 up to 23, then 1023 - 32t.
int noticeAlpha(int t);
// The requests the panel left for core; each is taken once (-1 / kPanelNoAction when none).
int takePanelMenuRefresh();
int takePanelAction();

// The system definitions disable the window menu.
bool windowMenuDisabled();
// The name table: entries 0..3 the renameable character names, 9 the save title.
void setNameSlot(int n, const std::string& name);
// Entry n of the name table; "" out of range.
const std::string& nameSlot(int n);
// The last panel asked for (kind 0 none) and its message, kept for the screens' tests.
int lastPanelKind();
const std::string& lastPanelMessage();
// Forgets the last panel request.
void forgetPanelRequest();
// Closes the panel and forgets every request (between in-process runs).
void resetPanel();
