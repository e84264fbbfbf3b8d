// Input dispatch: edge events from the platform's state, handed to the screen that owns them.
#pragma once

// Reads dropped files, the window menu, the window scale, pointer, buttons, wheel and keys;
// true when a handler consumed the input (the frame then only composes).
bool inputStep();
bool onPress(int bits);
bool onRelease(int bits);
void onMove();
bool onWheel();
bool onKeyDown(int code);
bool onKeyUp(int code);
// The quick action k of the window buttons (1..16); nothing while a system screen is open.
void runQuickAction(int k);
// Runs a window system command (the quick action numbers 1..16) from a key.
void runSystemCommand(int command);
// Presses the window button under the pointer and runs its quick action.
void runWindowButton();
// True when the pointer is inside the game screen.
bool pointerInsideScreen();
// The return to the title of the title panel's yes: S0 = 2, S1 = 0, the scene stopped and
// cleared, "S000" with effect 133 waited for, the script "stitle", title mode 1.
void returnToTitle();
// Asks the question of panel kind 2, 3 or 8; in title mode 2 kinds 3 and 8 act at once.
void confirmOrLeave(int kind);
// Runs what the panel and the menus left for core: the window menu's refresh, the return to the
// title, the end of a recollection, a menu item's action.
void settlePanelAndMenus();
