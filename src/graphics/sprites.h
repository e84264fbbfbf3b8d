// Sprite and object layers.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Clears the sprite and object layers.
void clearSprites();
// Resets the standing positions and the five character colours.
void resetSpritePositions();
