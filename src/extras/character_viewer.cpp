// The character viewer (type 4): characters dressed with a body and a face, in one or three
// positions, over a chosen background, with an optional message from a file of the game folder.
#include <cstdio>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/set_definitions.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "extras/viewer_screen.h"
#include "graphics/blending.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "platform/platform.h"
#include "text/system_font.h"

namespace {

// Besides being shown as labels, kNone and kLocked are returned by spriteName as markers, which
// composeCharacters compares against.
const char* const kNone = "\x82\xc8\x82\xb5";                 // なし
const char* const kLocked = "\x81\x48\x81\x48\x81\x48";       // ？？？
const char* const kFullSpace = "\x81\x40";
// メッセージ.txt
const char* const kMessageFile = "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57.txt";
// メッセージ機能の説明
const char* const kHelpName = "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x8b\x40\x94\x5c\x82\xcc\x90\xe0\x96\xbe";
// インストールフォルダに以下のファイルを作成すると
const char* const kHelpLine1 =
    "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xc9\x88\xc8\x89"
    "\xba\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8d\xec\x90\xac\x82\xb7\x82\xe9\x82\xc6";
// 『メッセージ．ＴＸＴ 』の内容が表示されます。
const char* const kHelpLine2 =
    "\x81\x77\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x81\x44\x82\x73\x82\x77\x82\x73\x20\x81\x78\x82\xcc"
    "\x93\xe0\x97\x65\x82\xaa\x95\x5c\x8e\xa6\x82\xb3\x82\xea\x82\xdc\x82\xb7\x81\x42";

// The enum below indexes this table, so both must change together. An "_on" form has to follow its
// plain picture directly, because drawHovered takes the next index. The entry at kPanel is
// replaced by a real name in setUpCharacterViewer.
const char* const kPictureNames[] = {
    "charview_left", "charview_left_on", "charview_item", "charview_item_on", "charview_right",
    "charview_right_on", "charview_hide", "charview_hide_on", "charview_back", "charview_back_on",
    "panel", "charview_ax_l", "charview_ax_l_on", "charview_ax_c", "charview_ax_c_on", "charview_ax_r",
    "charview_ax_r_on", "charview_text", "charview_text_on", "charview_text_onm", "charview_TW",
    "charview_TW2", "charview_help", "charview_help_on"};
enum { kLeft = 0, kItem = 2, kRight = 4, kHide = 6, kBack = 8, kPanel = 10, kAxL = 11, kAxC = 13, kAxR = 15,
       kText = 17, kTextOn = 18, kTextOnM = 19, kTW = 20, kTW2 = 21, kHelp = 22, kPictureCount = 24 };

CharacterViewer& cv() { return gViewer.chars; }
const ViewerDefinition& def() { return gViewer.def; }

// Leaves the handle at -1, so freeing the same one again does nothing.
void freeIt(int& p, bool texture) {
  if (p >= 0) {
    if (texture) platTextureFree(p);
    else platPictureFree(p);
  }
  p = -1;
}

// The viewer keeps a duplicate of the loaded picture, which closeCharacterViewer can free as its
// own. A missing picture leaves both handles at -1, and drawPicture then skips it.
void loadOne(int i, const std::string& name) {
  CharacterViewer& c = cv();
  c.names[i] = name;
  int p = pictureExists(name) ? loadPicture(name) : -1;
  c.pictures[i] = p >= 0 ? duplicatePicture(p, false) : -1;
  c.textures[i] = c.pictures[i] >= 0 ? platTextureFromPicture(c.pictures[i]) : -1;
}

// Index of the character list entry k in the sets (-1 for "なし").
int setOf(int k) { return cv().three ? k - 1 : k; }

// A negative condition means the set is open from the start; otherwise its flag must be set. "なし"
// and indexes past the sets do not count as locked.
bool locked(int k) {
  int s = setOf(k);
  if (s < 0 || s >= (int)def().sets.size()) return false;
  int flag = def().sets[s].condition;
  return flag >= 0 && !flagE(flag);
}

// A locked or absent set gives an empty list. Its body and face rows then disappear through
// rowShown, and stepPart has nothing to step.
const std::vector<LabelledName>& partsOf(int k, bool faces) {
  static const std::vector<LabelledName> kNoParts;
  int s = setOf(k);
  if (s < 0 || s >= (int)def().sets.size() || locked(k)) return kNoParts;
  return faces ? def().sets[s].faces : def().sets[s].bodies;
}

// A fix value is counted from one and 0 leaves the row free: a fix of 3 gives index 2, whatever
// was chosen.
int fixedOr(int row, int chosen) { return def().fix[row] > 0 ? def().fix[row] - 1 : chosen; }

std::string labelOf(int k) {
  if (k < 0 || k >= (int)cv().characters.size()) return "";
  if (setOf(k) >= 0 && locked(k)) return kLocked;
  return cv().characters[k].first;
}

// Joins the second texts of the character, body and face, so "ch", "_b1" and "_f2" become
// "CH_B1_F2". Three results are not sprites: an empty text for an index outside the list, kNone
// and kLocked. Callers have to test for these before loading anything.
std::string spriteName(const CharacterPosition& p) {
  int k = fixedOr(0, p.character);
  if (k < 0 || k >= (int)cv().characters.size()) return "";
  if (setOf(k) < 0) return kNone;
  if (locked(k)) return kLocked;
  const auto& bodies = partsOf(k, false);
  const auto& faces = partsOf(k, true);
  int b = fixedOr(1, p.body), f = fixedOr(2, p.face);
  std::string name = cv().characters[k].second;
  if (b >= 0 && b < (int)bodies.size()) name += bodies[b].second;
  if (f >= 0 && f < (int)faces.size()) name += faces[f].second;
  return upperCaseText(name);
}

bool inSpriteSets(const std::string& name) {
  for (const std::string& s : gSets.spriteNames)
    if (sameTextIgnoringCase(s, name)) return true;
  return false;
}

// Clears and redraws the row's picture, then makes its texture anew, since the texture is what
// gets drawn. The text is centred vertically: size 20 in a label 32 high starts at 6.
void drawLabel(int row, const std::string& text) {
  CharacterViewer& c = cv();
  if (c.labels[row] < 0) return;
  platPictureFill(c.labels[row], 0);
  int size = gConfig.fontSize > 0 ? gConfig.fontSize : 20;
  int h = 0;
  platPictureSize(c.labels[row], nullptr, &h);
  drawFontText(text, def().textOffset, (h - size) / 2, size, c.labels[row], 0xFFFFFFFFu);
  freeIt(c.labelTextures[row], true);
  c.labelTextures[row] = platTextureFromPicture(c.labels[row]);
}

// Shows the active position only, so it has to run again whenever the active position or a choice
// changes.
void drawLabels() {
  const CharacterPosition& p = cv().positions[cv().active];
  int k = fixedOr(0, p.character);
  drawLabel(0, labelOf(k));
  const auto& bodies = partsOf(k, false);
  const auto& faces = partsOf(k, true);
  int b = fixedOr(1, p.body), f = fixedOr(2, p.face);
  drawLabel(1, b < (int)bodies.size() ? bodies[b].first : "");
  drawLabel(2, f < (int)faces.size() ? faces[f].first : "");
  int g = fixedOr(3, cv().background);
  drawLabel(3, g < (int)def().backgrounds.size() ? def().backgrounds[g].first : "");
}

void showChosenBackground() {
  int g = fixedOr(3, cv().background);
  // An index outside the list, as with no backgrounds defined, leaves the present background
  // standing.
  if (g >= 0 && g < (int)def().backgrounds.size()) showBackground(def().backgrounds[g].second, 0);
}

// A fixed row, or a body or face row with a single choice, offers nothing to step. Both the
// controls and the drawing ask here, so what can be pressed matches what is seen.
bool rowShown(int row) {
  if (def().fix[row] > 0) return false;
  int k = fixedOr(0, cv().positions[cv().active].character);
  if (row == 1) return partsOf(k, false).size() > 1;
  if (row == 2) return partsOf(k, true).size() > 1;
  return true;
}

// The second modulo is needed because % keeps the sign in C++: stepping back from 0 among 5 gives
// -1, then 4. An empty list gives 0.
int wrap(int v, int count) { return count <= 0 ? 0 : ((v % count) + count) % count; }

// Steps a body or face in a direction until the characters compose, at most once round.
void stepPart(bool faces, int step) {
  CharacterPosition& p = cv().positions[cv().active];
  // A reference into the shared position, so each new value is already in place when
  // composeCharacters reads it.
  int& value = faces ? p.face : p.body;
  int count = (int)partsOf(fixedOr(0, p.character), faces).size();
  if (count <= 0) return;
  for (int tries = 0; tries < count; ++tries) {
    value = wrap(value + step, count);
    if (composeCharacters()) return;
  }
  // No part in the whole round composed, so both go back to the first and the result is taken as
  // it comes.
  p.body = p.face = 0;
  composeCharacters();
}

// The number of rows that do not fit on the screen: a sprite 900 high on a screen of 720 can
// scroll by 180. Sprite set names ("#") and pictures that cannot be loaded give 0, which holds the
// offset at 0.
int scrollLimit() {
  std::string name = spriteName(cv().positions[cv().active]);
  int h = 0;
  if (name.empty() || name[0] == '#' || !pictureExists(name) || loadPicture(name, nullptr, &h) < 0) return 0;
  return h > gEngine.screenHeight ? h - gEngine.screenHeight : 0;
}

void drawPicture(int i, int x, int y, int alpha) {
  int t = cv().textures[i];
  if (t < 0) return;
  // Set before every draw, because the blend strength is shared and stays as the last caller left
  // it.
  platSetBlendAlpha(alpha);
  platDrawTexture(gScreen.offsetX + x, gScreen.offsetY + y, t, true);
}

// The picture i, or its "_on" form when hovered and it exists.
void drawHovered(int i, bool hovered, int x, int y, int alpha) {
  drawPicture(hovered && cv().textures[i + 1] >= 0 ? i + 1 : i, x, y, alpha);
}

// With three positions the characters not being dressed stand back while the panel shows: their
// sprite slots are drawn at kInactiveStrength (of 255) with the panel full, and at full strength
// once it has faded out, following the panel's fade of 20 a frame.
constexpr int kInactiveStrength = 128;

void fadeInactivePositions() {
  const CharacterViewer& c = cv();
  if (!c.three) return;
  for (int i = 0; i < 3; ++i) {
    // With panelAlpha at 60 an inactive position gets 255 - 127 * 60 / 100 = 179. The variable
    // holds the strength times 256.
    int strength = i == c.active ? 255 : 255 - (255 - kInactiveStrength) * c.panelAlpha / 100;
    setSysVar(kSysSpriteOpacity + i, strength * 256);
  }
}

// The name plate and the two lines, drawn once each time the message changes.
void makeMessageBand() {
  // The lines are spaced by the font size: at size 20 they start at 4, 40 and 72, which fits the
  // plate's height of 160.
  CharacterViewer& c = cv();
  if (c.plate < 0) return;
  int size = gConfig.fontSize > 0 ? gConfig.fontSize : 20;
  platPictureFill(c.plate, 0);
  drawFontText(c.lines[0], 16, 4, size, c.plate, 0xFFFFFFFFu);
  drawFontText(c.lines[1], 32, size + 20, size, c.plate, 0xFFFFFFFFu);
  drawFontText(c.lines[2], 32, 2 * size + 32, size, c.plate, 0xFFFFFFFFu);
  freeIt(c.plateTexture, true);
  c.plateTexture = platTextureFromPicture(c.plate);
}

}  // namespace

// Turns the chosen parts into sprite slots and returns whether that worked; stepPart and
// characterViewerPress use the answer to try other parts. On failure the slots are not touched, so
// the former sprites remain on screen.
bool composeCharacters() {
  CharacterViewer& c = cv();
  bool ok = true;
  if (c.three) {
    std::string names[3];
    for (int i = 0; i < 3; ++i) {
      std::string n = spriteName(c.positions[i]);
      // An empty or locked position is no failure: its name stays empty and its slot is set with
      // that.
      if (n == kNone || n == kLocked || n.empty()) continue;
      if (!inSpriteSets(n)) ok = false;
      else names[i] = n;
    }
    // All three or none: one name outside the sprite sets keeps the other two from changing as
    // well.
    if (ok) {
      for (int i = 0; i < 3; ++i) setSpriteSlot(i, names[i]);
      showSprites(0);
      fadeInactivePositions();  // showing sets each slot's opacity back to full
    }
  } else {
    // Without three positions the list has no "なし" entry, so that marker cannot come up here. A
    // "#" name is looked up in the sprite sets, any other as a picture.
    std::string n = spriteName(c.positions[0]);
    if (n.empty() || n == kLocked) ok = false;
    else if (n[0] == '#') ok = inSpriteSets(n);
    else ok = pictureExists(n);
    if (ok) {
      setSpriteSlot(0, n);
      showSprites(0);
    }
  }
  c.composed = ok;
  // Runs after a failure too, so the labels follow the choice even when the sprites did not.
  drawLabels();
  return ok;
}

// Called every frame while the message window is open, so without force it returns as long as the
// file's time is unchanged. An edit to the file therefore shows up while the viewer runs. A
// missing or unreadable file puts the help text in its place.
void readMessageFile(bool force) {
  CharacterViewer& c = cv();
  long long time = platFileTime(kMessageFile);
  if (!force && time == c.messageTime) return;
  // Stored before reading, so a failed read is not repeated each frame but waits for a new file
  // time.
  c.messageTime = time;
  std::string text;
  c.messageFound = time >= 0 && platReadFilePart(kMessageFile, 0, 4096, text) == 0;
  if (!c.messageFound) {
    c.lines[0] = kHelpName;
    c.lines[1] = kHelpLine1;
    c.lines[2] = kHelpLine2;
    makeMessageBand();
    return;
  }
  std::string line[3];
  size_t at = 0;
  // Takes at most three lines and drops a trailing carriage return: "A\r\nB" gives "A", "B" and an
  // empty third. When the text ends in a line break, the next start equals its size, which substr
  // still accepts.
  for (int i = 0; i < 3 && at <= text.size(); ++i) {
    size_t end = text.find('\n', at);
    std::string l = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    line[i] = l;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  c.lines[0] = line[0].empty() ? kFullSpace : line[0];
  c.lines[1] = line[1];
  c.lines[2] = line[2];
  makeMessageBand();
}

// Resets the state, loads the pictures, then shows the first choice. The order matters: the list
// of characters, the pictures and the labels must exist before composeCharacters and the drawing
// use them.
void setUpCharacterViewer() {
  CharacterViewer& c = cv();
  // The assignment frees nothing, so handles of an earlier opening must already have gone through
  // closeCharacterViewer.
  c = CharacterViewer();
  c.names.assign(kPictureCount, "");
  c.pictures.assign(kPictureCount, -1);
  c.textures.assign(kPictureCount, -1);
  // Kept before showChosenBackground replaces it; closeCharacterViewer puts it back.
  c.previousBackground = gViewer.background;
  c.three = def().axisGiven;
  // Shifts the list by one against the sets: entry 1 is set 0, which setOf undoes.
  if (c.three) c.characters.push_back({kNone, ""});
  for (const LabelledName& ch : def().characters) c.characters.push_back(ch);
  for (int i = 0; i < kPictureCount; ++i) {
    std::string name = kPictureNames[i];
    if (i == kPanel) name = def().scroll && pictureExists("bigcv_panel") ? "bigcv_panel" : "charview_panel";
    // One picture stands for its whole group: without "charview_ax_c" no position button is
    // loaded, and without "charview_text" nothing from kText on, the help button included.
    if (i >= kAxL && i < kText && !pictureExists("charview_ax_c")) continue;
    if (i >= kText && !pictureExists("charview_text")) continue;
    loadOne(i, name);
  }
  // The labels are drawn over the item picture and take its size; 160 by 32 serves when there is
  // none.
  int w = 160, h = 32;
  if (c.pictures[kItem] >= 0) platPictureSize(c.pictures[kItem], &w, &h);
  for (int r = 0; r < 4; ++r) c.labels[r] = platPictureCreate(w, h);
  c.plate = platPictureCreate(gEngine.screenWidth, 160);
  if (def().darkGiven) {
    c.dark = platPictureCreate(gEngine.screenWidth, gEngine.screenHeight);
    const int* k = def().dark;
    // k[3] goes into the top byte, then k[0], k[1] and k[2]: 0, 0, 0, 128 packs to 0x80000000.
    platPictureFill(c.dark, (uint32_t)(k[3] & 255) << 24 | (uint32_t)(k[0] & 255) << 16 |
                                (uint32_t)(k[1] & 255) << 8 | (uint32_t)(k[2] & 255));
    c.darkTexture = platTextureFromPicture(c.dark);
  }
  // The middle position starts active with the first real character, if there is one, and the
  // sides start with "なし".
  if (c.three) {
    c.positions[0].character = 0;
    c.positions[1].character = c.characters.size() > 1 ? 1 : 0;
    c.positions[2].character = 0;
    c.active = 1;
  }
  showChosenBackground();
  composeCharacters();
  readMessageFile(true);
}

// Frees what setUpCharacterViewer and the label and message drawing made, then clears the sprites
// and brings back the background from before the viewer.
void closeCharacterViewer() {
  CharacterViewer& c = cv();
  for (size_t i = 0; i < c.pictures.size(); ++i) {
    freeIt(c.textures[i], true);
    freeIt(c.pictures[i], false);
  }
  for (int r = 0; r < 4; ++r) {
    freeIt(c.labelTextures[r], true);
    freeIt(c.labels[r], false);
  }
  freeIt(c.plateTexture, true);
  freeIt(c.plate, false);
  freeIt(c.darkTexture, true);
  freeIt(c.dark, false);
  clearSprites(0);
  showBackground(c.previousBackground, 1);
  for (std::string& l : c.lines) l.clear();
  c.textWindow = false;
}

void characterViewerControls(std::vector<ViewerControl>& out) {
  const ViewerDefinition& d = def();
  CharacterViewer& c = cv();
  // Once the panel has faded out entirely, nothing on it can be pressed.
  if (c.panelAlpha <= 0) return;
  auto add = [&](int code, int left, int top, int w, int h) { out.push_back({code, {left, top, left + w, top + h}}); };
  for (int row = 0; row < 4; ++row) {
    if (!rowShown(row)) continue;
    // Each row owns two codes, which characterViewerPress expects: row 2, the face, gives 124 for
    // back and 125 for forward. selX[3] and selY[4] are the width and height of the arrows.
    add(120 + 2 * row, d.selX[0], d.selY[row], d.selX[3], d.selY[4]);
    add(121 + 2 * row, d.selX[2], d.selY[row], d.selX[3], d.selY[4]);
  }
  if (c.three)
    for (int i = 0; i < 3; ++i)
      if (i != c.active) add(128 + i, d.axis[i], d.axis[3], d.axis[4], d.axis[5]);
  const ViewerRect& t = d.textWindow;
  if (t.exists()) out.push_back({131, {t.left, t.top, t.right, t.bottom}});
}

// The scroll bands above and below, and the picture between: hover areas rather than controls.
int characterViewerScroll(int, int y) {
  if (!def().scroll) return 0;
  // On a screen 720 high, rows 0 to 99 give 132, rows from 620 on give 135 and those between give
  // 136.
  if (y < 100) return 132;
  if (y >= gEngine.screenHeight - 100) return 135;
  return 136;
}


// Acts on the codes from characterViewerControls and characterViewerScroll. Choices take effect
// here, while hiding and scrolling only set a state that characterViewerFrame works through.
void characterViewerPress(int code) {
  CharacterViewer& c = cv();
  CharacterPosition& p = c.positions[c.active];
  int count = (int)c.characters.size();
  switch (code) {
    case 51 + kBtnHide: gViewer.hidden = true; break;
    case 120:
    case 121:
      p.character = wrap(p.character + (code == 120 ? -1 : 1), count);
      // The new character may have no sprite for the body and face carried over, so a second try
      // uses its first ones.
      if (!composeCharacters()) {
        p.body = p.face = 0;
        composeCharacters();
      }
      break;
    case 122: stepPart(false, -1); break;
    case 123: stepPart(false, 1); break;
    case 124: stepPart(true, -1); break;
    case 125: stepPart(true, 1); break;
    case 126:
    case 127:
      c.background = wrap(c.background + (code == 126 ? -1 : 1), (int)def().backgrounds.size());
      showChosenBackground();
      break;
    case 128:
    case 129:
    case 130: c.active = code - 128; break;
    case 131:
      c.textWindow = !c.textWindow;
      // Forced, so opening the window reads the file whether or not its time has changed.
      if (c.textWindow) readMessageFile(true);
      break;
    case 132: c.scrollState = 1; break;
    case 133: c.scrollState = 2; break;
    case 134: c.scrollState = 3; break;
    case 135: c.scrollState = 4; break;
    case 136: c.scrollState = 5; break;
    default: break;
  }
  // A press may have changed the active position, on which both the labels and the sprite
  // strengths depend.
  drawLabels();
  fadeInactivePositions();
}

// Moves the panel's fade by 20 a frame, so showing or hiding it takes five frames, then checks the
// message file and scrolls. The scroll state persists between frames until another code replaces
// it.
void characterViewerFrame() {
  CharacterViewer& c = cv();
  if (gViewer.hidden) c.panelAlpha = c.panelAlpha > 20 ? c.panelAlpha - 20 : 0;
  else c.panelAlpha = c.panelAlpha < 80 ? c.panelAlpha + 20 : 100;
  fadeInactivePositions();
  if (c.textWindow) readMessageFile(false);
  if (!def().scroll) return;
  int limit = scrollLimit();
  switch (c.scrollState) {
    case 1: c.scrollOffset -= 20; break;
    case 2: c.scrollOffset -= 4; break;
    case 3: c.scrollOffset += 4; break;
    case 4: c.scrollOffset += 20; break;
    // The pointer's height picks the place directly: with a limit of 180, row 360 of 720 gives
    // offset 90.
    case 5: c.scrollOffset = gEngine.screenHeight > 0 ? limit * gEngine.mouseY / gEngine.screenHeight : 0; break;
    default: break;
  }
  // Clamped every frame, since a change to a shorter sprite lowers the limit under an offset
  // already reached.
  if (c.scrollOffset < 0) c.scrollOffset = 0;
  if (c.scrollOffset > limit) c.scrollOffset = limit;
}

// Draws from back to front: background, sprites, darkening, message window, panel. The message
// window comes before the early return and at full strength, so it stays visible when the panel is
// hidden.
void drawCharacterViewer() {
  const ViewerDefinition& d = def();
  const CharacterViewer& c = cv();
  int hovered = gViewer.hovered;
  drawBackgroundLayer(0, 0, 0, 0);
  platSetBlendAlpha(255);
  // The tall sprite is placed standing on the screen's bottom edge; scrolled, its row at the
  // offset is drawn at the top of the screen (offset 0 its top, the limit its bottom).
  int dy = 0;
  const SpriteRecord& tall = gSpriteLayer.records[0];
  // A sprite 900 high on a screen of 720 has its top at -180: offset 0 moves it down by 180 to
  // show the head, offset 180 leaves it in place.
  if (d.scroll && !c.three && tall.height > gEngine.screenHeight) dy = -tall.top - c.scrollOffset;
  drawSprites(0, dy);
  int a = c.panelAlpha * 255 / 100;
  if (c.darkTexture >= 0 && a > 0) {
    platSetBlendAlpha(a);
    platDrawTexture(gScreen.offsetX, gScreen.offsetY, c.darkTexture, true);
  }
  if (c.textWindow) {
    int tw = c.textures[kTW];
    int th = 0;
    if (tw >= 0) platTextureSize(tw, nullptr, &th);
    // The message window sits on the bottom edge by its picture's height, or 120 without one.
    int y = gEngine.screenHeight - (th > 0 ? th : 120);
    drawPicture(kTW, 0, y, 255);
    if (c.plateTexture >= 0) {
      platSetBlendAlpha(255);
      platDrawTexture(gScreen.offsetX, gScreen.offsetY + y, c.plateTexture, true);
    }
  }
  if (a <= 0) return;
  drawPicture(kPanel, d.panel.x, d.panel.y, a);
  for (int row = 0; row < 4; ++row) {
    if (!rowShown(row)) continue;
    int y = d.selY[row];
    drawHovered(kLeft, hovered == 120 + 2 * row, d.selX[0], y, a);
    drawPicture(kItem, d.selX[1], y, a);
    if (c.labelTextures[row] >= 0) {
      platSetBlendAlpha(a);
      platDrawTexture(gScreen.offsetX + d.selX[1], gScreen.offsetY + y, c.labelTextures[row], true);
    }
    drawHovered(kRight, hovered == 121 + 2 * row, d.selX[2], y, a);
  }
  const ViewerRect* b = d.buttons;
  if (b[kBtnHide].exists()) drawHovered(kHide, hovered == 51 + kBtnHide, b[kBtnHide].left, b[kBtnHide].top, a);
  if (b[kBtnExit].exists()) drawHovered(kBack, hovered == 51 + kBtnExit, b[kBtnExit].left, b[kBtnExit].top, a);
  if (b[kBtnHelp].exists()) drawHovered(kHelp, hovered == 51 + kBtnHelp, b[kBtnHelp].left, b[kBtnHelp].top, a);
  if (c.three)
    for (int i = 0; i < 3; ++i)
      drawHovered(kAxL + 2 * i, hovered == 128 + i || c.active == i, d.axis[i], d.axis[3], a);
  if (d.textWindow.exists())
    drawPicture(c.textWindow ? kTextOnM : hovered == 131 ? kTextOn : kText, d.textWindow.left, d.textWindow.top, a);
  // Full strength again, so that the panel's fade does not carry over into later drawing.
  platSetBlendAlpha(255);
}
