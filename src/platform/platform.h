// The one door to the machine. Everything the engine needs of the operating system, the window,
// the clock, input, pictures, sound and files goes through the functions below; no other folder
// includes a header of SDL, FreeType, fontconfig, libpng, libjpeg, libvorbis, libtheora, libzip or
// espeak-ng.
//
// Conventions: handles are int, -1 for none; every operation on -1 or a freed handle is harmless.
// Results: 0 success, 1 failure, -1 no handle. Engine texts are Shift-JIS (CP932) byte strings;
// paths given to the platform are engine paths (CP932, "\" or "/" separators) relative to the
// game folder unless stated otherwise.
//
// Two backends share this interface and all the drawing code: the SDL2 window and a headless
// backend with a virtual clock for tests and automation. What only automation and tests ask of
// the platform is in platform/automation.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Backend choice and life
// ---------------------------------------------------------------------------------------------

struct PlatformOptions {
  bool headless = false;
  std::string inputScript;              // headless: path of the event script ("" none)
  std::vector<std::pair<int, std::string>> shots;  // headless: frame -> PNG path (UTF-8)
  int frameLimit = -1;                  // end after this many frames (-1 no limit)
  std::string audioOut;                 // headless: WAV file of the mixed sound ("" none)
  std::string firstFrameStamp;          // file for the monotonic clock at the first present ("" none)
};

// Chooses the backend and its options; call before anything else. Resets all platform state.
void platConfigure(const PlatformOptions& options);
// True when the headless backend is selected.
bool platIsHeadless();
// Starts window, graphics and input with the settings made so far; 0 success, -1 failure.
int platStart();
// Closes the window and frees every picture, texture and handle. Safe to call twice.
void platShutdown();
// Platform's own log file on/off (kept for the set-up order; our layer writes no log file).
void platSetLogFile(bool on);
// Extension of the platform archives read by path ("ZLT"): "folder\file" comes from "folder.ZLT".
void platSetArchiveExtension(const std::string& ext);
// Processes window events; -1 when the window was closed or the run must end, else 0.
int platProcessMessages();

// ---------------------------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------------------------

// Graphics mode: the back buffer size (32 bits, 60 Hz asked); 0 success. In full screen the
// display is switched to that mode as well, and 1 when it has no such mode (nothing changed).
int platSetGraphicsMode(int width, int height);
int platScreenWidth();
int platScreenHeight();
void platSetWindowTitle(const std::string& titleCp932);
// Icon from a built-in picture by resource number (179 is the program icon).
void platSetWindowIcon(int resourceNumber);
// Windowed mode on or off. Off is exclusive full screen at the display mode of the graphics
// mode (see platSetGraphicsMode); 0 done, 1 the display refused (still windowed).
int platSetWindowed(bool windowed);
bool platIsWindowed();
void platSetWindowBorderless(bool borderless);
// Window position from the top-left of the display showing it.
void platSetWindowPosition(int x, int y);
// Window scale: the factor by which the window shows the game screen. y < 0 means "same as x".
void platSetWindowScale(double x, double y);
double platGetWindowScale();
// Whether the user may resize the window by its frame (the picture is scaled to fit).
void platSetWindowResizable(bool resizable);
void platSetRunWhileInactive(bool run);
bool platWindowActive();
// Refresh rate of the display showing the window in Hz (0 when unknown).
int platRefreshRate();
void platDesktopSize(int* width, int* height);
// Height of the desktop's work area (the desktop minus panels).
int platWorkAreaHeight();
// A mode the display offers.
struct PlatDisplayMode {
  int width = 0, height = 0, depth = 32;
};
// The display's modes in the order the system lists them, at most max of them.
std::vector<PlatDisplayMode> platDisplayModes(int max);
// Called after the graphics of the device had to be re-created (textures lost).
void platSetDeviceRestoreCallback(void (*callback)());

// ---------------------------------------------------------------------------------------------
// Back buffer and present
// ---------------------------------------------------------------------------------------------

// The back buffer is a picture of the game screen size (see Pictures); -1 before the mode is set.
int platBackBuffer();
// Fills the back buffer with opaque black.
void platClearBackBuffer();
// Frame summaries. A frame's drawing can first run as a summary: every drawing operation into the
// back buffer (and its clear) is summed up and nothing is drawn; other pictures are drawn into as
// ever. The summary is compared with the frame the back buffer holds: 0 when the frame would come
// out the same pixel for pixel, 1 when it would change (or the back buffer holds something else).
// After a 1 the same drawing runs between platBeginFrameDraw and platEndFrameDraw, and only the
// rectangle where the summaries differ is drawn; without a summary before it, all of it is.
// Anything that writes the back buffer other than by these operations makes the next frame draw
// in full.
void platBeginFrameSummary();
int platEndFrameSummary();
void platBeginFrameDraw();
void platEndFrameDraw();
// True when the back buffer changed since it was last shown.
bool platFrameSummaryChanged();
// True when the backend can wait for window events (the window: a still game may sleep until its
// next change or an event); false headless, where every frame step presents.
bool platWaitsForEvents();
// Sleeps until the window has an event or ms have passed.
void platWaitForEvent(int ms);
// Shows the back buffer. Paced to the display's refresh; never a busy loop. In the headless
// backend every present is one frame: the virtual clock advances 16 ms, the frame's events
// apply, its shot is saved, and the frame counts toward the frame limit.
void platPresent();
// Shows the back buffer without waiting for the next refresh: for a loop that sleeps to the next
// frame it must show anyway (platWaitForEvent). Headless the same as platPresent.
void platPresentNow();

// ---------------------------------------------------------------------------------------------
// Window menu: a strip above the game picture in windowed mode. Item ids are >= 0.
// ---------------------------------------------------------------------------------------------

void platMenuReset();
// Adds an item under parent (-1 top level); returns its id, -1 on failure.
int platMenuAddItem(int parent, const std::string& textCp932);
// Finds an item by its text; -1 when absent.
int platMenuFindItem(const std::string& textCp932);
void platMenuEnableItem(int item, bool enabled);
bool platMenuItemEnabled(int item);
// Returns whether the item was chosen since the last call, and clears the mark.
bool platMenuTakeSelected(int item);
void platMenuDeleteItem(int item);
// Height in window pixels of the menu strip (0 when no menu is shown).
int platMenuHeight();

// ---------------------------------------------------------------------------------------------
// Clock, sleep, input
// ---------------------------------------------------------------------------------------------

// Milliseconds, non-negative 31-bit, rising.
int32_t platClock();
void platSleep(int ms);
// Pointer in game-screen pixels of the client area (negative y over the menu strip).
void platPointer(int* x, int* y);
void platMovePointer(int x, int y);
void platShowPointer(bool show);
// Buttons held: 1 left, 2 right, 4 middle.
int platButtons();
// Wheel steps since the last call (positive = away from the user); the call clears them.
int platTakeWheel();
// Fills 256 bytes with the key state (1 down) indexed by the engine's scan codes.
void platKeyState(uint8_t keys[256]);
// Files dropped on the window, oldest first (UTF-8 paths on disk).
int platDroppedFileCount();
std::string platTakeDroppedFile();  // the most recent one; "" when none
void platClearDroppedFiles();

// Scan codes the engine uses.
enum : int {
  KEY_ESCAPE = 1, KEY_1 = 2, KEY_0 = 11, KEY_BACK = 14, KEY_TAB = 15, KEY_Q = 16, KEY_W = 17,
  KEY_E = 18, KEY_R = 19, KEY_T = 20, KEY_RETURN = 28, KEY_LCONTROL = 29, KEY_A = 30, KEY_S = 31,
  KEY_D = 32, KEY_F = 33, KEY_L = 38, KEY_LSHIFT = 42, KEY_Z = 44, KEY_X = 45, KEY_C = 46,
  KEY_V = 47, KEY_B = 48, KEY_N = 49, KEY_M = 50, KEY_RSHIFT = 54, KEY_LALT = 56, KEY_SPACE = 57,
  KEY_F1 = 59, KEY_NUMPADENTER = 156, KEY_RCONTROL = 157, KEY_RALT = 184, KEY_HOME = 199,
  KEY_UP = 200, KEY_PGUP = 201, KEY_LEFT = 203, KEY_RIGHT = 205, KEY_END = 207, KEY_DOWN = 208,
  KEY_PGDN = 209, KEY_INSERT = 210, KEY_DELETE = 211,
};
// Scan code of a key name as the event script writes it ("Escape", "Enter", "Ctrl", "A", "F1",
// "Up" ...); -1 when unknown. Case-insensitive.
int platKeyCodeByName(const std::string& name);

// ---------------------------------------------------------------------------------------------
// Gamepads (the game-controller layout: A at the bottom, B on the right). Every attached pad
// counts as one; a pad removed lets go of all it held.
// ---------------------------------------------------------------------------------------------

enum : int {
  PAD_A = 1 << 0, PAD_B = 1 << 1, PAD_X = 1 << 2, PAD_Y = 1 << 3, PAD_BACK = 1 << 4, PAD_GUIDE = 1 << 5,
  PAD_START = 1 << 6, PAD_LSTICK = 1 << 7, PAD_RSTICK = 1 << 8, PAD_LSHOULDER = 1 << 9,
  PAD_RSHOULDER = 1 << 10, PAD_UP = 1 << 11, PAD_DOWN = 1 << 12, PAD_LEFT = 1 << 13, PAD_RIGHT = 1 << 14,
};
// Axes: sticks -32768 (left, up) to 32767 (right, down); triggers 0 (free) to 32767 (pulled).
enum : int { PAD_AXIS_LEFTX = 0, PAD_AXIS_LEFTY, PAD_AXIS_RIGHTX, PAD_AXIS_RIGHTY, PAD_AXIS_LTRIGGER, PAD_AXIS_RTRIGGER };
constexpr int kPadAxes = 6;
// Buttons held, and those pressed since the last call even when already let go again (so a tap
// within one frame is seen); the call clears the latter.
int platPadButtons();
// The axis value, 0 for an unknown axis.
int platPadAxis(int axis);
// Pads attached now.
int platPadCount();
// Button bit or axis number of a name as the event script writes it ("A", "Start", "LeftX" ...);
// -1 when unknown. Case-insensitive.
int platPadButtonByName(const std::string& name);
int platPadAxisByName(const std::string& name);

// ---------------------------------------------------------------------------------------------
// Text input (the name entry): one field at a time.
// ---------------------------------------------------------------------------------------------

// Creates a field of at most maxChars characters; cancellable by Escape. Returns a handle.
int platTextInputCreate(int maxChars, bool cancellable);
void platTextInputActivate(int handle);
// 0 typing, 1 entered, 2 cancelled; -1 no such field.
int platTextInputState(int handle);
std::string platTextInputText(int handle);  // Shift-JIS
void platTextInputSetText(int handle, const std::string& textCp932);
int platTextInputCursor(int handle);        // cursor position in characters
void platTextInputDelete(int handle);

// ---------------------------------------------------------------------------------------------
// Pictures: 32-bit B, G, R, A rows top-down (stride = width * 4), or 8-bit with a palette.
// ---------------------------------------------------------------------------------------------

// Creates a picture filled with zero (transparent black); -1 on failure.
int platPictureCreate(int width, int height);
// Creates an 8-bit picture with a 256-entry palette of B, G, R, A words; -1 on failure.
int platPictureCreate8(int width, int height);
// A second 32-bit picture of the same pixels: they are copied only when either of the two is
// written (platPicturePixels counts as a write). -1 for no picture or an 8-bit one.
int platPictureShare(int picture);
void platPictureFree(int picture);
int platPictureSize(int picture, int* width, int* height);  // 0 success, -1 no such picture
// Bits per pixel of the picture (32 or 8), 0 when no such picture.
int platPictureDepth(int picture);
// Address of the pixel at (0, 0); nullptr when no such picture. Rows are contiguous.
uint8_t* platPicturePixels(int picture);
uint32_t* platPicturePalette(int picture);
// Fills the whole picture with one B, G, R, A colour (given as 0xAARRGGBB).
void platPictureFill(int picture, uint32_t argb);
// Loads a PNG, JPEG or 24- or 32-bit BMP file from disk (UTF-8 path) into a new 32-bit picture; -1 on failure.
int platPictureLoadFile(const std::string& utf8Path);
// Loads a PNG, JPEG or BMP held in memory into a new 32-bit picture; -1 on failure.
int platPictureLoadMemory(const void* data, size_t size);
// Writes a 32-bit picture as PNG (UTF-8 path); 0 success.
int platPictureSavePng(int picture, const std::string& utf8Path);
// Loads a built-in picture by name (our own PNG files embedded at build time); -1 if absent.
int platPictureLoadBuiltin(const std::string& name);
// Copies a rectangle of one picture into another (same depth), clipped to both; 0 success.
int platPictureCopyRect(int source, int sx, int sy, int width, int height, int target, int tx, int ty);
// Copies the back-buffer rectangle (x1, y1)-(x2, y2) into the picture at (0, 0); 0 success.
int platPictureCopyBackBuffer(int picture, int x1, int y1, int x2, int y2);

// ---------------------------------------------------------------------------------------------
// Textures: drawable copies of pictures. A texture made from a picture shares its pixels until
// either of them is written (platPicturePixels on the picture counts as a write).
// ---------------------------------------------------------------------------------------------

// A texture of the picture (32-bit or 8-bit); the picture may be freed afterwards. -1 on failure.
int platTextureFromPicture(int picture);
// A second texture of the same pixels, for a holder that must keep them after the first is freed;
// -1 when there is no such texture.
int platTextureShare(int texture);
// A rule texture: its value per pixel is the blue byte (32-bit) or the index (8-bit). It is kept
// as 8-bit values with a grey palette, so drawn as a picture it shows those values in grey.
int platTextureRule(int picture);
// Loads a PNG, JPEG or BMP by engine path into a texture; -1 on failure.
int platTextureLoadFile(const std::string& enginePath);
// A transparent black texture of that size.
int platTextureBlank(int width, int height);
// Copies the back-buffer rectangle (x1, y1)-(x2, y2) into the texture at (0, 0); -1 on failure.
int platTextureCopyBackBuffer(int texture, int x1, int y1, int x2, int y2);
int platTextureSize(int texture, int* width, int* height);  // 0 success, -1 no such texture
void platTextureFree(int texture);

// ---------------------------------------------------------------------------------------------
// Drawing, in software, into the draw target (the back buffer unless set otherwise).
//
// Straight (not premultiplied) alpha. For a source pixel s with alpha a (255 when the
// transparency flag is off), blend parameter p and draw brightness b per channel:
//   s' = s * b / 255                                   (brightness, per channel)
//   w  = a * p / 255                                   (weight)
//   w  = w * q / 255 when drawn through a rule, where for the rule value r of the pixel
//        q = clamp((r - border) * 255 / 64, 0, 255)     soft edge (width 64)
//        q = r > border ? 255 : 0                       hard edge (width 1)
//   out = (s' * w + d * (255 - w) + 127) / 255         each of blue, green, red
//   outAlpha = (255 * w + dAlpha * (255 - w) + 127) / 255
// All divisions are integer divisions. Scaled drawing samples the nearest source pixel to each
// target pixel's centre. Everything is clipped to the draw area.
// ---------------------------------------------------------------------------------------------

// Straight-alpha blend of one channel, as above.
inline int platBlendChannel(int s, int d, int w) { return (s * w + d * (255 - w) + 127) / 255; }

// Draw target: a 32-bit picture, or -1 for the back buffer. Resets the draw area to all of it.
void platSetDrawTarget(int picture);
// Limits drawing to the rectangle (x1, y1)-(x2, y2) of the target (x2, y2 exclusive).
void platSetDrawArea(int x1, int y1, int x2, int y2);
// Blend mode alpha with parameter 0..255 (255 draws at the picture's own alpha).
void platSetBlendAlpha(int parameter);
int platBlendAlpha();
// Draw brightness: red, green and blue multipliers 0..255.
void platSetDrawBrightness(int red, int green, int blue);
// At a point (the texture's top-left at x, y); 0 success, -1 on failure.
int platDrawTexture(int x, int y, int texture, bool transparent);
// Stretched to the rectangle (x1, y1)-(x2, y2); x2 < x1 or y2 < y1 mirrors.
int platDrawStretched(int x1, int y1, int x2, int y2, int texture, bool transparent);
// The sub-rectangle (sx, sy, width, height) of the texture at x, y.
int platDrawSub(int x, int y, int sx, int sy, int width, int height, int texture, bool transparent);
// Scaled by (scaleX, scaleY) and turned by angle (radians, clockwise on screen) about the texture
// point (cx, cy), which lands on the target point (x, y).
int platDrawRotated(double x, double y, double cx, double cy, double scaleX, double scaleY,
                    double angle, int texture, bool transparent);
// Into four corners (top-left, top-right, bottom-right, bottom-left): a projected quad.
int platDrawQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                 double y4, int texture, bool transparent);
// At a point, through a rule texture stretched over the drawn rectangle; border 0..255, edge
// width 64 (soft) or 1 (hard).
int platDrawThroughRule(int x, int y, int texture, int ruleTexture, int border, int edgeWidth,
                        bool transparent);
// A box (x2, y2 exclusive) in colour 0xRRGGBB at the blend parameter, filled or as an outline.
void platDrawBox(int x1, int y1, int x2, int y2, uint32_t rgb, bool filled);

// ---------------------------------------------------------------------------------------------
// Files: engine paths relative to the game folder; disk paths resolved case-insensitively.
// ---------------------------------------------------------------------------------------------

// Sets the game folder (UTF-8 disk path); relative engine paths are taken from it.
void platSetGameFolder(const std::string& utf8Path);
std::string platGameFolder();
// Disk path (UTF-8) of an engine path: CP932 converted, "\" to "/", each component matched
// without regard to Latin letter case when the exact name is absent. Absolute paths are kept.
std::string platDiskPath(const std::string& enginePath);
// Reads a whole file; 0 success. A relative "folder\\file" comes from the ZIP "folder.ZLT" (the
// archive extension) when that file is a ZIP, else from the disk folder. A NUL byte, a drive
// letter or a ".." component is never found.
int platReadFile(const std::string& enginePath, std::string& out);
// Reads at most size bytes from an offset of a file (fewer at its end); 0 success.
int platReadFilePart(const std::string& enginePath, long offset, size_t size, std::string& out);
// Maps a disk file into memory to be read in place: its pages are read when first touched, and
// writes into the mapping stay in this process (the file is never changed). Returns a mapping
// handle (>= 0) with *data and *size, or -1 (not on disk, e.g. inside a ZIP, empty or unreadable:
// read it with platReadFile then). The file must not be cut short while mapped; files the engine
// writes are replaced by a rename, which leaves a mapping of the old one as it was.
int platMapFile(const std::string& enginePath, uint8_t** data, size_t* size);
void platUnmapFile(int mapping);
// A new file written in place: a temporary file beside enginePath with size zero bytes, its blocks
// taken, mapped for reading and writing (writes go to the file). Returns a mapping handle with
// *data, or -1 (no such folder, a full disk). platUnmapFile before a commit removes the file.
int platCreateMappedFile(const std::string& enginePath, size_t size, uint8_t** data);
// Lets go of the resident pages of a created file's mapping that lie wholly in offset..offset + n
// (the page holding offset too): what was written stays in the file and is mapped again when read.
void platReleaseMappedPages(int mapping, size_t offset, size_t n);
// Done writing a created file: from now on its mapping is private (it reads the same, and writes
// stay in this process), and the file is flushed and given its name, replacing what had it, on a
// thread of its own (the caller does not wait for the disk). On failure the temporary file is
// removed and the mapping still reads what was written.
void platCommitMappedFile(int mapping);
// Waits for a commit: 0 when the file has its name, 1 when it failed (or none was made).
// platUnmapFile waits for it too.
int platMappedFileCommitted(int mapping);
// As platWriteFileAtomic, the data given in parts written one after the other (no copy of the
// whole is made).
int platWriteFileAtomicParts(const std::string& enginePath, const std::vector<std::pair<const void*, size_t>>& parts);
// Whether platReadFile would find the file (same ZIP and safety rules).
bool platFileExists(const std::string& enginePath);
// Whether a file on disk given by its UTF-8 path (absolute or relative to the game folder) can
// be read.
bool platDiskFileReadable(const std::string& utf8Path);
bool platFolderExists(const std::string& enginePath);
// Modification time of a disk file in nanoseconds; -1 when it does not exist.
long long platFileTime(const std::string& enginePath);
int platMakeFolder(const std::string& enginePath);
// Writes a whole file safely: a temporary file in the same folder, flushed, then renamed over.
int platWriteFileAtomic(const std::string& enginePath, const std::string& data);
int platDeleteFile(const std::string& enginePath);
// Renames a file (replacing the target) in one step; 0 success.
int platRenameFile(const std::string& fromEnginePath, const std::string& toEnginePath);
// Whether the folder can be written by this process.
bool platFolderWritable(const std::string& enginePath);
// Names of the regular files in a folder (UTF-8 disk names as CP932), sorted; empty when the
// folder cannot be read.
std::vector<std::string> platListFiles(const std::string& enginePath);
// Whether a process of this number runs (the writer of a temporary file may still be writing).
bool platProcessRuns(long pid);
// Canonical absolute disk path (UTF-8) of an existing folder or file; "" when it does not exist.
std::string platRealPath(const std::string& enginePath);

// Whether the bytes are valid UTF-8; hasMultiByte (if given) tells whether any character takes
// more than one byte.
bool platIsValidUtf8(const std::string& s, bool* hasMultiByte = nullptr);
// CP932 <-> UTF-8 at the boundary; invalid bytes become "?".
std::string platCp932ToUtf8(const std::string& cp932);
std::string platUtf8ToCp932(const std::string& utf8);
// True for a byte that starts a two-byte Shift-JIS (CP932) character.
bool platSjisLeadByte(unsigned char c);

// ---------------------------------------------------------------------------------------------
// Date and time, single instance, settings store
// ---------------------------------------------------------------------------------------------

struct PlatDateTime {
  int year, month, day, hour, minute, second, weekday;  // weekday 0 = Sunday
};
PlatDateTime platLocalTime();

// The user's folder of a kind, UTF-8: $XDG_DATA_HOME or ~/.local/share (data), $XDG_CACHE_HOME or
// ~/.cache (cache), the home taken from the password database when HOME is unset. "" when none.
enum PlatUserFolder { PLAT_USER_DATA, PLAT_USER_CACHE };
std::string platUserFolder(PlatUserFolder kind);

// Takes the named single-instance lock: an advisory lock on "zolt-NAME.lock" in $XDG_RUNTIME_DIR,
// or on "zolt-UID-NAME.lock" in $TMPDIR or /tmp when that is unset, so each user has locks of
// their own. Returns a handle; kLockHeld when another process holds it; kLockUnavailable when the
// lock file cannot be opened or is not this user's (nothing then says another copy runs).
constexpr int kLockHeld = -1;
constexpr int kLockUnavailable = -2;
int platAcquireNamedLock(const std::string& name);
// Releases the lock and removes its file.
void platReleaseNamedLock(int handle);
// Opens an address or file with the desktop's handler; 0 started, 1 not available.
int platShellOpen(const std::string& utf8Target);

// Settings store in place of the registry: key "Software\K", section S is the file
// <root>/K/S.ini. Root: platSetSettingsRoot, else $ZOLT_SETTINGS_DIR, else
// $XDG_CONFIG_HOME/zolt. Names and texts are CP932; the file holds UTF-8.
void platSetSettingsRoot(const std::string& utf8Path);
int platSettingsGetInt(const std::string& key, const std::string& section, const std::string& name,
                       int defaultValue);
std::string platSettingsGetText(const std::string& key, const std::string& section,
                                const std::string& name, const std::string& defaultValue);
int platSettingsSetInt(const std::string& key, const std::string& section, const std::string& name,
                       int value);
int platSettingsSetText(const std::string& key, const std::string& section,
                        const std::string& name, const std::string& value);

// ---------------------------------------------------------------------------------------------
// Random numbers and run control
// ---------------------------------------------------------------------------------------------

// The standard generator: a linear congruential one with 15-bit results (0..32767).
void platSeedRandom(uint32_t seed);
int platRandom();
// True once the window was closed or the frame limit reached; the main loop stops there.
bool platCloseRequested();

// ---------------------------------------------------------------------------------------------
// Sound: our own mixer on an SDL audio device (headless: mixed by the virtual clock).
//
// Volume 0..255 is a gain of 40 * log10(v / 255) decibels (255 full, 0 silent), that is a linear
// factor of (v / 255)^2. An attenuation in hundredths of a decibel h gives 10^(-h / 2000);
// 9999 and above are silence. Sounds and streams share one handle space.
// ---------------------------------------------------------------------------------------------

// The linear factor of a volume 0..255.
inline double platVolumeFactor(int volume) {
  if (volume <= 0) return 0.0;
  if (volume >= 255) return 1.0;
  return (volume / 255.0) * (volume / 255.0);
}

// Opens the audio device (48 kHz stereo); 0 success, -1 when there is no sound.
int platSoundStart();
void platSoundShutdown();
bool platSoundAvailable();
// Loads an Ogg Vorbis file by engine path, or from bytes; -1 when missing, unreadable or not Ogg
// Vorbis (MP3 and other kinds have no decoder here).
int platSoundLoad(const std::string& enginePath);
int platSoundLoadMemory(const std::string& bytes);
// Plays from the start, once or looped (a loop restarts at the loop start).
int platSoundPlay(int sound, bool loop);
void platSoundStop(int sound);
bool platSoundPlaying(int sound);
void platSoundSetVolume(int sound, int volume);
void platSoundSetAttenuation(int sound, int hundredthsDb);
void platSoundSetLoopStartMs(int sound, int ms);
// Playback-rate factor for sounds loaded afterwards (1.0 normal; the pitch follows).
void platSetSoundRateFactor(double factor);
void platSoundRelease(int sound);

// A stream: a ring buffer of 16-bit PCM (interleaved channels) that the mixer plays from its
// cursor; the engine refills the parts the cursor has left.
int platStreamCreate(int sampleRate, int channels, int bufferBytes);
// Copies bytes into the ring at offset (bounded by its size); 0 success.
int platStreamWrite(int stream, int offset, const void* data, int bytes);
// Play cursor in bytes from the start of the ring.
int platStreamCursor(int stream);
void platStreamSetCursor(int stream, int bytes);

// Speech: text read aloud by espeak-ng's Japanese voice into a sound of the mixer, which plays,
// stops, takes its volume and is released as any sound. The text (CP932) is synthesised on a
// thread of the platform's own, so the call returns at once and the sound starts when its
// samples are ready (it counts as playing meanwhile); headless the call waits for them, so the
// virtual clock hears the speech from the moment it is played. -1 for an empty text or without
// sound; a text the voice cannot read, or a machine without the voice, gives a silent sound.
int platSpeechLoad(const std::string& textCp932);
// Whether the Japanese voice can be loaded (the first call waits for it).
bool platSpeechAvailable();

// ---------------------------------------------------------------------------------------------
// Movie textures: Ogg Theora files, with their Vorbis sound when they carry one. Files are known
// by their content, not their name; anything else (an MPEG stream among them) does not load.
// The picture of a playing movie follows its sound (or the clock when it has none); frames that
// come too late are decoded but never converted. Nothing here waits: each frame asks for the
// movie's texture and gets the frame due at that moment. Headless, the virtual clock drives it
// and the sound goes into the capture with the rest of the mix.
// ---------------------------------------------------------------------------------------------

// Loads a movie by engine path (the same lookup as platReadFile); -1 when missing or not Ogg
// Theora, or when the picture is above 4096 x 4096 or placed at an odd offset in its frame.
int platMovieLoad(const std::string& enginePath);
// As platMovieLoad, from bytes.
int platMovieLoadMemory(const std::string& bytes);
// Why the last load failed ("" after a success): "missing", "mpeg", "not theora", "damaged",
// "too large", "odd offset".
std::string platMovieLastError();
// Plays on from where it stands (from the start after a rewind); 0 success.
int platMoviePlay(int movie);
// Stops the picture and the sound where they are.
void platMovieStop(int movie);
// Back to the first frame; a playing movie plays on from there.
void platMovieRewind(int movie);
// True while started and not at its end.
bool platMoviePlaying(int movie);
// Volume in hundredths of a decibel, 10000 full and 0 silent.
void platMovieSetVolume(int movie, int volume);
// The texture showing the frame due now (the first frame before playing); -1 for no movie. The
// texture's pixels change as the movie plays; it belongs to the movie (never free it).
int platMovieTexture(int movie);
// Picture size of the movie.
int platMovieSize(int movie, int* width, int* height);
void platMovieFree(int movie);

// ---------------------------------------------------------------------------------------------
// Platform archives: ZIP files (voices, effects, picture folders) read by entry name.
// Entry names are CP932 as the engine spells them; a ZIP stores them as UTF-8 (flagged) and
// names of unflagged entries are taken as CP932. Lookups ignore the case of single-byte Latin
// letters and treat "\" and "/" alike. Archive paths are UTF-8 disk paths.
// ---------------------------------------------------------------------------------------------

struct PlatZipInput {
  std::string name;  // CP932, "/" between folders
  std::string data;
};

// Writes a ZIP of the entries (deflated) to a temporary file and renames it over the path;
// 0 success, 1 failure (error says why).
int platZipWrite(const std::string& utf8Path, const std::vector<PlatZipInput>& entries, std::string& error);
// Entry names (CP932) and uncompressed sizes in the archive's order; 1 when not a readable ZIP.
int platZipList(const std::string& utf8Path, std::vector<std::string>& names, std::vector<uint64_t>* sizes);
// The largest entry an archive of this file name serves, by the kind it holds: effects ("zl_se*")
// and voices ("zl_cv*") kPlatZipSoundLimit, movie files ("zl_anim*") kPlatZipMovieLimit, anything
// else (picture folders "zl_pg*", sequence frames) the picture limit. A larger entry reads as
// absent, so a small archive cannot claim gigabytes of memory.
constexpr uint64_t kPlatZipSoundLimit = 16u << 20;
constexpr uint64_t kPlatZipPictureLimit = 64u << 20;
constexpr uint64_t kPlatZipMovieLimit = 512u << 20;
uint64_t platZipEntryLimit(const std::string& utf8Path);
// Reads the first entry whose name matches; 0 success, 1 absent, over its limit, unreadable or
// not a ZIP.
int platZipRead(const std::string& utf8Path, const std::string& nameCp932, std::string& out);

// ---------------------------------------------------------------------------------------------
// Fonts: glyphs through FreeType, installed fonts through fontconfig. Names are CP932.
// "ＭＳ 明朝" and "ＭＳ ゴシック" stand for an installed Japanese serif and sans face.
// ---------------------------------------------------------------------------------------------

// Family names of installed Japanese fonts whose name holds a double-byte character; none
// begins with "@". Sorted, without repeats.
std::vector<std::string> platListJapaneseFonts();
// Whether a font of that name can be opened as itself ("メイリオ" only when a family of that name
// is listed; the two default names when their stand-in faces are installed).
bool platFontInstalled(const std::string& name);
// Opens a face at pixel size (FreeType's pixel size); bold is synthesised when the face has no
// bold. -1 when no face can be found.
int platFontOpen(const std::string& name, int pixelSize, bool bold);
void platFontClose(int font);
// Ascender of the size in pixels; 0 when no such font.
int platFontAscent(int font);

// One rendered glyph: grey levels 0..64 (65 levels), rows of pitch bytes (a multiple of 4).
struct PlatGlyph {
  int width = 0, height = 0, pitch = 0;
  int originX = 0, originY = 0;  // bitmap left, and top above the baseline
  int advance = 0;               // pen advance in pixels
  std::vector<uint8_t> levels;   // pitch x height; empty for a blank glyph
};
// Renders one Shift-JIS code (below 256 a single byte, else lead << 8 | trail); primitive
// renders without anti-aliasing (levels 0 or 64). 0 success (a blank glyph has no levels),
// 1 when the code has no character or the face no glyph for it, -1 no such font.
int platFontRenderGlyph(int font, int code, bool primitive, PlatGlyph& out);

// ---------------------------------------------------------------------------------------------
// The run's temporary folder and resource names
// ---------------------------------------------------------------------------------------------

// The private temporary folder of this run (absolute engine path, made with mkdtemp under
// $TMPDIR or /tmp on first use); "" when it cannot be made.
std::string platTempFolder();
// Removes the temporary folder with everything in it; platShutdown calls it.
void platRemoveTempFolder();
// Whether a resource name may become part of a path: no NUL byte, no ".." component, not absolute,
// no drive letter (a 0x5C second byte of a double-byte character is no separator).
bool platResourceNameSafe(const std::string& nameCp932);
