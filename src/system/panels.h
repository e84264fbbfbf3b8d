// System definitions and confirmation panels.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// Press on the open panel.
bool panelClick(int bits);
// Pointer moved over the open panel.
void panelHover();
// Opens the confirmation panel of that kind (2 quit, 3 title, 8 end recollection).
void askConfirmation(int kind);
// The system definition disables the window menu.
bool windowMenuDisabled();
// Sets name n of the name table (0..3 player names, 9 the save title).
// The name table: entries 0..3 the renameable character names, 9 the save title.
void setNameSlot(int n, const std::string& name);
// Entry n of the name table; "" out of range.
const std::string& nameSlot(int n);
// Opens the name-entry panel for name slot n with a default name ("" the configured one).
void openNameEntry(const std::string& defaultName, int slot);
// Opens the confirmation panel of a kind with a message. Until the panels land this only keeps
// the request, so a screen's questions and notices can be seen.
void openPanel(const std::string& message, int kind);
// The last panel asked for (kind 0 none) and its message.
int lastPanelKind();
const std::string& lastPanelMessage();
// Forgets the last panel request.
void forgetPanelRequest();
