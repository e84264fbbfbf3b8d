/*
 * Rebuilds layers first, then with reshow the face, in game modes 0 and 1.
 */
#include "text/scene_rebuild.h"

#include "base/engine_state.h"
#include "graphics/layers.h"
#include "text/text_window.h"

void rebuildScene(bool reshow) {
  rebuildLayers(reshow);
  if (reshow && (gEngine.gameMode == 1 || gEngine.gameMode == 0)) reshowFace();
}
