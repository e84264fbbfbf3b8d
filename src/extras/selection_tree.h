// The selection tree (game mode 9): a chart of the story's chapters, their scene groups split
// into pages, and the scenes of a group, read from "seltree". Core loads the file and opens the
// screen, and acts on what a press asks (closing, a scene to replay); see docs/selection-tree.md.
#pragma once

#include <string>
#include <vector>

#include "base/focus_rect.h"

constexpr int kTreeNodeLimit = 700;   // nodes past this are dropped with a report
constexpr int kTreeListLimit = 50;    // nodes listed at one level
constexpr int kTreePageButtons = 10;
constexpr int kTreeLabelLines = 5;

// Node kinds, by the mark that starts the line.
enum TreeNodeKind { kTreeChapter = 1, kTreePageBreak = 2, kTreeGroup = 3, kTreeScene = 4 };

struct TreeNode {
  int kind = 0;
  int flag = 0;          // E flag that makes the node visible
  bool visible = false;  // that flag when the tree was opened
  int x = 0, y = 0;
  std::string label;     // "\N" separates its lines
  std::string target;    // chapter, group: background of the next level; scene: "script[.label]"
  std::string picture;   // scene: its picture
  int pictureX = 0, pictureY = 0;
  int children = 0, seenChildren = 0;  // kinds 1 to 3: scenes up to the next node of kind 1 to 3
};

struct TreeTextStyle {
  int x = 0, y = 0, size = 0;  // offset from the node; size 0 is the standard text drawing
};

struct TreeDefinition {
  int exit[4] = {};            // left, top, right, bottom
  int arrows[4] = {};          // left arrow x, y, right arrow x, y
  int pageAt[kTreePageButtons][2] = {};
  bool pageGiven[kTreePageButtons] = {};  // the PAGE line gives the button's position
  TreeTextStyle styles[3][kTreeLabelLines];
  std::vector<TreeNode> nodes;
  int dropped = 0;             // node lines past kTreeNodeLimit
};

// Reads the lines of "seltree" (upper case, as a definition script stores them). With full every
// node's E flag is set first. Children are counted unless full.
TreeDefinition readSelectionTree(const std::vector<std::string>& lines, bool full);
// The label's lines, split at "\N" (double-byte characters are never cut); at most five.
std::vector<std::string> treeLabelLines(const std::string& label);

// What a press asks of the caller.
struct TreeRequest {
  enum Kind { None, Closed, Scene } kind = None;
  std::string script, label;  // Scene: the target split at "."
};

// Where the tree was left: kept from one use of the tree to the next.
struct TreeReturnPoint {
  std::string script;       // SELTREE without a parameter: slot 0's script
  unsigned position = 0;    // and where it goes on
  int blockDepth = 0;
  int level = 0, chapter = 0, group = 0, page = 0;  // when a scene was started
};

// An owned picture and its texture; -1 when absent.
struct TreePicture {
  int picture = -1, texture = -1;
  int width = 0, height = 0;
};

struct SelectionTree {
  bool open = false;
  TreeDefinition def;
  int level = 0;               // 0 chapters, 1 scene groups, 2 scenes
  int chapter = 0, group = 0;  // ordinals: among the chapters, among the groups of the page
  int page = 0, pageCount = 0;
  std::vector<int> listed;     // node indexes listed at this level
  int hovered = 0;             // 0, 1.. listed node, 100 exit, 101/102 arrows, 103..112 pages
  TreePicture background, highlight, mask;  // B (labels drawn in), B + "_ONM", B + "_MASK"
  TreePicture exit, exitHover;
  TreePicture arrowLeft, arrowLeftHover, arrowRight, arrowRightHover;
  TreePicture pages[kTreePageButtons], pagesHover[kTreePageButtons];
};

extern SelectionTree gTree;
extern TreeReturnPoint gTreeReturn;

// Opens the tree from the lines of "seltree": parameter "" or "CONTINUE" (the saved level,
// chapter, group and page come back), "FULL" (every node's E flag is set; nothing opens).
// True when the screen opened. The caller refreshes the window menu (kind 1).
bool openSelectionTree(const std::string& parameter, const std::vector<std::string>& lines);
// The hovered item from the pointer.
void selectionTreeHover();
// The live nodes, the exit, the arrows and the page buttons: the boxes the hit test uses.
void selectionTreeFocusRects(FocusRects& out);
// A press (bit 1 the right button): up a level, a page, down a level, or a scene to replay (the
// level, chapter, group and page are saved in gTreeReturn first).
TreeRequest selectionTreePress(int bits);
void selectionTreeRelease(int bits);
// Draws the tree; changes nothing.
void drawSelectionTree();
// Closes the tree (the caller refreshes the window menu, kind 0).
void closeSelectionTree();
// Makes every texture of the tree again after the platform lost them.
void remakeSelectionTreeTextures();
// Builds the current level again (its list, background with labels, textures).
void buildTreeLevel();
// Frees everything and forgets the return point (between in-process runs).
void resetSelectionTree();
