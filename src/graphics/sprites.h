// Sprite and object layers: up to 5 sprites in standard slots placed by the slot position table
// (S55..S84), up to 40 freely placed characters, and 32 objects on three layers (S200..S455).
#pragma once

#include <string>

#include "base/engine_state.h"

// What a shown sprite draws of one image: its own texture (the cache slot it came from may be
// given to another picture while the sprite is shown), the picture's name and size, and for a
// part its offset from the body (two sets may share a part picture at different offsets).
struct SpriteImage {
  std::string name;
  int texture = -1;          // owned
  int width = 0, height = 0;
  int x = 0, y = 0;
};

// One sprite: a body and up to 7 parts (standard slots) or a body alone (characters).
struct SpriteRecord {
  std::string name;
  int left = 0, top = 0, halfWidth = 0, baseY = 0, centreX = 0, centreY = 0;
  int width = 0, height = 0;
  int images = 0;            // 0 empty, 1 body only, k body and k - 1 parts
  int entries[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // 0 sprite slot, 1..7 part slots
  SpriteImage image[8];      // what entries 0..images - 1 showed when the sprite was placed
  int opacity = 255;         // characters: 0..255
  int zoom = 0;              // characters: percent, 0 = none
  int requestX = 0, requestY = 0;  // characters 15..39 (0..14 keep theirs in S70 + n, S55 + n)
};

struct SpriteLayer {
  int count = 0;             // 0..5 standard, -1 free placement
  SpriteRecord records[40];  // 0..4 double as the standard slots
  std::string pending[5];    // names stored for the next showSprites
  int pendingCount = 0;
  int compositeTexture = -1, compositeSlot = -1;  // a "#" sprite sliding as one picture
};

// A sprite slot or an object moving from a start by a step a frame (INSPR, OUTSPR, MOVSPR,
// OBJ_MOVE); the frame driver runs it.
struct Slide {
  bool object = false;
  int kind = 0, index = 0, frames = 0, frame = 0;
  int startX = 0, startY = 0, stepX = 0, stepY = 0, endX = 0, endY = 0;
};

struct SceneObject {
  std::string name;
  int picture = -1, texture = -1;
};

extern SpriteLayer gSpriteLayer;
// Set by the save code while it restores a game: a sprite's "@" name then only detaches (the saved
// manpu names bring the manpu back afterwards).
extern bool gRestoringSave;
extern SceneObject gObjects[32];

// Clears the sprite and object layers.
void clearSprites();
// Resets the slot position table, the target opacities, the opacities and the slide offsets.
void resetSpritePositions();
// Whether any sprite slot shows a sprite.
bool spritesShown();
// Names the sprite for a slot before showSprites ("" clears it, "-" keeps the previous name).
void setSpriteSlot(int slot, const std::string& name);
// Shows the sprite slots as named, with an effect code (SPR); says how the script goes on.
ScriptFlow showSprites(int effect);
// Clears the sprite slots with an effect code (CLRS, CLRB); says how the script goes on.
ScriptFlow clearSprites(int effect);
// Prepares a sprite slot's slide in (0), out (1) or to a place (2) over a time into slide;
// false when the slot does not exist. slideStep runs it, endSlide finishes it.
bool startSpriteSlide(int kind, int slot, int time, int x, int y, Slide* slide);
// Prepares an object's move in (0), out (1) or to a place (2) over a time into slide; false
// when the object does not exist.
bool startObjectMove(int kind, int index, int time, int x, int y, Slide* slide);
// Moves the slide on by framesDone frames and places it for the frame now due; true when it
// has run all its frames.
bool slideStep(Slide& slide, int framesDone);
// Puts the slide at its end.
void endSlide(const Slide& slide);
// Moves character index to x, y (POS_SPR).
void positionCharacter(int index, int x, int y);
// Places the named character at x, y (CHAR).
void placeCharacter(int index, const std::string& name, int x, int y);
// Removes a character (DEL_CHAR); 255 or -1 removes all and returns to standard placement;
// says how the script goes on.
ScriptFlow removeCharacter(int index);
// Places every named character again (after a save was loaded).
void restoreCharacters();
// The opacity of a character (TRANS_SPR).
void setCharacterOpacity(int index, int opacity);
// The zoom of a character in percent, 0 none (BRING, ZOOM_SPR).
void setCharacterZoom(int index, int zoom);
// Places the named object at x, y on layer 2 (OBJ_SET).
void setObject(int index, const std::string& name, int x, int y);
// Deletes an object (OBJ_DEL); 255 or -1 deletes all.
void deleteObject(int index);
// Makes every object's picture and texture again.
void reloadObjects();
// Draws the sprites (standard or free placement) at the scene offset.
void drawSprites(int dx, int dy);
// Draws the objects of a layer (1..3) at the scene offset.
void drawObjects(int layer, int dx, int dy);
