// The window menu drawn by the platform: a strip of items above the game picture in windowed
// mode, with a drop-down for items that have children. Not for use outside platform/.
#pragma once

// Height of the strip in window pixels when it is shown.
constexpr int kMenuStripHeight = 20;

struct SDL_Renderer;

// Strip height in window pixels: 0 when not windowed or without top-level items.
int menuStripHeight();
// Draws the strip across the window top and an open drop-down; ratio = output pixels per window pixel.
void menuStripDraw(SDL_Renderer* renderer, int windowWidth, double ratio);
// Whether the strip looks different from when it was last drawn.
bool menuStripChanged(int windowWidth);
// A press at window coordinates: opens drop-downs and marks chosen items. True when the menu
// took the press (an open drop-down is modal), so the game does not see it.
bool menuStripPress(int x, int y);
// Pointer moved to window coordinates (hover highlight).
void menuStripHover(int x, int y);
// Frees the strip's textures (the renderer is going away or lost them).
void menuStripFreeTextures();
// Frees textures, font and FreeType.
void menuStripShutdown();
