#include "text/text_window.h"

void restoreMessageWindow() {}
void fadeWindowIn(int ms) {}
bool windowButtonUnderPointer() { return false; }
void runWindowButton() {}
void runSystemCommand(int command) {}
void windowButtonHover() {}
bool windowButtonRelease() { return false; }
void clearHoveredWindowButton() {}
void selectWindowType(int type) {}
void forgetWindowType() {}
bool windowShown() { return false; }
void freePanicPicture() {}
void loadWindowParts() {}
