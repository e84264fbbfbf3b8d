// The manpu slots' lifecycle: reading a definition into a slot, its frames, stopping it, and
// what a saved game keeps of it.
#include "graphics/objects.h"

#include <algorithm>
#include <cstdio>

#include "archive/resource_lookup.h"
#include "base/engine_state.h"
#include "base/field_rules.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "graphics/manpu_compiler.h"
#include "graphics/manpu_internal.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"

// Turns definition lines into the state of a slot and undoes it again. startManpu finds the label,
// reads options, frames, tables and sounds straight into the slot, compiles the other lines and
// marks the slot running; the machine then steps it and the drawing reads it. stopManpu puts
// everything back to the defaults. The slots share one script hold, gEngine.objectScriptState, and
// one shake, so a slot's holds and jitter flags record which of them it may release.
ManpuSlot gManpus[kManpuSlotCount];

namespace {

std::vector<std::string> gDefinitions;
uint32_t gChanges = 0;

bool validManpuSlot(int slot) { return slot >= 0 && slot < kManpuSlotCount; }

// The line ":" + name, or ":$" + name while skipping (when it exists); -1 when there is none.
int definitionStart(const std::string& upperName) {
  bool skipping = gEngine.skipMode != 0 || gEngine.skipRequest != 0 || settingVar(kSetShortEffects) != 0;
  int plain = -1, skipped = -1;
  for (size_t i = 0; i < gDefinitions.size(); ++i) {
    const std::string& l = gDefinitions[i];
    if (l.empty() || l[0] != ':') continue;
    std::string label = trimBlanks(l.substr(1));
    if (plain < 0 && sameTextIgnoringCase(label, upperName)) plain = (int)i;
    if (skipped < 0 && label.size() > 1 && label[0] == '$' && sameTextIgnoringCase(label.substr(1), upperName))
      skipped = (int)i;
  }
  return skipping && skipped >= 0 ? skipped : plain;
}

// Pictures and textures are plain integer handles, so clearing or assigning the vector frees
// nothing: each frame must be released first. loadedFrame indexes this list and has to go back to
// 0 with it.
void releaseFrames(ManpuSlot& m) {
  for (ManpuFrame& f : m.frames) releaseManpuFrame(f);
  m.frames.clear();
  m.loadedFrame = 0;
}

// Frames, registers, sub-pictures and tables back to their defaults; the program, the options
// and the names stay.
void resetRegisters(ManpuSlot& m) {
  // Runs only for a GRA line that follows a TYPE line. It also empties the tables, so TABLE lines
  // have to come after that GRA line to survive.
  releaseFrames(m);
  ManpuSlot fresh;
  m.frame = fresh.frame;
  m.x = m.y = 0;
  m.opacity = fresh.opacity;
  m.turn = m.turnY = m.turnX = 0;
  m.zoom = fresh.zoom;
  m.distance = fresh.distance;
  m.wait = 0;
  m.defaultWait = fresh.defaultWait;
  for (int& r : m.registers) r = 0;
  for (ManpuSubPicture& s : m.subs) s = ManpuSubPicture();
  for (ManpuTable& t : m.tables) t = ManpuTable();
}

// The anchor a definition without ABS, FACE or TOP takes: the centre of the slot's sprite,
// (0, 0) when the slot shows none. kind 1: FACE (the centre of the first part, else as TOP);
// kind 2: TOP (the top centre of the body).
void anchorOfSprite(int slot, int kind, int* x, int* y) {
  *x = *y = 0;
  const SpriteLayer& l = gSpriteLayer;
  const SpriteRecord& r = l.records[slot];
  bool shown = r.images > 0 && (l.count == -1 || slot < l.count);
  if (!shown) return;
  // The offsets are stored in 1/256 of a pixel: 512 gives 2.
  int ox = sysVar(kSysSpriteOffsetX + slot) / 256, oy = sysVar(kSysSpriteOffsetY + slot) / 256;
  if (l.count == -1) ox = oy = 0;  // characters have no slide offsets
  if (kind == 1 && r.images > 1 && r.entries[1] >= 0) {
    const SpriteImage& p = r.image[1];
    *x = r.left + p.x + p.width / 2 + ox;
    *y = r.top + p.y + p.height / 2 + oy;
    return;
  }
  if (kind == 0) {
    *x = r.centreX + ox;
    *y = r.centreY + oy;
    return;
  }
  *x = r.left + r.halfWidth + ox;
  *y = r.top + oy;
}

void addFrame(ManpuSlot& m, const std::string& name, int cell, int columns, int rows, bool onDemand) {
  if ((int)m.frames.size() >= kManpuFrameLimit) return;
  ManpuFrame f;
  f.name = upperCaseText(trimBlanks(name));
  f.cell = cell;
  f.columns = columns;
  f.rows = rows;
  // An on-demand frame keeps only its name and cell here; loadShownManpuFrames decodes it when the
  // slot shows it.
  if (!onDemand) decodeManpuFrame(f);
  m.frames.push_back(f);
}

// "GRA_C:", "GRA_S:" and "GRA:". The frames replace the slot's frames.
void readFrames(ManpuSlot& m, const std::string& key, const std::string& line, bool onDemand) {
  if (key == "GRA_S") {
    int columns = fieldNumber(line, 2), rows = fieldNumber(line, 3);
    // Returns before releaseFrames, so a line without cells leaves the slot's present frames in
    // place.
    if (columns <= 0 || rows <= 0) return;  // no cells: the line is left out
    columns = std::min(columns, kManpuFrameLimit);
    rows = std::min(rows, kManpuFrameLimit);
    releaseFrames(m);
    m.onDemand = onDemand;
    std::string name = fieldText(line, 1);
    // Cells are numbered row by row, and each becomes a frame with a picture of its own: 4 columns
    // and 2 rows give cells 0..7, shown as frames 1..8.
    for (int c = 0; c < columns * rows && c < kManpuFrameLimit; ++c) addFrame(m, name, c, columns, rows, onDemand);
    return;
  }
  releaseFrames(m);
  m.onDemand = onDemand;
  if (key == "GRA_C") {
    std::string name = trimBlanks(fieldText(line, 1));
    int n = std::min(fieldNumber(line, 2), kManpuFrameLimit);
    // The count sets the number of digits for the whole series: 9 frames are name1..name9, 12 are
    // name01..name12. A count of 0 or less gives no frames.
    const char* format = n <= 9 ? "%d" : n <= 99 ? "%02d" : "%03d";
    for (int k = 1; k <= n; ++k) {
      char number[8];
      std::snprintf(number, sizeof number, format, k);
      addFrame(m, name + number, -1, 1, 1, onDemand);
    }
    return;
  }
  for (int k = 1; k <= kManpuFrameLimit; ++k) {
    std::string field = fieldTextOrEnd(line, k);
    // The first blank field ends the list, so names after a gap are not read.
    if (field == kEndOfList || trimBlanks(field).empty()) break;
    addFrame(m, field, -1, 1, 1, onDemand);
  }
}

// "TABLE" d, then "R" (back and forth without repeating the ends) or "S" (stops on its last value).
void readTable(ManpuSlot& m, const std::string& key, const std::string& line) {
  if (key.size() < 6 || key[5] < '0' || key[5] > '9') return;
  ManpuTable& t = m.tables[key[5] - '0'];
  std::string flags = key.substr(6);
  t = ManpuTable();
  for (int k = 1; t.length < kManpuTableLimit; ++k) {
    std::string field = fieldTextOrEnd(line, k);
    if (field == kEndOfList) break;
    t.values[t.length++] = numberOf(field);
  }
  // Appends the inner values backwards: 1, 2, 3, 4 becomes 1, 2, 3, 4, 3, 2, and the wrap to the
  // start supplies the next 1. The start index is taken once, before the length grows.
  if (flags.find('R') != std::string::npos) {
    for (int k = t.length - 2; k >= 1 && t.length < kManpuTableLimit; --k) t.values[t.length++] = t.values[k];
  }
  // Comes after the R step so that the restart is the last value of the extended table. 5, 6, 7
  // with S reads 5, 6, 7, 7, 7; an empty table keeps restart 0.
  if (flags.find('S') != std::string::npos) t.restart = std::max(t.length - 1, 0);
}

// Lives for the reading of one definition. cont and offMem act on the GRA lines below the TYPE
// line, so TYPE must come first for them; back, corner, devote and click are applied after the
// last line.
struct Options {
  bool type = false, back = false, corner = false, devote = false, click = false, cont = false, offMem = false;
};

void readType(int slot, ManpuSlot& m, const std::string& line, Options& o) {
  o.type = true;
  for (int k = 1; k <= 3; ++k) {
    std::string opt = upperCaseText(trimBlanks(fieldText(line, k)));
    // The anchor options write to the slot at once, over the default anchor startManpu has set;
    // the last one named wins.
    if (opt == "ABS") m.anchorX = m.anchorY = 0;
    else if (opt == "ABS2") o.corner = true;
    else if (opt == "FACE") anchorOfSprite(slot, 1, &m.anchorX, &m.anchorY);
    else if (opt == "TOP") anchorOfSprite(slot, 2, &m.anchorX, &m.anchorY);
    else if (opt == "BACK") o.back = true;
    else if (opt == "DEVOTE") o.devote = true;
    else if (opt == "CLICK") o.click = true;
    else if (opt == "CONT") o.cont = true;
    else if (opt == "OFF_MEM") o.offMem = true;
  }
}

void readSounds(ManpuSlot& m, const std::string& line) {
  for (std::string& s : m.sounds) s.clear();
  m.soundCount = 0;
  for (int k = 1; k <= kManpuSoundLimit; ++k) {
    std::string field = fieldTextOrEnd(line, k);
    if (field == kEndOfList) break;
    // A blank field still takes a number, so the sounds after it keep theirs; the machine skips an
    // empty name.
    m.sounds[m.soundCount++] = trimBlanks(field);
  }
}

}  // namespace

void noteManpuChange() { ++gChanges; }
uint32_t manpuChangeCount() { return gChanges; }

void stopManpuJitter() {
  // A total of 0 marks the endless shake that the jitter instruction starts; a kind 4 shake with a
  // duration is left running.
  if (gShake.kind == 4 && gShake.total == 0) gShake.kind = 0;
}

void setManpuDefinitions(const std::vector<std::string>& lines) { gDefinitions = lines; }

void decodeManpuFrame(ManpuFrame& f) {
  releaseManpuFrame(f);
  if (f.name.empty()) return;
  int picture = readPicture(f.name);
  if (picture < 0) return;
  if (f.cell >= 0) {
    int w = 0, h = 0;
    // Whole-number division drops leftover pixels at the right and bottom. In a 400 x 200 picture
    // cut 4 x 2, cell 5 is column 1, row 1, copied from (100, 100). Cells that would be 0 pixels
    // wide or high leave the frame empty.
    platPictureSize(picture, &w, &h);
    int cw = w / f.columns, ch = h / f.rows;
    int cell = cw > 0 && ch > 0 ? platPictureCreate(cw, ch) : -1;
    if (cell >= 0)
      platPictureCopyRect(picture, (f.cell % f.columns) * cw, (f.cell / f.columns) * ch, cw, ch, cell, 0, 0);
    // The full picture is freed even when the cell could not be made, so the frame owns just the
    // cell.
    platPictureFree(picture);
    picture = cell;
    if (picture < 0) return;
  }
  f.picture = picture;
  f.texture = platTextureFromPicture(picture);
  platPictureSize(picture, &f.width, &f.height);
}

void releaseManpuFrame(ManpuFrame& f) {
  platTextureFree(f.texture);
  platPictureFree(f.picture);
  // Width and height stay, because manpuShownFrame needs them to tell the back side while the
  // frame is not loaded.
  f.texture = f.picture = -1;
}

void loadShownManpuFrames() {
  for (ManpuSlot& m : gManpus) {
    if (m.state == 0 || !m.onDemand) continue;
    int shown = manpuShownFrame(m);
    if (shown == m.loadedFrame) continue;
    if (m.loadedFrame >= 1 && m.loadedFrame <= (int)m.frames.size()) releaseManpuFrame(m.frames[m.loadedFrame - 1]);
    m.loadedFrame = 0;
    if (shown < 1 || shown > (int)m.frames.size()) continue;
    decodeManpuFrame(m.frames[shown - 1]);
    // Set even when the picture was missing, so that it is not looked up again on every step.
    m.loadedFrame = shown;
    noteManpuChange();
    // The back side is known only once the frame's size is: look again with it.
    int again = manpuShownFrame(m);
    // Before its first decoding a frame measures 0 x 0 and never counts as mirrored. Once the size
    // is known, frame 3 may turn out to show frame 4, which then replaces it.
    if (again != shown && again >= 1 && again <= (int)m.frames.size()) {
      releaseManpuFrame(m.frames[shown - 1]);
      decodeManpuFrame(m.frames[again - 1]);
      m.loadedFrame = again;
    }
  }
}

void startManpu(const std::string& rawName, int slot, bool catchUp) {
  if (!validManpuSlot(slot)) return;
  ManpuSlot& m = gManpus[slot];
  std::string name = upperCaseText(trimBlanks(rawName));
  if (name.empty()) {
    if (m.state != 0) stopManpu(slot);
    return;
  }
  // A CONT manpu does not change m.name, so starting the same one again restarts it.
  if (sameTextIgnoringCase(name, m.name)) return;
  int start = definitionStart(name);
  if (start < 0) return;

  // A new program, from its first instruction.
  m.pc = 0;
  // Only the program's own state is cleared here. Registers and frames carry over from the
  // previous manpu unless the lines below replace them.
  m.codeLength = 0;
  m.chain.clear();
  m.loopCount[0] = m.loopCount[1] = 0;
  m.loopStart[0] = m.loopStart[1] = 0;
  m.wait = 0;
  // The old program can no longer let the script go once its code is replaced, so its hold ends
  // here; DEVOTE or CLICK takes a new one below.
  if (m.holds) {
    m.holds = false;
    gEngine.objectScriptState = 0;
  }
  m.layer = 1;
  anchorOfSprite(slot, 0, &m.anchorX, &m.anchorY);

  Options o;
  ManpuCode code;
  for (size_t i = start + 1; i < gDefinitions.size(); ++i) {
    std::string line = trimBlanks(gDefinitions[i]);
    if (!line.empty() && line[0] == ':') break;
    if (line.empty() || sameTextIgnoringCase(line, "@END")) continue;
    if (line[0] == '#') {
      compileManpuLine(line, code);
      continue;
    }
    std::string key = upperCaseText(trimBlanks(fieldText(line, 0)));
    if (key == "GRA_C" || key == "GRA_S" || key == "GRA") {
      if (o.cont) continue;  // CONT keeps the frames it runs on
      if (o.type) resetRegisters(m);
      readFrames(m, key, line, o.offMem);
    } else if (key == "TYPE") {
      readType(slot, m, line, o);
    } else if (key == "SE") {
      readSounds(m, line);
    } else if (key.compare(0, 5, "TABLE") == 0) {
      readTable(m, key, line);
    } else if (key == "CHAIN") {
      m.chain = upperCaseText(trimBlanks(fieldText(line, 1)));
    } else {
      compileManpuLine(line, code);
    }
  }
  endManpuCode(code);
  // The slot's code array must be at least as large as ManpuCode::bytes; both hold 1000 bytes.
  std::copy(code.bytes, code.bytes + code.length, m.code);
  m.codeLength = code.length;
  if (o.back) m.layer = 0;
  m.corner = o.corner;
  if (!o.cont) m.name = name;
  m.lastStarted = name;
  m.state = 1;
  if (o.devote || o.click) {
    // CLICK wins when both options are given.
    gEngine.objectScriptState = o.click ? 2 : 1;
    gEngine.scriptYield = 1;
    m.holds = true;
  }
  noteManpuChange();
  if (catchUp && gEngine.objectScriptState != 0) {
    // Waits are not counted here: instructions run back to back. The test is on the shared hold,
    // not on m.holds, and the limit of 1000 ends a program that loops without letting go.
    for (int k = 0; k < 1000 && gEngine.objectScriptState != 0 && m.state == 1; ++k) runManpuInstruction(slot);
  }
  loadShownManpuFrames();
}

void stopManpu(int slot) {
  if (slot == -1) {
    for (int i = 0; i < kManpuSlotCount; ++i) stopManpu(i);
    return;
  }
  if (!validManpuSlot(slot)) return;
  ManpuSlot& m = gManpus[slot];
  // A slot already at rest returns early and does not count as a change.
  if (m.state == 0 && m.frames.empty() && m.name.empty() && m.lastStarted.empty() && !m.holds && !m.jitter) return;
  // Must precede the assignment of a fresh slot below, which would lose the frames' handles.
  releaseFrames(m);
  if (m.holds) gEngine.objectScriptState = 0;
  if (m.jitter) stopManpuJitter();
  m = ManpuSlot();
  noteManpuChange();
}

void clearObjects() { stopManpu(-1); }

void remakeManpuTextures(int slot) {
  for (int i = 0; i < kManpuSlotCount; ++i) {
    if (slot != -1 && slot != i) continue;
    for (ManpuFrame& f : gManpus[i].frames) {
      // Frames without a picture, such as on-demand ones not loaded now, have nothing to rebuild
      // from.
      if (f.picture < 0) continue;
      platTextureFree(f.texture);
      f.texture = platTextureFromPicture(f.picture);
    }
  }
  noteManpuChange();
}

void manpuSaveNames(int slot, std::string* lastStarted, std::string* framesOf) {
  lastStarted->clear();
  framesOf->clear();
  if (!validManpuSlot(slot)) return;
  *lastStarted = gManpus[slot].lastStarted;
  *framesOf = gManpus[slot].name;
}

void restoreManpus(const std::string lastStarted[kManpuSlotCount], const std::string framesOf[kManpuSlotCount]) {
  // Emptying the slots first matters: startManpu would ignore a name the slot still holds.
  clearObjects();
  for (int i = 0; i < kManpuSlotCount; ++i) {
    if (lastStarted[i].empty()) continue;
    // A CONT manpu needs the other's frames in place. With frames of A and B started last, A loads
    // them and B then runs on them, leaving the slot's name as A.
    if (!sameTextIgnoringCase(framesOf[i], lastStarted[i])) startManpu(framesOf[i], i, true);
    startManpu(lastStarted[i], i, true);
  }
}
