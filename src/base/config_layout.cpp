/*
 * Describes the configuration file as a table of rows and reads single fields out of its raw
 * bytes. Small constexpr helpers build the rows, each giving a key, a place in the file, a number
 * type, a repeat pattern and, where there is one, the configuration value it fills. A reader walks
 * kConfigFields, asks configValueOffset where a number lies and passes that offset to
 * configReadNumber. findConfigField goes the other way, from a written key and index to the row
 * and element. The functions keep no state and change nothing in the bytes they are given.
 */
#include "base/config_layout.h"

#include <cstring>

namespace {
constexpr int I8 = CONFIG_INT8, U8 = CONFIG_UINT8, I16 = CONFIG_INT16, U16 = CONFIG_UINT16,
              I32 = CONFIG_INT32, TXT = CONFIG_TEXT;

// A single number with its configuration value.
constexpr ConfigField one(const char* key, int offset, int type, int configIndex, const char* meaning) {
  // Works out the byte width from the type; whatever is not a 16-bit or 32-bit type counts as one
  // byte, so texts must go through text() instead.
  const int width = type == I32 ? 4 : (type == I16 || type == U16) ? 2 : 1;
  // One element of one number, with the stride equal to the width. The first index of -1 marks a
  // key that is written without a number, which findConfigField relies on.
  return {key, offset, type, width, 1, 1, width, -1, configIndex, false, meaning};
}
// An array of numbers key.N, N from first.
constexpr ConfigField array(const char* key, int offset, int type, int count, int stride, int first,
                            int configIndex, const char* meaning) {
  // The stride is separate from the width, so an array can step over other data. The quick-button
  // rows use this: x values start at 624 and y values at 626, both with stride 4, which reads the
  // interleaved pairs as two arrays.
  return {key, offset, type, type == I32 ? 4 : (type == I16 || type == U16) ? 2 : 1, 1, count, stride,
          first, configIndex, false, meaning};
}
// Configuration values [first] onward, written value.N.
constexpr ConfigField values(int offset, int type, int count, int stride, int first, const char* meaning) {
  // first serves both as the written index and as the configuration value number, so value.N fills
  // [N]. The row at 528 with 12 numbers from 17 covers [17] to [28], and value.20 lies at 528 + 3
  // * 2 = 534.
  return array("value", offset, type, count, stride, first, first, meaning);
}
// A rectangle of four int16 numbers.
constexpr ConfigField rect(const char* key, int offset, int configIndex, const char* meaning) {
  // Four numbers in a single element, so configIndex names only the first of four values in a row.
  // The close button at 1512 with index 132 fills [132] to [135] from offsets 1512, 1514, 1516 and
  // 1518. The next row's index has to leave room for them.
  return {key, offset, I16, 2, 4, 1, 8, -1, configIndex, false, meaning};
}
// Entries of the configuration part table: int16 x, y, width, height, written part.N.
constexpr ConfigField parts(int offset, int count, int stride, int first) {
  // The stride may be larger than the 8 bytes of a rectangle when something else sits between
  // entries: parts 32 to 47 use 12, since a 4-byte prefix text stands before each one. The
  // configIndex of -1 keeps these rows out of the numbered values; readParts picks them up by the
  // key "part", so the key must stay as it is.
  return {"part", offset, I16, 2, 4, count, stride, first, -1, false,
          "configuration part table entries: x, y, width, height"};
}
// A fixed-width text field, where width is the number of bytes it takes in the file. With count
// above 1 the fields repeat every stride bytes and are numbered from first: defaultName has first
// 1, so defaultName.1 is at 192 and defaultName.4 at 240.
constexpr ConfigField text(const char* key, int offset, int width, int count, int stride, int first,
                           const char* meaning) {
  // A text has no configuration value, hence the configIndex of -1.
  return {key, offset, TXT, width, 1, count, stride, first, -1, false, meaning};
}
}  // namespace

// Table order is the order of the reader and of a dump.
const ConfigField kConfigFields[] = {
    // Texts and screen.
    text("gameName", 0, 64, 1, 64, -1, "the game's name; default of the settings key"),
    text("gameTitle", 64, 64, 1, 64, -1, "window title; default of the settings section"),
    text("registryKey", 128, 32, 1, 32, -1, "settings key under Software\\ (empty: gameName)"),
    text("registrySection", 160, 32, 1, 32, -1, "settings section of that key (empty: gameTitle)"),
    text("defaultName", 192, 16, 4, 16, 1, "defaults of NAME1 to NAME4 (name substitution)"),
    array("musicLoop", 384, U16, 32, 2, 1, -1, "loop start of music number N in milliseconds"),
    one("screenWidth", 512, I16, -1, "screen width, used when screenSizeCode is above 3"),
    one("screenHeight", 514, I16, -1, "screen height, used when screenSizeCode is above 3"),
    one("fontChoice", 516, U8, -1, "default font: 0 the Mincho face, 1 the Gothic face"),
    one("allowMeiryo", 517, U8, -1, "non-zero: use Meiryo when installed"),
    one("fontSize", 518, U8, -1, "text size in pixels before FONT_ADJ"),
    one("screenSizeCode", 520, U8, -1, "0 640x480, 1 800x600, 2 1024x768, 3 1280x720, other: screenWidth x screenHeight"),
    values(521, U8, 4, 1, 90, "message text, window and script values [90] to [93]"),
    values(525, U8, 1, 1, 42, "text and viewer value [42]"),
    one("windowSizing", 527, U8, -1, "0 resizable, 1 fixed size, 2 may grow but not shrink"),
    values(528, I16, 12, 2, 17, "message-window layout [17] to [28]"),
    one("spriteYMode", 552, U8, 204, "sprite vertical placement: mode"),
    one("spriteYPercent", 553, U8, 205, "sprite vertical placement: percentage"),
    one("spriteBaseLine", 554, U8, 206, "sprite vertical placement: base line in percent of the screen height"),
    one("faceXMode", 555, U8, -1, "face layout: x mode"),
    one("faceYMode", 556, U8, -1, "face layout: y mode"),
    one("faceBaseX", 557, I8, -1, "face layout: base x"),
    one("faceBaseY", 558, I8, -1, "face layout: base y"),
    one("faceTextShift", 559, U8, -1, "face layout: text-shift flag"),
    values(560, I16, 12, 2, 29, "message-window layout [29] to [40]"),
    one("rubySize", 584, U8, -1, "ruby text size (0: 10)"),
    one("rubyOffset", 585, U8, -1, "ruby offset (0: 7)"),
    one("spriteYOffset", 586, I16, 207, "sprite vertical placement: offset"),
    values(588, U8, 1, 1, 85, "composer value [85], also [94]"),
    values(589, U8, 2, 1, 86, "composer and window values [86], [87]"),
    values(591, U8, 1, 1, 41, "text, composer and viewer value [41]"),
    values(592, I16, 8, 2, 43, "text, window, composer and viewer values [43] to [50]"),
    one("sideMenuRightClick", 609, U8, -1, "right-click option of the side menu"),
    one("muteOnValue", 610, U8, -1, "the value at which a mute toggle shows as on"),
    one("heartPicture", 612, U8, -1, "non-zero: draw the heart character with the built-in picture"),
    one("slotVolumeScheme", 613, U8, -1, "non-zero selects the slot volume scheme"),
    one("windowValue", 614, U8, -1, "a text-window value"),
    values(615, U8, 1, 1, 97, "message text value [97]"),
    values(616, I16, 2, 2, 88, "composer values [88], [89]"),
    one("windowButtonValue", 622, U8, -1, "a window-button value"),
    values(623, U8, 1, 1, 52, "window-button value [52]"),
    values(624, I16, 16, 4, 53, "window buttons: first of each pair, [53] to [68]"),
    values(626, I16, 16, 4, 69, "window buttons: second of each pair, [69] to [84]"),
    one("positionsInPercent", 704, U8, -1, "1: standing positions are percentages of the screen width"),
    array("standingPosition", 706, I16, 15, 2, 0, -1, "horizontal position of sprite slot N"),
    // The configuration part table.
    parts(736, 1, 8, 72),
    parts(744, 1, 8, 230),
    parts(760, 32, 8, 0),
    parts(1016, 1, 8, 71),
    text("partName", 1024, 4, 16, 12, 32, "voice-character prefix of part N (needed for the part to be present)"),
    parts(1028, 16, 12, 32),
    array("partGroupVariable", 1216, I16, 4, 34, 0, -1,
          "variable reference mirrored by choice group N (parts 48+4N to 51+4N); 0 no group"),
    parts(1218, 4, 8, 48),
    parts(1252, 4, 8, 52),
    parts(1286, 4, 8, 56),
    parts(1320, 4, 8, 60),
    parts(1352, 7, 8, 82),
    parts(1408, 7, 8, 64),
    parts(1464, 1, 8, 275),
    one("loopUsesSeVolume", 1464, U8, -1, "looping sounds use the SE volume (the low byte of part.275's x)"),
    // Save and load screen.
    one("saveSlotWidth", 1472, I16, 113, "slot width"),
    one("saveSlotHeight", 1474, I16, 114, "slot height"),
    one("saveSlotX", 1476, I16, 115, "first slot x"),
    one("saveSlotY", 1478, I16, 116, "first slot y"),
    one("saveSlotStepX", 1480, I16, 117, "slot step x"),
    one("saveSlotStepY", 1482, I16, 118, "slot step y"),
    one("saveTextX", 1484, I16, 119, "default text origin x in a slot"),
    one("saveTextY", 1486, I16, 120, "default text origin y in a slot"),
    one("savePageTabWidth", 1488, I16, 121, "page tab width"),
    one("savePageTabHeight", 1490, I16, 122, "page tab height"),
    one("savePageTabX", 1492, I16, 123, "page tab x"),
    one("savePageTabY", 1494, I16, 124, "page tab y"),
    one("savePageTabStepX", 1496, I16, 125, "page tab step x"),
    one("savePageTabStepY", 1498, I16, 126, "page tab step y"),
    one("saveThumbInSlot", 1500, U8, 131, "non-zero: thumbnails drawn inside the slots"),
    one("saveThumbWidth", 1504, I16, 127, "thumbnail width"),
    one("saveThumbHeight", 1506, I16, 128, "thumbnail height"),
    one("saveThumbX", 1508, I16, 129, "thumbnail x in a slot"),
    one("saveThumbY", 1510, I16, 130, "thumbnail y in a slot"),
    rect("saveCloseButton", 1512, 132, "close button x1, y1, x2, y2"),
    rect("saveDeleteButton", 1520, 136, "delete button x1, y1, x2, y2"),
    one("saveColumns", 1528, U8, 178, "slot columns (0: 2)"),
    one("saveRows", 1529, U8, 179, "slot rows (0: 5)"),
    one("savePageCount", 1530, U8, 180, "page count"),
    one("autoSavePage", 1531, U8, 181, "auto-save page, 1-based (0 none)"),
    one("quickSavePage", 1532, U8, 182, "quick-save page, 1-based (0 none)"),
    one("saveColumnMajor", 1533, U8, 175, "non-zero: slots numbered down the columns"),
    one("saveTitleWrap", 1534, U8, 176, "title wrap width in bytes"),
    one("saveTitleLineSpacing", 1535, U8, 177, "title line spacing"),
    // Sound and settings defaults.
    one("windowOpacity", 1544, U8, 208, "default text-window opacity (fills G67)"),
    one("volumeMaster", 1545, U8, 209, "default master volume 0..255"),
    one("volumeBgm", 1546, U8, 210, "default BGM volume 0..255"),
    one("volumeCv", 1547, U8, 211, "default voice volume 0..255"),
    one("volumeSe", 1548, U8, 212, "default SE volume 0..255"),
    one("volumeFifth", 1549, U8, 213, "fifth default volume 0..255"),
    one("yesButtonX", 1552, I16, 197, "confirmation panels: yes-button offset x"),
    one("yesButtonY", 1554, I16, 198, "confirmation panels: yes-button offset y"),
    one("noButtonX", 1556, I16, 199, "confirmation panels: no-button offset x"),
    one("noButtonY", 1558, I16, 200, "confirmation panels: no-button offset y"),
    one("choiceTextY", 1560, I16, 201, "text y inside a choice button"),
    values(1562, I16, 1, 2, 202, "value [202] (not read)"),
    one("panelTextTop", 1564, I16, 203, "text top of the confirmation panels"),
    one("defaultScreenMode", 1568, U8, 246, "default of CFG_SCR: 0 window, 1 full screen, 2 maximised"),
    one("defaultRightClick", 1569, U8, 247, "default of G66, the right-click action"),
    one("defaultVoiceContinues", 1570, U8, 248, "default of G63, the voice keeps playing on a click"),
    one("defaultReadTextColour", 1571, U8, 249, "default of G54, read text in the read-text colour"),
    one("defaultSkipAfterChoice", 1572, U8, 250, "default of G55, keep skipping after choices"),
    one("defaultBacklogStyle", 1573, U8, 251, "default of G56, backlog style: 0 scene replay, 1 list"),
    one("defaultSoundGlobal", 1574, U8, 252, "default of SOUND_GLOBAL (fills G57)"),
    values(1575, U8, 1, 1, 253, "value [253] (not read)"),
    one("defaultTintRed", 1576, U8, 254, "default of G48, red of the text-window tint"),
    one("defaultTintGreen", 1577, U8, 255, "default of G47, green of the text-window tint"),
    one("defaultTintBlue", 1578, U8, 256, "default of G46, blue of the text-window tint"),
    one("defaultAutoSpeed", 1579, U8, 257, "default of G69, auto speed (0: 127)"),
    one("defaultTextSpeed", 1580, U8, 258, "default of G58, text speed (0: 100)"),
    one("defaultSkipMode", 1581, U8, 259, "default of G65, skip behaviour 0..2"),
    values(1582, U8, 2, 1, 260, "values [260], [261] (not read)"),
    array("voiceVolume", 1584, U8, 16, 1, 0, -1, "default volume of voice character N (0: 256)"),
    parts(1600, 9, 8, 73),
    array("configScreenValue", 1672, I16, 6, 2, 0, -1, "configuration-screen value N"),
    rect("saveCopyButton", 1696, 140, "copy button x1, y1, x2, y2"),
    rect("saveMoveButton", 1704, 144, "move button x1, y1, x2, y2"),
    rect("savePrevPageButton", 1712, 148, "previous-page button x1, y1, x2, y2"),
    rect("saveNextPageButton", 1720, 152, "next-page button x1, y1, x2, y2"),
    rect("saveToSaveButton", 1728, 156, "switch-to-save button x1, y1, x2, y2"),
    rect("saveToLoadButton", 1736, 160, "switch-to-load button x1, y1, x2, y2"),
    one("saveTitleX", 1744, I16, 164, "title x"),
    one("saveTitleY", 1746, I16, 167, "title y"),
    one("saveDateX", 1748, I16, 165, "date x"),
    one("saveDateY", 1750, I16, 168, "date y"),
    one("saveTimeX", 1752, I16, 166, "time x"),
    one("saveTimeY", 1754, I16, 169, "time y"),
    one("saveTitleFontSize", 1758, U8, 170, "font size of the title lines"),
    one("saveDateFontSize", 1759, U8, 171, "font size of date and time (also [172])"),
    values(1760, I16, 2, 2, 173, "save/load screen values [173], [174]"),
    parts(1776, 2, 8, 228),
    // Backlog.
    one("backlogColumnX", 1792, I16, 98, "scroll column origin x"),
    one("backlogColumnY", 1794, I16, 99, "scroll column origin y"),
    one("backlogBarStart", 1796, I16, 100, "scroll bar start"),
    one("backlogBarLength", 1798, I16, 101, "scroll bar length"),
    one("backlogThumbX", 1800, I16, 102, "thumb x offset"),
    one("backlogUpArrowY", 1802, I16, 103, "up arrow y offset"),
    one("backlogDownArrowY", 1804, I16, 104, "down arrow y offset"),
    one("backlogArrowX", 1806, I16, 105, "arrow x offset"),
    one("backlogTextWidth", 1808, I16, 106, "text area width"),
    one("backlogTextHeight", 1810, I16, 107, "text area height"),
    one("backlogTextX", 1812, I16, 108, "text area origin x"),
    one("backlogTextY", 1814, I16, 109, "text area origin y"),
    one("backlogLineSpacing", 1816, I16, 110, "line spacing"),
    one("backlogVoiceX", 1818, I16, 111, "voice-button column x"),
    one("backlogEmptyLines", 1820, U8, 112, "empty lines before each backlog entry"),
    {"textColour", 1824, I32, 4, 1, 8, 4, 0, -1, true, "text colour N as $RRGGBB (copied to S30+N)"},
    one("disableKeyW", 1856, U8, -1, "non-zero disables the W key"),
    one("disableKeysSL", 1857, U8, -1, "non-zero disables the S and L keys"),
    one("disableKeyA", 1858, U8, -1, "non-zero disables the A key"),
    one("disableKeyR", 1859, U8, -1, "non-zero disables the R key"),
    one("disableKeysUpDown", 1860, U8, -1, "non-zero disables the Up and Down keys"),
    one("disableKeysPage", 1861, U8, -1, "non-zero disables Page Up and Page Down"),
    values(1872, I16, 2, 2, 193, "choice values [193], [194]"),
    values(1876, U8, 2, 1, 195, "choice values [195], [196]"),
    parts(1888, 2, 8, 231),
    parts(1904, 4, 8, 233),
    parts(1936, 1, 8, 237),
    parts(1944, 2, 8, 238),
    array("filterVolume", 2016, U8, 32, 1, 0, 214, "default volume of voice-filter row N ([214 + N])"),
};
// Counted from the table itself, so a new row is seen by the loops over kConfigFields without
// another change.
const int kConfigFieldCount = sizeof kConfigFields / sizeof kConfigFields[0];

// The width of a number follows from its type alone; textWidth matters only for the remaining
// case, a text, and is returned unchanged. configReadNumber passes 0 there, so asking it for a
// text as a number reads no bytes and gives 0.
int configTypeWidth(int type, int textWidth) {
  switch (type) {
    case CONFIG_INT8: case CONFIG_UINT8: return 1;
    case CONFIG_INT16: case CONFIG_UINT16: return 2;
    case CONFIG_INT32: return 4;
    default: return textWidth;
  }
}

// A number type has a fixed name, while a text carries its width in the name: gameName, 64 bytes
// wide, gives "text64".
std::string configTypeName(int type, int textWidth) {
  switch (type) {
    case CONFIG_INT8: return "int8";
    case CONFIG_UINT8: return "uint8";
    case CONFIG_INT16: return "int16";
    case CONFIG_UINT16: return "uint16";
    case CONFIG_INT32: return "int32";
    default: return "text" + std::to_string(textWidth);
  }
}

// Compares keys without regard to case, so "GAMENAME" finds gameName. The lengths are compared
// first, which keeps both index reads in the loop within their strings and stops a key from
// matching a longer one that begins with it.
static bool sameKey(const char* a, const std::string& b) {
  size_t n = std::strlen(a);
  if (n != b.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    // Only A to Z are folded, by the ASCII distance of 32 ('G' 71 becomes 'g' 103). Other bytes
    // must match exactly, and the result does not depend on the locale.
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// Finds the row for a key as it is written, with index -1 for a key without a number. It returns
// the row's position in kConfigFields and stores the element, if the caller wants it, or returns
// -1 and leaves *element untouched.
int findConfigField(const std::string& key, int index, int* element) {
  for (int i = 0; i < kConfigFieldCount; ++i) {
    const ConfigField& f = kConfigFields[i];
    // A key match alone does not end the search, because "part" and "value" each appear in many
    // rows with different index ranges; the loop goes on until one row covers the index.
    if (!sameKey(f.key, key)) continue;
    // A row without numbering accepts only -1, so index 0 does not find gameName. A numbered row
    // accepts firstIndex up to firstIndex + count - 1: part 33 is refused by the rows for 72, 230,
    // 0 to 31 and 71, then accepted by the one for 32 to 47.
    if (f.firstIndex < 0 ? index == -1 : index >= f.firstIndex && index < f.firstIndex + f.count) {
      // The element counts from 0 inside the row, ready for configValueOffset: part 33 in the row
      // that starts at 32 is element 1.
      if (element) *element = f.firstIndex < 0 ? 0 : index - f.firstIndex;
      return i;
    }
  }
  // Also the result for a value that has a key of its own or is only a copy: value 208 is reached
  // as windowOpacity, and value 94 has no row, since it is filled from the byte of [85].
  return -1;
}

// Steps by whole elements first and then by numbers inside the element. For the height of part 33,
// element 1 and value 3 of the row at 1028 with stride 12, this is 1028 + 12 + 3 * 2 = 1046.
// Neither argument is checked against the row, so callers keep element below count and value below
// values.
int configValueOffset(const ConfigField& field, int element, int value) {
  return field.offset + element * field.stride + value * field.width;
}

// Puts the number together byte by byte, lowest byte first, so neither the alignment of the offset
// nor the byte order of the machine matters. The 64-bit result holds signed and unsigned types
// alike without loss.
int64_t configReadNumber(const uint8_t* raw, int offset, int type) {
  int width = configTypeWidth(type, 0);
  // A number that would not lie fully inside the file is read as 0, just like an unset field. The
  // check assumes raw points to kConfigFileSize bytes, so a shorter file has to be padded by the
  // caller.
  if (offset < 0 || offset + width > kConfigFileSize) return 0;
  uint32_t v = 0;
  // The cast comes before the shift because a byte is promoted to signed int, and a top byte of
  // 128 or more shifted by 24 would not fit there.
  for (int i = 0; i < width; ++i) v |= (uint32_t)raw[offset + i] << (8 * i);
  switch (type) {
    // The narrowing casts bring the sign back: the bytes FE FF give v = 65534, which is -2 as
    // int16 but stays 65534 as uint16.
    case CONFIG_INT8: return (int8_t)v;
    case CONFIG_INT16: return (int16_t)v;
    case CONFIG_INT32: return (int32_t)v;
    default: return v;
  }
}

// Reads a text up to its first zero byte or the full width, whichever comes first. The bytes are
// returned as they stand in the file, with no conversion of the character set.
std::string configReadText(const uint8_t* raw, int offset, int width) {
  // A field that reaches past the end of the file gives an empty string, which callers cannot tell
  // from a field that is empty.
  if (offset < 0 || width < 0 || offset + width > kConfigFileSize) return "";
  const char* p = reinterpret_cast<const char*>(raw + offset);
  size_t n = 0;
  while ((int)n < width && p[n]) ++n;
  // The length is passed along because a text that fills its field has no closing zero: a 16-byte
  // default name runs straight into the next one.
  return std::string(p, n);
}
