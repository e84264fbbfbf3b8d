// An effect played through the channels reaches SDL's audio device (its "disk" driver writes
// what the device plays to a file).
#include <stdlib.h>
#include <unistd.h>

#include "sound_rig.h"

TEST(SoundDevice, AnEffectPlaysThroughSdl) {
  TempDir dir;
  std::string game = dir.file("game"), raw = dir.file("disk.raw");
  writeFile(game + "/zl_se/HIT.ogg", readFile(kSoundFixtures + "voice_1k.ogg"));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "5", 1);
  platConfigure(PlatformOptions());
  platSetGameFolder(game);
  ASSERT_EQ(platSoundStart(), 0);
  clearAllVariables();
  gConfig = GameConfig();
  for (int n = 209; n <= 213; ++n) gConfig.values[n] = 255;
  resetEngineState();
  gEngine.windowActive = 1;
  soundReset();
  // Frames bring the master level up (one step a millisecond) before the effect.
  for (int k = 0; k < 100 && (k == 0 || gSound.rampLevel >= 0); ++k) {
    soundFrame();
    ::usleep(10 * 1000);
  }
  playSe("HIT");
  EXPECT_TRUE(sePlaying());
  ::usleep(300 * 1000);  // the device plays in real time
  platSoundShutdown();
  platShutdown();
  platSetGameFolder(".");
  unsetenv("SDL_AUDIODRIVER");
  std::string data = readFile(raw);
  int peak = 0;
  for (size_t i = 0; i + 2 <= data.size(); i += 4) {
    int16_t v;
    std::memcpy(&v, &data[i], 2);
    peak = std::max(peak, std::abs((int)v));
  }
  EXPECT_GT(peak, 10000);
}
