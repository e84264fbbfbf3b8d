// Scene replay (system screen 3): the recorded pages shown again one at a time in the message
// window, each with its background, zoom, sprites, speaker and first voice; the live scene, page
// and window come back on close.
#include <algorithm>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "system/backlog.h"
#include "system/backlog_screen.h"
#include "text/message.h"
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

void replayClick(int bits) {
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
  r = SceneReplay();
  gEngine.systemScreen = 0;
}
