/*
 * Keeps the message window in gWindow and draws it with its text page, face, name plate, quick
 * buttons and click icon. loadWindowParts loads the textures and enters mode 0, and setWindowMode
 * copies the layout of a mode from the config into system variables, which the drawing code reads
 * back. showWindow and hideWindow only set up a fade; advanceWindow steps it and must run before
 * drawWindow, which relies on the fadeInFrame flag left by that step. The button functions share
 * hoveredButton: hover or hit tests write it, press and release read it. After a texture loss,
 * remakeTextTextures rebuilds the textures from kept pictures and names.
 */
#include "text/text_window.h"

#include <algorithm>
#include <cstdio>

#include "archive/resource_lookup.h"
#include "base/config.h"
#include "base/config_fields.h"
#include "base/engine_state.h"
#include "base/field_rules.h"
#include "base/script_errors.h"
#include "base/set_definitions.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "graphics/image_cache.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "text/choices.h"
#include "text/glyph_atlas.h"
#include "text/message.h"
#include "text/string_drawing.h"
#include "text/spoken_text.h"

TextWindow gWindow;
QuickButtonStyle gQuickButtonStyle;
// The order is the index order of gWindow.backlogTextures, as loadPartTextures fills that array by
// position.
const char* const kBacklogParts[11] = {"sys_bl_bar", "sys_bl_cur", "sys_bl_up1", "sys_bl_up2",
                                       "sys_bl_down1", "sys_bl_down2", "sys_bl_vr1", "sys_bl_vr2",
                                       "sys_bl_end1", "sys_bl_end2", "sys_bl_line"};
// Same pairing by position, with gWindow.sideMenuTextures.
const char* const kSideMenuParts[5] = {"SIDEM_BASE", "SIDEM_CLICK", "SIDEM_NONE", "SIDEM_ON", "SIDEM_OFF"};

namespace {

int cfg(int n) { return gConfig.values[n]; }

// An optional system picture as a texture of our own; -1 without a message when it is missing.
int quietTexture(const std::string& name, int* width = nullptr, int* height = nullptr) {
  // On a failure here width and height are left as the caller set them, so callers start them at
  // 0. The picture is only a step towards the texture and is freed below; the caller owns the
  // texture.
  if (!pictureExists(name)) return -1;
  int picture = readPicture(name);
  if (picture < 0) return -1;
  platPictureSize(picture, width, height);
  int texture = platTextureFromPicture(picture);
  platPictureFree(picture);
  return texture;
}

// Resets the handle to -1, the value the rest of the code tests for as "no texture".
void freeTexture(int& texture) {
  platTextureFree(texture);
  texture = -1;
}

void freePicture(int& picture) {
  platPictureFree(picture);
  picture = -1;
}

// The window picture as our own copy, tinted by G46..G48 when G49 is set.
void loadWindowPicture(const std::string& name) {
  // The previous picture goes first, so a missing name leaves the window without a picture.
  // gWindow.width and height are then not touched and keep the values set before, such as the
  // configured ones in mode 0.
  freePicture(gWindow.picture);
  freeTexture(gWindow.texture);
  if (name.empty() || !pictureExists(name)) return;
  gWindow.picture = readPicture(name);
  int w = 0, h = 0;
  // The tint below writes four bytes per pixel, so a picture of another depth is dropped.
  if (platPictureSize(gWindow.picture, &w, &h) != 0 || platPictureDepth(gWindow.picture) != 32) {
    freePicture(gWindow.picture);
    return;
  }
  if (settingVar(kSetTintWindow) != 0) {
    uint8_t* p = platPicturePixels(gWindow.picture);
    // The colour bytes (blue, green, red) are replaced, not mixed, and only the alpha at p[i * 4 +
    // 3] keeps the shape of the picture. The original colours are lost, which is why
    // refreshWindowTint reads the picture again.
    for (size_t i = 0; i < (size_t)w * h; ++i) {
      p[i * 4 + 0] = (uint8_t)settingVar(kSetTintBlue);
      p[i * 4 + 1] = (uint8_t)settingVar(kSetTintGreen);
      p[i * 4 + 2] = (uint8_t)settingVar(kSetTintRed);
    }
  }
  gWindow.width = w;
  gWindow.height = h;
  // The picture is kept beside its texture, so remakeTextTextures can make the texture again
  // without reading or tinting anew.
  gWindow.texture = platTextureFromPicture(gWindow.picture);
}

void buttonPosition(int k, int* x, int* y) {
  *x = cfg(kCfgQuickButtonX + k);
  *y = cfg(kCfgQuickButtonY + k);
}

// A position of (0, 0) in the config means that the button is not used; a button with just one
// coordinate at 0 still counts as placed.
bool buttonPlaced(int k) { return cfg(kCfgQuickButtonX + k) != 0 || cfg(kCfgQuickButtonY + k) != 0; }

// What button positions are measured from: the screen corner when kCfgQuickButtonsOnScreen is set,
// otherwise the window position, so the buttons move along with the window.
int buttonOrigin(bool xAxis) {
  return cfg(kCfgQuickButtonsOnScreen) != 0 ? 0 : sysVar(xAxis ? kSysWindowX : kSysWindowY);
}

// The button at a point of the game screen, by the hover rules; 0 none.
int buttonAt(int px, int py) {
  if (sysVar(kSysInputLocked) != 0 || gEngine.movieState != 0) return 0;
  if (gEngine.gameMode < 1 || gEngine.gameMode > 3) return 0;
  if (gEngine.gameMode == 3 && clickMapHasBasePicture()) return 0;
  // The first match is returned, so where buttons overlap the lower number wins.
  for (int k = 1; k <= kQuickButtons; ++k) {
    const QuickButton& b = gWindow.buttons[k];
    if (b.state < 0 || !buttonPlaced(k)) continue;
    if (sysVar(kSysPlayMode) == 2 && k >= 5 && k <= 8) continue;
    if (k == 1 && sysVar(kSysLineRead) != 1 && settingVar(kSetSkipUnread) == 0) continue;
    // Buttons 5 and 7 drop out when kSysSaveControl is exactly 2, while 6 and 8 already do at 1.
    // Both pairs need play mode 1.
    if ((k == 5 || k == 7) && (sysVar(kSysSaveControl) == 2 || sysVar(kSysPlayMode) != 1)) continue;
    if ((k == 6 || k == 8) && (sysVar(kSysSaveControl) > 0 || sysVar(kSysPlayMode) != 1)) continue;
    int x, y;
    buttonPosition(k, &x, &y);
    const int bx = buttonOrigin(true) + x, by = buttonOrigin(false) + y;
    // Left and top edges are inside, right and bottom are outside, so buttons that touch do not
    // share a pixel.
    if (px >= bx && px < bx + b.width && py >= by && py < by + b.height) return k;
  }
  return 0;
}

int buttonUnderPointer() { return buttonAt(gEngine.mouseX, gEngine.mouseY); }

// Whether button k is drawn; its opacity.
bool buttonDrawn(int k, int* opacity) {
  // On a false return the opacity may not have been written, so callers must not use it then.
  const QuickButton& b = gWindow.buttons[k];
  if (b.state < 0 || !buttonPlaced(k)) return false;
  if (k == 11 && sysVar(kSysPlayMode) == 1) return false;
  // In recollection play the save and load buttons follow the configured style.
  *opacity = 255;
  if (sysVar(kSysPlayMode) == 2 && k >= 5 && k <= 8) {
    if (gConfig.windowValue == 1) return false;
    if (gConfig.windowValue == 2) *opacity = 128;
  }
  return true;
}

// The drawn buttons grow towards the configured size under the pointer and shrink back.
void growButtons() {
  const int maxGrow = gConfig.windowButtonValue;
  if (maxGrow <= 0) return;
  for (int k = 1; k <= kQuickButtons; ++k) {
    int opacity = 255;
    if (!buttonDrawn(k, &opacity)) continue;
    QuickButton& b = gWindow.buttons[k];
    // Growth is a percentage, 10 up and 5 down per call, held within 0..maxGrow. With a maximum of
    // 25 it goes 10, 20, 25 under the pointer and then 20, 15, 10, 5, 0.
    b.grow = k == gWindow.hoveredButton ? std::min(maxGrow, b.grow + 10) : std::max(0, b.grow - 5);
  }
}

void drawButtons(int ox, int oy) {
  const int maxGrow = gConfig.windowButtonValue;
  for (int k = 1; k <= kQuickButtons; ++k) {
    const QuickButton& b = gWindow.buttons[k];
    int opacity = 255;
    if (!buttonDrawn(k, &opacity)) continue;
    int x, y;
    buttonPosition(k, &x, &y);
    x += ox + buttonOrigin(true);
    y += oy + buttonOrigin(false);
    // The state picks the picture: 0 for A (normal), 1 for B (hover), 2 for C (pressed or switched
    // on).
    int state = std::clamp(b.state, 0, 2);
    // Type 1 has no hover picture: A stands for normal and hover, and a mark shows the hover.
    if (gQuickButtonStyle.type == 1 && state == 1) state = 0;
    int texture = b.textures[state];
    // The B and C pictures are optional; A stands in for a missing one.
    if (texture < 0) texture = b.textures[0];
    int mark = -1;
    // This tests b.state and not the local state, which was just turned from 1 to 0 for this type.
    // Button 2 has a mark of its own.
    if (gQuickButtonStyle.type == 1 && b.state == 1) mark = gWindow.buttonMarks[k == 2 ? 1 : 0];
    if (gQuickButtonStyle.type == 0 && state == 1 && b.textures[1] >= 0) {
      // The hover picture sits at the mark offset.
      x += gQuickButtonStyle.markX;
      y += gQuickButtonStyle.markY;
    }
    platSetBlendAlpha(opacity);
    if (maxGrow > 0 && b.grow > 0) {
      // (g + 100) / 200 of twice the size, centred on the button.
      int hw = (b.grow + 100) * b.width / 200, hh = (b.grow + 100) * b.height / 200;
      int cx = x + b.width / 2, cy = y + b.height / 2;
      platDrawStretched(cx - hw, cy - hh, cx + hw, cy + hh, texture, true);
    } else {
      platDrawTexture(x, y, texture, true);
    }
    if (mark >= 0) platDrawTexture(x + gQuickButtonStyle.markX, y + gQuickButtonStyle.markY, mark, true);
  }
  platSetBlendAlpha(255);
}

void hideFace() {
  freeTexture(gWindow.faceTexture);
  freeTexture(gWindow.facePartTexture);
  gWindow.faceShown = false;
  gWindow.faceName.clear();
  // placeFace narrowed the line to make room for the face; a non-zero faceIndent says so, and the
  // full character count comes back. Without an indent the variable is left alone.
  if (gWindow.faceIndent != 0 && cfg(kCfgColumnWidth) > 0)
    setSysVar(kSysCharsPerLine, cfg(kCfgTextAreaWidth) / cfg(kCfgColumnWidth) - 1);
  gWindow.faceIndent = 0;
}

// The textures of the fixed window parts, loaded by name: the plate, the click icon, the quick
// buttons and their marks, the backlog and side menu parts.
void loadPartTextures() {
  gWindow.plateTexture = quietTexture("sys_np");
  if (cfg(kCfgClickIconFrames) > 0) {
    int w = 0, h = 0;
    gWindow.clickTexture = quietTexture("sys_clickw", &w, &h);
    // The frames lie side by side in one picture: 144 pixels with 6 frames give 24 each. A missing
    // picture leaves w at 0 and so the frame width too.
    gWindow.clickFrameWidth = w / cfg(kCfgClickIconFrames);
    gWindow.clickFrameHeight = h;
  }
  for (int k = 1; k <= kQuickButtons; ++k) {
    char name[24];  // room for any int, so the compiler sees no truncation
    std::snprintf(name, sizeof name, "SYS_QB%02dA", k);
    QuickButton& b = gWindow.buttons[k];
    b.textures[0] = quietTexture(name, &b.width, &b.height);
    // Without an A picture the button does not exist, and its B and C pictures are not looked for.
    if (b.textures[0] < 0) continue;
    // Index 8 is the letter after "SYS_QB" and the two digits, so "SYS_QB03A" becomes "SYS_QB03B"
    // and then "SYS_QB03C".
    name[8] = 'B';
    if (gQuickButtonStyle.type == 0) b.textures[1] = quietTexture(name);
    name[8] = 'C';
    b.textures[2] = quietTexture(name);
  }
  if (gQuickButtonStyle.type == 1) {
    gWindow.buttonMarks[0] = quietTexture("SYS_QB_ON");
    gWindow.buttonMarks[1] = quietTexture("SYS_QB_ON2");
  }
  for (int k = 0; k < 11; ++k) gWindow.backlogTextures[k] = quietTexture(kBacklogParts[k]);
  for (int k = 0; k < 5; ++k) gWindow.sideMenuTextures[k] = quietTexture(kSideMenuParts[k]);
}

// Forgets every window texture handle without freeing it: after a texture loss they are gone,
// and their numbers may already be another layer's new textures.
void forgetWindowTextures() {
  // A texture handle added to TextWindow has to be added both here and in freeWindowParts.
  for (int* t : {&gWindow.texture, &gWindow.overTexture, &gWindow.faceOverTexture, &gWindow.plateTexture,
                 &gWindow.nameTexture, &gWindow.clickTexture, &gWindow.faceTexture, &gWindow.facePartTexture,
                 &gWindow.panicTexture})
    *t = -1;
  for (QuickButton& b : gWindow.buttons)
    for (int& t : b.textures) t = -1;
  for (int& t : gWindow.buttonMarks) t = -1;
  for (int& t : gWindow.backlogTextures) t = -1;
  for (int& t : gWindow.sideMenuTextures) t = -1;
}

}  // namespace

void remakeTextTextures() {
  // Must be read before the handles are forgotten, since the handle is the one sign that the
  // picture was loaded.
  const bool panic = gWindow.panicTexture >= 0;
  forgetWindowTextures();
  if (gWindow.picture >= 0) gWindow.texture = platTextureFromPicture(gWindow.picture);
  if (gWindow.mode == 0) {
    gWindow.overTexture = quietTexture("sys_tw2");
    gWindow.faceOverTexture = quietTexture("sys_tw_face");
  }
  loadPartTextures();
  // namePicture still holds the drawn name, so a new texture is enough and the text is not drawn
  // again.
  if (gWindow.plateState != 0) gWindow.nameTexture = platTextureFromPicture(gWindow.namePicture);
  if (gWindow.faceShown) {
    // The face comes back where it was, with the opacity it had.
    int opacity = gWindow.faceOpacity;
    placeFace(gWindow.faceName);
    gWindow.faceOpacity = opacity;
  }
  if (panic) loadPanicPicture();
  // The kana handles are as stale as the window's own and are dropped before new ones are made.
  for (int& t : gGlyphs.kanaTextures) t = -1;
  makeKanaTextures();
  remakePageTextures();
  remakeClickMapTextures();
}

// Starts from a fresh TextWindow, as freeWindowParts resets the whole structure; anything that
// must outlive this call, such as customName, has to be set again afterwards.
void loadWindowParts() {
  freeWindowParts();
  gWindow.partsPicture = pictureExists("win_parts") ? readPicture("win_parts") : -1;
  if (gWindow.partsPicture < 0) {
    gWindow.partsPicture = platPictureCreate(48, 48);
    platPictureFill(gWindow.partsPicture, 0x80404040u);
  }
  // The lower bound of 1 keeps a zero or negative size in the config from reaching
  // platPictureCreate.
  gWindow.namePicture =
      platPictureCreate(std::max(1, cfg(kCfgNamePictureWidth)), std::max(1, cfg(kCfgNamePictureHeight)));
  loadPartTextures();
  // Only buttons with an A picture get state 0. A negative state makes buttonAt, buttonDrawn and
  // the focus code pass over the button.
  for (QuickButton& b : gWindow.buttons)
    if (b.textures[0] >= 0) b.state = 0;
  // setWindowMode returns at once when the mode is already current; -1 matches no mode, so the
  // call below does its full work.
  gWindow.mode = -1;
  setWindowMode(0);
  clearPage();
}

void freeWindowParts() {
  for (int* t : {&gWindow.texture, &gWindow.overTexture, &gWindow.faceOverTexture, &gWindow.plateTexture,
                 &gWindow.nameTexture, &gWindow.clickTexture, &gWindow.faceTexture, &gWindow.facePartTexture,
                 &gWindow.panicTexture})
    freeTexture(*t);
  for (QuickButton& b : gWindow.buttons)
    for (int& t : b.textures) freeTexture(t);
  for (int& t : gWindow.buttonMarks) freeTexture(t);
  for (int& t : gWindow.backlogTextures) freeTexture(t);
  for (int& t : gWindow.sideMenuTextures) freeTexture(t);
  freePicture(gWindow.picture);
  freePicture(gWindow.partsPicture);
  freePicture(gWindow.namePicture);
  // Resets every field to its default, which would lose any handle not freed above; the frees have
  // to come first.
  gWindow = TextWindow{};
}

void setWindowMode(int mode) {
  // Asking for the current mode does nothing, so a changed config or customName is not picked up
  // by repeating the call.
  if (mode == gWindow.mode || mode < 0 || mode > 2) return;
  int* v = gConfig.values;
  if (v[kCfgAutoLineCount] != 0) {
    // Derived counts overwrite the configured ones in gConfig. A text area 500 wide with columns
    // of 25 gives 500 / 25 - 1 = 19 characters, and a height of 110 with lines of 25 gives (110 -
    // 10) / 25 = 4 lines. A zero column width or line height skips the division.
    if (v[kCfgColumnWidth] > 0) v[kCfgCharsPerLine] = v[kCfgTextAreaWidth] / v[kCfgColumnWidth] - 1;
    if (v[kCfgLineHeight] > 0) v[kCfgLinesPerPage] = (v[kCfgTextAreaHeight] - 10) / v[kCfgLineHeight];
    if (v[kCfgFullColumnWidth] > 0)
      v[kCfgFullCharsPerLine] = v[kCfgFullTextAreaWidth] / v[kCfgFullColumnWidth] - 1;
    if (v[kCfgFullLineHeight] > 0)
      v[kCfgFullLinesPerPage] = (v[kCfgFullTextAreaHeight] - 10) / v[kCfgFullLineHeight];
  }
  gWindow.mode = mode;
  // Paired by position with kSources below, so the lists must keep the same order. Mode 1 fills
  // just the first ten and leaves the name plate position as it was.
  static const int kTargets[12] = {kSysWindowX,       kSysWindowY,        kSysTextOriginX, kSysTextOriginY,
                                   kSysTextAreaWidth, kSysTextAreaHeight, kSysCharsPerLine, kSysLinesPerPage,
                                   kSysColumnWidth,   kSysLineHeight,     kSysNamePlateX,  kSysNamePlateY};
  if (mode == 0) {
    static const int kSources[12] = {kCfgWindowX,       kCfgWindowY,        kCfgTextOriginX, kCfgTextOriginY,
                                     kCfgTextAreaWidth, kCfgTextAreaHeight, kCfgCharsPerLine, kCfgLinesPerPage,
                                     kCfgColumnWidth,   kCfgLineHeight,     kCfgNamePlateX,  kCfgNamePlateY};
    for (int k = 0; k < 12; ++k) setSysVar(kTargets[k], v[kSources[k]]);
    // Set before loading: loadWindowPicture replaces both with the picture's real size if it finds
    // one.
    gWindow.width = v[kCfgWindowWidth];
    gWindow.height = v[kCfgWindowHeight];
    loadWindowPicture("sys_tw");
    freeTexture(gWindow.overTexture);
    freeTexture(gWindow.faceOverTexture);
    gWindow.overTexture = quietTexture("sys_tw2");
    gWindow.faceOverTexture = quietTexture("sys_tw_face");
  } else if (mode == 1) {
    // The full-screen text has no window position of its own: it starts at the screen origin.
    static const int kSources[10] = {-1,
                                     -1,
                                     kCfgFullTextOriginX,   kCfgFullTextOriginY,
                                     kCfgFullTextAreaWidth, kCfgFullTextAreaHeight,
                                     kCfgFullCharsPerLine,  kCfgFullLinesPerPage,
                                     kCfgFullColumnWidth,   kCfgFullLineHeight};
    for (int k = 0; k < 10; ++k) setSysVar(kTargets[k], kSources[k] < 0 ? 0 : v[kSources[k]]);
  } else {
    // Mode 2 takes over only column width and line height here; position, text area and counts
    // stay as the system variables have them.
    setSysVar(kSysColumnWidth, v[kCfgColumnWidth]);
    setSysVar(kSysLineHeight, v[kCfgLineHeight]);
    loadWindowPicture(gWindow.customName);
  }
}

// Only stores the name. The picture is loaded when mode 2 is entered or when refreshWindowTint
// runs in mode 2.
void setWindowPicture(const std::string& name) { gWindow.customName = name; }

void refreshWindowTint() {
  if (gWindow.mode == 0) loadWindowPicture("sys_tw");
  else if (gWindow.mode == 2) loadWindowPicture(gWindow.customName);
}

// The time is split into steps of 60, and fewer than two steps, or skipping, shows the window at
// once. kSysWindowShown stays 0 until advanceWindow ends the fade.
void showWindow(int time) {
  if (sysVar(kSysWindowShown) != 0) return;
  int frames = time / 60;
  if (frames < 2 || gEngine.skipMode) {
    showWindowNow();
    return;
  }
  // Starts from the current value, so a window caught while fading out turns back without a jump.
  // From 0 with time 600 there are 10 frames of 65535 / 10 = 6553.
  gWindow.fadeStep = (0xFFFF - gWindow.fadeValue) / frames;
  gWindow.fadeFrames = frames;
  gWindow.fadeTarget = 0xFFFF;
}

void hideWindow(int time) {
  // A hidden window with a fade still running is let through, so a fade-in can be turned round.
  if (sysVar(kSysWindowShown) == 0 && gWindow.fadeFrames == 0) return;
  // Cleared at the start, unlike in showWindow; during the fade-out drawWindow goes by fadeInFrame
  // instead.
  setSysVar(kSysWindowShown, 0);
  int frames = time / 60;
  if (frames < 2 || gEngine.skipMode) {
    gWindow.fadeValue = 0;
    gWindow.fadeFrames = 0;
    return;
  }
  gWindow.fadeStep = -gWindow.fadeValue / frames;
  gWindow.fadeFrames = frames;
  gWindow.fadeTarget = 0;
}

void showWindowNow() {
  setSysVar(kSysWindowShown, 1);
  gWindow.fadeValue = 0xFFFF;
  gWindow.fadeFrames = 0;
}

bool windowFading() { return gWindow.fadeFrames > 0; }
bool windowShown() { return sysVar(kSysWindowShown) != 0; }

void restoreMessageWindow() {
  // An empty page or a running fade leaves the window as it is.
  if (sysVar(kSysWindowShown) == 0 && gWindow.fadeFrames == 0 && !gPage.lines.empty()) showWindowNow();
}

void fadeWindowIn(int ms) { showWindow(ms); }

void advanceWindow() {
  const bool fading = gWindow.fadeFrames > 0;
  // Taken before the countdown, so the frame in which the fade ends is still drawn as part of it.
  gWindow.fadeInFrame = fading;
  if (fading) {
    gWindow.fadeValue += gWindow.fadeStep;
    if (--gWindow.fadeFrames == 0) {
      // The division in showWindow drops a remainder: ten steps of 6553 reach 65530, so the last
      // frame sets the exact target 65535.
      gWindow.fadeValue = gWindow.fadeTarget;
      if (gWindow.fadeTarget == 0xFFFF) setSysVar(kSysWindowShown, 1);
    }
    gWindow.fadeValue = std::clamp(gWindow.fadeValue, 0, 0xFFFF);
  }
  // Comes before the return below, so it runs for a hidden window too.
  if (gEngine.waitState == 1) voiceClickWait();
  if (sysVar(kSysWindowShown) == 0 && !fading) return;
  revealPage();
  growButtons();
}

void drawWindow(int ox, int oy) {
  const bool fading = gWindow.fadeInFrame;
  if (sysVar(kSysWindowShown) == 0 && !fading) return;
  const int opacitySetting = std::clamp((int)settingVar(kSetWindowOpacity), 0, 255);
  // fadeValue is a 16-bit fraction: at 0x8000 a setting of 200 gives 100, and the text gets 0x8000
  // >> 8 = 128. The text does not depend on the opacity setting.
  const int windowOpacity = fading ? gWindow.fadeValue * opacitySetting >> 16 : opacitySetting;
  const int textOpacity = fading ? gWindow.fadeValue >> 8 : 255;
  const int wx = ox + sysVar(kSysWindowX), wy = oy + sysVar(kSysWindowY);
  // Mode 1 shows its text without a window picture or overlays.
  const bool framed = gWindow.mode != 1;
  platSetDrawBrightness(255, 255, 255);
  if (framed && gWindow.texture >= 0) {
    platSetBlendAlpha(windowOpacity);
    platDrawTexture(wx, wy, gWindow.texture, true);
  }
  // The order of the calls is the stacking order: window picture, text, face with its part and
  // overlay, window overlay, name plate, buttons.
  drawPage(textOpacity);
  platSetBlendAlpha(textOpacity);
  if (gWindow.faceShown) {
    platDrawTexture(ox + gWindow.faceX, oy + gWindow.faceY, gWindow.faceTexture, true);
    platDrawTexture(ox + gWindow.faceX + gWindow.facePartX, oy + gWindow.faceY + gWindow.facePartY,
                    gWindow.facePartTexture, true);
    if (framed) platDrawTexture(wx, wy, gWindow.faceOverTexture, true);
  }
  // Drawn at the text's opacity, but left out when the window itself is fully transparent.
  if (framed && windowOpacity != 0) platDrawTexture(wx, wy, gWindow.overTexture, true);
  if (gWindow.plateState != 0) {
    const int px = wx + sysVar(kSysNamePlateX), py = wy + sysVar(kSysNamePlateY);
    if (cfg(kCfgNamePlateStyle) == 0) {
      platSetBlendAlpha(opacitySetting);
      platDrawTexture(px, py, gWindow.plateTexture, true);
      platSetBlendAlpha(textOpacity);
      platDrawTexture(px + cfg(kCfgNameOffsetX), py + cfg(kCfgNameOffsetY), gWindow.nameTexture, true);
    } else {
      platSetBlendAlpha(textOpacity);
      // In this style there is no plate picture, and the name offset counts from the window
      // instead of from the plate.
      platDrawTexture(wx + cfg(kCfgNameOffsetX), wy + cfg(kCfgNameOffsetY), gWindow.nameTexture, true);
    }
  }
  platSetBlendAlpha(255);
  drawButtons(ox, oy);
}

// Turns a running index into a picture number. With 4 frames back and forth the indexes 0..5 give
// 0, 1, 2, 3, 2, 1, since 2 * 4 - 2 - 4 = 2; neither end frame is shown twice in a row.
int clickIconFrame(int index, int count, bool pingPong) {
  if (count <= 0) return 0;
  if (!pingPong || index < count) return index;
  return 2 * count - 2 - index;
}

namespace {

// The click-wait icon is shown: a message click is awaited and the icon has frames.
bool clickIconShown() {
  // Both the advance and the draw ask this, so the animation stands still while the icon is hidden
  // and goes on from the same index.
  if (gEngine.gameMode != 1 || gEngine.systemScreen != 0 || gEngine.waitState != 1) return false;
  if (gEngine.skipMode || messageTyping() || gWindow.clickTexture < 0) return false;
  return cfg(kCfgClickIconFrames) > 0;
}

}  // namespace

void advanceClickIcon() {
  if (!clickIconShown()) return;
  const int count = cfg(kCfgClickIconFrames);
  const bool pingPong = cfg(kCfgClickIconPingPong) != 0;
  // A configured tick count of 0 or less acts like 1: a new frame on each call.
  if (++gWindow.clickTick >= std::max(1, cfg(kCfgClickIconTicks))) {
    gWindow.clickTick = 0;
    // Back and forth takes 2 * count - 2 steps, which is 0 for a single frame; the lower bound of
    // 1 avoids a remainder by zero.
    int period = pingPong ? std::max(1, 2 * count - 2) : count;
    gWindow.clickIndex = (gWindow.clickIndex + 1) % period;
  }
}

void drawClickIcon(int ox, int oy) {
  if (!clickIconShown()) return;
  const int count = cfg(kCfgClickIconFrames);
  const bool pingPong = cfg(kCfgClickIconPingPong) != 0;
  int frame = clickIconFrame(gWindow.clickIndex, count, pingPong);
  int x = ox + sysVar(kSysWindowX), y = oy + sysVar(kSysWindowY);
  if (gWindow.mode == 0) {
    x += cfg(kCfgClickIconX);
    y += cfg(kCfgClickIconY);
  } else {
    // The end-of-text position is the window's own (CHG_TW writes it so): no text origin on top.
    x += sysVar(kSysTextEndX);
    y += sysVar(kSysTextEndY);
  }
  platSetBlendAlpha(255);
  platDrawSub(x, y, frame * gWindow.clickFrameWidth, 0, gWindow.clickFrameWidth, gWindow.clickFrameHeight,
              gWindow.clickTexture, true);
}

void showName(const std::string& name) {
  // Called before the empty test, so the voice side also learns that there is no speaker.
  voiceSpeakerName(name);
  if (name.empty()) {
    gWindow.plateState = 0;
    gPage.speaker.clear();
    return;
  }
  int w = 0, h = 0;
  if (platPictureSize(gWindow.namePicture, &w, &h) == 0) {
    // The picture is reused from name to name; without clearing, the old name would show through.
    platPictureFill(gWindow.namePicture, 0);
    const int cw = sysVar(kSysColumnWidth);
    // Tags take no room: colour tags colour what follows, as in messages; the others are dropped.
    const int length = visibleLength(name);
    // Each byte is cw / 2 wide, so length * cw / 4 is half the text. With a picture 200 wide, 8
    // bytes and columns of 20, x = 100 - 40 - 10 = 50.
    int x = cfg(kCfgCentreName) != 0 ? cfg(kCfgNamePictureWidth) / 2 - length * cw / 4 - cw / 2 : 0;
    uint32_t colour = 0xFFFFFF;
    std::string run;
    // Draws the characters gathered so far in the current colour and moves x past them: 4 bytes at
    // a column width of 20 move it by 40. It has to run before colour changes.
    auto flush = [&]() {
      drawStringToPicture(run, x, 0, colour, cw, gWindow.namePicture);
      x += (int)run.size() * cw / 2;
      run.clear();
    };
    for (size_t i = 0; i < name.size();) {
      int code = 0;
      int len = nextCharacter(name, i, &code);
      if (len <= 0) break;
      if (code == '[') {
        // The tag runs to its "]", walked a character at a time (a trail byte may look like one).
        size_t end = i + 1;
        int c = 0, n = 0;
        while (end < name.size() && (n = nextCharacter(name, end, &c)) > 0 && c != ']') end += n;
        if (end >= name.size()) break;  // an unclosed tag is dropped with the rest
        // Upper case lets "[c ...]" work like "[C ...]".
        std::string body = upperCaseText(name.substr(i + 1, end - i - 1));
        if (body.size() >= 2 && body[0] == 'C' && body[1] == ' ') {
          flush();
          colour = (uint32_t)colourTagValue(body.substr(2));
        }
        i = end + 1;
        continue;
      }
      run += name.substr(i, len);
      i += len;
    }
    flush();
    freeTexture(gWindow.nameTexture);
    gWindow.nameTexture = platTextureFromPicture(gWindow.namePicture);
  }
  gWindow.plateState = 1;
  // Stored with its tags, just as it was passed in.
  gPage.speaker = name;
}

int namePlateState() { return gWindow.plateState; }

void showFace(const std::string& name, int effect) {
  // The transition starts only when a face was placed; a negative effect shows the face without
  // one.
  if (placeFace(name) && effect >= 0) applyScriptFlow(beginTransition(effect));
}

bool placeFace(const std::string& rawName) {
  const std::string name = rewriteGraphicName(rawName);
  // Comes before any check, so an empty name or a failed load leaves no face shown, and the line
  // width is back to full before it may be narrowed again.
  hideFace();
  if (name.empty()) return false;
  const int bx = gConfig.faceBaseX, by = gConfig.faceBaseY;
  const int wy = sysVar(kSysWindowY), wh = gWindow.height;
  int w = 0, h = 0;
  // A "#" name stands for a set in gSets.spriteSets: the line after the name holds file, x and y
  // of the face, and an optional second line the same for a part laid over it. A line starting
  // with "#" begins the next set.
  if (name[0] == '#') {
    const std::vector<std::string>& list = gSets.spriteSets;
    size_t at = 0;
    while (at < list.size() && !sameTextIgnoringCase(list[at], name)) ++at;
    // Also catches a name that was not found, as at then equals the list size.
    if (at + 1 >= list.size() || list[at + 1].empty() || list[at + 1][0] == '#') {
      reportScriptError("GRA:" + name + " \x82\xaa\x82\xc8\x82\xa2");  // " がない"
      return false;
    }
    const std::string& faceLine = list[at + 1];
    int picture = loadPicture(fieldText(faceLine, 0), &w, &h);
    if (picture < 0) return false;
    gWindow.faceTexture = platTextureFromPicture(picture);
    const int dx = fieldNumber(faceLine, 1), dy = fieldNumber(faceLine, 2);
    // Mode 0 places the left edge, mode 1 the centre and any other the right edge. With bx 100, dx
    // 10 and a width of 80, x is 110, 70 or 30.
    gWindow.faceX = gConfig.faceXMode == 0 ? bx + dx : gConfig.faceXMode == 1 ? bx + dx - w / 2 : bx + dx - w;
    // The bottom edge sits on the window's bottom plus the offsets: window top 400, height 180, by
    // 0, dy -5 and a face 300 high give 275.
    if (gConfig.faceYMode == 0) gWindow.faceY = wy + wh + by + dy - h;
    else if (gConfig.faceYMode == 1) gWindow.faceY = wy + by + dy - h / 2;
    else gWindow.faceY = wy + wh + dy - by;
    if (at + 2 < list.size() && !list[at + 2].empty() && list[at + 2][0] != '#') {
      const std::string& partLine = list[at + 2];
      int part = loadPicture(fieldText(partLine, 0));
      // A part that fails to load does not fail the face. Its position is relative to the face, as
      // drawWindow adds the two.
      if (part >= 0) gWindow.facePartTexture = platTextureFromPicture(part);
      gWindow.facePartX = fieldNumber(partLine, 1);
      gWindow.facePartY = fieldNumber(partLine, 2);
    }
  } else {
    int picture = loadPicture(name, &w, &h);
    if (picture < 0) return false;
    gWindow.faceTexture = platTextureFromPicture(picture);
    gWindow.faceX = gConfig.faceXMode == 0 ? bx : gConfig.faceXMode == 1 ? bx - w / 2 : bx - w;
    if (gConfig.faceYMode == 0) gWindow.faceY = wy + wh + by - h;
    else if (gConfig.faceYMode == 1) gWindow.faceY = wy + wh + by;
  }
  gWindow.faceWidth = w;
  if (gConfig.faceTextShift != 0 && cfg(kCfgColumnWidth) > 0) {
    gWindow.faceIndent = w;
    // The face takes its width from the line: (600 - 100) / 25 - 1 = 19 characters instead of 23.
    // faceIndent tells hideFace to undo this.
    setSysVar(kSysCharsPerLine, (cfg(kCfgTextAreaWidth) - w) / cfg(kCfgColumnWidth) - 1);
  }
  gWindow.faceShown = true;
  gWindow.faceName = rawName;
  gWindow.faceOpacity = 255;
  return true;
}

void reshowFace() {
  if (!gWindow.faceShown) return;
  // The copy is needed: placeFace takes its name by reference, and hideFace clears
  // gWindow.faceName while placeFace still uses it.
  const std::string name = gWindow.faceName;
  placeFace(name);
}

// Builds a frame of any size from the 3 x 3 cells of the parts picture: corners once, edges and
// middle repeated. The new picture belongs to the caller; the result is negative when none could
// be made.
int makePanel(int width, int height) {
  int sw = 0, sh = 0;
  if (width <= 0 || height <= 0 || platPictureSize(gWindow.partsPicture, &sw, &sh) != 0) return -1;
  const int cw = sw / 3, ch = sh / 3;
  int panel = platPictureCreate(width, height);
  if (panel < 0 || cw <= 0 || ch <= 0) return panel;
  const int src = gWindow.partsPicture;
  // cx and cy choose the cell, x and y the target; the size is cut so that nothing passes the
  // right or bottom edge of the panel.
  auto copy = [&](int cx, int cy, int x, int y, int w, int h) {
    w = std::min(w, width - x);
    h = std::min(h, height - y);
    if (w > 0 && h > 0) platPictureCopyRect(src, cx * cw, cy * ch, w, h, panel, x, y);
  };
  // The last tile of a row or column is cut short. In a panel 100 wide with cells of 16, tiles
  // start at 16, 32 and so on, and the one at 80 is 100 - 16 - 80 = 4 wide.
  for (int y = ch; y < height - ch; y += ch)
    for (int x = cw; x < width - cw; x += cw) copy(1, 1, x, y, std::min(cw, width - cw - x), std::min(ch, height - ch - y));
  for (int x = cw; x < width - cw; x += cw) {
    copy(1, 0, x, 0, std::min(cw, width - cw - x), ch);
    copy(1, 2, x, height - ch, std::min(cw, width - cw - x), ch);
  }
  for (int y = ch; y < height - ch; y += ch) {
    copy(0, 1, 0, y, cw, std::min(ch, height - ch - y));
    copy(2, 1, width - cw, y, cw, std::min(ch, height - ch - y));
  }
  copy(0, 0, 0, 0, cw, ch);
  copy(2, 0, width - cw, 0, cw, ch);
  copy(0, 2, 0, height - ch, cw, ch);
  copy(2, 2, width - cw, height - ch, cw, ch);
  return panel;
}

bool windowButtonUnderPointer() {
  if (sysVar(kSysWindowShown) == 0) return false;
  // Besides answering, this records the button for pressWindowButton and windowButtonRelease. With
  // a hidden window the old value stays.
  gWindow.hoveredButton = buttonUnderPointer();
  return gWindow.hoveredButton != 0;
}

int pressWindowButton() {
  int k = gWindow.hoveredButton;
  if (k < 1 || k > kQuickButtons) return 0;
  // A button without a C picture keeps its state but is still reported as pressed through the
  // return value.
  if (gWindow.buttons[k].textures[2] >= 0) gWindow.buttons[k].state = 2;
  return k;
}

bool loadPanicPicture() {
  if (!platFileExists("PANIC.BMP")) return false;
  int texture = platTextureLoadFile("PANIC.BMP");
  if (texture < 0) return false;
  // The old texture is freed only once the new one has loaded, so a failed load keeps the picture
  // there was.
  freeTexture(gWindow.panicTexture);
  gWindow.panicTexture = texture;
  return true;
}

void drawPanicPicture() {
  if (gEngine.systemScreen != 7 || gWindow.panicTexture < 0) return;
  int w = 0, h = 0;
  platTextureSize(gWindow.panicTexture, &w, &h);
  platSetBlendAlpha(255);
  platDrawStretched(0, 0, gEngine.screenWidth, gEngine.screenHeight, gWindow.panicTexture, false);
}

void windowButtonHover() {
  if (gEngine.systemScreen >= 3 || sysVar(kSysWindowShown) == 0) return;
  // States are built afresh on each call: first all back to 0, then skip and auto mode switch
  // buttons 1 and 4 on, then the hovered one gets 1, which wins over the 2. Negative states are
  // left alone.
  for (int k = 1; k <= kQuickButtons; ++k)
    if (gWindow.buttons[k].state > 0) gWindow.buttons[k].state = 0;
  if (gEngine.skipMode && gWindow.buttons[1].state == 0) gWindow.buttons[1].state = 2;
  if (gEngine.autoMode && gWindow.buttons[4].state == 0) gWindow.buttons[4].state = 2;
  const int before = gWindow.hoveredButton;
  gWindow.hoveredButton = buttonUnderPointer();
  if (gWindow.hoveredButton != 0) gWindow.buttons[gWindow.hoveredButton].state = 1;
  // Sounds only when the pointer reaches a different button, not while it rests on one or leaves.
  if (gWindow.hoveredButton != 0 && gWindow.hoveredButton != before) playSystemSe(4);
}

bool windowButtonRelease() {
  int k = gWindow.hoveredButton;
  // Asks for state 2 on the hovered button; a call of windowButtonHover in between sets the
  // hovered one to 1, and the answer is then false.
  if (k < 1 || k > kQuickButtons || gWindow.buttons[k].state != 2) return false;
  gWindow.buttons[k].state = 1;
  return true;
}

void clearHoveredWindowButton() { gWindow.hoveredButton = 0; }

void selectWindowType(int type) { gWindow.windowType = type; }
// -1 stands for no chosen type.
void forgetWindowType() { gWindow.windowType = -1; }

void freePanicPicture() { freeTexture(gWindow.panicTexture); }

void refreshSkipIndicator() {}

void resetTextState() {
  freeWindowParts();
  resetMessagePage();
}

// Adds a rectangle for each button that is both drawn and clickable; the two differ, since
// buttonDrawn and buttonAt have separate rules.
void windowButtonFocusRects(FocusRects& out) {
  if (sysVar(kSysWindowShown) == 0 || sysVar(kSysInputLocked) != 0 || gEngine.movieState != 0) return;
  if (gEngine.gameMode < 1 || gEngine.gameMode > 3) return;
  if (gEngine.gameMode == 3 && clickMapHasBasePicture()) return;
  for (int k = 1; k <= kQuickButtons; ++k) {
    const QuickButton& b = gWindow.buttons[k];
    int opacity = 0;
    if (b.state < 0 || !buttonPlaced(k) || !buttonDrawn(k, &opacity)) continue;
    int x, y;
    buttonPosition(k, &x, &y);
    // The same integer halves are taken off again below, so the edges are exact: left 10 and width
    // 33 give centre 26, left edge 26 - 16 = 10 and right edge 43. A button whose centre lies
    // under a lower-numbered one is left out.
    const int cx = buttonOrigin(true) + x + b.width / 2, cy = buttonOrigin(false) + y + b.height / 2;
    // Only a button the pointer would find there (the hover rules leave some out).
    if (buttonAt(cx, cy) == k) out.push_back({cx - b.width / 2, cy - b.height / 2, cx - b.width / 2 + b.width, cy - b.height / 2 + b.height});
  }
}
