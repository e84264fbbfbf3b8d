// The selection tree's screen: the three levels, their pictures, hover, press, drawing, closing.
#include <cstdio>

#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "extras/selection_tree.h"
#include "graphics/blending.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "text/message.h"
#include "text/scene_rebuild.h"
#include "text/string_drawing.h"

SelectionTree gTree;
TreeReturnPoint gTreeReturn;

namespace {

constexpr int kExitItem = 100, kLeftArrowItem = 101, kRightArrowItem = 102, kFirstPageItem = 103;

void freeTexture(TreePicture& p) {
  if (p.texture >= 0) platTextureFree(p.texture);
  p.texture = -1;
}

void freePicture(TreePicture& p) {
  freeTexture(p);
  if (p.picture >= 0) platPictureFree(p.picture);
  p = TreePicture();
}

// An owned copy of a picture (the cache may give its slot away); absent when it does not exist.
// A quiet copy first asks whether the picture exists, which decodes it: the level pictures, built
// at every step through the tree, go to the cache straight away and a missing one is reported.
TreePicture ownedCopy(const std::string& name, bool quiet) {
  TreePicture p;
  if (name.empty() || (quiet && !pictureExists(name))) return p;
  int cached = loadPicture(name);
  if (cached < 0) return p;
  p.picture = duplicatePicture(cached, false);
  if (p.picture >= 0) platPictureSize(p.picture, &p.width, &p.height);
  return p;
}

void makeTexture(TreePicture& p) {
  freeTexture(p);
  if (p.picture >= 0) p.texture = platTextureFromPicture(p.picture);
}

// Every picture of the tree, for freeing and remaking textures.
template <typename F>
void eachPicture(F f) {
  SelectionTree& t = gTree;
  for (TreePicture* p : {&t.background, &t.highlight, &t.mask, &t.exit, &t.exitHover, &t.arrowLeft,
                         &t.arrowLeftHover, &t.arrowRight, &t.arrowRightHover})
    f(*p);
  for (int j = 0; j < kTreePageButtons; ++j) {
    f(t.pages[j]);
    f(t.pagesHover[j]);
  }
}

void freeLevelPictures() {
  freePicture(gTree.background);
  freePicture(gTree.highlight);
  freePicture(gTree.mask);
}

const std::vector<TreeNode>& nodes() { return gTree.def.nodes; }

// Index of the n-th node of a kind (from 0), -1 when there is none.
int nthOf(int kind, int n) {
  for (size_t i = 0; i < nodes().size(); ++i)
    if (nodes()[i].kind == kind && n-- == 0) return (int)i;
  return -1;
}

// The page breaks of the chapter at index c, up to the next chapter.
std::vector<int> pageBreaksOf(int c) {
  std::vector<int> breaks;
  for (size_t i = c + 1; i < nodes().size() && nodes()[i].kind != kTreeChapter; ++i)
    if (nodes()[i].kind == kTreePageBreak) breaks.push_back((int)i);
  return breaks;
}

// Where the page starts (the node index after which its groups follow); -1 when the page does not exist.
int pageStart(int c, int page, int* pageCount) {
  std::vector<int> breaks = pageBreaksOf(c);
  *pageCount = breaks.empty() ? 0 : (int)breaks.size() + 1;
  if (page == 0) return c;
  if (page < 0 || page > (int)breaks.size()) return -1;
  return breaks[page - 1];
}

// The groups of a page: from its start up to the next chapter or page break.
std::vector<int> groupsFrom(int start) {
  std::vector<int> out;
  for (size_t i = start + 1; i < nodes().size(); ++i) {
    int kind = nodes()[i].kind;
    if (kind == kTreeChapter || kind == kTreePageBreak) break;
    if (kind == kTreeGroup) out.push_back((int)i);
  }
  return out;
}

// The scenes of a group, up to the next node of kind 1 to 3.
std::vector<int> scenesOf(int g) {
  std::vector<int> out;
  for (size_t i = g + 1; i < nodes().size() && nodes()[i].kind == kTreeScene; ++i) out.push_back((int)i);
  return out;
}

// The chosen group's node index at level 2, -1 when the chapter, page or group does not exist.
int chosenGroup(int* pageCount) {
  int c = nthOf(kTreeChapter, gTree.chapter);
  if (c < 0) return -1;
  int start = pageStart(c, gTree.page, pageCount);
  if (start < 0) return -1;
  std::vector<int> groups = groupsFrom(start);
  if (gTree.group < 0 || gTree.group >= (int)groups.size()) return -1;
  return groups[gTree.group];
}

// Whether the level, chapter, page and group of gTree name something that exists.
bool stateExists() {
  const SelectionTree& t = gTree;
  if (t.level == 0) return true;
  int c = nthOf(kTreeChapter, t.chapter), count = 0;
  if (t.level < 0 || t.level > 2 || c < 0 || pageStart(c, t.page, &count) < 0) return false;
  return t.level == 1 || chosenGroup(&count) >= 0;
}

void drawLabelLine(const std::string& text, int x, int y, int size, int picture) {
  if (text.empty()) return;
  if (size > 0) drawLargeString(text, x, y, size, 0xFFFFFFFFu, picture);
  else drawStringToPicture(text, x, y, 0xFFFFFFFFu, std::max(2, sysVar(kSysColumnWidth)), picture);
}

void drawLabels() {
  SelectionTree& t = gTree;
  const int target = t.background.picture;
  for (int i : t.listed) {
    const TreeNode& n = nodes()[i];
    if (!n.visible) continue;
    std::vector<std::string> lines = treeLabelLines(n.label);
    for (size_t k = 0; k < lines.size(); ++k) {
      const TreeTextStyle& s = t.def.styles[t.level][k];
      drawLabelLine(lines[k], n.x + s.x, n.y + s.y, s.size, target);
    }
    if (t.level == 2 && !n.picture.empty()) {
      int p = loadPicture(n.picture);
      if (p >= 0) blendColour(target, p, n.pictureX, n.pictureY);
    }
    if (t.level == 1) {
      char counter[32];
      std::snprintf(counter, sizeof counter, "[%02d/%02d]", n.seenChildren, n.children);
      drawLargeString(counter, n.x + 304, n.y + 14, 20, 0xFFFFFFFFu, target);
    }
  }
}

// The listed nodes of the current level and the level's background name.
std::string listLevel(std::vector<int>* listed) {
  SelectionTree& t = gTree;
  listed->clear();
  t.pageCount = 0;
  if (t.level == 0) {
    for (size_t i = 0; i < nodes().size(); ++i)
      if (nodes()[i].kind == kTreeChapter) listed->push_back((int)i);
    return "CP01";
  }
  int c = nthOf(kTreeChapter, t.chapter);
  if (c < 0) return "";
  int count = 0;
  int start = pageStart(c, t.page, &count);
  if (t.level == 1) {
    t.pageCount = count;  // the page controls belong to the groups' level
    if (start >= 0) *listed = groupsFrom(start);
    return nodes()[c].target;
  }
  int g = chosenGroup(&count);
  if (g < 0) return "";
  *listed = scenesOf(g);
  return nodes()[g].target;
}

// The items a press may reach, each with its box, in the order the hit test tries them.
struct TreeControl {
  int item;
  FocusRect box;
};

std::vector<TreeControl> treeControls() {
  const SelectionTree& t = gTree;
  std::vector<TreeControl> out;
  // A node's box is the size of the mask (of the highlight when the level has no mask).
  int w = t.mask.picture >= 0 ? t.mask.width : t.highlight.width;
  int h = t.mask.picture >= 0 ? t.mask.height : t.highlight.height;
  for (size_t k = 0; k < t.listed.size(); ++k) {
    const TreeNode& n = nodes()[t.listed[k]];
    if (n.visible) out.push_back({(int)k + 1, {n.x, n.y, n.x + w, n.y + h}});
  }
  const int* e = t.def.exit;
  out.push_back({kExitItem, {e[0], e[1], e[2], e[3]}});
  if (t.pageCount <= 0) return out;
  auto add = [&](int item, int left, int top, const TreePicture& p) {
    if (p.picture >= 0) out.push_back({item, {left, top, left + p.width, top + p.height}});
  };
  const int* a = t.def.arrows;
  add(kLeftArrowItem, a[0], a[1], t.arrowLeft);
  add(kRightArrowItem, a[2], a[3], t.arrowLeft);
  for (int j = 0; j < kTreePageButtons && j < t.pageCount; ++j)
    if (t.def.pageGiven[j]) add(kFirstPageItem + j, t.def.pageAt[j][0], t.def.pageAt[j][1], t.pages[0]);
  return out;
}

int hitTest(int x, int y) {
  if (x < 0 || y < 0 || x >= gEngine.screenWidth || y >= gEngine.screenHeight) return 0;
  for (const TreeControl& c : treeControls())
    if (x >= c.box.x1 && x < c.box.x2 && y >= c.box.y1 && y < c.box.y2) return c.item;
  return 0;
}

void drawAt(int x, int y, const TreePicture& p) {
  if (p.texture >= 0) platDrawTexture(gScreen.offsetX + x, gScreen.offsetY + y, p.texture, true);
}

}  // namespace

void buildTreeLevel() {
  SelectionTree& t = gTree;
  freeLevelPictures();
  std::vector<int> listed;
  std::string background = listLevel(&listed);
  if ((int)listed.size() > kTreeListLimit) {
    reportScriptError("seltree: " + std::to_string(listed.size() - kTreeListLimit) + " nodes past " +
                      std::to_string(kTreeListLimit) + " at one level left out");
    listed.resize(kTreeListLimit);
  }
  t.listed = listed;
  t.background = ownedCopy(background, false);
  if (t.background.picture < 0) {
    // No background: the labels still show, on nothing.
    t.background.picture = platPictureCreate(gEngine.screenWidth, gEngine.screenHeight);
    platPictureFill(t.background.picture, 0);
    t.background.width = gEngine.screenWidth;
    t.background.height = gEngine.screenHeight;
  }
  if (!background.empty()) {
    t.highlight = ownedCopy(background + "_ONM", false);
    t.mask = ownedCopy(background + "_MASK", false);
  }
  drawLabels();
  for (TreePicture* p : {&t.background, &t.highlight, &t.mask}) makeTexture(*p);
  t.hovered = 0;
}

bool openSelectionTree(const std::string& parameter, const std::vector<std::string>& lines) {
  SelectionTree& t = gTree;
  const bool full = parameter == "FULL", resume = parameter == "CONTINUE";
  TreeDefinition d = readSelectionTree(lines, full);
  if (full) return false;
  if (t.open) closeSelectionTree();
  eachPicture(freePicture);
  t.def = std::move(d);
  t.level = t.chapter = t.group = t.page = 0;
  buildTreeLevel();
  t.exit = ownedCopy("ST_EXIT", true);
  t.exitHover = ownedCopy("ST_EXIT_ONM", true);
  t.arrowLeft = ownedCopy("PG_L", true);
  t.arrowLeftHover = ownedCopy("PG_L_ONM", true);
  t.arrowRight = ownedCopy("PG_R", true);
  t.arrowRightHover = ownedCopy("PG_R_ONM", true);
  for (int j = 0; j < kTreePageButtons; ++j) {
    std::string name = "PG_P" + std::to_string(j + 1);
    t.pages[j] = ownedCopy(name, true);
    t.pagesHover[j] = ownedCopy(name + "_ONM", true);
  }
  // Textures for all ten page buttons and both arrows, not only the first five buttons.
  remakeSelectionTreeTextures();
  if (resume) {
    t.level = gTreeReturn.level;
    t.chapter = gTreeReturn.chapter;
    t.group = gTreeReturn.group;
    t.page = gTreeReturn.page;
    if (!stateExists()) t.level = t.chapter = t.group = t.page = 0;
    buildTreeLevel();
  }
  setSysVar(kSysSaveControl, 1);
  t.hovered = 0;
  clearPage();
  gEngine.gameMode = 9;
  playMusic(35);
  beginTransition(2);
  t.open = true;
  return true;
}

void selectionTreeFocusRects(FocusRects& out) {
  if (!gTree.open) return;
  for (const TreeControl& c : treeControls()) out.push_back(c.box);
}

void selectionTreeHover() {
  if (!gTree.open) return;
  gTree.hovered = hitTest(gEngine.mouseX, gEngine.mouseY);
}

TreeRequest selectionTreePress(int bits) {
  SelectionTree& t = gTree;
  TreeRequest r;
  if (!t.open) return r;
  selectionTreeHover();
  const int code = t.hovered;
  if ((bits & 2) || code == kExitItem) {
    if (t.level == 0) {
      closeSelectionTree();
      r.kind = TreeRequest::Closed;
      return r;
    }
    --t.level;
    buildTreeLevel();
  } else if (code >= kLeftArrowItem && code < kFirstPageItem + kTreePageButtons && t.pageCount > 0) {
    if (code == kLeftArrowItem) t.page = (t.page + t.pageCount - 1) % t.pageCount;
    else if (code == kRightArrowItem) t.page = (t.page + 1) % t.pageCount;
    else t.page = code - kFirstPageItem;
    buildTreeLevel();
  } else if (code >= 1 && code <= (int)t.listed.size()) {
    if (t.level < 2) {
      if (t.level == 0) {
        t.chapter = code - 1;
        t.page = 0;
        t.group = 0;
      } else {
        t.group = code - 1;
      }
      ++t.level;
      buildTreeLevel();
    } else {
      gTreeReturn.level = t.level;
      gTreeReturn.chapter = t.chapter;
      gTreeReturn.group = t.group;
      gTreeReturn.page = t.page;
      const std::string& target = nodes()[t.listed[code - 1]].target;
      size_t dot = target.find('.');
      r.kind = TreeRequest::Scene;
      r.script = target.substr(0, dot);
      if (dot != std::string::npos) r.label = target.substr(dot + 1);
      return r;
    }
  } else {
    return r;
  }
  selectionTreeHover();
  return r;
}

void selectionTreeRelease(int) {}

void drawSelectionTree() {
  const SelectionTree& t = gTree;
  if (!t.open) return;
  platSetBlendAlpha(255);
  drawAt(0, 0, t.background);
  for (size_t k = 0; k < t.listed.size(); ++k) {
    const TreeNode& n = nodes()[t.listed[k]];
    if (!n.visible) drawAt(n.x, n.y, t.mask);
    else if (t.hovered == (int)k + 1) drawAt(n.x, n.y, t.highlight);
  }
  drawAt(t.def.exit[0], t.def.exit[1], t.hovered == kExitItem ? t.exitHover : t.exit);
  if (t.pageCount <= 0) return;
  const int* a = t.def.arrows;
  drawAt(a[0], a[1], t.hovered == kLeftArrowItem ? t.arrowLeftHover : t.arrowLeft);
  drawAt(a[2], a[3], t.hovered == kRightArrowItem ? t.arrowRightHover : t.arrowRight);
  for (int j = 0; j < kTreePageButtons && j < t.pageCount; ++j) {
    if (!t.def.pageGiven[j]) continue;
    bool lit = j == t.page || t.hovered == kFirstPageItem + j;
    const TreePicture& p = lit && t.pagesHover[j].texture >= 0 ? t.pagesHover[j] : t.pages[j];
    drawAt(t.def.pageAt[j][0], t.def.pageAt[j][1], p);
  }
}

void remakeSelectionTreeTextures() { eachPicture(makeTexture); }

void closeSelectionTree() {
  SelectionTree& t = gTree;
  if (!t.open) return;
  rebuildScene(false);
  if (settingVar(kSetSkipAfterChoice) == 0) {
    gEngine.skipMode = 0;
    setSysVar(kSysSkipMode, 0);
  }
  stopLoop(0);
  platShowPointer(true);
  eachPicture(freePicture);
  t.listed.clear();
  t.open = false;
  gEngine.gameMode = 1;
  t.hovered = 0;
  beginTransition(2);
}

void resetSelectionTree() {
  closeSelectionTree();
  eachPicture(freePicture);
  gTree = SelectionTree();
  gTreeReturn = TreeReturnPoint();
}
