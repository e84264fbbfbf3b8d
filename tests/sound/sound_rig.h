// A headless sound rig for the channel tests: a temporary game folder with voice and effect
// folders, the platform mixing by the virtual clock into a WAV capture, and ways to read it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archives.h"
#include "base/config.h"
#include "base/engine_state.h"
#include "base/options.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "sound/music_stream.h"
#include "sound/voices.h"
#include "support/test_support.h"

inline const std::string kSoundFixtures = std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/sound/";

// The left channel of the 48 kHz stereo capture (both channels with stereo = true).
inline std::vector<int16_t> readCaptureWav(const std::string& path, int channel = 0) {
  std::string wav = readFile(path);
  std::vector<int16_t> out;
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return out;
  for (size_t i = 44 + 2 * (size_t)channel; i + 2 <= wav.size(); i += 4) {
    int16_t v;
    std::memcpy(&v, &wav[i], 2);
    out.push_back(v);
  }
  return out;
}

// Root mean square of [fromMs, toMs) of a 48 kHz capture.
inline double levelAt(const std::vector<int16_t>& s, int fromMs, int toMs) {
  size_t a = (size_t)fromMs * 48, b = std::min(s.size(), (size_t)toMs * 48);
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += (double)s[i] * s[i];
  return b > a ? std::sqrt(sum / (double)(b - a)) : 0.0;
}

// Amplitude of one frequency in [fromMs, toMs) (Goertzel), so mixed tones can be told apart.
inline double toneAt(const std::vector<int16_t>& s, double hz, int fromMs, int toMs) {
  size_t a = (size_t)fromMs * 48, b = std::min(s.size(), (size_t)toMs * 48);
  if (b <= a) return 0;
  double w = 2 * M_PI * hz / 48000.0, re = 0, im = 0;
  for (size_t i = a; i < b; ++i) {
    re += s[i] * std::cos(w * (double)i);
    im += s[i] * std::sin(w * (double)i);
  }
  return 2 * std::sqrt(re * re + im * im) / (double)(b - a);
}

struct SoundRig : ::testing::Test {
  TempDir dir;
  std::string game, out;
  bool finished = false;
  int soundStartMs = 0;

  void copyFixture(const std::string& fixture, const std::string& target) {
    writeFile(game + "/" + target, readFile(kSoundFixtures + fixture));
  }

  void SetUp() override {
    game = dir.file("game");
    out = dir.file("out.wav");
    copyFixture("voice_1k.ogg", "zl_se/HIT.ogg");
    copyFixture("loop_300.ogg", "zl_se/RAIN.ogg");
    copyFixture("tone_mono_48k.ogg", "zl_se/WIND.ogg");
    copyFixture("tone_mono_48k.ogg", "zl_se/SSE01.ogg");
    copyFixture("voice_1k.ogg", "zl_cv/V001.ogg");
    // Empty archive files mark the disk folders as present; a script archive must exist.
    writeFile(game + "/zl_cv.zlt", "");
    writeFile(game + "/zl_scr.zlt", "");
    PlatformOptions o;
    o.headless = true;
    o.audioOut = out;
    platConfigure(o);
    platSetGameFolder(game);
    platStart();
    ASSERT_EQ(platSoundStart(), 0);
    soundStartMs = platClock();
    resetEngineState();
    clearAllVariables();
    gConfig = GameConfig();
    for (int n = 209; n <= 213; ++n) gConfig.values[n] = 255;
    for (int n = 214; n <= 245; ++n) gConfig.values[n] = 255;
    for (int n = 0; n < 16; ++n) gConfig.voiceVolumes[n] = 256;
    gVoices = VoiceLookup();
    gEngine.windowActive = 1;
    gEngine.systemScreen = 0;
    reset();
  }
  // Opens the archives and resets the sound again, for a test that changed the folder.
  void reset() {
    ASSERT_EQ(openArchives(), 0);
    soundReset();
    ASSERT_EQ(gSound.soundReady, 1);
  }
  void TearDown() override {
    if (!finished) platShutdown();
    closeArchives();
    platSetGameFolder(".");
    gOptions.logScriptErrors = false;
  }
  // Frame steps as the frame driver makes them: the sound update, then a present (16 ms).
  // The first active frame starts the master level rising one step a millisecond: frames until it
  // is up.
  void soundUp() {
    frames(1);
    for (int k = 0; k < 100 && gSound.rampLevel >= 0; ++k) frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      soundFrame();
      platPresent();
    }
  }
  std::vector<int16_t> finish(int channel = 0) {
    platShutdown();
    finished = true;
    return readCaptureWav(out, channel);
  }
  // Milliseconds of the capture so far (the capture starts with the sound system).
  int nowMs() { return platClock() - soundStartMs; }
};

// Captures the script messages reported while it lives.
struct MessageCapture {
  MessageCapture() {
    gOptions.logScriptErrors = true;
    testing::internal::CaptureStderr();
  }
  std::string take() {
    std::string s = testing::internal::GetCapturedStderr();
    gOptions.logScriptErrors = false;
    return s;
  }
};
