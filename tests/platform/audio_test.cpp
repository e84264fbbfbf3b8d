// The mixer: sounds, volumes, loops, the rate factor and streams, heard through the headless
// capture; one run through SDL's disk audio driver.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <tuple>

#include "platform/internal.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

const std::string kFixtures = std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/sound/";

// The left channel of a 48 kHz stereo WAV written by the capture.
std::vector<int16_t> readCapture(const std::string& path) {
  std::string wav = readFile(path);
  std::vector<int16_t> left;
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return left;
  for (size_t i = 44; i + 4 <= wav.size(); i += 4) {
    int16_t v;
    std::memcpy(&v, &wav[i], 2);
    left.push_back(v);
  }
  return left;
}

// Root mean square of the samples of [fromMs, toMs).
double rms(const std::vector<int16_t>& s, int fromMs, int toMs) {
  size_t a = (size_t)fromMs * 48, b = std::min(s.size(), (size_t)toMs * 48);
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += (double)s[i] * s[i];
  return b > a ? std::sqrt(sum / (double)(b - a)) : 0.0;
}

struct Audio : ::testing::Test {
  TempDir dir;
  std::string out;
  void SetUp() override {
    out = dir.file("out.wav");
    PlatformOptions o;
    o.headless = true;
    o.audioOut = out;
    platConfigure(o);
    platSetGameFolder(kFixtures);
    platStart();
    ASSERT_EQ(platSoundStart(), 0);
  }
  void TearDown() override {
    platShutdown();
    platSetGameFolder(".");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) platPresent();
  }
  std::vector<int16_t> finish() {
    platShutdown();
    return readCapture(out);
  }
};

}  // namespace

TEST(AudioCurve, VolumeIsFortyTimesTheLogOfItsShare) {
  EXPECT_EQ(platVolumeFactor(0), 0.0);
  EXPECT_EQ(platVolumeFactor(255), 1.0);
  EXPECT_NEAR(20 * std::log10(platVolumeFactor(128)), 40 * std::log10(128 / 255.0), 1e-9);
}

TEST_F(Audio, OnceThenSilenceAndTheCaptureHasTheRightLength) {
  int s = platSoundLoad("tone_mono_48k.ogg");
  ASSERT_GE(s, 0);
  frames(10);  // 160 ms of silence first
  platSoundPlay(s, false);
  EXPECT_TRUE(platSoundPlaying(s));
  frames(50);  // 800 ms: the 500-ms tone ends inside
  EXPECT_FALSE(platSoundPlaying(s));
  std::vector<int16_t> left = finish();
  EXPECT_NEAR((double)left.size(), 60 * 16 * 48, 48);
  EXPECT_LT(rms(left, 0, 150), 1.0);
  EXPECT_GT(rms(left, 200, 640), 8000.0);  // a half-scale sine: about 11585
  EXPECT_LT(rms(left, 680, 960), 1.0);
}

TEST_F(Audio, VolumeScalesTheLevelOnTheCurve) {
  int s = platSoundLoad("tone_mono_48k.ogg");
  platSoundPlay(s, false);
  frames(20);
  platSoundSetVolume(s, 128);
  frames(10);
  platSoundSetVolume(s, 0);
  frames(10);
  std::vector<int16_t> left = finish();
  double full = rms(left, 20, 300), quieter = rms(left, 340, 460);
  EXPECT_NEAR(quieter / full, platVolumeFactor(128), 0.01);
  EXPECT_LT(rms(left, 500, 600), 1.0);
}

TEST_F(Audio, LoopsRestartAtTheLoopStartAndTheRateFactorAppliesToLaterLoads) {
  int loop = platSoundLoad("tone_mono_48k.ogg");
  platSoundSetLoopStartMs(loop, 250);
  platSoundPlay(loop, true);
  frames(100);  // 1.6 s of a 0.5-s tone
  EXPECT_TRUE(platSoundPlaying(loop));
  platSoundStop(loop);
  platSetSoundRateFactor(2.0);
  int fast = platSoundLoad("tone_mono_48k.ogg");
  platSoundPlay(fast, false);
  frames(20);  // a 0.5-s tone at twice the rate ends after 250 ms
  EXPECT_FALSE(platSoundPlaying(fast));
  std::vector<int16_t> left = finish();
  EXPECT_GT(rms(left, 100, 1500), 8000.0) << "no gap where the loop wraps";
  EXPECT_GT(rms(left, 1620, 1840), 8000.0);
  EXPECT_LT(rms(left, 1890, 1920), 1.0);
}

TEST_F(Audio, BadFilesFailTheirLoadOnly) {
  EXPECT_EQ(platSoundLoad("missing.ogg"), -1);
  EXPECT_EQ(platSoundLoad("voice.mp3"), -1);
  EXPECT_EQ(platSoundLoadMemory("OggS but not really a vorbis stream"), -1);
  std::string data = readFile(kFixtures + "tone_stereo_22k.ogg");
  int cut = platSoundLoadMemory(data.substr(0, data.size() / 2));  // truncated: plays what is there
  if (cut >= 0) {
    platSoundPlay(cut, true);
    frames(80);
  }
  int good = platSoundLoad("tone_stereo_22k.ogg");
  EXPECT_GE(good, 0);
  EXPECT_EQ(platSoundPlay(-1, false), -1);
  platSoundRelease(-1);
  platSoundRelease(good);
  EXPECT_FALSE(platSoundPlaying(good));
}

TEST_F(Audio, StreamCursorMovesWithTheClockAndWraps) {
  const int rate = 24000, bytes = rate * 2 * 2;  // one second of 16-bit stereo
  int st = platStreamCreate(rate, 2, bytes);
  ASSERT_GE(st, 0);
  std::vector<int16_t> pcm((size_t)bytes / 2, 6000);
  EXPECT_EQ(platStreamWrite(st, 0, pcm.data(), bytes), 0);
  EXPECT_NE(platStreamWrite(st, bytes - 2, pcm.data(), 4), 0) << "past the ring";
  platSoundPlay(st, true);
  frames(25);  // 400 ms
  int cursor = platStreamCursor(st);
  EXPECT_NEAR(cursor, rate * 4 * 4 / 10, 8);
  frames(50);  // 1.2 s: wrapped
  EXPECT_NEAR(platStreamCursor(st), rate * 4 * 2 / 10, 8);
  platSoundSetAttenuation(st, 9999);
  frames(10);
  std::vector<int16_t> left = finish();
  EXPECT_NEAR(rms(left, 20, 1100), 6000.0, 2.0);
  EXPECT_LT(rms(left, 1220, 1350), 1.0);
}

TEST(AudioDevice, PlaysThroughSdlDiskDriver) {
  TempDir dir;
  std::string raw = dir.file("disk.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "5", 1);
  platConfigure(PlatformOptions());
  platSetGameFolder(kFixtures);
  ASSERT_EQ(platSoundStart(), 0);
  int s = platSoundLoad("tone_mono_48k.ogg");
  platSoundPlay(s, false);
  ::usleep(400 * 1000);  // the device plays in real time
  platSoundShutdown();
  platShutdown();
  platSetGameFolder(".");
  unsetenv("SDL_AUDIODRIVER");
  std::string data = readFile(raw);
  ASSERT_GT(data.size(), (size_t)48000);
  double peak = 0;
  for (size_t i = 0; i + 2 <= data.size(); i += 4) {
    int16_t v;
    std::memcpy(&v, &data[i], 2);
    peak = std::max(peak, std::fabs((double)v));
  }
  EXPECT_GT(peak, 10000.0);
}

TEST_F(Audio, ALoopStartPastTheEndLoopsTheWholeSound) {
  int s = platSoundLoad("tone_mono_48k.ogg");
  platSoundSetLoopStartMs(s, 5000);  // the tone is 500 ms long
  platSoundPlay(s, true);
  frames(60);
  EXPECT_TRUE(platSoundPlaying(s));
  std::vector<int16_t> left = finish();
  EXPECT_GT(rms(left, 520, 900), 8000.0);
}

TEST_F(Audio, WithADevicePositionRunsOnThroughTheBufferBeingHeard) {
  // A buffer the device asks for now is heard over its length: the position a movie follows
  // moves with the clock through it, not a buffer at a time, and a seek is never smoothed over.
  int s = platSoundLoad("tone_mono_48k.ogg");  // 48 kHz, so source frames are device frames
  platSoundPlay(s, false);
  ASSERT_TRUE(platSoundPlaying(s));
  std::vector<int16_t> buffer(2048 * 2);
  const int64_t t0 = 5'000'000, length = 2048 * 1'000'000LL / 48000;
  mixAudioForDevice(buffer.data(), 2048, t0);
  const double frame = 1.0 / 48000;
  struct Case {
    int64_t at;
    double seconds;
  };
  for (Case c : {Case{t0 - 1000, 0.0}, Case{t0, 0.0}, Case{t0 + length / 4, 512 * frame},
                 Case{t0 + length / 2, 1024 * frame}, Case{t0 + 3 * length, 2048 * frame}})
    EXPECT_NEAR(soundPositionSecondsAt(s, c.at), c.seconds, 2 * frame) << c.at - t0;
  // The next buffer starts where the last one ended.
  mixAudioForDevice(buffer.data(), 2048, t0 + length);
  EXPECT_NEAR(soundPositionSecondsAt(s, t0 + length), 2048 * frame, 2 * frame);
  EXPECT_NEAR(soundPositionSecondsAt(s, t0 + length + length / 2), 3072 * frame, 2 * frame);
  ASSERT_EQ(soundPlayFrom(s, 0.25), 0);
  EXPECT_NEAR(soundPositionSecondsAt(s, t0 + length + length / 2), 0.25, 2 * frame);
  mixAudioForDevice(buffer.data(), 2048, t0 + 2 * length);
  EXPECT_NEAR(soundPositionSecondsAt(s, t0 + 2 * length + length / 2), 0.25 + 1024 * frame, 2 * frame);
}

namespace {

// The pages of an Ogg file, split by their headers.
std::vector<std::string> oggPages(const std::string& file) {
  std::vector<std::string> pages;
  for (size_t at = 0; at + 27 <= file.size();) {
    size_t segments = (unsigned char)file[at + 26], length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += (unsigned char)file[at + 27 + i];
    pages.push_back(file.substr(at, length));
    at += length;
  }
  return pages;
}

// The pages again as a stream of another serial number, with the byte `flip` of page `page`'s
// body inverted; the checksums are made right, so the damage is seen only by the decoder.
std::string asLink(const std::vector<std::string>& pages, uint32_t serial, int page = -1, size_t flip = 0) {
  std::string out;
  for (size_t n = 0; n < pages.size(); ++n) {
    std::string p = pages[n];
    std::memcpy(&p[14], &serial, 4);
    if ((int)n == page) p[27 + (unsigned char)p[26] + flip] ^= (char)0xFF;
    std::memset(&p[22], 0, 4);
    uint32_t crc = 0;
    for (unsigned char c : p) {
      crc ^= (uint32_t)c << 24;
      for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    std::memcpy(&p[22], &crc, 4);
    out += p;
  }
  return out;
}

}  // namespace

TEST_F(Audio, AChainedFileWithADamagedLaterLinkPlaysItsFirstLinkAndLeaksNothing) {
  // Three links, the third with a damaged identification header: libvorbisfile would fail the
  // whole open and keep the second link's headers (the sanitized build reports the leak).
  std::vector<std::string> pages = oggPages(readFile(kFixtures + "tone_mono_48k.ogg"));
  ASSERT_GE(pages.size(), 3u);
  std::string chain = asLink(pages, 1) + asLink(pages, 2) + asLink(pages, 3, 0, 1);
  int s = platSoundLoadMemory(chain);
  ASSERT_GE(s, 0);
  platSoundPlay(s, false);
  frames(50);
  EXPECT_FALSE(platSoundPlaying(s)) << "one link of 500 ms, not three";
  EXPECT_GE(platSoundLoadMemory(asLink(pages, 1) + asLink(pages, 2)), 0) << "a good chain plays its first link";
  EXPECT_EQ(platSoundLoadMemory(asLink(pages, 1, 0, 1)), -1) << "a damaged first link is refused";
  // Bytes before the first page: the decoder passes over them, and so does the cut after the
  // first link (the whole chain would fail to open, and leak the second link's serial number).
  EXPECT_GE(platSoundLoadMemory(std::string("\xD3\x80\x00\x18", 4) + chain), 0);
  EXPECT_GE(platSoundLoadMemory("OggS junk " + chain), 0) << "a false page start is passed over";
  std::vector<int16_t> left = finish();
  EXPECT_GT(rms(left, 40, 460), 8000.0);
  EXPECT_LT(rms(left, 560, 800), 1.0);
}

// The mix against a plain reference: every sample of the device buffers must be what the
// straightforward per-frame resampler gives, for rings, sounds decoded once, sounds decoded as
// they play, any rate, channel count, rate factor, gain, loop and buffer size.

namespace {

// An Ogg Vorbis file of a loud tone with noise in it, so that neighbouring samples differ.
std::string encodeVorbis(int rate, int channels, double seconds) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) {
    vorbis_info_clear(&vi);
    return "";
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, rate + channels);
  std::string out;
  auto drain = [&](bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
      out.append((const char*)page.header, (size_t)page.header_len);
      out.append((const char*)page.body, (size_t)page.body_len);
    }
  };
  ogg_packet h1, h2, h3;
  vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
  ogg_stream_packetin(&os, &h1);
  ogg_stream_packetin(&os, &h2);
  ogg_stream_packetin(&os, &h3);
  drain(true);
  long total = (long)(seconds * rate), done = 0;
  uint32_t noise = (uint32_t)rate;
  while (done <= total) {
    long n = std::min(1024L, total - done);
    if (n > 0) {
      float** b = vorbis_analysis_buffer(&vd, (int)n);
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) {
          noise = noise * 1664525u + 1013904223u;
          b[c][i] = 0.7f * (float)std::sin(2 * M_PI * (330.0 + 110 * c) * (double)(done + i) / rate) +
                    0.25f * ((float)(noise >> 8) / 16777216.0f - 0.5f);
        }
    }
    vorbis_analysis_wrote(&vd, (int)n);
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet p;
      while (vorbis_bitrate_flushpacket(&vd, &p)) ogg_stream_packetin(&os, &p);
    }
    drain(false);
    if (n == 0) break;
    done += n;
  }
  drain(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

struct RefMemory {
  const std::string* bytes;
  size_t pos = 0;
};
size_t refRead(void* out, size_t size, size_t count, void* source) {
  RefMemory* m = static_cast<RefMemory*>(source);
  size_t n = std::min(size * count, m->bytes->size() - m->pos);
  std::memcpy(out, m->bytes->data() + m->pos, n);
  m->pos += n;
  return size ? n / size : 0;
}
int refSeek(void* source, ogg_int64_t offset, int whence) {
  RefMemory* m = static_cast<RefMemory*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (int64_t)m->pos : (int64_t)m->bytes->size();
  if (base + offset < 0 || base + offset > (int64_t)m->bytes->size()) return -1;
  m->pos = (size_t)(base + offset);
  return 0;
}
long refTell(void* source) { return (long)static_cast<RefMemory*>(source)->pos; }

enum class Kind { Ring, Pcm, Ogg };

// One sound of a case, as the game sets it up.
struct SoundSetup {
  Kind kind;
  int rate, channels;
  double rateFactor = 1.0;  // Ogg only: the factor of later loads
  int volume = 255;
  bool loop = false;
  int loopStartMs = 0;      // Pcm and Ogg
  double seconds = 0.5;     // length of the source
  int ringCursorFrame = 0;  // where a ring starts playing
};

// The reference: the resampler one frame at a time, over its own copy of the source.
struct RefSound {
  SoundSetup set;
  std::vector<int16_t> ring;     // Ring: interleaved
  size_t cursorFrame = 0;
  std::vector<int16_t> decoded;  // Pcm and short Ogg: the whole sound; long Ogg: the last chunk
  size_t decodedPos = 0;
  bool whole = true;
  std::string bytes;
  RefMemory file{nullptr};
  OggVorbis_File vf;
  bool vfOpen = false;
  int64_t loopStartFrame = 0;
  float gain = 1;
  bool playing = true;
  float prev[2] = {0, 0}, next[2] = {0, 0};
  double frac = 1.0;
  bool primed = false;

  RefSound() = default;
  RefSound(const RefSound&) = delete;
  ~RefSound() {
    if (vfOpen) ov_clear(&vf);
  }

  bool refill() {
    if (whole) {
      if (!set.loop || decoded.empty()) return false;
      int64_t frames = (int64_t)(decoded.size() / set.channels);
      decodedPos = (size_t)(loopStartFrame < frames ? loopStartFrame : 0) * set.channels;
      return true;
    }
    for (int attempts = 0; attempts < 3; ++attempts) {
      char buf[8192];
      int section = 0;
      long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
      if (n > 0) {
        decoded.assign(reinterpret_cast<int16_t*>(buf), reinterpret_cast<int16_t*>(buf) + n / 2);
        decodedPos = 0;
        return true;
      }
      if (n < 0 && n != OV_HOLE) return false;
      if (n == OV_HOLE) continue;
      if (!set.loop) return false;
      if (ov_pcm_seek(&vf, loopStartFrame) != 0 && ov_pcm_seek(&vf, 0) != 0) return false;
    }
    return false;
  }
  bool frame(float out[2]) {
    int ch = set.channels;
    if (set.kind == Kind::Ring) {
      size_t frames = ring.size() / (size_t)ch;
      if (frames == 0) return false;
      if (cursorFrame >= frames) {
        if (!set.loop) return false;
        cursorFrame = 0;
      }
      out[0] = ring[cursorFrame * ch];
      out[1] = ring[cursorFrame * ch + ch - 1];
      ++cursorFrame;
      return true;
    }
    if (decodedPos + (size_t)ch > decoded.size() && !refill()) return false;
    out[0] = decoded[decodedPos];
    out[1] = decoded[decodedPos + ch - 1];
    decodedPos += (size_t)ch;
    return true;
  }
  void mix(float* acc, int frames) {
    double step = set.rate * (set.kind == Kind::Ogg ? set.rateFactor : 1.0) / 48000;
    for (int i = 0; i < frames; ++i) {
      while (frac >= 1.0) {
        prev[0] = next[0];
        prev[1] = next[1];
        if (!frame(next)) {
          playing = false;
          return;
        }
        if (!primed) {
          prev[0] = next[0];
          prev[1] = next[1];
          primed = true;
        }
        frac -= 1.0;
      }
      float t = (float)frac;
      acc[2 * i] += (prev[0] + (next[0] - prev[0]) * t) * gain;
      acc[2 * i + 1] += (prev[1] + (next[1] - prev[1]) * t) * gain;
      frac += step;
    }
  }
};

int16_t refSample(float v) {
  long r = std::lround(std::clamp((double)v, -32768.0, 32767.0));
  return std::isnan(v) ? (int16_t)-32768 : (int16_t)r;
}

const std::string& vorbisFile(int rate, int channels, double seconds) {
  static std::map<std::tuple<int, int, double>, std::string> made;
  std::string& bytes = made[{rate, channels, seconds}];
  if (bytes.empty()) bytes = encodeVorbis(rate, channels, seconds);
  return bytes;
}

// Sets the sound up in the engine and in the reference; the engine's handle.
int setUp(const SoundSetup& set, RefSound& ref, uint32_t seed) {
  ref.set = set;
  ref.gain = (float)platVolumeFactor(set.volume);
  int handle = -1;
  if (set.kind == Kind::Ring) {
    ref.ring.resize((size_t)(set.seconds * set.rate) * set.channels);
    for (int16_t& v : ref.ring) v = (int16_t)((seed = seed * 1664525u + 1013904223u) >> 16);
    int bytes = (int)ref.ring.size() * 2;
    handle = platStreamCreate(set.rate, set.channels, bytes);
    platStreamWrite(handle, 0, ref.ring.data(), bytes);
    platStreamSetCursor(handle, set.ringCursorFrame * set.channels * 2);
    ref.cursorFrame = (size_t)set.ringCursorFrame;
  } else if (set.kind == Kind::Pcm) {
    ref.decoded.resize((size_t)(set.seconds * set.rate));
    for (int16_t& v : ref.decoded) v = (int16_t)((seed = seed * 1664525u + 1013904223u) >> 16);
    handle = soundCreatePending(seed);
    std::vector<int16_t> pcm = ref.decoded;
    soundFillPcm(handle, seed, std::move(pcm), set.rate);
  } else {
    ref.bytes = vorbisFile(set.rate, set.channels, set.seconds);
    platSetSoundRateFactor(set.rateFactor);
    handle = platSoundLoadMemory(ref.bytes);
    platSetSoundRateFactor(1.0);
    ref.file.bytes = &ref.bytes;
    ov_callbacks cb = {refRead, refSeek, nullptr, refTell};
    if (ov_open_callbacks(&ref.file, &ref.vf, nullptr, 0, cb) != 0) return -1;
    ref.vfOpen = true;
    ref.whole = ov_pcm_total(&ref.vf, -1) <= (ogg_int64_t)set.rate * 12;
    if (ref.whole) {
      char buf[8192];
      int section = 0;
      long n;
      while ((n = ov_read(&ref.vf, buf, sizeof buf, 0, 2, 1, &section)) != 0) {
        if (n == OV_HOLE) continue;
        if (n < 0) break;
        ref.decoded.insert(ref.decoded.end(), reinterpret_cast<int16_t*>(buf),
                           reinterpret_cast<int16_t*>(buf) + n / 2);
      }
    }
  }
  if (handle < 0) return -1;
  if (set.kind != Kind::Ring) {
    platSoundSetLoopStartMs(handle, set.loopStartMs);
    ref.loopStartFrame = (int64_t)set.loopStartMs * set.rate / 1000;
  }
  platSoundSetVolume(handle, set.volume);
  platSoundPlay(handle, set.loop);
  return handle;
}

struct MixCase {
  std::vector<SoundSetup> sounds;
  std::vector<int> buffers;  // device buffer sizes, used in turn
  int totalFrames;
};

std::string describe(const MixCase& c) {
  std::string d;
  for (const SoundSetup& s : c.sounds)
    d += std::string(s.kind == Kind::Ring ? "ring" : s.kind == Kind::Pcm ? "pcm" : "ogg") + " " +
         std::to_string(s.rate) + "Hz x" + std::to_string(s.channels) + " factor " + std::to_string(s.rateFactor) +
         " volume " + std::to_string(s.volume) + (s.loop ? " loop from " + std::to_string(s.loopStartMs) : " once") +
         " " + std::to_string(s.seconds) + "s; ";
  d += "buffers";
  for (int b : c.buffers) d += " " + std::to_string(b);
  return d;
}

// Mixes the case through the engine and the reference; the first differing output sample
// (-1 none); *heard counts the samples that are not silence.
long firstDifference(const MixCase& c, uint32_t seed, long* heard) {
  std::vector<std::unique_ptr<RefSound>> refs;
  for (const SoundSetup& set : c.sounds) {
    refs.push_back(std::make_unique<RefSound>());
    if (setUp(set, *refs.back(), seed += 7919) < 0) return -2;
  }
  long at = 0;
  for (size_t b = 0; at < c.totalFrames; ++b) {
    int frames = std::min(c.buffers[b % c.buffers.size()], c.totalFrames - (int)at);
    std::vector<int16_t> engine((size_t)frames * 2, 12345);
    mixAudio(engine.data(), frames);
    std::vector<float> acc((size_t)frames * 2, 0.0f);
    for (auto& r : refs)
      if (r->playing) r->mix(acc.data(), frames);
    for (size_t i = 0; i < acc.size(); ++i)
      if (engine[i] != refSample(acc[i])) return at * 2 + (long)i;
    for (int16_t v : engine) *heard += v != 0;
    at += frames;
  }
  return -1;
}

struct MixMatches : ::testing::Test {
  void SetUp() override {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    ASSERT_EQ(platSoundStart(), 0);
  }
  void TearDown() override { platShutdown(); }
  void check(const std::vector<MixCase>& cases, uint32_t seed) {
    for (const MixCase& c : cases) {
      platSoundShutdown();  // a fresh mixer: its sounds in the order of the case
      ASSERT_EQ(platSoundStart(), 0);
      long heard = 0, d = firstDifference(c, seed++, &heard);
      EXPECT_GT(heard, 1000) << describe(c) << ": too little was heard to tell";
      EXPECT_EQ(d, -1) << describe(c) << (d >= 0 ? " (frame " + std::to_string(d / 2) + ")" : "");
    }
  }
};

}  // namespace

TEST_F(MixMatches, EveryRateChannelCountAndBufferSize) {
  std::vector<MixCase> cases;
  const int rates[] = {8000, 22050, 44100, 48000, 96000};
  const std::vector<int> buffers[] = {{1}, {7}, {1024}, {4096}, {1, 7, 1024, 333, 4096}};
  int n = 0;
  for (int rate : rates)
    for (int channels : {1, 2})
      for (Kind kind : {Kind::Ring, Kind::Ogg}) {
        const std::vector<int>& b = buffers[n++ % 5];
        int frames = b.size() == 1 && b[0] == 1 ? 6000 : 30000;
        SoundSetup s{kind, rate, channels};
        s.volume = 255 - 40 * (n % 4);
        s.loop = n % 3 != 0;
        s.seconds = 0.3;
        cases.push_back({{s}, b, frames});
      }
  // Half the device rate at full volume: every other sample lies halfway, to be rounded away from zero.
  for (Kind kind : {Kind::Pcm, Kind::Ring}) {
    SoundSetup s{kind, 24000, kind == Kind::Ring ? 2 : 1};
    s.loop = true;
    cases.push_back({{s}, {1024}, 20000});
  }
  // Mono sound decoded once at every rate, with and without a loop start.
  for (int rate : rates) {
    SoundSetup s{Kind::Pcm, rate, 1};
    s.loop = true;
    s.loopStartMs = rate == 48000 ? 0 : 120;
    s.seconds = 0.2;
    s.volume = 128;
    cases.push_back({{s}, {1024, 7}, 40000});
  }
  check(cases, 1);
}

TEST_F(MixMatches, RateFactorsLoopsAndSoundsEndingInsideABuffer) {
  std::vector<MixCase> cases;
  for (double factor : {1.0, 0.5, 1.37})
    for (int channels : {1, 2})
      for (bool loop : {false, true}) {
        SoundSetup s{Kind::Ogg, channels == 1 ? 22050 : 44100, channels, factor};
        s.loop = loop;
        s.loopStartMs = loop ? 90 : 0;
        s.seconds = 0.25;
        s.volume = 200;
        cases.push_back({{s}, {1024}, 48000});  // once: ends inside a buffer
      }
  // Past a loop start beyond the end: the whole sound loops.
  SoundSetup far{Kind::Ogg, 48000, 1, 1.0};
  far.loop = true;
  far.loopStartMs = 5000;
  far.seconds = 0.1;
  cases.push_back({{far}, {7, 1024}, 30000});
  // A ring that starts mid-way, plays once and ends inside a buffer.
  SoundSetup ring{Kind::Ring, 22050, 2};
  ring.seconds = 0.5;
  ring.ringCursorFrame = 3001;
  cases.push_back({{ring}, {1024}, 30000});
  check(cases, 100);
}

TEST_F(MixMatches, ASoundDecodedAsItPlaysLoopsFromItsLoopStart) {
  // Over twelve seconds: not decoded at once, refilled from the decoder and seeked back.
  SoundSetup once{Kind::Ogg, 8000, 1, 1.37};
  once.seconds = 12.5;
  once.volume = 230;
  SoundSetup loop = once;
  loop.rateFactor = 0.5;
  loop.loop = true;
  loop.loopStartMs = 11000;
  check({{{once}, {1024, 7}, 48000 * 10}, {{loop}, {4096}, 48000 * 28}}, 200);
}

TEST_F(MixMatches, SeveralSoundsAtOnceIncludingTheIdlePage) {
  std::vector<MixCase> cases;
  SoundSetup music{Kind::Ring, 22050, 2};
  music.seconds = 1.0;
  music.loop = true;
  music.volume = 220;
  SoundSetup sea{Kind::Ogg, 22050, 1};
  sea.loop = true;
  sea.seconds = 0.7;
  sea.volume = 180;
  cases.push_back({{music, sea}, {1024}, 48000 * 3});
  // Loud enough together to clip, in random buffer sizes, from a seeded generator.
  std::mt19937 random(42);
  for (int k = 0; k < 12; ++k) {
    MixCase c;
    int count = 2 + (int)(random() % 4);
    for (int j = 0; j < count; ++j) {
      const int rates[] = {8000, 22050, 44100, 48000, 96000};
      SoundSetup s{(Kind)(random() % 3), rates[random() % 5], 1 + (int)(random() % 2)};
      if (s.kind == Kind::Pcm) s.channels = 1;
      if (s.kind == Kind::Ogg) s.rateFactor = std::vector<double>{1.0, 0.5, 1.37, 0.8}[random() % 4];
      s.volume = 100 + (int)(random() % 156);
      s.loop = random() % 2;
      s.loopStartMs = (int)(random() % 150);
      s.seconds = 0.1 + (double)(random() % 4) / 10;
      s.ringCursorFrame = s.kind == Kind::Ring ? (int)(random() % 500) : 0;
      c.sounds.push_back(s);
    }
    for (int j = 0; j < 3; ++j) c.buffers.push_back(1 + (int)(random() % 2000));
    c.totalFrames = 40000;
    cases.push_back(c);
  }
  check(cases, 300);
}
