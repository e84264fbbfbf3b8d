// Indices of the configuration values (GameConfig::values) that the engine reads. The game kit
// and a dump name a value by the same number ([93] is kCfgAutoTiming).
#pragma once

// ---- message window, normal mode --------------------------------------------------------------
constexpr int kCfgColumnWidth = 17;       // width of a full-width character
constexpr int kCfgLineHeight = 18;        // line height
constexpr int kCfgCharsPerLine = 19;      // characters per line
constexpr int kCfgLinesPerPage = 20;      // lines per page
constexpr int kCfgWindowWidth = 21;       // window width
constexpr int kCfgWindowHeight = 22;      // window height
constexpr int kCfgWindowX = 23;           // window position x
constexpr int kCfgWindowY = 24;           // window position y
constexpr int kCfgTextAreaWidth = 25;     // text area width
constexpr int kCfgTextAreaHeight = 26;    // text area height
constexpr int kCfgTextOriginX = 27;       // text origin inside the window, x
constexpr int kCfgTextOriginY = 28;       // text origin inside the window, y

// ---- message window, full-screen text ---------------------------------------------------------
constexpr int kCfgFullColumnWidth = 29;   // width of a full-width character
constexpr int kCfgFullLineHeight = 30;    // line height
constexpr int kCfgFullCharsPerLine = 31;  // characters per line
constexpr int kCfgFullLinesPerPage = 32;  // lines per page
constexpr int kCfgFullTextAreaWidth = 37;   // text area width
constexpr int kCfgFullTextAreaHeight = 38;  // text area height
constexpr int kCfgFullTextOriginX = 39;   // text origin x
constexpr int kCfgFullTextOriginY = 40;   // text origin y

// ---- name plate -------------------------------------------------------------------------------
constexpr int kCfgNamePlateStyle = 41;    // 0 plate picture and name, otherwise the name alone
constexpr int kCfgCentreName = 42;        // centre the name in its picture
constexpr int kCfgNamePlateX = 45;        // plate position relative to the window, x
constexpr int kCfgNamePlateY = 46;        // plate position relative to the window, y
constexpr int kCfgNamePictureWidth = 47;  // name picture width
constexpr int kCfgNamePictureHeight = 48; // name picture height
constexpr int kCfgNameOffsetX = 49;       // name offset x
constexpr int kCfgNameOffsetY = 50;       // name offset y

// ---- quick buttons ----------------------------------------------------------------------------
constexpr int kCfgQuickButtonsOnScreen = 52;  // non-zero: positions are from the screen origin
constexpr int kCfgQuickButtonX = 52;      // [52 + k]: x of quick button k (1..16)
constexpr int kCfgQuickButtonY = 68;      // [68 + k]: y of quick button k (1..16)

// ---- click-wait icon --------------------------------------------------------------------------
constexpr int kCfgClickIconPingPong = 85;  // the frames run forth and back
constexpr int kCfgClickIconFrames = 86;   // frames of the icon strip (0: no icon)
constexpr int kCfgClickIconTicks = 87;    // display frames per icon frame
constexpr int kCfgClickIconX = 88;        // icon offset x in the normal window
constexpr int kCfgClickIconY = 89;        // icon offset y in the normal window

// ---- message text -----------------------------------------------------------------------------
constexpr int kCfgTextIndent = 91;        // lines start at column 2 (an opening bracket at 0)
constexpr int kCfgAutoLineCount = 92;     // derive line counts from the text area sizes
constexpr int kCfgAutoTiming = 93;        // auto-advance delay from the characters shown
constexpr int kCfgPingPongCopy = 94;      // filled from the same byte as the ping-pong option
constexpr int kCfgAutoWrap = 97;          // 1: wrap message lines automatically

// ---- backlog ----------------------------------------------------------------------------------
constexpr int kCfgBacklogAreaWidth = 106;   // text area width
constexpr int kCfgBacklogAreaHeight = 107;  // text area height
constexpr int kCfgBacklogLineSpacing = 110; // line spacing
constexpr int kCfgBacklogEmptyLines = 112;  // empty lines before each entry

// ---- save and load screen ---------------------------------------------------------------------
constexpr int kCfgSaveThumbWidth = 127;   // thumbnail width
constexpr int kCfgSaveThumbHeight = 128;  // thumbnail height
constexpr int kCfgSaveTitleFontSize = 170;  // font size of the title lines
constexpr int kCfgSaveDateFontSize = 171;  // font size of the date
constexpr int kCfgSaveTimeFontSize = 172;  // font size of the time (same byte as the date)
constexpr int kCfgSaveColumns = 178;      // slot columns (0: 2)
constexpr int kCfgSaveRows = 179;         // slot rows (0: 5)
constexpr int kCfgSavePageCount = 180;    // pages of slots

// ---- choices ----------------------------------------------------------------------------------
constexpr int kCfgChoiceCentreY = 193;    // centre line of the option list (0: automatic)
constexpr int kCfgChoiceLeft = 194;       // left x of the options (0: centred)
constexpr int kCfgChoiceGap = 195;        // gap between options (0: 20)
constexpr int kCfgChoiceTextY = 201;      // text y inside an option button

// ---- sprite vertical placement ----------------------------------------------------------------
constexpr int kCfgSpriteYMode = 204;      // 0 bottom-aligned, 1 top-aligned, 2 proportional
constexpr int kCfgSpriteYPercent = 205;   // percentage of the proportional mode
constexpr int kCfgSpriteBaseLine = 206;   // base line in pixels (percent of the height in the file)
constexpr int kCfgSpriteYOffset = 207;    // vertical offset

// ---- default volumes --------------------------------------------------------------------------
constexpr int kCfgDefaultVolumes = 209;   // [209..213]: master, music, voice, effect, fifth
constexpr int kCfgDefaultVoiceRowVolumes = 214;  // [214..245]: the 32 voice-filter rows
