// Streamed WADY music from "zl_bgm.zlt" through the mixer's ring: the loop seam against a
// straight decode, loop ends, short sounds, play-once silence, volumes and bad entries.
#include <cmath>

#include "archive/archive_format.h"
#include "sound/wady.h"
#include "sound_rig.h"
#include "wady_encoder.h"

namespace {

// Two tones whose periods divide every loop length of the tests, starting off zero so the
// predictors at a loop start matter.
WavSound makeSound(uint32_t rate, int channels, double seconds) {
  WavSound w;
  w.sampleRate = rate;
  w.channels = channels;
  size_t frames = (size_t)(rate * seconds);
  for (size_t i = 0; i < frames; ++i) {
    double t = (double)i / rate;
    w.samples.push_back((int16_t)(9000 * std::sin(2 * M_PI * 440 * t + 1.0) + 2000 * std::sin(2 * M_PI * 880 * t)));
    if (channels == 2) w.samples.push_back((int16_t)(4000 * std::sin(2 * M_PI * 660 * t + 0.5)));
  }
  return w;
}

std::string encode(const WavSound& w, double loopStart, double loopEnd) {
  std::vector<uint8_t> entry;
  WadyEncodeResult result;
  std::string error;
  size_t end = loopEnd > 0 ? (size_t)(loopEnd * w.sampleRate) : 0;
  EXPECT_EQ(encodeWady(w, (size_t)(loopStart * w.sampleRate), end, &entry, &result, &error), 0) << error;
  return std::string(entry.begin(), entry.end());
}

// Tests call writeMusic first and start() after it. The entry's offset is kept so that a test can
// work out the expected read position in the archive.
struct Stream : SoundRig {
  int64_t offset = 0;
  // Writes "zl_bgm.zlt" with the entry as M01 and notes the entry's offset.
  void writeMusic(const std::string& entry) {
    std::string bytes, error;
    ASSERT_EQ(writeArchive(ARCHIVE_MUSIC, {{"M01", 0, 0, entry}}, bytes, error), 0) << error;
    // The offset is read back from the finished archive, as the layout is decided by the archive
    // writer.
    ArchiveTable table;
    ASSERT_EQ(readArchiveTable(bytes, ARCHIVE_MUSIC, table, error), 0) << error;
    offset = table.entries[0].offset;
    writeFile(game + "/zl_bgm.zlt", bytes);
    reset();
    EXPECT_TRUE(streamedMusic());
    soundUp();  // sound enabled and the master level risen, before the music
  }
  // MUSIC 1: the lookup finds M01 and hands its offset to the stream.
  void start() { playMusic(1); }
};

// The reference: the entry decoded straight, wrapping with the loop predictors.
std::vector<int16_t> straightDecode(const std::string& entry, size_t frames, bool once) {
  WadyHeader h;
  std::vector<int16_t> out;
  if (readWadyHeader((const uint8_t*)entry.data(), entry.size(), &h) != 0) return out;
  out.assign(frames * (size_t)h.channels, 0);
  WadyCursor cursor;
  wadyDecodeLooped(h, (const uint8_t*)entry.data() + kWadyHeaderSize, &cursor, out.data(), frames, once);
  return out;
}

// Largest difference between the capture (from sample at) and the reference at gain g.
double worstDifference(const std::vector<int16_t>& capture, size_t at, const std::vector<int16_t>& ref, double g,
                       size_t count) {
  double worst = 0;
  for (size_t i = 0; i < count && at + i < capture.size() && i < ref.size(); ++i)
    worst = std::max(worst, std::fabs(capture[at + i] - g * ref[i]));
  return worst;
}

}  // namespace

TEST_F(Stream, LoopSeamsMatchAStraightDecode) {
  struct Case {
    const char* what;
    double seconds, loopStart, loopEnd;
    bool zeroEndField;
  } cases[] = {
      {"loop end on a one-second boundary", 6.0, 1.0, 5.0, false},
      {"loop end 0: the end of the data", 5.5, 1.25, 5.5, true},
      {"loop end inside a second", 6.0, 0.5, 4.7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    finished = false;
    SetUp();
    std::string entry = encode(makeSound(48000, 1, c.seconds), c.loopStart, c.loopEnd);
    // Clears the loop end field in the header after encoding. The sound is the same, but the
    // player now has to take the end of the data as the loop end.
    if (c.zeroEndField) std::memset(&entry[20], 0, 4);
    writeMusic(entry);
    // At 48000 Hz one ms is 48 samples, which turns the clock into a position in the capture.
    size_t startSample = (size_t)nowMs() * 48;
    start();
    EXPECT_EQ(musicState(), 1);
    frames(12 * 1000 / 16);  // 12 s: two or three passes of the loop
    std::vector<int16_t> s = finish();
    const size_t total = 11 * 48000;
    std::vector<int16_t> ref = straightDecode(entry, total, false);
    ASSERT_EQ(ref.size(), total);
    // The mixer plays the stream a sample late; find where it starts.
    size_t best = 0;
    double bestError = 1e18;
    // Tries 200 offsets, about 4 ms, over the first 4800 samples and keeps the one with the
    // smallest error. The 0.9977 is the gain computed below, rounded.
    for (size_t lag = startSample; lag < startSample + 200; ++lag) {
      double e = worstDifference(s, lag, ref, 0.9977, 4800);
      if (e < bestError) bestError = e, best = lag;
    }
    double gain = std::pow(10.0, -2 / 2000.0);  // full master and BGM: 2 hundredths of a dB
    // A difference of 1 is left for rounding. The 11 s take in two seams in each case, for example
    // at 5 s and 9 s in the first, so a predictor not restored at the loop start would show as an
    // error after the seam.
    EXPECT_LE(worstDifference(s, best, ref, gain, total), 1.0);
    // No click at the seam: the step there is no larger than the tone's own steps.
    size_t seam = best + (size_t)(c.loopEnd * 48000);
    int largest = 0, atSeam = 0;
    // The first second, well before the seam, gives the largest step the tone makes by itself.
    for (size_t i = best + 1; i < best + 48000; ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    for (size_t i = seam - 5; i < seam + 5; ++i) atSeam = std::max(atSeam, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(atSeam, largest);
  }
}

TEST_F(Stream, StereoAtAnotherRateKeepsItsChannelsAndSizesTheRing) {
  std::string entry = encode(makeSound(24000, 2, 5.0), 1.0, 5.0);
  writeMusic(entry);
  int t0 = nowMs();
  start();
  // Two channels of 16 bits make 4 bytes per frame.
  EXPECT_EQ(gMusic.bytesPerSecond, 24000 * 4);
  frames(10 * 1000 / 16);
  // finish() has to come first: it ends the capture, and the right channel is then read from the
  // same file.
  std::vector<int16_t> left = finish(0), right = readCaptureWav(out, 1);
  // Ten seconds of a loop from 1 s to 5 s wrap at 5 s and 9 s, and windows start at both points,
  // so channels that changed places at a wrap would be noticed.
  for (int at = t0 + 500; at < t0 + 9500; at += 500) {
    SCOPED_TRACE(at);
    EXPECT_GT(toneAt(left, 440, at, at + 100), 3000);
    EXPECT_LT(toneAt(left, 660, at, at + 100), 200);
    EXPECT_GT(toneAt(right, 660, at, at + 100), 1000);
    EXPECT_LT(toneAt(right, 440, at, at + 100), 200);
  }
}

TEST_F(Stream, ShortSoundsPlayOnceAndPlayOnceSilencesALongOneAfterItsFirstPass) {
  struct Case {
    const char* what;
    uint32_t rate;
    int channels;
    double seconds;
    int once;
    int audibleUntilMs;
  } cases[] = {
      {"short mono", 48000, 1, 1.0, 0, 1000},
      {"short stereo", 24000, 2, 3.5, 0, 3500},
      {"S17: long sound, once", 48000, 1, 4.5, 1, 4500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    finished = false;
    SetUp();
    writeMusic(encode(makeSound(c.rate, c.channels, c.seconds), 0.0, c.seconds));
    // Set before start(), as play-once is decided when the music starts.
    setSysVar(17, c.once);
    int t0 = nowMs();
    start();
    // The sounds of 1 s and 3.5 s count as short and the one of 4.5 s does not, so the last case
    // falls silent through S17 and not through its length.
    EXPECT_EQ(gMusic.shortSound, c.once == 0);
    frames(10 * 1000 / 16);
    EXPECT_EQ(musicState(), 1) << "the stream stays open";
    std::vector<int16_t> s = finish();
    EXPECT_GT(levelAt(s, t0 + 100, t0 + c.audibleUntilMs - 100), 1000);
    EXPECT_LT(levelAt(s, t0 + c.audibleUntilMs + 50, t0 + 9500), 1.0) << "nothing after the first pass";
  }
}

TEST_F(Stream, VolumeZeroSilencesWithoutStoppingAndAFadeEndsTheStream) {
  writeMusic(encode(makeSound(48000, 1, 5.0), 1.0, 5.0));
  struct Case {
    // In hundredths of a dB. Full volume gives 5420 - 255 * 255 / 12 = 5420 - 5418 = 2, and master
    // 128 gives 5420 - 2720 = 2700. A product of 0 does not follow the formula but gives 9999,
    // which is silence.
    int master, bgm, attenuation;
  } cases[] = {{255, 255, 2}, {128, 255, 5420 - 128 * 255 / 12}, {0, 255, 9999}, {255, 0, 9999}};
  for (const Case& c : cases) {
    setSettingVar(90, c.master);
    setSettingVar(91, c.bgm);
    EXPECT_EQ(streamAttenuation(), c.attenuation);
  }
  setSettingVar(90, 255);
  setSettingVar(91, 0);
  int t0 = nowMs();
  // Started at volume 0: the stream has to run on unheard, so that raising the volume later is
  // enough to hear it.
  start();
  frames(60);
  EXPECT_EQ(musicState(), 1);
  setSettingVar(91, 255);
  frames(60);
  int tFade = nowMs();
  streamFade(20);  // about 50 frames
  frames(25);
  EXPECT_GT(streamAttenuation(), 2);
  EXPECT_EQ(musicState(), 1);
  // 55 frames in all, just past the end of the fade. At 16 ms a frame the fade lasts about 800 ms,
  // so silence is expected from 850 ms.
  frames(30);
  EXPECT_EQ(musicState(), 0);
  std::vector<int16_t> s = finish();
  EXPECT_LT(levelAt(s, t0, t0 + 940), 1.0);
  EXPECT_GT(levelAt(s, t0 + 1000, tFade), 3000);
  EXPECT_GT(levelAt(s, tFade, tFade + 100), levelAt(s, tFade + 500, tFade + 700));
  EXPECT_LT(levelAt(s, tFade + 850, tFade + 1200), 1.0);
}

TEST_F(Stream, BadEntriesStaySilentOrAreClampedToTheFile) {
  std::string good = encode(makeSound(48000, 1, 1.0), 0.0, 1.0);
  struct Case {
    const char* what;
    std::string entry;
    // 0 means the header was refused and no stream opened; 1 means the stream plays with its
    // lengths cut to the file. The huge lengths are 0x7FFFFFFF, low byte first, where adding
    // anything in 32 bits would overflow.
    int state;
  } cases[] = {
      {"wrong magic", "WADX" + good.substr(4), 0},
      {"three channels", good.substr(0, 6) + std::string("\x03\x00", 2) + good.substr(8), 0},
      {"rate 0", good.substr(0, 8) + std::string(4, '\0') + good.substr(12), 0},
      {"lengths past the entry", good.substr(0, 12) + "\xff\xff\xff\x7f" + good.substr(16, 4) + "\xff\xff\xff\x7f" +
                                      "\xff\xff\xff\x7f" + good.substr(28), 1},
      {"header cut short", good.substr(0, 30), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    finished = false;
    SetUp();
    writeMusic(c.entry);
    start();
    EXPECT_EQ(musicState(), c.state);
    // 6.4 s, far longer than the 1 s of data, so the stream is refilled well past the point where
    // the entry ends.
    frames(400);
    streamStop();
  }
  startMusicStream("missing.zlt", 0);
  EXPECT_EQ(musicState(), 0);
}

TEST_F(Stream, PauseKeepsThePlaceAndMusicNumbersFollowS808) {
  writeMusic(encode(makeSound(48000, 1, 5.0), 1.0, 5.0));
  start();
  frames(30);
  pauseSound();
  // The state is 0 for stopped, 1 for playing and 2 for paused.
  EXPECT_EQ(musicState(), 2);
  int cursor = platStreamCursor(gMusic.buffer);
  frames(30);
  // The play position stands still over 30 frames, so resuming goes on from the same place.
  EXPECT_EQ(platStreamCursor(gMusic.buffer), cursor);
  resumeSound();
  EXPECT_EQ(musicState(), 1);
  playMusic(0);
  EXPECT_EQ(musicState(), 0);
  EXPECT_EQ(sysVar(808), 0);
  EXPECT_EQ(sysVar(851), 0);
}

TEST_F(Stream, TheSameNumberKeepsPlayingAndTheMuteSettingsPauseAndResume) {
  writeMusic(encode(makeSound(48000, 1, 5.0), 1.0, 5.0));
  start();
  EXPECT_EQ(sysVar(808), 1);
  // Starting reads four seconds ahead: past the 48 bytes of header lie 4 * 48000 bytes, one byte
  // per mono sample. The sound is 5 s long, so no wrap is involved yet.
  EXPECT_EQ(gMusic.readPos, (int64_t)offset + 48 + 4 * 48000);
  playMusic(1);
  EXPECT_EQ(musicState(), 1) << "already playing: not restarted";
  EXPECT_EQ(sysVar(851), 1);
  playLoop("RAIN", 0);
  setSettingVar(53, 1);  // mute all
  applyMutes();
  EXPECT_EQ(musicState(), 2);
  // Muting treats the two differently: the stream is paused and keeps its place, while the loop's
  // sound is released and later started again from its name.
  EXPECT_EQ(gSound.loops[0], -1);
  EXPECT_EQ(gSound.loopName, "RAIN") << "kept for the restart";
  setSettingVar(53, 0);
  applyMutes();
  EXPECT_EQ(musicState(), 1);
  EXPECT_GE(gSound.loops[0], 0);
  // The music mute leaves the loops alone, unlike the mute of everything above.
  setSettingVar(95, 1);  // music mute
  applyMutes();
  EXPECT_EQ(musicState(), 2);
  EXPECT_GE(gSound.loops[0], 0);
}

// The window becomes active again while music streams: the music rises with the master level,
// as every other sound does, instead of coming back at full level at once.
TEST_F(Stream, MusicRisesWithTheOtherSoundsWhenTheWindowBecomesActive) {
  writeMusic(encode(makeSound(48000, 1, 5.0), 1.0, 5.0));
  setSettingVar(90, 255);
  setSettingVar(91, 255);
  start();
  soundUp();
  frames(20);
  const int full = streamAttenuation();
  gEngine.windowActive = 0;
  frames(10);
  EXPECT_EQ(streamAttenuation(), 9999) << "silent while inactive";
  gEngine.windowActive = 1;
  int tActive = nowMs();
  frames(1);
  // 2000 hundredths are 20 dB. One frame after the return the master level has barely left 0, so
  // the music must still be at least that far below full.
  EXPECT_GT(streamAttenuation(), full + 2000) << "low while the master level rises";
  soundUp();
  frames(20);
  EXPECT_EQ(streamAttenuation(), full);
  std::vector<int16_t> s = finish();
  double early = levelAt(s, tActive, tActive + 40), late = levelAt(s, tActive + 500, tActive + 700);
  EXPECT_GT(late, 3000);
  EXPECT_LT(early, 0.5 * late) << "the music comes back rising";
}
