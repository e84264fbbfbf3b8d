// The viewer's record, a leaf any layer may use: the walk of "_view" (viewers, sets, entries),
// the gallery picture list whose positions are the seen-flag numbers, and the scene list.
#pragma once

#include <string>
#include <vector>

// Limits of "_view".
constexpr int kViewerSets = 40, kViewerSlots = 50, kEntryPictures = 500, kViewerBackgrounds = 30,
              kViewerCharacters = 40, kCharacterParts = 30, kViewerTracks = 20, kViewerTabs = 10,
              kSetTabs = 40, kViewerButtons = 20;

// One line of "_view" as the walk places it.
struct ViewerLine {
  enum Kind { Shared, Settings, SetLine, Entry } kind = Shared;
  int header = -1;        // the ":VIEW_%d" number in force (-1 none)
  int record = -1;        // which viewer of the file (a TYPE line starts one), from 0
  int type = 0;
  int set = -1;           // SET block, from 0
  int slot = 0;           // Entry: 1..50
  int firstPicture = -1;  // Entry of a gallery: seen-flag number of its first picture
  int pictureCount = 0;   // Entry of a gallery: pictures (fields up to the first empty one)
  bool thumbnailField = false;  // Entry: field 0 is a thumbnail, pictures start at field 1
  std::string key, value;
};

// Walks the lines: empty, "{", ":" and "#" lines are skipped (":VIEW_%d" sets the header); a
// TYPE line starts a viewer; the first "}" after it ends its settings, later ones count down
// the SET blocks. Lines past a limit are left out.
std::vector<ViewerLine> walkViewerFile(const std::vector<std::string>& lines);
// The text before the first ":" and the rest.
void splitViewerLine(const std::string& line, std::string* key, std::string* value);
// Pan and scale marks of a picture field.
enum ViewerMark { kMarkUp = 1, kMarkDown = 2, kMarkRight = 4, kMarkLeft = 8, kMarkFit = 16,
                  kMarkFill = 32, kMarkCircle = 64 };
// The field without its marks ("↑", "↓", "→", "←", "□", "◎", "○"); *marks gets them.
std::string withoutMarks(const std::string& field, int* marks = nullptr);
// Picture field i of an entry's value, "" past its end.
std::string entryField(const std::string& value, int i);

struct SceneListEntry {
  std::string target;  // upper case
  int flag = 0;
};

extern std::vector<std::string> gGalleryPictures;  // upper case, marks removed
extern std::vector<SceneListEntry> gSceneList;

// Builds both start-up lists from the lines of "_view".
void buildViewerLists(const std::vector<std::string>& lines);
// Empties the lists (between in-process runs).
void resetViewerLists();
// GRA_ENTRY and every background shown: a name of the gallery list sets E998 and its seen flag.
void reportPictureSeen(const std::string& name);
// FULLOPEN: every gallery picture is reported seen and every scene flag set.
void openAllEntries();
// Seen-flag number of a picture (the first one of that name), -1 when absent.
int galleryPictureIndex(const std::string& name);
// A seen flag of the gallery; numbers past the flag table read as clear.
bool gallerySeen(int n);
