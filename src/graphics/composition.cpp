#include "graphics/composition.h"

#include "platform/platform.h"

void composeFrame() { platClearBackBuffer(); }
bool fullScreenStillShown() { return false; }
bool fullScreenMovieHeld() { return false; }
void freeFullScreenStill() {}
bool skippableMoviePlaying() { return false; }
void stopFullScreenMovie() {}
void releaseFullScreenMedia() {}
void cutTransitionShort() {}
void reloadRulePicture() {}
void startShake(int, int, int) {}
void makeRulePattern(int) {}
void startRuleFade(const std::string&, int) {}
void startTransition(int) {}
void setScreenMask(const std::string&) {}
int startFullScreenMovie(const std::string&, int) { return 1; }
