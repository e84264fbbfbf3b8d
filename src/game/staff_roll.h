// The staff roll (game mode 7): the script's message lines scroll up the screen over one or two
// crossfading backgrounds, and the script runs one command whenever enough has scrolled.
#pragma once

#include <string>
#include <vector>

struct RollLine {
  int texture = -1;  // -1: an empty slot (or a blank line)
  int x = 0, y = 0, opacity = 0;
  bool used = false;
};

struct RollState {
  int centreX = 0, lineHeight = 0, threshold = 0;
  std::vector<RollLine> slots;
  int ring = 0;  // the slot the last line went to
  int accumulator = 0;
  bool fast = false, paused = false, ending = false;
  int fadeCounter = 0;
  int bgTexture[2] = {-1, -1};
  int bgOpacity[2] = {0, 0};
  int newer = 0;
  bool runsScript = false;
};

extern RollState gRoll;

// The frame driver runs one script step in game mode 7 while this is set.
bool rollRunsScript();
// Per-frame work of the staff roll (frame driver, game mode 7).
void rollFrame();
// Draws the roll (composer, game mode 7); changes nothing.
void drawRoll();
// Press on the staff roll: speeds it up when flag E999 is set.
bool rollClicked(int bits);
// Ends the roll with its fade; script mode returns when the fade is over.
void endRoll();
// Ends the roll at once (resetToScriptMode).
void abortRoll();
// Starts the staff roll (ROLLMODE); a line height of 0 or less is refused with a report.
void startRoll(int centreX, int speed, int lineHeight);
// A message line of the roll; the empty text leaves a blank line.
void addRollLine(const std::string& text);
// The roll's newer background (BG in game mode 7).
void setRollBackground(const std::string& name);
// The lines stop where they are (SLEEP in game mode 7); the backgrounds go on fading.
void pauseRoll(int ms);
// Drops every texture of the roll and its state (tests, engine reset).
void resetRoll();
