// The configuration screen's element table, opening and closing, hover, press and the defaults.
// Drawing is in config_draw.cpp, the font page in font_page.cpp.
#include "system/config_screen.h"

#include <algorithm>

#include "base/config.h"
#include "base/config_fields.h"
#include "base/engine_state.h"
#include "base/setting_vars.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "sound/speech.h"
#include "sound/voices.h"
#include "system/panels.h"
#include "system/save_data.h"
#include "system/save_screens.h"
#include "system/screen_mode.h"
#include "system/system_definitions.h"
#include "text/text_window.h"

// Shared with config_draw.cpp. Its hovered field holds an element number plus one, so 0 means no
// element, while dragged holds the plain number and uses -1 for none.
ConfigScreen gConfigScreen;

namespace {

ConfigScreen& cs() { return gConfigScreen; }

bool exists(int e) { return e >= 0 && e < kConfigElements && cs().elements[e].type != kElementAbsent; }

int g(int n) { return settingVar(n); }
void setG(int n, int v) { setSettingVar(n, v); }

// A picture that does not exist or fails to load gives -1, which the drawing code checks for or
// skips, so optional pictures need no other flag.
int texture(const std::string& name) {
  if (!pictureExists(name)) return -1;
  int picture = loadPicture(name);
  return picture < 0 ? -1 : platTextureFromPicture(picture);
}

void freeTexture(int& t) {
  platTextureFree(t);
  t = -1;
}

// The script variable that mirrors radio group i (0 none).
uint32_t groupReference(int i) {
  // Two bytes, low byte first, in records 34 bytes apart: group 1 is read from bytes 1250 and
  // 1251.
  return (uint16_t)(gConfig.raw[1216 + 34 * i] | (gConfig.raw[1217 + 34 * i] << 8));
}

// The setting a slider element edits, -1 for none.
int sliderSetting(int e) {
  // This also decides what counts as a slider for presses, dragging and keyboard steps, so a new
  // slider must be listed here as well as drawn.
  if (e >= 23 && e <= 27) return kSetMasterVolume + (e - 23);
  if (e >= 100 && e <= 131) return kSetVoiceRowVolumes + (e - 100);
  if (e >= 240 && e <= 249) return kSetSlotVolumes + (e - 240);
  switch (e) {
    case 29: return kSetWindowOpacity;
    case 71: return kSetAutoSpeed;
    case 81: return kSetTextSpeed;
    case 84: return kSetTintRed;
    case 85: return kSetTintGreen;
    case 86: return kSetTintBlue;
    case 238: return kSetVoiceRate;
    case 239: return 44;  // the second voice-rate setting
    default: return -1;
  }
}

int knobWidth() {
  // A bar drawn in steps has no knob, so sliderValue then maps the full width of the rectangle.
  if (gSystemDefinitions.volumeKnob != 0) return 0;
  int w = 0, h = 0;
  return platTextureSize(cs().knob, &w, &h) == 0 ? w : 0;
}

// With a filter page, the filter controls belong to it and everything else to the main page.
bool ignoredOnPage(int e) {
  if (!gSystemDefinitions.filterPage) return false;
  bool filter = e >= 100 && e <= 227;
  return cs().page == 0 ? filter : !filter;
}

// Rows that follow row k take its volume and its on/off bit.
void setFilterVolume(int k, int v) {
  // A follower is a named row with slider -1 whose link is k. Only direct followers change; a row
  // linked to a follower is not reached.
  setG(kSetVoiceRowVolumes + k, v);
  for (int j = 0; j < 32; ++j)
    if (j != k && gVoices.filters[j].slider == -1 && !gVoices.filters[j].name.empty() && gVoices.filters[j].link == k)
      setG(kSetVoiceRowVolumes + j, v);
}

// Here "on" is the state of the bit, not of the voice: true adds the row to the switched-off rows.
// All changes are gathered in one local value and stored once.
void setFilterBit(int k, bool on) {
  int bits = g(kSetVoiceRowsOff);
  auto put = [&](int row) { bits = on ? (bits | (1 << row)) : (bits & ~(1 << row)); };
  put(k);
  for (int j = 0; j < 32; ++j)
    if (j != k && gVoices.filters[j].slider == -1 && !gVoices.filters[j].name.empty() && gVoices.filters[j].link == k)
      put(j);
  setG(kSetVoiceRowsOff, bits);
}

bool filterSingleToggle() {
  const int* b = gSystemDefinitions.filterButton;
  return b[2] == b[4] && b[3] == b[5];
}

// The window picture takes the tint settings again.
void refreshTint() { refreshWindowTint(); }

// A slider's setting changed: the subsystems that read it hear of it.
void sliderChanged(int e) {
  // Volumes and the tint have to be passed on after a change; the other slider settings are only
  // stored.
  if ((e >= 23 && e <= 27) || (e >= 240 && e <= 249) || (e >= 100 && e <= 131)) applyVolumes();
  if (e >= 84 && e <= 86) refreshTint();
}

void setSlider(int e, int part) {
  int s = sliderSetting(e);
  if (s < 0) return;
  // Only the body part uses the pointer's x position; minus and plus start from the stored value,
  // so they also work when the pointer is elsewhere.
  int v = sliderValue(cs().elements[e].rect, part, g(s), gEngine.mouseX, knobWidth());
  if (e >= 100 && e <= 131) setFilterVolume(e - 100, v);
  else setG(s, v);
  sliderChanged(e);
}

void playVoiceTest() { playVoice(nextVoiceTestName()); }

std::string testName(int which) {
  const VolumeTest& t = gSystemDefinitions.tests[which];
  static const char* const defaults[5] = {"TEST_CV", "TEST_SE", "TEST_LPSE", "TEST_SYS", "TEST_BGCV"};
  return t.names.empty() || t.names[0].empty() ? defaults[which] : t.names[0];
}

// Swapping keeps base, on and hover pointing at the pictures of the page shown, so the drawing
// code need not ask which page it is. The hover is cleared because it was found on the page being
// left.
void switchPage() {
  ConfigScreen& s = cs();
  std::swap(s.base, s.otherBase);
  std::swap(s.on, s.otherOn);
  std::swap(s.hover, s.otherHover);
  s.page ^= 1;
  s.hovered = 0;
  s.part = kPartBody;
}

void loadPictures() {
  ConfigScreen& s = cs();
  s.base = texture("sys_cfg1");
  s.on = texture("sys_cfg2");
  s.knob = texture("sys_cfg3");
  s.hover = texture("sys_cfg4");
  s.sample = texture("sys_cfg_sample");
  for (int n = 1; n <= 10; ++n) s.hoverPictures[n] = texture("CFG_OM" + std::to_string(n));
  if (gSystemDefinitions.filterPage) {
    s.otherBase = texture("sys_pv1");
    s.otherOn = texture("sys_pv2");
    s.otherHover = texture("sys_pv4");
  }
}

void freePictures() {
  ConfigScreen& s = cs();
  // Both sets are listed, so everything is freed whichever page was showing and however often the
  // two were swapped.
  for (int* t : {&s.base, &s.on, &s.knob, &s.hover, &s.sample, &s.otherBase, &s.otherOn, &s.otherHover}) freeTexture(*t);
  for (int& t : s.hoverPictures) freeTexture(t);
}

struct Radio {
  int first, count, setting;
};
// Pressing element first + i stores i: element 12 lies in the group starting at 11 and sets
// kSetSkipUnread to 1.
constexpr Radio kRadios[] = {{3, 2, 61},  {5, 2, kSetShortEffects},      {7, 2, kSetVoiceContinues},
                             {9, 2, kSetSmallPictureCache}, {11, 3, kSetSkipUnread}, {14, 5, kSetRightClickAction},
                             {73, 2, kSetReadTextColour},   {75, 2, kSetSkipAfterChoice},
                             {77, 2, kSetBacklogStyle},     {79, 2, kSetSoundInBackground},
                             {228, 2, kSetPointerToChoice}, {231, 2, 82}, {233, 4, kSetMovieMode}};

void flip(int setting) { setG(setting, g(setting) ? 0 : 1); }

// Tried in order: radio groups, sliders, the numbered ranges, then single elements. Each earlier
// match returns, so an element that is a slider or in a radio group never reaches the code below.
void act(int e, int part) {
  ConfigScreen& s = cs();
  for (const Radio& r : kRadios)
    if (e >= r.first && e < r.first + r.count) {
      setG(r.setting, e - r.first);
      return;
    }
  if (sliderSetting(e) >= 0) {
    setSlider(e, part);
    return;
  }
  if (e >= 0 && e <= 2) {
    setScreenMode(e);
    // Hover and presses are ignored until configTick has counted this down to 0, ten ticks after
    // the mode change.
    s.inputLock = 10;
    return;
  }
  if (e >= 19 && e <= 22) {
    flip(kSetMuteMusic + (e - 19));
    applyMutes();
    return;
  }
  if (e >= 32 && e <= 47) {
    setG(70, g(70) ^ (1 << (e - 32)));
    return;
  }
  if (e >= 48 && e <= 63) {
    setG(kSetRadioGroups + (e - 48) / 4, (e - 48) % 4);
    return;
  }
  if (e >= 90 && e <= 94) {
    setG(kSetTextSpeed, e - 90);
    return;
  }
  if (e >= 95 && e <= 99) {
    setG(kSetAutoSpeed, e - 95);
    return;
  }
  if (e >= 132 && e <= 163) {
    const std::string& name = gVoices.filters[e - 132].name;
    if (!name.empty()) playVoice(name + "_TEST");
    return;
  }
  if (e >= 164 && e <= 227) {
    // Two elements to a row: 168 and 169 both give row 2. With separate buttons the even one
    // clears the row's off bit and the odd one sets it; a single button flips the bit.
    int k = (e - 164) / 2;
    if (filterSingleToggle()) setFilterBit(k, (g(kSetVoiceRowsOff) & (1 << k)) == 0);
    else setFilterBit(k, (e - 164) % 2 == 1);
    return;
  }
  if (e >= 250 && e <= 269) {
    int k = (e - 250) / 2;
    int bits = g(kSetSlotMutes);
    // If the slot has no second button, the first works as a toggle. With both present, the even
    // element sets the mute bit and the odd one clears it.
    if (!exists(251 + 2 * k)) bits ^= 1 << k;
    else if ((e - 250) % 2 == 0) bits |= 1 << k;
    else bits &= ~(1 << k);
    setG(kSetSlotMutes, bits);
    applyMutes();
    return;
  }
  if (e >= 280 && e <= 299) {
    // Elements 280 to 289 raise slots 0 to 9 by 16 and 290 to 299 lower them, held within 0 to
    // 255. Element 293, for example, lowers slot 3.
    int n = kSetSlotVolumes + (e >= 290 ? e - 290 : e - 280);
    setG(n, e >= 290 ? std::max(0, g(n) - 16) : std::min(255, g(n) + 16));
    applyVolumes();
    return;
  }
  switch (e) {
    case 28: playVoiceTest(); break;
    case 30: openFontPage(); break;
    case 31: flip(68); break;
    case 64: closeConfig(false); break;
    case 65: closeConfig(true); break;
    case 66: applyConfigDefaults(); break;
    case 67:
      closeConfig(false);
      openPanel(systemMessage(kMsgConfirmTitle), 3);
      s.menuRequest = 3;  // the panel is open: the narrow menu, not the closed screen's
      break;
    case 68:
      closeConfig(false);
      openPanel(systemMessage(kMsgConfirmExit), 2);
      s.menuRequest = 3;  // the panel is open: the narrow menu, not the closed screen's
      break;
    case 69:
    case 70:
      closeConfig(false);
      // closeConfig has just set menuRequest to 0, so the new request must come after it, and only
      // if the save screen did open.
      if (openSaveScreen(e == 69 ? 1 : 0) == 0) s.menuRequest = 3;
      break;
    case 72: flip(kSetSecondVoicesOff); break;
    case 83:
      flip(kSetTintWindow);
      refreshTint();
      break;
    case 87: playSe("SE_TEST"); break;
    case 88:
      playLoop("LPSE_TEST", 0);
      // Lets closeConfig stop this loop when no loop was playing at the opening.
      s.testLoopPlayed = true;
      break;
    case 89: switchPage(); break;
    case 230:
      flip(kSetMuteAll);
      applyMutes();
      break;
    case 237: setG(kSetWindowOpacity, 0); break;
    case 270: playVoiceTest(); break;
    case 271: playSe(testName(1)); break;
    case 272:
      playLoop(testName(2), 0);
      s.testLoopPlayed = true;
      break;
    case 273: playSystemSe(1); break;  // the SYS test is the click sound itself
    case 274: playBgcv(testName(4)); break;
    case kSelfVoicingElement: setSelfVoicingNow(!selfVoicingOn()); break;
    case 275:
      setG(kSetTintWindow, 1);
      setG(kSetShortEffects, 1);
      setG(kSetSkipAfterChoice, 1);
      setG(kSetSkipUnread, 1);
      setG(kSetTextSpeed, 255);
      refreshTint();
      break;
    default: break;
  }
}

}  // namespace

// The system definitions decide first: a placed element uses their rectangle, one left to the
// configuration uses its part if present, and the rest keep the default ConfigElement. Slider
// parts come last because they are offsets from the finished rectangles.
void buildConfigElements(ConfigElement* elements) {
  const SystemDefinitions& d = gSystemDefinitions;
  for (int n = 0; n < kConfigElements; ++n) {
    ConfigElement& e = elements[n];
    e = ConfigElement();
    const DefinedElement& def = d.elements[n];
    if (def.state == kElementPlaced) {
      e.rect = ConfigRect{def.rect.x1, def.rect.y1, def.rect.x2, def.rect.y2};
      e.type = kElementPlain;
    } else if (def.state == kElementFromConfig && gConfig.parts[n].present) {
      const ConfigPart& p = gConfig.parts[n];
      e.rect = ConfigRect{p.x, p.y, p.x + p.width, p.y + p.height};
      e.type = kElementPlain;
    }
  }
  // The page switch has its own rectangle, which replaces whatever the loop gave element 89 unless
  // the definitions removed that element.
  if (d.filterPage && d.elements[89].state != kElementRemoved) {
    const DefinedRect& r = d.filterPageSwitch;
    elements[89].rect = ConfigRect{r.x1, r.y1, r.x2, r.y2};
    elements[89].type = kElementPlain;
  }
  // The minus and plus parts: the configuration's six values (width, height, minus dx, dy, plus
  // dx, dy) for the ordinary sliders, the "VOL_BTN" size and offsets for the filter sliders.
  const int* v = gConfig.configScreenValues;
  auto parts = [&](ConfigElement& e, int w, int h, int mdx, int mdy, int pdx, int pdy, int type) {
    // With a zero width or height the element stays plain. It can still be dragged, since
    // sliderSetting goes by number and not by type.
    if (e.type == kElementAbsent || w == 0 || h == 0) return;
    e.type = type;
    e.minus = ConfigRect{e.rect.x1 + mdx, e.rect.y1 + mdy, e.rect.x1 + mdx + w, e.rect.y1 + mdy + h};
    e.plus = ConfigRect{e.rect.x1 + pdx, e.rect.y1 + pdy, e.rect.x1 + pdx + w, e.rect.y1 + pdy + h};
  };
  for (int n : {23, 24, 25, 26, 27, 29, 81, 238, 239}) parts(elements[n], v[0], v[1], v[2], v[3], v[4], v[5], kElementSlider);
  for (int n = 100; n <= 131; ++n)
    parts(elements[n], d.stepWidth, d.stepHeight, d.minusDx, d.minusDy, d.plusDx, d.plusDy, kElementFilterSlider);
}

// The pointer is taken as the middle of a knob k wide. For a rectangle from 100 to 300 and k = 20,
// the span is 180: x below 110 gives 0, x from 290 gives 255, and x = 200 gives 90 * 255 / 180 =
// 127.
int sliderValue(const ConfigRect& r, int part, int value, int x, int k) {
  if (part == kPartMinus) return std::max(0, value - 16);
  if (part == kPartPlus) return std::min(255, value + 16);
  int span = r.x2 - r.x1 - k;
  // A rectangle no wider than the knob has no travel; returning here also avoids dividing by zero
  // below.
  if (span <= 0) return 0;
  if (x < r.x1 + k / 2) return 0;
  if (x >= r.x2 - k / 2) return 255;
  return std::clamp((x - r.x1 - k / 2) * 255 / span, 0, 255);
}

// Rounds the bar down to whole steps. Width 200, step 8 and value 100 give 78, then 9 steps, so
// 72. A value too small for one step still shows one pixel; only 0 or less shows none.
int knobBarWidth(const ConfigRect& r, int value, int step) {
  if (step <= 0 || value <= 0) return 0;
  int w = step * (value * (r.x2 - r.x1) / 256 / step);
  return std::max(w, 1);
}

// The opening crossfade: 300 ms, as the save and load screen's.
constexpr int kConfigTransition = 130;

void openConfig(bool quiet) {
  ConfigScreen& s = cs();
  if (gEngine.systemScreen == 4) return;  // open already: a second copy would lose the first's G0..G99
  // Not over a full-screen still or movie: the screen would open behind it.
  if (fullScreenStillShown() || fullScreenMovieHeld()) return;
  if (gEngine.systemScreen == 1) {
    showWindowNow();
    gEngine.systemScreen = 0;
  }
  // Remembered so that closeConfig can start this loop again after sound tests have replaced it.
  s.openingLoop = gSound.loopName;
  s.testLoopPlayed = false;
  s.menuRequest = 3;
  // The screen comes in by the crossfade the save screen uses; quiet opens it at once.
  if (!quiet) beginTransition(kConfigTransition);
  playSystemSe(5);
  loadPictures();
  // Done before the saving loop below, so the copies taken there see what the script variables
  // hold now.
  for (int i = 0; i < 4; ++i)
    if (uint32_t ref = groupReference(i)) setG(kSetRadioGroups + i, readValue(ref));
  for (int n = 0; n < 100; ++n) s.saved[n] = g(n);
  s.openingMute = g(kSetMuteAll);
  // The screen mode and self-voicing are kept apart from the saved settings because a discard
  // restores them through their own functions.
  s.openingMode = screenMode();
  s.openingSelfVoicing = selfVoicingOn();
  buildConfigElements(s.elements);
  s.page = 0;
  s.dragging = false;
  s.hovered = 0;
  s.part = kPartBody;
  s.inputLock = 0;
  s.font = FontPage();
  gEngine.systemScreen = 4;
}

void configTick() {
  ConfigScreen& s = cs();
  if (s.inputLock > 0) --s.inputLock;
  // A base picture the platform lost is made again from its picture before the frame is drawn.
  int w = 0, h = 0;
  if (s.base >= 0 && platTextureSize(s.base, &w, &h) != 0) {
    s.base = -1;
    // switchPage swaps the base pictures, so the name to load depends on the page showing now.
    s.base = texture(s.page == 1 ? "sys_pv1" : "sys_cfg1");
  }
}

// The element (number + 1, 0 none) and its part at a point of the screen.
static int elementAt(int x, int y, int* part) {
  const ConfigScreen& s = cs();
  *part = kPartBody;
  // On the filter page the loops start at 100 and ignoredOnPage leaves out 89, so the switch back
  // to the main page needs this test of its own.
  if (s.page == 1 && exists(89) && s.elements[89].rect.holds(x, y)) return 90;
  const int first = s.page == 1 ? 100 : 0;
  // Bodies are tested before minus and plus parts, and lower numbers first. Where a part overlaps
  // the body of some control, the body wins and part stays kPartBody.
  for (int e = first; e < kConfigElements; ++e)
    if (exists(e) && !ignoredOnPage(e) && s.elements[e].rect.holds(x, y)) return e + 1;
  for (int e = first; e < kConfigElements; ++e) {
    const ConfigElement& el = s.elements[e];
    if ((el.type != kElementSlider && el.type != kElementFilterSlider) || ignoredOnPage(e)) continue;
    if (el.minus.holds(x, y)) *part = kPartMinus;
    else if (el.plus.holds(x, y)) *part = kPartPlus;
    else continue;
    return e + 1;
  }
  return 0;
}

void configHover() {
  ConfigScreen& s = cs();
  // While the lock runs, the last hovered element stays as it was and a drag does not move.
  if (gEngine.systemScreen != 4 || s.inputLock > 0) return;
  if (s.font.open) {
    fontPageHover();
    return;
  }
  int part = kPartBody;
  s.hovered = elementAt(gEngine.mouseX, gEngine.mouseY, &part);
  s.part = part;
  // A drag keeps to the slider it started on, so the pointer may leave it at either end.
  if (s.dragging && s.dragged >= 0) setSlider(s.dragged, kPartBody);
}

// True means the press was taken. While the screen is open that covers presses that hit nothing or
// arrive during the input lock, so the caller can tell they were not left over.
bool configPress(int bits) {
  ConfigScreen& s = cs();
  if (gEngine.systemScreen != 4) return false;
  if (s.font.open) {
    fontPagePress(bits);
    return true;
  }
  if (s.inputLock > 0) return true;
  if (bits & 2) {
    // A right press on the filter page only goes back to the main page. On the main page it closes
    // the screen, dropping the changes if the discard control (65) exists and keeping them if not.
    if (s.page == 1) switchPage();
    else closeConfig(exists(65));
    return true;
  }
  if (!(bits & 1) || s.hovered == 0) return true;
  int e = s.hovered - 1;
  s.dragging = true;
  // Only a press on a slider's body starts a drag; minus and plus step once per press.
  s.dragged = s.part == kPartBody && sliderSetting(e) >= 0 ? e : -1;
  // The closing controls 64 and 65 are left out because closeConfig plays its own sound, and the
  // test buttons because a click would mix with the sound being tested.
  if ((e < 87 && e != 28 && e != 64 && e != 65) || (e >= 164 && e <= 269)) playSystemSe(1);
  act(e, s.part);
  return true;
}

void configRelease(int) {
  cs().dragging = false;
  cs().dragged = -1;
}

// The copy made at the opening is left alone, so closing with discard can still bring back the
// settings it holds.
void applyConfigDefaults() {
  const GameConfig& c = gConfig;
  applySettingDefaults();  // G66, G63, G54..G57, G48..G46, G69, G58, G65 and the opacity
  setG(kSetAutoSpeed, gSystemDefinitions.autoSpeed);
  setG(kSetTextSpeed, gSystemDefinitions.textSpeed);
  setG(kSetSoundInBackground, c.userDefaults[6]);
  for (int n : {61, kSetShortEffects, kSetSmallPictureCache, 68, kSetMuteAll, kSetMovieMode}) setG(n, 0);
  for (int k = 0; k < 4; ++k) setG(kSetMuteMusic + k, 0);
  for (int k = 0; k < 5; ++k) setG(kSetMasterVolume + k, c.values[kCfgDefaultVolumes + k]);
  if (c.slotVolumeScheme != 0) {
    for (int k = 0; k < 10; ++k) setG(kSetSlotVolumes + k, gSystemDefinitions.slots[k].defaultVolume);
    setG(kSetSlotMutes, 0);
  }
  for (int k = 0; k < 32; ++k) setG(kSetVoiceRowVolumes + k, c.values[kCfgDefaultVoiceRowVolumes + k]);
  setG(70, 0);
  for (int i = 0; i < 4; ++i) setG(kSetRadioGroups + i, 0);
  setG(kSetVoiceRowsOff, 0);
  // Up to here the values were only stored; these calls make the sound and the window picture
  // follow them.
  applyVolumes();
  resumeSound();
  refreshTint();
}

void applyTextSpeed() {
  // A speed slider or a list of choices means the stored speed is the player's own. Only without
  // both is it derived from setting 61: 255 when that is on, 180 when off.
  if (exists(81) || gSystemDefinitions.textSpeedChoices.count > 0) return;
  setG(kSetTextSpeed, g(61) ? 255 : 180);
}

// Does nothing unless the screen is open. It clears menuRequest, so callers that open something
// else afterwards must set their request after this call.
void closeConfig(bool discard) {
  ConfigScreen& s = cs();
  if (gEngine.systemScreen != 4) return;
  closeFontPage();
  freePictures();
  gEngine.systemScreen = 0;
  s.menuRequest = 0;
  s.dragging = false;
  s.hovered = 0;
  const std::string key = userSettingsKey(), section = gConfig.registrySection;
  platSettingsSetInt(key, section, "SOUND_GLOBAL", g(kSetSoundInBackground));
  gConfig.soundGlobal = g(kSetSoundInBackground);
  if (discard) {
    playSystemSe(2);
    // Putting the numbers back does not undo changes already applied, so the mode, self-voicing,
    // mutes, volumes and tint are each applied again below.
    for (int n = 0; n < 100; ++n) setG(n, s.saved[n]);
    setScreenMode(s.openingMode);
    setSelfVoicingNow(s.openingSelfVoicing);
    applyMutes();
    // The volumes and the tint were changed live; they go back with the settings.
    applyVolumes();
    refreshTint();
  } else {
    playSystemSe(3);
    platSettingsSetInt(key, section, "CFG_SCR", screenMode());
    platSettingsSetInt(key, section, "MOVIE_TYPE", g(kSetMovieMode));
    platSettingsSetInt(key, section, "SELF_VOICING", gConfig.selfVoicing);
    gConfig.movieType = g(kSetMovieMode);
  }
  // Placed after both branches, so the script variables get the settled values whether the changes
  // were kept or dropped.
  for (int i = 0; i < 4; ++i)
    if (uint32_t ref = groupReference(i)) writeVariable(ref, g(kSetRadioGroups + i));
  if (!gSound.bgcvName.empty()) playBgcv(gSound.bgcvName);
  // The loop of the opening is started again if there was one. Otherwise a loop is stopped only
  // when a test button began it.
  if (!s.openingLoop.empty()) playLoop(s.openingLoop, 0);
  else if (s.testLoopPlayed) stopLoop(0);
  // A discard keeps the text speed of the opening: G58 came back with the rest.
  if (!discard) applyTextSpeed();
  stopVoice();
  stopSe();
  // Comes last, once the settings, the script variables and the text speed have their final
  // values.
  saveGame(0);
}

std::string nextVoiceTestName() {
  const VolumeTest& t = gSystemDefinitions.tests[0];
  if (t.defined && !t.names.empty()) {
    // The names are played in turn: three names give 0, 1, 2, then 0 again. An empty name falls
    // back to TEST_CV but still uses up its turn.
    std::string name = t.names[cs().voiceTurn % t.names.size()];
    cs().voiceTurn = (cs().voiceTurn + 1) % (int)t.names.size();
    return name.empty() ? "TEST_CV" : name;
  }
  const std::string& row0 = gVoices.filters[0].name;
  return row0.empty() ? "CV_TEST" : row0 + "_TEST";
}

// A request can be taken only once: reading it leaves -1 behind until the screen sets another.
int takeConfigMenuRequest() {
  int r = cs().menuRequest;
  cs().menuRequest = -1;
  return r;
}

bool voiceContinues() { return settingVar(kSetVoiceContinues) != 0; }
bool wheelOpensBacklogScreen() { return settingVar(kSetBacklogStyle) == 1; }

void configFocusRects(FocusRects& out) {
  const ConfigScreen& s = cs();
  if (gEngine.systemScreen != 4) return;
  if (s.font.open) {
    fontPageFocusRects(out);
    return;
  }
  // A control the pointer would find at its centre; a slider by its minus and plus parts, as a
  // press in the middle of its bar would set it to half.
  auto add = [&](const ConfigRect& r, int element, int part) {
    if (r.x2 <= r.x1 || r.y2 <= r.y1) return false;
    int found = kPartBody;
    // Asking elementAt keeps the focus in step with the pointer: a control whose centre is covered
    // by another is left out, as a press there would reach the other one.
    if (elementAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, &found) != element + 1 || found != part) return false;
    out.push_back({r.x1, r.y1, r.x2, r.y2});
    return true;
  };
  if (s.page == 1 && exists(89)) add(s.elements[89].rect, 89, kPartBody);
  for (int e = s.page == 1 ? 100 : 0; e < kConfigElements; ++e) {
    if (!exists(e) || ignoredOnPage(e) || (s.page == 1 && e == 89)) continue;
    const ConfigElement& el = s.elements[e];
    const bool slider = el.type == kElementSlider || el.type == kElementFilterSlider;
    bool parts = false;
    if (slider) {
      parts = add(el.minus, e, kPartMinus);
      // add() stands before the "||" so that the plus part is listed even when the minus part
      // already was.
      parts = add(el.plus, e, kPartPlus) || parts;
    }
    // A slider with neither part reachable is still offered by its body, so it does not drop out
    // of the focus.
    if (!parts) add(el.rect, e, kPartBody);
  }
}

bool configStepSlider(int x, int y, int direction) {
  const ConfigScreen& s = cs();
  if (gEngine.systemScreen != 4 || s.font.open || s.inputLock > 0) return false;
  int part = kPartBody;
  const int e = elementAt(x, y, &part) - 1;
  if (e < 0 || sliderSetting(e) < 0) return false;  // a bar without minus and plus parts too
  // As a press on its minus or plus part would step it.
  setSlider(e, direction < 0 ? kPartMinus : kPartPlus);
  return true;
}
