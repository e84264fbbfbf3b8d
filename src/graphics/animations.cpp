#include "graphics/animations.h"

#include <algorithm>

#include <cstdio>

#include "archive/resource_lookup.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/text_case.h"
#include "graphics/composition.h"
#include "graphics/layers.h"
#include "platform/platform.h"
#include "sound/channels.h"

namespace {

// A numbered-frame sequence: one frame texture held at a time, loaded straight from its file
// (the picture cache would keep thirty frames a second it never sees again).
struct Sequence {
  std::string name;
  int digits = 0;
  int32_t start = 0;
  int lastFrame = 0;
  int texture = -1;
};

struct FullScreenAnimation {
  Sequence seq;
  int fps = 0;  // 0: not playing
};

struct MovieLayer {
  int movie = -1;
  bool loop = false;
  int pauseTenths = 0;  // the restart pause P: 10 x P ms before and after a looping restart
  bool ended = false;
};

Sequence gBackgroundSequence;
std::string gBackgroundName;
FullScreenAnimation gFullScreen;
MovieLayer gBackgroundMovie;
MovieLayer gFullScreenMovie;

int loadFrame(const Sequence& s, int n) { return platTextureLoadFile(sequenceFrameName(s.name, s.digits, n)); }

// Detects the digits and loads the first frame; false when there is none.
bool openSequence(Sequence& s, const std::string& name) {
  platTextureFree(s.texture);
  s = Sequence();
  s.digits = sequenceDigits(name);
  if (s.digits == 0) {
    reportScriptError(kMsgAnimPrefix + name + kMsgAnimSuffix);
    return false;
  }
  s.name = name;
  s.texture = loadFrame(s, 0);
  if (s.texture < 0) {
    s = Sequence();
    return false;
  }
  s.start = platClock();
  return true;
}

void closeSequence(Sequence& s) {
  platTextureFree(s.texture);
  s = Sequence();
}

// Loads frame n when it differs from the one shown; false when its file is missing or bad.
bool moveTo(Sequence& s, int n) {
  if (n == s.lastFrame) return true;
  platTextureFree(s.texture);
  s.texture = loadFrame(s, n);
  s.lastFrame = n;
  return s.texture >= 0;
}

void closeMovie(MovieLayer& m) {
  platMovieFree(m.movie);
  m = MovieLayer();
}

bool hasMovieExtension(const std::string& name) {
  std::string upper = upperCaseText(name);
  auto ends = [&](const char* ext) {
    size_t n = std::char_traits<char>::length(ext);
    return upper.size() >= n && upper.compare(upper.size() - n, n, ext) == 0;
  };
  return ends(".MPG") || ends(".OGV");
}

// Opens a movie found by name; -1 (and the reason reported) when it cannot play.
int openMovie(const std::string& name) {
  std::string path = findMovieFile(name);
  if (path.empty()) {
    reportScriptError(platUtf8ToCp932("動画がない:") + name);
    return -1;
  }
  int movie = platMovieLoad(path);
  if (movie < 0)
    reportScriptError(platUtf8ToCp932("動画を再生できない:") + name + " (" + platMovieLastError() + ")");
  return movie;
}

void drawOverGameScreen(int texture) {
  int ox = gScreen.offsetX, oy = gScreen.offsetY;
  platSetBlendAlpha(255);
  platDrawStretched(ox, oy, ox + gEngine.screenWidth, oy + gEngine.screenHeight, texture, false);
}

}  // namespace

int sequenceDigits(const std::string& name) {
  static const char* const kProbes[] = {"1", "10", "100", "1000", "10000"};
  for (int k = 0; k < 5; ++k) {
    // A probe is a load: a file that is there but no picture does not count.
    int probe = platTextureLoadFile("zl_jpg\\" + name + kProbes[k] + ".JPG");
    if (probe >= 0) {
      platTextureFree(probe);
      return k + 1;
    }
  }
  return 0;
}

std::string sequenceFrameName(const std::string& name, int digits, int n) {
  // Digits come from the probes (1 to 5); a frame number has at most 10 digits.
  char number[24];
  std::snprintf(number, sizeof number, "%0*d", std::clamp(digits, 1, 10), n + 1);
  return "zl_jpg\\" + name + number + ".JPG";
}

bool backgroundAnimationBusy() {
  return gBackgroundMovie.movie >= 0 && !gBackgroundMovie.loop && platMoviePlaying(gBackgroundMovie.movie);
}

bool startFullScreenAnimation(const std::string& name, int fps) {
  if (name.empty() || fps == 0) return false;
  if (!openSequence(gFullScreen.seq, name)) return false;
  gFullScreen.fps = fps;
  return true;
}

bool fullScreenAnimationPlaying() { return gFullScreen.fps != 0; }

void startBackgroundAnimation(const std::string& name, bool loop) {
  stopBackgroundAnimation();
  if (name.empty()) return;
  if (hasMovieExtension(name)) {
    int movie = openMovie(name);
    if (movie < 0) return;
    gBackgroundMovie.movie = movie;
    gBackgroundMovie.loop = loop;
    platMoviePlay(movie);
    gBackgroundName = name;
    gBackground.mode = 4;
    return;
  }
  if (!openSequence(gBackgroundSequence, name)) return;
  gBackgroundName = name;
  gBackground.mode = 5;
}

void stopBackgroundAnimation() {
  closeSequence(gBackgroundSequence);
  closeMovie(gBackgroundMovie);
  gBackgroundName.clear();
  if (gBackground.mode == 4 || gBackground.mode == 5) gBackground.mode = 0;
}

const std::string& backgroundAnimationName() { return gBackgroundName; }

bool backgroundAnimationLoops() { return gBackgroundMovie.movie < 0 || gBackgroundMovie.loop; }

std::string findMovieFile(const std::string& given) {
  std::vector<std::string> names;
  if (given.find('.') == std::string::npos) {
    names.push_back(given + ".MPG");
    names.push_back(given + ".ogv");
  } else {
    names.push_back(given);
  }
  // Newer data first: the additions, the game folder, the platform's "zl_anim" folder or ZIP,
  // then the engine's movie archive (extracted once and reused); each place is asked for every
  // name before the next, so a loose "op.ogv" comes before the engine archive's "OP".
  for (const std::string& name : names) {
    std::string path = extractAdditionMedia(name, 1);
    if (!path.empty()) return path;
  }
  for (const std::string& name : names)
    if (platFileExists(name)) return name;
  for (const std::string& name : names)
    if (platFileExists("zl_anim\\" + name)) return "zl_anim\\" + name;
  for (const std::string& name : names) {
    std::string path = extractMovie(name, false);
    if (!path.empty()) return path;
  }
  return "";
}

AnimationEvent animationStep() {
  int32_t now = platClock();
  if (gBackground.mode == 5 && gBackgroundSequence.texture >= 0) {
    Sequence& s = gBackgroundSequence;
    if (!moveTo(s, (int)((now - s.start) / 33))) {
      // A missing frame: the sequence starts again at its first.
      s.start = now;
      s.lastFrame = 0;
      s.texture = loadFrame(s, 0);
    }
  }
  if (gBackground.mode == 4 && gBackgroundMovie.movie >= 0 && gBackgroundMovie.loop &&
      !platMoviePlaying(gBackgroundMovie.movie)) {
    int pause = 10 * gBackgroundMovie.pauseTenths;
    platMovieRewind(gBackgroundMovie.movie);
    if (pause > 0) platSleep(pause);
    platMoviePlay(gBackgroundMovie.movie);
    if (pause > 0) platSleep(pause);
  }
  if (gFullScreen.fps != 0) {
    Sequence& s = gFullScreen.seq;
    if (!moveTo(s, (int)((int64_t)(now - s.start) * gFullScreen.fps / 1000))) {
      closeSequence(s);
      gFullScreen.fps = 0;
      gEngine.movieState = 0;
      stopSe();
      return AnimationEvent::SequenceEnded;
    }
  }
  if (gFullScreenMovie.movie >= 0 && !gFullScreenMovie.ended && !platMoviePlaying(gFullScreenMovie.movie)) {
    platMovieStop(gFullScreenMovie.movie);
    gFullScreenMovie.ended = true;
    gEngine.movieState = 0;
    return AnimationEvent::MovieEnded;
  }
  return AnimationEvent::None;
}

bool drawFullScreenMedia() {
  if (gFullScreen.fps != 0 && gFullScreen.seq.texture >= 0) {
    drawOverGameScreen(gFullScreen.seq.texture);
    return true;
  }
  if (gFullScreenMovie.movie >= 0 && !gFullScreenMovie.ended) {
    // Over the game screen at its offset, like the sequences: centred between the bars.
    drawOverGameScreen(platMovieTexture(gFullScreenMovie.movie));
    return true;
  }
  return false;
}

void drawBackgroundAnimation() {
  if (gBackground.mode == 5 && gBackgroundSequence.texture >= 0)
    drawOverGameScreen(gBackgroundSequence.texture);
  else if (gBackground.mode == 4 && gBackgroundMovie.movie >= 0)
    drawOverGameScreen(platMovieTexture(gBackgroundMovie.movie));
}

void cleanUpEndedMovie() {
  if (gFullScreenMovie.movie < 0) return;
  platSleep(100);
  closeMovie(gFullScreenMovie);
  platSleep(100);
  deleteMovieTemp();
}

// The full-screen movie layer of the composer.

bool fullScreenMovieHeld() { return gFullScreenMovie.movie >= 0 || gFullScreen.fps != 0; }

bool skippableMoviePlaying() { return gFullScreenMovie.movie >= 0 && !gFullScreenMovie.ended; }

void stopFullScreenMovie() {
  if (gFullScreenMovie.movie < 0) return;
  platMovieStop(gFullScreenMovie.movie);
  platSleep(100);
  closeMovie(gFullScreenMovie);
  platSleep(100);
  deleteMovieTemp();
  gEngine.movieState = 0;
}

int startFullScreenMovie(const std::string& name, int volume) {
  closeMovie(gFullScreenMovie);
  int movie = openMovie(name);
  if (movie < 0) return 1;
  platMovieSetVolume(movie, volume);
  platMoviePlay(movie);
  gFullScreenMovie.movie = movie;
  return 0;
}

void releaseFullScreenMedia() {
  closeMovie(gFullScreenMovie);
  closeSequence(gFullScreen.seq);
  gFullScreen.fps = 0;
}

void resetAnimations() {
  releaseFullScreenMedia();
  closeSequence(gBackgroundSequence);
  closeMovie(gBackgroundMovie);
  gBackgroundName.clear();
}
