// The game configuration: "_CONFIG.ZLT" and the settings read at start.
#pragma once

#include <cstdint>
#include <string>

struct GameConfig {
  uint8_t raw[4096] = {};        // the file as read, zero past its end
  std::string gameName, gameTitle, registryKey, registrySection;  // CP932
  int screenWidth = 640, screenHeight = 480;
  int windowSizing = 0;          // 0 resizable, 1 fixed, 2 may grow only
  uint8_t keyDisable[6] = {};    // W, S/L, A, R, Up/Down, PageUp/PageDown
  std::string gameFolder;        // UTF-8 disk path
};

extern GameConfig gConfig;

// Reads "_CONFIG.ZLT" from the game folder and the settings; 0 success, 1 when the file
// cannot be opened. gameFolder: the folder given on the command line ("" for the default rule).
int readConfiguration(const std::string& gameFolder);
// The key and section under which the game's user settings live.
std::string userSettingsKey();
// The developer settings key and section.
extern const char* const kDeveloperKey;
extern const char* const kDeveloperSection;
