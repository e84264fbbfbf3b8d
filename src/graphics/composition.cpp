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
