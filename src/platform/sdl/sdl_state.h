// State shared by the files of the SDL2 backend. Not for use outside platform/sdl/.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/internal.h"

struct SdlState {
  bool videoInit = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // streaming copy of the back buffer
  int textureWidth = 0, textureHeight = 0;

  // Pacing: vsync is trusted until presents come back much faster than the refresh period.
  bool vsync = false;
  int fastPresents = 0;
  uint64_t lastPresent = 0;  // performance counter at the last paced frame
  bool shownValid = false;          // the texture holds the back buffer as last shown
  bool shownValidSurface = false;   // the window surface holds the whole frame as last shown
  bool software = false;            // SDL's software renderer: it draws into the window surface
  SDL_Surface* fullSurface = nullptr;  // the window surface the last whole frame was drawn into
  int fullSurfaceWidth = 0, fullSurfaceHeight = 0;
  bool redraw = true;               // the window needs drawing even if the frame is unchanged
  uint64_t lastDrawTicks = 0;
  bool pumpedForPresent = false;    // events were pumped since the last present

  // ZOLT_FRAME_TIMES=FILE: the CLOCK_MONOTONIC second of every frame shown, written at shutdown
  // (for the window benchmark: frame rate and late frames).
  std::string frameTimesPath;
  std::vector<double> frameTimes;

  // Window settings as last applied, so a setter only touches what changed.
  std::string title;
  int icon = -1;
  bool borderless = false, resizable = true, windowed = true;
  int setWidth = 0, setHeight = 0;  // client size the engine last asked for
  int scaleRequests = -1;
  uint64_t sizePendingUntil = 0;    // until then a resize we asked for may not have landed yet
  int stripHeight = 0;              // menu strip height the window size includes
  int positionRequests = 0;         // window position requests applied

  // Input
  bool keyboardFocus = false, mouseFocus = false;
  std::deque<SDL_Event> held;       // events waiting until the engine saw an earlier press
  uint64_t heldSince = 0;
  int eatenButtons = 0;             // presses taken by the menu: their releases are dropped too
  // Game controllers open now (SDL_GameController*), attached and removed as SDL reports them.
  std::vector<SDL_GameController*> pads;
  bool padsInit = false;
};

extern SdlState gSdl;

// Where the game picture lies in the window (window coordinates, below the menu strip).
struct GameRect {
  int x = 0, y = 0, width = 0, height = 0;
  double scale = 1.0;
};
GameRect sdlGameRect();

// Starts the video subsystem on first use (display queries come before the window); false on failure.
bool sdlEnsureVideo();
// Handles every pending window event into gPlat.
void sdlPumpEvents();
// Re-creates the textures after the renderer lost them.
void sdlRecreateTextures();
// Keeps the window size in step with the menu strip appearing or going away.
void sdlFitWindowToStrip();
// Frees the events held back by the event pump.
void sdlDropHeldEvents();
// Sleeps until SDL has an event or ms have passed, without a wake-up every millisecond while a
// joystick is attached (SDL's own wait polls then).
void sdlWaitForEvents(int ms);
// Game controllers: SDL's game-controller layer with its own mapping database (and the
// SDL_GAMECONTROLLERCONFIG mappings SDL reads itself); pads attached later come by events.
void sdlPadsStart();
void sdlPadsShutdown();
// Takes a controller event (attached, removed, button, axis) into gPlat; false for other events.
bool sdlPadEvent(const SDL_Event& e);

// The backend's operations, reached through kSdlBackend.
int sdlStart();
void sdlShutdown();
int sdlProcessMessages();
void sdlPresent(bool paced);
int32_t sdlClock();
void sdlSleep(int ms);
// Applies title, icon, windowed, borderless, resizable, scale and position from gPlat.
void sdlApplyWindowSettings();
double sdlCurrentWindowScale();
int sdlRefreshRate();
void sdlDesktopSize(int* width, int* height);
int sdlWorkAreaHeight();
void sdlMovePointer(int x, int y);
void sdlShowPointer(bool show);
void sdlSetTextInput(bool on);
int sdlMenuHeight();
// Display modes and exclusive full screen (sdl_display.cpp).
int sdlFullScreenMode(int width, int height, bool exact);
void sdlDisplayModes(std::vector<PlatDisplayMode>& out, int max);
// Moves the window when the engine asked for a new position.
void sdlApplyWindowPosition();
// The audio device that pulls the mixer's output (audio_device.cpp); 0 success, -1 no sound.
int sdlAudioOpen();
void sdlAudioClose();
