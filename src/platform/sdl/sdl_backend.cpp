// SDL2 backend: one window. Present uploads the back buffer to a streaming texture, scales it
// below the menu strip with letterbox bars and paces itself to the display's refresh.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ctime>

#include "platform/sdl/menu_strip.h"
#include "platform/sdl/sdl_state.h"

SdlState gSdl;

namespace {

constexpr uint64_t kResizeGraceMs = 500;
// An unchanged picture is drawn again now and then, in case a window system lost it without
// telling (exposes and resizes redraw at once).
constexpr uint64_t kRedrawEveryMs = 5000;

uint64_t ticks() { return SDL_GetTicks64(); }

double monotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec / 1e9;
}

void writeFrameTimes() {
  if (gSdl.frameTimesPath.empty()) return;
  FILE* f = std::fopen(gSdl.frameTimesPath.c_str(), "w");
  if (!f) return;
  for (double t : gSdl.frameTimes) std::fprintf(f, "%.6f\n", t);
  std::fclose(f);
}

int displayIndex() {
  int d = gSdl.window ? SDL_GetWindowDisplayIndex(gSdl.window) : 0;
  return d < 0 ? 0 : d;
}

int gameWidth() { return gPlat.screenWidth > 0 ? gPlat.screenWidth : 640; }
int gameHeight() { return gPlat.screenHeight > 0 ? gPlat.screenHeight : 480; }

// Client size the engine's settings ask for: the game size times the scale, plus the strip.
void targetSize(int* w, int* h) {
  *w = std::max(1, (int)std::lround(gameWidth() * gPlat.windowScale));
  *h = std::max(1, (int)std::lround(gameHeight() * gPlat.windowScale)) + menuStripHeight();
}

void setWindowSize(int w, int h) {
  SDL_SetWindowSize(gSdl.window, w, h);
  gSdl.setWidth = w;
  gSdl.setHeight = h;
  gSdl.scaleRequests = gPlat.windowScaleRequests;
  gSdl.stripHeight = menuStripHeight();
  gSdl.sizePendingUntil = ticks() + kResizeGraceMs;
  gSdl.redraw = true;
}

void setIcon() {
  gSdl.icon = gPlat.iconResource;
  if (gPlat.iconResource < 0) return;
  int picture = platPictureLoadBuiltin("icon" + std::to_string(gPlat.iconResource));
  int w = 0, h = 0;
  if (platPictureSize(picture, &w, &h) != 0) return;
  // B, G, R, A bytes are SDL's ARGB8888 on a little-endian machine.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(platPicturePixels(picture), w, h, 32, w * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (s) {
    SDL_SetWindowIcon(gSdl.window, s);
    SDL_FreeSurface(s);
  }
  platPictureFree(picture);
}

// Sleeps to the next refresh period unless vsync already waited for it; never spins.
void pace(bool presented) {
  uint64_t freq = SDL_GetPerformanceFrequency();
  uint64_t period = freq / (uint64_t)sdlRefreshRate();
  uint64_t now = SDL_GetPerformanceCounter();
  if (presented && gSdl.vsync) {
    gSdl.fastPresents = now - gSdl.lastPresent < period / 2 ? gSdl.fastPresents + 1 : 0;
    if (gSdl.fastPresents < 8) {
      gSdl.lastPresent = now;
      return;
    }
    // The display does not hold our presents back (no vsync in effect): pace by sleeping.
    gSdl.vsync = false;
    SDL_RenderSetVSync(gSdl.renderer, 0);
  }
  uint64_t target = gSdl.lastPresent + period;
  if (now < target) {
    uint32_t ms = (uint32_t)((target - now) * 1000 / freq);
    if (ms > 0) SDL_Delay(ms);
    gSdl.lastPresent = target;
  } else {
    // A little late keeps the rhythm; a long stall starts it again from now.
    gSdl.lastPresent = now - target < period ? target : now;
  }
}

// Unpaced, the caller sleeps to its next frame itself; the rhythm goes on from this one.
void finishPresent(bool paced, bool presented) {
  if (paced) pace(presented);
  else if (presented) gSdl.lastPresent = SDL_GetPerformanceCounter();
}

// SDL's software renderer draws into the window's own surface. A frame shown at its own size is
// copied straight there, only the rectangle that changed, and only that rectangle goes to the
// display: one copy, where the streaming texture would take the frame in and then copy it out
// again. False when this does not apply (another renderer, a scaled or letter-boxed picture, the
// menu strip or bars to draw, a surface of another format); the texture path does it then.
bool presentToWindowSurface(const uint8_t* px, int bw, int bh, const SummaryRect& r, bool dirty, int ww) {
  if (!gSdl.software || gSdl.redraw || menuStripChanged(ww)) return false;
  int ow = 0, oh = 0, wh = 0;
  SDL_GetRendererOutputSize(gSdl.renderer, &ow, &oh);
  SDL_GetWindowSize(gSdl.window, &ww, &wh);
  GameRect g = sdlGameRect();
  if (ow != ww || oh != wh || g.width != bw || g.height != bh) return false;
  SDL_Surface* s = SDL_GetWindowSurface(gSdl.window);
  // Only the surface the last full frame went into holds the rest of the picture.
  if (!s || s != gSdl.fullSurface || s->w != gSdl.fullSurfaceWidth || s->h != gSdl.fullSurfaceHeight || !s->format ||
      (s->format->format != SDL_PIXELFORMAT_RGB888 && s->format->format != SDL_PIXELFORMAT_ARGB8888) || g.x < 0 ||
      g.y < 0 || g.x + bw > s->w || g.y + bh > s->h)
    return false;
  // The occasional redraw of an unchanged window: the surface holds the whole picture, strip and
  // all, so it is only sent again.
  const bool resend = ticks() - gSdl.lastDrawTicks >= kRedrawEveryMs;
  if (!dirty || r.empty()) {
    if (resend) {
      SDL_UpdateWindowSurface(gSdl.window);
      gSdl.lastDrawTicks = ticks();
    }
    return true;
  }
  // What the renderer has queued (the strip) goes into the surface first.
  SDL_RenderFlush(gSdl.renderer);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  const int w = r.x2 - r.x1;
  for (int y = r.y1; y < r.y2; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + (size_t)(g.y + y) * s->pitch + (size_t)(g.x + r.x1) * 4,
                px + ((size_t)y * bw + r.x1) * 4, (size_t)w * 4);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_Rect area{g.x + r.x1, g.y + r.y1, w, r.y2 - r.y1};
  if (resend) {
    SDL_UpdateWindowSurface(gSdl.window);
    gSdl.lastDrawTicks = ticks();
  } else {
    SDL_UpdateWindowSurfaceRects(gSdl.window, &area, 1);
  }
  // A whole frame sent is as good as the occasional redraw of an unchanged window.
  if (r.x1 == 0 && r.y1 == 0 && r.x2 == bw && r.y2 == bh) gSdl.lastDrawTicks = ticks();
  // The texture did not take this frame: the next frame drawn through it takes all of it.
  gSdl.shownValid = false;
  return true;
}

}  // namespace

bool sdlEnsureVideo() {
  if (gSdl.videoInit) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // Without a display SDL falls back to an invisible driver; a game nobody can see is no window.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (!asked || !*asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_SetError("no display (is DISPLAY or WAYLAND_DISPLAY set?)");
    return false;
  }
  gSdl.videoInit = true;
  return true;
}

// A GL renderer that is itself software (llvmpipe, softpipe, swrast: no GPU, or Xvfb) spends
// several cores to show frames that are already drawn in software; SDL's software renderer shows
// them for a fraction of that. A renderer asked for by SDL_RENDER_DRIVER is kept.
// Without a render node no GL can be hardware: the GL libraries are not even loaded (they would
// cost more memory than the whole game).
static bool hasGpu() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

static bool isSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = getString ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr;  // GL_RENDERER
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, soft)) return true;
  return false;
}

GameRect sdlGameRect() {
  GameRect r;
  if (!gSdl.window) return r;
  int w = 0, h = 0;
  SDL_GetWindowSize(gSdl.window, &w, &h);
  int strip = menuStripHeight();
  int areaHeight = std::max(h - strip, 0);
  double scale = std::min((double)w / gameWidth(), (double)areaHeight / gameHeight());
  if (gPlat.windowed && w == gSdl.setWidth && h == gSdl.setHeight) scale = gPlat.windowScale;
  r.scale = scale > 0 ? scale : 1.0;
  r.width = std::min(w, (int)std::lround(gameWidth() * scale));
  r.height = std::min(areaHeight, (int)std::lround(gameHeight() * scale));
  r.x = (w - r.width) / 2;
  r.y = strip + (areaHeight - r.height) / 2;
  return r;
}

void sdlRecreateTextures() {
  if (!gSdl.renderer) return;
  if (gSdl.texture) SDL_DestroyTexture(gSdl.texture);
  menuStripFreeTextures();
  gSdl.textureWidth = gameWidth();
  gSdl.textureHeight = gameHeight();
  // The back buffer's B, G, R, A bytes read as XRGB: the alpha byte is not shown, and a window of
  // the same format takes the frame as a plain copy instead of a blend.
  gSdl.texture = SDL_CreateTexture(gSdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   gSdl.textureWidth, gSdl.textureHeight);
  if (gSdl.texture) {
    SDL_SetTextureBlendMode(gSdl.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(gSdl.texture, SDL_ScaleModeLinear);
  }
  gSdl.shownValid = false;
  gSdl.redraw = true;
}

int sdlStart() {
  if (gSdl.window) return 0;
  if (!sdlEnsureVideo()) {
    std::fprintf(stderr, "zolt: cannot open the display: %s\n", SDL_GetError());
    return -1;
  }
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  int w = 0, h = 0;
  targetSize(&w, &h);
  Uint32 flags = 0;
  if (gPlat.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (gPlat.borderless) flags |= SDL_WINDOW_BORDERLESS;
  if (!gPlat.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Made hidden and untitled: making the renderer may replace the window with a new one, and
  // nothing should see (or find by its title) the one that goes.
  gSdl.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags | SDL_WINDOW_HIDDEN);
  if (!gSdl.window) {
    std::fprintf(stderr, "zolt: cannot open the window: %s\n", SDL_GetError());
    return -1;
  }
  // A software renderer shows frames straight to the window through shared memory, not through a
  // GL framebuffer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (chosen || hasGpu())
    gSdl.renderer = SDL_CreateRenderer(gSdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (gSdl.renderer && !chosen && isSoftwareGl(gSdl.renderer)) {
    SDL_DestroyRenderer(gSdl.renderer);
    gSdl.renderer = nullptr;
  }
  if (!gSdl.renderer) gSdl.renderer = SDL_CreateRenderer(gSdl.window, -1, SDL_RENDERER_SOFTWARE);
  // A display without a framebuffer for the software renderer may still take a GL one.
  if (!gSdl.renderer && !chosen) gSdl.renderer = SDL_CreateRenderer(gSdl.window, -1, SDL_RENDERER_ACCELERATED);
  if (!gSdl.renderer) {
    std::fprintf(stderr, "zolt: cannot draw in the window: %s\n", SDL_GetError());
    return -1;
  }
  SDL_SetWindowTitle(gSdl.window, platCp932ToUtf8(gPlat.title).c_str());
  SDL_ShowWindow(gSdl.window);
  SDL_RendererInfo info;
  gSdl.vsync = SDL_GetRendererInfo(gSdl.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  gSdl.software = SDL_GetRendererInfo(gSdl.renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
  sdlRecreateTextures();
  if (!gSdl.texture) {
    std::fprintf(stderr, "zolt: cannot make the screen texture: %s\n", SDL_GetError());
    return -1;
  }
  SDL_SetWindowMinimumSize(gSdl.window, std::max(1, gameWidth() / 8), std::max(1, gameHeight() / 8));
  gSdl.title = gPlat.title;
  gSdl.borderless = gPlat.borderless;
  gSdl.resizable = gPlat.resizable;
  gSdl.windowed = gPlat.windowed;
  gSdl.setWidth = w;
  gSdl.setHeight = h;
  gSdl.scaleRequests = gPlat.windowScaleRequests;
  gSdl.stripHeight = menuStripHeight();
  setIcon();
  sdlSetTextInput(gPlat.activeTextInput >= 0);
  Uint32 f = SDL_GetWindowFlags(gSdl.window);
  gSdl.keyboardFocus = (f & SDL_WINDOW_INPUT_FOCUS) != 0;
  gSdl.mouseFocus = (f & SDL_WINDOW_MOUSE_FOCUS) != 0;
  gPlat.active = gSdl.keyboardFocus || gSdl.mouseFocus;
  sdlPadsStart();
  if (const char* path = SDL_getenv("ZOLT_FRAME_TIMES")) gSdl.frameTimesPath = path;
  gSdl.lastPresent = SDL_GetPerformanceCounter();
  return 0;
}

void sdlShutdown() {
  writeFrameTimes();
  sdlDropHeldEvents();
  sdlPadsShutdown();
  menuStripShutdown();
  if (gSdl.texture) SDL_DestroyTexture(gSdl.texture);
  if (gSdl.renderer) SDL_DestroyRenderer(gSdl.renderer);
  if (gSdl.window) SDL_DestroyWindow(gSdl.window);
  if (gSdl.videoInit) {
    // Sound may still hold SDL's audio; only the last user ends SDL as a whole.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  gSdl = SdlState();
}

int sdlProcessMessages() {
  sdlPumpEvents();
  sdlFitWindowToStrip();
  gSdl.pumpedForPresent = true;
  return gPlat.closeRequested ? -1 : 0;
}

void sdlPresent(bool paced) {
  // The main loop has just looked at the events (each look is a round of X requests); loops
  // that present without doing so have them looked at here.
  if (!gSdl.pumpedForPresent) {
    sdlPumpEvents();
    sdlFitWindowToStrip();
  }
  gSdl.pumpedForPresent = false;
  bool presented = false;
  if (gSdl.renderer) {
    // Read only: reading the back buffer is no write into it.
    const PixelBuffer* back = pictureBuffer(gPlat.backBuffer);
    const uint8_t* px = back ? back->data() : nullptr;
    int bw = back ? back->width : 0, bh = back ? back->height : 0;
    if (px && (bw != gSdl.textureWidth || bh != gSdl.textureHeight)) sdlRecreateTextures();
    bool changed = false;
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(gSdl.window, &windowWidth, &windowHeight);
    SummaryRect shownChange;
    bool shownDirty = px && summaryShownChange(&shownChange);
    if (px && gSdl.shownValidSurface && presentToWindowSurface(px, bw, bh, shownChange, shownDirty, windowWidth)) {
      summaryPresented();
      finishPresent(paced, shownDirty);
      ++gPlat.frameCount;
      if (shownDirty && !gSdl.frameTimesPath.empty()) gSdl.frameTimes.push_back(monotonicSeconds());
      return;
    }
    if (px && gSdl.texture && bw == gSdl.textureWidth && bh == gSdl.textureHeight) {
      // The engine's drawing says what changed since the last present: only that goes into the
      // texture, written straight into its locked pixels.
      SummaryRect r;
      bool dirty = summaryShownChange(&r);
      if (!gSdl.shownValid) {
        r = SummaryRect{0, 0, bw, bh};
        dirty = true;
      }
      if (dirty && !r.empty()) {
        SDL_Rect area{r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(gSdl.texture, &area, &pixels, &pitch) == 0) {
          for (int y = 0; y < area.h; ++y)
            std::memcpy(static_cast<uint8_t*>(pixels) + (size_t)y * pitch, px + ((size_t)(r.y1 + y) * bw + r.x1) * 4,
                        (size_t)area.w * 4);
          SDL_UnlockTexture(gSdl.texture);
        } else {
          SDL_UpdateTexture(gSdl.texture, &area, px + ((size_t)r.y1 * bw + r.x1) * 4, bw * 4);
        }
        changed = true;
      }
      gSdl.shownValid = true;
      summaryPresented();
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(gSdl.window, &ww, &wh);
    // A still page is not drawn again every refresh: that keeps an idle game off the processor.
    if (changed || gSdl.redraw || menuStripChanged(ww) || ticks() - gSdl.lastDrawTicks >= kRedrawEveryMs) {
      int ow = 0, oh = 0;
      SDL_GetRendererOutputSize(gSdl.renderer, &ow, &oh);
      double ratio = ww > 0 && ow > 0 ? (double)ow / ww : 1.0;
      GameRect g = sdlGameRect();
      // Black only where the game picture leaves bars (the strip draws its own band).
      if (g.x > 0 || g.width < ww || g.y > menuStripHeight() || g.y + g.height < wh) {
        SDL_SetRenderDrawColor(gSdl.renderer, 0, 0, 0, 255);
        SDL_RenderClear(gSdl.renderer);
      }
      SDL_Rect dst{(int)std::lround(g.x * ratio), (int)std::lround(g.y * ratio),
                   (int)std::lround(g.width * ratio), (int)std::lround(g.height * ratio)};
      if (gSdl.texture) SDL_RenderCopy(gSdl.renderer, gSdl.texture, nullptr, &dst);
      menuStripDraw(gSdl.renderer, ww, ratio);
      SDL_RenderPresent(gSdl.renderer);
      if (!gSdl.frameTimesPath.empty()) gSdl.frameTimes.push_back(monotonicSeconds());
      // The window surface now holds the whole frame: changes can go straight into it.
      gSdl.shownValidSurface = gSdl.texture != nullptr;
      if (gSdl.software) {
        SDL_Surface* s = SDL_GetWindowSurface(gSdl.window);
        gSdl.fullSurface = s;
        gSdl.fullSurfaceWidth = s ? s->w : 0;
        gSdl.fullSurfaceHeight = s ? s->h : 0;
      }
      presented = true;
      gSdl.redraw = false;
      gSdl.lastDrawTicks = ticks();
    }
  }
  finishPresent(paced, presented);
  ++gPlat.frameCount;
}

int32_t sdlClock() { return (int32_t)(SDL_GetTicks64() & 0x7FFFFFFF); }

void sdlSleep(int ms) {
  if (ms > 0) SDL_Delay((Uint32)ms);
}

void sdlApplyWindowSettings() {
  if (!gSdl.window) return;
  if (gPlat.title != gSdl.title) {
    SDL_SetWindowTitle(gSdl.window, platCp932ToUtf8(gPlat.title).c_str());
    gSdl.title = gPlat.title;
  }
  if (gPlat.iconResource != gSdl.icon) setIcon();
  if (gPlat.borderless != gSdl.borderless) {
    SDL_SetWindowBordered(gSdl.window, gPlat.borderless ? SDL_FALSE : SDL_TRUE);
    gSdl.borderless = gPlat.borderless;
  }
  if (gPlat.resizable != gSdl.resizable) {
    SDL_SetWindowResizable(gSdl.window, gPlat.resizable ? SDL_TRUE : SDL_FALSE);
    gSdl.resizable = gPlat.resizable;
  }
  if (gPlat.windowed != gSdl.windowed) {
    // Going full screen is sdlFullScreenMode's (the display mode goes with it); here only back.
    if (gPlat.windowed) SDL_SetWindowFullscreen(gSdl.window, 0);
    gSdl.windowed = gPlat.windowed;
    gSdl.scaleRequests = -1;  // back in a window: take the engine's size again
    gSdl.redraw = true;
  }
  if (gSdl.textureWidth != gameWidth() || gSdl.textureHeight != gameHeight()) sdlRecreateTextures();
  sdlApplyWindowPosition();
  if (gPlat.windowed) {
    int w = 0, h = 0;
    targetSize(&w, &h);
    if (w != gSdl.setWidth || h != gSdl.setHeight || gPlat.windowScaleRequests != gSdl.scaleRequests)
      setWindowSize(w, h);
  }
}

void sdlFitWindowToStrip() {
  if (!gSdl.window || !gPlat.windowed) return;
  int strip = menuStripHeight();
  if (strip == gSdl.stripHeight) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(gSdl.window, &w, &h);
  bool engineSize = w == gSdl.setWidth && h == gSdl.setHeight;
  int newHeight = std::max(1, h - gSdl.stripHeight + strip);
  SDL_SetWindowSize(gSdl.window, w, newHeight);
  if (engineSize) {
    gSdl.setHeight = newHeight;
    gSdl.sizePendingUntil = ticks() + kResizeGraceMs;
  }
  gSdl.stripHeight = strip;
  gSdl.redraw = true;
}

double sdlCurrentWindowScale() {
  if (!gSdl.window || !gPlat.windowed) return gPlat.windowScale;
  int w = 0, h = 0;
  SDL_GetWindowSize(gSdl.window, &w, &h);
  // The size the engine set reads back as exactly its scale; a resize in flight is not the user's.
  if (w == gSdl.setWidth && h == gSdl.setHeight) return gPlat.windowScale;
  if (ticks() < gSdl.sizePendingUntil) return gPlat.windowScale;
  GameRect r = sdlGameRect();
  return r.scale;
}

int sdlRefreshRate() {
  if (!sdlEnsureVideo()) return 60;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(displayIndex(), &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

void sdlDesktopSize(int* width, int* height) {
  SDL_DisplayMode mode;
  if (sdlEnsureVideo() && SDL_GetDesktopDisplayMode(displayIndex(), &mode) == 0 && mode.w > 0 && mode.h > 0) {
    *width = mode.w;
    *height = mode.h;
    return;
  }
  *width = 1920;
  *height = 1080;
}

int sdlWorkAreaHeight() {
  SDL_Rect r;
  if (sdlEnsureVideo() && SDL_GetDisplayUsableBounds(displayIndex(), &r) == 0 && r.h > 0) return r.h;
  int w = 0, h = 0;
  sdlDesktopSize(&w, &h);
  return h;
}

void sdlMovePointer(int x, int y) {
  if (!gSdl.window) return;
  GameRect g = sdlGameRect();
  SDL_WarpMouseInWindow(gSdl.window, g.x + (int)std::lround(x * g.scale), g.y + (int)std::lround(y * g.scale));
}

void sdlShowPointer(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void sdlSetTextInput(bool on) {
  if (!gSdl.videoInit) return;
  if (on) SDL_StartTextInput();
  else SDL_StopTextInput();
}

int sdlMenuHeight() { return gSdl.window ? menuStripHeight() : 0; }

static void sdlSoundCatchUp() {}  // the device pulls the mix itself

// Events held back by the pump count as waiting too.
static void sdlWaitForEvent(int ms) {
  if (!gSdl.videoInit || !gSdl.held.empty()) return;
  sdlWaitForEvents(ms);
}
static bool sdlInputScriptFinished() { return false; }

const Backend kSdlBackend = {
    .start = sdlStart,
    .shutdown = sdlShutdown,
    .processMessages = sdlProcessMessages,
    .present = sdlPresent,
    .clock = sdlClock,
    .sleep = sdlSleep,
    .applyWindowSettings = sdlApplyWindowSettings,
    .windowScale = sdlCurrentWindowScale,
    .refreshRate = sdlRefreshRate,
    .desktopSize = sdlDesktopSize,
    .workAreaHeight = sdlWorkAreaHeight,
    .menuHeight = sdlMenuHeight,
    .movePointer = sdlMovePointer,
    .showPointer = sdlShowPointer,
    .setTextInput = sdlSetTextInput,
    .soundOpen = sdlAudioOpen,
    .soundClose = sdlAudioClose,
    .soundCatchUp = sdlSoundCatchUp,
    .inputScriptFinished = sdlInputScriptFinished,
    .waitForEvent = sdlWaitForEvent,
    .fullScreenMode = sdlFullScreenMode,
    .displayModes = sdlDisplayModes,
};
