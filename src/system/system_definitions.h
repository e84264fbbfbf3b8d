// The system definitions: "_sys_mes" (the texts of the confirmation panels) and "_system" (the
// layout of the sound and voice-filter parts of the configuration screen, the backlog's look, the
// side menu, text and auto speed choices, picture characters and a few switches). Both are read
// once at start-up. What lower layers use is stored in their own records: the voice filters and
// the volume slots (sound/), the picture characters (text/ glyph atlas), the quick-button style
// (text/ window); the rest stays here for the system screens.
#pragma once

#include <string>
#include <vector>

// The panel texts of "_sys_mes", in the order of the keys.
enum SystemMessage {
  kMsgConfirmExit = 0,
  kMsgConfirmKaiso,
  kMsgConfirmTitle,
  kMsgConfirmLoad,
  kMsgConfirmDelete,
  kMsgConfirmOverSave,
  kMsgConfirmOverCopy,
  kMsgConfirmCantSave,
  kMsgConfirmQuickSaved,
  kMsgConfirmChangeName,
  kMsgConfirmSaved,
  kMsgConfirmQuickLoad,
  kMsgConfirmBadSave,  // a slot file that cannot be loaded (the engine's own key)
  kMsgSaveFailed,      // a slot file that could not be written (the engine's own key)
  kSystemMessageCount
};
extern const char* const kSystemMessageKeys[kSystemMessageCount];  // "CONFIRM_EXIT" ...

struct DefinedRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A configuration-screen element as the definitions leave it: untouched (the configuration
// file's part table decides), placed here, or removed.
enum { kElementFromConfig = 0, kElementPlaced = 1, kElementRemoved = 2 };
struct DefinedElement {
  int state = kElementFromConfig;
  DefinedRect rect;
};
constexpr int kConfigElementCount = 300;

// "TEXT_SPD" / "AUTO_SPD": up to five choices of a size, each at (x, y) with its speed.
struct SpeedChoices {
  int count = 0, defaultChoice = 0, width = 0, height = 0;
  int x[5] = {}, y[5] = {}, speed[5] = {};
};

// "CFG_OM": elements first .. first + count - 1 show "CFG_OM" + picture at their corner + (dx, dy).
struct HoverPictureRange {
  int first = 0, count = 0, picture = 0, dx = 0, dy = 0;
};

// "VOL_SET" slot k: slider at (x, y), default volume, mute buttons from f5 .. f10.
struct VolumeSlot {
  bool defined = false;
  int x = 0, y = 0, defaultVolume = 255;
  int f[6] = {};  // f5 .. f10
};

// "VOL_TEST_CV", "_SE", "_LPSE", "_SYS", "_BGCV": a test button and what it plays.
struct VolumeTest {
  bool defined = false;
  int x = 0, y = 0;
  std::vector<std::string> names;  // the CV test plays them in turn; the others have one
};
constexpr int kSideMenuButtons = 17;
extern const char* const kSideMenuButtonKeys[kSideMenuButtons];  // "SDB_CLOSE" ... "SDB_EXPAND"

struct SystemDefinitions {
  std::string messages[kSystemMessageCount];  // CP932
  int pictureMessageX = 0, pictureMessageY = 0, pictureMessageCentred = 0;  // "CONFIRM_GRA"

  int volumeKnob = 0;      // "VOLUME_KNOB": 0 knob picture, n > 0 bar filled in steps of n
  int sampleType = 0;      // "TW_SAMPLE_TYPE"
  DefinedRect saveDeleteRect;  // "SAVE_DEL_RECT"
  SpeedChoices textSpeedChoices, autoSpeedChoices;
  // The defaults of G69 and G58: the configuration's speeds, or with "AUTO_SPD" / "TEXT_SPD"
  // choices the default choice (the settings then hold a choice, not a speed).
  int autoSpeed = 127;
  int textSpeed = 100;
  std::string pictureCharacters;  // "GAIJI" (CP932)
  std::vector<HoverPictureRange> hoverPictures;  // "CFG_OM"
  int backlogRed = 0, backlogGreen = 0, backlogBlue = 0, backlogAlpha = 0;  // "BLOG_DARK"
  int backlogType = 0;     // "BLOG_TYPE"
  DefinedRect backlogExit; // "BLOG_EXIT"
  DefinedRect backlogBack; // "BLOG_BACK": scene replay's button that goes back to the page shown
  bool filterPage = false; // "FILTER_PAGE": the filters on a page of their own
  DefinedRect filterPageSwitch;
  int filterButton[6] = {};  // "FILTER_BUTTON": w, h, dx1, dy1, dx2, dy2
  int filterVolume[4] = {};  // "FILTER_VOLUME": w, h, dx, dy
  int filterTest[4] = {};    // "FILTER_TEST": w, h, dx, dy
  int filterReverse = 0;     // "FILTER_REVERSE"
  int barWidth = 0, barHeight = 0;          // "VOL_BAR_SIZE"
  int muteWidth = 0, muteHeight = 0;        // "VOL_MUTE_SIZE"
  int stepWidth = 0, stepHeight = 0;        // "VOL_BTN_SIZE"
  int plusDx = 0, plusDy = 0;               // "VOL_BTN+"
  int minusDx = 0, minusDy = 0;             // "VOL_BTN-"
  VolumeSlot slots[10];                     // "VOL_SET"
  int testWidth = 0, testHeight = 0;        // "VOL_TEST_SIZE"
  VolumeTest tests[5];                      // CV, SE, LPSE, SYS, BGCV
  bool sideMenu = false;                    // "SIDE_MENU" with a non-zero x1
  DefinedRect sideMenuArea;
  int sideMenuX = 0, sideMenuY = 0;         // "SIDE_POS"
  DefinedRect sideMenuButtons[kSideMenuButtons];  // "SDB_..."
  bool menuDisabled = false;

  DefinedElement elements[kConfigElementCount];
};

extern SystemDefinitions gSystemDefinitions;

// Back to the defaults of both files (and the records of lower layers they fill): the texts of
// the panels, the configuration's speeds, no filters, the plain volume slots.
void resetSystemDefinitions();
// Reads the lines of "_sys_mes" (as written); a key missing keeps its text.
void loadSystemMessages(const std::vector<std::string>& lines);
// Reads the lines of "_system" (upper-cased here), then places the configuration elements, and in
// the slot volume scheme removes the five-volume elements and gives silent slots their defaults.
void loadSystemDefinitions(const std::vector<std::string>& lines);
// The panel text of a key, CP932 (the engine's own when none was given).
std::string systemMessage(int which);
