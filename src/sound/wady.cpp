// WADY decoding: a table lookup and an add per sample, with absolute codes to resynchronise.
#include "sound/wady.h"

#include <algorithm>
#include <cstring>

namespace {

// Entries rise from 0 to 1000 and hold magnitudes only; DeltaTable supplies the signs.
const int16_t kMagnitudes[64] = {
    0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  24,  28,  32,  36,  40,  44,
    49,  54,  59,  64,  70,  76,  82,  88,  95,  102, 109, 116, 124, 132, 140, 148,
    160, 170, 180, 190, 200, 210, 220, 230, 240, 255, 270, 285, 300, 320, 340, 360,
    380, 400, 425, 450, 475, 500, 525, 550, 580, 610, 650, 700, 750, 800, 900, 1000};

// Codes 0 to 63 add and 64 to 127 subtract the same magnitude: code 3 gives 6 and code 67 gives
// -6. Code 64 repeats the zero of code 0.
struct DeltaTable {
  int16_t values[128];
  DeltaTable() {
    for (int k = 0; k < 64; ++k) values[k] = kMagnitudes[k];
    values[64] = 0;
    for (int k = 1; k < 64; ++k) values[64 + k] = (int16_t)-kMagnitudes[k];
  }
};
const DeltaTable kTable;

// Little-endian. The top byte is widened to unsigned before its shift so that it never lands in
// the sign bit of an int.
uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
int get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
void put16(uint8_t* p, int v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

// The product is cut to 16 bits: code 129 gives 66048, which becomes 512, and code 255 gives
// 130560, which becomes -512. Such a code ignores the old predictor, so an earlier difference ends
// there.
inline int16_t step(int16_t p, uint8_t b, int scale) {
  // A code from 128 up sets the predictor outright: its low seven bits, signed, times 512.
  if (b >= 128) return (int16_t)(uint16_t)(b * 512);
  // The sum is formed as an int and then cut to 16 bits, so it wraps instead of saturating: 32000
  // + 2 x 1000 becomes -31536.
  return (int16_t)(p + scale * kTable.values[b]);
}

}  // namespace

const int16_t* wadyDeltaTable() { return kTable.values; }

int readWadyHeader(const uint8_t* data, size_t size, WadyHeader* header) {
  if (!data || size < kWadyHeaderSize || std::memcmp(data, "WADY", 4) != 0) return 1;
  // Filled locally and copied out only after every check, so the caller's header is unchanged on
  // failure.
  WadyHeader h;
  h.scale = data[5];
  h.channels = get16(data + 6);
  h.sampleRate = get32(data + 8);
  h.dataLength = get32(data + 12);
  h.loopEnd = get32(data + 20);
  h.loopStart = get32(data + 24);
  h.loopLeft = (int16_t)get16(data + 28);
  h.loopRight = (int16_t)get16(data + 30);
  h.formatTag = get16(data + 32);
  h.formatChannels = get16(data + 34);
  h.formatRate = get32(data + 36);
  h.bytesPerSecond = get32(data + 40);
  h.blockAlign = get16(data + 44);
  h.bitsPerSample = get16(data + 46);
  if (h.channels != 1 && h.channels != 2) return 1;
  if (h.sampleRate == 0) return 1;
  // Subtracting from size, already known to be at least 48, avoids the overflow that adding 48 to
  // a huge dataLength could cause.
  if (h.dataLength > size - kWadyHeaderSize) return 1;
  if (h.loopEnd > h.dataLength) return 1;
  // An end of 0 means an entry without codes; it is accepted whatever its loop start, and
  // wadyDecodeLooped then returns 0.
  size_t end = wadyPlayEnd(h);
  if (end > 0 && h.loopStart >= end) return 1;
  *header = h;
  return 0;
}

void writeWadyHeader(const WadyHeader& h, uint8_t* out) {
  std::memset(out, 0, kWadyHeaderSize);
  std::memcpy(out, "WADY", 4);
  out[5] = (uint8_t)h.scale;
  put16(out + 6, h.channels);
  put32(out + 8, h.sampleRate);
  put32(out + 12, h.dataLength);
  put32(out + 20, h.loopEnd);
  put32(out + 24, h.loopStart);
  put16(out + 28, (uint16_t)h.loopLeft);
  put16(out + 30, (uint16_t)h.loopRight);
  put16(out + 32, h.formatTag);
  put16(out + 34, h.formatChannels);
  put32(out + 36, h.formatRate);
  put32(out + 40, h.bytesPerSecond);
  put16(out + 44, h.blockAlign);
  put16(out + 46, h.bitsPerSample);
}

size_t wadyPlayEnd(const WadyHeader& h) { return h.loopEnd != 0 ? h.loopEnd : h.dataLength; }

void wadyDecode(const uint8_t* codes, int16_t* out, size_t frames, int channels, int scale, int16_t* predictors) {
  if (channels == 2) {
    int16_t left = predictors[0], right = predictors[1];
    for (size_t i = 0; i < frames; ++i) {
      left = step(left, codes[2 * i], scale);
      right = step(right, codes[2 * i + 1], scale);
      out[2 * i] = left;
      out[2 * i + 1] = right;
    }
    predictors[0] = left;
    predictors[1] = right;
    return;
  }
  int16_t p = predictors[0];
  for (size_t i = 0; i < frames; ++i) {
    p = step(p, codes[i], scale);
    out[i] = p;
  }
  // Mono leaves predictors[1] as it was.
  predictors[0] = p;
}

size_t wadyDecodeLooped(const WadyHeader& h, const uint8_t* codes, WadyCursor* cursor, int16_t* out, size_t frames,
                        bool silentAfterEnd) {
  if (h.channels != 1 && h.channels != 2) return 0;
  const size_t ch = (size_t)h.channels;
  // Positions are kept on whole frames so a stereo stream never swaps its channels.
  const size_t endFrame = std::min<size_t>(wadyPlayEnd(h), h.dataLength) / ch;
  const size_t loopFrame = h.loopStart / ch;
  // Without a whole frame between loop start and end, the loop below could make no progress. A
  // loop start of 5 bytes in stereo counts as frame 2.
  if (loopFrame >= endFrame) return 0;
  size_t at = cursor->position / ch;
  if (at > endFrame) at = endFrame;
  size_t done = 0;
  while (done < frames) {
    // The wrap waits until another frame is wanted, so a call that stops exactly at the end leaves
    // passedEnd unset and the next call wraps first.
    if (at >= endFrame) {
      at = loopFrame;
      cursor->predictors[0] = h.loopLeft;
      cursor->predictors[1] = h.loopRight;
      cursor->passedEnd = true;
    }
    // One run stops at the request or the play end, whichever is nearer. It is at least one frame,
    // so the loop always ends.
    size_t n = std::min(frames - done, endFrame - at);
    if (silentAfterEnd && cursor->passedEnd) {
      std::memset(out + done * ch, 0, n * ch * sizeof(int16_t));
      // Keep the predictors moving so turning the setting off mid-loop resumes in tune.
      int16_t scratch[512];
      // The scratch buffer takes 512 mono or 256 stereo frames a turn; its samples are discarded
      // and only the predictors matter.
      for (size_t k = 0; k < n;) {
        size_t m = std::min(n - k, sizeof scratch / sizeof scratch[0] / ch);
        wadyDecode(codes + (at + k) * ch, scratch, m, h.channels, h.scale, cursor->predictors);
        k += m;
      }
    } else {
      wadyDecode(codes + at * ch, out + done * ch, n, h.channels, h.scale, cursor->predictors);
    }
    at += n;
    done += n;
  }
  cursor->position = at * ch;
  return done;
}
