/*
 * Decides from a voice's name whether it is filtered and how loud it plays, and loads its file at
 * the set rate. Names are matched against the character names in the raw configuration or the 32
 * rows of gVoices.filters; a row's index also picks its filter bit and volume slider.
 */
#include "sound/voices.h"

#include <algorithm>
#include <cstdio>

#include "archive/archives.h"
#include "archive/resource_lookup.h"
#include "base/config.h"
#include "base/setting_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "platform/platform.h"

VoiceLookup gVoices;

std::string voiceCharacterName(int k) {
  if (k < 0 || k >= 16) return "";
  const char* p = reinterpret_cast<const char*>(gConfig.raw + 1024 + 12 * k);
  // A four-byte name may have no terminator, so the scan stops at four.
  size_t n = 0;
  while (n < 4 && p[n] != 0) ++n;
  return std::string(p, n);
}

bool voiceFiltered(const std::string& name) {
  uint32_t bits = (uint32_t)settingVar(kSetVoiceRowsOff);
  for (int i = 0; i < 32; ++i, bits >>= 1) {
    if (!(bits & 1)) continue;
    const std::string& row = gVoices.filters[i].name;
    if (row.empty()) continue;
    bool match = gVoices.filterMatch != 0 ? name.compare(0, row.size(), row) == 0 : name.find(row) != std::string::npos;
    if (match) return true;
  }
  return false;
}

// The voice rows' sliders (0..255), whatever was stored.
static int rowVolume(int row) { return std::clamp(settingVar(kSetVoiceRowVolumes + row), 0, 255); }

// Character names come first and combine two values, so a volume of 200 with the slider at 51
// gives 40; filter rows give a slider alone, and 256 means nothing matched.
int voiceFactor(const std::string& name) {
  std::string upper = upperCaseText(name);
  for (int k = 0; k < 16; ++k) {
    std::string character = upperCaseText(voiceCharacterName(k));
    if (character.empty()) break;
    if (upper.find(character) != std::string::npos) return gConfig.voiceVolumes[k] * rowVolume(k) / 255;
  }
  for (int i = 0; i < 32; ++i) {
    const VoiceFilter& row = gVoices.filters[i];
    if (row.name.empty() || upper.find(upperCaseText(row.name)) == std::string::npos) continue;
    if (row.slider != -1) return rowVolume(i);
    int link = row.link >= 0 && row.link < 32 ? row.link : 0;
    return rowVolume(link);
  }
  return 256;
}

// The halving is in integers: 1 still gives 1.0, and 255 gives 128 / 255, about half.
double voiceRateFactor(int setting) {
  if (setting == 0) return 1.0;
  return (255 - setting / 2) / 255.0;
}

int loadVoice(const std::string& name) {
  gVoices.skipped = false;
  std::string extracted = extractAdditionMedia(name, 0);
  platSetSoundRateFactor(voiceRateFactor(settingVar(kSetVoiceRate)));
  if (!extracted.empty()) return platSoundLoad(extracted);
  if (!platResourceNameSafe(name)) return -1;
  for (int k = 9; k >= 0; --k) {
    if (!gArchives.voiceExists[k]) continue;
    int handle = platSoundLoad(gArchives.voiceFolders[k] + name + ".ogg");
    if (handle < 0) continue;
    // Setting skipped tells this -1 from a voice that was not found; folder 0 is then not tried.
    if (k == 1 && settingVar(kSetSecondVoicesOff) != 0) {
      platSoundRelease(handle);
      gVoices.skipped = true;
      return -1;
    }
    return handle;
  }
  return -1;
}
