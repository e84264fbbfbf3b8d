// The configuration screen (system screen 4): a picture map over the settings G0..G99. A base
// picture shows every control, an "on" picture of the same size every control selected, and each
// control is a numbered rectangle (an element) whose "on" part is copied over the base. A second
// page holds the voice filters when the definitions ask for it, and a font page chooses the
// message font. Core's input and frame driver open it and run its steps; drawing only draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/focus_rect.h"

constexpr int kConfigElements = 300;
// The self-voicing toggle (sound/speech.h): lit while the text is read aloud.
constexpr int kSelfVoicingElement = 276;

// Element types: absent, plain, slider with minus and plus parts, filter slider with them.
enum { kElementAbsent = 0, kElementPlain = 1, kElementSlider = 2, kElementFilterSlider = 3 };
// Parts of an element under the pointer.
enum { kPartBody = 0, kPartMinus = 1, kPartPlus = 2 };

struct ConfigRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // game-screen pixels, right and bottom exclusive
  bool holds(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
};

struct ConfigElement {
  int type = kElementAbsent;
  ConfigRect rect, minus, plus;
};

struct FontPage {
  bool open = false;
  std::vector<std::string> fonts;  // CP932
  int chosen = -1, page = 0, hovered = -1;  // hovered: a name 0..47 of the page, or 100 + button
  int x = 0, y = 0, width = 0, height = 0, columns = 0, rows = 0;
  int keptBold = 0, keptAdjust = 0, keptYAdjust = 0, bold = 0;
  int panel = -1, texture = -1;    // the dark panel with the names and buttons drawn in
};

struct ConfigScreen {
  ConfigElement elements[kConfigElements];
  // Textures of the current page (base, "on", hover) and of the other page, swapped by 89.
  int base = -1, on = -1, hover = -1, knob = -1, sample = -1;
  int otherBase = -1, otherOn = -1, otherHover = -1;
  int hoverPictures[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // "CFG_OM1" ..
  int32_t saved[100] = {};         // G0..G99 on opening, for discard
  int openingMode = 0;             // the screen mode on opening
  bool openingSelfVoicing = false; // self-voicing on opening
  int openingMute = 0;             // G53 or G95 on opening
  std::string openingLoop;         // the channel-0 loop name on opening
  bool testLoopPlayed = false;     // the loop test took channel 0
  int page = 0;                    // 0 main, 1 filters
  int hovered = 0;                 // element number + 1, 0 none
  int part = kPartBody;
  bool dragging = false;
  int dragged = -1;                // the slider a drag started on, -1 none
  int inputLock = 0;               // frames left without hover and press
  int voiceTurn = 0;               // the next "VOL_TEST_CV" name
  int menuRequest = -1;            // the window menu refresh kind owed to core, -1 none
  FontPage font;
};

extern ConfigScreen gConfigScreen;

// Opens the screen (quiet: without the opening transition); refused while a full-screen picture
// animation plays.
void openConfig(bool quiet = false);
// Counts the input lock down; once a frame while the screen is open.
void configTick();
// A press: right button (2) goes back a page or closes; left (1) acts on the element.
bool configPress(int bits);
// A release ends dragging.
void configRelease(int bits);
// The pointer moved: the element and part under it, and a dragged slider's new value.
void configHover();
// Draws the screen (or the font page over it) at the screen offset.
void configDraw();
// Closes the screen, putting G0..G99 and the screen mode back when discarding.
void closeConfig(bool discard = false);
// The controls of the shown page (or of the font page over it), for the keyboard and pad focus.
void configFocusRects(FocusRects& out);
// Steps the slider at a point of the screen down (direction < 0) or up by 16, as its minus or
// plus part would; false when no slider is there.
bool configStepSlider(int x, int y, int direction);
// The window menu refresh the screen's opening or closing owes (-1 none); core takes it.
int takeConfigMenuRequest();

// The element table for the current definitions and configuration: rectangles and types.
void buildConfigElements(ConfigElement* elements);
// A slider's value from the pointer x: the minus and plus parts step by 16; on the bar, with a
// knob of knobWidth, 0 left of x1 + k / 2, 255 from x2 - k / 2, linear between. 0 for a bar no
// wider than the knob.
int sliderValue(const ConfigRect& r, int part, int value, int pointerX, int knobWidth);
// The width of a "VOLUME_KNOB" bar of step n for a value: whole steps, at least 1 above 0.
int knobBarWidth(const ConfigRect& r, int value, int step);
// What the voice test plays next: the "VOL_TEST_CV" names in turn (an empty one is "TEST_CV"),
// else filter row 0's name + "_TEST", else "CV_TEST".
std::string nextVoiceTestName();
// The defaults of element 66.
void applyConfigDefaults();
// The text speed the window takes: the slider's or the choice's (G58 as it is), otherwise 255
// with G61 set and 180 without, written to G58.
void applyTextSpeed();

// The voice-continues setting: a click does not stop the voice.
bool voiceContinues();
// The wheel opens the backlog screen (list) rather than the scene replay.
bool wheelOpensBacklogScreen();

// Font page (element 30).
void openFontPage();
// The same with a list of fonts given (the installed ones for openFontPage).
void openFontPageWith(const std::vector<std::string>& fonts);
void fontPageHover();
// The font page's buttons and the names of its page, for the keyboard and pad focus.
void fontPageFocusRects(FocusRects& out);
void fontPagePress(int bits);
void drawFontPage();
void closeFontPage();
