// The two backlog screens over the recorded pages (system/backlog.h): scene replay inside the
// message window (system screen 3) and the list of past messages (system screen 2). Core's input
// opens them and hands them the pointer, the frame driver runs the list's frame step and draws
// it; the window menu follows the open screen from core.
#pragma once

#include <string>
#include <vector>

#include "base/focus_rect.h"

// ---- scene replay (system screen 3) ----------------------------------------------------------

struct SceneReplay {
  bool open = false;
  int position = 1;                 // 1 = the newest page
  // The live scene, put back on close.
  std::string background;
  int backgroundMode = 0, centreX = 0, centreY = 0, zoom = 0;
  int targetX = 0, targetY = 0, targetZoom = 0;
  std::string overlay, face;
  bool faceShown = false;
  std::string sprites[5];
  int spriteCount = 0, spriteLine = 0;
  std::string speaker;
  int plateState = 0;
  int windowShown = 0, fadeValue = 0, fadeStep = 0, fadeFrames = 0, fadeTarget = 0;
  int backLabel = -1;               // the going-back button's label
};
extern SceneReplay gSceneReplay;

// Opens scene replay on the newest page (game modes 1 to 3, a page recorded); 0 opened, 1 not.
int replayOpen();
// One page back (+1, the wheel away from the player, Page Up) or forward (-1); forward from the
// newest closes.
void replayStep(int direction);
// A press: left goes forward, right closes.
void replayClick(int bits);
// Puts the live scene, page and window back and leaves system screen 3.
void replayClose();
// Whether the game can go back to the page shown (its start is kept).
bool replayCanGoBack();
// Going back (the button, the B key): asks core to return the game to the page shown, so the
// player can choose again; 0 asked, 1 nothing is kept for that page (the button is greyed).
int replayGoBack();
// Draws scene replay's going-back button over the window (drawing only).
void replayDraw();
// The going-back button while it can go back (the focus's list; the press tests the same rectangle).
void replayFocusRects(FocusRects& out);
// Makes scene replay's own textures again after the platform lost its textures.
void remakeReplayTextures();

// ---- the list (system screen 2) ---------------------------------------------------------------

// One display line of the list: a header (">" speaker "," voices) or a line of text.
struct BacklogLine {
  std::string text;
  bool header = false;
};

struct BacklogList {
  bool open = false;
  std::vector<BacklogLine> lines;
  int position = 1;                 // 1 = the last page
  int visibleRows = 0;
  int firstLine = 0;                // the line on the top row, as drawn last
  std::vector<std::string> voiceSlots;  // by visible row, at least 20
  std::vector<bool> separators;     // rows with "sys_bl_line" above them
  int hover = 0;                    // 1 up, 2 down, 3 bar, 4 exit, 10 + r voice button of row r
  bool dragging = false;
  int thumbOffset = 0;
  int backdrop = -1, backdropTexture = -1;  // the "BLOG_DARK" picture, or "sys_bl_base"
  int textPicture = -1, textTexture = -1;
  int arrowMark = -1;               // "sys_bl_om" ("BLOG_TYPE" 1)
};
extern BacklogList gBacklogList;

// Layout values of the list from the configuration, with the defaults that keep it usable.
struct BacklogLayout {
  int barX = 0, barY = 0, barStart = 0, barLength = 0, thumbX = 0;
  int upY = 0, downY = 0, arrowX = 0;
  int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  int spacing = 40, voiceX = 0, emptyLines = 0, fontSize = 0;
};
BacklogLayout backlogLayout();
// Visible rows: (area height - 20) / spacing, at least 1.
int backlogVisibleRows(const BacklogLayout& l);
// Bytes per display line: 2 x (area width / font size) - 2, at least one double-byte character.
int backlogBytesPerLine(const BacklogLayout& l);
// The text with bracketed markup removed: a single-byte "[" with a "]" after it, up to that "]".
std::string withoutBacklogMarkup(const std::string& text);
// Cuts a text into display lines of at most bytesPerLine bytes: never inside a double-byte
// character, a "\n" ends a line early, and a character that may not start a line stays on the
// line before, one character over.
std::vector<std::string> cutBacklogText(const std::string& text, int bytesPerLine);
// The display lines of every recorded page, oldest first.
std::vector<BacklogLine> buildBacklogLines(int bytesPerLine, int emptyLines);

// Opens the list (refused while S0 = 3, or with no page recorded... see docs/backlog.md);
// 0 opened, 1 refused.
int listOpen();
// Draws the page into the text image: first line, separators, voice slots, thumb offset.
void listDrawPage();
// Draws the open list (drawing only).
void listDraw();
// Pointer moved: the thumb while dragging, else the hover code.
void listHover();
// A press: right closes; left plays a voice, exits, or starts dragging the thumb.
void listClick(int bits);
// A release ends dragging.
void listRelease(int bits);
// Each frame while the left button is held: the arrows scroll a line.
void listHold();
// The wheel scrolls a line (wheelDelta > 0 towards the oldest).
void listWheel();
// The frame step of system screen 2: listHold while the left button is held.
void listFrame();
// The arrows, the voice buttons and the exit of the open list, for the keyboard and pad focus.
void listFocusRects(FocusRects& out);
// Closes the list with its sound and frees its pictures.
void listClose();

// Closes whichever backlog screen is open (system screen 2 or 3).
void closeBacklog();
// Forgets both screens, freeing their pictures (between in-process runs).
void resetBacklogScreens();
