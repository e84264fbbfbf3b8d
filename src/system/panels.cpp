/*
 * Runs the modal panel that asks a question, takes a name or shows a fading notice, one at a time,
 * with its whole state in gPanel. openPanel loads the textures and places the buttons; panelHover,
 * panelClick and panelStep then change the state, and panelDraw only reads it. The kind number
 * decides which buttons exist, whether a text input is open and what a yes does. Some answers are
 * carried out here or by the save screens, others are left as an action for takePanelAction to
 * collect. closePanel frees the graphics and the input, but leaves a pending action in place.
 */
#include "system/panels.h"

#include <algorithm>
#include <vector>

#include "archive/resource_lookup.h"
#include "base/config.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "system/save_screens.h"
#include "system/screen_mode.h"
#include "system/system_definitions.h"
#include "text/glyph_atlas.h"
#include "text/string_drawing.h"
#include "text/text_window.h"

ConfirmPanel gPanel;

namespace {

// Ten names can be set through setNameSlot; only the first four are compared with the defaults and
// written to the settings store.
std::string nameTable[10];
// The last request, kept even when openPanel refuses to show it.
int requestedKind = 0;
std::string requestedMessage;

constexpr int kCfgYesOffsetX = 197, kCfgYesOffsetY = 198, kCfgNoOffsetX = 199, kCfgNoOffsetY = 200;
constexpr int kCfgPanelTextTop = 203;
constexpr uint32_t kPanelTextColour = 0xFFFFFFFF;

// An optional panel picture as a texture of our own (and its size); -1 when it is missing.
int panelTexture(const std::string& name, int* width = nullptr, int* height = nullptr) {
  // On this early return width and height are left untouched, so a caller cannot rely on them
  // after -1.
  if (!pictureExists(rewriteGraphicName(name))) return -1;
  int picture = readPicture(name);
  if (picture < 0) return -1;
  platPictureSize(picture, width, height);
  int texture = platTextureFromPicture(picture);
  platPictureFree(picture);
  return texture;
}

void freeTexture(int& texture) {
  platTextureFree(texture);
  texture = -1;
}

// Every handle ends at -1, which the drawing code reads as "not there". The input is deleted here
// too, so callers must not use p.input after closing.
void releaseGraphics() {
  ConfirmPanel& p = gPanel;
  for (int* t : {&p.body, &p.back, &p.yes[0], &p.yes[1], &p.no[0], &p.no[1], &p.ok[0], &p.ok[1], &p.message,
                 &p.inputTexture})
    freeTexture(*t);
  if (p.input >= 0) platTextInputDelete(p.input);
  p.input = -1;
  p.inputText.clear();
}

// Kinds 1 and 10 have a single button, the OK, and kind 6 has none because it fades by itself.
bool hasYes(int kind) { return kind != 1 && kind != 6 && kind != 10; }
// For kinds 1 and 10 this second button is the OK, which uses the no button's position and size.
bool hasNo(int kind) { return kind != 6; }

// Gives one line more than there are newlines, so an empty text is one empty line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (;;) {
    size_t lf = text.find('\n', at);
    lines.push_back(text.substr(at, lf == std::string::npos ? std::string::npos : lf - at));
    if (lf == std::string::npos) return lines;
    at = lf + 1;
  }
}

int fontSize() { return gGlyphs.font.size > 0 ? gGlyphs.font.size : 24; }

// The body: "sys_panel", or a made box so that the question can still be answered.
void loadBody() {
  ConfirmPanel& p = gPanel;
  p.body = panelTexture("sys_panel", &p.width, &p.height);
  if (p.body >= 0) return;
  reportScriptError("GRA:sys_panel \x82\xaa\x82\xc8\x82\xa2");  // " がない"
  p.width = 400;
  p.height = 160;
  int box = makePanel(p.width, p.height);
  if (box < 0) {
    box = platPictureCreate(p.width, p.height);
    platPictureFill(box, 0xC0404040);
  }
  p.body = platTextureFromPicture(box);
  platPictureFree(box);
}

void loadMessage(const std::string& text) {
  ConfirmPanel& p = gPanel;
  // A leading '>' makes the rest the name of a picture. If that picture is missing, message is -1
  // and drawMessage shows nothing.
  if (!text.empty() && text[0] == '>') {
    p.pictureMessage = true;
    p.message = panelTexture(text.substr(1), &p.messageWidth);
    return;
  }
  std::vector<std::string> lines = splitLines(text);
  const int n = (int)lines.size(), size = fontSize();
  // A setting of 0 means a quarter of the panel height.
  const int top = gConfig.values[kCfgPanelTextTop] != 0 ? gConfig.values[kCfgPanelTextTop] : p.height / 4;
  int picture = platPictureCreate(p.width, p.height);
  for (int i = 0; i < n; ++i) {
    // Each byte counts as half a character width, so double-byte characters take the full size: 10
    // bytes at size 24 are 120 pixels, which in a panel 400 wide start at x 140.
    int x = (p.width - (int)lines[i].size() * size / 2) / 2;
    // Lines are 32 apart and spread evenly around top: with top 40, one line is at 40 and two are
    // at 24 and 56.
    int y = i * 32 + top - n * 16 + 16;
    drawStringToPicture(lines[i], x, y, kPanelTextColour, size, picture);
  }
  p.message = platTextureFromPicture(picture);
  platPictureFree(picture);
}

// A button without its pictures: a made box with its word, so that the question can be answered.
int madeButton(const char* utf8Label, bool hovered, int* width, int* height) {
  constexpr int kWidth = 96, kHeight = 36;
  int box = makePanel(kWidth, kHeight);
  if (box < 0) {
    box = platPictureCreate(kWidth, kHeight);
    platPictureFill(box, 0xC0404040);
  }
  const std::string label = platUtf8ToCp932(utf8Label);
  // The atlas cell puts the glyph a few pixels below its top.
  const int size = fontSize();
  drawStringToPicture(label, (kWidth - (int)label.size() * size / 2) / 2, (kHeight - size) / 2 - 7,
                      hovered ? 0xFFFFE060 : kPanelTextColour, size, box);
  if (width) *width = kWidth;
  if (height) *height = kHeight;
  int texture = platTextureFromPicture(box);
  platPictureFree(box);
  return texture;
}

// The pair of pictures of a button, made when "..1" is missing.
void buttonPictures(const char* name1, const char* name2, const char* label, int* textures, int* w, int* h) {
  textures[0] = panelTexture(name1, w, h);
  if (textures[0] >= 0) {
    // This may be -1; drawButton then keeps showing the first picture under the pointer.
    textures[1] = panelTexture(name2);
    return;
  }
  textures[0] = madeButton(label, false, w, h);
  textures[1] = madeButton(label, true, nullptr, nullptr);
}

void placeButtons() {
  ConfirmPanel& p = gPanel;
  const int* v = gConfig.values;
  p.yes[0] = panelTexture("sys_panel_y1", &p.yesWidth, &p.yesHeight);
  p.yes[1] = panelTexture("sys_panel_y2");
  // The OK stands in the no button's place, so its size goes into noWidth and noHeight. Kinds with
  // a real no overwrite both below.
  buttonPictures("sys_panel_o1", "sys_panel_o2", "OK", p.ok, &p.noWidth, &p.noHeight);
  // This tests for the OK picture itself, because p.ok may already hold a made box with the word
  // "OK", which would be the wrong label for a yes.
  if (p.yes[0] < 0 && !pictureExists(rewriteGraphicName("sys_panel_o1"))) {
    p.yes[0] = madeButton("はい", false, &p.yesWidth, &p.yesHeight);
    p.yes[1] = madeButton("はい", true, nullptr, nullptr);
  } else if (p.yes[0] < 0) {
    // Without yes pictures the yes button is drawn with the OK ones.
    p.yes[0] = p.ok[0] >= 0 ? platTextureShare(p.ok[0]) : -1;
    p.yes[1] = p.ok[1] >= 0 ? platTextureShare(p.ok[1]) : -1;
    platTextureSize(p.yes[0], &p.yesWidth, &p.yesHeight);
  }
  if (p.kind != 1 && p.kind != 10) {
    buttonPictures("sys_panel_n1", "sys_panel_n2", "いいえ", p.no, &p.noWidth, &p.noHeight);
  }
  p.x = (gEngine.screenWidth - p.width) / 2;
  p.y = (gEngine.screenHeight - p.height) / 2;
  // The yes is centred on a quarter of the panel width and the no on three quarters, before the
  // configured offsets. A panel 400 wide at x 200 with buttons 96 wide gives yesX 252 and noX 452.
  p.yesX = p.x + p.width / 4 - p.yesWidth / 2 + v[kCfgYesOffsetX];
  p.yesY = p.y + p.height - p.yesHeight - 16 + v[kCfgYesOffsetY];
  p.noX = p.x + 3 * p.width / 4 - p.noWidth / 2 + v[kCfgNoOffsetX];
  p.noY = p.y + p.height - p.noHeight - 16 + v[kCfgNoOffsetY];
  // The single OK goes midway between the two places: 252 and 452 give 352. The yes is placed for
  // this kind only to work that out.
  if (p.kind == 10) {
    p.noX = (p.yesX + p.noX) / 2;
    p.noY = (p.yesY + p.noY) / 2;
  }
}

bool under(int x, int y, int w, int h) {
  return gEngine.mouseX >= x && gEngine.mouseX < x + w && gEngine.mouseY >= y && gEngine.mouseY < y + h;
}

// 1 is the yes, 2 the no or OK, 0 neither. panelFocusRects lists the same rectangles.
int buttonUnderPointer() {
  const ConfirmPanel& p = gPanel;
  if (hasYes(p.kind) && under(p.yesX, p.yesY, p.yesWidth, p.yesHeight)) return 1;
  if (hasNo(p.kind) && under(p.noX, p.noY, p.noWidth, p.noHeight)) return 2;
  return 0;
}

bool onlyDoubleByte(const std::string& name) {
  // Steps two bytes at a time: each pair must begin with a lead byte and be complete. An empty
  // name would pass, so confirmName puts in the default before asking.
  for (size_t i = 0; i < name.size(); i += 2)
    if (!platSjisLeadByte((unsigned char)name[i]) || i + 1 >= name.size()) return false;
  return true;
}

// Entry slot takes the name; S6 says whether any name left its default; the names from slot on
// go to the settings store.
void storeName(int slot, const std::string& name) {
  // Must come first, as the comparison and the writing below read nameTable.
  setNameSlot(slot, name);
  gConfig.names[slot] = name;
  bool changed = false;
  for (int n = 0; n < 4; ++n) changed |= nameTable[n] != gConfig.defaultNames[n];
  gConfig.namesChanged = changed;
  setSysVar(kSysNamesChanged, changed ? 1 : 0);
  // The keys count from 1: slot 2 writes NAME3 and NAME4.
  for (int n = slot; n < 4; ++n)
    platSettingsSetText(userSettingsKey(), gConfig.registrySection, "NAME" + std::to_string(n + 1), nameTable[n]);
}

// The OK button or the input's enter: an empty name is the default, a name with a single-byte
// character is refused and the input stays open.
void confirmName() {
  ConfirmPanel& p = gPanel;
  std::string name = platTextInputText(p.input);
  if (name.empty()) name = gConfig.defaultNames[p.nameSlot];
  if (!onlyDoubleByte(name)) {
    playSystemSe(2);
    platTextInputActivate(p.input);
    return;
  }
  playSystemSe(1);
  storeName(p.nameSlot, name);
  closePanel();
}

// Cancelling the input stores the default name, not the one held before. A right click in
// panelClick differs: it closes the panel and stores nothing.
void cancelName() {
  storeName(gPanel.nameSlot, gConfig.defaultNames[gPanel.nameSlot]);
  playSystemSe(2);
  closePanel();
}

// The yes of each kind.
void runYes(int kind) {
  switch (kind) {
    case 2:
      stopVoice();
      stopSe();
      stopLoop(255);
      playMusic(0);
      if (screenMode() == 1) leaveFullScreen();
      else if (screenMode() == 2) leaveMaximised();
      gEngine.quitRequested = 1;
      break;
    // Only noted here; the action outlives closePanel and waits for takePanelAction.
    case 3: gPanel.action = kPanelToTitle; break;
    case 4:
    case 5:
    case 7:
    case 9: saveScreenConfirmed(kind); break;
    case 8: gPanel.action = kPanelEndRecollection; break;
    default: break;
  }
}

// The text field's picture follows what was typed.
void updateInputTexture() {
  ConfirmPanel& p = gPanel;
  std::string text = platTextInputText(p.input);
  // The texture is remade only when the text differs. The second test makes sure an empty field
  // gets its first texture too.
  if (text == p.inputText && p.inputTexture >= 0) return;
  p.inputText = text;
  freeTexture(p.inputTexture);
  const int size = fontSize();
  int picture = platPictureCreate(std::max(1, p.width - 80), size + 12);
  drawStringToPicture(text, 0, 0, kPanelTextColour, size, picture);
  p.inputTexture = platTextureFromPicture(picture);
  platPictureFree(picture);
}

void drawButton(int x, int y, const int* textures, bool hovered) {
  int t = hovered && textures[1] >= 0 ? textures[1] : textures[0];
  if (t >= 0) platDrawTexture(x, y, t, true);
}

void drawMessage(int alpha) {
  const ConfirmPanel& p = gPanel;
  if (p.message < 0) return;
  platSetBlendAlpha(alpha);
  if (p.pictureMessage) {
    const SystemDefinitions& d = gSystemDefinitions;
    int x = p.x + d.pictureMessageX - (d.pictureMessageCentred != 0 ? p.messageWidth / 2 : 0);
    platDrawTexture(x, p.y + d.pictureMessageY, p.message, true);
  } else {
    platDrawTexture(p.x, p.y, p.message, true);
  }
}

}  // namespace

// Fades in by 32 a frame (224 at 7), holds 255 up to 23, then fades out: 255 at 24, 31 at 31 and 0
// from 32 on.
int noticeAlpha(int t) {
  if (t <= 7) return 32 * t;
  if (t <= 23) return 255;
  return std::max(0, 1023 - 32 * t);
}

void openPanel(const std::string& message, int kind) {
  // Recorded before the checks, so lastPanelKind and lastPanelMessage also tell of a request that
  // was refused.
  requestedKind = kind;
  requestedMessage = message;
  if (kind < 1 || kind > 10) return;
  if (fullScreenStillShown()) return;
  // An open panel is closed first, or loading would overwrite its texture and input handles.
  if (gPanel.kind != 0) closePanel();
  ConfirmPanel& p = gPanel;
  playSystemSe(5);
  // Set after the closePanel above, which can put menuRefresh back to 0.
  p.menuRefresh = 3;
  // Skipping ends, in the engine's flags as well as in the system variable.
  gEngine.skipMode = 0;
  gEngine.skipKeyHeld = 0;
  setSysVar(kSysSkipMode, 0);
  p.kind = kind;
  loadBody();
  p.back = panelTexture("sys_panel_back");
  loadMessage(message);
  placeButtons();
  if (settingVar(kSetPointerToChoice) != 0) platMovePointer(p.yesX + 1, p.yesY + 1);
  p.hover = 0;
  p.counter = 0;
  p.animation = 0;
  p.action = kPanelNoAction;
  // The name entry and the notice appear at once; the other kinds begin with the opening
  // animation.
  if (kind == 1) {
    p.input = platTextInputCreate(12, true);
    platTextInputSetText(p.input, nameTable[p.nameSlot]);
    platTextInputActivate(p.input);
  } else if (kind != 6) {
    p.animation = 1;
  }
  gEngine.panelKind = kind;
}

void askConfirmation(int kind) {
  switch (kind) {
    case 2: openPanel(systemMessage(kMsgConfirmExit), 2); break;
    case 3: openPanel(systemMessage(kMsgConfirmTitle), 3); break;
    case 8: openPanel(systemMessage(kMsgConfirmKaiso), 8); break;
    default: break;
  }
}

void openNameEntry(const std::string& message, int slot) {
  // Only the four character names are the player's to change.
  if (slot < 0 || slot > 3) {
    reportScriptError("SETNAME:" + std::to_string(slot));
    return;
  }
  // The slot is set before opening, because openPanel fills the input from it.
  gPanel.nameSlot = slot;
  openPanel(message.empty() ? systemMessage(kMsgConfirmChangeName) : message, 1);
}

void panelHover() {
  // Once a yes has been given, the hover stays fixed while the button blinks.
  if (gPanel.kind == 0 || gPanel.animation >= 2) return;
  int now = buttonUnderPointer();
  if (now != 0 && now != gPanel.hover) playSystemSe(4);
  gPanel.hover = now;
}

// Returns true whenever a panel is open, even if the click hit nothing, so that the caller can
// keep it from what lies behind.
bool panelClick(int bits) {
  ConfirmPanel& p = gPanel;
  if (p.kind == 0) return false;
  if (p.animation >= 2) return true;
  if (bits & 2) {
    playSystemSe(2);
    closePanel();
    return true;
  }
  if (!(bits & 1)) return true;
  // Looked up anew, so the click counts where the pointer is now and not where the last hover left
  // it.
  p.hover = buttonUnderPointer();
  if (p.hover == 2) {
    if (p.kind == 1) {
      confirmName();
    } else {
      playSystemSe(2);
      closePanel();
    }
  } else if (p.hover == 1) {
    // The yes takes effect at once through runYes; the animation afterwards only delays the
    // closing. States 2 and 3 are stepped and drawn alike here.
    p.animation = p.kind == 3 ? 3 : 2;
    p.counter = 0;
    runYes(p.kind);
    playSystemSe(1);
  }
  return true;
}

void panelStep() {
  ConfirmPanel& p = gPanel;
  if (p.kind == 0) return;
  // Frames the engine is behind are added, so the animations keep their length in time.
  const int frames = 1 + gEngine.framesBehind;
  if (p.kind == 6) {
    p.counter += frames;
    if (noticeAlpha(p.counter) <= 0) closePanel();
    return;
  }
  if (p.kind == 1) {
    int state = platTextInputState(p.input);
    if (state == 1) {
      confirmName();
      // The input may have been deleted by closePanel, so its texture must not be updated after
      // this.
      return;
    }
    if (state == 2) {
      cancelName();
      return;
    }
    updateInputTexture();
    return;
  }
  if (p.animation == 1) {
    p.counter += frames;
    // The opening lasts 8 counts, after which the panel is drawn in full and lists its focus
    // rectangles.
    if (p.counter > 7) {
      p.animation = 0;
      p.counter = 0;
    }
  } else if (p.animation >= 2) {
    p.counter += frames;
    if (p.counter >= 20) closePanel();
  }
}

void panelDraw() {
  const ConfirmPanel& p = gPanel;
  if (p.kind == 0) return;
  platSetDrawBrightness(255, 255, 255);
  if (p.kind == 6) {
    // A counter of 0 is drawn as 1, so the first frame has alpha 32 instead of being invisible.
    const int alpha = noticeAlpha(std::max(1, p.counter));
    platSetBlendAlpha(alpha);
    platDrawTexture(p.x, p.y, p.body, true);
    drawMessage(alpha);
    platSetBlendAlpha(255);
    return;
  }
  platSetBlendAlpha(255);
  if (p.back >= 0) platDrawTexture(0, 0, p.back, true);
  if (p.animation == 1) {
    const int step = std::clamp(p.counter, 1, 7);
    // The body unfolds from its middle: at height 160, step 1 shows a strip 20 high and step 7 one
    // of 140. Message and buttons wait until the opening is over.
    const int half = step * p.height / 16, centre = p.y + p.height / 2;
    platDrawStretched(p.x, centre - half, p.x + p.width, centre + half, p.body, true);
    return;
  }
  platDrawTexture(p.x, p.y, p.body, true);
  drawMessage(255);
  platSetBlendAlpha(255);
  if (p.kind == 1 || p.kind == 10) {
    drawButton(p.noX, p.noY, p.ok, p.hover == 2);
  } else {
    drawButton(p.noX, p.noY, p.no, p.hover == 2 && p.animation == 0);
    // After yes the button blinks: hidden while bit 2 of the counter is set.
    const bool shown = p.animation < 2 || (p.counter & 4) == 0;
    if (shown) drawButton(p.yesX, p.yesY, p.yes, p.hover == 1);
  }
  if (p.kind == 1 && p.inputTexture >= 0) {
    const int tx = p.x + 80, ty = p.y + 3 * p.height / 4 - 20;
    platDrawTexture(tx, ty, p.inputTexture, true);
    // The caret after the character the cursor stands behind.
    const std::string typed = p.inputText;
    int units = 0, chars = 0;
    const int cursor = platTextInputCursor(p.input);
    // The cursor counts characters, while units counts half widths. Behind two double-byte
    // characters units is 4, which at size 24 puts the caret 48 pixels in.
    for (size_t i = 0; i < typed.size() && chars < cursor; ++chars) {
      int step = platSjisLeadByte((unsigned char)typed[i]) ? 2 : 1;
      units += step;
      i += step;
    }
    const int cx = tx + units * fontSize() / 2;
    platDrawBox(cx, ty, cx + 2, ty + fontSize(), 0xFFFFFF, true);
  }
}

void closePanel() {
  releaseGraphics();
  ConfirmPanel& p = gPanel;
  p.kind = 0;
  p.hover = 0;
  p.animation = 0;
  p.counter = 0;
  // While a system screen is open, an owed menu refresh is left as it is.
  if (gEngine.systemScreen == 0) p.menuRefresh = 0;
  gEngine.panelKind = 0;
}

// Hands the refresh kind out once; afterwards -1 is returned until a panel sets it again.
int takePanelMenuRefresh() {
  int k = gPanel.menuRefresh;
  gPanel.menuRefresh = -1;
  return k;
}

int takePanelAction() {
  int a = gPanel.action;
  gPanel.action = kPanelNoAction;
  return a;
}

bool windowMenuDisabled() { return gSystemDefinitions.menuDisabled; }

// A number outside 0..9 is ignored here, and nameSlot answers it with an empty name.
void setNameSlot(int n, const std::string& name) {
  if (n >= 0 && n < 10) nameTable[n] = name;
}

const std::string& nameSlot(int n) {
  static const std::string none;
  return n >= 0 && n < 10 ? nameTable[n] : none;
}

int lastPanelKind() { return requestedKind; }
const std::string& lastPanelMessage() { return requestedMessage; }
void forgetPanelRequest() {
  requestedKind = 0;
  requestedMessage.clear();
}

void resetPanel() {
  // Closing comes first, since the assignment below would lose the handles still held.
  if (gPanel.kind != 0) closePanel();
  gPanel = ConfirmPanel();
  forgetPanelRequest();
}

void panelFocusRects(FocusRects& out) {
  const ConfirmPanel& p = gPanel;
  // The name entry lists its OK (at the no position) for the pad; its field keeps the keys.
  if (p.kind == 0 || p.animation != 0) return;
  if (hasYes(p.kind)) out.push_back({p.yesX, p.yesY, p.yesX + p.yesWidth, p.yesY + p.yesHeight});
  if (hasNo(p.kind)) out.push_back({p.noX, p.noY, p.noX + p.noWidth, p.noY + p.noHeight});
}
