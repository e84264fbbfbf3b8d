// RIFF WAVE reading and writing for the kit's music encoder.
#include "wav_file.h"

#include <cstring>

namespace {

// The top byte is cast before the shift, since 128 or more shifted by 24 would not fit in an int.
uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
// Gives 0 to 65535; callers reading samples cast to int16_t to get the sign back.
int get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back((uint8_t)(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, int x) {
  v.push_back((uint8_t)x);
  v.push_back((uint8_t)(x >> 8));
}

int fail(std::string* error, const char* why) {
  if (error) *error = why;
  return 1;
}

}  // namespace

int parseWav(const uint8_t* data, size_t size, WavSound* sound, std::string* error) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF WAVE file");
  bool haveFormat = false;
  int channels = 0, bits = 0;
  uint32_t rate = 0;
  size_t pos = 12;
  // pos does not pass size, so the subtraction cannot wrap. Fewer than 8 bytes left cannot hold a
  // chunk header and end the walk.
  while (size - pos >= 8) {
    const uint8_t* chunk = data + pos;
    uint32_t length = get32(chunk + 4);
    pos += 8;
    // Compares with the bytes that remain instead of adding to pos, so a huge length cannot
    // overflow the check.
    if (length > size - pos) return fail(error, "a chunk runs past the end of the file");
    const uint8_t* body = data + pos;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) return fail(error, "the format chunk is too short");
      int tag = get16(body);
      // WAVE_FORMAT_EXTENSIBLE carries the real tag in the first two bytes of its sub-format.
      if (tag == 0xFFFE && length >= 40) tag = get16(body + 24);
      if (tag != 1) return fail(error, "only PCM is supported");
      channels = get16(body + 2);
      rate = get32(body + 4);
      bits = get16(body + 14);
      if (bits != 16) return fail(error, "only 16-bit samples are supported");
      if (channels != 1 && channels != 2) return fail(error, "only mono and stereo are supported");
      if (rate == 0) return fail(error, "the sample rate is 0");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The frame size needs the channel count, which would still be 0 here and be divided by.
      if (!haveFormat) return fail(error, "the data chunk comes before the format chunk");
      // Ten bytes of stereo data make 2 frames of 4 bytes and the last 2 bytes are dropped. sound
      // is first written after this point, so a failed parse leaves it unchanged.
      size_t frames = length / (2 * (size_t)channels);
      sound->channels = channels;
      sound->sampleRate = rate;
      sound->samples.resize(frames * channels);
      for (size_t i = 0; i < sound->samples.size(); ++i) sound->samples[i] = (int16_t)get16(body + 2 * i);
      return 0;
    }
    // Chunks are padded to an even length.
    size_t advance = (size_t)length + (length & 1);
    if (advance > size - pos) break;
    pos += advance;
  }
  return fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

std::vector<uint8_t> buildWav(const WavSound& sound) {
  std::vector<uint8_t> v;
  const uint32_t dataBytes = (uint32_t)(sound.samples.size() * 2);
  const int blockAlign = 2 * sound.channels;
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk header make 36.
  put32(v, 36 + dataBytes);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(v, 16);
  put16(v, 1);
  put16(v, sound.channels);
  put32(v, sound.sampleRate);
  put32(v, sound.sampleRate * blockAlign);
  put16(v, blockAlign);
  put16(v, 16);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  put32(v, dataBytes);
  for (int16_t s : sound.samples) put16(v, (uint16_t)s);
  return v;
}
