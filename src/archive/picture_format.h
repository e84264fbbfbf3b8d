// The engine's own compressed picture format: a 16-byte header, then LZ data, optionally followed
// by a run-length stage and a per-channel delta stage. Decodes to 32-bit B, G, R, A pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kPictureHeaderSize = 16;
constexpr int kPictureRunLength = 0x40;  // flags: a run-length stage follows the LZ stage
constexpr int kPictureDelta = 0x80;      // flags: per-channel delta stage last
constexpr int kPictureMaxSide = 16384;   // larger pictures are refused (the platform's limit)

struct PictureHeader {
  int flags = 0;
  int bytesPerPixel = 0;
  uint32_t packedSize = 0;  // bytes of LZ data after the header
  uint32_t lzSize = 0;      // LZ output size when the run-length stage is used
  int width = 0;
  int height = 0;
};

// Reads the header fields; 1 when fewer than 16 bytes are given.
int readPictureHeader(const uint8_t* data, size_t size, PictureHeader* header);
// Writes the 16-byte header (the two unread leading bytes as zero) into out[0..15].
void writePictureHeader(const PictureHeader& header, uint8_t* out);

// Decodes a whole entry into raw B, G, R, A rows (width * height * 4 bytes); 0 success, 1 when the
// data is truncated, inconsistent or points outside its buffers (nothing is read or written there).
int decodePictureBytes(const uint8_t* data, size_t size, PictureHeader* header, std::vector<uint8_t>* raw);
// Decodes an entry into a new 32-bit picture; the picture handle, or -1 when the data is bad.
int decodePicture(const uint8_t* data, size_t size);

// Single stages, for the encoder's own checks. Each fills exactly outSize bytes; 0 success,
// 1 when the input ends early or a token points before the start of the output.
int expandPictureLz(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);
int expandPictureRuns(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);
// Undoes the delta stage in place: each byte adds the decoded byte four positions before it.
void undoPictureDelta(uint8_t* data, size_t size);
// A loose picture file (engine path: a picture folder or its platform archive) through the
// platform loader, as a new 32-bit picture; -1 when it cannot be read or loaded.
int loadPngFile(const std::string& enginePath);
