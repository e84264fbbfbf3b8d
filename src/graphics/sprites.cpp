#include "graphics/sprites.h"

void clearSprites() {}
void resetSpritePositions() {}
