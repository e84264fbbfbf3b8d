// Encoder of WADY music entries, and the "zoltkit wady" command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wav_file.h"

struct WadyEncodeResult {
  int scale = 0;
  double snr = 0;  // dB of the decoded entry against the input; infinity when exact
};

// Encodes a 16-bit sound into a whole WADY entry with the scale of least error. With
// loopEndFrame > 0 the entry loops from loopStartFrame to loopEndFrame (frames, end excluded);
// the predictors at the loop start are stored so the loop plays back exactly as the first pass.
// 0 success, 1 with a reason in error.
int encodeWady(const WavSound& sound, size_t loopStartFrame, size_t loopEndFrame, std::vector<uint8_t>* out,
               WadyEncodeResult* result, std::string* error);
// Decodes a whole entry (all its data, from zero predictors) back into a sound; 0 success.
int decodeWadyEntry(const uint8_t* data, size_t size, WavSound* sound);
// Signal-to-noise ratio of decoded against original in dB (infinity when equal).
double signalToNoise(const int16_t* original, const int16_t* decoded, size_t count);

// zoltkit wady encode IN.wav OUT [--loop START END] | wady decode IN OUT.wav; args after "wady".
int wadyCommand(int argc, const char* const* argv);
