/*
 * Runs the two screens on which the player picks a case of the script: a list of buttons and a
 * picture map with regions. startChoice or showClickMap fills the options in gChoice, which both
 * screens share, and sets game mode 2 or 3. updateChoiceHover and decideChoice then turn the
 * pointer and the presses into a hovered option and a decided case. Drawing leaves gChoice as it
 * is; settleChoices and settleClickMap count the blink down after it and end the screen through
 * finishScreen. The decided case outlives the screen in gChoice.decided until takeChosenCase
 * collects it.
 */
#include "text/choices.h"

#include <algorithm>
#include <cstdint>

#include "archive/resource_lookup.h"
#include "base/config.h"
#include "base/config_fields.h"
#include "base/engine_state.h"
#include "base/field_rules.h"
#include "base/script_errors.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "graphics/blending.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "text/glyph_atlas.h"
#include "text/message.h"
#include "text/spoken_text.h"
#include "text/string_drawing.h"
#include "text/text_window.h"

// hovered and chosen are option numbers from 1, with 0 for none; decided is a case number from 0.
// On a map the two need not agree, as regions can be disabled.
ChoiceState gChoice;
ClickMapState gClickMap;

namespace {

void freePicture(int& picture) {
  platPictureFree(picture);
  picture = -1;
}
void freeTexture(int& texture) {
  platTextureFree(texture);
  texture = -1;
}

// Where the game screen's origin lies in the back buffer (letter-box bars centre it).
void screenOffset(int* ox, int* oy) {
  int bw = 0, bh = 0;
  platPictureSize(platBackBuffer(), &bw, &bh);
  *ox = bw > gEngine.screenWidth ? (bw - gEngine.screenWidth) / 2 : 0;
  *oy = bh > gEngine.screenHeight ? (bh - gEngine.screenHeight) / 2 : 0;
}

// An owned copy of a graphic, or -1; an empty name is no picture and no report.
int copyOfPicture(const std::string& name) {
  if (name.empty()) return -1;
  int picture = loadPicture(upperCaseText(name));
  // The copy is owned by the map or option and freed with it, and it can be painted on without
  // changing the cached picture.
  return picture < 0 ? -1 : duplicatePicture(picture, false);
}

// Goes through all kChoiceLimit slots, whatever the count. decided is not cleared, because a
// screen's ending runs through here before takeChosenCase has read it.
void releaseOptions() {
  for (int i = 0; i < kChoiceLimit; ++i) {
    ChoiceOption& o = gChoice.options[i];
    for (int k = 0; k < 2; ++k) {
      freePicture(o.textPicture[k]);
      freeTexture(o.textTexture[k]);
    }
    for (int k = 0; k < 4; ++k) {
      freePicture(o.pictures[k]);
      freeTexture(o.textures[k]);
    }
    o = ChoiceOption();
  }
  freeTexture(gChoice.buttonTexture);
  freeTexture(gChoice.buttonHoverTexture);
  gChoice.count = gChoice.hovered = gChoice.chosen = gChoice.countdown = 0;
  gChoice.buttonWidth = gChoice.buttonHeight = 0;
  gChoice.offered = 0;
  gChoice.cancellable = false;
}

void releaseMap() {
  ClickMapState& m = gClickMap;
  freePicture(m.basePicture);
  freePicture(m.hoverPicture);
  freePicture(m.thirdPicture);
  freeTexture(m.baseTexture);
  freeTexture(m.hoverTexture);
  for (int k = 0; k < kMapPartLimit; ++k) {
    platPictureFree(m.partPictures[k]);
    platTextureFree(m.partTextures[k]);
  }
  m = ClickMapState();
}

// Skipping stops at a choice unless the player asked to keep it (G55).
void stopSkipping() {
  if (settingVar(kSetSkipAfterChoice) != 0) return;
  gEngine.skipMode = 0;
  gEngine.skipKeyHeld = 0;
  setSysVar(kSysSkipMode, 0);
}

// Offered cases of a selection that can be shown.
int offeredCount(const ChoiceCases& cases) { return std::min((int)cases.texts.size(), kChoiceLimit); }

// Blink: the chosen option's text (or highlight) is hidden in these frames.
bool blinkHidden(int countdown) { return (countdown & (sysVar(kSysChoiceBlink) > 2 ? 8 : 4)) != 0; }

// The result counts drawn options, not frames: with three options 20 runs out in the seventh
// frame, on the second option. blinkHidden tests bit 4 for the values 1 and 2 and bit 8 above
// that, so a count from 20 hides at 20, 15 .. 12 and 7 .. 4. Any other value means no blink, and
// the screen ends at once.
int countdownOf(int s22) {
  switch (s22) {
    case 1: return 20;
    case 2: return 40;
    case 3: return 30;
    case 4: return 50;
    default: return 0;
  }
}

// Both endings forget the options, so a caller must first copy what it still needs. The mode goes
// back to 1 last, when the map or list is gone.
void finishScreen() {
  if (gClickMap.active) endClickMap();
  else endChoice();
  gEngine.gameMode = 1;
}

// A picture already in the cache or findable: optional pictures raise no message.
bool pictureAvailable(const std::string& name) {
  for (int i = 0; i < gPictureCache.count; ++i)
    if (gPictureCache.slots[i].picture >= 0 && gPictureCache.slots[i].name == name) return true;
  return pictureExists(name);
}

// Writes the button handles without freeing old ones: startChoice has released them by then, and
// remakeClickMapTextures has set them to -1.
void makeChoiceTextures() {
  int w = 0, h = 0;
  int button = pictureAvailable("SYS_SEL") ? loadPicture("SYS_SEL", &w, &h) : -1;
  if (button >= 0) {
    gChoice.buttonTexture = platTextureFromPicture(button);
  } else {
    // Without "sys_sel" the buttons are [25] wide (W / 2 when 0) and a glyph cell + 16 high, a
    // nine-slice panel of the window parts' skin.
    w = gConfig.values[kCfgTextAreaWidth] > 0 ? gConfig.values[kCfgTextAreaWidth] : gEngine.screenWidth / 2;
    h = gGlyphs.cellHeight + 16;
    int panel = makePanel(w, h);
    gChoice.buttonTexture = platTextureFromPicture(panel);
    platPictureFree(panel);
  }
  gChoice.buttonWidth = w;
  gChoice.buttonHeight = h;
  if (pictureAvailable("SYS_SEL2")) gChoice.buttonHoverTexture = platTextureFromPicture(loadPicture("SYS_SEL2"));
}

// ---- Click map definition -------------------------------------------------------------------

bool startsWithDigit(const std::string& field) {
  // Tells an effect number from a picture name: "-5" and "$1" count as numbers, an empty field or
  // a lone "-" does not.
  std::string t = trimBlanks(field);
  size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  return i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '$');
}

void readGraLine(const std::string& line) {
  ClickMapState& m = gClickMap;
  std::string effectField;
  // The meaning of the fields depends on the type, so the "TYPE" line must come before this one.
  switch (m.type) {
    case 0:
    case 1: {
      m.basePictureName = fieldText(line, 1);
      m.hoverPictureName = fieldText(line, 2);
      std::string third = fieldText(line, 3);
      // The third picture may be left out: the fields BASE, HOVER, 5 give effect 5 and no third
      // picture, while BASE, HOVER, THIRD, 5 give both.
      if (startsWithDigit(third)) {
        effectField = third;
      } else {
        m.thirdPictureName = third;
        effectField = fieldText(line, 4);
      }
      if (!trimBlanks(effectField).empty()) m.effect = numberOf(effectField);
      break;
    }
    case 2:
      m.basePictureName = fieldText(line, 1);
      m.hoverPictureName = fieldText(line, 2);
      m.thirdPictureName = fieldText(line, 3);
      m.fade = fieldText(line, 4).find('F') != std::string::npos;
      m.effect = fieldNumber(line, 5);
      if (m.effect == 0) m.effect = 4;
      break;
    default:
      m.basePictureName = fieldText(line, 1);
      effectField = fieldText(line, 2);
      if (!trimBlanks(effectField).empty()) m.effect = numberOf(effectField);
      break;
  }
  m.basePicture = copyOfPicture(m.basePictureName);
  m.hoverPicture = copyOfPicture(m.hoverPictureName);
  m.thirdPicture = copyOfPicture(m.thirdPictureName);
}

int fieldOr(const std::string& line, int n, int fallback) {
  return fieldTextOrEnd(line, n) == kEndOfList ? fallback : fieldNumber(line, n);
}

// One region line, given the option it is matched to (-1 disabled).
void readRegion(const std::string& line, int choice) {
  // Turns the line into an option with its rectangle in game-screen coordinates. Options are
  // numbered in the order they are kept, while o.choice holds the case. When the option table is
  // full the line is dropped.
  ClickMapState& m = gClickMap;
  if (gChoice.count >= kChoiceLimit) return;
  ChoiceOption o;
  o.choice = choice;
  switch (m.type) {
    case 0:
      o.fade = !fieldText(line, 0).empty() && fieldText(line, 0)[0] == '*';
      o.x1 = fieldNumber(line, 1);
      o.y1 = fieldNumber(line, 2);
      o.x2 = fieldNumber(line, 3);
      o.y2 = fieldNumber(line, 4);
      // Without a source position the highlight is cut from the hover picture at the region's own
      // place, as when both pictures share one layout.
      o.sx = fieldOr(line, 5, o.x1);
      o.sy = fieldOr(line, 6, o.y1);
      break;
    case 1: {
      o.x1 = fieldNumber(line, 0);
      o.y1 = fieldNumber(line, 1);
      o.part = fieldNumber(line, 2);
      o.hx = fieldNumber(line, 3);
      o.hy = fieldNumber(line, 4);
      o.hoverPart = fieldNumber(line, 5);
      // Part numbers count from 1. The region takes its size from the part, so "GPARTS" must stand
      // before the regions; an unknown part gives an empty rectangle that the pointer can never
      // hit.
      int p = o.part - 1;
      bool known = p >= 0 && p < m.partCount && m.partPictures[p] >= 0;
      o.x2 = o.x1 + (known ? m.partWidth[p] : 0);
      o.y2 = o.y1 + (known ? m.partHeight[p] : 0);
      break;
    }
    case 2:
      o.x1 = fieldNumber(line, 0);
      o.y1 = fieldNumber(line, 1);
      o.x2 = fieldNumber(line, 2);
      o.y2 = fieldNumber(line, 3);
      o.sx = o.x1;
      o.sy = o.y1;
      o.fade = m.fade;
      // Paints the third picture's look of this region into the base picture. Disabled regions do
      // not get here with type 2, so they keep the plain base. It has to happen before
      // makeMapTextures turns the base into a texture.
      if (m.thirdPicture >= 0 && m.basePicture >= 0)
        platPictureCopyRect(m.thirdPicture, o.x1, o.y1, std::max(0, o.x2 - o.x1), std::max(0, o.y2 - o.y1),
                            m.basePicture, o.x1, o.y1);
      break;
    case 3: {
      o.x1 = fieldNumber(line, 0);
      o.y1 = fieldNumber(line, 1);
      // The four are the normal, hovered, chosen and disabled looks, as drawClickMap picks them;
      // the first one gives the region its size.
      for (int k = 0; k < 4; ++k) o.pictures[k] = copyOfPicture(fieldText(line, 2 + k));
      int w = 0, h = 0;
      platPictureSize(o.pictures[0], &w, &h);
      o.x2 = o.x1 + w;
      o.y2 = o.y1 + h;
      break;
    }
    default: return;  // type 4 has no regions
  }
  // A reversed rectangle is an empty one.
  if (o.x2 < o.x1) o.x2 = o.x1;
  if (o.y2 < o.y1) o.y2 = o.y1;
  gChoice.options[gChoice.count++] = o;
}

void makeMapTextures() {
  // Must follow the "OBJ" blends and the region copies, which still change the base picture. It
  // also serves remakeClickMapTextures, so it works from the kept pictures alone.
  ClickMapState& m = gClickMap;
  m.baseTexture = platTextureFromPicture(m.basePicture);
  m.hoverTexture = platTextureFromPicture(m.hoverPicture);
  for (int k = 0; k < m.partCount; ++k) m.partTextures[k] = platTextureFromPicture(m.partPictures[k]);
  for (int i = 0; i < gChoice.count; ++i)
    for (int k = 0; k < 4; ++k) gChoice.options[i].textures[k] = platTextureFromPicture(gChoice.options[i].pictures[k]);
}

// ---- Drawing --------------------------------------------------------------------------------

// Counts the decision down by one drawn option; true when the screen has just ended.
bool tickDecision() {
  // When this returns true, finishScreen has emptied the options, so the calling loop must stop at
  // once.
  if (gChoice.countdown <= 0) return false;
  if (--gChoice.countdown > 0) return false;
  finishScreen();
  return true;
}

// Counts a decision countdown down by one drawn option; true when it has just run out.
bool countDown(int& left) { return left > 0 && --left == 0; }

}  // namespace

// ---- Choice list ----------------------------------------------------------------------------

void startChoice(const ChoiceCases& cases) {
  releaseOptions();
  gChoice.offered = offeredCount(cases);
  gChoice.cancellable = cases.cancellable;
  gChoice.decided = kNoChoice;
  if (gClickMap.active) releaseMap();
  if (namePlateState() != 1) showName("");
  applyScriptFlow(beginTransition(2));
  voiceChoices(std::vector<std::string>(cases.texts.begin(), cases.texts.begin() + gChoice.offered));

  makeChoiceTextures();
  const int w = gChoice.buttonWidth, h = gChoice.buttonHeight;
  int* values = gConfig.values;
  int cy = values[kCfgChoiceCentreY];
  if (cy == 0) cy = sysVar(kSysWindowShown) == 0 ? gEngine.screenHeight / 2 : values[kCfgWindowY] / 2;
  // The worked-out left edge and gap are written back to the configuration and serve later lists
  // too.
  if (values[kCfgChoiceLeft] == 0) values[kCfgChoiceLeft] = (gEngine.screenWidth - w) / 2;
  if (values[kCfgChoiceGap] == 0) values[kCfgChoiceGap] = 20;
  const int left = values[kCfgChoiceLeft], gap = values[kCfgChoiceGap];
  // The atlas cell carries 12 pixels of halo padding; a column of cell + 4 would leave a
  // character's width between characters, so the column follows the font size instead.
  const int column = gGlyphs.font.size + 4;
  const uint32_t colours[2] = {(uint32_t)sysVar(kSysChoiceColour), (uint32_t)sysVar(kSysChoiceHoverColour)};

  const int n = gChoice.offered;
  for (int i = 0; i < n; ++i) {
    ChoiceOption& o = gChoice.options[i];
    o.choice = i;
    o.label = cases.texts[i];
    for (int k = 0; k < 2; ++k) {
      // The pictures are kept beside their textures so that remakeClickMapTextures can rebuild the
      // textures after a loss.
      o.textPicture[k] = platPictureCreate(w, h);
      drawCentredString(cases.texts[i], values[kCfgChoiceTextY], column, colours[k], o.textPicture[k]);
      o.textTexture[k] = platTextureFromPicture(o.textPicture[k]);
    }
    // Centres n rows of button plus gap on cy: cy 360, h 40, gap 20 and n 3 start at 270, 330 and
    // 390. The gap after the last button counts, so the buttons sit half a gap above the exact
    // centre.
    o.y1 = cy + (h + gap) * i - (h + gap) * n / 2;
    o.y2 = o.y1 + h;
    o.x1 = left;
    o.x2 = o.x1 + w;
  }
  gChoice.count = n;
  if (settingVar(kSetPointerToChoice) != 0 && n > 0) platMovePointer(gChoice.options[0].x1 + 1, gChoice.options[0].y1 + 1);
  gChoice.countdown = 0;
  gEngine.gameMode = 2;
}

void drawChoices() {
  if (gEngine.gameMode != 2 || gClickMap.active) return;
  int ox = 0, oy = 0;
  screenOffset(&ox, &oy);
  platSetBlendAlpha(255);
  // The decision counts down by one per option drawn (settleChoices); the blink of an option
  // follows the count after it, and the options after the one it runs out on are not drawn.
  int left = gChoice.countdown;
  for (int i = 0; i < gChoice.count; ++i) {
    const ChoiceOption& o = gChoice.options[i];
    bool hovered = gChoice.hovered == i + 1;
    int button = hovered && gChoice.buttonHoverTexture >= 0 ? gChoice.buttonHoverTexture : gChoice.buttonTexture;
    platDrawTexture(ox + o.x1, oy + o.y1, button, true);
    bool deciding = left > 0;
    // Works on a copy of the count and takes the same steps as settleChoices: with a count of 2
    // and three options the second button is drawn without its text and the third not at all.
    if (countDown(left)) return;
    if (deciding && blinkHidden(left)) continue;
    platDrawTexture(ox + o.x1, oy + o.y1, o.textTexture[hovered ? 1 : 0], true);
  }
}

void settleChoices() {
  // Must run after drawChoices of the same frame, which works out this step ahead on its own copy.
  if (gEngine.gameMode != 2 || gClickMap.active) return;
  for (int i = 0; i < gChoice.count; ++i)
    if (tickDecision()) return;
}

void endChoice() {
  if (gClickMap.active) {
    releaseMap();
  }
  releaseOptions();
  stopSkipping();
  clearPage();
}

// ---- Shared by both screens -----------------------------------------------------------------

void updateChoiceHover() {
  // During the blink the hover stays frozen, so the chosen option keeps its highlight.
  if (gChoice.countdown > 0) return;
  if (gEngine.gameMode != 2 && gEngine.gameMode != 3) return;
  const int px = gEngine.mouseX, py = gEngine.mouseY;
  int found = 0;
  for (int i = 0; i < gChoice.count; ++i) {
    const ChoiceOption& o = gChoice.options[i];
    if (gClickMap.active && o.choice < 0) continue;  // disabled regions (kept by type 3 only)
    // Right and bottom edges lie outside, so neighbours that touch never both match and an empty
    // rectangle never does. Where regions overlap, the first in order wins.
    if (o.x1 <= px && px < o.x2 && o.y1 <= py && py < o.y2) {
      found = i + 1;
      break;
    }
  }
  if (found != 0 && found != gChoice.hovered) playSystemSe(4);
  gChoice.hovered = found;
}

// Bit 0 of flags takes the hovered option, bit 1 cancels. A picked case is stored in decided at
// once, before any blink, and the return value repeats it; kNoChoice means that this press picked
// nothing.
int decideChoice(int flags) {
  if (gChoice.countdown > 0) {
    if (flags & 2) {
      gChoice.countdown = 0;
      return kNoChoice;
    }
    if (flags & 1) {
      // The script already continues at the chosen case; the click only cuts the blink short.
      int chosen = gChoice.chosen > 0 ? gChoice.options[gChoice.chosen - 1].choice : kNoChoice;
      finishScreen();
      return chosen < 0 ? kNoChoice : chosen;
    }
    return kNoChoice;
  }
  if ((flags & 2) && gChoice.cancellable) {
    gChoice.decided = kChoiceCancel;
    finishScreen();
    return kChoiceCancel;
  }
  // A type-4 map has no regions: the whole picture stands for the first offered case.
  if ((flags & 1) && gClickMap.active && gClickMap.type == 4 && gChoice.offered > 0) {
    playSystemSe(3);
    gChoice.decided = 0;
    finishScreen();
    return 0;
  }
  if ((flags & 1) && gChoice.hovered > 0 && gChoice.hovered <= gChoice.count) {
    const ChoiceOption& o = gChoice.options[gChoice.hovered - 1];
    if (o.choice < 0) return kNoChoice;
    playSystemSe(3);
    // chosen numbers the option and decided the case: with the second of three type 3 regions
    // disabled, the third gives chosen 3 and decided 1.
    gChoice.chosen = gChoice.hovered;
    gChoice.decided = o.choice;
    gChoice.countdown = countdownOf(sysVar(kSysChoiceBlink));
    int decided = o.choice;  // finishScreen forgets the options
    // Without a blink nothing would count down, so the screen ends here; otherwise the settle
    // functions end it.
    if (gChoice.countdown == 0) finishScreen();
    return decided;
  }
  return kNoChoice;
}

int takeChosenCase() {
  int decided = gChoice.decided;
  // Cleared on reading, so that a decision is handed out once.
  gChoice.decided = kNoChoice;
  return decided;
}

bool choicePress(int bits) {
  decideChoice(((bits & 1) ? 1 : 0) | ((bits & 2) ? 2 : 0));
  return true;
}

// ---- Click map ------------------------------------------------------------------------------

int showClickMap(const std::vector<std::string>& lines, const std::string& name, const ChoiceCases& cases) {
  const std::string header = ":" + upperCaseText(name);
  // The section starts at the line ":NAME" and ends at the next line that begins with ':'; upper
  // and lower case are not told apart.
  size_t at = 0;
  while (at < lines.size() && upperCaseText(lines[at]) != header) ++at;
  // A missing map returns 1 before anything is released, so the present state stays as it was.
  if (at >= lines.size()) return 1;

  releaseOptions();
  releaseMap();
  ClickMapState& m = gClickMap;
  m.active = true;
  gChoice.offered = offeredCount(cases);
  gChoice.cancellable = cases.cancellable;
  gChoice.decided = kNoChoice;
  int region = 0, enabledSoFar = 0;
  const int offered = gChoice.offered;
  for (size_t k = at + 1; k < lines.size(); ++k) {
    std::string line = upperCaseText(lines[k]);
    if (!line.empty() && line[0] == ':') break;
    if (trimBlanks(line).empty()) continue;
    std::string key = trimBlanks(fieldText(line, 0));
    if (key == "TYPE") {
      m.type = fieldNumber(line, 1);
      if (m.type < 0 || m.type > 4) m.type = 0;
    } else if (key == "GPARTS") {
      for (int p = 0; p < kMapPartLimit; ++p) {
        std::string part = fieldTextOrEnd(line, p + 1);
        // The first blank or missing name ends the list, so part numbers have no gaps. A part
        // whose picture fails to load still counts, which is why readRegion checks its handle.
        if (part == kEndOfList || trimBlanks(part).empty()) break;
        m.partPictures[p] = copyOfPicture(trimBlanks(part));
        platPictureSize(m.partPictures[p], &m.partWidth[p], &m.partHeight[p]);
        m.partCount = p + 1;
      }
    } else if (key == "GRA") {
      readGraLine(line);
    } else if (key == "OBJ") {
      if (cases.conditionHolds && cases.conditionHolds(fieldText(line, 1))) {
        int object = copyOfPicture(trimBlanks(fieldText(line, 2)));
        // Blends the object into the map's own copy of the base picture, so the "GRA" line must
        // come first; the object is not needed afterwards.
        blendColour(m.basePicture, object, fieldNumber(line, 3), fieldNumber(line, 4));
        platPictureFree(object);
      }
    } else if (m.type != 4) {
      // Regions go with the cases in order; a case whose condition failed (or CANCEL) disables
      // its region, and the enabled ones take the offered options in turn.
      bool enabled = region < (int)cases.shown.size() && cases.shown[region] && enabledSoFar < offered;
      ++region;
      int choice = enabled ? enabledSoFar++ : -1;
      // Type 3 alone keeps a disabled region, because it can have a picture to draw for it.
      if (choice < 0 && m.type != 3) continue;
      readRegion(line, choice);
    }
  }
  makeMapTextures();
  if (settingVar(kSetPointerToChoice) != 0 && gChoice.count > 0) platMovePointer(gChoice.options[0].x1 + 1, gChoice.options[0].y1 + 1);
  gChoice.countdown = 0;
  gEngine.gameMode = 3;
  applyScriptFlow(beginTransition(m.effect));
  return 0;
}

void drawClickMap() {
  if (!gClickMap.active) return;
  const ClickMapState& m = gClickMap;
  int ox = 0, oy = 0;
  screenOffset(&ox, &oy);
  platSetBlendAlpha(255);
  if (m.baseTexture >= 0) platDrawTexture(ox, oy, m.baseTexture, false);
  // A base picture stands in for the scene, which is then not drawn: the objects of layers 1
  // and 2 go below and above the highlights here.
  const bool objects = m.baseTexture >= 0 && (m.type == 0 || m.type == 2);
  if (objects) drawObjects(1, 0, 0);
  // As drawChoices: the count after each region drawn (settleClickMap) sets the next one's blink.
  int left = gChoice.countdown;
  for (int i = 0; i < gChoice.count; ++i) {
    const ChoiceOption& o = gChoice.options[i];
    const bool hovered = gChoice.hovered == i + 1;
    const bool chosen = left > 0 && gChoice.chosen == i + 1;
    const bool hidden = chosen && blinkHidden(left);
    const int x = ox + o.x1, y = oy + o.y1;
    switch (m.type) {
      case 0:
      case 2: {
        const int w = o.x2 - o.x1, h = o.y2 - o.y1;
        if (hovered) {
          if (!hidden) platDrawSub(x, y, o.sx, o.sy, w, h, m.hoverTexture, true);
        } else if (o.highlight > 0) {
          // highlight runs from 16 down: 16 gives 256, cut to 255, and 8 gives 128.
          int opacity = 16 * o.highlight;
          platSetBlendAlpha(opacity > 255 ? 255 : opacity);
          platDrawSub(x, y, o.sx, o.sy, w, h, m.hoverTexture, true);
          platSetBlendAlpha(255);
        }
        break;
      }
      case 1: {
        int p = o.part - 1, q = o.hoverPart - 1;
        if (p >= 0 && p < m.partCount) platDrawTexture(x, y, m.partTextures[p], true);
        if (hovered && !hidden && q >= 0 && q < m.partCount)
          platDrawTexture(ox + o.hx, oy + o.hy, m.partTextures[q], true);
        break;
      }
      case 3: {
        int picture = 0;
        // A disabled region without a fourth picture falls through to the normal one, since it is
        // never hovered or chosen.
        if (o.choice < 0 && o.textures[3] >= 0) picture = 3;
        else if (chosen) picture = hidden ? 0 : 2;
        else if (hovered) picture = 1;
        platDrawTexture(x, y, o.textures[picture], true);
        break;
      }
      default: break;
    }
    // Leaves only the loop, not the function, so that the layer 2 objects are still drawn.
    if (countDown(left)) break;
  }
  if (objects) drawObjects(2, 0, 0);
}

void settleClickMap() {
  if (!gClickMap.active) return;
  const int type = gClickMap.type;
  for (int i = 0; i < gChoice.count; ++i) {
    ChoiceOption& o = gChoice.options[i];
    if (type == 0 || type == 2) {
      if (gChoice.hovered == i + 1) {
        o.highlight = 16;
      } else if (o.highlight > 0) {
        // A fading highlight loses 1 per call and lasts 16 calls; any other drops from 16 to 0 in
        // one.
        o.highlight -= o.fade ? 1 : 16;
        if (o.highlight < 0) o.highlight = 0;
      }
    }
    if (tickDecision()) return;
  }
}

void endClickMap() {
  if (!gClickMap.active) return;
  // Types 0 to 2 stay on the screen: their base picture becomes the background.
  if (gClickMap.type < 3 && gClickMap.basePicture >= 0) {
    showBackgroundPicture(gClickMap.basePicture);
    // The background now owns the picture; without the -1 releaseMap would free it while it is
    // shown.
    gClickMap.basePicture = -1;
  }
  releaseMap();
  releaseOptions();
  stopSkipping();
}

void remakeClickMapTextures() {
  // The old handles went with the loss: they are forgotten, not freed.
  if (gEngine.gameMode == 2 && !gClickMap.active) {
    gChoice.buttonTexture = gChoice.buttonHoverTexture = -1;
    makeChoiceTextures();
    for (int i = 0; i < gChoice.count; ++i)
      for (int k = 0; k < 2; ++k) {
        ChoiceOption& o = gChoice.options[i];
        o.textTexture[k] = platTextureFromPicture(o.textPicture[k]);
      }
  }
  if (!gClickMap.active) return;
  ClickMapState& m = gClickMap;
  m.baseTexture = m.hoverTexture = -1;
  for (int k = 0; k < m.partCount; ++k) m.partTextures[k] = -1;
  for (int i = 0; i < gChoice.count; ++i)
    for (int k = 0; k < 4; ++k) gChoice.options[i].textures[k] = -1;
  makeMapTextures();
}

bool choiceShowsWindow() { return gClickMap.active && gClickMap.baseTexture < 0; }
bool clickMapActive() { return gClickMap.active; }
bool clickMapHasBasePicture() { return gClickMap.active && gClickMap.baseTexture >= 0; }

void resetChoices() {
  releaseOptions();
  // releaseOptions keeps decided, so it is cleared here separately.
  gChoice.decided = kNoChoice;
  releaseMap();
}

void choiceFocusRects(FocusRects& out) {
  if (gChoice.countdown > 0) return;
  for (int i = 0; i < gChoice.count; ++i) {
    const ChoiceOption& o = gChoice.options[i];
    if (o.choice >= 0) out.push_back({o.x1, o.y1, o.x2, o.y2, o.label});
  }
}
