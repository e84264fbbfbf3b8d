// Background and overlay layers.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once
#include <string>


// Clears the scene layers.
void clearScene();
// Clears the remembered picture name used to rebuild the scene.
void forgetSceneName();
// Shows a background at once.
void showBackgroundNow(const std::string& name);
// Shows a background (BG, GRA, BGKEEP) with an effect code.
void showBackground(const std::string& name, int effect);
// Shows the overlay picture (OVR); "OFF" removes it.
void showOverlay(const std::string& name, int effect);
// Rebuilds the scene textures from the remembered names, showing them again when reshow.
void rebuildScene(bool reshow);
// Scrolls the background picture in a direction at a speed (SCROLL).
void scrollBackground(const std::string& name, int direction, int speed);
// Zooms the background around a centre over a time (BGZOOM).
void zoomBackground(int zoom, int time, int x, int y);
