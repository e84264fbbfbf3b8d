// WADY encoding: closed-loop choice of the nearest code per sample (the encoder tracks the
// decoder's own predictor, so errors never accumulate), with the scale chosen by trial.
#include "wady_encoder.h"

#include "output_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

#include "sound/wady.h"

namespace {

// The delta magnitudes times one scale, ascending (the table's first 64 entries).
struct ScaledTable {
  // Scaled once per encodeRange call, so that nearestCode can search plain ints. A 16-bit entry
  // times 255 stays far inside the int range.
  int values[64];
  explicit ScaledTable(int scale) {
    const int16_t* t = wadyDeltaTable();
    for (int k = 0; k < 64; ++k) values[k] = t[k] * scale;
  }
};

// The code nearest to x from predictor p, and the value it decodes to.
inline uint8_t nearestCode(int x, int p, const ScaledTable& table, int* decoded) {
  const int diff = x - p;
  const int magnitude = diff < 0 ? -diff : diff;
  // upper_bound finds the first delta greater than the magnitude, so the nearest one is at k or k
  // - 1. The next line steps down when k is past the end or the lower delta is at least as near:
  // between deltas 4 and 10, a magnitude of 7 is 3 from both and takes 4.
  int k = (int)(std::upper_bound(table.values, table.values + 64, magnitude) - table.values);
  if (k == 64 || (k > 0 && magnitude - table.values[k - 1] <= table.values[k] - magnitude)) --k;
  // Never let the predictor wrap around the 16-bit range: step back to a smaller delta.
  int value = diff < 0 ? p - table.values[k] : p + table.values[k];
  // From predictor 32000 a delta of 1000 would reach 33000, so smaller deltas are tried until the
  // result is at most 32767 or k is 0.
  while (k > 0 && (value > 32767 || value < -32768)) {
    --k;
    value = diff < 0 ? p - table.values[k] : p + table.values[k];
  }
  // Codes 1 to 63 add a delta and 65 to 127 subtract one. Entry 0 is coded as 0 for either sign,
  // so 64 is not produced.
  uint8_t code = (uint8_t)(diff < 0 && k > 0 ? 64 + k : k);
  // An absolute code (multiples of 512) wins after a jump the deltas cannot follow.
  int a = (int)std::lround(x / 512.0);
  // 32767 / 512 rounds to 64, which does not fit in seven signed bits; the clamp makes it 63, that
  // is 32256.
  a = std::clamp(a, -64, 63);
  if (std::abs(a * 512 - x) < std::abs(value - x)) {
    value = a * 512;
    // The low seven bits hold a in two's complement: -3 becomes 125, so the code is 253. On a tie
    // the delta code is kept.
    code = (uint8_t)(128 + (a & 0x7F));
  }
  *decoded = value;
  return code;
}

// Encodes frames [begin, end) of interleaved samples; codes (if given) receive one byte per
// sample; predictors carry the state. Returns the sum of squared errors.
double encodeRange(const int16_t* samples, size_t begin, size_t end, int channels, int scale, uint8_t* codes,
                   int* predictors) {
  const ScaledTable table(scale);
  double error = 0;
  for (size_t f = begin; f < end; ++f)
    for (int c = 0; c < channels; ++c) {
      size_t i = f * channels + c;
      int decoded;
      uint8_t code = nearestCode(samples[i], predictors[c], table, &decoded);
      // The index counts from the start of the sound, not from begin, so codes must point at the
      // code of frame 0 even when a later range is encoded.
      if (codes) codes[i] = code;
      predictors[c] = decoded;
      double e = (double)samples[i] - decoded;
      error += e * e;
    }
  return error;
}

// Error of a scale over a spread of short blocks of a long sound, each started in tune.
double sampledError(const WavSound& s, size_t frames, int scale) {
  const size_t kBlocks = 48, kBlock = 1024;
  double error = 0;
  for (size_t b = 0; b < kBlocks; ++b) {
    // Spreads the block starts evenly and keeps the last block inside the sound: 100000 frames
    // give a step of 2105 and a last start of 98935. The sound must have at least kBlock frames,
    // or the unsigned subtraction wraps.
    size_t start = (frames - kBlock) / (kBlocks - 1) * b;
    int predictors[2] = {0, 0};
    // The true sample before the block stands in for the decoded value a full encode would have
    // reached. A block at frame 0 keeps the zero predictors that a full encode starts with.
    for (int c = 0; c < s.channels && start > 0; ++c) predictors[c] = s.samples[(start - 1) * s.channels + c];
    error += encodeRange(s.samples.data(), start, start + kBlock, s.channels, scale, nullptr, predictors);
  }
  return error;
}

// The error of each scale, the scales shared out over the machine's cores.
template <typename ErrorOf>
std::vector<double> errorsOf(const std::vector<int>& scales, ErrorOf errorOf) {
  std::vector<double> errors(scales.size());
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
  std::vector<std::thread> pool;
  for (size_t w = 0; w < workers; ++w)
    pool.emplace_back([&, w] {
      // Worker w takes entries w, w + workers and so on. No two threads write the same element and
      // the vector is not resized, so no lock is needed; errorOf must tolerate being called from
      // several threads at once.
      for (size_t k = w; k < scales.size(); k += workers) errors[k] = errorOf(scales[k]);
    });
  for (std::thread& t : pool) t.join();
  return errors;
}

}  // namespace

double signalToNoise(const int16_t* original, const int16_t* decoded, size_t count) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < count; ++i) {
    double x = original[i], e = (double)original[i] - decoded[i];
    signal += x * x;
    noise += e * e;
  }
  // Tested before the signal, so silence that decodes exactly gives plus infinity. Otherwise a
  // signal power 100 times the noise gives 20 dB.
  if (noise == 0) return std::numeric_limits<double>::infinity();
  if (signal == 0) return -std::numeric_limits<double>::infinity();
  return 10 * std::log10(signal / noise);
}

int encodeWady(const WavSound& sound, size_t loopStartFrame, size_t loopEndFrame, std::vector<uint8_t>* out,
               WadyEncodeResult* result, std::string* error) {
  const int ch = sound.channels;
  // The channel check comes first because the division below and the two-element predictor arrays
  // depend on it.
  if ((ch != 1 && ch != 2) || sound.sampleRate == 0) {
    if (error) *error = "only mono and stereo sounds with a sample rate can be encoded";
    return 1;
  }
  const size_t frames = sound.samples.size() / ch;
  // The header stores the length and loop positions as 32-bit sample counts, so the total over
  // both channels must fit.
  if ((uint64_t)frames * ch > 0xFFFFFFFFu) {
    if (error) *error = "the sound is too long for one entry";
    return 1;
  }
  if (loopEndFrame != 0 && (loopStartFrame >= loopEndFrame || loopEndFrame > frames)) {
    if (error) *error = "the loop must satisfy START < END <= the number of frames";
    return 1;
  }

  // Every scale is tried on the whole sound when that is quick; on a long one the best few by a
  // sampled estimate are tried on the whole.
  std::vector<int> trials;
  auto wholeError = [&](int s) {
    int predictors[2] = {0, 0};
    return encodeRange(sound.samples.data(), 0, frames, ch, s, nullptr, predictors);
  };
  // The product is the number of samples encoded over all 255 scales. A mono sound of up to 117647
  // frames is tried in full; the second test keeps sounds shorter than the 48 blocks of 1024 away
  // from sampledError.
  if ((double)frames * ch * 255 <= 3e7 || frames < 48 * 1024) {
    for (int s = 1; s <= 255; ++s) trials.push_back(s);
  } else {
    std::vector<int> all;
    for (int s = 1; s <= 255; ++s) all.push_back(s);
    std::vector<double> estimate = errorsOf(all, [&](int s) { return sampledError(sound, frames, s); });
    std::vector<std::pair<double, int>> ranked;
    for (size_t k = 0; k < all.size(); ++k) ranked.push_back({estimate[k], all[k]});
    // Pairs sort by error first and then by scale, so equal estimates favour the smaller scale.
    std::sort(ranked.begin(), ranked.end());
    for (size_t k = 0; k < 4; ++k) trials.push_back(ranked[k].second);
  }
  std::vector<double> errors = errorsOf(trials, wholeError);
  int bestScale = trials[0];
  double bestError = errors[0];
  // The strict comparison keeps the earlier trial on a tie.
  for (size_t k = 1; k < trials.size(); ++k)
    if (errors[k] < bestError) {
      bestError = errors[k];
      bestScale = trials[k];
    }

  WadyHeader h;
  h.scale = bestScale;
  h.channels = ch;
  h.sampleRate = sound.sampleRate;
  h.dataLength = (uint32_t)(frames * ch);
  // Loop positions are stored in samples, not frames: frame 1000 of a stereo sound is stored as
  // 2000. Without a loop both fields are 0.
  h.loopStart = (uint32_t)(loopEndFrame ? loopStartFrame * ch : 0);
  h.loopEnd = (uint32_t)(loopEndFrame * ch);
  h.formatTag = 1;
  h.formatChannels = ch;
  h.formatRate = sound.sampleRate;
  // These fields describe 16-bit PCM, not the one-byte codes: 44100 Hz stereo gives 176400 bytes
  // per second.
  h.bytesPerSecond = sound.sampleRate * 2 * ch;
  h.blockAlign = 2 * ch;
  h.bitsPerSample = 16;

  out->assign(kWadyHeaderSize + h.dataLength, 0);
  uint8_t* codes = out->data() + kWadyHeaderSize;
  // The predictors reached at the loop start are what a wrap must restart with.
  int predictors[2] = {0, 0};
  const size_t loopAt = h.loopStart / ch;
  // Encoding stops at the loop start to record the predictors, then goes on from the same state,
  // so the codes equal those of a single pass. Without a loop this call covers no frames and zeros
  // are stored.
  encodeRange(sound.samples.data(), 0, loopAt, ch, bestScale, codes, predictors);
  h.loopLeft = (int16_t)predictors[0];
  h.loopRight = (int16_t)predictors[1];
  encodeRange(sound.samples.data(), loopAt, frames, ch, bestScale, codes, predictors);
  writeWadyHeader(h, out->data());

  if (result) {
    WavSound decoded;
    // The ratio is measured by decoding the finished entry, so it reflects what the decoder makes
    // of the bytes just written.
    decodeWadyEntry(out->data(), out->size(), &decoded);
    result->scale = bestScale;
    result->snr = signalToNoise(sound.samples.data(), decoded.samples.data(), sound.samples.size());
  }
  return 0;
}

int decodeWadyEntry(const uint8_t* data, size_t size, WavSound* sound) {
  WadyHeader h;
  // A refused header returns before sound is touched, so the caller's sound keeps its old content.
  if (readWadyHeader(data, size, &h)) return 1;
  const size_t frames = h.dataLength / h.channels;
  sound->channels = h.channels;
  sound->sampleRate = h.sampleRate;
  sound->samples.assign(frames * h.channels, 0);
  int16_t predictors[2] = {0, 0};
  wadyDecode(data + kWadyHeaderSize, sound->samples.data(), frames, h.channels, h.scale, predictors);
  return 0;
}

namespace {


bool parseCount(const char* text, size_t* value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  // The end pointer rejects text such as "12a". strtoull would turn "-1" into a huge number, so a
  // leading minus is refused.
  if (*end != 0 || text[0] == '-') return false;
  *value = (size_t)v;
  return true;
}

const char* kWadyUsage =
    "usage: zoltkit wady encode IN.wav OUT [--loop START END]\n"
    "       zoltkit wady decode IN OUT.wav\n";

int encodeCommand(int argc, const char* const* argv) {
  size_t loopStart = 0, loopEnd = 0;
  if (argc == 6 && std::strcmp(argv[3], "--loop") == 0) {
    // encodeWady takes an end of 0 to mean no loop, so a 0 typed here is refused instead of
    // silently dropping the loop. The check against the sound's length has to wait until the file
    // is parsed.
    if (!parseCount(argv[4], &loopStart) || !parseCount(argv[5], &loopEnd) || loopEnd == 0) {
      std::fprintf(stderr, "zoltkit: --loop takes two frame numbers START END with END > 0\n");
      return 2;
    }
  } else if (argc != 3) {
    std::fputs(kWadyUsage, stderr);
    return 2;
  }
  std::vector<uint8_t> bytes;
  WavSound sound;
  std::string why;
  if (readInputFile(argv[1], bytes)) {
    std::fprintf(stderr, "zoltkit: %s: cannot read\n", argv[1]);
    return 1;
  }
  if (parseWav(bytes.data(), bytes.size(), &sound, &why)) {
    std::fprintf(stderr, "zoltkit: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  std::vector<uint8_t> entry;
  WadyEncodeResult result;
  if (encodeWady(sound, loopStart, loopEnd, &entry, &result, &why)) {
    std::fprintf(stderr, "zoltkit: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  std::string writeError;
  if (writeOutputFile(argv[2], entry, writeError)) {
    std::fprintf(stderr, "zoltkit: %s\n", writeError.c_str());
    return 1;
  }
  const size_t frames = sound.samples.size() / sound.channels;
  std::printf("%s: %s, %u Hz, %zu frames, scale %d, SNR %.1f dB", argv[1], sound.channels == 1 ? "mono" : "stereo",
              sound.sampleRate, frames, result.scale, result.snr);
  if (loopEnd) std::printf(", loop %zu to %zu", loopStart, loopEnd);
  std::printf("\n");
  return 0;
}

int decodeCommand(const char* in, const char* outPath) {
  std::vector<uint8_t> bytes;
  if (readInputFile(in, bytes)) {
    std::fprintf(stderr, "zoltkit: %s: cannot read\n", in);
    return 1;
  }
  WavSound sound;
  WadyHeader h;
  // The header is read separately because WavSound carries neither the scale nor the loop that the
  // report below prints.
  if (readWadyHeader(bytes.data(), bytes.size(), &h) || decodeWadyEntry(bytes.data(), bytes.size(), &sound)) {
    std::fprintf(stderr, "zoltkit: %s: not a valid WADY entry\n", in);
    return 1;
  }
  std::string writeError;
  if (writeOutputFile(outPath, buildWav(sound), writeError)) {
    std::fprintf(stderr, "zoltkit: %s\n", writeError.c_str());
    return 1;
  }
  // Header positions count samples; dividing by the channels turns them back into frames.
  std::printf("%s: %s, %u Hz, %zu frames, scale %d, loop %zu to %zu\n", in, h.channels == 1 ? "mono" : "stereo",
              h.sampleRate, sound.samples.size() / h.channels, h.scale, (size_t)h.loopStart / h.channels,
              wadyPlayEnd(h) / h.channels);
  return 0;
}

}  // namespace

int wadyCommand(int argc, const char* const* argv) {
  // Any argument count goes through, because encodeCommand tells its two forms apart and prints
  // the usage itself.
  if (argc >= 1 && std::strcmp(argv[0], "encode") == 0) return encodeCommand(argc, argv);
  if (argc == 3 && std::strcmp(argv[0], "decode") == 0) return decodeCommand(argv[1], argv[2]);
  std::fputs(kWadyUsage, stderr);
  return 2;
}
