// The movie loader on arbitrary bytes: whatever loads is played for a few frames, its texture
// asked for each frame, rewound and played again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    platSetGraphicsMode(64, 48);
    platSoundStart();
    return true;
  }();
  (void)started;
  int movie = platMovieLoadMemory(std::string(reinterpret_cast<const char*>(data), size));
  if (movie < 0) return 0;
  int w = 0, h = 0;
  if (platMovieSize(movie, &w, &h) != 0 || w < 1 || h < 1 || w > 4096 || h > 4096) __builtin_trap();
  platMoviePlay(movie);
  for (int i = 0; i < 12 && platMoviePlaying(movie); ++i) {
    platDrawStretched(0, 0, 64, 48, platMovieTexture(movie), false);
    platPresent();
  }
  platMovieRewind(movie);
  platMoviePlay(movie);
  platPresent();
  platMovieTexture(movie);
  platMovieFree(movie);
  return 0;
}
