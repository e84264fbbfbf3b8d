// Voice lookup: the voice filters the player switches off, the per-name volume factor, and
// where a voice file comes from (additions, then the numbered voice archives).
#pragma once

#include <string>

// One "FLT" row of the system definitions.
struct VoiceFilter {
  std::string name;        // CP932; empty rows match nothing
  int slider = -1;         // -1: no slider of its own, the row follows link
  int link = 0;            // the row whose volume it follows
  int y = 0;               // the row's y on the configuration screen
  int defaultVolume = 0;
};

struct VoiceLookup {
  VoiceFilter filters[32];
  int filterMatch = 0;          // non-zero: filter names match only at the start of a voice name
  bool skipped = false;         // the last voice was dropped (second archive switched off)
};

extern VoiceLookup gVoices;

// Character name k (0..15) of the configuration ("" past the list).
std::string voiceCharacterName(int k);
// True when a switched-off filter row matches the name.
bool voiceFiltered(const std::string& name);
// The per-name factor 0..256 (256 when no character or filter row names the voice).
int voiceFactor(const std::string& name);
// The playback-rate factor of the voice rate setting (G43): 1.0 for 0, else (255 - G43/2)/255.
double voiceRateFactor(int setting);
// Loads a voice (additions first, then the voice archives present at start-up from the highest
// number down); a platform sound handle or -1. Sets gVoices.skipped when the second archive is
// switched off.
int loadVoice(const std::string& name);
