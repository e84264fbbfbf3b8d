// WADY music entries: a 48-byte header, then one delta code byte per sample and channel
// (left and right interleaved). Decoding works block by block so a stream can refill a buffer
// one part at a time and wrap from the end to the loop start.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kWadyHeaderSize = 48;

struct WadyHeader {
  int scale = 0;            // multiplies every delta
  int channels = 0;         // 1 or 2
  uint32_t sampleRate = 0;  // Hz
  uint32_t dataLength = 0;  // bytes of codes after the header
  uint32_t loopEnd = 0;     // bytes from the data start; 0 is the end of the data
  uint32_t loopStart = 0;   // bytes from the data start
  int16_t loopLeft = 0;     // predictors to restart with at the loop start
  int16_t loopRight = 0;
  // The output wave format handed to the platform as it is stored.
  int formatTag = 1;
  int formatChannels = 0;
  uint32_t formatRate = 0;
  uint32_t bytesPerSecond = 0;
  int blockAlign = 0;
  int bitsPerSample = 16;
};

// Where a block decode stands: the next code byte and the predictors of both channels.
struct WadyCursor {
  size_t position = 0;  // bytes from the data start
  int16_t predictors[2] = {0, 0};
  bool passedEnd = false;  // set on the first wrap to the loop start
};

// The 128 delta magnitudes indexed by a code byte below 128.
const int16_t* wadyDeltaTable();

// Reads and checks a header: magic "WADY", 1 or 2 channels, a rate, data that fits in size, loop
// end within the data and loop start before the end. 0 success, 1 not a usable entry.
int readWadyHeader(const uint8_t* data, size_t size, WadyHeader* header);
// Writes the 48-byte header into out[0..47] (unused bytes zero).
void writeWadyHeader(const WadyHeader& header, uint8_t* out);
// Byte offset (from the data start) where playing wraps: the loop end, or the data end for 0.
size_t wadyPlayEnd(const WadyHeader& header);

// Decodes frames frames of codes (frames x channels bytes) into 16-bit samples, channels
// interleaved, carrying the predictors (predictors[0] left or mono, [1] right) across calls.
void wadyDecode(const uint8_t* codes, int16_t* out, size_t frames, int channels, int scale, int16_t* predictors);

// Decodes frames frames of a looping stream from the entry's codes (dataLength bytes after the
// header), wrapping from the play end to the loop start with the loop predictors. With
// silentAfterEnd (the play-once setting) every sample after the first wrap is 0. Returns the
// frames written (frames, or 0 when the loop holds no whole frame or the header is unusable).
size_t wadyDecodeLooped(const WadyHeader& header, const uint8_t* codes, WadyCursor* cursor, int16_t* out,
                        size_t frames, bool silentAfterEnd = false);
