/*
 * Keeps the placement of the game screen inside the back buffer and uses it to paint the bars
 * around it and to copy the screen out. The capture picture is held here between calls, and the
 * reset frees it together with the transitions and animations.
 */
#include "graphics/composition.h"

#include "base/engine_state.h"
#include "graphics/animations.h"
#include "graphics/transitions.h"
#include "platform/platform.h"

ScreenGeometry gScreen;

namespace {

int gCapture = -1;

}  // namespace

void drawBars() {
  int bw = 0, bh = 0;
  platPictureSize(platBackBuffer(), &bw, &bh);
  int ox = gScreen.offsetX, oy = gScreen.offsetY;
  platSetBlendAlpha(255);
  // Both side bars are as wide as the offset: with ox = 80 in an 800-pixel back buffer, the right
  // one covers 720 to 800.
  if (gScreen.barFlags & 1) {
    platDrawBox(0, 0, ox, bh, 0, true);
    platDrawBox(bw - ox, 0, bw, bh, 0, true);
  }
  if (gScreen.barFlags & 2) {
    // While a shake of kind 3 is set, the top bar is left out and the bottom one is still drawn.
    if (gShake.kind != 3) platDrawBox(0, 0, bw, oy, 0, true);
    platDrawBox(0, bh - oy, bw, bh, 0, true);
  }
}

bool fullScreenStillShown() { return false; }
void freeFullScreenStill() {}

int captureScreenPicture() {
  int w = gEngine.screenWidth, h = gEngine.screenHeight;
  // The previous capture is freed first, so a returned handle holds until the next capture or
  // reset; callers must not free it.
  platPictureFree(gCapture);
  gCapture = platPictureCreate(w, h);
  platPictureCopyBackBuffer(gCapture, gScreen.offsetX, gScreen.offsetY, gScreen.offsetX + w,
                            gScreen.offsetY + h);
  return gCapture;
}

void resetComposition() {
  resetTransitions();
  resetAnimations();
  gScreen = ScreenGeometry();
  platPictureFree(gCapture);
  gCapture = -1;
}
