/*
 * Gives the backlog entry points empty bodies; both press handlers return false for any bits.
 */
#include "system/backlog_screen.h"

void backlogFrame() {}
bool backlogPress(int bits) { return false; }
bool backlogWindowPress(int bits) { return false; }
void backlogRelease(int bits) {}
void backlogHover() {}
void backlogWheel() {}
void backlogWindowScroll() {}
void openBacklog(int screen) {}
void closeBacklog() {}
