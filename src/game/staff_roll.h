// The staff roll.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// The staff roll runs the script beneath it.
bool rollRunsScript();
// Per-frame work of the staff roll.
void rollFrame();
// Press on the staff roll.
bool rollClicked(int bits);
// Ends the staff roll; it sets the game mode itself.
void endRoll();
