#include "graphics/animations.h"

bool backgroundAnimationBusy() { return false; }
void startFullScreenAnimation(const std::string&, int) {}
void startBackgroundAnimation(const std::string&, bool) {}
