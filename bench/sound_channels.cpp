// The engine's channels at work: a voice, an effect, eight loops and two background voices
// playing, plus WADY music streamed from "zl_bgm.zlt" at 48 kHz stereo, with the per-frame sound
// update. Processor time per second of audio (63 frame steps of 16 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/config.h"
#include "base/engine_state.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "sound/music_stream.h"
#include "wady_encoder.h"

namespace {

void copy(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// Twenty seconds of 48 kHz stereo music looping from 2 s, packed as M01.
void writeMusic(const std::string& path) {
  WavSound w;
  w.channels = 2;
  w.sampleRate = 48000;
  for (size_t i = 0; i < 48000 * 20; ++i) {
    double t = i / 48000.0;
    w.samples.push_back((int16_t)(9000 * std::sin(2 * M_PI * 220 * t)));
    w.samples.push_back((int16_t)(9000 * std::sin(2 * M_PI * 330 * t)));
  }
  std::vector<uint8_t> entry;
  encodeWady(w, 48000 * 2, 48000 * 20, &entry, nullptr, nullptr);
  std::string bytes, error;
  writeArchive(ARCHIVE_MUSIC, {{"M01", 0, 0, std::string(entry.begin(), entry.end())}}, bytes, error);
  std::ofstream(path, std::ios::binary) << bytes;
}

void ChannelsAndStreamedMusic(benchmark::State& state) {
  char folder[] = "/tmp/zolt_bench_sound_XXXXXX";
  if (!mkdtemp(folder)) return;
  const std::string game = folder, fixtures = std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/sound/";
  copy(fixtures + "loop_300.ogg", game + "/zl_se/RAIN.ogg");
  copy(fixtures + "tone_stereo_22k.ogg", game + "/zl_se/WIND.ogg");
  copy(fixtures + "tone_mono_48k.ogg", game + "/zl_se/HIT.ogg");
  copy(fixtures + "voice_1k.ogg", game + "/zl_cv/V001.ogg");
  copy(fixtures + "loop_300.ogg", game + "/zl_cv/BG1.ogg");
  writeMusic(game + "/zl_bgm.zlt");
  std::ofstream(game + "/zl_scr.zlt");  // empty files: a script archive, the voice folder's mark
  std::ofstream(game + "/zl_cv.zlt");
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platSetGameFolder(game);
  platStart();
  platSoundStart();
  clearAllVariables();
  for (int n = 209; n <= 245; ++n) gConfig.values[n] = 200;
  gEngine.windowActive = 1;
  openArchives();
  soundReset();
  soundFrame();
  playMusic(1);
  for (int c = 0; c < 8; ++c) playLoop(c % 2 ? "RAIN" : "WIND", c);
  playBgcv("BG1.BG1");
  setSysVar(2, 3);
  for (auto _ : state) {
    // Voice and effect are replayed as they end, so twelve channels always play.
    for (int i = 0; i < 63; ++i) {
      if (!voicePlaying()) playVoice("V001");
      if (!sePlaying()) playSe("HIT");
      soundFrame();
      platPresent();
    }
  }
  bool all = musicState() == 1 && gSound.voice >= 0 && gSound.bgcv[1] >= 0 && gSound.loops[7] >= 0;
  state.SetLabel(all ? "per second of audio" : "a channel did not start");
  platShutdown();
  std::filesystem::remove_all(game);
}
BENCHMARK(ChannelsAndStreamedMusic)->Unit(benchmark::kMillisecond);

}  // namespace
