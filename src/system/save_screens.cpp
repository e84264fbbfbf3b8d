/*
 * Runs the save and load screen, and the quick and automatic saves, on top of the slot files.
 * openSaveScreen fills gSaveScreen with pictures, labels and slot images; hovering and clicking
 * turn the pointer into a control code through hitCode, and saveScreenDraw paints from the same
 * state. The codes are 1..20 for tabs, 21..28 for buttons and 100 upwards for slots. Loading,
 * deleting and overwriting by a save or copy first leave the slot number in gSaveScreen and open a
 * panel; saveScreenConfirmed then does the work. Quick and automatic saves rotate the files of a
 * page of their own.
 */
#include "system/save_screens.h"

#include <algorithm>
#include <cstring>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "system/panels.h"
#include "system/system_definitions.h"
#include "text/string_drawing.h"

SaveScreen gSaveScreen;

namespace {

// Transitions of the screen and of a load: a 300 ms crossfade.
constexpr int kScreenTransition = 130;

int cfg(int n) { return gConfig.values[n]; }

struct Rect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool contains(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
};

// The button of a hover code (21..28) and whether the game has it.
bool buttonRect(int code, Rect* r) {
  // Index of the first of four configuration values x1, y1, x2, y2: code 23 takes the entry 148
  // and so the values 148 to 151.
  static const int first[] = {136, 132, 148, 152, 140, 144, 156, 160};  // 21 .. 28
  if (code < 21 || code > 28) return false;
  const int at = first[code - 21];
  *r = Rect{cfg(at), cfg(at + 1), cfg(at + 2), cfg(at + 3)};
  return code == 21 || code == 22 || r->x1 > 0;
}

Rect tabRect(int j) {
  Rect r;
  // With value 123 = 40 and value 125 = 60, tab 2 starts at x = 160. The separate y step allows a
  // row, a column or a slant.
  r.x1 = cfg(123) + j * cfg(125);
  r.y1 = cfg(124) + j * cfg(126);
  r.x2 = r.x1 + cfg(121);
  r.y2 = r.y1 + cfg(122);
  return r;
}

// Codes 1..20 are tabs and 21 starts the buttons, so more tabs would collide with them; later
// pages are reached with codes 23 and 24.
int tabCount() { return std::min(pageCount(), 20); }

// Slots count from 1, pages and positions from 0: with 10 slots a page, position 3 of page 2 is
// slot 24.
int slotAt(int page, int i) { return page * slotsPerPage() + i + 1; }

std::string settingsKey() { return userSettingsKey(); }

int freeTexture(int& texture) {
  platTextureFree(texture);
  texture = -1;
  return -1;
}

int quietTexture(const std::string& name) {
  if (!pictureExists(rewriteGraphicName(name))) return -1;
  int picture = loadPicture(name);
  return picture < 0 ? -1 : platTextureFromPicture(picture);
}

void releaseGraphics() {
  SaveScreen& s = gSaveScreen;
  for (int* t : {&s.base, &s.two, &s.on, &s.frame, &s.frameHover, &s.latestMark, &s.previewTexture}) freeTexture(*t);
  platPictureFree(s.preview);
  s.preview = -1;
  for (int i = 0; i < s.positions; ++i) {
    platPictureFree(s.slotPictures[i]);
    freeTexture(s.slotTextures[i]);
    s.slotPictures[i] = -1;
  }
  s.positions = 0;
}

void loadViewGraphics() {
  SaveScreen& s = gSaveScreen;
  for (int* t : {&s.base, &s.two, &s.on, &s.frame, &s.frameHover, &s.latestMark}) freeTexture(*t);
  const bool save = s.view == 1;
  s.base = quietTexture(save ? "sys_sv1" : "sys_ld1");
  s.two = quietTexture(save ? "sys_sv2" : "sys_ld2");
  s.on = quietTexture(save ? "sys_sv_on" : "sys_ld_on");
  s.frame = save ? -1 : quietTexture("sys_ld3");
  if (s.frame < 0) s.frame = quietTexture("sys_sv3");
  s.frameHover = save ? -1 : quietTexture("sys_ld4");
  if (s.frameHover < 0) s.frameHover = quietTexture("sys_sv4");
  s.latestMark = quietTexture("sys_sv_latest");
}

void makeImages() {
  SaveScreen& s = gSaveScreen;
  platPictureFree(s.preview);
  s.preview = slotThumbWidth() > 0 && slotThumbHeight() > 0 ? platPictureCreate(slotThumbWidth(), slotThumbHeight()) : -1;
  platPictureFill(s.preview, 0);
  for (int i = 0; i < s.positions; ++i) {
    platPictureFree(s.slotPictures[i]);
    freeTexture(s.slotTextures[i]);
  }
  s.positions = std::min(slotsPerPage(), kSlotCount);
  const int w = std::max(1, cfg(113)), h = std::max(1, cfg(114));
  for (int i = 0; i < s.positions; ++i) {
    s.slotPictures[i] = platPictureCreate(w, h);
    s.slotTextures[i] = -1;
  }
}

void refreshPreviewTexture() {
  SaveScreen& s = gSaveScreen;
  freeTexture(s.previewTexture);
  if (s.preview >= 0) s.previewTexture = platTextureFromPicture(s.preview);
}

void readLabels() {
  SaveScreen& s = gSaveScreen;
  for (int n = 1; n <= kSlotCount; ++n) {
    s.labels[n - 1] = n <= slotTotal() ? readSlotLabel(n) : std::string();
    // readSlotLabel gives "" for a missing file, and a slot beyond the total is not read at all;
    // both count as free, as does a label of "(null)".
    s.used[n - 1] = !s.labels[n - 1].empty() && s.labels[n - 1] != "(null)";
  }
  if (s.latest != 0 && !slotFileExists(s.latest)) s.latest = 0;
}

// A text drawn into a slot image: the configured size, else the standard font.
void drawSlotText(const std::string& text, int x, int y, int size, uint32_t colour, int picture) {
  if (text.empty()) return;
  if (size > 0) drawLargeString(text, x, y, size, colour, picture);
  else drawStringToPicture(text, x, y, colour, std::max(2, cfg(17)), picture);
}

void drawSlotImage(int i) {
  SaveScreen& s = gSaveScreen;
  const int picture = s.slotPictures[i];
  platPictureFill(picture, 0);
  // Leaves the texture at -1, so the early return below gives an empty slot no image.
  freeTexture(s.slotTextures[i]);
  const int n = slotAt(s.page, i);
  if (n > slotTotal() || !s.used[n - 1]) return;
  const std::string& label = s.labels[n - 1];
  const uint32_t colour = 0xFF000000u | ((uint32_t)sysVar(kSysTextColour) & 0xFFFFFF);
  const int ox = cfg(119), oy = cfg(120);
  // One non-zero coordinate is enough to count as configured, so the other may really be 0.
  // Otherwise date and time stand 21 and 42 pixels below the title's default place.
  const bool dateSet = cfg(165) != 0 || cfg(168) != 0, timeSet = cfg(166) != 0 || cfg(169) != 0;
  const bool titleSet = cfg(164) != 0 || cfg(167) != 0;
  drawSlotText(label.substr(0, 10), dateSet ? cfg(165) : ox, dateSet ? cfg(168) : oy + 21, cfg(171), colour, picture);
  if (label.size() > 11)
    drawSlotText(label.substr(11, 8), timeSet ? cfg(166) : ox, timeSet ? cfg(169) : oy + 42, cfg(172), colour, picture);
  const std::vector<std::string> lines = splitSaveTitle(label.size() > 20 ? label.substr(20) : std::string(), cfg(176));
  const int spacing = cfg(177) != 0 ? cfg(177) : 21;
  for (size_t k = 0; k < lines.size(); ++k)
    drawSlotText(lines[k], titleSet ? cfg(164) : ox, (titleSet ? cfg(167) : oy) + (int)k * spacing, cfg(170), colour,
                 picture);
  // Value 131 chooses the place of the thumbnail: non-zero puts it into the used slots, 0 leaves
  // it to the single preview in saveScreenDraw.
  if (cfg(131) != 0 && slotThumbWidth() > 0 && slotThumbHeight() > 0) {
    int thumb = platPictureCreate(slotThumbWidth(), slotThumbHeight());
    readSlotThumbnail(n, thumb);
    platPictureCopyRect(thumb, 0, 0, slotThumbWidth(), slotThumbHeight(), picture, cfg(129), cfg(130));
    platPictureFree(thumb);
  }
  s.slotTextures[i] = platTextureFromPicture(picture);
}

void showPage() {
  readLabels();
  for (int i = 0; i < gSaveScreen.positions; ++i) drawSlotImage(i);
}

// The hover code of the pointer: later tests win, as the screen draws its controls on top.
int hitCode(int mx, int my, int* hitPosition) {
  const SaveScreen& s = gSaveScreen;
  int code = 0;
  *hitPosition = -1;
  for (int i = 0; i < s.positions; ++i) {
    int x, y;
    slotPosition(i, &x, &y);
    if (!(mx >= x && mx < x + cfg(113) && my >= y && my < y + cfg(114))) continue;
    const int n = slotAt(s.page, i);
    if (n > slotTotal()) break;
    // In the load view an empty slot does not react, except in modes 4 and 5, where it can be the
    // target of a copy or move.
    if (s.view == 0 && !s.used[n - 1] && s.mode != 4 && s.mode != 5) break;
    code = 100 + i;
    *hitPosition = i;
    break;
  }
  for (int j = 0; j < tabCount(); ++j)
    if (tabRect(j).contains(mx, my)) code = j + 1;
  for (int c = 21; c <= 28; ++c) {
    Rect r;
    if (!buttonRect(c, &r) || !r.contains(mx, my)) continue;
    // The switch to the save view is dead in the state in which openSaveScreen refuses that view.
    if (c == 27 && sysVar(kSysSaveControl) != 0) continue;
    code = c;
  }
  return code;
}

void setMode(int mode) { gSaveScreen.mode = mode; }

// A copy that writes the target safely: the old target stays until the copy is whole.
void copySlotFile(int from, int to) {
  std::string bytes;
  if (platReadFile(saveFilePath(from), bytes) != 0 || platWriteFileAtomic(saveFilePath(to), bytes) != 0)
    reportScriptError("save: the slot could not be copied");
}

void moveSlotFile(int from, int to) {
  SaveScreen& s = gSaveScreen;
  if (s.used[to - 1] && slotFileExists(to)) {
    // Two used slots change places by three renames: target to the swap name, source to target,
    // swap name to source. When the second rename fails, the target gets its own name back.
    const std::string swap = saveFolder() + "\\save_swap.tmp";
    if (platRenameFile(saveFilePath(to), swap) == 0) {
      if (platRenameFile(saveFilePath(from), saveFilePath(to)) == 0) platRenameFile(swap, saveFilePath(from));
      else platRenameFile(swap, saveFilePath(to));
    }
    if (s.latest == from) setLatestSave(to, (to - 1) / slotsPerPage());
    else if (s.latest == to) setLatestSave(from, (from - 1) / slotsPerPage());
  } else {
    platRenameFile(saveFilePath(from), saveFilePath(to));
    if (s.latest == from) setLatestSave(to, (to - 1) / slotsPerPage());
  }
}

void clickSlot(int n) {
  // What a click does depends on the mode: 0 saves or loads, 1 deletes, 2 and 3 choose the source
  // of a copy or a move, 4 and 5 choose its target. Choosing a source adds 2 to the mode, so 2
  // leads to 4 and 3 to 5. Clicking the source again as target does nothing and keeps the mode.
  SaveScreen& s = gSaveScreen;
  const bool used = s.used[n - 1];
  switch (s.mode) {
    case 0:
      if (s.view == 1) {
        if (specialPage(s.page)) {
          openPanel(systemMessage(kMsgConfirmCantSave), 10);
        } else if (used) {
          s.clicked = n;
          openPanel(systemMessage(kMsgConfirmOverSave), 4);
        } else if (saveGame(n) == 0) {
          showPage();
        }
      } else {
        s.clicked = n;
        openPanel(systemMessage(kMsgConfirmLoad), 7);
      }
      break;
    case 1:
      if (used) {
        s.clicked = n;
        openPanel(systemMessage(kMsgConfirmDelete), 5);
      }
      break;
    case 2:
    case 3:
      if (used) {
        s.source = n;
        setMode(s.mode + 2);
      } else {
        setMode(0);
      }
      break;
    case 4:
      if (n == s.source) break;
      if (used) {
        s.clicked = n;
        openPanel(systemMessage(kMsgConfirmOverCopy), 9);
      } else {
        copySlotFile(s.source, n);
        showPage();
        setMode(0);
      }
      break;
    case 5:
      if (n == s.source) break;
      moveSlotFile(s.source, n);
      setMode(0);
      showPage();
      break;
    default: break;
  }
}

void switchView(int view) {
  SaveScreen& s = gSaveScreen;
  setMode(0);
  if (s.view == view) return;
  s.view = view;
  loadViewGraphics();
  showPage();
}

void closeScreen(bool withTransition) {
  playSystemSe(6);
  releaseGraphics();
  // Drops the capture made on opening, so a save made after closing takes its own.
  setSaveCapture(-1);
  gSaveScreen.open = false;
  gSaveScreen.hover = 0;
  gEngine.systemScreen = 0;
  if (withTransition) beginTransition(kScreenTransition);
}

// The ten-slot rotation of a special page: slot f gets free for the newest save, the others move
// one up; with fewer than ten slots a page turns over its own slots only.
int rotateAndSave(int page) {
  const int f = slotAt(page, 0);
  const int count = std::min({10, slotsPerPage(), slotTotal() - f + 1});
  // saveGame refuses under the same conditions on the script and play mode; testing them first
  // keeps the files from being shifted for a save that then does not happen.
  if (count < 1 || gEngine.objectScriptState != 0 || sysVar(kSysPlayMode) != 1) return 1;
  int free = f;
  while (free < f + count && slotFileExists(free)) ++free;
  if (free == f + count) {
    free = f + count - 1;
    platDeleteFile(saveFilePath(free));
  }
  // Works from the gap downwards, so each rename lands on a free name. With f = 91 and the gap at
  // 93, slot 92 becomes 93, 91 becomes 92, and 91 is free for the new save.
  for (int k = free; k > f; --k) platRenameFile(saveFilePath(k - 1), saveFilePath(k));
  setSaveCapture(captureScreenPicture());
  int result = saveGame(f);
  setSaveCapture(-1);
  return result;
}

// Draws a control's rectangle from the "on" picture, or from the "2" picture at an alpha.
void drawHighlight(const Rect& r, int alpha) {
  const SaveScreen& s = gSaveScreen;
  const int ox = gScreen.offsetX, oy = gScreen.offsetY;
  const int w = r.x2 - r.x1, h = r.y2 - r.y1;
  if (w <= 0 || h <= 0) return;
  if (s.on >= 0) {
    platDrawSub(ox + r.x1, oy + r.y1, r.x1, r.y1, w, h, s.on, true);
  } else if (s.two >= 0) {
    platSetBlendAlpha(alpha);
    platDrawSub(ox + r.x1, oy + r.y1, r.x1, r.y1, w, h, s.two, true);
    platSetBlendAlpha(255);
  }
}

void drawFromTwo(const Rect& r) {
  const int ox = gScreen.offsetX, oy = gScreen.offsetY;
  if (r.x2 > r.x1 && r.y2 > r.y1)
    platDrawSub(ox + r.x1, oy + r.y1, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, gSaveScreen.two, true);
}

}  // namespace

int slotsPerPage() {
  const int columns = cfg(178) > 0 ? cfg(178) : 2, rows = cfg(179) > 0 ? cfg(179) : 5;
  return columns * rows;
}

int pageCount() { return cfg(180) > 0 ? cfg(180) : 10; }

int slotTotal() { return std::min(kSlotCount, pageCount() * slotsPerPage()); }

// The configuration counts pages from 1, and a value below 1 means none. With 10 pages of 10
// slots, 10 gives page 9, whose first slot is 91; 11 would start at slot 101, past the total, and
// gives -1.
int quickSavePage() { return cfg(182) >= 1 && slotAt(cfg(182) - 1, 0) <= slotTotal() ? cfg(182) - 1 : -1; }
int autoSavePage() { return cfg(181) >= 1 && slotAt(cfg(181) - 1, 0) <= slotTotal() ? cfg(181) - 1 : -1; }

bool specialPage(int page) { return page >= 0 && (page == quickSavePage() || page == autoSavePage()); }

void slotPosition(int i, int* x, int* y) {
  const int columns = cfg(178) > 0 ? cfg(178) : 2, rows = cfg(179) > 0 ? cfg(179) : 5;
  // Non-zero fills each column downwards before the next, 0 fills row by row. With 2 columns and 5
  // rows, position 7 is column 1, row 2 in the first case and column 1, row 3 in the second.
  if (cfg(175) != 0) {
    *x = cfg(115) + (i / rows) * cfg(117);
    *y = cfg(116) + (i % rows) * cfg(118);
  } else {
    *x = cfg(115) + (i % columns) * cfg(117);
    *y = cfg(116) + (i / columns) * cfg(118);
  }
}

std::string readSlotLabel(int n) {
  std::string bytes;
  if (n < 1 || n > kSlotCount || platReadFilePart(saveFilePath(n), 0, kSlotLabelBytes, bytes) != 0)
    return std::string();
  if (bytes.size() < 3) return std::string();
  const size_t limit = bytes.size();
  const char* start = bytes.data() + 2;
  // The 256 bytes read begin with the two-byte backlog count. strnlen ends a label that has no
  // zero byte after the remaining 254 instead of running past the buffer.
  return std::string(start, strnlen(start, limit - 2));
}

void readSlotThumbnail(int n, int picture) {
  int w = 0, h = 0;
  if (platPictureSize(picture, &w, &h) != 0) return;
  // Blanked before the file is tried, so a missing or short one does not leave the previous slot's
  // thumbnail in the picture.
  platPictureFill(picture, 0);
  std::string bytes;
  const size_t size = (size_t)w * h * 4;
  if (n < 1 || n > kSlotCount || w != slotThumbWidth() || h != slotThumbHeight()) return;
  if (platReadFilePart(saveFilePath(n), kSlotHeaderSize, size, bytes) != 0 || bytes.size() < size) return;
  uint8_t* p = platPicturePixels(picture);
  if (!p || platPictureDepth(picture) != 32) return;
  std::memcpy(p, bytes.data(), size);
  // Sets the alpha byte of each BGRA pixel (bytes 3, 7, 11 and so on) to 255, whatever the file
  // holds, so the thumbnail is opaque.
  for (size_t i = 3; i < size; i += 4) p[i] = 255;
}

std::vector<std::string> splitSaveTitle(const std::string& title, int wrap) {
  std::vector<std::string> lines;
  std::string rest = title;
  // Whether byte k of the rest starts a character (walking from its start).
  auto boundary = [&](size_t k) {
    // Walks from the start because a trailing Shift-JIS byte can have the value of a lead byte;
    // looking at byte k alone would not tell.
    size_t at = 0;
    while (at < k) at += platSjisLeadByte((unsigned char)rest[at]) && at + 1 < rest.size() ? 2 : 1;
    return at == k;
  };
  while (!rest.empty() && lines.size() < 10) {
    size_t marker = rest.find("\\N");
    size_t cut = std::string::npos;
    if (wrap > 0 && rest.size() > (size_t)wrap) {
      const size_t w = (size_t)wrap;
      // w bytes when a double-byte character begins after them, else w - 1; never inside a
      // character.
      if (boundary(w) && platSjisLeadByte((unsigned char)rest[w])) cut = w;
      else if (w > 1 && boundary(w - 1)) cut = w - 1;
      else cut = w;
    }
    // A marker at or before the wrap point ends the line and is itself dropped. With wrap 4,
    // "ab\Ncd" has its marker at 2 and a cut at 3, and gives "ab" and "cd"; "abcdef" has no marker
    // and gives "abc" and "def". With wrap 0 only markers split.
    if (marker != std::string::npos && (cut == std::string::npos || marker <= cut)) {
      lines.push_back(rest.substr(0, marker));
      rest = rest.substr(marker + 2);
      continue;
    }
    if (cut == std::string::npos) {
      lines.push_back(rest);
      break;
    }
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
  }
  return lines;
}

int openSaveScreen(int view, bool quiet) {
  SaveScreen& s = gSaveScreen;
  if (view == 1 && sysVar(kSysSaveControl) != 0) return 1;
  if (gEngine.systemScreen > 1) return 1;
  if (fullScreenStillShown() || fullScreenMovieHeld()) return 1;
  playSystemSe(5);
  // Taken while the game is still on the screen, so thumbnails of saves made here show the game
  // and not this screen.
  setSaveCapture(captureScreenPicture());
  const std::string key = settingsKey(), section = gConfig.registrySection;
  s.latest = platSettingsGetInt(key, section, "LATEST_SAVE", 0);
  if (s.latest < 0 || s.latest > kSlotCount) s.latest = 0;
  // Read from the settings once; later openings use the pages that tab clicks left here.
  if (!s.pagesRemembered) {
    s.lastSavePage = s.lastLoadPage = std::max(0, platSettingsGetInt(key, section, "LATEST_SAVE_PAGE", 0));
    s.pagesRemembered = true;
  }
  gEngine.systemScreen = 5;
  if (!quiet) beginTransition(kScreenTransition);
  s.view = view == 1 ? 1 : 0;
  s.open = true;
  s.hover = 0;
  loadViewGraphics();
  makeImages();
  refreshPreviewTexture();
  readLabels();
  s.page = std::min(s.view == 1 ? s.lastSavePage : s.lastLoadPage, pageCount() - 1);
  setMode(0);
  showPage();
  return 0;
}

void saveScreenHover() {
  SaveScreen& s = gSaveScreen;
  if (!s.open) return;
  int position = -1;
  const int code = hitCode(gEngine.mouseX, gEngine.mouseY, &position);
  // The picture is refilled on each call, the texture only when the code changes, so moving within
  // one slot builds no new texture.
  if (position >= 0) readSlotThumbnail(slotAt(s.page, position), s.preview);
  else platPictureFill(s.preview, 0);
  if (code != s.hover) {
    refreshPreviewTexture();
    if (code != 0) playSystemSe(4);
  }
  s.hover = code;
}

void saveScreenClick(int bits) {
  SaveScreen& s = gSaveScreen;
  if (!s.open) return;
  // Bit 2 steps back: first out of a mode, only then out of the screen. It wins when both bits are
  // set.
  if (bits & 2) {
    if (s.mode != 0) setMode(0);
    else closeScreen(true);
    return;
  }
  if (!(bits & 1)) return;
  int position = -1;
  const int code = hitCode(gEngine.mouseX, gEngine.mouseY, &position);
  if (code >= 1 && code <= 20) {
    s.page = code - 1;
    s.lastLoadPage = s.page;
    // The save view should not reopen on a page where saving by hand is refused, so only the load
    // view remembers special pages.
    if (!specialPage(s.page)) s.lastSavePage = s.page;
    showPage();
  } else if (code == 21) {
    setMode(1);
  } else if (code == 25) {
    setMode(2);
  } else if (code == 26) {
    setMode(3);
  } else if (code == 22) {
    closeScreen(true);
  } else if (code == 23 || code == 24) {
    // Adding the page count less 1 steps back without going negative: with 10 pages, page 0 leads
    // to page 9.
    s.page = (s.page + (code == 23 ? pageCount() - 1 : 1)) % pageCount();
    showPage();
  } else if (code == 27 || code == 28) {
    switchView(code == 27 ? 1 : 0);
  } else if (code >= 100 && position >= 0) {
    clickSlot(slotAt(s.page, position));
  }
}

void saveScreenConfirmed(int kind) {
  SaveScreen& s = gSaveScreen;
  // clickSlot left this number, and for a copy the source too, before it opened the panel; kind is
  // the number it gave to openPanel. The screen may be closed by now, so the redraws below ask for
  // s.open.
  const int n = s.clicked;
  if (n >= 1 && n <= slotTotal()) {
    switch (kind) {
      case 4:
        if (saveGame(n) == 0 && s.open) showPage();
        break;
      case 5:
        platDeleteFile(saveFilePath(n));
        s.used[n - 1] = false;
        s.labels[n - 1].clear();
        if (s.latest == n) setLatestSave(0, 0);
        if (s.open) showPage();
        break;
      case 7:
        // A load that is refused leaves the screen open; one that succeeds closes it without
        // starting the screen's own transition.
        if (loadGame(n) == 0 && s.open) closeScreen(false);
        break;
      case 9:
        copySlotFile(s.source, n);
        if (s.open) showPage();
        break;
      default: break;
    }
  }
  setMode(0);
}

void saveScreenDraw() {
  const SaveScreen& s = gSaveScreen;
  if (!s.open) return;
  const int ox = gScreen.offsetX, oy = gScreen.offsetY;
  platSetBlendAlpha(255);
  // 1, 2: the base and the current page's tab.
  platDrawTexture(ox, oy, s.base, true);
  if (s.page < tabCount()) drawFromTwo(tabRect(s.page));
  // 3: the slots.
  for (int i = 0; i < s.positions; ++i) {
    const int n = slotAt(s.page, i);
    if (n > slotTotal()) break;
    int x, y;
    slotPosition(i, &x, &y);
    const int frame = s.hover == 100 + i && s.frameHover >= 0 ? s.frameHover : s.frame;
    platDrawTexture(ox + x, oy + y, frame, true);
    if (s.used[n - 1]) platDrawTexture(ox + x, oy + y, s.slotTextures[i], true);
    if (n == s.latest) platDrawTexture(ox + x + cfg(173), oy + y + cfg(174), s.latestMark, true);
  }
  // 4: the button under the pointer.
  Rect r;
  if (s.hover >= 21 && s.hover <= 28 && buttonRect(s.hover, &r)) drawHighlight(r, 200);
  // 5: the current view's switch button, pressed.
  if (s.mode == 0 && buttonRect(s.view == 1 ? 27 : 28, &r)) drawFromTwo(r);
  // 6: the preview.
  if (cfg(131) == 0) platDrawTexture(ox + cfg(129), oy + cfg(130), s.previewTexture, true);
  // 7: the tab under the pointer.
  if (s.hover >= 1 && s.hover <= 20 && s.hover - 1 != s.page) drawFromTwo(tabRect(s.hover - 1));
  // 8: the mode mark; the blinking ones show while bit 3 of the frame counter is set.
  const bool blinkOn = (gEngine.frameCounter & 8) != 0;
  const DefinedRect& d = gSystemDefinitions.saveDeleteRect;
  if (s.mode == 1) {
    // A rectangle from the system definitions takes the place of button 21 and is lit steadily,
    // while the button blinks.
    if (d.x2 > d.x1 && d.y2 > d.y1) drawHighlight(Rect{d.x1, d.y1, d.x2, d.y2}, 150);
    else if (blinkOn && buttonRect(21, &r)) drawHighlight(r, 150);
  } else if ((s.mode == 2 || (s.mode == 4 && blinkOn)) && buttonRect(25, &r)) {
    // Steady while the source is being chosen, blinking while the target is awaited; the move
    // button below does the same.
    drawHighlight(r, 150);
  } else if ((s.mode == 3 || (s.mode == 5 && blinkOn)) && buttonRect(26, &r)) {
    drawHighlight(r, 150);
  }
}

void closeSaveScreen() {
  if (gSaveScreen.open) closeScreen(false);
}

int quickSave() {
  if (sysVar(kSysSaveControl) != 0 || gSaveScreen.quickSaveLock || quickSavePage() < 0) return 1;
  return rotateAndSave(quickSavePage());
}

int quickLoad() {
  if (quickSavePage() < 0) return 1;
  // rotateAndSave puts the newest save into the first slot of its page, so that is the one to
  // load.
  return loadGame(slotAt(quickSavePage(), 0));
}

void autoSave() {
  if (sysVar(kSysPlayMode) == 0 || sysVar(kSysSaveControl) > 0 || autoSavePage() < 0) return;
  // Straight after a load the rotation would store the game just loaded once more and, on a full
  // page, delete the oldest save for it.
  if (loadInProgress() || justLoaded()) return;
  rotateAndSave(autoSavePage());
}

void setQuickSaveLock(bool locked) { gSaveScreen.quickSaveLock = locked; }

void noteSlotSaved(int n, const std::string& label) {
  if (n < 1 || n > kSlotCount) return;
  gSaveScreen.labels[n - 1] = label;
  gSaveScreen.used[n - 1] = true;
}

void setLatestSave(int n, int page) {
  gSaveScreen.latest = n;
  const std::string key = settingsKey(), section = gConfig.registrySection;
  platSettingsSetInt(key, section, "LATEST_SAVE", n);
  // Clearing the mark with 0 leaves the stored page alone, so the screen still opens there in the
  // next run.
  if (n != 0) platSettingsSetInt(key, section, "LATEST_SAVE_PAGE", page);
}

void resetSaveScreen() {
  // Must come first: a fresh SaveScreen forgets the handles, and nothing could free them
  // afterwards.
  releaseGraphics();
  gSaveScreen = SaveScreen();
  resetSaveData();
}

void saveScreenFocusRects(FocusRects& out) {
  const SaveScreen& s = gSaveScreen;
  if (!s.open) return;
  // Each control the pointer would find at its centre (a later one drawn over it wins there).
  auto add = [&](const Rect& r, int code) {
    int position = -1;
    // A slot past the total, or an empty one that cannot be clicked, gets another code from
    // hitCode and is left out, so the list follows the view and mode of the moment.
    if (r.x2 > r.x1 && r.y2 > r.y1 && hitCode((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, &position) == code)
      out.push_back({r.x1, r.y1, r.x2, r.y2});
  };
  for (int j = 0; j < tabCount(); ++j) add(tabRect(j), j + 1);
  for (int i = 0; i < s.positions; ++i) {
    int x, y;
    slotPosition(i, &x, &y);
    add(Rect{x, y, x + cfg(113), y + cfg(114)}, 100 + i);
  }
  for (int c = 21; c <= 28; ++c) {
    Rect r;
    if (buttonRect(c, &r)) add(r, c);
  }
}
