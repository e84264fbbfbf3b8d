// Gamepads through SDL's game-controller layer: every attached controller SDL can map (its own
// database, and SDL_GAMECONTROLLERCONFIG, which SDL reads when the subsystem starts) is opened;
// the engine sees the buttons and axes of all of them as one pad.
#include <algorithm>
#include <cstdlib>

#include "platform/sdl/sdl_state.h"

namespace {

struct PadButton {
  SDL_GameControllerButton sdl;
  int bit;
};

const PadButton kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PAD_A},
    {SDL_CONTROLLER_BUTTON_B, PAD_B},
    {SDL_CONTROLLER_BUTTON_X, PAD_X},
    {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
    {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
    {SDL_CONTROLLER_BUTTON_GUIDE, PAD_GUIDE},
    {SDL_CONTROLLER_BUTTON_START, PAD_START},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_LSTICK},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_RSTICK},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LSHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RSHOULDER},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
};

const SDL_GameControllerAxis kAxes[kPadAxes] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,        SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

int bitOf(Uint8 button) {
  for (const PadButton& b : kButtons)
    if (b.sdl == button) return b.bit;
  return 0;
}

// The held set and the axes again from every open pad: a removed pad lets go of what it held.
void gather() {
  int held = 0;
  int axes[kPadAxes] = {};
  for (SDL_GameController* c : gSdl.pads) {
    for (const PadButton& b : kButtons)
      if (SDL_GameControllerGetButton(c, b.sdl)) held |= b.bit;
    // The pad pushed furthest wins an axis.
    for (int a = 0; a < kPadAxes; ++a) {
      int v = SDL_GameControllerGetAxis(c, kAxes[a]);
      if (std::abs(v) > std::abs(axes[a])) axes[a] = v;
    }
  }
  gPlat.padButtons = held;
  std::copy(axes, axes + kPadAxes, gPlat.padAxes);
  gPlat.padCount = (int)gSdl.pads.size();
}

void attach(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* c : gSdl.pads)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;  // already open
  if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) gSdl.pads.push_back(c);
  gather();
}

void detach(SDL_JoystickID id) {
  for (size_t i = 0; i < gSdl.pads.size(); ++i) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gSdl.pads[i])) != id) continue;
    SDL_GameControllerClose(gSdl.pads[i]);
    gSdl.pads.erase(gSdl.pads.begin() + (long)i);
    break;
  }
  gather();
}

}  // namespace

void sdlPadsStart() {
  if (gSdl.padsInit) return;
  // No pad support (no joystick device access) leaves the keyboard and mouse as they are.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  gSdl.padsInit = true;
  // Pads attached before the start also come as SDL_CONTROLLERDEVICEADDED; opening them here
  // as well lets the first frame see them (attach skips a pad already open).
  for (int i = 0; i < SDL_NumJoysticks(); ++i) attach(i);
}

void sdlPadsShutdown() {
  for (SDL_GameController* c : gSdl.pads) SDL_GameControllerClose(c);
  gSdl.pads.clear();
  if (gSdl.padsInit) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  gSdl.padsInit = false;
  gPlat.padButtons = gPlat.padPressed = gPlat.padCount = 0;
  for (int& a : gPlat.padAxes) a = 0;
}

bool sdlPadEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: attach(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: detach(e.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
      gather();
      gPlat.padPressed |= bitOf(e.cbutton.button);
      return true;
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: gather(); return true;
    default: return false;
  }
}
