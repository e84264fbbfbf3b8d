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
void showName(const std::string&, int) {}
int namePlateState() { return 0; }
void showWindow(int) {}
void hideWindow(int) {}
bool windowFading() { return false; }
void setWindowMode(int) {}
void setWindowPicture(const std::string&) {}
void showFace(const std::string&, int) {}
void refreshSkipIndicator() {}
