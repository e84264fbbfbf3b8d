/*
 * Runs the viewer screen on the single state gViewer. openViewer reads a definition and
 * buildViewerPage composes its current set into CPU pictures and turns those into textures, which
 * drawViewer shows. Mouse input goes through one list of coded boxes from viewerControls:
 * hoverStep stores the code under the mouse in hovered, viewerFrame fades the slot highlights from
 * it, and viewerPress acts on the same code. closeViewer releases the pictures and textures and
 * returns the engine to game mode 1, and is needed before the state is overwritten.
 */
#include "extras/viewer_screen.h"

#include <cstdio>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/blending.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "text/system_font.h"

// Picture and texture handles in here are -1 when absent. closeViewer leaves lastNumber and setOf
// alone, which lets a reopened viewer come back on the set it last showed.
ViewerScreen gViewer;

namespace {

const char* const kEndRecollectionItem = "\x89\xf1\x91\x7a\x8f\x49\x97\xb9";  // 回想終了

// Resetting the handle to -1 makes a second call do nothing, so the cleanup functions can run on a
// partly built page.
void freePicture(int& p) {
  if (p >= 0) platPictureFree(p);
  p = -1;
}

void freeTexture(int& t) {
  if (t >= 0) platTextureFree(t);
  t = -1;
}

// The page is drawn onto and later freed, so it needs its own duplicate instead of the picture
// loadPicture hands out. An empty name or a failed load gives -1.
int copyOf(const std::string& name) {
  if (name.empty()) return -1;
  int p = loadPicture(name);
  return p < 0 ? -1 : duplicatePicture(p, false);
}

// Pictures named by the current set replace the viewer's own as a whole list, not one by one. The
// reference points into gViewer.def and must not be kept once that is replaced.
const std::vector<std::string>& pagePictures() {
  const ViewerDefinition& d = gViewer.def;
  if (gViewer.set < (int)d.sets.size() && !d.sets[gViewer.set].gra.empty()) return d.sets[gViewer.set].gra;
  return d.gra;
}

int setCount() { return (int)gViewer.def.sets.size(); }

// Neither index is checked: gViewer.set must be below setCount() and slot within 0..kViewerSlots.
ViewerEntry& entryAt(int slot) { return gViewer.def.sets[gViewer.set].entries[slot]; }

// Seen and total of a slot's counter.
void counterOf(const ViewerEntry& e, int* seen, int* total) {
  // Only a gallery entry has several pictures to count; other types show 0 or 1 of 1.
  if (gViewer.def.type == 0) {
    *seen = e.seen;
    *total = e.total;
  } else {
    *seen = e.state == 3 ? 1 : 0;
    *total = 1;
  }
}

// Draws the text cell by cell from a digit picture of `cells` cells ("0".."9", then ":").
void drawDigits(const std::string& text, int digitPicture, int cells, int x, int y, int target) {
  int w = 0, h = 0;
  if (platPictureSize(digitPicture, &w, &h) != 0 || cells <= 0) return;
  int cw = w / cells;
  for (size_t i = 0; i < text.size(); ++i) {
    // With a picture 110 wide and 11 cells, each cell is 10 wide, and "3:12" takes cells 3, 10, 1
    // and 2 at x, x+10, x+20 and x+30. A character without a cell is skipped but keeps its space.
    int cell = text[i] == ':' ? 10 : text[i] - '0';
    if (cell < 0 || cell >= cells) continue;
    blendColourUnclipped(target, digitPicture, x + (int)i * cw, y, cell * cw, 0, cw, h);
  }
}

void drawCounter(int slot, const ViewerEntry& e, int target) {
  const ViewerDefinition& d = gViewer.def;
  int seen = 0, total = 0;
  counterOf(e, &seen, &total);
  char text[32];
  const ViewerPoint& at = d.slots[slot];
  int y = at.y + d.sabunPos.y;
  if (!d.sabunFont.empty()) {
    std::snprintf(text, sizeof text, "%d:%d", seen, total);
    int font = loadPicture(d.sabunFont);
    int w = 0;
    if (font < 0 || platPictureSize(font, &w, nullptr) != 0) return;
    int length = (int)std::string(text).size() * (w / 11);
    // Type 1 starts the counter at the slot's left edge. Other types make it end at at.x +
    // sabunPos.x: with 10-pixel cells and an offset of 100, "3:12" is 40 wide and starts at at.x +
    // 60.
    int x = d.sabunType == 1 ? at.x : at.x + d.sabunPos.x - length;
    drawDigits(text, font, 11, x, y, target);
    return;
  }
  std::snprintf(text, sizeof text, "%d/%d", seen, total);
  std::string s = text;
  uint32_t colour = seen == total ? 0xFFFFFFu : 0xC0C0C0u;
  // Same alignment as for the digit picture, with 8 pixels reckoned per character, so "3/12"
  // starts 32 pixels before its end point.
  int x = d.sabunType == 1 ? at.x : at.x + d.sabunPos.x - 8 * (int)s.size();
  if (d.sabunSize > 0) drawFontText(s, x, y, d.sabunSize, target, colour);
  else drawSystemText(s, x, y, target, colour, 8 * (int)s.size() + 16);
}

// The highlight and frame pictures are later drawn over the base at the slot, so thumbnails and
// plates go into all three to stay visible while a slot lights up. A picture that failed to load
// is ignored.
void drawIntoPage(int picture, int x, int y) {
  if (picture < 0) return;
  for (int target : {gViewer.base, gViewer.highlight, gViewer.frame})
    if (target >= 0) blendColour(target, picture, x, y);
}

void fillCaption() {
  ViewerScreen& v = gViewer;
  if (v.caption < 0) return;
  // Cleared even when no slot is hovered, so the old caption disappears as the mouse leaves.
  platPictureFill(v.caption, 0);
  int k = v.hovered;
  if (k >= 1 && k <= kViewerSlots && v.def.type <= 1) {
    const ViewerEntry& e = entryAt(k);
    std::string text;
    if (v.def.type == 0) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%d / %d", e.seen, e.total);
      text = buf;
    } else {
      text = e.caption;
    }
    // The size falls back from the viewer's setting to the configured font size and then to 24.
    int size = v.def.captionSize > 0 ? v.def.captionSize : gConfig.fontSize;
    if (size <= 0) size = 24;
    drawFontText(text, 0, 0, size, v.caption, 0xFFFFFFFFu);
  }
  // The texture is made anew from the picture after each change, and the old one has to be freed
  // first.
  freeTexture(v.captionTexture);
  v.captionTexture = platTextureFromPicture(v.caption);
}

void hoverStep() {
  ViewerScreen& v = gViewer;
  if (!v.open) return;
  int code = v.display.on ? 0 : viewerHitTest(gEngine.mouseX, gEngine.mouseY);
  // Caption and sound follow only a change of code, so resting on a control plays the sound once.
  // Setting hovered to -1 beforehand forces a refresh, as no control has that code.
  if (code == v.hovered) return;
  v.hovered = code;
  fillCaption();
  if (code != 0) playSystemSe(4);
}

void closeAndOpen(int n) {
  // Copies are taken because openViewer assigns to these same gViewer fields from the references
  // it is given.
  std::vector<std::string> lines = gViewer.lines;
  std::string background = gViewer.background;
  closeViewer();
  openViewer(n, lines, background);
}

void showSet(int set) {
  ViewerScreen& v = gViewer;
  if (set < 0 || set >= setCount()) return;
  // The set must change before the page is built, since pagePictures and entryAt both read it.
  v.set = set;
  // setOf has 16 places; viewers with higher numbers simply don't remember their set.
  if (v.number >= 0 && v.number < 16) v.setOf[v.number] = set;
  buildViewerPage();
  v.hovered = -1;
  hoverStep();
}

}  // namespace

void freeViewerPage() {
  ViewerScreen& v = gViewer;
  freeTexture(v.baseTexture);
  freeTexture(v.highlightTexture);
  freeTexture(v.frameTexture);
  freePicture(v.base);
  freePicture(v.highlight);
  freePicture(v.frame);
}

void buildViewerPage() {
  ViewerScreen& v = gViewer;
  const ViewerDefinition& d = v.def;
  freeViewerPage();
  // Otherwise a highlight from the previous set would go on fading over the new page.
  for (int& s : v.strength) s = 0;
  const std::vector<std::string>& gra = pagePictures();
  v.base = copyOf(gra.size() > 0 ? gra[0] : "");
  // Later steps draw into the base without a check, so a missing page picture is replaced by one
  // of screen size. Highlight and frame remain optional.
  if (v.base < 0) v.base = platPictureCreate(gEngine.screenWidth, gEngine.screenHeight);
  v.highlight = copyOf(gra.size() > 1 ? gra[1] : "");
  v.frame = copyOf(gra.size() > 2 ? gra[2] : "");
  if (d.perNum == "100") {
    // A PER_NUM of "100" picks a ready-made picture by percentage: 37 seen of 120 gives 30 and the
    // name "percent030". With a total of 0 the percentage is 0.
    int percent = d.total > 0 ? d.seen * 100 / d.total : 0;
    char name[32];
    std::snprintf(name, sizeof name, "percent%03d", percent);
    int p = loadPicture(name);
    if (p >= 0) blendColour(v.base, p, d.perPos.x, d.perPos.y);
  }
  if (d.type != 4 && v.set < setCount()) {
    for (int k = 1; k <= kViewerSlots; ++k) {
      const ViewerEntry& e = entryAt(k);
      const ViewerPoint& at = d.slots[k];
      // Thumbnails go in first, then the plate, then the counter, so each lies over the one
      // before. State 1 gets no thumbnail, just the plate.
      if (e.state == 2 || e.state == 3) {
        if (!e.thumbnail.empty()) drawIntoPage(loadPicture(e.thumbnail), at.x, at.y);
      }
      if (e.state == 1 && !d.plate.empty()) drawIntoPage(loadPicture(d.plate), at.x, at.y);
      // Type 3 is excluded because all its tracks are in state 2, which there does not mean partly
      // seen.
      if (e.state == 2 && !d.plate2.empty() && d.type != 3) drawIntoPage(loadPicture(d.plate2), at.x, at.y);
      if (d.sabunType != 0 && e.state != 0 && d.type <= 1) {
        drawCounter(k, e, v.base);
        if (v.highlight >= 0) drawCounter(k, e, v.highlight);
      }
    }
  }
  // Textures come last, once all drawing into the pictures is done.
  v.baseTexture = platTextureFromPicture(v.base);
  if (v.highlight >= 0) v.highlightTexture = platTextureFromPicture(v.highlight);
  if (v.frame >= 0) v.frameTexture = platTextureFromPicture(v.frame);
}

bool openViewer(int n, const std::vector<std::string>& lines, const std::string& background) {
  ViewerScreen& v = gViewer;
  if (n == 0) n = v.lastNumber > 0 ? v.lastNumber : 1;
  // Read into a local first: when the header is absent, the viewer now open goes on undisturbed.
  ViewerDefinition d = readViewerDefinition(lines, n);
  if (!d.found) return false;
  if (v.open) closeViewer();
  v.lines = lines;
  v.background = background;
  clearSprites(0);
  beginTransition(2);
  v.def = std::move(d);
  v.number = n;
  v.lastNumber = n;
  v.set = (n >= 0 && n < 16) ? v.setOf[n] : 0;
  // The remembered set may no longer exist in the definition just read.
  if (v.set >= setCount()) v.set = 0;
  v.hidden = false;
  // This assignment frees nothing, so a running display must have been ended before; closeViewer
  // does that.
  v.display = GalleryDisplay();
  v.hovered = 0;
  // A music room, or a viewer with a track list, does not start the viewer's own music here.
  if (v.def.type != 3 && v.def.tracks.empty()) playMusic(v.def.music);
  if (v.def.type == 4) setUpCharacterViewer();
  buildViewerPage();
  for (const std::string& t : v.def.tracks) {
    int p = loadPicture(t);
    // A failed load still takes a place as -1, so that track k stays at index k - 1.
    v.trackTextures.push_back(p >= 0 ? platTextureFromPicture(p) : -1);
  }
  if (!v.def.perNum.empty() && v.def.perNum != "100") {
    v.digits = copyOf(v.def.perNum);
    if (v.digits >= 0) v.digitTexture = platTextureFromPicture(v.digits);
  }
  v.caption = platPictureCreate(700, 40);
  platPictureFill(v.caption, 0);
  v.captionTexture = platTextureFromPicture(v.caption);
  // hoverStep returns at once while open is false and fills the caption picture, so both must be
  // ready before the call below.
  v.open = true;
  gEngine.gameMode = 5;
  v.hovered = -1;
  hoverStep();
  return true;
}

// The order of the list is the order of priority, since viewerHitTest takes the first box that
// holds the point: slots come before buttons, then viewer tabs, set tabs and the character
// viewer's controls.
std::vector<ViewerControl> viewerControls() {
  const ViewerScreen& v = gViewer;
  const ViewerDefinition& d = v.def;
  std::vector<ViewerControl> out;
  auto add = [&](int code, const ViewerRect& r) {
    if (r.exists()) out.push_back({code, {r.left, r.top, r.right, r.bottom}});
  };
  if (d.type != 4 && v.set < setCount()) {
    for (int k = 1; k <= kViewerSlots; ++k) {
      int state = d.sets[v.set].entries[k].state;
      const ViewerPoint& at = d.slots[k];
      // Slots that are empty or have nothing seen are left out, so they can be neither hovered nor
      // pressed.
      if (state == 2 || state == 3) out.push_back({k, {at.x, at.y, at.x + d.thumbWidth, at.y + d.thumbHeight}});
    }
  }
  // In a scrolling character viewer the buttons respond only while the panel is fully opaque.
  bool panelHidden = d.type == 4 && d.scroll && v.chars.panelAlpha < 100;
  if (!panelHidden)
    for (int b = 0; b <= kBtnHelp; ++b) add(51 + b, d.buttons[b]);
  for (int t = 0; t < kViewerTabs; ++t) add(70 + t, d.viewerTabs[t]);
  // Set tabs count from 1 but sets from 0, so tab 1 has code 80 and viewerPress takes 80 off to
  // get the set index.
  for (int t = 1; t <= kSetTabs; ++t) add(80 + t - 1, d.setTabs[t]);
  if (d.type == 4) characterViewerControls(out);
  return out;
}

int viewerHitTest(int x, int y) {
  for (const ViewerControl& c : viewerControls())
    if (x >= c.box.x1 && x < c.box.x2 && y >= c.box.y1 && y < c.box.y2) return c.code;
  if (gViewer.def.type == 4) return characterViewerScroll(x, y);
  return 0;
}

void viewerFocusRects(FocusRects& out) {
  const ViewerScreen& v = gViewer;
  // The gallery display and the hidden page take a press anywhere.
  if (!v.open || v.display.on || v.hidden) return;
  for (const ViewerControl& c : viewerControls()) out.push_back(c.box);
}

void viewerFrame() {
  ViewerScreen& v = gViewer;
  if (!v.open) return;
  // Runs before the fades so that the strengths follow this frame's mouse position.
  hoverStep();
  for (int k = 1; k <= kViewerSlots; ++k) {
    if (k == v.hovered) v.strength[k] = 255;
    else if (v.def.fadeType != 0) v.strength[k] = 0;
    else v.strength[k] = v.strength[k] > 16 ? v.strength[k] - 16 : 0;
  }
  if (v.display.on) galleryDisplayFrame();
  if (v.def.type == 4) characterViewerFrame();
}

void drawViewer() {
  const ViewerScreen& v = gViewer;
  if (!v.open) return;
  const ViewerDefinition& d = v.def;
  int ox = gScreen.offsetX, oy = gScreen.offsetY;
  platSetBlendAlpha(255);
  if (d.type == 4) {
    drawCharacterViewer();
    return;
  }
  if (v.display.on) {
    drawGalleryDisplay();
    return;
  }
  if (v.hidden) return;
  platDrawTexture(ox, oy, v.baseTexture, false);
  if (v.currentTrack >= 1 && v.currentTrack <= (int)v.trackTextures.size() && v.trackTextures[v.currentTrack - 1] >= 0)
    platDrawTexture(ox + d.tracksAt.x, oy + d.tracksAt.y, v.trackTextures[v.currentTrack - 1], true);
  // The frame picture, when there is one, is used for the highlight instead of the highlight
  // picture.
  int over = v.frameTexture >= 0 ? v.frameTexture : v.highlightTexture;
  if (over >= 0)
    for (int k = 1; k <= kViewerSlots; ++k) {
      if (v.strength[k] <= 0) continue;
      const ViewerPoint& at = d.slots[k];
      platSetBlendAlpha(v.strength[k]);
      // The overlay has the same layout as the base page, so the slot's position serves as source
      // and destination alike.
      platDrawSub(ox + at.x, oy + at.y, at.x, at.y, d.thumbWidth, d.thumbHeight, over, true);
    }
  // The loop leaves the last slot's strength as the blend alpha, which would make the numbers and
  // caption translucent.
  platSetBlendAlpha(255);
  if (v.digitTexture >= 0) {
    int w = 0, h = 0;
    platTextureSize(v.digitTexture, &w, &h);
    int cw = w / 10;
    auto number = [&](int value, int digits, int x, int y) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%0*d", digits, value);
      for (int i = 0; buf[i]; ++i)
        platDrawSub(ox + x + i * cw, oy + y, (buf[i] - '0') * cw, 0, cw, h, v.digitTexture, true);
    };
    // An x of -1 for PER_MPOS selects a percentage in three digits, 30 as "030". Otherwise both
    // counts are shown, padded to the width of the total: 7 of 120 as "007" and "120".
    if (d.perMPos.x == -1) {
      number(d.total > 0 ? d.seen * 100 / d.total : 0, 3, d.perPos.x, d.perPos.y);
    } else {
      int digits = (int)std::to_string(d.total).size();
      number(d.seen, digits, d.perPos.x, d.perPos.y);
      number(d.total, digits, d.perMPos.x, d.perMPos.y);
    }
  }
  // A caption x of 0 means the caption is not drawn.
  if (d.caption.x != 0 && v.captionTexture >= 0) platDrawTexture(ox + d.caption.x, oy + d.caption.y, v.captionTexture, true);
}

ViewerRequest viewerPress(int bits) {
  ViewerScreen& v = gViewer;
  ViewerRequest r;
  if (!v.open) return r;
  bool right = (bits & 2) != 0;
  // The checks run from the outermost state inwards: a hidden page uses up the press just to
  // reappear, then an open gallery display takes it, and only then does the right button close the
  // viewer.
  if (v.hidden) {
    v.hidden = false;
    return r;
  }
  if (v.display.on) {
    if (right) endGalleryDisplay();
    else if (!nextGalleryPicture()) endGalleryDisplay();
    return r;
  }
  if (right) {
    fadeMusic(500);
    closeViewer();
    r.kind = ViewerRequest::Closed;
    return r;
  }
  // Brings hovered up to date with the mouse, so the press does not act on a code from the last
  // frame.
  hoverStep();
  int code = v.hovered;
  const ViewerDefinition& d = v.def;
  if (code >= 1 && code <= kViewerSlots) {
    switch (d.type) {
      case 0: startGalleryDisplay(code); break;
      // The scene is not started here; the caller gets its target and the viewer stays open.
      case 1: r.kind = ViewerRequest::Recollection; r.target = entryAt(code).target; break;
      case 3: playViewerTrack(code); break;
      default: break;
    }
    return r;
  }
  if (code >= 51 && code <= 51 + kBtnHelp) {
    int b = code - 51;
    switch (b) {
      case kBtnNext: if (d.type == 3) viewerNextTrack(1); else showSet((v.set + 1) % setCount()); break;
      // Adding the count before taking the remainder keeps the result from going negative: from
      // set 0 of 3 it gives 2.
      case kBtnPrev: if (d.type == 3) viewerNextTrack(-1); else showSet((v.set + setCount() - 1) % setCount()); break;
      case kBtnExit:
        playSystemSe(6);
        if (d.type == 3) playMusic(0);
        else fadeMusic(500);
        closeViewer();
        r.kind = ViewerRequest::Closed;
        break;
      case kBtnHide:
        if (d.type == 4) characterViewerPress(code);
        else v.hidden = true;
        break;
      default: viewerMusicButton(b); break;
    }
    return r;
  }
  if (code >= 70 && code <= 79) {
    // Code 73 opens viewer 3. Code 70 passes 0, which openViewer resolves to the last viewer
    // shown.
    closeAndOpen(code - 70);
    return r;
  }
  if (code >= 80 && code <= 119) {
    showSet(code - 80);
    return r;
  }
  if (code >= 120 && code <= 136) characterViewerPress(code);
  return r;
}

void viewerRelease(int) {}
void viewerHover() { hoverStep(); }
void viewerWheel() {}

void setViewerRecollection(bool on) { gViewer.recollection = on; }
bool viewerRecollection() { return gViewer.recollection; }

// Does nothing when already closed, so callers need not check. The definition is kept, since its
// type is still needed to choose the steps below.
void closeViewer() {
  ViewerScreen& v = gViewer;
  if (!v.open) return;
  endGalleryDisplay();
  if (v.def.type == 4) closeCharacterViewer();
  int item = platMenuFindItem(kEndRecollectionItem);
  if (item >= 0) platMenuDeleteItem(item);
  freeViewerPage();
  freeTexture(v.captionTexture);
  freePicture(v.caption);
  // Places of tracks that failed to load hold -1 and are passed over.
  for (int& t : v.trackTextures) freeTexture(t);
  v.trackTextures.clear();
  freeTexture(v.digitTexture);
  freePicture(v.digits);
  v.recollection = false;
  v.open = false;
  v.hovered = 0;
  setSysVar(kSysSaveControl, 2);
  // Every type but the character viewer puts a background back here.
  if (v.def.type != 4) showBackground("S000", 1);
  gEngine.gameMode = 1;
  setSysVar(kSysPlayMode, 0);
}

void resetViewerScreen() {
  // Assigning a fresh state drops the handles without freeing them, so an open viewer is closed
  // first. Unlike closeViewer, this also forgets the last viewer and the remembered sets.
  if (gViewer.open) closeViewer();
  gViewer = ViewerScreen();
}
