// Reads "_sys_mes" and "_system". The key tests run in the order of the key table below: some
// keys are prefixes of others ("VOL_SET" must be seen before "VOL_SE"), so the order is the rule.
#include "system/system_definitions.h"

#include <algorithm>
#include <cstring>

#include "archive/resource_lookup.h"
#include "base/config.h"
#include "base/config_fields.h"
#include "base/field_rules.h"
#include "base/setting_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "sound/voices.h"
#include "system/config_screen.h"
#include "text/glyph_atlas.h"
#include "text/message.h"
#include "text/text_window.h"

// Run resetSystemDefinitions before the two loaders: a line changes only what it names and
// "CFG_OM" ranges are appended, so without the reset a second load would add to the first.
SystemDefinitions gSystemDefinitions;

// The index is the SystemMessage value and also the place in kDefaultMessagesUtf8, so the three
// lists must keep one order.
const char* const kSystemMessageKeys[kSystemMessageCount] = {
    "CONFIRM_EXIT",     "CONFIRM_KAISO",    "CONFIRM_TITLE", "CONFIRM_LOAD",        "CONFIRM_DELETE",
    "CONFIRM_OVERSAVE", "CONFIRM_OVERCOPY", "CONFIRM_CANTSAVE", "CONFIRM_QS",       "CONFIRM_CHANGE_NAME",
    "CONFIRM_SAVED",    "CONFIRM_QL",       "CONFIRM_BADSAVE",
    "CONFIRM_SAVEFAILED"};

// The index is the SideMenuButton value and the place in sideMenuButtons. Keys are matched by
// their beginning, so a new key must not begin with one that stands earlier in the list.
const char* const kSideMenuButtonKeys[kSideMenuButtons] = {
    "SDB_CLOSE", "SDB_END",  "SDB_TITLE", "SDB_VW_EXIT", "SDB_CG_EXIT", "SDB_SAVE", "SDB_LOAD", "SDB_QSV", "SDB_QLD",
    "SDB_BLOG",  "SDB_AUTO", "SDB_SKIP",  "SDB_CFG",     "SDB_WIN",     "SDB_FULL", "SDB_VFULL", "SDB_EXPAND"};

namespace {

const char* const kDefaultMessagesUtf8[kSystemMessageCount] = {
    "ゲームを終了しますか？", "回想を終了しますか？",   "タイトルへ戻りますか？", "ロードしますか？",
    "削除しますか？",         "上書きしますか？",       "上書きコピーしますか？", "通常セーブ不可ページです",
    "Ｑセーブしました",       "名前を変更しますか？",   "セーブしました",         "Ｑロードしますか？",
    "このセーブデータは読み込めません", "セーブできませんでした"};

// The volume kinds in the order of their slot keys.
const char* const kSlotKeys[7] = {"VOL_MASTER", "VOL_BGM", "VOL_CV", "VOL_SE", "VOL_LPSE", "VOL_SYS", "VOL_BGCV"};
const char* const kTestKeys[5] = {"VOL_TEST_CV", "VOL_TEST_SE", "VOL_TEST_LPSE", "VOL_TEST_SYS", "VOL_TEST_BGCV"};
const char* const kTestDefaults[5] = {"TEST_CV", "TEST_SE", "TEST_LPSE", "TEST_SYS", "TEST_BGCV"};

// A text shorter than the word does not match, as compare then sees fewer characters. A longer one
// does: "VOL_SET" starts with "VOL_SE".
bool startsWith(const std::string& text, const char* word) { return text.compare(0, std::strlen(word), word) == 0; }

// Field n as text, its leading blanks dropped.
std::string textField(const std::string& line, int n) {
  std::string t = fieldText(line, n);
  size_t i = 0;
  while (i < t.size() && isBlankChar(t[i])) ++i;
  return t.substr(i);
}

DefinedRect rectFields(const std::string& line, int first) {
  DefinedRect r;
  r.x1 = fieldNumber(line, first);
  r.y1 = fieldNumber(line, first + 1);
  r.x2 = fieldNumber(line, first + 2);
  r.y2 = fieldNumber(line, first + 3);
  return r;
}

// Starts from an empty record, so a repeated line replaces the earlier one whole. The default
// choice and the speeds are stored as written; chooseSpeedDefault and handSpeedChoices bring them
// into range later.
void readSpeedChoices(const std::string& line, SpeedChoices& c) {
  c = SpeedChoices();
  c.count = std::clamp(fieldNumber(line, 1), 0, 5);
  c.defaultChoice = fieldNumber(line, 2);
  c.width = fieldNumber(line, 3);
  c.height = fieldNumber(line, 4);
  for (int i = 0; i < c.count; ++i) {
    // Three fields per choice from field 5 on: choice 0 reads fields 5, 6 and 7, choice 1 reads 8,
    // 9 and 10.
    c.x[i] = fieldNumber(line, 5 + 3 * i);
    c.y[i] = fieldNumber(line, 6 + 3 * i);
    c.speed[i] = fieldNumber(line, 7 + 3 * i);
  }
}

// "FLT" followed by one or two digits: the row number, or -1.
int filterRowOf(const std::string& key) {
  std::string digits = key.substr(3);
  if (digits.empty() || digits.size() > 2) return -1;
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  int row = std::stoi(digits);
  // There are 32 rows: "FLT07" gives 7, while "FLT32" gives -1 and its line is dropped.
  return row <= 31 ? row : -1;
}

void readFilterRow(const std::string& line, int row) {
  VoiceFilter& f = gVoices.filters[row];
  f.name = textField(line, 1);
  int x = fieldNumber(line, 2), y = fieldNumber(line, 3);
  f.slider = x;
  // With -1 in the x field the row has no slider of its own, and the y field names the row it is
  // linked to: -1 and 3 link it to row 3. Any other row links to itself.
  f.link = x == -1 ? std::clamp(y, 0, 31) : row;
  f.y = y;
  f.defaultVolume = fieldNumber(line, 4);
  // A row without a default volume keeps the configuration's, rather than a silent default.
  if (f.defaultVolume > 0) gConfig.values[kCfgDefaultVoiceRowVolumes + row] = std::min(f.defaultVolume, 255);
  // A setting of 0 counts as not yet set and takes the default. This runs after the line above, so
  // that a default given by this row is already in the configuration.
  if (settingVar(kSetVoiceRowVolumes + row) == 0) setSettingVar(kSetVoiceRowVolumes + row, gConfig.values[kCfgDefaultVoiceRowVolumes + row]);
}

void readVolumeSlot(const std::string& line) {
  int k = fieldNumber(line, 1);
  if (k < 0 || k > 9) return;
  VolumeSlot& s = gSystemDefinitions.slots[k];
  s.defined = true;
  s.x = fieldNumber(line, 2);
  s.y = fieldNumber(line, 3);
  int v = fieldNumber(line, 4);
  // A volume of 0 stands for full volume: 0 gives 255, 300 gives 255 and -5 gives 0.
  s.defaultVolume = v == 0 ? 255 : std::clamp(v, 0, 255);
  for (int i = 0; i < 6; ++i) s.f[i] = fieldNumber(line, 5 + i);
}

void readVolumeTest(const std::string& line, int which) {
  VolumeTest& t = gSystemDefinitions.tests[which];
  t = VolumeTest();
  t.defined = true;
  t.x = fieldNumber(line, 1);
  t.y = fieldNumber(line, 2);
  int most = which == 0 ? 10 : 1;
  for (int i = 0; i < most; ++i) {
    std::string name = textField(line, 3 + i);
    // An empty name ends the list, except the first, which is replaced by the default. So a
    // defined test has at least one name: for the CV test empty, "A", empty gives TEST_CV and A.
    if (name.empty() && i > 0) break;
    t.names.push_back(name.empty() ? kTestDefaults[which] : name);
  }
}

// Every double-byte character of the text gets the picture of the same name.
void readPictureCharacters(const std::string& text) {
  gSystemDefinitions.pictureCharacters = text;
  for (size_t i = 0; i + 1 < text.size();) {
    if (!isSjisLeadByte((unsigned char)text[i])) {
      ++i;
      continue;
    }
    std::string character = text.substr(i, 2);
    // Lead byte high, trail byte low: the bytes 0x82 and 0xA0 give the code 0x82A0.
    int code = ((unsigned char)text[i] << 8) | (unsigned char)text[i + 1];
    i += 2;
    int picture = readPicture(character);
    if (picture < 0) continue;
    gGlyphs.gaiji.emplace_back(code, picture);
  }
}

// One line of "_system", already upper-cased.
void readDefinitionLine(const std::string& line) {
  SystemDefinitions& d = gSystemDefinitions;
  // Keys compared with == must match whole; the startsWith tests accept anything after the word.
  // The line is dealt with by the first test that matches, and a key that matches none is ignored.
  std::string key = trimBlanks(fieldText(line, 0));
  auto n = [&](int field) { return fieldNumber(line, field); };
  if (key == "VOLUME_KNOB") d.volumeKnob = n(1);
  else if (key == "TW_SAMPLE_TYPE") d.sampleType = n(1);
  else if (key == "SAVE_DEL_RECT") d.saveDeleteRect = rectFields(line, 1);
  else if (key == "TEXT_SPD") readSpeedChoices(line, d.textSpeedChoices);
  else if (key == "AUTO_SPD") readSpeedChoices(line, d.autoSpeedChoices);
  else if (key == "GAIJI") readPictureCharacters(textField(line, 1));
  else if (key == "QB_TYPE") gQuickButtonStyle.type = n(1);
  else if (key == "QB_OM_OFS") {
    gQuickButtonStyle.markX = n(1);
    gQuickButtonStyle.markY = n(2);
  } else if (key == "CFG_OM") d.hoverPictures.push_back({n(1), n(2), n(3), n(4), n(5)});
  else if (key == "BLOG_DARK") {
    d.backlogRed = n(1);
    d.backlogGreen = n(2);
    d.backlogBlue = n(3);
    d.backlogAlpha = n(4);
  } else if (key == "BLOG_TYPE") d.backlogType = n(1);
  else if (key == "BLOG_EXIT") d.backlogExit = rectFields(line, 1);
  else if (key == "BLOG_BACK") d.backlogBack = rectFields(line, 1);
  else if (key == "SELF_VOICING") {
    // The self-voicing toggle of the config screen; the file format's part table has no room for it.
    d.elements[kSelfVoicingElement].state = kElementPlaced;
    d.elements[kSelfVoicingElement].rect = rectFields(line, 1);
  } else if (key == "FILTER_PAGE") {
    d.filterPage = true;
    d.filterPageSwitch = rectFields(line, 1);
  } else if (key == "FILTER_BUTTON") {
    for (int i = 0; i < 6; ++i) d.filterButton[i] = n(1 + i);
  } else if (key == "FILTER_VOLUME") {
    for (int i = 0; i < 4; ++i) d.filterVolume[i] = n(1 + i);
  } else if (key == "FILTER_TEST") {
    for (int i = 0; i < 4; ++i) d.filterTest[i] = n(1 + i);
  } else if (key == "FILTER_REVERSE") d.filterReverse = n(1);
  else if (key == "FILTER_MATCH") gVoices.filterMatch = n(1);
  else if (startsWith(key, "FLT")) {
    int row = filterRowOf(key);
    if (row >= 0) readFilterRow(line, row);
  } else if (startsWith(key, "VOL_BAR_SIZE")) {
    d.barWidth = n(1);
    d.barHeight = n(2);
  } else if (startsWith(key, "VOL_MUTE_SIZE")) {
    d.muteWidth = n(1);
    d.muteHeight = n(2);
  } else if (startsWith(key, "VOL_BTN_SIZE")) {
    d.stepWidth = n(1);
    d.stepHeight = n(2);
  } else if (startsWith(key, "VOL_BTN+")) {
    d.plusDx = n(1);
    d.plusDy = n(2);
  } else if (startsWith(key, "VOL_BTN-")) {
    d.minusDx = n(1);
    d.minusDy = n(2);
  } else if (startsWith(key, "VOL_SET")) {
    readVolumeSlot(line);
  } else {
    for (int kind = 0; kind < 7; ++kind)
      if (startsWith(key, kSlotKeys[kind])) {
        gSound.volumeSlots[kind] = std::clamp(n(1), 0, 9);
        return;
      }
    if (startsWith(key, "VOL_TEST_SIZE")) {
      d.testWidth = n(1);
      d.testHeight = n(2);
      return;
    }
    for (int which = 0; which < 5; ++which)
      if (startsWith(key, kTestKeys[which])) {
        readVolumeTest(line, which);
        return;
      }
    if (startsWith(key, "SIDE_MENU")) {
      d.sideMenuArea = rectFields(line, 1);
      d.sideMenu = d.sideMenuArea.x1 != 0;
      return;
    }
    if (startsWith(key, "SIDE_POS")) {
      d.sideMenuX = n(1);
      d.sideMenuY = n(2);
      return;
    }
    for (int b = 0; b < kSideMenuButtons; ++b)
      if (startsWith(key, kSideMenuButtonKeys[b])) {
        d.sideMenuButtons[b] = rectFields(line, 1);
        return;
      }
  }
}

void place(int element, int x1, int y1, int x2, int y2) {
  // Element numbers are sums worked out by the callers; one outside the table is ignored rather
  // than written past its end.
  if (element < 0 || element >= kConfigElementCount) return;
  DefinedElement& e = gSystemDefinitions.elements[element];
  e.state = kElementPlaced;
  e.rect = DefinedRect{x1, y1, x2, y2};
}

void removeElement(int element) {
  if (element < 0 || element >= kConfigElementCount) return;
  gSystemDefinitions.elements[element] = DefinedElement();
  gSystemDefinitions.elements[element].state = kElementRemoved;
}

// The configuration-screen elements the definitions give, once every size is known.
void placeElements() {
  // Element numbers come in blocks: 90 .. 99 speed choices (text, then auto), 100 .. 131 row
  // volumes, 132 .. 163 row tests, 164 .. 227 row buttons in pairs, 240 .. 249 slot sliders, 250
  // .. 269 slot buttons in pairs, 270 .. 274 volume tests, 280 .. 289 plus and 290 .. 299 minus
  // buttons. This must run after all lines are read, since a size may stand below the positions
  // that use it.
  const SystemDefinitions& d = gSystemDefinitions;
  for (int k = 0; k < 32; ++k) {
    const VoiceFilter& f = gVoices.filters[k];
    if (f.name.empty()) continue;
    // A linked row loses its volume, its test and the first button of its pair; the second, 165 +
    // 2 * k, is left as it was.
    if (f.slider == -1) {
      removeElement(100 + k);
      removeElement(132 + k);
      removeElement(164 + 2 * k);
      continue;
    }
    int x = f.slider, y = f.y;
    const int* v = d.filterVolume;
    const int* t = d.filterTest;
    const int* b = d.filterButton;
    // The size comes first in v, then the offset from the row's corner: 100, 10, 5, 2 for a row at
    // (200, 50) gives (205, 52) to (305, 62).
    place(100 + k, x + v[2], y + v[3], x + v[2] + v[0], y + v[3] + v[1]);
    place(132 + k, x + t[2], y + t[3], x + t[2] + t[0], y + t[3] + t[1]);
    place(164 + 2 * k, x + b[2], y + b[3], x + b[2] + b[0], y + b[3] + b[1]);
    place(165 + 2 * k, x + b[4], y + b[5], x + b[4] + b[0], y + b[5] + b[1]);
  }
  for (int k = 0; k < 10; ++k) {
    const VolumeSlot& s = d.slots[k];
    if (!s.defined) continue;
    place(240 + k, s.x, s.y, s.x + d.barWidth, s.y + d.barHeight);
    const int *f = s.f;  // f5 .. f10
    // A width in f[4] means two buttons with a size of their own: 10, 20, 40, 20, 16, 16 gives
    // (10, 20) to (26, 36) and (40, 20) to (56, 36). Without it f[0] and f[1] place one button of
    // the common mute size, and 0, 0 places none.
    if (f[4] != 0) {
      place(250 + 2 * k, f[0], f[1], f[0] + f[4], f[1] + f[5]);
      place(251 + 2 * k, f[2], f[3], f[2] + f[4], f[3] + f[5]);
    } else if (f[0] != 0 || f[1] != 0) {
      place(250 + 2 * k, f[0], f[1], f[0] + d.muteWidth, f[1] + d.muteHeight);
    }
    // Step buttons are placed only when both their width and height are given; their offsets count
    // from the slider's corner.
    if (d.stepWidth != 0 && d.stepHeight != 0) {
      place(280 + k, s.x + d.plusDx, s.y + d.plusDy, s.x + d.plusDx + d.stepWidth, s.y + d.plusDy + d.stepHeight);
      place(290 + k, s.x + d.minusDx, s.y + d.minusDy, s.x + d.minusDx + d.stepWidth, s.y + d.minusDy + d.stepHeight);
    }
  }
  for (int which = 0; which < 5; ++which) {
    const VolumeTest& t = d.tests[which];
    if (t.defined) place(270 + which, t.x, t.y, t.x + d.testWidth, t.y + d.testHeight);
  }
  const SpeedChoices* choices[2] = {&d.textSpeedChoices, &d.autoSpeedChoices};
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < choices[c]->count; ++i)
      place(90 + 5 * c + i, choices[c]->x[i], choices[c]->y[i], choices[c]->x[i] + choices[c]->width,
            choices[c]->y[i] + choices[c]->height);
}

// With speed choices the setting holds a choice, and the default choice is its default. A setting
// that names no choice (a fresh game's speed from the configuration) takes the default choice.
void chooseSpeedDefault(const SpeedChoices& c, int setting, int& defaultValue) {
  // Without choices the setting goes on holding a plain speed, and the default stays as
  // resetSystemDefinitions set it.
  if (c.count <= 0) return;
  defaultValue = std::clamp(c.defaultChoice, 0, c.count - 1);
  int now = settingVar(setting);
  if (now < 0 || now >= c.count) setSettingVar(setting, defaultValue);
}

// The speeds of the choices, for the text layer that applies them.
void handSpeedChoices(const SpeedChoices& from, TextSpeedChoices& to) {
  to = TextSpeedChoices();
  to.count = from.count;
  for (int i = 0; i < from.count; ++i) to.speed[i] = std::clamp(from.speed[i], 0, 255);
}

}  // namespace

// Needs gConfig filled, as the two default speeds come from it, and must run before either loader.
void resetSystemDefinitions() {
  // The pictures of an earlier run went with its platform session.
  gGlyphs.gaiji.clear();
  gSystemDefinitions = SystemDefinitions();
  for (int k = 0; k < kSystemMessageCount; ++k) gSystemDefinitions.messages[k] = platUtf8ToCp932(kDefaultMessagesUtf8[k]);
  gSystemDefinitions.autoSpeed = gConfig.userDefaults[11] ? gConfig.userDefaults[11] : 127;
  gSystemDefinitions.textSpeed = gConfig.userDefaults[12] ? gConfig.userDefaults[12] : 100;
  for (VoiceFilter& f : gVoices.filters) f = VoiceFilter();
  gVoices.filterMatch = 0;
  // Each volume kind starts in the slot of its own number, 0 .. 6, until a volume line moves it.
  for (int kind = 0; kind < 7; ++kind) gSound.volumeSlots[kind] = kind;
  gQuickButtonStyle = QuickButtonStyle();
  gTextSpeedChoices = TextSpeedChoices();
  gAutoSpeedChoices = TextSpeedChoices();
}

void loadSystemMessages(const std::vector<std::string>& lines) {
  SystemDefinitions& d = gSystemDefinitions;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    // The lines are not upper-cased here, so a key is found only when it is written in capitals.
    std::string key = trimBlanks(fieldText(line, 0));
    if (key == "CONFIRM_GRA") {
      d.pictureMessageX = fieldNumber(line, 1);
      d.pictureMessageY = fieldNumber(line, 2);
      d.pictureMessageCentred = fieldNumber(line, 3);
      continue;
    }
    for (int k = 0; k < kSystemMessageCount; ++k)
      if (key == kSystemMessageKeys[k]) {
        d.messages[k] = textField(line, 1);
        break;
      }
  }
}

void loadSystemDefinitions(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (!line.empty()) readDefinitionLine(upperCaseText(line));
  SystemDefinitions& d = gSystemDefinitions;
  // The steps from here on need every line read, since the choice and size lines may stand
  // anywhere in the file.
  chooseSpeedDefault(d.textSpeedChoices, kSetTextSpeed, d.textSpeed);
  chooseSpeedDefault(d.autoSpeedChoices, kSetAutoSpeed, d.autoSpeed);
  handSpeedChoices(d.textSpeedChoices, gTextSpeedChoices);
  handSpeedChoices(d.autoSpeedChoices, gAutoSpeedChoices);
  placeElements();
  if (gConfig.slotVolumeScheme == 0) return;
  for (int e = 19; e <= 28; ++e) removeElement(e);
  removeElement(87);
  removeElement(88);
  int sum = 0;
  for (int k = 0; k < 10; ++k) sum += settingVar(kSetSlotVolumes + k);
  // Defaults go in only when all ten volumes add up to 0; with one slot at 80 the silent ones stay
  // silent. A slot without a "VOL_SET" line gives 255.
  if (sum == 0)
    for (int k = 0; k < 10; ++k) setSettingVar(kSetSlotVolumes + k, d.slots[k].defaultVolume);
}

std::string systemMessage(int which) {
  // A number outside the list gives an empty string, not one of the engine's texts.
  if (which < 0 || which >= kSystemMessageCount) return std::string();
  // Before the definitions were reset (or when a game gives a key no text) the engine's own text.
  if (gSystemDefinitions.messages[which].empty()) return platUtf8ToCp932(kDefaultMessagesUtf8[which]);
  return gSystemDefinitions.messages[which];
}
