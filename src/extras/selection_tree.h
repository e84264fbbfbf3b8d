// The selection tree.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// Press on the selection tree.
bool selectionTreePress(int bits);
// Release on the selection tree.
void selectionTreeRelease(int bits);
// Pointer moved over the selection tree.
void selectionTreeHover();
// Closes the selection tree; it sets the game mode itself.
void closeSelectionTree();
// Opens the selection tree ("" from the story, "CONTINUE", "FULL").
void openSelectionTree(const std::string& parameter);
