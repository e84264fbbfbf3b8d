// Choices and click maps.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// Press on the choice screen.
bool choicePress(int bits);
// Pointer moved over the choices.
void updateChoiceHover();
// Closes the choice.
void endChoice();
// The second-kind choice shows the message window.
bool choiceShowsWindow();
// A click map waits for the player.
bool clickMapActive();
// Shows the choices the interpreter offered for a SELECT (game mode 2).
void startChoice();
// Shows the named click map for a CLICKMAP (game mode 3).
void startClickMap(const std::string& name);
// Draws the choice buttons.
void drawChoices();
// Draws the click map.
void drawClickMap();
// Whether the click map has a base picture (it then fills the screen alone).
bool clickMapHasBasePicture();
