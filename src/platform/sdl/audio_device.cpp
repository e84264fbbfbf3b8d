// The SDL audio device that pulls the mixer's output.
#include "platform/sdl/sdl_state.h"

static SDL_AudioDeviceID device = 0;

static void callback(void*, Uint8* stream, int len) {
  mixAudioForDevice(reinterpret_cast<int16_t*>(stream), len / 4, mixClockMicros());
}

int sdlAudioOpen() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
  SDL_AudioSpec want{}, have{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // 43 ms a buffer: the device thread wakes 23 times a second instead of 47, for a sound starting
  // up to a buffer later; a movie follows the position as it is heard (mixAudioForDevice).
  want.samples = 2048;
  want.callback = callback;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return -1;
  }
  SDL_PauseAudioDevice(device, 0);
  return 0;
}

void sdlAudioClose() {
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    device = 0;
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
