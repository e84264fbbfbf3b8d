// The side menu and right-click menus.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Press for the side menu; true when it takes it.
bool menuPress(int bits);
// Release for the side menu.
bool menuRelease(int bits);
// Pointer moved over the side menu.
void menuHover();
// Closes the side menu.
void menuClose();
// The side menu is disabled.
bool sideMenuDisabled();
// Clears the side-menu disable flag.
void clearSideMenuDisable();
