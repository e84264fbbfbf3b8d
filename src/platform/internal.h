// State shared by the platform's modules and its two backends. Not for use outside platform/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/platform.h"

// Pixels of a picture or texture; pictures and textures share a buffer until one is written.
struct PixelBuffer {
  int width = 0, height = 0, depth = 32;  // 32: B, G, R, A; 8: palette indices
  std::shared_ptr<std::vector<uint8_t>> pixels;
  std::shared_ptr<std::vector<uint32_t>> palette;
  const uint8_t* data() const { return pixels ? pixels->data() : nullptr; }
};

// Read-only buffer of a picture, nullptr when there is none.
const PixelBuffer* pictureBuffer(int picture);
// A new picture holding this buffer (shared, not copied); -1 on failure.
int pictureFromBuffer(const PixelBuffer& buffer);
// Makes a buffer's pixels its own before it is written.
void detachBuffer(PixelBuffer& buffer);

// Writable pixels of a picture without counting as a write from outside the drawing code (the
// drawing code and the back buffer's clear report their writes as summaries).
uint8_t* pictureWritableQuiet(int picture);

// Texture buffer for drawing; nullptr when there is none.
const PixelBuffer* textureBuffer(int texture);
// A number that changes whenever the texture's pixels may have changed (0 for no texture); never
// given twice in a run, so a freed handle made again reads as new.
uint64_t textureSerial(int texture);
// True when the texture is a rule texture.
bool textureIsRule(int texture);
void texturesFreeAll();
// Frees every movie (before the sounds and textures go).
void moviesFreeAll();
// A texture whose pixels its owner rewrites (a movie's): its writable buffer, made its own, with a
// new serial so that frames drawn with it count as changed. nullptr when there is no such texture.
PixelBuffer* textureBufferForWrite(int texture);

struct MenuItem {
  bool used = false;
  int parent = -1;
  std::string text;  // CP932
  bool enabled = true;
  bool selected = false;
};

struct TextInputField {
  bool used = false;
  int maxChars = 12;
  bool cancellable = true;
  int state = 0;     // 0 typing, 1 entered, 2 cancelled
  std::u32string text;
  int cursor = 0;
};

// What the backends report through events; the getters of platform.h read it.
struct PlatformState {
  PlatformOptions options;
  bool started = false;

  int screenWidth = 0, screenHeight = 0;
  int backBuffer = -1;
  std::string title;            // CP932
  int iconResource = -1;
  bool windowed = true;
  bool borderless = false;
  bool resizable = true;
  double windowScale = 1.0;
  int windowX = 0, windowY = 0;   // where the window was asked to go (the display's origin + this)
  int windowPositionRequests = 0;
  int windowScaleRequests = 0;  // counts platSetWindowScale calls: the same scale set again still resizes
  bool runWhileInactive = true;
  bool active = true;
  void (*deviceRestore)() = nullptr;

  int pointerX = 0, pointerY = 0;  // game-screen pixels
  int buttons = 0;
  int buttonsUnread = 0;           // pressed since the engine last read the buttons
  int wheel = 0;
  uint8_t keys[256] = {};
  uint8_t keysUnread[256] = {};    // went down since the engine last read the keys
  // Gamepads: the buttons held on any pad (PAD_ bits), those pressed since the engine last read
  // them, the axes (PAD_AXIS_, the last pad to move one wins) and the pads attached.
  int padButtons = 0;
  int padPressed = 0;
  int padAxes[6] = {};
  int padCount = 0;
  std::vector<std::string> droppedFiles;
  bool closeRequested = false;

  std::vector<MenuItem> menu;
  std::vector<TextInputField> textInputs;
  int activeTextInput = -1;

  int frameCount = 0;
  bool waitingForPlayer = false;
  int framesWaitingForPlayer = 0;  // headless: passes in a row the game has waited for the player
};

extern PlatformState gPlat;

// Writes a file given by its UTF-8 disk path through a temporary file and a rename; 0 success.
int writeDiskFileAtomic(const std::string& utf8Path, const std::string& data);

// UTF-8 <-> code points (invalid bytes are skipped).
std::u32string utf8ToCodepoints(const std::string& utf8);
std::string codepointsToUtf8(const std::u32string& codepoints);

// Reads (out given) or finds the first ZIP entry of that name; 0 found and read, 1 otherwise.
// *isZip tells whether libzip accepted the file as a ZIP at all.
int zipArchiveRead(const std::string& utf8Path, const std::string& nameCp932, std::string* out, bool* isZip);
// Moves the archive extension setting into the file module ("" turns the ZIP lookup off).
void filesSetArchiveExtension(const std::string& ext);

// Text input: feeds typed text and editing keys into the active field (shared by backends).
void textInputType(const std::string& utf8);
void textInputKey(int scanCode);

// The mixer's output: frames of stereo 16-bit sound at this rate.
constexpr int kMixRate = 48000;
// Mixes the next frames of every playing sound into out (interleaved left, right); the headless
// backend calls it as its clock advances.
void mixAudio(int16_t* out, int frames);
// The same for a sound device (the SDL one, from its own thread) asking at that time (mixClockMicros) for the buffer it plays next.
void mixAudioForDevice(int16_t* out, int frames, int64_t nowMicros);
int64_t mixClockMicros();
// Seconds of a sound's source played so far (its own clock, which a movie's picture follows). With
// a device it runs on through the buffer being played; at is a time of mixClockMicros.
double soundPositionSeconds(int sound);
double soundPositionSecondsAt(int sound, int64_t atMicros);
// Plays a sound once from that many seconds into it; 0 success.
int soundPlayFrom(int sound, double seconds);
// A sound whose samples come later (speech being synthesised): it plays silence and holds its
// place, counting as playing, until soundFillPcm gives it 16-bit mono PCM at a rate. job names
// the synthesis, so samples meant for a sound released meanwhile reach no newer sound.
int soundCreatePending(uint64_t job);
// Gives the pending sound of that job its samples; false when the sound is gone.
bool soundFillPcm(int sound, uint64_t job, std::vector<int16_t>&& pcm, int rate);
// Whether the pending sound of that job still waits for its samples.
bool soundPendingAlive(int sound, uint64_t job);
// Ends the speech synthesiser's thread (espeak-ng stays loaded for the process); platSoundShutdown
// calls it.
void speechShutdown();

// ---- frame summaries (frame_summary.cpp) ----

struct SummaryRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x2, y2 exclusive
  bool empty() const { return x1 >= x2 || y1 >= y2; }
};
// One drawing operation into the back buffer, with all it takes to draw it later.
enum SummaryKind : int { kSumClear = 1, kSumTexture, kSumSub, kSumRule, kSumStretched, kSumRotated, kSumQuad, kSumBox };
struct SummaryOp {
  int kind = 0;
  int64_t a[8] = {};                // the operation's arguments (doubles as their bits)
  int texture = -1, rule = -1;
  uint64_t textureSerial = 0, ruleSerial = 0;
  bool transparent = false;
  int blend = 255, brightR = 255, brightG = 255, brightB = 255;
  int clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
  SummaryRect rect;                 // where it may write
  uint64_t hash = 0;                // all of the above but rect
};
// Takes an operation into the back buffer (the hash and rectangle are made here). True when it
// must not be drawn now: the frame is being summed up.
bool summaryTakeOp(SummaryOp& op);
// Narrows a back-buffer clip rectangle to the change being drawn.
void summaryClip(SummaryRect* r);
// The back buffer is about to be written other than by a drawing operation, or read: a frame
// being summed up is drawn out first, and the rest of it is drawn as it comes.
void summaryBackBufferTouched(bool write);
// A texture is about to go: operations summed up so far that use it are drawn first.
void summaryTextureFreed();
// Draws the operations (draw.cpp), each with the draw state it was given; the state is kept.
void replaySummaryOps(const std::vector<SummaryOp>& ops, size_t from = 0, size_t to = SIZE_MAX);
// What changed in the back buffer since the last present; false when nothing did.
bool summaryShownChange(SummaryRect* r);
// The back buffer was shown.
void summaryPresented();
void summaryReset();

// ---- backends ----

// What differs between the window and the headless run. platConfigure chooses the table once;
// the shared code calls through it and never asks which backend it has. Each backend fills
// gPlat's input fields as it pumps its events.
struct Backend {
  int (*start)();                      // window (or none), graphics and input; 0 success
  void (*shutdown)();                  // also called when never started
  int (*processMessages)();            // pumps events; -1 when the run must end, else 0
  void (*present)(bool paced);         // shows the back buffer and counts the frame; paced: then
                                       // waits for the display's next refresh
  int32_t (*clock)();                  // milliseconds, non-negative 31-bit, rising
  void (*sleep)(int ms);               // ms > 0
  void (*applyWindowSettings)();       // title, icon, windowed, borderless, resizable, scale
  double (*windowScale)();             // the scale the window shows the game at now
  int (*refreshRate)();                // Hz
  void (*desktopSize)(int* width, int* height);
  int (*workAreaHeight)();
  int (*menuHeight)();                 // window pixels of the menu strip
  void (*movePointer)(int x, int y);   // game-screen pixels
  void (*showPointer)(bool show);
  void (*setTextInput)(bool on);       // the system's text input (IME) on or off
  int (*soundOpen)();                  // the sound output; 0 success, -1 no sound
  void (*soundClose)();                // called while the sounds still exist
  void (*soundCatchUp)();              // mixes up to now before a sound changes
  bool (*inputScriptFinished)();       // no scripted events left
  void (*waitForEvent)(int ms);        // nullptr: the backend presents every frame step
  // Exclusive full screen at width x height (exact) or the nearest mode the display has; 0 done,
  // 1 refused.
  int (*fullScreenMode)(int width, int height, bool exact);
  void (*displayModes)(std::vector<PlatDisplayMode>& out, int max);
};

extern const Backend kHeadlessBackend;  // headless/headless.cpp
extern const Backend kSdlBackend;       // sdl/sdl_backend.cpp
// The backend in use; the window's until platConfigure chooses.
extern const Backend* gBackend;
