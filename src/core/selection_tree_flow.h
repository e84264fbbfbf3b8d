// The selection tree seen from the story: SELTREE with its return point, acting on a press,
// the scene replayed as a recollection, and that recollection's end back in the tree.
#pragma once

#include <string>

// SELTREE: "" saves where the script goes on and opens the tree; "CONTINUE" goes back to that
// point and opens the tree where it was left; "FULL" sets every node's flag.
void enterSelectionTree(const std::string& parameter);
// A press on the tree: closing refreshes the window menu, a scene starts its recollection.
void pressSelectionTree(int bits);
// Closes the tree and refreshes the window menu.
void leaveSelectionTree();
// A recollection started from the tree is running.
bool treeRecollection();
// Ends that recollection: back to the tree's return point, the tree open at its level and page.
void endTreeRecollection();
// Forgets the recollection (between in-process runs).
void resetTreeFlow();
