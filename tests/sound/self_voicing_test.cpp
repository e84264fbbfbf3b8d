// Self-voicing heard in the --audio-out capture: the first page (its speaker first) is in the
// WAV as espeak-ng itself renders the same text, made here through libespeak-ng and correlated
// with the capture; a text the page does not hold does not correlate; at the next page the first
// page's speech stops and the new page's is heard. With the setting off the run is silent.
//
// espeak-ng's output depends a little on what it said before in the same process, so the engine
// runs as a program of its own and the renderings are made in a child process, each from a fresh
// start that says the same texts in the same order.
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "sound/speech.h"
#include "support/test_support.h"
#include "sound_rig.h"
#include "system/definitions_game.h"

namespace {

// The page texts in hiragana (espeak-ng's Japanese reads hiragana); the script's speaker is
// written in katakana and reaches the synthesiser as the same sound in hiragana.
const char kFirstLine[] = "きょうは、とても、いいてんきですね。うみのほうまで、さんぽにいきましょう。";
const char kSecondLine[] = "つぎのぺーじです。あたらしいおはなしが、はじまります。";
const char kUnrelated[] = "さようなら、またあした、がっこうで、あいましょう。";
const char kSettingsKey[] = "Software\\ZOLT definitions";
const char kSettingsSection[] = "ZOLT definitions";
constexpr int kClickFrame = 120;  // the click that ends the first page (1.92 s)

std::vector<int16_t> rendered;

int collect(short* wav, int n, espeak_EVENT*) {
  if (wav && n > 0) rendered.insert(rendered.end(), wav, wav + n);
  return 0;
}

// Renders the texts of a file (one a line, UTF-8) in order from a fresh start and writes, for
// each, its sample count, rate and 16-bit samples.
void renderToFile(const std::string& textsFile, const std::string& outFile) {
  std::string bytes;
  int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0 || espeak_SetVoiceByName("ja") != EE_OK) _exit(2);
  espeak_SetSynthCallback(collect);
  const std::string texts = readFile(textsFile);
  for (size_t at = 0; at < texts.size();) {
    size_t end = texts.find('\n', at);
    if (end == std::string::npos) end = texts.size();
    const std::string t = texts.substr(at, end - at);
    at = end + 1;
    rendered.clear();
    espeak_Synth(t.c_str(), t.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    uint32_t n = (uint32_t)rendered.size();
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    bytes.append(reinterpret_cast<const char*>(&rate), 4);
    bytes.append(reinterpret_cast<const char*>(rendered.data()), rendered.size() * 2);
  }
  writeFile(outFile, bytes);
}

// The renderer runs as this test program started again with ZOLT_TEST_ESPEAK_RENDER=TEXTS|OUT:
// it renders before any test and ends.
[[maybe_unused]] const bool kRenderer = [] {
  const char* spec = std::getenv("ZOLT_TEST_ESPEAK_RENDER");
  if (!spec) return false;
  const std::string s = spec;
  const size_t bar = s.find('|');
  if (bar == std::string::npos) _exit(3);
  renderToFile(s.substr(0, bar), s.substr(bar + 1));
  _exit(0);
}();

// espeak-ng's renderings of the texts in order, from a fresh start as the engine's are, each
// resampled linearly from the synthesiser's rate to the capture's 48 kHz. They are made by this
// program started again: this process's espeak-ng may have spoken for other tests already.
std::vector<std::vector<float>> renderAll(const std::vector<std::string>& texts, const TempDir& dir) {
  std::vector<std::vector<float>> out;
  std::string list;
  for (const std::string& t : texts) list += t + "\n";
  writeFile(dir.file("texts.txt"), list);
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  std::string log;
  int status = runProgram({self}, {"ZOLT_TEST_ESPEAK_RENDER=" + dir.file("texts.txt") + "|" + dir.file("rendered.pcm")},
                          &log, 60000);
  EXPECT_EQ(status, 0) << "espeak-ng rendered the texts: " << log;
  const std::string bytes = readFile(dir.file("rendered.pcm"));
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint32_t n = 0;
    int rate = 0;
    std::memcpy(&n, &bytes[at], 4);
    std::memcpy(&rate, &bytes[at + 4], 4);
    at += 8;
    if (rate <= 0 || at + (size_t)n * 2 > bytes.size()) break;
    std::vector<int16_t> pcm(n);
    std::memcpy(pcm.data(), &bytes[at], (size_t)n * 2);
    at += (size_t)n * 2;
    std::vector<float> r;
    const double step = (double)rate / 48000.0;
    for (size_t i = 0;; ++i) {
      double p = (double)i * step;
      size_t k = (size_t)p;
      if (k + 1 >= pcm.size()) break;
      double f = p - (double)k;
      r.push_back((float)(pcm[k] + (pcm[k + 1] - pcm[k]) * f));
    }
    out.push_back(std::move(r));
  }
  return out;
}

// The first sample louder than a level, or the size when there is none.
size_t onset(const std::vector<float>& s, float level = 300) {
  for (size_t i = 0; i < s.size(); ++i)
    if (std::fabs(s[i]) > level) return i;
  return s.size();
}

struct Match {
  double ncc = 0;
  long lag = 0;  // capture sample at which reference sample refFrom lies
};

// Normalised cross-correlation of a window of the reference (from refFrom, length samples)
// with the capture at each lag in [lagFrom, lagTo]; the best one.
Match bestMatch(const std::vector<int16_t>& capture, const std::vector<float>& ref, size_t refFrom, size_t length,
                long lagFrom, long lagTo) {
  Match best;
  if (refFrom + length > ref.size()) return best;
  double rr = 0;
  for (size_t i = 0; i < length; ++i) rr += (double)ref[refFrom + i] * ref[refFrom + i];
  for (long lag = std::max(0L, lagFrom); lag <= lagTo && (size_t)lag + length <= capture.size(); ++lag) {
    double cr = 0, cc = 0;
    for (size_t i = 0; i < length; ++i) {
      const double c = capture[(size_t)lag + i];
      cr += c * ref[refFrom + i];
      cc += c * c;
    }
    const double ncc = cc > 0 && rr > 0 ? cr / std::sqrt(cc * rr) : 0;
    if (ncc > best.ncc) best = Match{ncc, lag};
  }
  return best;
}

struct VoicedGame : DefinitionGame {
  VoicedGame() {
    // S1: play mode, where the A key turns auto mode on.
    start("!S1=1\n>ナナ\n" + std::string(kFirstLine) + "\n=\n@CLS\n" + kSecondLine + "\n=\n@END\n");
    build();
  }
  void setting(bool selfVoicing) {
    platSetSettingsRoot(dir.file("settings"));
    platSettingsSetInt(kSettingsKey, kSettingsSection, "SELF_VOICING", selfVoicing ? 1 : 0);
    writeFile(dir.file("events.txt"), std::to_string(kClickFrame) + " click 300 200\n");
  }
  // Plays 4 s in this process with the click that ends the first page: the texts handed over.
  std::vector<std::string> playHere(bool selfVoicing) {
    setting(selfVoicing);
    EngineOptions o = options(250);
    o.settingsDir = dir.file("settings");
    o.inputScript = dir.file("events.txt");
    run(o);
    std::vector<std::string> said;
    for (const std::string& t : spokenTexts()) said.push_back(platCp932ToUtf8(t));
    return said;
  }
  // The same run as a program of its own; the capture's left channel.
  std::vector<int16_t> play(bool selfVoicing) {
    setting(selfVoicing);
    std::string out;
    int status = runProgram({builtProgram("zolt"), "--headless", "--frames", "250", "--input", dir.file("events.txt"),
                             "--audio-out", dir.file("out.wav"), "--settings-dir", dir.file("settings"),
                             "--data-dir", dir.file("data"), "--cache-dir", dir.file("cache"), game},
                            {}, &out, 60000);
    EXPECT_EQ(status, 0) << out;
    return readCaptureWav(dir.file("out.wav"));
  }
};

}  // namespace

TEST(SelfVoicing, TheSpeakerComesFirstThenEachPageInTurn) {
  VoicedGame g;
  EXPECT_EQ(g.playHere(true), (std::vector<std::string>{std::string("ナナ、") + kFirstLine, kSecondLine}));
  EXPECT_TRUE(g.playHere(false).empty()) << "nothing is said with the setting off";
}

TEST(SelfVoicing, TheFirstPageIsHeardAsEspeakSaysItAndStopsAtTheNextPage) {
  VoicedGame g;
  std::vector<int16_t> capture = g.play(true);
  ASSERT_GT(capture.size(), (size_t)48 * 3900);

  std::vector<std::vector<float>> refs =
      renderAll({std::string("なな、") + kFirstLine, kSecondLine, kUnrelated}, g.dir);
  ASSERT_EQ(refs.size(), 3u);
  const std::vector<float>&first = refs[0], &second = refs[1], &unrelated = refs[2];
  ASSERT_GT(first.size(), (size_t)48 * 4000) << "the first page's speech outlasts the click";

  // The first page: one second of its speech, from 0.3 s after its onset (the master volume rises
  // over the first quarter second of a run), looked for where the line appears, in the first half
  // second of the run.
  const size_t window = 48000, from = onset(first) + 14400;
  const Match m = bestMatch(capture, first, from, window, 0, 14400 + 24000);
  EXPECT_GT(m.ncc, 0.9) << "the first page's speech is in the capture";
  // The control: a text the page does not hold, from its onset, over the same stretch.
  const Match control = bestMatch(capture, unrelated, onset(unrelated) + 14400, window, 0, 14400 + 24000);
  EXPECT_LT(control.ncc, 0.3) << "unrelated speech does not correlate";

  // At the click the page is cleared: from a tenth of a second after it the capture no longer
  // holds the first page's speech where it would have gone on, though the rendering has speech
  // there ...
  const long cut = (long)kClickFrame * 16 * 48;
  const long after = cut + 4800;
  const size_t refAfter = (size_t)(after - (m.lag - (long)from));
  double energy = 0;
  for (size_t i = 0; i < 24000; ++i) energy += (double)first[refAfter + i] * first[refAfter + i];
  EXPECT_GT(std::sqrt(energy / 24000), 300.0) << "the rendering still speaks there";
  const Match goneOn = bestMatch(capture, first, refAfter, 24000, after - 480, after + 480);
  EXPECT_LT(goneOn.ncc, 0.3) << "the first page's speech stopped at the next page";
  // ... and the next page's line is heard, starting within a few frames of the click.
  const Match next = bestMatch(capture, second, onset(second), 24000, cut - 4800, cut + 14400);
  EXPECT_GT(next.ncc, 0.9) << "the next page's speech follows";
}

TEST(SelfVoicing, OffByDefaultTheRunIsSilent) {
  VoicedGame g;
  std::vector<int16_t> capture = g.play(false);
  ASSERT_GT(capture.size(), (size_t)48 * 3900);
  EXPECT_LT(levelAt(capture, 0, 3900), 1.0);
}

// Auto mode waits for the speech as it waits for a voice: the second page comes only once the
// first page's five seconds are said, not after the auto delay of about a second.
TEST(SelfVoicing, AutoModeWaitsForTheSpeech) {
  VoicedGame g;
  g.setting(true);
  writeFile(g.dir.file("auto.txt"), "2 key A\n");
  for (int frames : {200, 420}) {
    EngineOptions o = g.options(frames);
    o.settingsDir = g.dir.file("settings");
    o.inputScript = g.dir.file("auto.txt");
    g.run(o);
    EXPECT_EQ(spokenTexts().size(), frames == 200 ? 1u : 2u) << "after " << frames << " frames";
  }
}

// A choice the keyboard focus moves onto is said, after the choices were read out as they came.
TEST(SelfVoicing, TheFocusedChoiceIsSaid) {
  DefinitionGame g;
  g.start("!S1=1\n@SELECT\n{\n<うみへいく\n!V1=1\n<いえにかえる\n!V1=2\n}\n@END\n");
  g.build();
  platSetSettingsRoot(g.dir.file("settings"));
  platSettingsSetInt(kSettingsKey, kSettingsSection, "SELF_VOICING", 1);
  // Tab twice: the first option takes the focus, then the second.
  writeFile(g.dir.file("events.txt"), "100 key tab\n140 key tab\n");
  EngineOptions o = g.options(200);
  o.settingsDir = g.dir.file("settings");
  o.inputScript = g.dir.file("events.txt");
  g.run(o);
  std::vector<std::string> said;
  for (const std::string& t : spokenTexts()) said.push_back(platCp932ToUtf8(t));
  EXPECT_EQ(said, (std::vector<std::string>{"うみへいく", "いえにかえる", "うみへいく", "いえにかえる"}));
}
