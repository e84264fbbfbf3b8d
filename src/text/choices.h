// Choices and click maps.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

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
