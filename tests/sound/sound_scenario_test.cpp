// A whole game run headless with --audio-out: a script starts a loop, ducks it under a voice,
// waits for the voice, fades the loop out and plays an effect; the written WAV is checked for
// silence, level, the duck and the fade's length.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/options.h"
#include "core/main_loop.h"
#include "kit/kit_test_util.h"
#include "sound_rig.h"

namespace {

// Start (ms) of the first 10-ms window from fromMs on where the tone is above (or below) a level.
int firstWindow(const std::vector<int16_t>& s, double hz, int fromMs, bool above, double level) {
  for (int t = fromMs; (size_t)(t + 20) * 48 <= s.size(); t += 10) {
    double a = toneAt(s, hz, t, t + 20);
    if (above ? a > level : a < level) return t;
  }
  return -1;
}

}  // namespace

TEST(SoundScenario, LoopDucksUnderTheVoiceThenFadesAndTheEffectPlays) {
  TempDir dir;
  isolateProcess(dir);
  std::string game = dir.file("game");
  writeFile(game + "/zl_se/RAIN.ogg", readFile(kSoundFixtures + "loop_300.ogg"));
  writeFile(game + "/zl_se/HIT.ogg", readFile(kSoundFixtures + "voice_1k.ogg"));
  writeFile(game + "/zl_cv/V001.ogg", readFile(kSoundFixtures + "voice_1k.ogg"));
  writeFile(game + "/zl_cv.zlt", "");
  writeFile(dir.file("src/_start.S"),
            "@SLEEP 300\n!S2=5\n@SELOOP RAIN,0\n@SLEEP 500\n@CV V001\n@UNTIL CV\n@SLEEP 300\n@LPSEFO 600,0\n@SLEEP 500\n"
            "@SE HIT\n:IDLE\n@VSYNC\n@GO IDLE\n");
  KitRun r = runKit({"compile", dir.file("src/_start.S"), dir.file("src/_start.CMP")});
  ASSERT_EQ(r.status, 0) << r.err;
  r = runKit({"pack", "script", game + "/zl_scr.zlt", dir.file("src/_start.CMP")});
  ASSERT_EQ(r.status, 0) << r.err;
  writeFile(dir.file("game.ini"),
            "gameName = \"zoltsound\"\ngameTitle = \"Sound run\"\nscreenSizeCode = 0\n"
            "volumeMaster = 255\nvolumeBgm = 255\nvolumeCv = 255\nvolumeSe = 255\nvolumeFifth = 255\n");
  r = runKit({"config", "build", dir.file("game.ini"), game + "/_CONFIG.ZLT"});
  ASSERT_EQ(r.status, 0) << r.err;

  EngineOptions o;
  o.headless = true;
  o.frames = 250;  // 4 s
  o.gameDir = game;
  o.audioOut = dir.file("out.wav");
  ASSERT_EQ(runEngine(o), 0);
  std::vector<int16_t> s = readCaptureWav(dir.file("out.wav"));
  ASSERT_GT(s.size(), (size_t)48 * 3500);

  const double on = 3000;
  int loopOn = firstWindow(s, 300, 0, true, on);
  ASSERT_GE(loopOn, 0) << "the loop never started";
  EXPECT_LT(levelAt(s, 0, loopOn - 10), 1.0) << "silence before the loop";
  int voiceOn = firstWindow(s, 1000, loopOn, true, on);
  ASSERT_GT(voiceOn, 0);
  EXPECT_NEAR(voiceOn - loopOn, 500, 40) << "SLEEP 500";
  int voiceOff = firstWindow(s, 1000, voiceOn, false, 100);
  EXPECT_NEAR(voiceOff - voiceOn, 500, 40) << "the voice plays whole";
  double full = toneAt(s, 300, loopOn + 100, voiceOn - 40);
  double ducked = toneAt(s, 300, voiceOn + 60, voiceOff - 60);
  EXPECT_NEAR(ducked / full, platVolumeFactor(127 * 255 / 256) / platVolumeFactor(254), 0.03) << "S2 = 5";
  // After the voice: full again, then the fade of ten frames down to nothing.
  EXPECT_NEAR(toneAt(s, 300, voiceOff + 60, voiceOff + 260) / full, 1.0, 0.05);
  int fadeStart = firstWindow(s, 300, voiceOff + 60, false, 0.9 * full);
  int fadeEnd = firstWindow(s, 300, fadeStart, false, 5);
  ASSERT_GT(fadeStart, 0);
  ASSERT_GT(fadeEnd, 0);
  EXPECT_NEAR(fadeStart - voiceOff, 300, 50) << "SLEEP 300 after the voice";
  EXPECT_NEAR(fadeEnd - fadeStart, 160, 40) << "600 ms fade: ten steps of a frame";
  int seOn = firstWindow(s, 1000, fadeEnd, true, on);
  ASSERT_GT(seOn, 0);
  EXPECT_LT(levelAt(s, fadeEnd + 20, seOn - 10), 1.0) << "silence between the fade and the effect";
  EXPECT_NEAR(seOn - fadeStart, 500, 50) << "SLEEP 500 after LPSEFO";
  EXPECT_LT(levelAt(s, seOn + 560, seOn + 700), 1.0) << "the effect played once";
}
