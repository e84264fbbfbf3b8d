// The message page: markup of message lines, their layout into glyphs, the reveal and the
// events that run when the reveal reaches them, and the page's hand-off to the backlog.
#pragma once

#include <string>
#include <vector>

constexpr int kPageItemLimit = 2000;
constexpr int kEventParamEntries = 20;  // entries 1..19 are used

// Event codes of page items of kind 1.
enum PageEvent {
  kEvWaitSound = 1,  // "U": the voice timer, else voice or effect
  kEvWaitVoice,      // "U CV"
  kEvWaitSe,         // "U SE"
  kEvSeOff,
  kEvVoice,          // "CV"
  kEvSe,
  kEvManpu,
  kEvBackground,
  kEvFace,
  kEvSprite,
  kEvFlash,
  kEvShake,
  kEvName,
  kEvWait,           // "W"
  kEvPageBreak,      // "P"
  kEvClick,          // "="
  kEvStop,           // "|"
};

struct PageItem {
  int kind = 0;          // 0 glyph, 1 event, 2..84 a prepared kana glyph
  int code = 0;          // character code, or the event code
  int param = 0;         // event parameter entry
  int texture = -1;
  bool ownTexture = false;
  int width = 0, height = 0;  // cell size
  int colour = 0xFFFFFF;
  int x = 0, y = 0;      // inside the text area
  int line = -1;         // the line the item sits on (ruby: its base text's); -1 none
  int size = 0;          // large glyph size 0..3
  int countdown = 0;
  int step = 0;
  int effect = 0;
  bool done = false;     // events: acted
  bool started = false;  // MANP: the manpu was started
};

struct EventParam {
  int type = 0;          // 1..9: CV, SE, MANP, BG, FACE, SPR, FLASH, SHAKE, NAME
  int first = 0, second = 0;
  std::string name;
};

// An event the reveal reached whose effect reaches past the page (scene, sprites, manpu, a
// transition): it acts once the frame is drawn, so the frame shows the scene it started with.
struct PageEffect {
  int code = 0;          // kEvBackground, kEvSprite, kEvManpu, or kEvFace for the face's transition
  EventParam param;
  int effect = 0;        // kEvFace: the transition's effect code
};

struct MessagePage {
  std::vector<std::string> lines;
  std::vector<PageItem> items;
  EventParam params[kEventParamEntries];
  int paramCount = 0;        // entries used (1..19)
  int origin = 0;            // first item still drawn
  int column = 0, line = 0;  // layout position (half-width units, lines)
  bool lineStart = true;     // the next glyph opens a line
  int colour = 0xFFFFFF;     // colour of the line being laid out
  int lineColour = 0xFFFFFF; // colour the interpreter set for the next line
  int speedOverride = 0;
  int effect = 0;
  int largeSize = 0;
  int pageFull = 0;
  int revealTotal = 255;     // running total t of the reveal countdowns
  bool busy = false;         // the text-busy flag
  int clickState = 0;        // "=": 0 none, 1 waiting, 2 clicked
  int voiceTimer = 0;        // ms left of the voice wait of "U"
  int autoTotal = 0;         // characters shown since the last wait (auto timing)
  int autoSpeed = 0;         // auto speed a (0 none)
  std::string speaker;       // the name last given to the name plate
  std::string voices;        // the page's voice list
  std::string lastVoice;     // replayed by the R key
  int revealFrom = 0, revealTo = 0;  // the items this frame's reveal reached (drawn by drawPage)
  std::vector<PageEffect> effects;   // reached by this frame's reveal, applied after drawing
  bool effectsStartTransition = false;  // one of them starts a transition
};

extern MessagePage gPage;

// True while the current message is still typing out (the text-busy flag).
bool messageTyping();
// Finishes the message: runs its pending events (no voice while skipping), shows every glyph
// and clears the busy flag.
void finishMessage();
// Shows every glyph up to the next unfinished wait event; a "=" wait takes the click instead.
void completeTyping();
// Shortens the current character delay: the next glyph still counting down shows now.
void shortenCharacterDelay();
// The text with "＄０".."＄３" and "$0".."$3" replaced by the player names.
std::string substituteNames(const std::string& text);
// The colour (0xRRGGBB) the next message line is drawn in.
void setTextColour(int colour);
// Appends a message line to the page and lays it out.
void addMessageLine(const std::string& text);
// Lays a message line out into page items (line breaks, tags, glyph positions, timing).
void layoutMessageLine(const std::string& text);
// Moves the reveal on one frame: the glyph countdowns and the events it reaches. Events that
// change the page or the sound act at once (the rest of the reveal sees them); the others wait
// for applyPageEffects.
void revealPage();
// Draws the glyphs this frame's reveal reached at a text opacity.
void drawPage(int opacity);
// After the frame is drawn: the scene events this frame's reveal reached act, in order.
void applyPageEffects();
// True when an event waiting for applyPageEffects starts a transition: the frame does not show
// the transition that runs now.
bool pageEffectsStartTransition();
// Clears the page (CLS) and records it in the backlog.
void clearPage();
// Starts the auto wait for the characters shown since the last wait.
void startAutoDelayForShownText();
// Starts the auto wait for a number of characters: (n / 15 + 5) x (a + 1) frames.
void startAutoDelay(int characters);
// Resets the count of characters shown since the last wait.
void resetShownCharacters();
// Adds a voice to the page's voice list (kept for the backlog).
void setPageVoice(const std::string& name);
// The speed choices of the system definitions ("TEXT_SPD", "AUTO_SPD"): with any, G58 (G69)
// holds a choice and the speed is that choice's.
struct TextSpeedChoices {
  int count = 0;
  int speed[5] = {};
};
extern TextSpeedChoices gTextSpeedChoices, gAutoSpeedChoices;
// The auto speed value 0..255 the auto mode is started from: G69, or the speed of choice G69.
int autoSpeedSetting();
// Makes the page's glyph textures again after the platform lost them (the kana ones are the
// prepared textures, made again first).
void remakePageTextures();
// The y inside the text area where a page item is drawn: its laid-out y, or on a page that ran
// past its last line, its place in the closed-up lines.
int pageItemDrawY(const PageItem& it);
// The colour 0xRRGGBB of a "C" tag's argument: three hexadecimal digits, each times 16; a
// missing or other character gives 255.
int colourTagValue(const std::string& arg);
// The text speed 0..255 the reveal uses (255 instant).
int textSpeed();
// Ends the appear effects of the glyphs still being revealed.
void endAppearEffects();
// Prepares the message text renderer after the glyph atlas is loaded: the kana textures and
// an empty page.
int prepareMessageText();
// True when the code may not begin a line.
bool noStartCharacter(int code);
// Empties the page and frees its textures without recording it (between in-process runs).
void resetMessagePage();
