// Streamed music: a WADY entry of the music archive decoded one second at a time into the
// mixer's four-second PCM ring, looping between the entry's loop start and loop end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct MusicStream {
  std::FILE* file = nullptr;  // the open music archive
  int buffer = -1;            // platform stream handle (the ring)
  bool open = false;
  int channels = 0, scale = 0;
  uint32_t sampleRate = 0;
  int bytesPerSecond = 0;     // B: bytes of 16-bit output per second
  int16_t predictors[2] = {0, 0};
  int16_t loopPredictors[2] = {0, 0};
  int64_t dataEnd = 0, loopStart = 0, readPos = 0;  // absolute file positions
  int nextQuarter = 0;
  int framesSinceStart = 0;
  bool shortSound = false;
  int fadeCounter = 0, fadeStep = 0;
  int state = 0;              // 0 none, 1 playing, 2 paused
  bool passedEnd = false;     // set on the first wrap to the loop start
  std::vector<uint8_t> source;  // coded bytes of one fill
  std::vector<int16_t> output;  // decoded samples of one fill
};

extern MusicStream gMusic;

// Start-up: notes whether the mixer is there (sets soundReady); 0 ready, 1 no sound.
int createStreamDevice();
// Plays the WADY entry at offset of the archive (engine path); silent on a missing file or a
// wrong magic.
void streamStart(const std::string& archivePath, int64_t offset);
// Per frame: the fade, then refills the quarters of the ring the play cursor has left.
void streamRefill();
// Stops and releases the ring and closes the file; state 0.
void streamStop();
// Stops the ring where it is (state 2) / plays it on in loop mode (state 1).
void streamPause();
void streamResume();
// Starts a fade-out that ends the stream after about 1000 / step frames.
void streamFade(int step);
// Applies the music volume (attenuation from the master and BGM volumes and the fade).
void streamVolume();
// The attenuation streamVolume sets, in hundredths of a decibel (9999 silence).
int streamAttenuation();
