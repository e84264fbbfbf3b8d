/*
 * Entry points of the selection tree that do nothing; a press returns false.
 */
#include "extras/selection_tree.h"

bool selectionTreePress(int bits) { return false; }
void selectionTreeRelease(int bits) {}
void selectionTreeHover() {}
void closeSelectionTree() {}
void openSelectionTree(const std::string&) {}
