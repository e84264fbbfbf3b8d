// Scene replay (system screen 3): the recorded pages shown again one at a time in the message
// window, each with its background, zoom, sprites, speaker and first voice; the live scene, page
// and window come back on close. Its button (and the B key) asks for the game to go back to the
// page shown, when the start of that page is kept (system/page_snapshots.h); core performs it.
#include <algorithm>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "platform/platform.h"
#include "graphics/composition.h"
#include "sound/channels.h"
#include "system/backlog.h"
#include "system/backlog_screen.h"
#include "system/page_snapshots.h"
#include "system/system_definitions.h"
#include "text/glyph_atlas.h"
#include "text/message.h"
#include "text/string_drawing.h"
#include "text/text_window.h"

SceneReplay gSceneReplay;

namespace {

MessagePage gLivePage;     // the page that was shown, with its glyphs
int gLiveNamePicture = -1; // the name plate's pixels: a kept plate shows a name no longer held

std::vector<std::string> fields(const std::string& s) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    size_t comma = s.find(',', from);
    out.push_back(s.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) return out;
    from = comma + 1;
  }
}

// A number field of a recorded element; anything else reads 0. Kept in a range whose x 256 the
// zoom values hold.
int number(const std::string& s) {
  long v = std::strtol(s.c_str(), nullptr, 10);
  return (int)std::clamp(v, -1000000L, 1000000L);
}

int entryCount() { return (int)gBacklog.texts.size(); }

const std::string& listEntry(const std::vector<std::string>& list, int i) {
  static const std::string empty;
  return i >= 0 && i < (int)list.size() ? list[(size_t)i] : empty;
}

void show(int p) {
  const int i = entryCount() - p;
  // The text: a fresh page in the current window mode, complete at once in the normal colour.
  resetMessagePage();
  setTextColour(sysVar(kSysTextColour));
  const std::string text = withoutBacklogMarkup(listEntry(gBacklog.texts, i));
  size_t from = 0;
  for (;;) {
    size_t nl = text.find('\n', from);
    std::string line = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    gPage.lines.push_back(line);
    layoutMessageLine(line);
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  finishMessage();

  std::vector<std::string> bg = fields(listEntry(gBacklog.backgrounds, i));
  const int zoom = bg.size() > 1 ? number(bg[1]) : 0;
  if (zoom != 0) zoomBackground(zoom, 0, bg.size() > 2 ? number(bg[2]) : 0, bg.size() > 3 ? number(bg[3]) : 0);
  else zoomBackground(0, 0, 0, 0);
  showBackground(bg[0], 4);

  SpriteLayer& l = gSpriteLayer;
  for (int k = 0; k < 5; ++k) l.records[k].name.clear();
  int n = 0;
  const std::string& sprites = listEntry(gBacklog.sprites, i);
  if (!sprites.empty()) {
    for (const std::string& f : fields(sprites)) {
      if (!f.empty() && f[0] >= '0' && f[0] <= '9') gLastSpriteLine = number(f);
      else if (n < 5) l.pending[n++] = f;
    }
  }
  l.pendingCount = n;
  showSprites(4);

  std::vector<std::string> who = fields(listEntry(gBacklog.speakers, i));
  if (who.size() > 1 && !who[1].empty()) playVoice(who[1]);
  showName(who[0]);
}

void restoreBackground() {
  const SceneReplay& r = gSceneReplay;
  BackgroundLayer& b = gBackground;
  auto values = [&]() {
    b.centreX = r.centreX, b.centreY = r.centreY, b.zoom = r.zoom;
    b.targetX = r.targetX, b.targetY = r.targetY, b.targetZoom = r.targetZoom;
    b.stepX = b.stepY = b.stepZoom = b.framesLeft = 0;
  };
  if (r.background.empty()) {
    // No background was shown: nothing to show again, so the replayed one goes.
    clearScene();
    return;
  }
  if (r.backgroundMode == 2) {
    values();
    if (b.mode != 2) b.mode = 1;  // the next showBackground builds the zoomed view
    showBackground(r.background, 4);
    return;
  }
  if (b.mode == 1 || b.mode == 2) b.mode = 3;
  showBackground(r.background, 4);
  if (r.backgroundMode == 1 || r.backgroundMode == 3) {
    values();
    b.mode = r.backgroundMode;
  }
}

// The going-back button: the "BLOG_BACK" rectangle, or one at the top right of the screen.
constexpr int kBackWidth = 264, kBackHeight = 44, kBackMargin = 16;
const char kBackLabelUtf8[] = "ここから選び直す";

DefinedRect backButton() {
  DefinedRect r = gSystemDefinitions.backlogBack;
  if (r.x2 > r.x1 && r.y2 > r.y1) return r;
  r.x2 = gEngine.screenWidth - kBackMargin;
  r.x1 = r.x2 - kBackWidth;
  r.y1 = kBackMargin;
  r.y2 = r.y1 + kBackHeight;
  return r;
}

bool pointerOnBackButton() {
  const DefinedRect b = backButton();
  return gEngine.mouseX >= b.x1 && gEngine.mouseX < b.x2 && gEngine.mouseY >= b.y1 && gEngine.mouseY < b.y2;
}

// The button's label, white on transparent, centred in a picture of the button's size.
int makeBackLabel() {
  const DefinedRect b = backButton();
  int picture = platPictureCreate(b.x2 - b.x1, b.y2 - b.y1);
  if (picture < 0) return -1;
  const int size = gGlyphs.font.size > 0 ? gGlyphs.font.size : 24;
  drawCentredString(platUtf8ToCp932(kBackLabelUtf8), (b.y2 - b.y1 - size) / 2, size + 4, 0xFFFFFFFFu, picture);
  int texture = platTextureFromPicture(picture);
  platPictureFree(picture);
  return texture;
}

}  // namespace

int replayOpen() {
  SceneReplay& r = gSceneReplay;
  if (gEngine.gameMode < 1 || gEngine.gameMode > 3) return 1;
  // Over another screen, or with nothing recorded, there is nothing to step through.
  if (r.open || gEngine.systemScreen != 0 || entryCount() == 0) return 1;
  const BackgroundLayer& b = gBackground;
  r.background = b.name;
  r.backgroundMode = b.mode;
  r.centreX = b.framesLeft > 0 ? b.targetX : b.centreX;
  r.centreY = b.framesLeft > 0 ? b.targetY : b.centreY;
  r.zoom = b.framesLeft > 0 ? b.targetZoom : b.zoom;
  r.targetX = b.targetX, r.targetY = b.targetY, r.targetZoom = b.targetZoom;
  r.overlay = gOverlay.name;
  r.face = gWindow.faceName;
  r.faceShown = gWindow.faceShown;
  for (int k = 0; k < 5; ++k) r.sprites[k] = gSpriteLayer.records[k].name;
  r.spriteCount = gSpriteLayer.count;
  r.spriteLine = gLastSpriteLine;
  r.speaker = gPage.speaker;
  r.plateState = gWindow.plateState;
  r.windowShown = sysVar(kSysWindowShown);
  r.fadeValue = gWindow.fadeValue, r.fadeStep = gWindow.fadeStep;
  r.fadeFrames = gWindow.fadeFrames, r.fadeTarget = gWindow.fadeTarget;
  int w = 0, h = 0;
  if (platPictureSize(gWindow.namePicture, &w, &h) == 0) {
    gLiveNamePicture = platPictureCreate(w, h);
    platPictureCopyRect(gWindow.namePicture, 0, 0, w, h, gLiveNamePicture, 0, 0);
  }
  gLivePage = std::move(gPage);
  gPage = MessagePage{};

  showOverlay("", -1);
  showFace("", -1);
  setSysVar(kSysWindowShown, 1);
  gWindow.fadeValue = 0xFFFF;
  gWindow.fadeFrames = 0;
  gEngine.systemScreen = 3;
  r.open = true;
  r.position = 1;
  r.backLabel = makeBackLabel();
  show(1);
  return 0;
}

void replayStep(int direction) {
  SceneReplay& r = gSceneReplay;
  if (!r.open) return;
  if (direction > 0) {
    if (entryCount() - r.position > 0) show(++r.position);
  } else if (direction < 0) {
    if (r.position < 2) replayClose();
    else show(--r.position);
  }
}

// Not while a blocking effect holds the script: the game is not replaced under a running command.
bool replayCanGoBack() {
  const SceneReplay& r = gSceneReplay;
  return r.open && !gEngine.modalInput && pageSnapshotKept(entryCount() - r.position);
}

int replayGoBack() {
  const SceneReplay& r = gSceneReplay;
  if (!replayCanGoBack() || requestPageReturn(entryCount() - r.position) != 0) return 1;
  playSystemSe(1);
  return 0;
}

void replayDraw() {
  const SceneReplay& r = gSceneReplay;
  if (!r.open) return;
  const DefinedRect b = backButton();
  const int x = gScreen.offsetX, y = gScreen.offsetY;
  const bool enabled = replayCanGoBack();
  // Dark behind the label; lighter under the pointer; a page that cannot be gone back to shows
  // the button greyed, its label dimmed.
  platSetBlendAlpha(200);
  platDrawBox(x + b.x1, y + b.y1, x + b.x2, y + b.y2, !enabled ? 0x303030u : pointerOnBackButton() ? 0x3C5A8Cu : 0x1E2A40u,
              true);
  platSetBlendAlpha(255);
  platDrawBox(x + b.x1, y + b.y1, x + b.x2, y + b.y2, enabled ? 0xE0E8FFu : 0x707070u, false);
  if (!enabled) platSetDrawBrightness(110, 110, 110);
  if (r.backLabel >= 0) platDrawTexture(x + b.x1, y + b.y1, r.backLabel, true);
  platSetDrawBrightness(255, 255, 255);
}

void replayFocusRects(FocusRects& out) {
  if (!gSceneReplay.open || !replayCanGoBack()) return;
  const DefinedRect b = backButton();
  out.push_back({b.x1, b.y1, b.x2, b.y2, platUtf8ToCp932(kBackLabelUtf8)});
}

void remakeReplayTextures() {
  SceneReplay& r = gSceneReplay;
  if (!r.open) return;
  // The platform has lost its textures: the old handle names nothing, so it is forgotten, not freed.
  r.backLabel = makeBackLabel();
}

void replayClick(int bits) {
  // The going-back button takes its own clicks: greyed, it does nothing.
  if ((bits & 1) && pointerOnBackButton()) {
    replayGoBack();
    return;
  }
  if (bits & 1) replayStep(-1);
  else if (bits & 2) replayClose();
}

void replayClose() {
  SceneReplay& r = gSceneReplay;
  if (!r.open) return;
  resetMessagePage();
  gPage = std::move(gLivePage);
  gLivePage = MessagePage{};

  SpriteLayer& l = gSpriteLayer;
  if (r.spriteCount >= 0) {
    for (int k = 0; k < 5; ++k) {
      l.records[k].name.clear();
      l.pending[k] = r.sprites[k];
    }
    l.pendingCount = std::min(r.spriteCount, 5);
  } else {
    for (int k = 0; k < 5; ++k) l.records[k].name = r.sprites[k];
  }
  restoreBackground();
  if (r.spriteCount >= 0) {
    showSprites(4);
  } else {
    l.count = -1;
    restoreCharacters();
  }
  if (r.faceShown) placeFace(r.face);
  if (!r.overlay.empty()) showOverlay(r.overlay, -1);

  setSysVar(kSysWindowShown, r.windowShown);
  gWindow.fadeValue = r.fadeValue, gWindow.fadeStep = r.fadeStep;
  gWindow.fadeFrames = r.fadeFrames, gWindow.fadeTarget = r.fadeTarget;
  if (gLiveNamePicture >= 0) {
    int w = 0, h = 0;
    platPictureSize(gLiveNamePicture, &w, &h);
    platPictureCopyRect(gLiveNamePicture, 0, 0, w, h, gWindow.namePicture, 0, 0);
    platTextureFree(gWindow.nameTexture);
    gWindow.nameTexture = platTextureFromPicture(gWindow.namePicture);
    platPictureFree(gLiveNamePicture);
    gLiveNamePicture = -1;
  }
  gWindow.plateState = r.plateState;
  gLastSpriteLine = r.spriteLine;
  platTextureFree(r.backLabel);
  r = SceneReplay();
  gEngine.systemScreen = 0;
}
