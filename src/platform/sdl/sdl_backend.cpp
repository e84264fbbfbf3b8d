// SDL2 backend (placeholder until the window lands).
#include "platform/internal.h"

int sdlStart() { return -1; }
void sdlShutdown() {}
int sdlProcessMessages() { return -1; }
void sdlPresent() {}
int32_t sdlClock() { return 0; }
void sdlSleep(int) {}
void sdlApplyWindowSettings() {}
double sdlCurrentWindowScale() { return gPlat.windowScale; }
int sdlRefreshRate() { return 60; }
void sdlDesktopSize(int* w, int* h) { *w = 1920; *h = 1080; }
int sdlWorkAreaHeight() { return 1040; }
void sdlMovePointer(int, int) {}
void sdlShowPointer(bool) {}
void sdlSetTextInput(bool) {}
int sdlMenuHeight() { return 0; }
