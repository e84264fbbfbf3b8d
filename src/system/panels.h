// System definitions and confirmation panels.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Press on the open panel.
bool panelClick(int bits);
// Pointer moved over the open panel.
void panelHover();
// Opens the confirmation panel of that kind (2 quit, 3 title, 8 end recollection).
void askConfirmation(int kind);
// The system definition disables the window menu.
bool windowMenuDisabled();
