// The game configuration: "_CONFIG.ZLT" (4096 bytes, little-endian) and the settings read at start.
#pragma once

#include <cstdint>
#include <string>

// The ranges of the sizes and counts the layout can use (docs/game-source.md lists them all): a
// value of the file or of the settings outside its range is read as the nearest end.
constexpr int kMinMessageFontSize = 8, kMaxMessageFontSize = 64;     // message font, byte 518 + FONT_ADJ
constexpr int kMaxFontYAdjust = 32;                    // FONT_Y_ADJ, either way
constexpr int kMinScreenSide = 16, kMaxScreenSide = 4096;  // the game screen
constexpr int kMaxFullScreenSide = 16384;              // FS_X, FS_Y
// GOBACK_PAGES: the default, and the most (past 300 pages the backlog lets the oldest go).
constexpr int kDefaultGoBackPages = 100, kMaxGoBackPages = 300;

struct ConfigPart {
  int x = 0, y = 0, width = 0, height = 0;
  bool present = false;
};

struct GameConfig {
  uint8_t raw[4096] = {};        // the file as read, zero past its end
  int values[262] = {};          // configuration values [0] .. [261]
  ConfigPart parts[300];         // the configuration part table

  std::string gameName, gameTitle, registryKey, registrySection;  // CP932
  std::string defaultNames[4];
  int musicLoopMs[32] = {};
  int screenWidth = 640, screenHeight = 480;
  int fontChoice = 0, allowMeiryo = 0, fontSizeBase = 0;
  int windowSizing = 0;          // 0 resizable, 1 fixed, 2 may grow only
  int rubySize = 10, rubyOffset = 7;
  int faceXMode = 0, faceYMode = 0, faceBaseX = 0, faceBaseY = 0, faceTextShift = 0;
  int sideMenuRightClick = 0, muteOnValue = 0, heartOption = 0, slotVolumeScheme = 0, windowValue = 0;
  int windowButtonValue = 0, loopUsesSeVolume = 0;
  int positionsInPercent = 0;
  int standingPositions[15] = {};  // in pixels (percentages converted)
  bool standingSupplied = false;   // any of the 15 values is non-zero
  uint32_t textColours[8] = {};    // RGB as in the file
  uint8_t keyDisable[6] = {};      // W, S/L, A, R, Up/Down, PageUp/PageDown
  int userDefaults[16] = {};       // bytes 1568..1583
  int voiceVolumes[16] = {};       // per voice character, 0 read as 256
  int configScreenValues[6] = {};
  int heartPicture = -1;           // the built-in heart picture when the option is on

  // User settings (the game's key) and what follows from them.
  int screenModeSetting = 0;       // CFG_SCR
  int soundGlobal = 0, fullScreenWidth = 0, fullScreenHeight = 0, fontPrimitive = 0;
  std::string names[4];
  int movieType = 0, animSafe = 3, animType = 1;
  std::string fontName;
  int fontBold = 0, fontAdjust = 0, fontYAdjust = 0;
  int selfVoicing = 0;             // SELF_VOICING: the text is read aloud (sound/speech.h)
  int fontSize = 0;                // byte 518 + FONT_ADJ, within kMinMessageFontSize..kMaxMessageFontSize
                                   // (fontAdjust is then what was added)
  bool namesChanged = false;
  // GOBACK_PAGES: how many of the latest pages scene replay can go back to (0..300, 0 none).
  int goBackPages = kDefaultGoBackPages;

  std::string gameFolder;          // UTF-8 disk path
};

extern GameConfig gConfig;

// Reads "_CONFIG.ZLT" from the game folder and the settings; 0 success, 1 when the file cannot
// be opened. gameFolder: the folder given on the command line ("" for the default rule).
int readConfiguration(const std::string& gameFolder);
// Fills gConfig from the 4096 file bytes (no settings, no folder).
void parseConfiguration(const uint8_t* raw);
// Sets the settings variables that take their defaults from the configuration (G46..G48, G54..G58,
// G63, G65..G67, G69).
void applySettingDefaults();
// The key and section under which the game's user settings live.
std::string userSettingsKey();
// The developer settings key and section.
extern const char* const kDeveloperKey;
extern const char* const kDeveloperSection;
