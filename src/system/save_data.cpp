/*
 * Keeps the player's progress in two kinds of file: save00.sav, with the read marks, flags and
 * settings that outlive a single game, and numbered slots that each hold one game. Saving a slot
 * writes the system file first, then copies the engine state into S variables so that the slot
 * image carries it. Loading checks the whole image before it touches the running game, then
 * restores the variables, the scene, the sound and the text in that order, because the later steps
 * read S values the first one brought back. The script position is left in gPendingLoad rather
 * than applied here.
 */
#include "system/save_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/resource_lookup.h"
#include "base/config.h"
#include "base/data_folder.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/script_slots.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/animations.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "system/backlog.h"
#include "system/page_snapshots.h"
#include "system/panels.h"
#include "system/save_screens.h"
#include "system/system_definitions.h"
#include "text/message.h"
#include "text/text_window.h"

// Its block arrays are copied to S810..S849 on a save; a load leaves it alone and fills
// gPendingLoad.position instead.
ScriptPosition gScriptPosition;
PendingLoad gPendingLoad;

namespace {

// Offsets of the system file.
constexpr int kReadBits = 4, kSeenBits = 65540, kReserved = 67588, kEBits = 68100, kG = 68225,
              kChecksum = 68625, kBytes = 68629;

// Raised at the end of a successful restoreSlotImage and kept until clearJustLoaded or
// resetSaveData.
bool justLoadedFlag = false;
bool failSlotWrite = false;  // test hook: the next slot write fails before its rename
// A load shows its scene through a 300 ms crossfade.
constexpr int kLoadTransition = 130;

// Lowest byte first whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// The top byte is cast before its shift, since a value of 128 or more would run into the sign bit
// of an int.
uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

// The exact size is tested first, so the checksum and its four stored bytes are known to lie
// inside the data. The sum covers offsets 0..68624; the B bytes from 68629 on come after it and
// are not part of it.
bool systemImageSound(const std::string& data) {
  if (data.size() != (size_t)kSystemFileSize) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data());
  return saveChecksum(p, kChecksum) == get32(p + kChecksum);
}

void makeSaveFolder() {
  std::string folder = saveFolder();
  if (!platFolderExists(folder)) platMakeFolder(folder);
}

// Builds the image on top of the old file when that one passes its check, otherwise on zeros. With
// merge the bit areas are combined with the old ones; without it memory replaces them. Returns 0,
// or 1 when the write fails.
int writeSystemFile(bool merge) {
  std::vector<uint8_t> image(kSystemFileSize, 0);
  std::string old;
  if (platReadFile(saveFilePath(0), old) == 0) {
    // The whole old image is taken, so the four bytes before kReadBits, which nothing below sets,
    // carry over from file to file.
    if (systemImageSound(old)) {
      std::memcpy(image.data(), old.data(), image.size());
    } else {
      // A damaged file gives nothing to the merge; it is kept aside for the player.
      std::string bad = saveFolder() + "\\save00.bad";
      // The rename has to come before the write below, which puts a new file under the same name.
      // If it fails, that is reported and the write goes on.
      if (platRenameFile(saveFilePath(0), bad) != 0) reportScriptError("save00.sav: could not keep the damaged file");
    }
  }
  struct Area { int offset; const uint8_t* memory; size_t size; };
  const Area areas[] = {{kReadBits, gCommon.readBits, sizeof gCommon.readBits},
                        {kSeenBits, gCommon.seenBits, sizeof gCommon.seenBits},
                        {kReserved, gCommon.reserved, sizeof gCommon.reserved},
                        {kEBits, gVars.E, sizeof gVars.E}};
  // Merging ORs bytes: 0x05 in the file and 0x02 in memory give 0x07. A bit cleared in memory
  // therefore stays set in the file unless the exact write is used.
  for (const Area& a : areas)
    for (size_t i = 0; i < a.size; ++i)
      image[a.offset + i] = merge ? (uint8_t)(image[a.offset + i] | a.memory[i]) : a.memory[i];
  // These are numbers, not bit marks, so memory's values replace the file's even in a merge.
  for (int n = 0; n < 100; ++n) put32(&image[kG + 4 * n], (uint32_t)gVars.G[n]);
  // Comes after the areas and G are filled in, as it sums everything before kChecksum. The B bytes
  // may follow later because they lie beyond it.
  put32(&image[kChecksum], saveChecksum(image.data(), kChecksum));
  std::memcpy(&image[kBytes], gVars.B + 20000, 10000);
  makeSaveFolder();
  if (platWriteFileAtomic(saveFilePath(0), std::string(image.begin(), image.end())) != 0) {
    reportScriptError("save00.sav: the system file could not be written");
    std::fprintf(stderr, "zolt: cannot write %s: the read marks, flags and settings of this run are not kept\n",
                 platCp932ToUtf8(platDiskPath(saveFilePath(0))).c_str());
    return 1;
  }
  return 0;
}

// With bytesToo false, B20000..B29999 keep what they hold; loadSystemFile uses that when no file
// could be read and clears them too when the file is damaged.
void clearPlayerData(bool bytesToo) {
  std::memset(&gCommon, 0, sizeof gCommon);
  std::memset(gVars.E, 0, sizeof gVars.E);
  std::memset(gVars.G, 0, sizeof gVars.G);
  if (bytesToo) std::memset(gVars.B + 20000, 0, 10000);
}

// The engine state a load needs, stored in S800..S851 before writing.
void storeEngineState() {
  const ScriptPosition& p = gScriptPosition;
  int depth = sysVar(kSysBlockDepth);
  // In these two modes the depth is stored one lower, 3 as 2 for example; a load resumes in
  // gameMode 1 in either case.
  if (gEngine.gameMode == 2 || gEngine.gameMode == 3) setSysVar(kSysBlockDepth, depth - 1);
  // restoreScene reads S803 and S807 back, and restoreSoundAndText reads S804.
  setSysVar(803, gWindow.mode);
  setSysVar(804, windowShown() ? 1 : 0);
  setSysVar(805, gEngine.gameMode);
  setSysVar(806, gEngine.waitState);
  setSysVar(807, gSpriteLayer.count);
  // Four arrays of ten, each with its own decade of S numbers: entry 2 goes to S812, S822, S832
  // and S842. restoreSlotImage reads the same layout, so both must change together.
  for (int k = 0; k < 10; ++k) {
    setSysVar(810 + k, p.blockKinds[k]);
    setSysVar(820 + k, p.returns[k]);
    setSysVar(830 + k, p.levels[k]);
    setSysVar(840 + k, p.blockEnds[k]);
  }
  setSysVar(850, gSlots[0].currentLine);
}

// The notice of a save that cannot be loaded.
void refuseSave(int n, const char* why) {
  // The reason goes only to the error report; the player sees the configured text in a panel of
  // kind 10.
  char text[96];
  std::snprintf(text, sizeof text, "save%02d.sav: %s", n, why);
  reportScriptError(text);
  openPanel(systemMessage(kMsgConfirmBadSave), 10);
}

// Copies the smaller of the two sizes: a longer saved area is cut off, and a shorter one leaves
// the rest of the target as it was.
void copyArea(void* target, const std::vector<uint8_t>& area, size_t size) {
  std::memcpy(target, area.data(), std::min(size, area.size()));
}

// A final newline adds no empty line: "a\nb\n" gives "a" and "b", while "a\n\nb" keeps the empty
// one between them. Empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

// Replaces the game's variables but carries two things across the load: B20000..B29999, which
// belong to the system file, and the names-changed value. Both are copied out first, because the
// saved B and S areas overwrite them.
void restoreVariables(const SavedGame& g) {
  const int32_t namesChanged = sysVar(kSysNamesChanged);
  uint8_t keptBytes[10000];
  std::memcpy(keptBytes, gVars.B + 20000, sizeof keptBytes);
  copyArea(gVars.V, g.V, sizeof gVars.V);
  copyArea(gVars.B, g.B, sizeof gVars.B);
  copyArea(gVars.F, g.F, sizeof gVars.F);
  copyArea(gVars.D, g.D, sizeof gVars.D);
  copyArea(gVars.R, g.R, sizeof gVars.R);
  copyArea(gVars.L, g.L, sizeof gVars.L);
  copyArea(gVars.S, g.S, sizeof gVars.S);
  std::memcpy(gVars.B + 20000, keptBytes, sizeof keptBytes);
  setSysVar(kSysNamesChanged, namesChanged);
}

// Needs restoreVariables to have run, as the sprite count, the object values and the window mode
// are read from S.
void restoreScene(const SavedGame& g) {
  if (!g.backgroundAnimation.empty()) {
    // The flags are looked at only when the tag is present; a save without it starts the animation
    // as not once.
    const bool tagged = savedRecordValue(g, kLRecordZoomAt) == 0x4D5A4742;  // "BGZM"
    const bool once = tagged && (savedRecordValue(g, kLRecordAnimationFlagsAt) & kSavedAnimationOnce) != 0;
    startBackgroundAnimation(g.backgroundAnimation, !once);
  } else if (!g.background.empty()) {
    showBackgroundNow(g.background);
    if (savedRecordValue(g, kLRecordZoomAt) == 0x4D5A4742) {  // "BGZM"
      BackgroundLayer& b = gBackground;
      int mode = savedRecordValue(g, kLRecordZoomAt + 4);
      // With another mode value the background stays as showBackgroundNow left it.
      if (mode == 1 || mode == 2) {
        b.mode = mode;
        // Present and target values are set alike and no frames are left, so no movement is under
        // way after the load.
        b.centreX = b.targetX = savedRecordValue(g, kLRecordZoomAt + 8);
        b.centreY = b.targetY = savedRecordValue(g, kLRecordZoomAt + 12);
        b.zoom = b.targetZoom = savedRecordValue(g, kLRecordZoomAt + 16);
        b.framesLeft = 0;
        platPictureSize(b.picture, &b.pictureWidth, &b.pictureHeight);
        if (mode == 2) rebuildLayers(true);
      }
    }
  }
  if (!g.overlay.empty()) showOverlay(g.overlay, 0);
  // The sprite layer: S50..S149 are the layer's own and keep what the save held. While it is
  // rebuilt a sprite's "@" attaches its manpu but an empty name detaches none: the manpu layer
  // comes back from its own rows below.
  gRestoringSave = true;
  int32_t kept[100];
  std::memcpy(kept, gVars.S + 50, sizeof kept);
  // A count of -1 means the forty character records are in use; 1 to 5 means plain sprite slots,
  // and 0 restores no sprites.
  int count = sysVar(807);
  if (count == -1) {
    // Places are saved for records 15..39 only, eight bytes each after the four-byte tag: record
    // 15 has x at +4 and y at +8, record 16 at +12 and +16. The others, and saves without the tag,
    // get 0.
    const bool placed = savedRecordValue(g, kLRecordPlacesAt) == 0x39335046;  // "FP39"
    gSpriteLayer.count = -1;
    for (int k = 0; k < 40; ++k) {
      SpriteRecord& r = gSpriteLayer.records[k];
      r.name = g.sprites[k];
      r.requestX = k >= 15 && placed ? savedRecordValue(g, kLRecordPlacesAt + 4 + 8 * (k - 15)) : 0;
      r.requestY = k >= 15 && placed ? savedRecordValue(g, kLRecordPlacesAt + 8 + 8 * (k - 15)) : 0;
    }
    restoreCharacters();
  } else if (count > 0) {
    for (int k = 0; k < count && k < 5; ++k) setSpriteSlot(k, g.sprites[k]);
    showSprites(0);
  }
  std::memcpy(gVars.S + 50, kept, sizeof kept);
  gRestoringSave = false;
  // Objects keep their layer, place and opacity in S200.. .
  int32_t objects[256];
  // Copied before the loop and put back after it, so nothing setObject stores there can replace
  // the saved values.
  std::memcpy(objects, gVars.S + kSysObjects, sizeof objects);
  for (int k = 0; k < 32; ++k)
    if (!g.objects[k].empty())
      setObject(k, g.objects[k], sysVar(kSysObjects + kSysObjectStride * k + 1),
                sysVar(kSysObjects + kSysObjectStride * k + 2));
  std::memcpy(gVars.S + kSysObjects, objects, sizeof objects);
  restoreManpus(g.manpu, g.manpuBase);
  if (!g.windowPicture.empty()) setWindowPicture(g.windowPicture);
  if (sysVar(803) >= 0) setWindowMode(sysVar(803));
  // The stored mode is used once; -1 marks that none is waiting.
  setSysVar(803, -1);
  placeFace(g.face);
}

void restoreSoundAndText(const SavedGame& g) {
  // Read before the stop below, so the number survives even if stopping the music changes the
  // variable.
  const int music = sysVar(kSysMusicPlaying);
  playMusic(0);
  playMusic(music);
  playLoop(g.loop, 0);
  gSound.loopName = g.loop;
  gSound.lastVoiceName = g.voice;

  resetMessagePage();
  const int colour = settingVar(kSetReadTextColour) != 0 ? sysVar(kSysReadTextColour) : sysVar(kSysTextColour);
  std::vector<std::string> lines = splitLines(g.message);
  // The player's own skip mode is put aside here and returns once the lines are in.
  const int skip = gEngine.skipMode;
  gEngine.skipMode = 1;  // the lines come back whole, their voices are not played again
  for (const std::string& line : lines) {
    setTextColour(colour);
    addMessageLine(line);
  }
  if (!lines.empty()) finishMessage();
  gEngine.skipMode = skip;
  if (!g.nameBox.empty()) showName(g.nameBox);
  else showName("");
  gPage.speaker = g.speaker;
  gPage.voices = g.voices;
  // Only shows the window; a stored 0 does not hide one that is already up.
  if (sysVar(804) != 0 && !windowShown()) showWindowNow();

  clearBacklog();
  // The four lists run in parallel, so every entry must add to each of them, even where a text is
  // empty.
  for (const SavedBacklogEntry& e : g.backlog) {
    gBacklog.texts.push_back(e.text);
    gBacklog.backgrounds.push_back(e.background);
    gBacklog.sprites.push_back(e.sprites);
    gBacklog.speakers.push_back(e.speaker);
  }
}

}  // namespace

std::string saveFolder() { return dataFilePath("save"); }

// Number 0 is the system file, save00.sav; slot 7 is save07.sav.
std::string saveFilePath(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "\\save%02d.sav", n);
  return saveFolder() + name;
}

// The table is that of the usual CRC-32, built on the first call, but the sum starts at 0 and is
// not inverted at the end. A standard library's crc32 gives other values, and existing system
// files would then count as damaged.
uint32_t saveChecksum(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

int saveSystemFile() { return writeSystemFile(true); }
int saveSystemFileExact() { return writeSystemFile(false); }

// Flag bits from the file are added to those in memory, while G and the B bytes are replaced. The
// movie mode is the exception: its value from before the call is put back last, whichever branch
// ran.
void loadSystemFile() {
  int32_t keepMovieMode = settingVar(kSetMovieMode);
  std::string data;
  if (platReadFile(saveFilePath(0), data) == 0) {
    if (systemImageSound(data)) {
      const uint8_t* image = reinterpret_cast<const uint8_t*>(data.data());
      for (size_t i = 0; i < sizeof gCommon.readBits; ++i) gCommon.readBits[i] |= image[kReadBits + i];
      for (size_t i = 0; i < sizeof gCommon.seenBits; ++i) gCommon.seenBits[i] |= image[kSeenBits + i];
      for (size_t i = 0; i < sizeof gCommon.reserved; ++i) gCommon.reserved[i] |= image[kReserved + i];
      for (size_t i = 0; i < sizeof gVars.E; ++i) gVars.E[i] |= image[kEBits + i];
      for (int n = 0; n < 100; ++n) gVars.G[n] = (int32_t)get32(&image[kG + 4 * n]);
      std::memcpy(gVars.B + 20000, &image[kBytes], 10000);
    } else {
      // A damaged file counts as none: the player's settings start from the game's defaults
      // rather than from zeros (text speed 0 would never show a page); the next write keeps the
      // file aside as "save00.bad".
      clearPlayerData(true);
      applySettingDefaults();
      reportScriptError("save00.sav is damaged; the settings start from their defaults (it is kept as save00.bad)");
      std::fprintf(stderr, "zolt: save00.sav is damaged; the settings start from their defaults (it is kept as save00.bad)\n");
    }
  } else {
    // Also reached when the file exists but cannot be read.
    clearPlayerData(false);
    applySettingDefaults();
  }
  setSettingVar(kSetMovieMode, keepMovieMode);
}

bool slotFileExists(int n) { return n >= 1 && n <= kSlotCount && platFileExists(saveFilePath(n)); }

// Number 0 writes only the system file; 1..kSlotCount write that and the slot. Returns 0 on
// success and 1 when the save is not allowed or fails.
int saveGame(int n) {
  if (n < 0 || n > kSlotCount) return 1;
  // Slots only: closing the window while an object script runs still keeps the player's flags.
  if (n >= 1 && (gEngine.objectScriptState != 0 || sysVar(kSysPlayMode) != 1)) return 1;
  // For a slot this result is not looked at: a failed system file is reported by its own writer
  // and does not stop the game from being saved.
  int systemResult = saveSystemFile();
  if (n == 0) return systemResult;

  // Must come before buildSlotImage, so that the image takes up the values just stored.
  storeEngineState();
  std::string image = buildSlotImage(makeThumbnail());
  makeSaveFolder();
  if (failSlotWrite) {
    failSlotWrite = false;
    platFailNextAtomicWrite();
  }
  if (platWriteFileAtomic(saveFilePath(n), image) != 0) {
    char text[80];
    std::snprintf(text, sizeof text, "save%02d.sav: the save could not be written", n);
    reportScriptError(text);
    std::fprintf(stderr, "zolt: cannot write %s: the save is not made (the old one is kept)\n",
                 platCp932ToUtf8(platDiskPath(saveFilePath(n))).c_str());
    // The player is told in the game too: a save that silently did not happen is a lost game.
    openPanel(systemMessage(kMsgSaveFailed), 10);
    return 1;
  }
  // The label begins at byte 2 of the image; strnlen stops at the end of its field when no zero
  // byte closes it.
  const std::string label(image.data() + 2, strnlen(image.data() + 2, kSlotLabelBytes - 2));
  noteSlotSaved(n, label);
  // Slots count from 1 and pages from 0: with ten slots to a page, slot 10 is on page 0 and slot
  // 11 on page 1.
  const int page = (n - 1) / slotsPerPage();
  if (!specialPage(page)) setLatestSave(n, page);
  return 0;
}

// Returns the same kind of image as a slot file, built with an empty thumbnail, for
// restoreSlotImage to take back.
std::string memorySlotImage() {
  // The image holds what a save stores in S800..S851; the live values stay as they were, since
  // nothing is saved to a file here.
  int32_t live[kEngineValueCount];
  std::memcpy(live, gVars.S + kEngineValuesFrom, sizeof live);
  storeEngineState();
  std::string image = buildSlotImage(std::string());
  std::memcpy(gVars.S + kEngineValuesFrom, live, sizeof live);
  return image;
}

// A number out of range or a missing file returns 1 without a word; a file that exists but cannot
// be read or restored also opens the notice.
int loadGame(int n) {
  if (n < 1 || n > kSlotCount || !platFileExists(saveFilePath(n))) return 1;
  std::string bytes;
  if (platReadFile(saveFilePath(n), bytes) != 0) {
    refuseSave(n, "the file cannot be read");
    return 1;
  }
  const char* why = "";
  if (restoreSlotImage(bytes, &why) != 0) {
    refuseSave(n, why);
    return 1;
  }
  // The pages kept for going back belong to the game that was left.
  clearPageSnapshots();
  return 0;
}

// Both checks, the image's form and its script, come before anything is cleared, so a refused
// image leaves the running game as it was. On failure why is set and 1 returned; on success why is
// not touched.
int restoreSlotImage(const std::string& bytes, const char** why) {
  SavedGame g;
  if (parseSlotImage(bytes, g) != 0) {
    *why = "the file is not a save of this game";
    return 1;
  }
  ResourceSource source;
  if (findScript(g.script, source) != 0) {
    *why = "its script is not in this game";
    return 1;
  }

  // From here on the image is known good: the game is replaced.
  clearObjects();
  removeCharacter(255);
  clearSprites();
  clearScene();
  // Placed after the clearing calls, so that they cannot disturb the restored values, and before
  // everything below that reads S.
  restoreVariables(g);
  // Only entries 4..9 come from here; the renameable names in 0..3 are not set by this loop.
  for (int k = 0; k < 6; ++k) setNameSlot(4 + k, g.names[k]);
  if (!g.bgcv.empty()) playBgcv(g.bgcv);
  setSaveThumbnailName(g.thumbnailName);
  restoreScene(g);
  gPendingLoad.pending = true;
  gPendingLoad.position = ScriptPosition();
  gPendingLoad.position.script = g.script;
  for (int k = 0; k < 10; ++k) {
    // The calls come straight from the image, the four block arrays by way of S810..S849, where
    // storeEngineState had put them.
    gPendingLoad.position.calls[k] = g.calls[k];
    gPendingLoad.position.blockKinds[k] = sysVar(810 + k);
    gPendingLoad.position.returns[k] = sysVar(820 + k);
    gPendingLoad.position.levels[k] = sysVar(830 + k);
    gPendingLoad.position.blockEnds[k] = sysVar(840 + k);
  }
  // The wait state and game mode in S805 and S806 are not applied; a load starts from these fixed
  // values.
  gEngine.waitState = 0;
  gEngine.gameMode = 1;
  restoreSoundAndText(g);
  justLoadedFlag = true;
  setScreenMask(g.mask);  // a load without a mask drops the one shown before
  beginTransition(kLoadTransition);
  return 0;
}

bool justLoaded() { return justLoadedFlag; }
void clearJustLoaded() { justLoadedFlag = false; }
bool loadInProgress() { return gPendingLoad.pending; }

// Stores 1 when no slot file exists and 0 as soon as one is found. The system file does not count,
// as the search starts at 1.
void anySaveExists() {
  int none = 1;
  for (int n = 1; n <= kSlotCount && none; ++n) {
    if (platFileExists(saveFilePath(n))) none = 0;
  }
  setSysVar(kSysNoSaveFile, none);
}

// Used up by the next saveGame that gets as far as writing a slot; the system file written just
// before it is not affected.
void failNextSaveWrite() { failSlotWrite = true; }

void resetSaveData() {
  gPendingLoad = PendingLoad();
  gScriptPosition = ScriptPosition();
  justLoadedFlag = false;
  setSaveThumbnailName(std::string());
  setSaveCapture(-1);
}
