// SDL2 events into gPlat: pointer in game pixels, buttons, wheel, the scan-code key table, text
// input, dropped files, focus and device loss.
#include <algorithm>
#include <cmath>

#include "platform/sdl/menu_strip.h"
#include "platform/sdl/sdl_state.h"

namespace {

// A release waits at most this long for the engine to read the press before it.
constexpr uint64_t kHoldLimitMs = 100;

struct ScanPair {
  SDL_Scancode sdl;
  uint8_t code;
};

// SDL (USB) scan codes to the engine's table of DirectInput scan codes.
const ScanPair kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},             {SDL_SCANCODE_4, 5},          {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},             {SDL_SCANCODE_7, 8},          {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},            {SDL_SCANCODE_0, 11},         {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},       {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},            {SDL_SCANCODE_W, 17},         {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},            {SDL_SCANCODE_T, 20},         {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},            {SDL_SCANCODE_I, 23},         {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},            {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},       {SDL_SCANCODE_LCTRL, 29},     {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},            {SDL_SCANCODE_D, 32},         {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},            {SDL_SCANCODE_H, 35},         {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},            {SDL_SCANCODE_L, 38},         {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},   {SDL_SCANCODE_GRAVE, 41},     {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},    {SDL_SCANCODE_NONUSHASH, 43}, {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},            {SDL_SCANCODE_C, 46},         {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},            {SDL_SCANCODE_N, 49},         {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},        {SDL_SCANCODE_PERIOD, 52},    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},       {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},        {SDL_SCANCODE_CAPSLOCK, 58},  {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},           {SDL_SCANCODE_F3, 61},        {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},           {SDL_SCANCODE_F6, 64},        {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},           {SDL_SCANCODE_F9, 67},        {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},         {SDL_SCANCODE_KP_9, 73},      {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},         {SDL_SCANCODE_KP_5, 76},      {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},      {SDL_SCANCODE_KP_1, 79},      {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},         {SDL_SCANCODE_KP_0, 82},      {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},     {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},         {SDL_SCANCODE_F14, 101},      {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_INTERNATIONAL2, 112}, {SDL_SCANCODE_INTERNATIONAL1, 115},
    {SDL_SCANCODE_INTERNATIONAL4, 121}, {SDL_SCANCODE_INTERNATIONAL5, 123},
    {SDL_SCANCODE_INTERNATIONAL3, 125}, {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_AUDIOPREV, 144},   {SDL_SCANCODE_AUDIONEXT, 153}, {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},       {SDL_SCANCODE_MUTE, 160},     {SDL_SCANCODE_AUDIOPLAY, 162},
    {SDL_SCANCODE_AUDIOSTOP, 164},   {SDL_SCANCODE_VOLUMEDOWN, 174}, {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_KP_COMMA, 179},    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},        {SDL_SCANCODE_PAUSE, 197},    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},          {SDL_SCANCODE_PAGEUP, 201},   {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},       {SDL_SCANCODE_END, 207},      {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},    {SDL_SCANCODE_INSERT, 210},   {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},        {SDL_SCANCODE_RGUI, 220},     {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222},       {SDL_SCANCODE_SLEEP, 223},
};

int keyCode(SDL_Scancode s) {
  static uint8_t table[SDL_NUM_SCANCODES] = {};
  static bool built = false;
  if (!built) {
    for (const ScanPair& p : kScanCodes) table[p.sdl] = p.code;
    built = true;
  }
  return s >= 0 && s < SDL_NUM_SCANCODES ? table[s] : 0;
}

int buttonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

// Window coordinates to game-screen pixels; over the strip y is negative.
void setPointer(int x, int y) {
  GameRect g = sdlGameRect();
  gPlat.pointerX = (int)std::floor((x - g.x) / g.scale);
  gPlat.pointerY = (int)std::floor((y - g.y) / g.scale);
  menuStripHover(x, y);
}

// A release (key or button) the engine has not seen the press of yet waits, so that a press and
// release within one frame still reach the engine as a press. Never while the engine reads no input.
bool mustWait(const SDL_Event& e) {
  if (!gPlat.active) return false;
  if (e.type == SDL_MOUSEBUTTONUP) return (gPlat.buttonsUnread & buttonBit(e.button.button)) != 0;
  if (e.type == SDL_KEYUP) {
    int code = keyCode(e.key.keysym.scancode);
    return code != 0 && gPlat.keysUnread[code];
  }
  return false;
}

void updateActive() { gPlat.active = gSdl.keyboardFocus || gSdl.mouseFocus; }

void handle(SDL_Event& e) {
  if (sdlPadEvent(e)) return;
  switch (e.type) {
    case SDL_QUIT: gPlat.closeRequested = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: gPlat.closeRequested = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: gSdl.keyboardFocus = true; updateActive(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: gSdl.keyboardFocus = false; updateActive(); break;
        case SDL_WINDOWEVENT_ENTER: gSdl.mouseFocus = true; updateActive(); break;
        case SDL_WINDOWEVENT_LEAVE:
          gSdl.mouseFocus = false;
          updateActive();
          menuStripHover(-1, -1);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (e.window.data1 == gSdl.setWidth && e.window.data2 == gSdl.setHeight) gSdl.sizePendingUntil = 0;
          gSdl.redraw = true;
          break;
        default: gSdl.redraw = true; break;  // exposed, shown, restored ...
      }
      break;
    case SDL_MOUSEMOTION: setPointer(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN: {
      setPointer(e.button.x, e.button.y);
      int bit = buttonBit(e.button.button);
      if (!bit) break;
      if (menuStripPress(e.button.x, e.button.y)) {
        gSdl.eatenButtons |= bit;
      } else {
        gPlat.buttons |= bit;
        gPlat.buttonsUnread |= bit;
      }
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      setPointer(e.button.x, e.button.y);
      int bit = buttonBit(e.button.button);
      if (gSdl.eatenButtons & bit) gSdl.eatenButtons &= ~bit;
      else gPlat.buttons &= ~bit;
      break;
    }
    case SDL_MOUSEWHEEL: {
      int steps = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      gPlat.wheel += steps;
      break;
    }
    case SDL_KEYDOWN: {
      int code = keyCode(e.key.keysym.scancode);
      if (!code) break;
      if (!e.key.repeat) {
        gPlat.keys[code] = 1;
        gPlat.keysUnread[code] = 1;
      }
      textInputKey(code);
      break;
    }
    case SDL_KEYUP: {
      int code = keyCode(e.key.keysym.scancode);
      if (code) gPlat.keys[code] = 0;
      break;
    }
    case SDL_TEXTINPUT:
      if (gPlat.activeTextInput >= 0) textInputType(e.text.text);
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        gPlat.droppedFiles.push_back(e.drop.file);
        SDL_free(e.drop.file);
        e.drop.file = nullptr;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      // Our textures may be gone with the device; the engine re-creates what it holds.
      if (e.type == SDL_RENDER_DEVICE_RESET) sdlRecreateTextures();
      gSdl.redraw = true;
      if (gPlat.deviceRestore) gPlat.deviceRestore();
      break;
    default: break;
  }
}

}  // namespace

void sdlPumpEvents() {
  if (!gSdl.videoInit) return;
  uint64_t now = SDL_GetTicks64();
  while (!gSdl.held.empty()) {
    if (mustWait(gSdl.held.front()) && now - gSdl.heldSince < kHoldLimitMs) return;
    handle(gSdl.held.front());
    gSdl.held.pop_front();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (mustWait(e)) {
      // The rest stays queued behind it, in order.
      gSdl.held.push_back(e);
      gSdl.heldSince = now;
      return;
    }
    handle(e);
  }
}

// SDL cannot wait on a joystick's device, so while one is attached its own wait wakes every
// millisecond to look: a thousand wake-ups a second on a still page. Then the wait is cut into
// frame-long sleeps with a look at the events between them, so a pad press is seen within a frame
// as when the game draws.
void sdlWaitForEvents(int ms) {
  if (SDL_NumJoysticks() <= 0) {
    SDL_WaitEventTimeout(nullptr, ms);
    return;
  }
  const Uint64 end = SDL_GetTicks64() + (Uint64)std::max(ms, 0);
  for (;;) {
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    Uint64 now = SDL_GetTicks64();
    if (now >= end) return;
    SDL_Delay((Uint32)std::min<Uint64>(end - now, 16));
  }
}

void sdlDropHeldEvents() {
  for (SDL_Event& e : gSdl.held)
    if (e.type == SDL_DROPFILE && e.drop.file) SDL_free(e.drop.file);
  gSdl.held.clear();
}
