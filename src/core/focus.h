// The keyboard and pad focus: one control of the screen that owns input (a choice, a click-map
// region, a window button, a menu item, a panel button, a control of a system screen) is
// focused, drawn with an outline, and pressed as the mouse would press it: the pointer goes to
// its centre (which gives it its hover picture) and the left button goes down and up there.
// The screens list their controls (FocusRects); the focus moves through them in reading order.
//
// The focus keys are Tab (Shift+Tab back), Left and Right; once one of them or the pad was used
// (focus mode), Up and Down move the focus as well and Enter presses the focused control. A
// mouse move ends focus mode, so every key keeps its old meaning for a player who does not use
// the focus. The pad: A the left button, B the right one, the d-pad and the left stick move the
// focus, Start opens the menu, the shoulders open the backlog (and page back in it) and go
// forward, the right trigger holds skip and the left one switches auto mode.
#pragma once

#include "base/focus_rect.h"

// The rectangles in reading order: rows from the top (a rectangle whose middle lies within the
// first of a row joins that row), each row from the left. Rectangles that tie keep their order.
FocusRects readingOrder(const FocusRects& rects);
// The controls of the screen that owns input now, in reading order.
FocusRects focusTargets();
// A key went down: the focus keys, and Up, Down and Enter in focus mode; true when it was taken.
bool focusKeyDown(int code);
// The pad's part of the input step: buttons and axes since the last step; true when consumed.
bool focusPadStep();
// Whether focus mode is on, and the focused control (false when none).
bool focusModeOn();
bool focusedRect(FocusRect* rect);
// Draws the outline of the focused control (drawing only).
void drawFocus();
// Forgets the focus and the pad's held state (between in-process runs).
void resetFocus();
