/*
 * Loads the game configuration file and the player's settings into the shared gConfig.
 * readConfiguration picks the game folder, copies the file into gConfig.raw and hands it to
 * parseConfiguration, which reads some fields at fixed offsets and fills the numbered values and
 * the part table by walking kConfigFields. The player's settings come afterwards, because their
 * key, section and several defaults are taken from the parsed file. Order matters inside the parse
 * too: the screen size must be settled before the percentages and limits that depend on it.
 */
#include "base/config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/config_fields.h"
#include "base/config_layout.h"
#include "base/setting_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "platform/platform.h"

GameConfig gConfig;

const char* const kDeveloperKey = "Software\\Brindlewax";
const char* const kDeveloperSection = "ZOLT";

namespace {

int numberAt(const uint8_t* raw, int offset, int type) { return (int)configReadNumber(raw, offset, type); }

// The configuration values [N] every field with an index fills, in table order.
void readValues(const uint8_t* raw, GameConfig& c) {
  for (int i = 0; i < kConfigFieldCount; ++i) {
    const ConfigField& f = kConfigFields[i];
    // Rows without a value number (parts, colours, bytes that parseConfiguration reads itself)
    // have configIndex -1 and are skipped here.
    if (f.configIndex < 0 || f.type == CONFIG_TEXT) continue;
    int index = f.configIndex;
    // index runs on through elements and the numbers inside them, so a rectangle row that starts
    // at 132 fills [132] to [135].
    for (int e = 0; e < f.count; ++e)
      for (int v = 0; v < f.values; ++v, ++index)
        if (index < 262) c.values[index] = numberAt(raw, configValueOffset(f, e, v), f.type);
  }
  c.values[kCfgPingPongCopy] = c.values[kCfgClickIconPingPong];    // one byte fills both
  c.values[kCfgSaveTimeFontSize] = c.values[kCfgSaveDateFontSize];
  // Turns the percentage into pixels in place: 90 on a 600-pixel screen becomes 540. It needs the
  // final screenHeight and a freshly read value, since a second pass would scale the pixels again.
  c.values[kCfgSpriteBaseLine] = c.values[kCfgSpriteBaseLine] * c.screenHeight / 100;
  if (c.values[kCfgSaveColumns] == 0) c.values[kCfgSaveColumns] = 2;
  if (c.values[kCfgSaveRows] == 0) c.values[kCfgSaveRows] = 5;
}

// The sizes and counts of the configuration values, each within what the layout can use (a size
// of the screen at most): a damaged or careless file cannot make a screen build pictures of
// gigabytes or loop for ever. docs/game-source.md has the same table.
void clampValues(GameConfig& c) {
  const int w = c.screenWidth, h = c.screenHeight;
  struct Range { int index, low, high; };
  const Range ranges[] = {
      {kCfgColumnWidth, 0, w},          {kCfgLineHeight, 0, h},
      {kCfgCharsPerLine, 0, 256},       {kCfgLinesPerPage, 0, 128},
      {kCfgTextAreaWidth, 0, w},        {kCfgTextAreaHeight, 0, h},
      {kCfgFullColumnWidth, 0, w},      {kCfgFullLineHeight, 0, h},
      {kCfgFullCharsPerLine, 0, 256},   {kCfgFullLinesPerPage, 0, 128},
      {kCfgFullTextAreaWidth, 0, w},    {kCfgFullTextAreaHeight, 0, h},
      {kCfgNamePictureWidth, 0, w},     {kCfgNamePictureHeight, 0, h},
      {kCfgClickIconFrames, 0, 64},     {kCfgBacklogAreaWidth, 0, w},
      {kCfgBacklogAreaHeight, 0, h},    {kCfgBacklogLineSpacing, 0, h},
      {kCfgBacklogEmptyLines, 0, 16},   {kCfgSaveThumbWidth, 0, w},
      {kCfgSaveThumbHeight, 0, h},      {kCfgSaveTitleFontSize, 0, kMaxMessageFontSize},
      {kCfgSaveDateFontSize, 0, kMaxMessageFontSize}, {kCfgSaveTimeFontSize, 0, kMaxMessageFontSize},
      {kCfgSaveColumns, 1, 16},         {kCfgSaveRows, 1, 16},
      {kCfgSavePageCount, 0, 100},
  };
  // std::clamp needs low <= high, which holds because parseConfiguration has already replaced a
  // screen side below kMinScreenSide. A negative size becomes the low end, and a column width of
  // 2000 on an 800-pixel screen becomes 800.
  for (const Range& r : ranges) c.values[r.index] = std::clamp(c.values[r.index], r.low, r.high);
}

// Whether part entry n is present, given its numbers.
bool partPresent(const uint8_t* raw, int n, const ConfigPart& p) {
  bool positive = p.x > 0 && p.y > 0 && p.width > 0 && p.height > 0;
  if (n <= 31 || (n >= 64 && n <= 88)) return positive;
  // The byte tested is the first of the part's prefix text, so an empty prefix hides the part even
  // when its rectangle is good.
  if (n >= 32 && n <= 47) return positive && raw[1024 + (n - 32) * 12] != 0;
  // Four parts share one group variable, stored just before their rectangles: part 53 is in group
  // 1, whose variable is at 1216 + 34 = 1250, and the group's first rectangle follows at 1252.
  if (n >= 48 && n <= 63) return positive && numberAt(raw, 1216 + ((n - 48) / 4) * 34, CONFIG_INT16) != 0;
  // Both parts hang on the x of part 231, at offset 1888, so they appear together. The test has to
  // stand before the 228 to 239 range, which includes them.
  if (n == 231 || n == 232) return numberAt(raw, 1888, CONFIG_INT16) != 0;
  if (n >= 228 && n <= 239) return p.x != 0;
  if (n == 275) return p.x > 0;
  return false;
}

void readParts(const uint8_t* raw, GameConfig& c) {
  for (int i = 0; i < kConfigFieldCount; ++i) {
    const ConfigField& f = kConfigFields[i];
    // Part numbers are spread over many rows with this same key, so the walk goes through the
    // whole table. A number that no row covers keeps the zeros and present = false of a fresh
    // GameConfig.
    if (std::strcmp(f.key, "part") != 0) continue;
    for (int e = 0; e < f.count; ++e) {
      int n = f.firstIndex + e;
      if (n < 0 || n >= 300) continue;
      ConfigPart& p = c.parts[n];
      p.x = numberAt(raw, configValueOffset(f, e, 0), CONFIG_INT16);
      p.y = numberAt(raw, configValueOffset(f, e, 1), CONFIG_INT16);
      p.width = numberAt(raw, configValueOffset(f, e, 2), CONFIG_INT16);
      p.height = numberAt(raw, configValueOffset(f, e, 3), CONFIG_INT16);
      // partPresent looks at the rectangle, so the four numbers must be stored in p first.
      p.present = partPresent(raw, n, p);
    }
  }
}

}  // namespace

// Depends on registryKey, so it gives the game's key only after parseConfiguration has run.
std::string userSettingsKey() { return "Software\\" + gConfig.registryKey; }

void parseConfiguration(const uint8_t* raw) {
  GameConfig& c = gConfig;
  c.gameName = configReadText(raw, 0, 64);
  c.gameTitle = configReadText(raw, 64, 64);
  c.registryKey = configReadText(raw, 128, 32);
  c.registrySection = configReadText(raw, 160, 32);
  for (int n = 0; n < 4; ++n) c.defaultNames[n] = configReadText(raw, 192 + 16 * n, 16);
  for (int n = 0; n < 32; ++n) c.musicLoopMs[n] = numberAt(raw, 384 + 2 * n, CONFIG_UINT16);
  c.screenWidth = numberAt(raw, 512, CONFIG_INT16);
  c.screenHeight = numberAt(raw, 514, CONFIG_INT16);
  static const int sizes[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
  // Codes 0 to 3 override the stored width and height, so code 3 gives 1280x720 whatever bytes 512
  // to 515 hold; a higher code keeps them.
  if (raw[520] <= 3) {
    c.screenWidth = sizes[raw[520]][0];
    c.screenHeight = sizes[raw[520]][1];
  }
  // A screen the layout cannot use falls back to the smallest size.
  if (c.screenWidth < kMinScreenSide || c.screenHeight < kMinScreenSide || c.screenWidth > kMaxScreenSide ||
      c.screenHeight > kMaxScreenSide) {
    // Both sides are replaced even when only one is out of range.
    c.screenWidth = 640;
    c.screenHeight = 480;
  }
  c.fontChoice = raw[516];
  c.allowMeiryo = raw[517];
  c.fontSizeBase = raw[518];
  c.windowSizing = raw[527];
  c.faceXMode = raw[555];
  c.faceYMode = raw[556];
  // The cast makes the byte signed, so 0xFE is read as -2.
  c.faceBaseX = (int8_t)raw[557];
  c.faceBaseY = (int8_t)raw[558];
  c.faceTextShift = raw[559];
  c.rubySize = std::min(raw[584] ? (int)raw[584] : 10, kMaxMessageFontSize);
  c.rubyOffset = raw[585] ? raw[585] : 7;
  c.sideMenuRightClick = raw[609];
  c.muteOnValue = raw[610];
  c.heartOption = raw[612];
  c.slotVolumeScheme = raw[613];
  c.windowValue = raw[614];
  c.windowButtonValue = raw[622];
  c.positionsInPercent = raw[704];
  c.standingSupplied = false;
  for (int n = 0; n < 15; ++n) {
    int v = numberAt(raw, 706 + 2 * n, CONFIG_INT16);
    // Tested on the number as stored, before conversion: 5 percent of a 16-pixel screen rounds
    // down to 0 but still counts as supplied.
    if (v != 0) c.standingSupplied = true;
    c.standingPositions[n] = c.positionsInPercent == 1 ? v * c.screenWidth / 100 : v;
  }
  // readValues uses the screen height and puts in defaults, and clampValues then limits the result
  // by the screen size, so both must follow the screen choice above, in this order.
  readValues(raw, c);
  clampValues(c);
  readParts(raw, c);
  c.loopUsesSeVolume = raw[1464];
  for (int n = 0; n < 8; ++n) c.textColours[n] = (uint32_t)numberAt(raw, 1824 + 4 * n, CONFIG_INT32);
  for (int n = 0; n < 6; ++n) c.keyDisable[n] = raw[1856 + n];
  for (int n = 0; n < 16; ++n) c.userDefaults[n] = raw[1568 + n];
  for (int n = 0; n < 16; ++n) c.voiceVolumes[n] = raw[1584 + n] ? raw[1584 + n] : 256;
  for (int n = 0; n < 6; ++n) c.configScreenValues[n] = numberAt(raw, 1672 + 2 * n, CONFIG_INT16);
  // The fallbacks decide where the player's settings are looked up, so they must be in place
  // before readUserSettings builds its key and section.
  if (c.registryKey.empty()) c.registryKey = c.gameName;
  if (c.registrySection.empty()) c.registrySection = c.gameTitle;
}

void applySettingDefaults() {
  const GameConfig& c = gConfig;
  setSettingVar(kSetRightClickAction, c.userDefaults[1]);
  setSettingVar(kSetVoiceContinues, c.userDefaults[2]);
  setSettingVar(kSetReadTextColour, c.userDefaults[3]);
  setSettingVar(kSetSkipAfterChoice, c.userDefaults[4]);
  setSettingVar(kSetBacklogStyle, c.userDefaults[5]);
  // Takes the player's SOUND_GLOBAL, not the file's default byte, so soundGlobal must have been
  // read before this function is called.
  setSettingVar(kSetSoundInBackground, c.soundGlobal);
  setSettingVar(kSetWindowOpacity, c.raw[1544]);
  setSettingVar(kSetTintRed, c.userDefaults[8]);
  setSettingVar(kSetTintGreen, c.userDefaults[9]);
  setSettingVar(kSetTintBlue, c.userDefaults[10]);
  // A stored 0 means the field was left unset, so it is replaced instead of being passed on as a
  // speed of 0.
  setSettingVar(kSetAutoSpeed, c.userDefaults[11] ? c.userDefaults[11] : 127);
  setSettingVar(kSetTextSpeed, c.userDefaults[12] ? c.userDefaults[12] : 100);
  setSettingVar(kSetSkipUnread, c.userDefaults[13]);
}

// The user settings, in the order they are read, with the settings variables they fill.
static void readUserSettings() {
  GameConfig& c = gConfig;
  std::string key = userSettingsKey(), section = c.registrySection;
  auto getInt = [&](const char* name, int def) { return platSettingsGetInt(key, section, name, def); };
  c.screenModeSetting = getInt("CFG_SCR", c.userDefaults[0]);
  if (c.screenModeSetting < 0 || c.screenModeSetting > 2) c.screenModeSetting = 0;  // window, full, maximised
  c.soundGlobal = getInt("SOUND_GLOBAL", c.userDefaults[6]);
  c.fullScreenWidth = std::clamp(getInt("FS_X", 0), 0, kMaxFullScreenSide);
  c.fullScreenHeight = std::clamp(getInt("FS_Y", 0), 0, kMaxFullScreenSide);
  c.fontPrimitive = getInt("FONT_PRIMITIVE", 0);
  c.selfVoicing = getInt("SELF_VOICING", 0) != 0 ? 1 : 0;
  c.namesChanged = false;
  for (int n = 0; n < 4; ++n) {
    std::string name = "NAME" + std::to_string(n + 1);
    c.names[n] = platSettingsGetText(key, section, name, c.defaultNames[n]);
    if (c.names[n] != c.defaultNames[n]) c.namesChanged = true;
  }
  c.movieType = getInt("MOVIE_TYPE", 0);
  c.animSafe = getInt("ANIM_SAFE", 3);
  c.animType = getInt("ANIM_TYPE", 1);
  c.fontName = platSettingsGetText(key, section, "FONT_NAME", "");
  c.fontBold = getInt("FONT_BOLD", 0);
  // The settings are the player's, and a hand-edited one could ask for any size: the font stays
  // within what the layout and the glyph atlas can use (FONT_ADJ=200 once meant a 1-GB atlas).
  c.fontAdjust = getInt("FONT_ADJ", 0);
  // The adjustment is limited before the addition, so an extreme setting cannot overflow the sum.
  // With a base of 24, FONT_ADJ 200 gives 24 + 64 = 88, which the outer clamp cuts to 64.
  c.fontSize = std::clamp(c.fontSizeBase + std::clamp(c.fontAdjust, -kMaxMessageFontSize, kMaxMessageFontSize), kMinMessageFontSize,
                          kMaxMessageFontSize);
  // Said when the player's setting was cut (a configuration size of 0 only takes the smallest).
  if (c.fontAdjust != 0 && (int64_t)c.fontSizeBase + c.fontAdjust != c.fontSize)
    std::fprintf(stderr, "zolt: the message font size %lld (FONT_ADJ %d) is outside what the layout can use; %d is used\n",
                 (long long)c.fontSizeBase + c.fontAdjust, c.fontAdjust, c.fontSize);
  // Now holds what was really added, 40 in the case of 24 cut at 64. The message above needs the
  // player's own number, so this comes after it.
  c.fontAdjust = c.fontSize - c.fontSizeBase;
  c.fontYAdjust = std::clamp(getInt("FONT_Y_ADJ", 0), -kMaxFontYAdjust, kMaxFontYAdjust);
  c.goBackPages = std::clamp(getInt("GOBACK_PAGES", kDefaultGoBackPages), 0, kMaxGoBackPages);
  applySettingDefaults();
  // The movie setting is the player's own, kept outside the system file (which leaves G52 alone).
  setSettingVar(kSetMovieMode, c.movieType);
}

int readConfiguration(const std::string& gameFolder) {
  // Starting from a fresh object clears what an earlier read left, and the zeros in raw stand in
  // for the missing end of a short file.
  gConfig = GameConfig();
  std::string folder = gameFolder;
  if (folder.empty()) {
    // The configured folder names a subfolder of the start folder; "自動" is the built-in name.
    const std::string automatic = platUtf8ToCp932("自動");
    std::string choice = platSettingsGetText(kDeveloperKey, kDeveloperSection, "GAME_SET_DIR", automatic);
    std::string name = choice == automatic ? platUtf8ToCp932("トワリエル") : choice;
    // The start folder is set as the game folder while name is tested and turned into a disk path;
    // the final choice replaces it below.
    platSetGameFolder(".");
    // An empty name, a leading slash or backslash, or ".." anywhere in the name (even "a..b")
    // selects the start folder instead.
    bool inside = !name.empty() && name.find("..") == std::string::npos && name[0] != '/' && name[0] != '\\';
    folder = inside && platFolderExists(name) ? platDiskPath(name) : ".";
  }
  platSetGameFolder(folder);
  gConfig.gameFolder = folder;

  std::string data;
  if (platReadFile("_CONFIG.ZLT", data) != 0) return 1;
  // Copies at most the 4096 bytes raw can hold; anything after them in a longer file is ignored.
  std::memcpy(gConfig.raw, data.data(), data.size() < 4096 ? data.size() : 4096);
  parseConfiguration(gConfig.raw);
  // heartOption comes from the parse just done; with the option off, heartPicture stays -1.
  if (gConfig.heartOption) gConfig.heartPicture = platPictureLoadBuiltin("heart");
  readUserSettings();
  return 0;
}
