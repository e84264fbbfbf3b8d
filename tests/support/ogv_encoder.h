// A small Ogg Theora writer for tests: solid colour frames and a sine tone, made at test time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OgvSpec {
  int width = 64, height = 48;          // picture size
  int picX = 0, picY = 0;               // where the picture sits in its (16-aligned) frame
  int fpsNumerator = 10, fpsDenominator = 1;
  int pixelFormat = 0;                  // 0 4:2:0, 2 4:2:2, 3 4:4:4 (the Theora numbers)
  int colourSpace = 1;                  // 1 Rec. 470 M, 2 Rec. 470 BG
  std::vector<uint32_t> frames;         // one 0xRRGGBB colour per frame
  bool pattern = false;                 // a moving pattern with noise instead (for timing)
  double toneHz = 0;                    // 0: no sound stream
  double toneSeconds = 0;               // length of the tone
  int toneAmplitude = 8000;             // peak of the 16-bit tone
};

// The movie's bytes; "" when the encoder refused the settings.
std::string encodeOgv(const OgvSpec& spec);

// Rec. 601 video-range Y, Cb, Cr of a colour, as the writer stores it.
void rgbToYcbcr(uint32_t rgb, int* y, int* cb, int* cr);
