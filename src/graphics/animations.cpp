#include "graphics/animations.h"

bool backgroundAnimationBusy() { return false; }
