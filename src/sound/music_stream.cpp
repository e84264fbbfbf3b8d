// WADY music on the mixer's ring: four seconds of 16-bit PCM, one second refilled at a time
// behind the play cursor. Positions are kept on whole frames so stereo never swaps channels.
#include "sound/music_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/system_vars.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "sound/wady.h"

MusicStream gMusic;

namespace {

uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
int get16(const uint8_t* p) { return p[0] | (p[1] << 8); }

void closeFile() {
  if (gMusic.file) std::fclose(gMusic.file);
  gMusic.file = nullptr;
}

void wrapToLoopStart() {
  gMusic.readPos = gMusic.loopStart;
  gMusic.predictors[0] = gMusic.loopPredictors[0];
  gMusic.predictors[1] = gMusic.loopPredictors[1];
  gMusic.passedEnd = true;
}

// Decodes frames frames from the read position into output, wrapping from the end to the loop
// start with the loop predictors. The loop always holds a frame, so every pass makes progress.
void fill(size_t frames, bool wrap) {
  const int ch = gMusic.channels;
  size_t done = 0;
  while (done < frames) {
    if (gMusic.readPos >= gMusic.dataEnd) {
      if (!wrap) break;
      wrapToLoopStart();
    }
    size_t n = std::min(frames - done, (size_t)((gMusic.dataEnd - gMusic.readPos) / ch));
    uint8_t* codes = gMusic.source.data();
    size_t want = n * (size_t)ch, got = 0;
    if (fseeko(gMusic.file, (off_t)gMusic.readPos, SEEK_SET) == 0) got = std::fread(codes, 1, want, gMusic.file);
    // A file cut short reads as codes that hold the level.
    if (got < want) std::memset(codes + got, 0, want - got);
    int16_t* out = gMusic.output.data() + done * (size_t)ch;
    wadyDecode(codes, out, n, ch, gMusic.scale, gMusic.predictors);
    if (gMusic.passedEnd && sysVar(kSysMusicOnce) != 0) std::memset(out, 0, want * sizeof(int16_t));
    gMusic.readPos += (int64_t)want;
    done += n;
  }
}

}  // namespace

int createStreamDevice() {
  gSound.soundReady = platSoundAvailable() ? 1 : 0;
  return gSound.soundReady ? 0 : 1;
}

void streamStart(const std::string& archivePath, int64_t offset) {
  if (!gSound.soundReady) return;
  gMusic.fadeCounter = 0;
  streamStop();
  std::FILE* f = std::fopen(platDiskPath(archivePath).c_str(), "rb");
  if (!f) return;
  uint8_t h[kWadyHeaderSize];
  int64_t fileSize = -1;
  if (fseeko(f, 0, SEEK_END) == 0) fileSize = ftello(f);
  if (offset < 0 || fileSize < offset + (int64_t)kWadyHeaderSize || fseeko(f, (off_t)offset, SEEK_SET) != 0 ||
      std::fread(h, 1, sizeof h, f) != sizeof h || std::memcmp(h, "WADY", 4) != 0) {
    std::fclose(f);
    return;
  }
  int channels = get16(h + 6);
  uint32_t rate = get32(h + 8);
  // Only what the mixer can play: anything else stays silent, as a wrong magic does.
  if ((channels != 1 && channels != 2) || rate < 1000 || rate > 192000) {
    std::fclose(f);
    return;
  }
  // Lengths that run past the file are clamped to it, and every length to whole frames.
  const int64_t start = offset + (int64_t)kWadyHeaderSize;
  int64_t length = std::min<int64_t>(get32(h + 12), fileSize - start);
  length -= length % channels;
  int64_t end = get32(h + 20) != 0 ? std::min<int64_t>(get32(h + 20), length) : length;
  end -= end % channels;
  int64_t loop = get32(h + 24);
  loop -= loop % channels;
  if (end <= 0) {
    std::fclose(f);
    return;
  }
  if (loop >= end) loop = 0;

  MusicStream& m = gMusic;
  m.file = f;
  m.open = true;
  m.channels = channels;
  m.sampleRate = rate;
  m.scale = h[5];
  m.bytesPerSecond = (int)rate * 2 * channels;
  m.dataEnd = start + end;
  m.loopStart = start + loop;
  m.readPos = start;
  m.predictors[0] = m.predictors[1] = 0;
  m.loopPredictors[0] = (int16_t)get16(h + 28);
  m.loopPredictors[1] = (int16_t)get16(h + 30);
  m.passedEnd = false;
  // Four seconds of this entry's rate and channels; a fixed size would fit one format only.
  const size_t ringFrames = (size_t)rate * 4;
  m.source.assign(ringFrames * (size_t)channels, 0);
  m.output.assign(ringFrames * (size_t)channels, 0);
  m.shortSound = length / channels < (int64_t)ringFrames;
  if (m.shortSound)
    fill((size_t)(end / channels), false);
  else
    fill(ringFrames, true);

  m.buffer = platStreamCreate((int)rate, channels, 4 * m.bytesPerSecond);
  if (m.buffer >= 0) {
    platStreamWrite(m.buffer, 0, m.output.data(), 4 * m.bytesPerSecond);
    platStreamSetCursor(m.buffer, 0);
    streamVolume();
    platSoundPlay(m.buffer, !m.shortSound);
  }
  m.nextQuarter = 0;
  m.framesSinceStart = 0;
  m.state = 1;
}

void streamRefill() {
  MusicStream& m = gMusic;
  if (!gSound.soundReady || m.buffer < 0 || !m.open) return;
  if (m.fadeCounter != 0) {
    m.fadeCounter += m.fadeStep;
    if (m.fadeCounter > 1000) {
      streamStop();
      m.fadeCounter = 0;
      return;
    }
  }
  if (m.shortSound) return;
  if (++m.framesSinceStart <= 7) return;
  const int B = m.bytesPerSecond;
  int playing = platStreamCursor(m.buffer) / B;
  while (m.nextQuarter != playing) {
    fill(m.sampleRate, true);
    platStreamWrite(m.buffer, m.nextQuarter * B, m.output.data(), B);
    m.nextQuarter = (m.nextQuarter + 1) % 4;
  }
}

void streamStop() {
  MusicStream& m = gMusic;
  if (m.open) m.open = false;
  if (m.buffer >= 0) {
    platSoundStop(m.buffer);
    platSoundRelease(m.buffer);
  }
  m.buffer = -1;
  closeFile();
  m.state = 0;
}

void streamPause() {
  if (gMusic.buffer >= 0) platSoundStop(gMusic.buffer);
  gMusic.state = 2;
}

void streamResume() {
  // A short sound has played out already; looping its ring would repeat it.
  if (gMusic.buffer >= 0) platSoundPlay(gMusic.buffer, !gMusic.shortSound);
  gMusic.state = 1;
}

void streamFade(int step) {
  gMusic.fadeCounter = step;
  gMusic.fadeStep = step;
}

int streamAttenuation() {
  int master = currentMaster(), bgm = volumeOf(VOL_BGM);
  if (master <= 0 || bgm <= 0) return 9999;
  if (!gSound.soundEnabled || soundPanicSilence()) return 9999;
  int a = std::clamp(5420 - master * bgm / 12, 0, 9999);
  // The fade scales the current level down to nothing as the counter goes from 0 to 1000.
  double c = 0;
  if (gMusic.fadeCounter > 0) {
    double left = 1.0 - gMusic.fadeCounter / 1000.0;
    if (left <= 0.0) return 9999;
    c = -2000.0 * std::log10(left);
  }
  return (int)std::min(9999.0, a + c);
}

void streamVolume() {
  if (gMusic.buffer >= 0) platSoundSetAttenuation(gMusic.buffer, streamAttenuation());
}
