// Choices and click maps: the column of choice buttons of a SELECT (game mode 2) and the picture
// with clickable regions of a CLICKMAP (game mode 3), both shown from the cases the interpreter
// offers and both leaving the decided case for it to continue at.
#pragma once

#include <string>
#include <vector>

#include "base/focus_rect.h"

constexpr int kChoiceLimit = 30;     // options of one block
constexpr int kMapPartLimit = 29;    // "GPARTS" pictures of a type-1 map

// The cases of a selection block as the interpreter offers them.
struct ChoiceCases {
  std::vector<std::string> texts;  // the offered cases in order; past kChoiceLimit none is shown
  std::vector<bool> shown;         // each case of the table, offered or not: map regions follow it
  bool cancellable = false;        // a CANCEL case holds: a right click takes it
  // Whether a condition of the map definition holds (its "OBJ" lines), as the script's expressions
  // read it; none: no condition holds.
  bool (*conditionHolds)(const std::string& condition) = nullptr;
};

// A decision: an offered case from 0, or one of these.
constexpr int kNoChoice = -1;
constexpr int kChoiceCancel = -2;

// One listed option: a choice button, or a click-map region.
struct ChoiceOption {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // game-screen rectangle, x2 and y2 exclusive
  int choice = -1;                      // the offered case from 0; -1 disabled
  std::string label;                    // choice list: the option's text, for self-voicing
  // Choice list: the text drawn normal (0) and hovered (1).
  int textPicture[2] = {-1, -1};
  int textTexture[2] = {-1, -1};
  // Click map.
  int sx = 0, sy = 0;                   // types 0 and 2: the highlight's place in the hover picture
  int part = 0, hx = 0, hy = 0, hoverPart = 0;  // type 1: part numbers from 1, hover part place
  int pictures[4] = {-1, -1, -1, -1};   // type 3: normal, hover, chosen, disabled (owned)
  int textures[4] = {-1, -1, -1, -1};
  bool fade = false;                    // the highlight fades over 16 frames
  int highlight = 0;                    // 0..16
};

struct ChoiceState {
  ChoiceOption options[kChoiceLimit];
  int count = 0;
  int hovered = 0;      // 1-based, 0 none
  int chosen = 0;       // 1-based
  int countdown = 0;    // decision blink, 0 not deciding
  int buttonTexture = -1, buttonHoverTexture = -1;  // "sys_sel", "sys_sel2"
  int buttonWidth = 0, buttonHeight = 0;
  int offered = 0;      // offered cases of the shown selection
  bool cancellable = false;
  int decided = kNoChoice;  // the case the script is to continue at, until the interpreter takes it
};

struct ClickMapState {
  bool active = false;
  int type = 0;         // 0..4
  int effect = 1;
  std::string basePictureName, hoverPictureName, thirdPictureName;
  int basePicture = -1, hoverPicture = -1, thirdPicture = -1;  // owned copies
  int baseTexture = -1, hoverTexture = -1;
  int partPictures[kMapPartLimit];  // owned
  int partTextures[kMapPartLimit];
  int partWidth[kMapPartLimit] = {}, partHeight[kMapPartLimit] = {};
  int partCount = 0;
  bool fade = false;    // type 2: "F" in the flags field
  ClickMapState() {
    for (int k = 0; k < kMapPartLimit; ++k) partPictures[k] = partTextures[k] = -1;
  }
};

extern ChoiceState gChoice;
extern ClickMapState gClickMap;

// Shows the offered cases of a SELECT as choice buttons (game mode 2).
void startChoice(const ChoiceCases& cases);
// Shows the named map of the "_MAP" definition lines for a CLICKMAP (game mode 3), its regions
// matched to the cases; 0 shown, 1 no such map (nothing shown).
int showClickMap(const std::vector<std::string>& lines, const std::string& name, const ChoiceCases& cases);
// Pointer moved: the option under it becomes hovered (not while a decision blinks).
void updateChoiceHover();
// flags bit 0 a click, bit 1 a cancel. Returns the case decided (an offered case from 0 or
// kChoiceCancel), kNoChoice when nothing was; a new decision is also kept for takeChosenCase.
int decideChoice(int flags);
// The case the last decision left for the script to continue at, once; kNoChoice when none.
int takeChosenCase();
// Press on the choice screen or click map (1 left, 2 right); always consumed.
bool choicePress(int bits);
// Draws the choice buttons, the chosen one blinking while the decision counts down (drawFrame).
void drawChoices();
// After drawChoices drew: counts the decision blink down by the options drawn; the screen ends
// when it runs out (settleFrame).
void settleChoices();
// Draws the click map, the chosen region blinking while the decision counts down (drawFrame).
void drawClickMap();
// After drawClickMap drew: fades the highlights drawn and counts the decision blink down by the
// regions drawn; the screen ends when it runs out (settleFrame).
void settleClickMap();
// Closes the choice list or a click map without keeping its picture; game mode 1 afterwards is
// the caller's business.
void endChoice();
// Closes the click map; types 0 to 2 hand their base picture to the background layer.
void endClickMap();
// Makes every choice and map texture again after the platform lost them.
void remakeClickMapTextures();
// A click map that leaves the scene and the message window visible (no base picture).
bool choiceShowsWindow();
// A click map is shown.
bool clickMapActive();
// The click map has a base picture (it then fills the screen alone).
bool clickMapHasBasePicture();
// The options the player can take, as the focus moves between them (none while a decision blinks).
void choiceFocusRects(FocusRects& out);
// Forgets every choice and map (between in-process runs).
void resetChoices();
