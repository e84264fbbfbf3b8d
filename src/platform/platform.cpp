// Backend dispatch, window settings, input getters and the window menu's data.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/internal.h"

// Holds the state shared with the backends and passes the game's calls on to the window or the
// headless backend. platConfigure picks the backend and resets the state, so it belongs before
// platStart; window settings made before the start are only stored, and platStart applies them
// together. Afterwards a setter stores its value and applies it at once. A run ends through
// closeRequested: present sets it at a limit, and platProcessMessages then answers -1. Input
// getters read the shared state, and several clear what they hand out.
PlatformState gPlat;
// Has a value from the beginning because platConfigure shuts down through it before it chooses a
// backend.
const Backend* gBackend = &kSdlBackend;

void platPicturesFreeAll();
void resetDrawState();

// The shutdown comes first, while gBackend and gPlat still describe the old run. Were the backend
// switched before it, the new one would be shut down and the old one left running.
void platConfigure(const PlatformOptions& options) {
  platShutdown();
  gPlat = PlatformState();
  gPlat.options = options;
  gBackend = options.headless ? &kHeadlessBackend : &kSdlBackend;
}

bool platIsHeadless() { return gPlat.options.headless; }

// A second call does nothing and reports success. A failed start leaves the flag false, so it can
// be tried again.
int platStart() {
  if (gPlat.started) return 0;
  if (gBackend->start() != 0) return -1;
  gPlat.started = true;
  gBackend->applyWindowSettings();
  return 0;
}

void platShutdown() {
  // Movies go first: freeing them releases textures and sounds, so the sound system and the
  // texture table must still be there.
  moviesFreeAll();
  platSoundShutdown();
  // Also before start: the window backend may hold the video subsystem from display queries.
  gBackend->shutdown();
  gPlat.started = false;
  platPicturesFreeAll();
  texturesFreeAll();
  resetDrawState();
  summaryReset();
  // The handle's picture is gone by now. With -1, the next platSetGraphicsMode makes a new buffer
  // even if the size is the same.
  gPlat.backBuffer = -1;
  platRemoveTempFolder();
}

void platSetLogFile(bool) {}
void platSetArchiveExtension(const std::string& ext) { filesSetArchiveExtension(ext); }

int platProcessMessages() {
  if (!gPlat.started) return -1;
  int r = gBackend->processMessages();
  // Tested after the backend has run, so a close requested during this very pass already counts,
  // and it overrides the backend's result.
  if (gPlat.closeRequested) return -1;
  return r;
}

// ---- window ----

int platSetGraphicsMode(int width, int height) {
  // Refused before anything changes, so the old mode and back buffer stay in use.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return 1;
  // In full screen the display changes with the back buffer; a mode it lacks changes nothing.
  if (!gPlat.windowed && gPlat.started && gBackend->fullScreenMode(width, height, true) != 0) return 1;
  // The same size keeps the buffer together with its contents; nothing is cleared.
  if (gPlat.backBuffer >= 0 && gPlat.screenWidth == width && gPlat.screenHeight == height) return 0;
  platPictureFree(gPlat.backBuffer);
  gPlat.screenWidth = width;
  gPlat.screenHeight = height;
  gPlat.backBuffer = platPictureCreate(width, height);
  // New pixels are all zero, alpha included; this makes them opaque black. If the buffer could not
  // be made, it finds none and returns, and the result below is 1.
  platClearBackBuffer();
  if (gPlat.started) gBackend->applyWindowSettings();
  return gPlat.backBuffer >= 0 ? 0 : 1;
}

int platScreenWidth() { return gPlat.screenWidth; }
int platScreenHeight() { return gPlat.screenHeight; }

// Does nothing before the start; the value waits in gPlat until platStart applies it.
static void applyWindow() {
  if (gPlat.started) gBackend->applyWindowSettings();
}

void platSetWindowTitle(const std::string& title) { gPlat.title = title; applyWindow(); }
void platSetWindowIcon(int resourceNumber) { gPlat.iconResource = resourceNumber; applyWindow(); }
int platSetWindowed(bool windowed) {
  // Only a real change from window to full screen in a started run asks the backend. If it
  // refuses, gPlat.windowed keeps its old value.
  if (!windowed && gPlat.windowed && gPlat.started && gBackend->fullScreenMode(gPlat.screenWidth, gPlat.screenHeight, false) != 0)
    return 1;
  gPlat.windowed = windowed;
  applyWindow();
  return 0;
}
bool platIsWindowed() { return gPlat.windowed; }
void platSetWindowBorderless(bool borderless) { gPlat.borderless = borderless; applyWindow(); }

void platSetWindowPosition(int x, int y) {
  gPlat.windowX = x;
  gPlat.windowY = y;
  // Counts the requests, so asking again for the same coordinates still differs from an apply
  // caused by another setting, such as the title.
  ++gPlat.windowPositionRequests;
  applyWindow();
}

void platSetWindowScale(double x, double y) {
  (void)y;  // one scale for both axes: the picture keeps its aspect
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
  // limits themselves are excluded.
  if (!(x > 0.05 && x < 16.0)) return;
  gPlat.windowScale = x;
  ++gPlat.windowScaleRequests;
  applyWindow();
}

// Once started, the backend's own scale is the answer, not the last one asked for.
double platGetWindowScale() {
  if (gPlat.started) return gBackend->windowScale();
  return gPlat.windowScale;
}

void platSetWindowResizable(bool resizable) { gPlat.resizable = resizable; applyWindow(); }
void platSetRunWhileInactive(bool run) { gPlat.runWhileInactive = run; }
bool platWindowActive() { return gPlat.active; }

int platRefreshRate() { return gBackend->refreshRate(); }
void platDesktopSize(int* width, int* height) { gBackend->desktopSize(width, height); }
int platWorkAreaHeight() { return gBackend->workAreaHeight(); }

std::vector<PlatDisplayMode> platDisplayModes(int max) {
  std::vector<PlatDisplayMode> modes;
  if (max > 0) gBackend->displayModes(modes, max);
  // Cuts the list should the backend give more than max. With max = -1 the empty list counts as
  // longer, and resizing to 0 keeps it empty rather than passing a negative size.
  if ((int)modes.size() > max) modes.resize(std::max(max, 0));
  return modes;
}

void platSetDeviceRestoreCallback(void (*callback)()) { gPlat.deviceRestore = callback; }

// ---- back buffer and present ----

int platBackBuffer() { return gPlat.backBuffer; }
void platClearBackBuffer() {
  const PixelBuffer* b = pictureBuffer(gPlat.backBuffer);
  if (!b || b->depth != 32) return;
  SummaryRect all{0, 0, b->width, b->height};
  SummaryOp op;
  op.kind = kSumClear;
  op.rect = all;
  // The clear is first offered to the summary as an operation; if it is taken, no pixel is written
  // here.
  if (summaryTakeOp(op)) return;
  // Only the rectangle that changed when the frame is drawn again there.
  SummaryRect r = all;
  summaryClip(&r);
  if (r.empty()) return;
  // The quiet access, because the summary has already been told of this clear; the reporting one
  // would mark it as an outside write.
  uint8_t* px = pictureWritableQuiet(gPlat.backBuffer);
  const uint32_t black = 0xFF000000u;
  for (int y = r.y1; y < r.y2; ++y) {
    // The offset is in pixels until the factor 4. The right and bottom edges are exclusive, so the
    // fill covers x2 - x1 pixels.
    uint32_t* row = reinterpret_cast<uint32_t*>(px + ((size_t)y * b->width + r.x1) * 4);
    std::fill(row, row + (r.x2 - r.x1), black);
  }
}

// For start-up measurements: seconds on CLOCK_MONOTONIC, the clock a harness reads before it starts
// the program, so the difference is the time from start to the first frame shown.
static void writeFirstFrameStamp(const std::string& path) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "%s: cannot write the first-frame stamp\n", path.c_str());
    return;
  }
  // Nanoseconds are padded to nine digits: 5 s and 42 ns must read 5.000000042, not 5.42.
  std::fprintf(f, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
  std::fclose(f);
}

// Ten seconds of game time at 16 ms a pass.
constexpr int kHeadlessIdleFrames = 625;

// Before the start this does nothing. A negative frame limit means no limit; a limit of 0 already
// ends the run at the first present.
static void present(bool paced) {
  if (!gPlat.started) return;
  // Read before the backend's present, because the test needs the count as it stood before this
  // frame.
  bool first = gPlat.frameCount == 0;
  gBackend->present(paced);
  if (first && !gPlat.options.firstFrameStamp.empty()) writeFirstFrameStamp(gPlat.options.firstFrameStamp);
  // --frames: in the window as headless, the run ends as if the window were closed.
  if (gPlat.options.frameLimit >= 0 && gPlat.frameCount >= gPlat.options.frameLimit) gPlat.closeRequested = true;
  // Headless with neither an event script nor --frames nothing can ever answer the game: once it
  // has waited for the player for ten seconds of game time the run ends, rather than spinning on.
  if (gPlat.options.headless && gPlat.options.inputScript.empty() && gPlat.options.frameLimit < 0) {
    // Counts frames in an unbroken row: a single frame without waiting sets it back to 0. 625
    // frames of 16 ms make 10,000 ms.
    gPlat.framesWaitingForPlayer = gPlat.waitingForPlayer ? gPlat.framesWaitingForPlayer + 1 : 0;
    // An equality, so the message appears once as the row reaches 625 and not again on the frames
    // after it.
    if (gPlat.framesWaitingForPlayer == kHeadlessIdleFrames) {
      std::fprintf(stderr, "zolt: headless without an event script: the game waits for the player; the run ends\n");
      gPlat.closeRequested = true;
    }
  }
}

void platPresent() { present(true); }
void platPresentNow() { present(false); }

// waitForEvent is optional in a backend: a null pointer means it cannot wait, and platWaitForEvent
// then returns at once.
bool platWaitsForEvents() { return gPlat.started && gBackend->waitForEvent != nullptr; }

void platWaitForEvent(int ms) {
  if (ms > 0 && platWaitsForEvents()) gBackend->waitForEvent(ms);
}

int platFrameCount() { return gPlat.frameCount; }
void platSetWaitingForPlayer(bool waiting) { gPlat.waitingForPlayer = waiting; }
bool platInputScriptFinished() { return gBackend->inputScriptFinished(); }

// ---- window menu ----

static MenuItem* menuItem(int item) {
  // Deleted items keep their slot but count as missing. The pointer returned points into the
  // vector, so it must not be kept across platMenuAddItem, which may move the items.
  if (item < 0 || item >= (int)gPlat.menu.size() || !gPlat.menu[item].used) return nullptr;
  return &gPlat.menu[item];
}

void platMenuReset() { gPlat.menu.clear(); }

// A parent of -1 puts the item at the top level; any other parent has to exist. The result is the
// item's index, and slots of deleted items are not reused until platMenuReset empties the list.
int platMenuAddItem(int parent, const std::string& text) {
  if (parent != -1 && !menuItem(parent)) return -1;
  MenuItem m;
  m.used = true;
  m.parent = parent;
  m.text = text;
  gPlat.menu.push_back(m);
  return (int)gPlat.menu.size() - 1;
}

int platMenuFindItem(const std::string& text) {
  for (size_t i = 0; i < gPlat.menu.size(); ++i)
    if (gPlat.menu[i].used && gPlat.menu[i].text == text) return (int)i;
  return -1;
}

void platMenuEnableItem(int item, bool enabled) {
  if (MenuItem* m = menuItem(item)) m->enabled = enabled;
}

bool platMenuItemEnabled(int item) {
  MenuItem* m = menuItem(item);
  return m && m->enabled;
}

// Reading clears the mark, so one selection is reported once.
bool platMenuTakeSelected(int item) {
  MenuItem* m = menuItem(item);
  if (!m) return false;
  bool s = m->selected;
  m->selected = false;
  return s;
}

void platMenuDeleteItem(int item) {
  MenuItem* m = menuItem(item);
  if (!m) return;
  // Marked unused rather than erased: erasing would shift the later items, and both the game's
  // handles and the parent fields are indexes.
  m->used = false;
  for (MenuItem& child : gPlat.menu)
    if (child.used && child.parent == item) child.used = false;
}

int platMenuHeight() {
  if (!gPlat.started) return 0;
  return gBackend->menuHeight();
}

// ---- clock and input ----

int32_t platClock() { return gBackend->clock(); }

void platSleep(int ms) {
  if (ms <= 0) return;
  gBackend->sleep(ms);
}

void platPointer(int* x, int* y) {
  *x = gPlat.pointerX;
  *y = gPlat.pointerY;
}

// Stored before the backend is asked, so platPointer gives the new place at once, even before the
// start.
void platMovePointer(int x, int y) {
  gPlat.pointerX = x;
  gPlat.pointerY = y;
  if (gPlat.started) gBackend->movePointer(x, y);
}

void platShowPointer(bool show) {
  if (gPlat.started) gBackend->showPointer(show);
}

// Marks the buttons as read but leaves their state, so a held button shows again at the next call.
int platButtons() {
  gPlat.buttonsUnread = 0;
  return gPlat.buttons;
}

// Hands over the wheel value and leaves 0, so the same movement is not counted twice.
int platTakeWheel() {
  int w = gPlat.wheel;
  gPlat.wheel = 0;
  return w;
}

// The caller's array must hold 256 bytes; the size in the parameter is not enforced by the
// language. Only the unread marks are cleared, not the keys.
void platKeyState(uint8_t keys[256]) {
  std::memset(gPlat.keysUnread, 0, sizeof gPlat.keysUnread);
  std::memcpy(keys, gPlat.keys, 256);
}

int platDroppedFileCount() { return (int)gPlat.droppedFiles.size(); }

// Takes from the end of the list, so the last entry comes out first. An empty string means none
// are left.
std::string platTakeDroppedFile() {
  if (gPlat.droppedFiles.empty()) return "";
  std::string p = gPlat.droppedFiles.back();
  gPlat.droppedFiles.pop_back();
  return p;
}

void platClearDroppedFiles() { gPlat.droppedFiles.clear(); }

struct KeyName {
  const char* name;
  int code;
};

// Names must be in lower case, since the search lowers only the name asked for. Aliases simply
// repeat a code, as "esc" and "escape" do.
static const KeyName kKeyNames[] = {
    {"escape", 1},    {"esc", 1},       {"1", 2},        {"2", 3},         {"3", 4},
    {"4", 5},         {"5", 6},         {"6", 7},        {"7", 8},         {"8", 9},
    {"9", 10},        {"0", 11},        {"minus", 12},   {"equals", 13},   {"backspace", 14},
    {"back", 14},     {"tab", 15},      {"q", 16},       {"w", 17},        {"e", 18},
    {"r", 19},        {"t", 20},        {"y", 21},       {"u", 22},        {"i", 23},
    {"o", 24},        {"p", 25},        {"enter", 28},   {"return", 28},   {"ctrl", 29},
    {"lctrl", 29},    {"a", 30},        {"s", 31},       {"d", 32},        {"f", 33},
    {"g", 34},        {"h", 35},        {"j", 36},       {"k", 37},        {"l", 38},
    {"shift", 42},    {"lshift", 42},   {"z", 44},       {"x", 45},        {"c", 46},
    {"v", 47},        {"b", 48},        {"n", 49},       {"m", 50},        {"rshift", 54},
    {"alt", 56},      {"lalt", 56},     {"space", 57},   {"f1", 59},       {"f2", 60},
    {"f3", 61},       {"f4", 62},       {"f5", 63},      {"f6", 64},       {"f7", 65},
    {"f8", 66},       {"f9", 67},       {"f10", 68},     {"f11", 87},      {"f12", 88},
    {"kpenter", 156}, {"rctrl", 157},   {"ralt", 184},   {"home", 199},    {"up", 200},
    {"pageup", 201},  {"pgup", 201},    {"left", 203},   {"right", 205},   {"end", 207},
    {"down", 208},    {"pagedown", 209}, {"pgdn", 209},  {"insert", 210},  {"delete", 211},
};

int platKeyCodeByName(const std::string& name) {
  std::string lower;
  // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
  // have. "ESC" becomes "esc" and gives 1.
  for (char c : name) lower += (char)std::tolower((unsigned char)c);
  for (const KeyName& k : kKeyNames)
    if (lower == k.name) return k.code;
  return -1;
}

int platPadButtons() {
  // Adds the bits in padPressed to those held now, so a press already released is still seen by
  // one call; clearing it keeps the next call from seeing it again.
  int bits = gPlat.padButtons | gPlat.padPressed;
  gPlat.padPressed = 0;
  return bits;
}

// An axis outside the array reads as 0, the same as an axis with no deflection, so an unknown
// name's -1 does no harm here.
int platPadAxis(int axis) { return axis >= 0 && axis < kPadAxes ? gPlat.padAxes[axis] : 0; }

int platPadCount() { return gPlat.padCount; }

namespace {

struct PadName {
  const char* name;
  int value;
};

const PadName kPadButtonNames[] = {
    {"a", PAD_A},           {"b", PAD_B},
    {"x", PAD_X},           {"y", PAD_Y},
    {"back", PAD_BACK},     {"select", PAD_BACK},
    {"guide", PAD_GUIDE},   {"start", PAD_START},
    {"leftstick", PAD_LSTICK}, {"rightstick", PAD_RSTICK},
    {"lb", PAD_LSHOULDER},  {"leftshoulder", PAD_LSHOULDER},
    {"rb", PAD_RSHOULDER},  {"rightshoulder", PAD_RSHOULDER},
    {"up", PAD_UP},         {"down", PAD_DOWN},
    {"left", PAD_LEFT},     {"right", PAD_RIGHT},
};

const PadName kPadAxisNames[] = {
    {"leftx", PAD_AXIS_LEFTX},          {"lefty", PAD_AXIS_LEFTY},
    {"rightx", PAD_AXIS_RIGHTX},        {"righty", PAD_AXIS_RIGHTY},
    {"lt", PAD_AXIS_LTRIGGER},          {"lefttrigger", PAD_AXIS_LTRIGGER},
    {"rt", PAD_AXIS_RTRIGGER},          {"righttrigger", PAD_AXIS_RTRIGGER},
};

// N is deduced from the table, so buttons and axes share one search and a new row needs no count
// changed. Case is ignored; an unknown name gives -1.
template <size_t N>
int lookUpPadName(const PadName (&table)[N], const std::string& name) {
  std::string lower;
  for (char c : name) lower += (char)std::tolower((unsigned char)c);
  for (const PadName& p : table)
    if (lower == p.name) return p.value;
  return -1;
}

}  // namespace

int platPadButtonByName(const std::string& name) { return lookUpPadName(kPadButtonNames, name); }
int platPadAxisByName(const std::string& name) { return lookUpPadName(kPadAxisNames, name); }
