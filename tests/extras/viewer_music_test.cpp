// The viewer's music on the captured mix: PLAY toggling in the music room, EXIT stopping the
// music at once against the right button fading it.
#include <cmath>

#include "archive/archive_format.h"
#include "extras/viewer_screen.h"
#include "sound/sound_rig.h"
#include "wady_encoder.h"

namespace {

struct ViewerMusic : SoundRig {
  std::vector<std::string> lines = {":VIEW_1", "{",  "TYPE:3", "THM_SIZE:100,30", "1:20,40", "2:20,80",
                                    "EXIT:600,440,640,470", "PLAY:400,440,440,470", "}"};
  void SetUp() override {
    SoundRig::SetUp();
    std::vector<ArchiveInput> in;
    for (int k = 1; k <= 2; ++k) {
      WavSound w;
      w.sampleRate = 48000;
      w.channels = 1;
      for (int i = 0; i < 48000 * 4; ++i) w.samples.push_back((int16_t)(9000 * std::sin(2 * M_PI * 440 * k * i / 48000.0)));
      std::vector<uint8_t> entry;
      WadyEncodeResult result;
      std::string error;
      ASSERT_EQ(encodeWady(w, 0, 0, &entry, &result, &error), 0) << error;
      in.push_back({"M0" + std::to_string(k), 0, 0, std::string(entry.begin(), entry.end())});
    }
    std::string bytes, error;
    ASSERT_EQ(writeArchive(ARCHIVE_MUSIC, in, bytes, error), 0) << error;
    writeFile(game + "/zl_bgm.zlt", bytes);
    reset();
    soundUp();
    gEngine.screenWidth = 640;
    gEngine.screenHeight = 480;
  }
  void TearDown() override {
    resetViewerScreen();
    SoundRig::TearDown();
  }
  void clickAt(int x, int y, int bits = 1) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    viewerHover();
    viewerPress(bits);
  }
};

}  // namespace

TEST_F(ViewerMusic, PlayStopsAPlayingTrackAndStartsItAgain) {
  ASSERT_TRUE(openViewer(1, lines, ""));
  clickAt(50, 95);  // slot 2: track 2
  frames(5);
  EXPECT_EQ(gViewer.currentTrack, 2);
  EXPECT_EQ(musicState(), 1);
  clickAt(420, 450);  // PLAY while playing: off
  frames(5);
  EXPECT_NE(musicState(), 1);
  clickAt(420, 450);  // PLAY again: track 2 from the start
  frames(5);
  EXPECT_EQ(musicState(), 1);
  EXPECT_EQ(gViewer.currentTrack, 2);
}

TEST_F(ViewerMusic, ExitStopsAtOnceTheRightButtonFades) {
  ASSERT_TRUE(openViewer(1, lines, ""));
  clickAt(50, 55);  // track 1
  frames(30);
  int exitAt = nowMs();
  clickAt(620, 450);  // EXIT
  EXPECT_FALSE(gViewer.open);
  frames(30);
  ASSERT_TRUE(openViewer(1, lines, ""));
  clickAt(50, 55);
  frames(30);
  int rightAt = nowMs();
  clickAt(10, 300, 2);  // the right button
  EXPECT_FALSE(gViewer.open);
  frames(30);
  std::vector<int16_t> s = finish();
  double before = levelAt(s, exitAt - 200, exitAt);
  EXPECT_GT(before, 1000);
  EXPECT_LT(levelAt(s, exitAt, exitAt + 24), 50) << "EXIT: silent at once";
  EXPECT_GT(levelAt(s, rightAt - 200, rightAt), 1000);
  // fadeMusic (500): half way down the first frame, out after the next ones.
  double fading = levelAt(s, rightAt, rightAt + 16);
  EXPECT_GT(fading, 0.3 * before) << "right button: fading";
  EXPECT_LT(fading, 0.75 * before);
  EXPECT_LT(levelAt(s, rightAt + 32, rightAt + 100), 50);
}

namespace {

// The frequency of [fromMs, toMs) of a 48 kHz capture, from its rising zero crossings.
double frequencyAt(const std::vector<int16_t>& s, int fromMs, int toMs) {
  size_t a = (size_t)fromMs * 48, b = std::min(s.size(), (size_t)toMs * 48);
  int rising = 0;
  for (size_t i = a + 1; i < b; ++i) rising += s[i - 1] < 0 && s[i] >= 0;
  return b > a ? rising * 48000.0 / (double)(b - a) : 0;
}

}  // namespace

TEST_F(ViewerMusic, AViewerPlaysItsMusicUnlessTheSharedSettingsHaveTracks) {
  // Track k is a sine of 440 k Hz.
  std::vector<std::string> scene = {":VIEW_1", "{", "TYPE:1", "MUSIC:2", "THM_SIZE:100,30", "1:20,40", "}", "{", "}"};
  ASSERT_TRUE(openViewer(1, scene, ""));
  frames(30);
  int at = nowMs();
  frames(30);
  closeViewer();
  playMusic(0);  // closing by itself leaves the music to the caller
  frames(40);
  std::vector<std::string> withTracks = scene;
  withTracks.insert(withTracks.begin(), {":VIEW_0", "{", "TRACKS:0,0,TR1,TR2", "}"});
  ASSERT_TRUE(openViewer(1, withTracks, ""));
  frames(30);
  int quietAt = nowMs();
  frames(30);
  EXPECT_EQ(musicState(), 0);
  std::vector<int16_t> s = finish();
  EXPECT_GT(levelAt(s, at, at + 400), 1000);
  EXPECT_NEAR(frequencyAt(s, at, at + 400), 880, 20) << "MUSIC 2";
  EXPECT_LT(levelAt(s, quietAt, quietAt + 400), 50) << "TRACKS: no music of its own";
}

TEST_F(ViewerMusic, PauseResumesAndStopEndsTheMusic) {
  lines.insert(lines.end() - 1, {"PAUSE:440,440,480,470", "STOP:480,440,520,470"});
  ASSERT_TRUE(openViewer(1, lines, ""));
  clickAt(50, 55);  // track 1
  frames(20);
  EXPECT_EQ(musicState(), 1);
  clickAt(460, 450);  // PAUSE
  frames(20);
  EXPECT_EQ(musicState(), 2);
  int pausedAt = nowMs();
  frames(20);
  clickAt(420, 450);  // PLAY while paused resumes
  frames(20);
  EXPECT_EQ(musicState(), 1);
  int resumedAt = nowMs();
  frames(20);
  clickAt(460, 450);  // PAUSE, and PAUSE again resumes too
  frames(5);
  EXPECT_EQ(musicState(), 2);
  clickAt(460, 450);
  frames(5);
  EXPECT_EQ(musicState(), 1);
  clickAt(500, 450);  // STOP
  frames(20);
  EXPECT_EQ(musicState(), 0);
  EXPECT_EQ(gViewer.currentTrack, 1) << "STOP keeps the current track";
  int stoppedAt = nowMs();
  frames(20);
  std::vector<int16_t> s = finish();
  EXPECT_LT(levelAt(s, pausedAt, pausedAt + 200), 50);
  EXPECT_GT(levelAt(s, resumedAt, resumedAt + 200), 1000);
  EXPECT_NEAR(frequencyAt(s, resumedAt, resumedAt + 200), 440, 20);
  EXPECT_LT(levelAt(s, stoppedAt, stoppedAt + 200), 50);
}

TEST_F(ViewerMusic, AChangeOfTheHoveredItemPlaysSystemSoundFourAndExitSix) {
  // Only here: the other tests measure the music alone.
  copyFixture("tone_mono_48k.ogg", "zl_se/SSE04.ogg");
  copyFixture("voice_1k.ogg", "zl_se/SSE06.ogg");
  ASSERT_TRUE(openViewer(1, lines, ""));
  struct Case { int x, y; bool sound; } cases[] = {
      {50, 55, true},    // slot 1
      {60, 60, false},   // still slot 1
      {50, 95, true},    // slot 2
      {300, 300, false}, // nothing under the pointer
      {620, 450, true},  // EXIT
  };
  for (const Case& c : cases) {
    int before = gSound.systemSeNext;
    gEngine.mouseX = c.x;
    gEngine.mouseY = c.y;
    viewerFrame();
    EXPECT_EQ(gSound.systemSeNext, c.sound ? (before + 1) % 4 : before) << c.x << "," << c.y;
  }
  int before = gSound.systemSeNext;
  int slotBefore = gSound.systemSe[before];
  viewerPress(1);  // EXIT: system sound 6
  EXPECT_FALSE(gViewer.open);
  EXPECT_EQ(gSound.systemSeNext, (before + 1) % 4);
  EXPECT_GE(gSound.systemSe[before], 0);
  EXPECT_NE(gSound.systemSe[before], slotBefore);
}
