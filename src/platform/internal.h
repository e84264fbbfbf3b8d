// State shared by the platform's modules and its two backends. Not for use outside platform/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// Texture buffer for drawing; nullptr when there is none.
const PixelBuffer* textureBuffer(int texture);
// True when the texture is a rule texture.
bool textureIsRule(int texture);
void texturesFreeAll();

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
  std::vector<std::string> droppedFiles;
  bool closeRequested = false;

  std::vector<MenuItem> menu;
  std::vector<TextInputField> textInputs;
  int activeTextInput = -1;

  int frameCount = 0;
  bool waitingForPlayer = false;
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

// Backend operations. Each backend fills gPlat's input fields as it pumps its events.
int headlessStart();
void headlessShutdown();
int headlessProcessMessages();
void headlessPresent();
int32_t headlessClock();
void headlessSleep(int ms);
void headlessApplyWindowScale(double scale);
// The virtual clock in microseconds (0 outside the headless backend).
int64_t headlessNowMicros();
// Mixes the headless sound up to that virtual time.
void headlessMixUntil(int64_t nowMicros);

int sdlStart();
void sdlShutdown();
int sdlProcessMessages();
void sdlPresent();
int32_t sdlClock();
void sdlSleep(int ms);
// Applies title, icon, windowed, borderless, resizable, scale and position from gPlat.
void sdlApplyWindowSettings();
double sdlCurrentWindowScale();
int sdlRefreshRate();
void sdlDesktopSize(int* width, int* height);
int sdlWorkAreaHeight();
void sdlMovePointer(int x, int y);
void sdlShowPointer(bool show);
void sdlSetTextInput(bool on);
int sdlMenuHeight();
