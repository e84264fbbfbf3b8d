// Sprite and object layers.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// Clears the sprite and object layers.
void clearSprites();
// Resets the standing positions and the five character colours.
void resetSpritePositions();
// Whether any sprite slot shows a sprite.
bool spritesShown();
// Names the sprite for a slot before showSprites ("" clears it, "-" keeps the previous name).
void setSpriteSlot(int slot, const std::string& name);
// Shows the sprite slots as named, with an effect code (SPR).
void showSprites(int effect);
// Clears the sprite slots with an effect code (CLRS, CLRB).
void clearSprites(int effect);
// Slides a sprite slot in (0), out (1) or to a place (2) over a time.
void slideSprite(int kind, int slot, int time, int x, int y);
// Moves character index to x, y (POS_SPR).
void positionCharacter(int index, int x, int y);
// Places the named character at x, y (CHAR).
void placeCharacter(int index, const std::string& name, int x, int y);
// Removes a character (DEL_CHAR).
void removeCharacter(int index);
// The opacity of a character (TRANS_SPR).
void setCharacterOpacity(int index, int opacity);
// The zoom of a character, 256 = 1:1 (BRING, ZOOM_SPR).
void setCharacterZoom(int index, int zoom);
// Places the named object at x, y (OBJ_SET).
void setObject(int index, const std::string& name, int x, int y);
// Deletes an object (OBJ_DEL).
void deleteObject(int index);
// Moves an object in (0), out (1) or to a place (2) over a time.
void moveObject(int kind, int index, int time, int x, int y);
