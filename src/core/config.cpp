/*
 * Resolves the game folder, then loads the configuration file into gConfig and decodes its fields
 * from fixed byte offsets. readConfiguration starts from defaults on each call, so nothing carries
 * over from an earlier one. userSettingsKey uses the registry key decoded there, so it needs a
 * successful read first.
 */
#include "core/config.h"

#include <cstring>

#include "platform/platform.h"

GameConfig gConfig;

const char* const kDeveloperKey = "Software\\Brindlewax";
const char* const kDeveloperSection = "ZOLT";

// Stops at the first zero byte or at width, so a field that fills its width needs no terminator.
static std::string text(const uint8_t* raw, int offset, int width) {
  const char* p = reinterpret_cast<const char*>(raw + offset);
  size_t n = 0;
  while ((int)n < width && p[n]) ++n;
  return std::string(p, n);
}

// Low byte first and signed: the bytes FF FF give -1, not 65535.
static int int16At(const uint8_t* raw, int offset) {
  return (int16_t)(raw[offset] | (raw[offset + 1] << 8));
}

std::string userSettingsKey() { return "Software\\" + gConfig.registryKey; }

int readConfiguration(const std::string& gameFolder) {
  gConfig = GameConfig();
  std::string folder = gameFolder;
  if (folder.empty()) {
    // The default game folder is the built-in name under the start folder, when present.
    const std::string automatic = "\x8e\xa9\x93\xae";  // "自動"
    const std::string builtIn = "\x83\x67\x83\x8f\x83\x8a\x83\x47\x83\x8b";  // "トワリエル"
    std::string choice = platSettingsGetText(kDeveloperKey, kDeveloperSection, "GAME_SET_DIR", automatic);
    std::string name = choice == automatic ? builtIn : choice;
    platSetGameFolder(".");
    folder = !name.empty() && platFolderExists(name) ? platDiskPath(name) : ".";
  }
  platSetGameFolder(folder);
  gConfig.gameFolder = folder;

  std::string data;
  if (platReadFile("_CONFIG.ZLT", data) != 0) return 1;
  // Capped at the size of raw; after a shorter file the remaining bytes keep the zeros set by the
  // reset above.
  std::memcpy(gConfig.raw, data.data(), data.size() < 4096 ? data.size() : 4096);
  const uint8_t* raw = gConfig.raw;

  gConfig.gameName = text(raw, 0, 64);
  gConfig.gameTitle = text(raw, 64, 64);
  gConfig.registryKey = text(raw, 128, 32);
  gConfig.registrySection = text(raw, 160, 32);
  gConfig.screenWidth = int16At(raw, 512);
  gConfig.screenHeight = int16At(raw, 514);
  static const int sizes[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
  // An index from 0 to 3 overrides the stored size: 2 gives 1024x768. A larger one keeps it.
  if (raw[520] <= 3) {
    gConfig.screenWidth = sizes[raw[520]][0];
    gConfig.screenHeight = sizes[raw[520]][1];
  }
  if (gConfig.screenWidth <= 0 || gConfig.screenHeight <= 0) {
    gConfig.screenWidth = 640;
    gConfig.screenHeight = 480;
  }
  gConfig.windowSizing = raw[527];
  for (int i = 0; i < 6; ++i) gConfig.keyDisable[i] = raw[1856 + i];
  if (gConfig.registryKey.empty()) gConfig.registryKey = gConfig.gameName;
  if (gConfig.registrySection.empty()) gConfig.registrySection = gConfig.gameTitle;
  return 0;
}
