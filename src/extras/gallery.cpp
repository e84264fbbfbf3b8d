// The gallery display: an entry's seen pictures one after another, panned, fitted or filled,
// growing from the slot when it starts.
#include <cstdlib>

#include "base/engine_state.h"
#include "base/field_rules.h"
#include "base/set_definitions.h"
#include "base/text_case.h"
#include "extras/viewer_screen.h"
#include "graphics/blending.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "platform/platform.h"

namespace {

// Releases the texture and picture on show. Both handles end at -1, so a repeated call is
// harmless.
void freeShown(GalleryDisplay& g) {
  if (g.texture >= 0) platTextureFree(g.texture);
  if (g.picture >= 0) platPictureFree(g.picture);
  g.texture = g.picture = -1;
}

// A "#" name: the base picture of the sprite set, then its part, x, y lines composited onto it.
int compositeSetPicture(const std::string& name) {
  // The list is flat: a "#" line opens a set, and the lines up to the next "#" are its parts.
  const std::vector<std::string>& list = gSets.spriteSets;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!sameTextIgnoringCase(list[i], name)) continue;
    int picture = -1;
    for (size_t j = i + 1; j < list.size(); ++j) {
      const std::string& line = list[j];
      if (!line.empty() && line[0] == '#') break;
      if (trimBlanks(line).empty()) continue;
      std::string part = trimBlanks(fieldText(line, 0));
      int p = part.empty() ? -1 : loadPicture(part);
      // A part that does not load is passed over, so the base is the first one that does; its own
      // x and y are not used. With none loaded the result is -1.
      if (p < 0) continue;
      // The later parts are blended into this picture, so it has to be a copy of the loaded one.
      if (picture < 0) picture = duplicatePicture(p, false);
      else blendColourKeepAlpha(picture, p, fieldNumber(line, 1), fieldNumber(line, 2));
    }
    return picture;
  }
  return -1;
}

// Returns a picture that the caller owns and must free, or -1.
int loadShown(const std::string& name) {
  if (!name.empty() && name[0] == '#') return compositeSetPicture(name);
  int p = loadPicture(name);
  return p < 0 ? -1 : duplicatePicture(p, false);
}

// Pixels a frame for a pointer d away from the centre. Under 30 the view rests; beyond that the
// speed doubles in steps up to 32, so -75 gives -8.
int panSpeed(int d) {
  int a = std::abs(d), s = 0;
  if (a >= 110) s = 32;
  else if (a >= 90) s = 16;
  else if (a >= 70) s = 8;
  else if (a >= 50) s = 4;
  else if (a >= 30) s = 2;
  return d < 0 ? -s : s;
}

int clampTo(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

bool panMarks(int marks) { return (marks & (kMarkUp | kMarkDown | kMarkLeft | kMarkRight)) != 0; }

// Places the view of a new picture: pans start at their end, others at the top left.
void placeView(GalleryDisplay& g) {
  int W = gEngine.screenWidth, H = gEngine.screenHeight;
  g.viewX = g.viewY = 0;
  g.panning = false;
  // A picture 1000 high on a screen of 720 starts at 280, its bottom, and pans upwards; one that
  // fits starts at 0.
  if (g.marks & kMarkUp) g.viewY = g.height > H ? g.height - H : 0;
  if (g.marks & kMarkLeft) g.viewX = g.width > W ? g.width - W : 0;
}

}  // namespace

void endGalleryDisplay() {
  GalleryDisplay& g = gViewer.display;
  // Freed first, because the reset below forgets the handles.
  freeShown(g);
  g = GalleryDisplay();
}

// Moves on by one press and returns false when there is nothing further to show. The picture on
// display is then left as it was, and the caller decides whether to close.
bool nextGalleryPicture() {
  GalleryDisplay& g = gViewer.display;
  const ViewerEntry& e = gViewer.def.sets[gViewer.set].entries[g.slot];
  // The first click on a pan picture starts the pan.
  if (g.picture >= 0 && panMarks(g.marks) && !g.panning) {
    g.panning = true;
    // The pointer is put 50 off the centre in the marked direction, which panSpeed turns into 4
    // pixels a frame. The engine's own position is set as well, without the screen offset, so
    // galleryDisplayFrame sees it at once.
    int cx = gEngine.screenWidth / 2, cy = gEngine.screenHeight / 2;
    if (g.marks & kMarkUp) cy -= 50;
    if (g.marks & kMarkDown) cy += 50;
    if (g.marks & kMarkRight) cx += 50;
    if (g.marks & kMarkLeft) cx -= 50;
    platMovePointer(cx + gScreen.offsetX, cy + gScreen.offsetY);
    gEngine.mouseX = cx;
    gEngine.mouseY = cy;
    return true;
  }
  int count = (int)e.pictures.size();
  int field = g.field;
  // At most once round the entry (and once more with LOOP).
  for (int tries = 0; tries <= 2 * count; ++tries) {
    ++field;
    if (field >= count) {
      if (!gViewer.def.loop || count == 0) return false;
      field = 0;
    }
    if (!gallerySeen(e.numbers[field])) continue;
    int marks = 0;
    std::string name = withoutMarks(e.pictures[field], &marks);
    int picture = loadShown(name);
    if (picture < 0) continue;
    // The old picture goes only after the new one has loaded, so a failed load does not blank the
    // display.
    freeShown(g);
    g.field = field;
    g.marks = marks;
    g.picture = picture;
    platPictureSize(picture, &g.width, &g.height);
    g.texture = platTextureFromPicture(picture);
    placeView(g);
    return true;
  }
  return false;
}

void startGalleryDisplay(int slot) {
  endGalleryDisplay();
  GalleryDisplay& g = gViewer.display;
  g.on = true;
  g.slot = slot;
  // One before the first, as nextGalleryPicture steps on before it looks. An entry with nothing to
  // show closes the display again.
  g.field = -1;
  g.grow = 0;
  if (!nextGalleryPicture()) endGalleryDisplay();
}

void galleryDisplayFrame() {
  GalleryDisplay& g = gViewer.display;
  if (!g.on) return;
  if (g.grow < 16) ++g.grow;
  if (!g.panning) return;
  int W = gEngine.screenWidth, H = gEngine.screenHeight;
  int dx = gEngine.mouseX - W / 2, dy = gEngine.mouseY - H / 2;
  // Only a marked axis moves, but the pointer may drive it both ways; the clamp stops it at the
  // picture's edges.
  if (g.marks & (kMarkUp | kMarkDown)) g.viewY = clampTo(g.viewY + panSpeed(dy), 0, g.height > H ? g.height - H : 0);
  if (g.marks & (kMarkLeft | kMarkRight)) g.viewX = clampTo(g.viewX + panSpeed(dx), 0, g.width > W ? g.width - W : 0);
}

void drawGalleryDisplay() {
  const GalleryDisplay& g = gViewer.display;
  if (g.texture < 0) return;
  int ox = gScreen.offsetX, oy = gScreen.offsetY;
  int W = gEngine.screenWidth, H = gEngine.screenHeight;
  int x1 = ox, y1 = oy, x2 = ox + W, y2 = oy + H;
  // Each edge runs from the slot to the screen in 16 steps. With a slot at x 160, a thumbnail 128
  // wide and a screen 1280 wide, step 8 gives 80 for the left edge and 784 for the right, before
  // the offset.
  if (g.grow < 16) {
    const ViewerDefinition& d = gViewer.def;
    const ViewerPoint& at = d.slots[g.slot];
    x1 = ox + at.x + (0 - at.x) * g.grow / 16;
    y1 = oy + at.y + (0 - at.y) * g.grow / 16;
    x2 = ox + at.x + d.thumbWidth + (W - at.x - d.thumbWidth) * g.grow / 16;
    y2 = oy + at.y + d.thumbHeight + (H - at.y - d.thumbHeight) * g.grow / 16;
    if (g.marks & (kMarkFit | kMarkFill)) {
      platDrawStretched(x1, y1, x2, y2, g.texture, false);
      return;
    }
    // The view the display starts with, scaled into the growing rectangle.
    int vw = W < g.width ? W : g.width, vh = H < g.height ? H : g.height;
    if (vw <= 0 || vh <= 0 || x2 <= x1 || y2 <= y1) return;
    // Confines the drawing to the growing rectangle, as the picture may reach beyond the view.
    platSetDrawArea(x1, y1, x2, y2);
    platDrawRotated(x1, y1, g.viewX, g.viewY, (double)(x2 - x1) / vw, (double)(y2 - y1) / vh, 0.0, g.texture, false);
    platSetDrawTarget(-1);
    return;
  }
  if (g.marks & kMarkFill) {
    // Scaled to the screen width; the pointer picks the rows shown.
    int h = g.width > 0 ? g.height * W / g.width : H;
    // A picture of 1600 by 1200 on a screen of 1280 by 720 is scaled to 960 high, so pointer row
    // 360 shifts it up by 120. One lower than the screen is centred.
    int top = h > H ? -(h - H) * clampTo(gEngine.mouseY, 0, H) / H : (H - h) / 2;
    platDrawStretched(ox, oy + top, ox + W, oy + top + h, g.texture, false);
    return;
  }
  if (g.marks & kMarkFit) {
    // At 1000 per mille; a larger picture follows the pointer about the screen centre.
    int left = g.width > W ? -(g.width - W) * clampTo(gEngine.mouseX, 0, W) / W : (W - g.width) / 2;
    int top = g.height > H ? -(g.height - H) * clampTo(gEngine.mouseY, 0, H) / H : (H - g.height) / 2;
    platDrawTexture(ox + left, oy + top, g.texture, false);
    return;
  }
  // Without fit or fill the view is cut out at its own size, limited to the picture where that is
  // smaller than the screen.
  platDrawSub(ox, oy, g.viewX, g.viewY, W < g.width ? W : g.width, H < g.height ? H : g.height, g.texture, false);
}

bool galleryDisplayShown() { return gViewer.open && gViewer.display.on; }

// Returns whether a display was actually closed; with none shown it changes nothing.
bool leaveGalleryDisplay() {
  if (!galleryDisplayShown()) return false;
  endGalleryDisplay();
  return true;
}
