// Sound channels heard through the headless capture: voices, ducking, loop fades, focus and
// panic silence, Ogg music with its loop start; and the channel state of the loop, multi and
// background-voice operations.
#include "archive/archive_format.h"
#include "platform/automation.h"
#include "sound_rig.h"
#include "support/script_fixture.h"

namespace {

struct Channels : SoundRig {};

// The level a volume gives after master scaling at full master volume.
double factorOf(int v) { return platVolumeFactor(v * 255 / 256); }

}  // namespace

TEST_F(Channels, VoiceDucksTheLoopThenTheLoopFadesOutOnTime) {
  soundUp();
  playLoop("RAIN", 0);  // 300 Hz
  int tLoop = nowMs();
  frames(30);
  setSysVar(2, 5);
  ASSERT_EQ(playVoice("V001"), 0);  // 1 kHz, 500 ms
  int tVoice = nowMs();
  EXPECT_TRUE(voicePlaying());
  // A frame is 16 ms, so 40 frames are 640 ms and outlast the 500 ms voice.
  frames(40);
  EXPECT_FALSE(voicePlaying());
  int tFade = nowMs();
  // The step count fits time / 60 here and in the other loop fades: 600 gives 10 and the default
  // 2000 gives 33. One step is taken per 16 ms frame, so this fade is over after about 160 ms,
  // which is why the windows below look for sound up to 140 ms and for silence from 180 ms.
  fadeOutLoop(0, 600);  // 10 steps of a frame
  frames(9);
  EXPECT_GE(gSound.loops[0], 0);
  frames(3);
  EXPECT_EQ(gSound.loops[0], -1);
  EXPECT_EQ(gSound.loopName, "");
  frames(10);
  std::vector<int16_t> s = finish();

  EXPECT_LT(levelAt(s, 0, tLoop - 2), 1.0) << "silence before the loop";
  // The measuring windows start some ms after an event and end some ms before the next, so that no
  // volume change falls inside them.
  double full = toneAt(s, 300, tLoop + 40, tVoice - 10);
  EXPECT_GT(full, 0.45 * 32768 * factorOf(255));
  double ducked = toneAt(s, 300, tVoice + 40, tVoice + 480);
  // Comparing with the undisturbed level cancels the loudness of the recording itself, leaving
  // only the ratio of the two volume factors.
  EXPECT_NEAR(ducked / full, factorOf(127) / factorOf(255), 0.02) << "S2 = 5 halves the loop's volume";
  EXPECT_GT(toneAt(s, 1000, tVoice + 40, tVoice + 480), 0.45 * 32768 * factorOf(255));
  EXPECT_NEAR(toneAt(s, 300, tVoice + 540, tFade - 10) / full, 1.0, 0.02) << "back to full after the voice";
  double early = levelAt(s, tFade + 10, tFade + 50), late = levelAt(s, tFade + 100, tFade + 140);
  EXPECT_GT(early, late);
  EXPECT_GT(late, 1.0);
  EXPECT_LT(levelAt(s, tFade + 180, tFade + 300), 1.0) << "gone after ten frames";
}

TEST_F(Channels, StopVoiceFadesInThirtyThreeMillisecondsAndBringsTheBackgroundVoiceBack) {
  copyFixture("loop_300.ogg", "zl_cv/BG1.ogg");
  reset();
  soundUp();
  int tBg = nowMs();
  playBgcv("BG1");
  EXPECT_EQ(gSound.bgcvName, "BG1");
  frames(20);
  ASSERT_EQ(playVoice("V001"), 0);
  int tVoice = nowMs();
  frames(10);
  int tStop = nowMs();
  // No frames are run here: stopVoice lets the time pass itself while it fades, so the clock read
  // before and after gives the length of the fade.
  stopVoice();
  int tStopped = nowMs();
  EXPECT_EQ(gSound.voice, -1);
  frames(20);
  std::vector<int16_t> s = finish();
  EXPECT_NEAR(tStopped - tStop, 33, 2) << "33 steps of 1 ms";
  double bg = toneAt(s, 300, tBg + 40, tVoice - 10);
  EXPECT_GT(bg, 5000);
  // The two sounds have different pitches, 300 Hz and 1 kHz, so the background voice can be
  // measured even while the voice plays over it.
  EXPECT_LT(toneAt(s, 300, tVoice + 20, tStop - 5), bg * 0.01) << "held silent under the voice";
  EXPECT_LT(toneAt(s, 1000, tStopped + 5, tStopped + 105), 50) << "voice gone";
  EXPECT_NEAR(toneAt(s, 300, tStopped + 20, tStopped + 300) / bg, 1.0, 0.02);
}

TEST_F(Channels, InactiveWindowAndPanicScreenSilenceEverything) {
  struct Case {
    const char* what;
    int windowActive, playInBackground, systemScreen;
    bool audible;
  } cases[] = {
      {"active window", 1, 0, 0, true},
      {"inactive window", 0, 0, 0, false},
      {"inactive window, G57", 0, 1, 0, true},
      {"panic screen", 1, 0, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework sets the rig up once per test, but each case ends its own capture with
    // finish(). The rig is therefore taken down and set up by hand, with the finished mark cleared
    // between.
    TearDown();
    finished = false;
    SetUp();
    frames(1);  // sound enabled by the active window
    playLoop("RAIN", 0);
    // The loop is started before the state changes, so the case tests silencing a sound that
    // already plays, not refusing to start one.
    gEngine.windowActive = (uint8_t)c.windowActive;
    setSettingVar(57, c.playInBackground);
    gEngine.systemScreen = c.systemScreen;
    int t0 = nowMs();
    frames(20);
    int t1 = nowMs();
    gEngine.windowActive = 1;
    gEngine.systemScreen = 0;
    frames(20);  // back: ramps up and plays again
    std::vector<int16_t> s = finish();
    double during = levelAt(s, t0 + 30, t1);
    if (c.audible)
      EXPECT_GT(during, 5000);
    else
      EXPECT_LT(during, 1.0);
    // The last 20 ms of the 320 ms just run. The master level needs time to climb back after a
    // silence, so an earlier window could catch it still low.
    EXPECT_GT(levelAt(s, t1 + 300, t1 + 320), 5000);
  }
}

TEST_F(Channels, OggMusicLoopsFromItsLoopStartAndTracksAbove32FromTheBeginning) {
  for (int track : {1, 33}) {
    SCOPED_TRACE(track);
    TearDown();
    finished = false;
    SetUp();
    // 1 s of silence, then 1 s of 500 Hz, as tracks 1 and 33 of the Ogg music archive.
    std::string gap = readFile(kSoundFixtures + "music_gap.ogg"), bytes, error;
    ASSERT_EQ(writeArchive(ARCHIVE_OGG_MUSIC, {{"BGM01", 0, 0, gap}, {"BGM33", 0, 0, gap}}, bytes, error), 0);
    writeFile(game + "/zl_ogm.zlt", bytes);
    reset();
    EXPECT_FALSE(streamedMusic());
    // Entry 0 belongs to track 1. It is set after reset() and before playMusic. Track 33 gets no
    // position of its own and must not pick this one up.
    gConfig.musicLoopMs[0] = 1000;
    frames(1);
    int t0 = nowMs();
    playMusic(track);
    EXPECT_EQ(sysVar(808), track);
    ASSERT_GE(gSound.music, 0);
    // The file lasts 2 s, so the third second tells where the wrap went: a jump to 1000 ms lands
    // in the tone, a jump to 0 in the silent first second.
    frames(200);  // 3.2 s
    std::vector<int16_t> s = finish();
    EXPECT_LT(levelAt(s, t0 + 20, t0 + 980), 1.0);
    EXPECT_GT(levelAt(s, t0 + 1020, t0 + 1980), 5000);
    double second = levelAt(s, t0 + 2100, t0 + 2900);
    if (track == 1)
      EXPECT_GT(second, 5000) << "the wrap goes to 1000 ms";
    else
      EXPECT_LT(second, 1.0) << "no loop position: from the start";
  }
}

TEST_F(Channels, OggMusicFadeTakes3000OverStepFrames) {
  copyFixture("loop_300.ogg", "music.ogg");
  frames(1);
  startOggMusic("music.ogg", 2);
  // The music is started directly, not through playMusic, so S808 is given a number by hand;
  // otherwise its clearing by the fade could not be seen.
  setSysVar(808, 2);
  fadeMusic(100);
  EXPECT_EQ(sysVar(808), 0);
  // 3000 / 100 is 30 frames: the music must still be held after 29 and released on the next one.
  frames(29);
  EXPECT_GE(gSound.music, 0);
  frames(1);
  EXPECT_EQ(gSound.music, -1) << "stopped after 3000 / 100 frames";
}

TEST_F(Channels, LoopChannelOperations) {
  frames(1);
  // A crossfade moves the current loop to channel 1; SELOOP 0 then goes there.
  playLoop("RAIN", 0);
  crossfadeLoop("WIND", 0);
  EXPECT_EQ(gSound.crossfadeIndex, 1);
  // 65536 is full gain and 65536 / 33 is 1985 in integers. 33 such steps make only 65505, so the
  // exact 65536 expected later also shows that the rise ends on full gain and neither short of it
  // nor past it.
  EXPECT_EQ(gSound.loopStep[1], 65536 / 33);
  EXPECT_EQ(gSound.loopStep[0], -(65536 / 33));
  // More than the 33 steps of the crossfade, so both the rise and the release are complete.
  frames(40);
  EXPECT_EQ(gSound.loops[0], -1) << "the old loop faded out and was released";
  EXPECT_EQ(gSound.loopGain[1], 65536);
  playLoop("RAIN", 0);
  EXPECT_EQ(gSound.loopName, "RAIN");
  EXPECT_EQ(gSound.loops[0], -1);
  EXPECT_GE(gSound.loops[1], 0);
  // A fade time of 0 is 2000 ms: 33 steps.
  fadeInLoop("WIND", 3, 0);
  EXPECT_EQ(gSound.loopGain[3], 0);
  EXPECT_EQ(gSound.loopStep[3], 65536 / 33);
  // LPSEFO 0 fades every channel.
  fadeOutLoop(0, 1200);
  EXPECT_LT(gSound.loopStep[1], 0);
  EXPECT_LT(gSound.loopStep[3], 0);
  // A fade of 1200 takes 20 steps, so 25 frames are enough for both channels.
  frames(25);
  EXPECT_EQ(gSound.loops[1], -1);
  EXPECT_EQ(gSound.loops[3], -1);
  // SEOFF 255 stops all and clears the channel-0 name.
  playLoop("RAIN", 4);
  // Set by hand, as the loop just started is on channel 4 and the name belongs to channel 0.
  gSound.loopName = "RAIN";
  stopLoop(255);
  EXPECT_EQ(gSound.loops[4], -1);
  EXPECT_EQ(gSound.loopName, "");
  // Counts the sounds the platform layer still holds, so a channel marked empty without releasing
  // its sound would show here.
  EXPECT_EQ(platSoundCount(), 0);
}

TEST_F(Channels, MultiReplacesChannelZeroWhenAllEightAreBusy) {
  frames(1);
  // Each call takes the next free channel: even ones get V001, odd ones RAIN. Names are stored in
  // upper case whatever the script wrote.
  for (int n = 0; n < 8; ++n) playMulti(n % 2 ? "rain" : "V001");
  int first = gSound.multi[0];
  EXPECT_EQ(gSound.multiNames[1], "RAIN");
  // The ninth sound finds no free channel. The changed handle proves that channel 0 was really
  // reloaded and not merely renamed.
  playMulti("wind");
  EXPECT_NE(gSound.multi[0], first);
  EXPECT_EQ(gSound.multiNames[0], "WIND");
  // OFF is a command in place of a name and empties all eight channels.
  playMulti("OFF");
  for (int n = 0; n < 8; ++n) EXPECT_EQ(gSound.multi[n], -1);
}

TEST_F(Channels, MissingSoundsAreReportedAndLeaveTheirChannelsEmpty) {
  copyFixture("loop_300.ogg", "zl_cv/BG2.ogg");
  reset();
  frames(1);
  // A voice and a background voice are playing first, so the empty channels checked below show
  // that a failed start also releases what was there.
  ASSERT_EQ(playVoice("V001"), 0);
  playBgcv("BG2");
  setSysVar(6, 1);
  MessageCapture messages;
  EXPECT_EQ(playVoice("NOPE"), -1);
  // The dot separates parts played one after another. BG2 exists, so only the missing GONE before
  // it can keep it from starting.
  playBgcv("GONE.BG2");
  playSe("NOSE");
  playLoop("NOLOOP", 2);
  std::string text = messages.take();
  EXPECT_EQ(gSound.voice, -1) << "the old voice was released";
  EXPECT_EQ(gSound.bgcv[0], -1);
  EXPECT_EQ(gSound.bgcv[1], -1) << "no part after the missing one starts";
  EXPECT_EQ(gSound.loops[2], -1);
  EXPECT_NE(text.find("CV: NOPE がない"), std::string::npos);
  EXPECT_EQ(text.find("CV: NOPEX"), std::string::npos) << "reported once, by its own name";
  EXPECT_NE(text.find("CV: GONE がない"), std::string::npos);
  EXPECT_NE(text.find("SE: NOSE がない"), std::string::npos);
  EXPECT_NE(text.find("SE: NOLOOP がない"), std::string::npos);
}

TEST_F(Channels, VolumeKindsAndSchemes) {
  struct Case {
    const char* what;
    int slotScheme, loopUsesSe;
    int kind, expected;
  } cases[] = {
      {"five: BGM", 0, 0, VOL_BGM, 91},       {"five: BGCV", 0, 0, VOL_BGCV, 94},
      {"five: LPSE on the fifth", 0, 0, VOL_LPSE, 94}, {"five: SYS on SE", 0, 0, VOL_SYS, 93},
      {"five: LPSE on SE", 0, 1, VOL_LPSE, 93}, {"five: SYS on the fifth", 0, 1, VOL_SYS, 94},
      {"slots: CV", 1, 0, VOL_CV, 171},       {"slots: BGCV", 1, 0, VOL_BGCV, 175},
  };
  // Each setting holds a value of its own, so the result names the setting that was read: G90 to
  // G94 return 90 to 94, and G71 to G80 return 171 to 180.
  for (int n = 90; n <= 94; ++n) setSettingVar(n, n);
  for (int n = 71; n <= 80; ++n) setSettingVar(n, 100 + n);
  // In the slot scheme a kind is mapped to one of the settings from G71 on: slot 0 reads G71 and
  // gives 171, slot 4 reads G75 and gives 175.
  gSound.volumeSlots[VOL_CV] = 0;
  gSound.volumeSlots[VOL_BGCV] = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gConfig.slotVolumeScheme = c.slotScheme;
    gConfig.loopUsesSeVolume = c.loopUsesSe;
    EXPECT_EQ(volumeOf(c.kind), c.expected);
  }
  gConfig.slotVolumeScheme = 0;
  setSettingVar(90, 128);
  int before = nowMs();
  frames(1);
  EXPECT_LT(nowMs() - before, 20) << "the rise does not hold the frame";
  EXPECT_EQ(masterScaled(200), 0) << "the master level starts rising from 0";
  frames(4);  // about 64 ms: level 64 of 128
  // 200 * 64 / 256 is 50; the margin of 3 allows for the level moving by about one per ms.
  EXPECT_NEAR(masterScaled(200), 200 * 64 / 256, 3);
  soundUp();
  // Fully risen, the level is the 128 of G90, and 200 * 128 / 256 is 100.
  EXPECT_EQ(masterScaled(200), 100);
  gEngine.systemScreen = 7;
  EXPECT_EQ(masterScaled(200), 0);
}

TEST_F(Channels, ExtremeVolumesFromTheSystemFileAreClampedWithoutOverflow) {
  // A system file with a valid checksum may still carry any 32-bit volume.
  for (int n = 90; n <= 94; ++n) setSettingVar(n, INT32_MAX);
  // Even settings get the smallest int and odd ones the largest, so both ends of the clamp, 0 and
  // 255, are tried across the range.
  for (int n = 10; n < 42; ++n) setSettingVar(n, n % 2 ? INT32_MAX : INT32_MIN);
  for (int n = 71; n <= 80; ++n) setSettingVar(n, INT32_MIN);
  // soundReset writes the clamped values back, which is why the settings themselves are read below
  // and not only the volumes derived from them.
  soundReset();
  for (int n = 90; n <= 94; ++n) EXPECT_EQ(settingVar(n), 255) << "G" << n;
  for (int n = 10; n < 42; ++n) EXPECT_EQ(settingVar(n), n % 2 ? 255 : 0) << "G" << n;
  for (int n = 71; n <= 80; ++n) EXPECT_EQ(settingVar(n), 0) << "G" << n;
  // A script may store them again later: every use reads them in range.
  setSettingVar(90, INT32_MAX);
  setSettingVar(91, INT32_MAX);
  setSettingVar(10, INT32_MAX);
  EXPECT_EQ(volumeOf(VOL_MASTER), 255);
  EXPECT_EQ(volumeOf(VOL_BGM), 255);
  soundUp();
  // With both factors held to 255 the product is 65025, and the result 254.
  EXPECT_EQ(masterScaled(volumeOf(VOL_BGM)), 255 * 255 / 256);
}

TEST_F(Channels, MutedKindsStartNothing) {
  frames(1);
  setSettingVar(53, 1);
  // 1 stands for muted, apart from 0 for started and the -1 that a missing voice returns.
  EXPECT_EQ(playVoice("V001"), 1);
  playSe("HIT");
  playLoop("RAIN", 1);
  EXPECT_EQ(gSound.voice, -1);
  EXPECT_EQ(gSound.se, -1);
  EXPECT_EQ(gSound.loops[1], -1);
  setSettingVar(53, 0);
  // With the mute off again, a volume of 0 must by itself keep the effect from starting.
  setSettingVar(93, 0);
  playSe("HIT");
  EXPECT_EQ(gSound.se, -1) << "SE volume 0";
  setSettingVar(93, 255);
  playSe("HIT");
  EXPECT_TRUE(sePlaying());
  stopSe();
  EXPECT_FALSE(sePlaying());
}

TEST_F(Channels, LoopFadesWaitForTheOggMusicFadeAndSystemSoundsTakeTurns) {
  copyFixture("loop_300.ogg", "music.ogg");
  frames(1);
  startOggMusic("music.ogg", 2);
  fadeMusic(300);  // ten frames
  fadeInLoop("RAIN", 2, 600);
  // The music fade takes 3000 / 300 = 10 frames. One frame short of that, the loop is already
  // loaded but its gain has not moved.
  frames(9);
  EXPECT_EQ(gSound.loopGain[2], 0) << "held while the music fades";
  frames(1);
  EXPECT_EQ(gSound.music, -1);
  // The gain moves in the very frame that releases the music, so within a frame the music fade has
  // to be handled before the loop fades.
  EXPECT_GT(gSound.loopGain[2], 0);
  // The fifth sound wraps round to slot 0 and leaves slot 1 as the next one.
  for (int n = 0; n < 5; ++n) playSystemSe(1);
  EXPECT_EQ(gSound.systemSeNext, 1);
  for (int h : gSound.systemSe) EXPECT_GE(h, 0);
  playSystemSe(7);  // missing: the slot stays empty and the ring does not move
  // Slot 1 held a sound from the round before. It is emptied before the load is tried, so a
  // missing sound still costs the old one.
  EXPECT_EQ(gSound.systemSe[1], -1);
  EXPECT_EQ(gSound.systemSeNext, 1);
}

// A CV command while skipping plays nothing and is remembered as the skipped voice name (kept for
// saves); one while not skipping plays and leaves that name alone. Both are the last voice.
TEST_F(Channels, CvWhileSkippingIsRememberedAsTheSkippedVoice) {
  copyFixture("voice_1k.ogg", "zl_cv/V002.ogg");
  soundUp();
  resetInterpreter();
  ASSERT_TRUE(loadSource(0, "T", "@CV V001\n@CV V002\n"));
  gEngine.gameMode = 1;
  gEngine.skipMode = 1;
  // One step stops after the first CV, so the skip mode can be changed before the second runs.
  stepScript();
  EXPECT_EQ(gSound.skippedVoiceName, "V001");
  EXPECT_EQ(gSound.lastVoiceName, "V001");
  EXPECT_FALSE(voicePlaying()) << "skipped";
  gEngine.skipMode = 0;
  stepScript();
  EXPECT_EQ(gSound.skippedVoiceName, "V001");
  EXPECT_EQ(gSound.lastVoiceName, "V002");
  EXPECT_TRUE(voicePlaying());
  resetInterpreter();
}

TEST_F(Channels, AnEffectOverTheArchiveLimitIsRefusedAsMissing) {
  // A few kilobytes of ZIP that unpack to more than an effect may hold, beside a real effect.
  std::vector<PlatZipInput> entries = {{"BIG.ogg", std::string(kPlatZipSoundLimit + 1, '\0')},
                                       {"SMALL.ogg", readFile(kSoundFixtures + "voice_1k.ogg")}};
  std::string error;
  ASSERT_EQ(platZipWrite(game + "/zl_se.zlt", entries, error), 0) << error;
  ASSERT_LT(readFile(game + "/zl_se.zlt").size(), 100000u);
  std::string bytes;
  EXPECT_EQ(platReadFile("zl_se\\BIG.ogg", bytes), 1);
  EXPECT_TRUE(bytes.empty());
  // The existence test must agree with the read, or a caller that asks first would take the effect
  // for present.
  EXPECT_FALSE(platFileExists("zl_se\\BIG.ogg"));
  EXPECT_EQ(platReadFile("zl_se\\SMALL.ogg", bytes), 0);
  frames(1);
  MessageCapture messages;
  playSe("BIG");
  EXPECT_EQ(gSound.se, -1);
  playSe("SMALL");
  EXPECT_GE(gSound.se, 0);
  std::string text = messages.take();
  EXPECT_NE(text.find("SE: BIG がない"), std::string::npos) << text;
  EXPECT_EQ(text.find("SMALL"), std::string::npos);
}
