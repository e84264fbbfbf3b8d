// 16-bit PCM WAV files, mono or stereo: the kit's reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WavSound {
  int channels = 0;
  uint32_t sampleRate = 0;
  std::vector<int16_t> samples;  // channels interleaved
};

// Parses a RIFF WAVE file of 16-bit PCM with 1 or 2 channels; 0 success, 1 with a reason in error.
// Chunk sizes are checked against the bytes given; a trailing partial frame is dropped.
int parseWav(const uint8_t* data, size_t size, WavSound* sound, std::string* error);
// The whole file of a sound: RIFF header, "fmt " and "data" chunks.
std::vector<uint8_t> buildWav(const WavSound& sound);
