// The WADY header reader and decoders on arbitrary bytes: the whole data and a looped stream
// that wraps several times must decode without touching memory outside the entry. The same
// bytes also go through the kit's WAV reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/wady.h"
#include "wady_encoder.h"
#include "wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavSound whole;
  parseWav(data, size, &whole, nullptr);
  decodeWadyEntry(data, size, &whole);
  WadyHeader h;
  if (readWadyHeader(data, size, &h) != 0) return 0;
  WadyCursor cursor;
  std::vector<int16_t> out(2 * 4096);
  const size_t frames = 1 + (h.dataLength / h.channels) * 3 % 4096;
  for (int pass = 0; pass < 3; ++pass)
    wadyDecodeLooped(h, data + kWadyHeaderSize, &cursor, out.data(), frames, pass == 2);
  return 0;
}
