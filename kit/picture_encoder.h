// Encoder of the engine's picture format, and the "zoltkit picture" command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Compresses data into the LZ token stream the engine's decoder reads (optimal parse over
// hash-chain matches). Never fails; the result expands to exactly the input.
void compressPictureLz(const uint8_t* data, size_t size, std::vector<uint8_t>* out);
// Run-length stage: runs of 1- to 4-byte elements, literals otherwise.
void compressPictureRuns(const uint8_t* data, size_t size, std::vector<uint8_t>* out);
// Delta stage: each byte minus the byte four positions before it (the first pixel kept).
void applyPictureDelta(const uint8_t* data, size_t size, std::vector<uint8_t>* out);

// Encodes width x height B, G, R, A pixels into a whole entry (header and data), trying the
// run-length and delta stages and keeping the smallest result; 0 success, 1 bad size.
// flagsUsed (optional) receives the header flags chosen.
int encodePicture(const uint8_t* bgra, int width, int height, std::vector<uint8_t>* out, int* flagsUsed = nullptr);

// zoltkit picture encode IN.png OUT | picture decode IN OUT.png; args start after "picture".
int pictureCommand(int argc, const char* const* argv);
