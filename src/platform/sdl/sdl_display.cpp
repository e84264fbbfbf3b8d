// The display modes of the SDL2 backend: exclusive full screen at a listed mode, the list itself,
// and the window's place on its display (the maximised screen mode lies at the display's origin).
#include "platform/sdl/sdl_state.h"

namespace {

int windowDisplay() {
  int d = gSdl.window ? SDL_GetWindowDisplayIndex(gSdl.window) : 0;
  return d < 0 ? 0 : d;
}

}  // namespace

int sdlFullScreenMode(int width, int height, bool exact) {
  if (!gSdl.window) return 1;
  SDL_DisplayMode want{};
  want.w = width;
  want.h = height;
  want.refresh_rate = 60;
  SDL_DisplayMode got{};
  if (!SDL_GetClosestDisplayMode(windowDisplay(), &want, &got)) return 1;
  if (exact && (got.w != width || got.h != height)) return 1;
  if (SDL_SetWindowDisplayMode(gSdl.window, &got) != 0) return 1;
  // Setting the mode of a window that is full screen already changes the display at once.
  if ((SDL_GetWindowFlags(gSdl.window) & SDL_WINDOW_FULLSCREEN) == 0 ||
      (SDL_GetWindowFlags(gSdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) {
    if (SDL_SetWindowFullscreen(gSdl.window, SDL_WINDOW_FULLSCREEN) != 0) return 1;
  }
  gSdl.windowed = false;
  gSdl.redraw = true;
  return 0;
}

void sdlDisplayModes(std::vector<PlatDisplayMode>& out, int max) {
  if (!sdlEnsureVideo()) return;
  int d = windowDisplay();
  int n = SDL_GetNumDisplayModes(d);
  for (int i = 0; i < n && (int)out.size() < max; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(d, i, &m) != 0) continue;
    PlatDisplayMode pm;
    pm.width = m.w;
    pm.height = m.h;
    pm.depth = SDL_BITSPERPIXEL(m.format) >= 24 ? 32 : SDL_BITSPERPIXEL(m.format);
    out.push_back(pm);
  }
}

void sdlApplyWindowPosition() {
  if (!gSdl.window || gSdl.positionRequests == gPlat.windowPositionRequests) return;
  gSdl.positionRequests = gPlat.windowPositionRequests;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(windowDisplay(), &bounds) != 0) bounds = SDL_Rect{};
  SDL_SetWindowPosition(gSdl.window, bounds.x + gPlat.windowX, bounds.y + gPlat.windowY);
}
