// The system save file "save00.sav" (the player's flags and settings, with a checksum) and the
// save slots "save01.sav" .. "save200.sav" (one game each: header, thumbnail, variable areas).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSystemFileSize = 78629;
constexpr int kSlotCount = 200;
constexpr int kSlotHeaderSize = 32768;
constexpr int kSlotFixedSize = 100018;   // header and variable areas, without the thumbnail
constexpr int kSlotLabelBytes = 256;     // what the screens read to label a slot
// The 4000-byte L record: L (2000 bytes), S0..S442, then the background zoom (24 bytes) and the
// free-placement positions (204 bytes) in place of the S copy that every load overwrites.
constexpr int kLRecordSize = 4000;
constexpr int kLRecordZoomAt = 3772;
constexpr int kLRecordPlacesAt = 3796;
// The last word of the zoom record: flags of the background animation (older saves: 0, looping).
constexpr int kLRecordAnimationFlagsAt = kLRecordZoomAt + 20;
constexpr int32_t kSavedAnimationOnce = 1;  // a background movie without its loop flag

// The save folder as an engine path ("save" in the data folder).
std::string saveFolder();
// Engine path of save file n (0 the system file, 1..200 the slots).
std::string saveFilePath(int n);
// CRC-32 (reflected 0xEDB88320, started from 0, no final complement): "abc" gives 0xCA6598D0.
uint32_t saveChecksum(const uint8_t* data, size_t size);
// Writes "save00.sav", OR-ing the in-memory flags into those of a sound file on disk; a file
// that fails its size or checksum is kept as "save00.bad" and gives nothing. 0 success.
int saveSystemFile();
// Writes "save00.sav" with the flags exactly as in memory; 0 success.
int saveSystemFileExact();
// Reads "save00.sav" at start-up; a missing file gives the configuration's setting defaults, a
// wrong checksum clears the player's flags and settings. G52 keeps its value.
void loadSystemFile();

// Thumbnail size of the slot files (configuration [127] x [128]; 0 for a value below 1 or
// above 4096).
int slotThumbWidth();
int slotThumbHeight();
// Bytes of every slot file: W x H x 4 + 100018.
size_t slotFileSize();
// Whether slot n (1..200) has a file.
bool slotFileExists(int n);

// One backlog page as a save keeps it.
struct SavedBacklogEntry {
  std::string sprites, background, speaker, text;
};

// A slot file read back and checked, before anything of the game changes.
struct SavedGame {
  std::string label, script, calls[10], background, overlay, mask, sprites[40], nameBox, voice,
      thumbnailName, message, names[6], loop, objects[32], face, windowPicture, speaker, voices,
      backgroundAnimation, bgcv, manpu[5], manpuBase[5];
  std::vector<SavedBacklogEntry> backlog;  // oldest first
  std::vector<uint8_t> V, B, F, D, R, L, S;  // the areas as stored (L: the 4000-byte record)
};

// Reads the header strings, the backlog and the areas of a slot file image; 1 when the image
// cannot be a slot file of this game (size, names). Changes nothing.
int parseSlotImage(const std::string& bytes, SavedGame& out);
// The slot file image of the game as it stands, with a thumbnail of W x H pixels (BGRA bytes,
// "" for none).
std::string buildSlotImage(const std::string& thumbnail);
// The thumbnail of the game as it stands: "thm1_" + background, else the SAVE_THMB picture,
// else the screen capture (made now when none is held); W x H x 4 bytes.
std::string makeThumbnail();
// Scales a 32-bit picture to W x H by nearest neighbour with steps in 1/unit pixels.
std::string scalePicture(int picture, int width, int height, int unit);

// Saves slot n (0: only the system file). Refused (1) while an object script holds the script,
// and for slots unless a normal game runs (S1 = 1). 1 also when a write failed.
int saveGame(int n);
// Loads save slot n: the whole file is checked first; a missing file does nothing, a bad one
// is refused with a notice. Everything below the interpreter is restored here; the script
// position waits in the pending load for finishLoadedGame (script/). 0 loaded. A load ends
// going back: the pages kept for it are let go.
int loadGame(int slot);

// S800..S851: what a save stores of the engine's own state before writing.
constexpr int kEngineValuesFrom = 800, kEngineValueCount = 52;
// The slot image of the game as it stands, as saveGame would write it but with an empty
// thumbnail, for keeping in memory. The live S800..S851 are left as they were.
std::string memorySlotImage();
// Restores a slot image as loadGame restores a file (checked whole first, then everything below
// the interpreter, the script position left in the pending load). 0 restored; 1 refused with
// nothing changed and *why saying what was wrong.
int restoreSlotImage(const std::string& bytes, const char** why);

// What only the interpreter knows of its place: the call stack and the block tables. The
// interpreter side (script/) publishes it before anything can save, and takes it back from the
// pending load.
struct ScriptPosition {
  std::string script;              // the main slot's script
  std::string calls[10];           // the call stack's script names
  int32_t blockKinds[10] = {};     // S810..S819
  int32_t returns[10] = {};        // S820..S829
  int32_t levels[10] = {};         // S830..S839
  int32_t blockEnds[10] = {};      // S840..S849
};
extern ScriptPosition gScriptPosition;

// A load whose script position the interpreter has still to take (S800..S850 are in S).
struct PendingLoad {
  bool pending = false;
  ScriptPosition position;
};
extern PendingLoad gPendingLoad;
// The names of the background animation and of the manpu slots (rows 19, 21, 22 of the header).
std::string savedBackgroundAnimationName();
std::string savedManpuName(int slot, bool framesOf);
// Value of the 32-bit number at an offset of the L record of a read save (0 outside it).
int32_t savedRecordValue(const SavedGame& g, int offset);

// Set by a load, cleared by the interpreter after its next ordinary command.
bool justLoaded();
void clearJustLoaded();
// A load is in progress (from its start to the interpreter taking the position).
bool loadInProgress();
// The picture name used for save thumbnails ("" none; SAVE_THMB).
void setSaveThumbnailName(const std::string& name);
const std::string& saveThumbnailName();
// The screen capture the next save takes its thumbnail from (-1: capture when saving).
void setSaveCapture(int picture);
// Sets S24 to 1 when none of the slot files "save01.sav" to "save200.sav" exists, else 0.
void anySaveExists();

// Test hook: the next slot write fails after its temporary file was written, before the rename.
void failNextSaveWrite();
// Forgets the pending load, the just-loaded flag, the thumbnail name and capture (between runs).
void resetSaveData();
