// The viewer screen (game mode 5): pages of entry slots, the gallery display, the music controls
// and the character viewer. Core opens it with the lines of "_view" and acts on what a press asks.
#pragma once

#include <string>
#include <vector>

#include "base/focus_rect.h"
#include "extras/viewer_definition.h"

// What a press asks of the caller: the viewer closed, or a recollection of a scene to start.
struct ViewerRequest {
  enum Kind { None, Closed, Recollection } kind = None;
  std::string target;  // the scene's script target
};

// The gallery display of an entry.
struct GalleryDisplay {
  bool on = false;
  int slot = 0;
  int field = -1;          // index into the entry's pictures
  int picture = -1, texture = -1;  // owned
  int width = 0, height = 0;
  int marks = 0;
  bool panning = false;    // the first click started the pan
  int viewX = 0, viewY = 0;
  int grow = 0;            // frames of the grow from the slot done, 16 when full screen
};

// The character viewer's state.
struct CharacterPosition {
  int character = 0, body = 0, face = 0;
};

struct CharacterViewer {
  std::vector<LabelledName> characters;  // with "なし" first when three positions
  CharacterPosition positions[3];
  int active = 0;            // 0..2
  bool three = false;
  int background = 0;
  bool textWindow = false;
  int panelAlpha = 100;      // 0..100, fading by 20 a frame with HIDE
  int scrollOffset = 0, scrollState = 0;
  bool composed = false;
  // Pictures (CPU-side) and their textures, by name; -1 when absent.
  std::vector<std::string> names;
  std::vector<int> pictures, textures;
  int labels[4] = {-1, -1, -1, -1}, labelTextures[4] = {-1, -1, -1, -1};
  int plate = -1, plateTexture = -1;
  int dark = -1, darkTexture = -1;
  std::string lines[3];      // the message file: name, two lines
  bool messageFound = false;
  long long messageTime = -1;
  std::string previousBackground;
};

struct ViewerScreen {
  bool open = false;
  ViewerDefinition def;
  std::vector<std::string> lines;
  int number = 0, lastNumber = 0;
  int setOf[16] = {};         // the set shown, per viewer number
  int set = 0;
  int hovered = 0;
  int strength[kViewerSlots + 1] = {};  // highlight strength per slot (255 full)
  int base = -1, highlight = -1, frame = -1;                     // page pictures (owned)
  int baseTexture = -1, highlightTexture = -1, frameTexture = -1;
  int caption = -1, captionTexture = -1;
  std::vector<int> trackTextures;
  int digits = -1, digitTexture = -1;  // PER_NUM digit picture
  GalleryDisplay display;
  CharacterViewer chars;
  bool hidden = false;
  bool recollection = false;
  int currentTrack = 0;
  std::string background;     // shown when the viewer opened
};

extern ViewerScreen gViewer;

// Opens viewer n (0: the last one, 1 when none) from the lines of "_view"; false when the viewer
// has no header (nothing changes then).
bool openViewer(int n, const std::vector<std::string>& lines, const std::string& background);
// Per frame: hover, caption, fades, the grow and the pan, the character viewer's steps.
void viewerFrame();
// Draws the viewer; changes nothing.
void drawViewer();
// A press (bit 1 the right button).
ViewerRequest viewerPress(int bits);
void viewerRelease(int bits);
void viewerHover();
// The wheel has no action in the viewer; it is taken.
void viewerWheel();
// Closes the viewer (the caller refreshes the window menu).
void closeViewer();
// The recollection flag: a scene started from the viewer runs.
void setViewerRecollection(bool on);
bool viewerRecollection();
// The item code under (x, y): 0 none, 1..50 slot, 51 + button, 70 + viewer tab, 80 + set tab - 1,
// 120..136 character viewer controls.
int viewerHitTest(int x, int y);
// A control a press may reach now and its box, in the order the hit test tries them.
struct ViewerControl {
  int code;
  FocusRect box;
};
std::vector<ViewerControl> viewerControls();
// The boxes of those controls; none while the gallery display or the hidden page takes any press.
void viewerFocusRects(FocusRects& out);
// Whether the gallery display is on (the side menu offers its way out then).
bool galleryDisplayShown();
// Leaves the gallery display back to the page, as the right button does; false when it was off.
bool leaveGalleryDisplay();
// Frees everything (between in-process runs).
void resetViewerScreen();

// Internal steps shared by the files of the screen.
void buildViewerPage();
void freeViewerPage();
void startGalleryDisplay(int slot);
bool nextGalleryPicture();
void endGalleryDisplay();
void galleryDisplayFrame();
void drawGalleryDisplay();
void viewerMusicButton(int button);
void viewerNextTrack(int step);
void playViewerTrack(int k);
void setUpCharacterViewer();
void closeCharacterViewer();
void characterViewerFrame();
void drawCharacterViewer();
void characterViewerControls(std::vector<ViewerControl>& out);
int characterViewerScroll(int x, int y);
void characterViewerPress(int code);
bool composeCharacters();
void readMessageFile(bool force);
