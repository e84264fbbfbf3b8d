// Background and overlay layers: the picture behind everything (plain, solid colour, a "#" set
// of up to 9 parts, or a zoomed view), the overlay picture, and rebuilding every layer's
// textures after the platform lost them.
#pragma once
#include <string>

#include "base/engine_state.h"

struct BackgroundLayer {
  std::string name;          // as the command gave it; "" when cleared
  int picture = -1;          // borrowed from the picture cache, or the solid-colour picture
  int texture = -1;
  int solidPicture = -1;     // owned
  int parts[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};  // background part texture slots
  int partX[9] = {}, partY[9] = {};  // each part's offset, as this set gives it
  int partCount = 0;
  int mode = 0;              // 0 normal, 1 zoom requested, 2 zoomed, 3 zoom ending, 4 movie, 5 frames
  // Zoom, fixed point x 256: centre in picture pixels, zoom in per-mille.
  int centreX = 0, centreY = 0, zoom = 0;
  int targetX = 0, targetY = 0, targetZoom = 0;
  int stepX = 0, stepY = 0, stepZoom = 0, framesLeft = 0;
  int pictureWidth = 0, pictureHeight = 0;
  int zoomPicture = -1, zoomTexture = -1;  // owned: the background with its parts composited
};

struct OverlayLayer {
  std::string name;
  int texture = -1;
  // A solid-colour overlay is drawn as a box of its colour: the same pixels as its texture,
  // without reading a screen-sized picture every frame.
  bool solid = false;
  uint32_t rgb = 0;
  int alpha = 255;
};

// A background picture scrolling across the screen to its final view; the frame driver runs it.
struct Scroll {
  int texture = -1;          // owned: the whole picture
  int position = 0, to = 0, direction = 1, step = 1;
  bool vertical = false;
};

extern BackgroundLayer gBackground;
extern OverlayLayer gOverlay;

// Clears the scene layers (background, overlay, zoom).
void clearScene();
// Clears the remembered picture name used to rebuild the scene.
void forgetSceneName();
// Shows a background at once; says how the script goes on.
ScriptFlow showBackgroundNow(const std::string& name);
// Shows a background (BG, GRA, BGKEEP) with an effect code; says how the script goes on.
ScriptFlow showBackground(const std::string& name, int effect);
// Shows the overlay picture (OVR); "OFF" or "" removes it; says how the script goes on.
ScriptFlow showOverlay(const std::string& name, int effect);
// Rebuilds the layers' textures from the remembered names, showing them again when reshow
// (rebuildScene of text adds the face).
void rebuildLayers(bool reshow);
// Makes a picture handed over (a click map's base picture, owned by the layer from now on) the
// background at once; the remembered name stays.
void showBackgroundPicture(int picture);
// Prepares the scroll of a background picture in a direction at a speed (SCROLL) into scroll:
// its final view becomes the background. False when there is nothing to scroll.
bool startScroll(const std::string& name, int direction, int speed, Scroll* scroll);
// Draws the scrolling picture at its position into the cleared back buffer.
void drawScroll(const Scroll& scroll);
// Moves the scroll on one step; true when the view drawn last was the final one.
bool scrollStep(Scroll& scroll);
// Frees the scroll's texture.
void endScroll(Scroll& scroll);
// Zooms the background around a centre over a time (BGZOOM).
void zoomBackground(int zoom, int time, int x, int y);
// Draws the background layer at the scene offset (dx, dy) plus the jitter (bx, by).
void drawBackgroundLayer(int dx, int dy, int bx, int by);
// Draws the overlay with transparency at (dx, dy).
void drawOverlay(int dx, int dy);
// True when the background, drawn opaque without a shake, covers the whole back buffer.
bool backgroundCoversBackBuffer();
