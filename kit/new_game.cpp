/*
 * Writes a small playable game source folder: a game.ini, five scripts and five pictures drawn in
 * code. kitNew takes the folder from the command line and hands it to makeNewGame, which checks
 * the target before touching the disk, makes the folders, writes the text templates, then draws
 * and saves the pictures. The templates and the pictures depend on each other: scripts name
 * pictures and labels, and game.ini holds the sizes of the panels, so a change to one usually
 * needs a change to the other. Failures travel up as a nonzero status with the message in error.
 */
#include "new_game.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "output_file.h"
#include "platform/platform.h"

namespace {

// @NAME@ is a placeholder that makeNewGame fills with the folder's name. The window numbers match
// the panel saved as sys_tw: 60 + 1160 + 60 = 1280 across. The text fits its area, since 40
// characters of 26 pixels take 1040 of 1080 and 4 lines of 38 take 152 of 160.
const char* const kGameIni =
    "; game.ini: the game's configuration. Every key, its meaning, unit and default:\n"
    ";   zoltkit config keys   (and docs/game-source.md)\n"
    "gameName = \"@NAME@\"\n"
    "gameTitle = \"@NAME@\"\n"
    "; 1280 x 720, the Gothic face at 24 pixels, a window the player may resize\n"
    "screenSizeCode = 3\n"
    "fontChoice = 1\n"
    "fontSize = 24\n"
    "windowSizing = 0\n"
    "\n"
    "; What a new player starts with\n"
    "windowOpacity = 220\n"
    "volumeMaster = 255\n"
    "volumeBgm = 255\n"
    "volumeCv = 255\n"
    "volumeSe = 255\n"
    "volumeFifth = 255\n"
    "defaultTextSpeed = 160\n"
    "defaultAutoSpeed = 127\n"
    "\n"
    "; Text colours: normal text, text already read, a choice, the choice under the pointer\n"
    "textColour.0 = $FFFFFF\n"
    "textColour.1 = $C8D0FF\n"
    "textColour.2 = $FFFFFF\n"
    "textColour.3 = $FFE070\n"
    "\n"
    "; The message window: the picture sys_tw (1160 x 200) at (60, 500), text 40 pixels in from\n"
    "; its left edge and 26 down; 40 full-width characters a line (26 pixels each), 4 lines a page.\n"
    "messageWindowX = 60\n"
    "messageWindowY = 500\n"
    "messageWindowWidth = 1160\n"
    "messageWindowHeight = 200\n"
    "messageX = 40\n"
    "messageY = 26\n"
    "messageTextWidth = 1080\n"
    "messageTextHeight = 160\n"
    "messageColumnWidth = 26\n"
    "messageLineHeight = 38\n"
    "messageCharsPerLine = 40\n"
    "messageLinesPerPage = 4\n"
    "\n"
    "; Choices: the buttons sys_sel (560 x 52) centred on y = 300, 20 pixels apart, text 12 down\n"
    "choiceCentreY = 300\n"
    "choiceGap = 20\n"
    "choiceTextY = 12\n";

// The first choice has no command of its own, so play goes on after the closing brace to the JMP,
// which needs scripts/story.S under that name.
const char* const kStart =
    "; _start: the script the engine starts with. Here it is the title: a background and a menu.\n"
    "; Build with  zoltkit build SRC GAME  and play with  zolt GAME.\n"
    "@TITLEMODE 1\n"
    "@BG bg_room,1000\n"
    "@SELECT\n"
    "{\n"
    "<Start the story\n"
    "<Quit\n"
    "@EXITGAME\n"
    "}\n"
    "@JMP story\n";

// The two GO targets must match the labels STAY and WALK below them. Each ending jumps back to
// _start, so the first one does not run on into the second.
const char* const kStory =
    "; story: a background, a character, a few lines, a choice and its two endings.\n"
    "@BG bg_room,5\n"
    "; #HEROA is a sprite set of _sprset.S; slot 1 is the middle of the screen.\n"
    "@SPR 1,#HEROA\n"
    "Welcome to your new game.\n"
    "Each line waits for a click and stays on the page until @CLS clears it.\n"
    "@CLS\n"
    "Which way now?\n"
    "@SELECT\n"
    "{\n"
    "<Stay in the room\n"
    "@GO STAY\n"
    "<Walk outside\n"
    "@GO WALK\n"
    "}\n"
    ":STAY\n"
    "@SPR 5,\n"
    "You stay in the room.\n"
    "!E1=1\n"
    "@JMP _start\n"
    ":WALK\n"
    "@CLRS 5\n"
    "You walk out into the evening.\n"
    "!E2=1\n"
    "@JMP _start\n";

const char* const kSprset =
    "#RULE_SPR\n"
    "; Sprite sets. A line \"#NAME\" names a set; the lines after it are its pictures, drawn one\n"
    "; over the other. Scripts show a set with @SPR (\"@SPR 1,#HEROA\").\n"
    "#HEROA\n"
    "HERO\n"
    "#END\n";

// The two definition scripts of the system screens: every key is optional, so they start as notes.
const char* const kSystem =
    "#RULE_ETC\n"
    "; The look of the system screens: sliders, the backlog, the side menu, text and auto speed\n"
    "; choices (docs/game-source.md lists every key). For example a dark list backlog:\n"
    "; BLOG_DARK,0,0,32,200\n";

// The text is spelled as UTF-8 bytes in hex escapes, which keeps this source ASCII. A hex escape
// swallows every hex digit after it, so split the literal before adding a plain character such as
// "a" or "3" behind one.
const char* const kSysMes =
    "#RULE_ETC2\n"
    "; The texts of the confirmation panels; a key left out keeps the engine's own text.\n"
    "CONFIRM_EXIT,\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\xe3\x82\x92\xe7\xb5\x82\xe4\xba\x86\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99\xe3\x81\x8b\xef\xbc\x9f\n";

// Stores a 0xAARRGGBB colour as the bytes blue, green, red, alpha. There is no bounds check: x
// must be below w and y below the picture's height.
void put(std::vector<uint8_t>& px, int w, int x, int y, uint32_t argb) {
  uint8_t* p = &px[((size_t)y * w + x) * 4];
  p[0] = argb & 0xFF;
  p[1] = (argb >> 8) & 0xFF;
  p[2] = (argb >> 16) & 0xFF;
  p[3] = argb >> 24;
}

// Blends each of the four channels on its own, alpha included; t = 0 gives a and t = 1 gives b.
// Keep t within 0 to 1, or a channel can leave 0 to 255 and spill into its neighbours.
uint32_t mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    // For example 0x3A and 0xD0 at t = 0.5 give 58 * 0.5 + 208 * 0.5 = 133, or 0x85.
    double x = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
    out |= (uint32_t)std::lround(x) << s;
  }
  return out;
}

// A room at dusk: a wall fading from violet to orange, a window and a floor.
std::vector<uint8_t> background(int w, int h) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // At 720 high the floor starts below y = 540. The wall's blend is y / 540 and reaches
      // exactly 1 on its last row; the floor's runs from 1/180 to 179/180.
      uint32_t c = y > h * 3 / 4 ? mix(0xFF4A3020, 0xFF2A1A10, (y - h * 3 / 4) / (h / 4.0))
                                 : mix(0xFF3A2A5A, 0xFFD08A50, y / (h * 0.75));
      // The window is painted over the wall colour. At 1280 x 720 it covers x 161 to 425 and y 91
      // to 359, and the blend (y - 90) / 270 stays below 1.
      if (x > w / 8 && x < w / 3 && y > h / 8 && y < h / 2) c = mix(0xFF203060, 0xFFF0C080, (double)(y - h / 8) / (h * 0.375));
      put(px, w, x, y, c);
    }
  return px;
}

// A figure: a head and a body in one colour, transparent around them.
std::vector<uint8_t> figure(int w, int h) {
  // The vector starts as zeros, so a pixel that neither ellipse covers keeps alpha 0.
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Offsets from each ellipse's centre, divided by its radii, so a point is inside when the
      // squares add up to 1 or less. At 360 x 600 the head is centred on (180, 108) and the body
      // on (180, 450).
      double hx = (x - w / 2.0) / (w * 0.22), hy = (y - h * 0.18) / (h * 0.14);
      double bx = (x - w / 2.0) / (w * 0.42), by = (y - h * 0.75) / (h * 0.45);
      // The head spans 0.04 to 0.32 of the height, and the body's top is cut at that same 0.32, so
      // the body begins where the head ends. The body's ellipse reaches past the lower edge and is
      // cut off by the picture.
      if (hx * hx + hy * hy <= 1) put(px, w, x, y, 0xFFF0D0B0);
      else if (bx * bx + by * by <= 1 && y > h * 0.32) put(px, w, x, y, 0xFF3060A0);
    }
  return px;
}

// A panel: a dark fill with a light edge, for the window and the choice buttons.
std::vector<uint8_t> panel(int w, int h, uint32_t fill, uint32_t edge) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(px, w, x, y, x < 3 || y < 3 || x >= w - 3 || y >= h - 3 ? edge : fill);
  return px;
}

// px must hold w * h * 4 bytes in the order put writes, because it is copied into the picture in
// one block.
int savePicture(const std::string& path, const std::vector<uint8_t>& px, int w, int h, std::string& error) {
  int picture = platPictureCreate(w, h);
  if (picture < 0) {
    error = "cannot make a picture";
    return 1;
  }
  std::memcpy(platPicturePixels(picture), px.data(), px.size());
  int status = platPictureSavePng(picture, path);
  // Freed before the status is looked at, so a failed save releases the picture too.
  platPictureFree(picture);
  if (status != 0) error = path + ": cannot write";
  return status == 0 ? 0 : 1;
}

// Any entry besides "." and ".." counts, hidden files and subfolders included.
bool folderHoldsFiles(const std::string& path) {
  DIR* d = ::opendir(path.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) any = true;
  ::closedir(d);
  return any;
}

// Trailing slashes are dropped first, so "games/demo/" gives "demo". A lone "/" is kept by the
// loop and gives an empty name.
std::string baseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the folder and its missing parents.
bool makeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    // Stops only at a slash or at the end: "a/b" tries "a", then "a/b". Starting at 1 keeps the
    // leading slash of an absolute path from giving an empty part.
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    struct stat st;
    if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // A plain file in the way also ends up here, and mkdir fails on it. The caller reads errno for
    // its message, so make no other system call between this and the return.
    if (::mkdir(part.c_str(), 0755) != 0) return false;
  }
  return true;
}

}  // namespace

int makeNewGame(const std::string& dirIn, std::string& error) {
  std::string dir = dirIn;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  struct stat st;
  // A missing path and an existing empty folder both pass. This has to come before the first
  // write, as the message promises that nothing was written.
  if (::stat(dir.c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || folderHoldsFiles(dir))) {
    error = dir + ": already exists and is not an empty folder; nothing was written";
    return 1;
  }
  std::string name = baseName(dir);
  // Covers "/", which has no last part, and "." or "..", which name no game.
  if (name.empty() || name == "." || name == "..") name = "New game";
  // The name goes between quotes in game.ini and into a field of 64 bytes.
  std::replace(name.begin(), name.end(), '"', '\'');
  if (name.size() > 60) name = name.substr(0, 60);
  std::string ini = kGameIni;
  for (size_t at; (at = ini.find("@NAME@")) != std::string::npos;) ini.replace(at, 6, name);
  struct File {
    const char* rel;
    std::string text;
  };
  // The empty string stands for the folder itself, made first along with its parents.
  for (const char* sub : {"", "/scripts", "/pictures"})
    if (!makeFolders(dir + sub)) {
      error = dir + sub + ": cannot make the folder: " + std::strerror(errno);
      return 1;
    }
  const File files[] = {{"game.ini", ini},
                        {"scripts/_start.S", kStart},
                        {"scripts/story.S", kStory},
                        {"scripts/_sprset.S", kSprset},
                        {"scripts/_system.S", kSystem},
                        {"scripts/_sys_mes.S", kSysMes}};
  // Stops at the first failure and leaves what was already made, so another run on the same folder
  // is then refused as not empty.
  for (const File& f : files)
    if (writeOutputFile(dir + "/" + f.rel, f.text, error) != 0) return 1;
  // The chain also ends at the first failure, so error speaks of that picture. sys_sel and
  // sys_sel2 share one size, and the edge of sys_sel2 has the colour of textColour.3, the choice
  // under the pointer.
  if (savePicture(dir + "/pictures/bg_room.png", background(1280, 720), 1280, 720, error) != 0 ||
      savePicture(dir + "/pictures/hero.png", figure(360, 600), 360, 600, error) != 0 ||
      savePicture(dir + "/pictures/sys_tw.png", panel(1160, 200, 0xC0101828, 0xE0A0B0D0), 1160, 200, error) != 0 ||
      savePicture(dir + "/pictures/sys_sel.png", panel(560, 52, 0xD0202840, 0xF0A0B0D0), 560, 52, error) != 0 ||
      savePicture(dir + "/pictures/sys_sel2.png", panel(560, 52, 0xE0405080, 0xFFFFE070), 560, 52, error) != 0)
    return 1;
  return 0;
}

// argv[0] is the command word and argv[1] the folder. Returns 0 when the folder was made, 1 when
// making it failed and 2 for wrong usage.
int kitNew(int argc, const char* const* argv) {
  if (argc != 2) {
    std::fputs("usage: zoltkit new DIR\n", stderr);
    return 2;
  }
  std::string error;
  if (makeNewGame(argv[1], error) != 0) {
    std::fprintf(stderr, "zoltkit new: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: a new game source folder; build it with: zoltkit build %s GAME, play it with: zolt GAME\n",
              argv[1], argv[1]);
  return 0;
}
