// The list of past messages (system screen 2): display lines built once when it opens, a page
// of them drawn into the text image, arrows, a draggable thumb, voice buttons and an exit button.
#include <algorithm>

#include "archive/resource_lookup.h"
#include "base/config.h"
#include "base/config_fields.h"
#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "system/backlog.h"
#include "system/backlog_screen.h"
#include "system/page_snapshots.h"
#include "system/system_definitions.h"
#include "text/glyph_atlas.h"
#include "text/message.h"
#include "text/string_drawing.h"
#include "text/text_window.h"

// The whole state of the open list. Its position counts back from the newest line: 1 shows the end
// of the record, and larger values show older lines.
BacklogList gBacklogList;

namespace {

// Indices into gWindow.backlogTextures (kBacklogParts).
enum { kBar, kThumb, kUp1, kUp2, kDown1, kDown2, kVoice1, kVoice2, kExit1, kExit2, kLine };

int part(int k) { return gWindow.backlogTextures[k]; }

// A missing texture measures 0 x 0, so inside() never hits it and its focus rectangle is empty.
void textureSize(int texture, int* w, int* h) {
  *w = *h = 0;
  if (texture >= 0) platTextureSize(texture, w, h);
}

bool inside(int x, int y, int x1, int y1, int w, int h) { return x >= x1 && y >= y1 && x < x1 + w && y < y1 + h; }

// A picture loaded by name as a texture; -1 when the game has none.
int optionalTexture(const std::string& name) {
  // The intermediate picture is freed here; the returned texture belongs to the caller.
  if (!pictureExists(name)) return -1;
  int picture = readPicture(name);
  if (picture < 0) return -1;
  int texture = platTextureFromPicture(picture);
  platPictureFree(picture);
  return texture;
}

// Setting the handle to -1 keeps a later cleanup from freeing the same texture twice.
void freeTexture(int& t) {
  platTextureFree(t);
  t = -1;
}

void freePicture(int& p) {
  platPictureFree(p);
  p = -1;
}

// The fields of a ","-separated element (an empty element gives one empty field).
std::vector<std::string> fields(const std::string& s) {
  // "a,,b" gives three fields. The result always has at least one, so callers may read element 0
  // unchecked.
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    size_t comma = s.find(',', from);
    out.push_back(s.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) return out;
    from = comma + 1;
  }
}

// Where the arrows sit and how large they are; "BLOG_TYPE" 1 takes the mark's size when the
// arrow pictures are missing.
void arrowRect(const BacklogLayout& l, bool up, int* x, int* y, int* w, int* h) {
  *x = l.barX + l.arrowX;
  *y = l.barY + (up ? l.upY : l.downY);
  textureSize(part(up ? kUp1 : kDown1), w, h);
  if (*w == 0 && gSystemDefinitions.backlogType == 1) textureSize(gBacklogList.arrowMark, w, h);
}

int rowY(const BacklogLayout& l, int r) { return l.areaY + r * l.spacing; }

int totalLines() { return (int)gBacklogList.lines.size(); }

// Follows the pointer with the thumb while dragging.
void dragTo(int mouseY) {
  BacklogList& s = gBacklogList;
  const BacklogLayout l = backlogLayout();
  // The bar length is a divisor below.
  if (l.barLength <= 0) return;
  int tw = 0, th = 0;
  textureSize(part(kThumb), &tw, &th);
  int y = std::clamp(mouseY - l.barY - l.barStart - th / 2, 0, l.barLength);
  s.position = std::max(1, (totalLines() - s.visibleRows + 1) * (l.barLength - y) / l.barLength + 1);
  listDrawPage();
}

void updateHover() {
  BacklogList& s = gBacklogList;
  const BacklogLayout l = backlogLayout();
  const int mx = gEngine.mouseX, my = gEngine.mouseY;
  int x, y, w, h;
  // Hover codes: 0 nothing, 1 up arrow, 2 down arrow, 3 bar, 4 exit, 10 + r the voice button of
  // row r. The first match wins, so an arrow lying over the bar takes the pointer. listClick,
  // listHold and listDraw rely on these numbers.
  s.hover = 0;
  arrowRect(l, true, &x, &y, &w, &h);
  if (inside(mx, my, x, y, w, h)) { s.hover = 1; return; }
  arrowRect(l, false, &x, &y, &w, &h);
  if (inside(mx, my, x, y, w, h)) { s.hover = 2; return; }
  int bw, bh, tw, th;
  textureSize(part(kBar), &bw, &bh);
  textureSize(part(kThumb), &tw, &th);
  // The thumb's height is added because at the lowest offset its top sits at barLength and its
  // body hangs below.
  if (inside(mx, my, l.barX + std::min(0, l.thumbX), l.barY + l.barStart, std::max(bw, l.thumbX + tw),
             l.barLength + th)) {
    s.hover = 3;
    return;
  }
  const DefinedRect& e = gSystemDefinitions.backlogExit;
  if (mx >= e.x1 && my >= e.y1 && mx < e.x2 && my < e.y2) { s.hover = 4; return; }
  textureSize(part(kVoice1), &w, &h);
  for (int r = 0; r < s.visibleRows && r < (int)s.voiceSlots.size(); ++r)
    if (!s.voiceSlots[r].empty() && inside(mx, my, l.voiceX, rowY(l, r), w, h)) {
      s.hover = 10 + r;
      return;
    }
}

// A positive direction moves towards older lines, a negative one towards the newest. The page is
// redrawn only when the position changed.
void scrollBy(int direction) {
  BacklogList& s = gBacklogList;
  if (direction > 0 && totalLines() - s.position >= 0) ++s.position;
  else if (direction < 0 && s.position > 1) --s.position;
  else return;
  listDrawPage();
}

}  // namespace

// Read from the configuration on each call, so nothing here has to be refreshed when a value
// changes. A line spacing of 0 stands for 40.
BacklogLayout backlogLayout() {
  const int* v = gConfig.values;
  BacklogLayout l;
  l.barX = v[98], l.barY = v[99], l.barStart = v[100], l.barLength = v[101], l.thumbX = v[102];
  l.upY = v[103], l.downY = v[104], l.arrowX = v[105];
  l.areaWidth = v[kCfgBacklogAreaWidth], l.areaHeight = v[kCfgBacklogAreaHeight];
  l.areaX = v[108], l.areaY = v[109];
  l.spacing = v[kCfgBacklogLineSpacing] == 0 ? 40 : v[kCfgBacklogLineSpacing];
  l.voiceX = v[111];
  l.emptyLines = v[kCfgBacklogEmptyLines];
  l.fontSize = v[kCfgColumnWidth];
  return l;
}

int backlogVisibleRows(const BacklogLayout& l) {
  // Twenty pixels of the height are left out: 420 with a spacing of 40 gives 10 rows. The two
  // lower limits keep the divisor positive and at least one row on the page.
  return std::max(1, (l.areaHeight - 20) / std::max(1, l.spacing));
}

int backlogBytesPerLine(const BacklogLayout& l) {
  if (l.fontSize <= 0) return 2;
  // Two bytes for each font-size column, less one column: width 600 at size 24 gives 25 columns
  // and 48 bytes. The spare column leaves room for the one character cutBacklogText may let run
  // over.
  return std::max(2, 2 * (l.areaWidth / l.fontSize) - 2);
}

std::string withoutBacklogMarkup(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = (unsigned char)text[i];
    // Two-byte characters are copied whole because their second byte can equal '[' (0x5B), which
    // would otherwise be taken for the start of markup.
    if (isSjisLeadByte(c) && i + 1 < text.size()) {
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    if (c == '[') {
      size_t close = text.find(']', i + 1);
      // A '[' that is never closed falls through and stays as ordinary text.
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    }
    out += (char)c;
    ++i;
  }
  return out;
}

std::vector<std::string> cutBacklogText(const std::string& text, int bytesPerLine) {
  std::vector<std::string> out;
  // With a width under 2 a two-byte character would never fit, and the outer loop would not
  // advance.
  const int width = std::max(2, bytesPerLine);
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    int bytes = 0;
    bool broke = false;
    while (i < text.size()) {
      // The newline is consumed and not stored. "a\n\nb" gives "a", "" and "b", while a newline at
      // the very end adds no empty line.
      if (text[i] == '\n') {
        out.push_back(text.substr(start, i - start));
        ++i;
        broke = true;
        break;
      }
      int code = 0;
      int len = nextCharacter(text, i, &code);
      // Counts an unreadable character as one byte so the scan always moves on.
      if (len <= 0) len = 1;
      if (bytes + len > width) {
        // The break-before rule of the message window: one character over the width.
        if (bytes > 0 && noStartCharacter(code)) i += len;
        break;
      }
      bytes += len;
      i += len;
    }
    // Reached after a cut at the width or at the end of the text; a newline has already stored its
    // line.
    if (!broke) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// Each page becomes its blank lines, then a header if it has a speaker or voices, then its cut
// text. The lines are a copy, so pages recorded later don't appear until the list is built again.
std::vector<BacklogLine> buildBacklogLines(int bytesPerLine, int emptyLines) {
  std::vector<BacklogLine> lines;
  const BacklogLists& b = gBacklog;
  for (size_t e = 0; e < b.texts.size(); ++e) {
    for (int k = 0; k < emptyLines; ++k) lines.push_back(BacklogLine{});
    const std::string& speaker = e < b.speakers.size() ? b.speakers[e] : std::string();
    // A lone "," carries neither name nor voice. The header keeps the raw "speaker,voices" text,
    // which listDrawPage splits when its row is shown.
    if (!speaker.empty() && speaker != ",") lines.push_back(BacklogLine{">" + speaker, true});
    std::vector<std::string> cut = cutBacklogText(withoutBacklogMarkup(b.texts[e]), bytesPerLine);
    // A page without text still takes one row.
    if (cut.empty()) cut.emplace_back();
    for (std::string& t : cut) lines.push_back(BacklogLine{std::move(t), false});
  }
  return lines;
}

// Returns 1 without changing anything when the list is already open or the save control variable
// is 3, and 0 once it is open.
int listOpen() {
  BacklogList& s = gBacklogList;
  if (sysVar(kSysSaveControl) == 3 || s.open) return 1;
  playSystemSe(5);
  gEngine.systemScreen = 2;
  s.open = true;
  s.position = 1;
  s.hover = 0;
  s.dragging = false;
  const SystemDefinitions& d = gSystemDefinitions;
  // A non-zero alpha asks for a plain colour over the whole screen: alpha 160 with black gives
  // 0xA0000000. Otherwise a picture is used if the game has one.
  if (d.backlogAlpha != 0) {
    s.backdrop = platPictureCreate(std::max(1, gEngine.screenWidth), std::max(1, gEngine.screenHeight));
    uint32_t argb = (uint32_t)(d.backlogAlpha & 255) << 24 | (uint32_t)(d.backlogRed & 255) << 16 |
                    (uint32_t)(d.backlogGreen & 255) << 8 | (uint32_t)(d.backlogBlue & 255);
    platPictureFill(s.backdrop, argb);
    s.backdropTexture = platTextureFromPicture(s.backdrop);
  } else {
    s.backdropTexture = optionalTexture("sys_bl_base");
  }
  if (d.backlogType == 1) s.arrowMark = optionalTexture("sys_bl_om");
  const BacklogLayout l = backlogLayout();
  s.textPicture = platPictureCreate(std::max(1, l.areaWidth), std::max(1, l.areaHeight));
  // Row count and lines must both be set before listDrawPage, which works out the first line from
  // them.
  s.visibleRows = backlogVisibleRows(l);
  s.lines = buildBacklogLines(backlogBytesPerLine(l), l.emptyLines);
  listDrawPage();
  return 0;
}

// Rebuilds the text image, voice slots, separators and thumb offset from the current position.
// Whatever changes the position has to call this, since listDraw only shows the stored results.
void listDrawPage() {
  BacklogList& s = gBacklogList;
  const BacklogLayout l = backlogLayout();
  const int total = totalLines();
  s.firstLine = std::max(0, total + 1 - s.visibleRows - s.position);
  // Every page fills its slots anew: a row scrolled away takes its button with it.
  s.voiceSlots.assign((size_t)std::max(20, s.visibleRows), std::string());
  s.separators.assign((size_t)s.visibleRows, false);
  // The picture is reused, so the previous page's text has to be wiped first.
  platPictureFill(s.textPicture, 0);
  const uint32_t white = 0xFFFFFFFF;
  for (int r = 0; r < s.visibleRows && s.firstLine + r < total; ++r) {
    const BacklogLine& line = s.lines[(size_t)(s.firstLine + r)];
    const int y = r * l.spacing;
    if (!line.header) {
      if (!line.text.empty()) drawStringToPicture(line.text, 0, y, white, l.fontSize, s.textPicture);
      continue;
    }
    // The first two rows get no separating line above them.
    s.separators[(size_t)r] = r > 1;
    std::vector<std::string> f = fields(line.text.substr(1));
    if (!f[0].empty()) drawStringToPicture(withoutBacklogMarkup(f[0]), 0, y, white, l.fontSize, s.textPicture);
    // The voices take the header's row and those below it: ">A,v1,v2" on row 3 puts v1 in slot 3
    // and v2 in slot 4. A later header overwrites slots it shares. Slots past the visible rows may
    // be filled but are neither drawn nor hit.
    for (size_t k = 1; k < f.size() && r + (int)k - 1 < (int)s.voiceSlots.size(); ++k)
      s.voiceSlots[(size_t)r + k - 1] = f[k];
  }
  // In proportion to the first line: 45 of 90 possible starts on a bar of 200 gives 100. When
  // everything fits, the divisor would be zero or negative, so the thumb stays at the top.
  s.thumbOffset = total - s.visibleRows > 0 ? l.barLength * s.firstLine / (total - s.visibleRows) : 0;
  platTextureFree(s.textTexture);
  s.textTexture = platTextureFromPicture(s.textPicture);
}

// Later parts cover earlier ones: backdrop, bar, arrows, thumb, text, separators, exit, voice
// buttons.
void listDraw() {
  const BacklogList& s = gBacklogList;
  if (!s.open) return;
  const BacklogLayout l = backlogLayout();
  const int ox = gScreen.offsetX, oy = gScreen.offsetY;
  auto draw = [&](int x, int y, int texture) {
    if (texture >= 0) platDrawTexture(ox + x, oy + y, texture, true);
  };
  platSetBlendAlpha(255);
  draw(0, 0, s.backdropTexture);
  draw(l.barX, l.barY, part(kBar));
  int x, y, w, h;
  // In this type nothing is drawn for an idle arrow; the mark appears only over the one under the
  // pointer.
  if (gSystemDefinitions.backlogType == 1) {
    if (s.hover == 1 || s.hover == 2) {
      arrowRect(l, s.hover == 1, &x, &y, &w, &h);
      draw(x, y, s.arrowMark);
    }
  } else {
    arrowRect(l, true, &x, &y, &w, &h);
    draw(x, y, part(s.hover == 1 ? kUp2 : kUp1));
    arrowRect(l, false, &x, &y, &w, &h);
    draw(x, y, part(s.hover == 2 ? kDown2 : kDown1));
  }
  draw(l.barX + l.thumbX, l.barY + l.barStart + s.thumbOffset, part(kThumb));
  draw(l.areaX, l.areaY, s.textTexture);
  textureSize(part(kLine), &w, &h);
  for (int r = 0; r < (int)s.separators.size(); ++r)
    if (s.separators[(size_t)r]) draw(l.areaX, rowY(l, r) - h, part(kLine));
  const DefinedRect& e = gSystemDefinitions.backlogExit;
  draw(e.x1, e.y1, part(s.hover == 4 ? kExit2 : kExit1));
  for (int r = 0; r < s.visibleRows && r < (int)s.voiceSlots.size(); ++r)
    if (!s.voiceSlots[(size_t)r].empty()) draw(l.voiceX, rowY(l, r), part(s.hover == 10 + r ? kVoice2 : kVoice1));
}

void listHover() {
  if (!gBacklogList.open) return;
  // During a drag the hover code isn't updated, so the thumb follows even when the pointer leaves
  // the bar.
  if (gBacklogList.dragging) dragTo(gEngine.mouseY);
  else updateHover();
}

void listClick(int bits) {
  BacklogList& s = gBacklogList;
  if (!s.open) return;
  // The second button closes the list and wins when both bits are set.
  if (bits & 2) {
    listClose();
    return;
  }
  if (!(bits & 1)) return;
  // Hit-tests again so the click acts on the pointer's present place, not on the last hover
  // result. The arrows have no branch below because listHold scrolls them while the button is
  // down.
  updateHover();
  if (s.hover >= 10) {
    const std::string& voice = s.voiceSlots[(size_t)(s.hover - 10)];
    if (!voice.empty()) playVoice(voice);
  } else if (s.hover == 4) {
    listClose();
  } else if (s.hover == 3) {
    s.dragging = true;
    // Brings the thumb to the pointer at once, without waiting for the next move.
    dragTo(gEngine.mouseY);
  }
}

void listRelease(int bits) { gBacklogList.dragging = false; }

void listHold() {
  const BacklogList& s = gBacklogList;
  if (!s.open) return;
  if (s.hover == 1) scrollBy(1);
  else if (s.hover == 2) scrollBy(-1);
}

void listWheel() {
  // One line per call, however large the wheel delta is.
  if (!gBacklogList.open) return;
  if (gEngine.wheelDelta > 0) scrollBy(1);
  else if (gEngine.wheelDelta < 0) scrollBy(-1);
}

void listFrame() {
  // Each call with the first button down scrolls one more line while an arrow is hovered.
  if (gEngine.mouseButtons & 1) listHold();
}

static void freeListPictures() {
  BacklogList& s = gBacklogList;
  freeTexture(s.backdropTexture);
  freePicture(s.backdrop);
  freeTexture(s.textTexture);
  freePicture(s.textPicture);
  freeTexture(s.arrowMark);
}

void listClose() {
  if (!gBacklogList.open) return;
  playSystemSe(6);
  // The handles must be freed before the state is replaced, or they would be lost.
  freeListPictures();
  gBacklogList = BacklogList();
  gEngine.systemScreen = 0;
}

void closeBacklog() {
  if (gBacklogList.open) listClose();
  if (gSceneReplay.open) replayClose();
  // Clears a list or replay number left behind with neither open; the number of any other screen
  // stays.
  if (gEngine.systemScreen == 2 || gEngine.systemScreen == 3) gEngine.systemScreen = 0;
}

// Drops both screens silently: no sound is played, the scene behind the replay isn't put back, and
// systemScreen is left as it is.
void resetBacklogScreens() {
  freeListPictures();
  gBacklogList = BacklogList();
  platTextureFree(gSceneReplay.backLabel);
  gSceneReplay = SceneReplay();
  clearPageSnapshots();
}

// Appends to the caller's list without clearing it, using the rectangles updateHover tests. The
// bar offers none, as it is worked by dragging.
void listFocusRects(FocusRects& all) {
  const BacklogList& s = gBacklogList;
  if (!s.open) return;
  FocusRects out;
  const BacklogLayout l = backlogLayout();
  int x, y, w, h;
  arrowRect(l, true, &x, &y, &w, &h);
  out.push_back({x, y, x + w, y + h});
  arrowRect(l, false, &x, &y, &w, &h);
  out.push_back({x, y, x + w, y + h});
  textureSize(part(kVoice1), &w, &h);
  for (int r = 0; r < s.visibleRows && r < (int)s.voiceSlots.size(); ++r)
    if (!s.voiceSlots[r].empty()) out.push_back({l.voiceX, rowY(l, r), l.voiceX + w, rowY(l, r) + h});
  const DefinedRect& e = gSystemDefinitions.backlogExit;
  out.push_back({e.x1, e.y1, e.x2, e.y2});
  // Empty ones (a part the game lacks) are left out.
  for (const FocusRect& r : out)
    if (!r.empty()) all.push_back(r);
}
