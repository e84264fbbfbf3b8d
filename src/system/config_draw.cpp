// Drawing the configuration screen: the base picture, the "on" parts of every selected control,
// the sliders, the text-window sample and the hover pictures. Nothing here changes a setting.
#include <algorithm>

#include "base/config.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "platform/platform.h"
#include "sound/speech.h"
#include "system/config_screen.h"
#include "system/screen_mode.h"
#include "system/system_definitions.h"
#include "text/text_window.h"

namespace {

ConfigScreen& cs() { return gConfigScreen; }

// The range check comes first, so callers may pass hovered - 1 even with nothing hovered (hovered
// 0 gives -1) without reading outside the table.
bool exists(int e) { return e >= 0 && e < kConfigElements && cs().elements[e].type != kElementAbsent; }

int g(int n) { return settingVar(n); }

// The rectangle is both the source area and the place on the screen, so a control's lit look must
// sit at the same coordinates in the picture as on the page. An empty rectangle or a texture of -1
// draws nothing.
void drawRect(const ConfigRect& r, int tex) {
  int w = r.x2 - r.x1, h = r.y2 - r.y1;
  if (w <= 0 || h <= 0 || tex < 0) return;
  platDrawSub(gScreen.offsetX + r.x1, gScreen.offsetY + r.y1, r.x1, r.y1, w, h, tex, true);
}

void drawOn(int e) {
  if (exists(e)) drawRect(cs().elements[e].rect, cs().on);
}

// Element first + value of a group of count; a value outside the group lights nothing.
void drawChoice(int first, int count, int value) {
  if (value >= 0 && value < count) drawOn(first + value);
}

// A positive volumeKnob is the step of a bar cut from the "on" picture; otherwise the knob picture
// is placed along the rectangle.
void drawSlider(int e, int value) {
  if (!exists(e)) return;
  const ConfigElement& el = cs().elements[e];
  const ConfigRect& r = el.rect;
  value = std::clamp(value, 0, 255);
  int step = gSystemDefinitions.volumeKnob;
  if (step > 0) {
    int w = knobBarWidth(r, value, step);
    if (w > 0) drawRect(ConfigRect{r.x1, r.y1, std::min(r.x1 + w, r.x2), r.y2}, cs().on);
  } else {
    int kw = 0, kh = 0;
    if (platTextureSize(cs().knob, &kw, &kh) == 0) {
      int span = std::max(0, r.x2 - r.x1 - kw);
      // Dividing by 256 keeps the knob just short of the far end: value 255 over a span of 200
      // gives 199.
      platDrawTexture(gScreen.offsetX + r.x1 + value * span / 256, gScreen.offsetY + r.y1, cs().knob, true);
    }
  }
  if (cs().hovered == e + 1 && cs().part == kPartMinus) drawRect(el.minus, cs().on);
  if (cs().hovered == e + 1 && cs().part == kPartPlus) drawRect(el.plus, cs().on);
}

// When the two coordinate pairs coincide, a row has one button that toggles, not an off and an on
// button.
bool filterSingleToggle() {
  const int* b = gSystemDefinitions.filterButton;
  return b[2] == b[4] && b[3] == b[5];
}

void drawFilters() {
  bool single = filterSingleToggle();
  // A set bit means the row is switched off. Row k owns elements 164 + 2k and 165 + 2k: with two
  // buttons, row 3 lights 171 when its bit is set and 170 when clear.
  int bits = g(kSetVoiceRowsOff);
  for (int k = 0; k < 32; ++k) {
    drawSlider(100 + k, g(kSetVoiceRowVolumes + k));
    bool set = (bits >> k) & 1;
    if (!single) drawOn(set ? 165 + 2 * k : 164 + 2 * k);
    else if (set == (gSystemDefinitions.filterReverse == 1)) drawOn(164 + 2 * k);
  }
}

// The "CFG_OM" picture an element shows under the pointer, -1 for none.
int hoverPicture(int e, int* dx, int* dy) {
  // The first matching range whose picture is loaded wins. The offsets are written only then, so
  // callers must set them beforehand.
  for (const HoverPictureRange& r : gSystemDefinitions.hoverPictures)
    if (e >= r.first && e < r.first + r.count && r.picture >= 1 && r.picture <= 10 &&
        cs().hoverPictures[r.picture] >= 0) {
      *dx = r.dx;
      *dy = r.dy;
      return cs().hoverPictures[r.picture];
    }
  return -1;
}

// Runs before the controls are drawn, so their lit parts cover it. An element with its own hover
// picture is left out here, because configDraw draws that one last.
void drawHover() {
  int e = cs().hovered - 1;
  if (!exists(e)) return;
  int dx = 0, dy = 0;
  if (hoverPicture(e, &dx, &dy) >= 0) return;
  if (cs().hover >= 0) {
    drawRect(cs().elements[e].rect, cs().hover);
  } else {
    // Without a hover picture the lit look is blended at half strength; the alpha is put back at
    // once because later draws share it.
    platSetBlendAlpha(128);
    drawRect(cs().elements[e].rect, cs().on);
    platSetBlendAlpha(255);
  }
}

// The element groups and settings here must agree with kRadios and act() in config_screen.cpp, or
// a press would light a different control from the one it set.
void drawMainPage() {
  const GameConfig& c = gConfig;
  const SystemDefinitions& d = gSystemDefinitions;
  drawChoice(0, 3, screenMode());
  drawChoice(3, 2, g(61));
  drawChoice(5, 2, g(kSetShortEffects));
  drawChoice(7, 2, g(kSetVoiceContinues));
  drawChoice(9, 2, g(kSetSmallPictureCache));
  drawChoice(11, 3, g(kSetSkipUnread));
  drawChoice(14, 5, g(kSetRightClickAction));
  drawChoice(228, 2, g(kSetPointerToChoice));
  drawChoice(231, 2, g(82));
  drawChoice(233, 4, g(kSetMovieMode));
  if (c.slotVolumeScheme == 0) {
    for (int k = 0; k < 4; ++k)
      if (g(kSetMuteMusic + k) == c.muteOnValue) drawOn(19 + k);
    if (g(kSetMuteAll) == c.muteOnValue) drawOn(230);
  } else {
    // Slot k has a pair of elements: a set mute bit lights 250 + 2k, a clear one 251 + 2k.
    for (int k = 0; k < 10; ++k) drawOn((g(kSetSlotMutes) >> k) & 1 ? 250 + 2 * k : 251 + 2 * k);
  }
  if (g(68)) drawOn(31);
  for (int i = 0; i < 16; ++i) {
    bool set = (g(70) >> i) & 1;
    // With filterReverse at 1 a set bit lights the element; with any other value a clear bit does.
    if (set == (d.filterReverse == 1)) drawOn(32 + i);
  }
  if (g(kSetSecondVoicesOff) == 0) drawOn(72);
  if (selfVoicingOn()) drawOn(kSelfVoicingElement);
  for (int i = 0; i < 4; ++i) drawChoice(48 + 4 * i, 4, g(kSetRadioGroups + i));
  drawChoice(73, 2, g(kSetReadTextColour));
  drawChoice(75, 2, g(kSetSkipAfterChoice));
  drawChoice(77, 2, g(kSetBacklogStyle));
  drawChoice(79, 2, g(kSetSoundInBackground));
  // With choices defined, the setting holds the index of a choice and not a position from 0 to
  // 255, so the slider is not drawn.
  if (d.textSpeedChoices.count > 0) drawChoice(90, d.textSpeedChoices.count, g(kSetTextSpeed));
  else drawSlider(81, g(kSetTextSpeed));
  if (d.autoSpeedChoices.count > 0) drawChoice(95, d.autoSpeedChoices.count, g(kSetAutoSpeed));
  else drawSlider(71, g(kSetAutoSpeed));
  // Element 83 is lit while the tint is on, like every other toggle.
  if (g(kSetTintWindow)) drawOn(83);
  if (exists(83)) {
    drawSlider(84, g(kSetTintRed));
    drawSlider(85, g(kSetTintGreen));
    drawSlider(86, g(kSetTintBlue));
  }
  drawSlider(29, g(kSetWindowOpacity));
  if (c.slotVolumeScheme == 0)
    for (int k = 0; k < 5; ++k) drawSlider(23 + k, g(kSetMasterVolume + k));
  else
    for (int k = 0; k < 10; ++k) drawSlider(240 + k, g(kSetSlotVolumes + k));
  drawSlider(238, g(kSetVoiceRate));
  drawSlider(239, g(44));
  if (!d.filterPage) drawFilters();
}

void drawSample() {
  const int opacity = std::clamp(g(kSetWindowOpacity), 0, 255);
  // Sample type 1 takes the whole sample from the "on" picture; otherwise the live window texture
  // is laid over the sample picture.
  if (gSystemDefinitions.sampleType == 1) {
    platSetBlendAlpha(opacity);
    drawOn(82);
    platSetBlendAlpha(255);
    return;
  }
  if (!exists(82)) return;
  const ConfigRect& r = cs().elements[82].rect;
  int x = gScreen.offsetX + r.x1, y = gScreen.offsetY + r.y1;
  if (cs().sample >= 0) platDrawTexture(x, y, cs().sample, true);
  platSetBlendAlpha(opacity);
  platDrawTexture(x, y, gWindow.texture, true);
  // Full alpha returns before the name plate, so the window opacity does not fade it.
  platSetBlendAlpha(255);
  // The name plate keeps its place relative to the window.
  platDrawTexture(x + sysVar(kSysNamePlateX) - sysVar(kSysWindowX), y + sysVar(kSysNamePlateY) - sysVar(kSysWindowY),
                  gWindow.plateTexture, true);
}

}  // namespace

// The order of the calls is the stacking order: base, hover highlight, controls, sample, the
// element's own hover picture, then the font page over everything.
void configDraw() {
  ConfigScreen& s = cs();
  platSetBlendAlpha(255);
  platSetDrawBrightness(255, 255, 255);
  platDrawTexture(gScreen.offsetX, gScreen.offsetY, s.base, true);
  drawHover();
  if (s.page == 1) {
    drawFilters();
  } else {
    drawMainPage();
    if (exists(82) || gSystemDefinitions.sampleType == 1) drawSample();
  }
  int dx = 0, dy = 0;
  int e = s.hovered - 1;
  int picture = exists(e) ? hoverPicture(e, &dx, &dy) : -1;
  if (picture >= 0)
    platDrawTexture(gScreen.offsetX + s.elements[e].rect.x1 + dx, gScreen.offsetY + s.elements[e].rect.y1 + dy, picture, true);
  if (s.font.open) drawFontPage();
}
