#include "graphics/composition.h"

#include "core/engine_state.h"
#include "platform/platform.h"
#include "text/choices.h"
#include "text/text_window.h"

void composeFrame() {
  platClearBackBuffer();
  if (gEngine.systemScreen != 2) {
    drawWindow();
    drawClickIcon();
  }
  if (gEngine.gameMode == 2 || gEngine.gameMode == 3) drawChoices();
  drawClickMap();
  drawPanicPicture();
}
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
