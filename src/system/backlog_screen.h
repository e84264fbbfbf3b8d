// The backlog screen (system screen 2) and the in-window backlog (3).
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Per-frame work of the backlog screen.
void backlogFrame();
// Press on the backlog screen.
bool backlogPress(int bits);
// Press on the in-window backlog.
bool backlogWindowPress(int bits);
// Release on the backlog screen.
void backlogRelease(int bits);
// Pointer moved over the backlog.
void backlogHover();
// Wheel on the backlog screen.
void backlogWheel();
// Scrolls the in-window backlog by wheelDelta.
void backlogWindowScroll();
// Opens the backlog screen (2) or the in-window backlog (3).
void openBacklog(int screen);
// Closes the backlog.
void closeBacklog();
