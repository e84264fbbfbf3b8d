#include "graphics/sprites.h"

void clearSprites() {}
void resetSpritePositions() {}
bool spritesShown() { return false; }
void setSpriteSlot(int, const std::string&) {}
void showSprites(int) {}
void clearSprites(int) {}
void slideSprite(int, int, int, int, int) {}
void positionCharacter(int, int, int) {}
void placeCharacter(int, const std::string&, int, int) {}
void removeCharacter(int) {}
void setCharacterOpacity(int, int) {}
void setCharacterZoom(int, int) {}
void setObject(int, const std::string&, int, int) {}
void deleteObject(int) {}
void moveObject(int, int, int, int, int) {}
