// One viewer of "_view" read out: the shared settings, the viewer's settings and its sets.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "extras/viewer.h"

struct ViewerRect {
  int left = -1, top = -1, right = -1, bottom = -1;
  bool exists() const { return left >= 0; }
  bool holds(int x, int y) const { return exists() && x >= left && x < right && y >= top && y < bottom; }
};

struct ViewerPoint {
  int x = 0, y = 0;
  bool given = false;
};

// Button numbers of the 20-button table.
enum ViewerButton { kBtnNext = 0, kBtnPrev = 1, kBtnExit = 2, kBtnPause = 3, kBtnPlay = 4, kBtnHide = 5,
                    kBtnSp1 = 6, kBtnSp2 = 7, kBtnTrPrev = 7, kBtnTrNext = 8, kBtnStop = 9, kBtnHelp = 10 };

using LabelledName = std::pair<std::string, std::string>;  // label, name or suffix

struct ViewerEntry {
  int state = 0;                  // 0 none, 1 nothing seen, 2 partly seen, 3 all seen
  std::string value;              // the entry line's fields
  std::string thumbnail;          // marks removed
  std::vector<std::string> pictures;  // gallery: the picture fields, marks kept
  std::vector<int> numbers;       // gallery: seen-flag numbers of the pictures
  int total = 0, seen = 0;        // gallery: pictures and seen pictures
  int flag = 0;                   // scene
  std::string target, caption;    // scene
};

struct ViewerSet {
  std::vector<std::string> gra;   // page pictures of this set (gallery), empty: the viewer's
  ViewerEntry entries[kViewerSlots + 1];  // by slot, 1..50
  int condition = -1;             // character viewer: E flag, -1 none
  std::vector<LabelledName> bodies, faces;
};

struct ViewerDefinition {
  bool found = false;   // the ":VIEW_%d" header exists
  int number = 0, type = 0;
  // Shared settings.
  ViewerRect viewerTabs[kViewerTabs];
  ViewerPoint tracksAt;
  std::vector<std::string> tracks;  // title pictures; the track count is this + 1
  std::vector<int> trackFlags;      // by track (1-based, index 0 unused): E flag locking it, -1 none
  // Viewer settings.
  ViewerRect buttons[kViewerButtons];
  ViewerPoint slots[kViewerSlots + 1];
  int slotCount = 0;
  std::vector<std::string> gra;     // page pictures (types 0..3)
  std::vector<LabelledName> backgrounds;  // type 4
  int setCount = 0;
  int music = 0;
  int thumbWidth = 0, thumbHeight = 0;
  ViewerRect setTabs[kSetTabs + 1];  // 1..40
  std::string plate, plate2;
  ViewerPoint caption;
  int captionSize = 0;
  std::string perNum;
  ViewerPoint perPos, perMPos;
  int sabunType = 0, sabunSize = 0;
  std::string sabunFont;
  ViewerPoint sabunPos;
  bool loop = false;
  int fadeType = 0;
  std::vector<LabelledName> characters;
  ViewerPoint panel;
  int textOffset = 0;
  int dark[4] = {0, 0, 0, 0};
  bool darkGiven = false;
  int axis[6] = {0, 0, 0, 0, 0, 0};  // x1, x2, x3, y, w, h
  bool axisGiven = false;
  bool scroll = false;
  int fix[4] = {0, 0, 0, 0};         // k + 1 fixes the row at entry k
  ViewerRect textWindow;
  int selY[5] = {0, 0, 0, 0, 0};      // rows 0..3, row height
  int selX[4] = {0, 0, 0, 0};         // left arrow, label, right arrow, arrow width
  std::vector<ViewerSet> sets;
  // Totals: gallery pictures and seen ones; scene entries and unlocked ones.
  int total = 0, seen = 0;
};

// Reads viewer n from the lines of "_view" (n >= 1); found is false without its header. Gallery
// sets count pictures and seen flags (with LOOP a partly seen entry counts as all seen); scene
// sets take state 3 for a set flag.
ViewerDefinition readViewerDefinition(const std::vector<std::string>& lines, int n);
// Whether track k (1-based) is locked by TR_LIMITED.
bool trackLocked(const ViewerDefinition& d, int k);
