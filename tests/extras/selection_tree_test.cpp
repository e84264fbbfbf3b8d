// The selection tree: reading "seltree", the three opening forms, the levels and their pages,
// hover and press, a scene replayed from the tree and coming back to it, the textures after a
// loss, and golden frames of the three levels.
#include <cstdlib>

#include "core/frame_draw.h"
#include "core/frame_driver.h"
#include "core/input.h"
#include "core/state_dump.h"
#include "extras/selection_tree_fixture.h"
#include "platform/automation.h"
#include "support/golden.h"

namespace {

struct SelectionTreeTest : TreeFixture {
  // Whether some pixel of the rectangle is far from the plain colour (a label's glyphs are white).
  bool inked(int x0, int y0, int w, int h, uint32_t plain) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        for (int s = 0; s < 24; s += 8)
          if (std::abs((int)(backPixel(x, y) >> s & 0xFF) - (int)(plain >> s & 0xFF)) > 0x40) return true;
    return false;
  }
  // The golden frames' pixels where the script puts them, computed from the source pictures.
  void expectSourcePixels(const std::string& name) {
    // "_ONM" at half strength over the level's background.
    auto over = [](uint32_t onm, uint32_t base) {
      uint32_t out = 0;
      for (int s = 0; s < 24; s += 8) out |= (((onm >> s & 0xFF) + (base >> s & 0xFF)) / 2) << s;
      return out;
    };
    auto near = [](uint32_t a, uint32_t b) {
      for (int s = 0; s < 24; s += 8)
        if (std::abs((int)(a >> s & 0xFF) - (int)(b >> s & 0xFF)) > 2) return false;
      return true;
    };
    if (name == "seltree_level0") {
      EXPECT_TRUE(near(backPixel(270, 95), over(0xFFFF00, 0x102040))) << "chapter 1 hovered";
      EXPECT_EQ(backPixel(270, 290), 0x505050u) << "chapter 3 masked";
      EXPECT_EQ(backPixel(270, 190), 0x102040u) << "chapter 2 plain";
      EXPECT_TRUE(inked(48, 46, 50, 16, over(0xFFFF00, 0x102040))) << "line 0 of chapter 1, standard drawing at +8,+6";
      EXPECT_TRUE(inked(48, 70, 50, 20, over(0xFFFF00, 0x102040))) << "line 1 at +8,+30, size 16";
      EXPECT_TRUE(inked(48, 146, 50, 16, 0x102040)) << "chapter 2's label";
      EXPECT_FALSE(inked(48, 205, 200, 30, 0x102040)) << "nothing between the nodes";
      EXPECT_EQ(backPixel(590, 445), 0xC02020u) << "exit button";
    } else if (name == "seltree_level1") {
      EXPECT_TRUE(near(backPixel(310, 95), over(0x00FFFF, 0x301020))) << "group 1 hovered";
      EXPECT_EQ(backPixel(310, 195), 0x505050u) << "group 2 masked";
      EXPECT_TRUE(inked(344, 54, 80, 24, 0x301020)) << "the counter at x + 304, y + 14";
      EXPECT_EQ(backPixel(40, 450), 0x208020u) << "left arrow";
      EXPECT_EQ(backPixel(90, 450), 0x202080u) << "right arrow";
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(0xFF000000u | backPixel(130 + 40 * (j - 1) + 16, 446), pageColour(j, j == 2)) << j;
      EXPECT_EQ(backPixel(266, 446), 0x301020u) << "no fourth page";
    } else {
      for (int x : {0, 100, 199}) EXPECT_TRUE(near(backPixel(380 + x, 100), 0x800000u | (uint32_t)x << 8)) << "PIC_A";
      EXPECT_TRUE(near(backPixel(480, 240), 0x00A000u)) << "PIC_B";
      EXPECT_EQ(backPixel(480, 380), 0x101030u) << "hidden scene: no picture";
      EXPECT_TRUE(near(backPixel(330, 175), over(0xFF00FF, 0x101030))) << "scene 2 hovered";
      EXPECT_EQ(backPixel(330, 255), 0x505050u) << "scene 3 masked";
      EXPECT_EQ(backPixel(330, 335), 0x505050u) << "scene 4 masked";
      EXPECT_TRUE(inked(48, 46, 50, 16, 0x101030)) << "scene 1's label";
    }
  }
  // Copy of the back buffer's pixels.
  static std::vector<uint8_t> backPixels() {
    int w = 0, h = 0;
    platPictureSize(platBackBuffer(), &w, &h);
    const uint8_t* p = platPicturePixels(platBackBuffer());
    return std::vector<uint8_t>(p, p + (size_t)w * h * 4);
  }
};

const TreeNode& nodeAt(const TreeDefinition& d, int i) { return d.nodes.at(i); }

}  // namespace

TEST_F(SelectionTreeTest, ReadsNodesLayoutAndCounts) {
  writeGame();
  TreeDefinition d = readSelectionTree(storedLines(), false);
  ASSERT_EQ(d.nodes.size(), 19u);
  EXPECT_EQ(d.dropped, 0);
  // Kinds by the marks, in file order.
  const int kinds[] = {1, 3, 4, 4, 4, 4, 3, 4, 1, 3, 4, 2, 3, 4, 4, 3, 2, 3, 1};
  for (int i = 0; i < 19; ++i) EXPECT_EQ(nodeAt(d, i).kind, kinds[i]) << i;
  const TreeNode& scene = nodeAt(d, 3);
  EXPECT_EQ(scene.flag, 31);
  EXPECT_EQ(scene.x, 40);
  EXPECT_EQ(scene.y, 120);
  EXPECT_EQ(scene.label, sj("夜の道"));
  EXPECT_EQ(scene.target, "SCENE_B.PART2");
  EXPECT_EQ(scene.picture, "PIC_B");
  EXPECT_EQ(scene.pictureX, 380);
  EXPECT_EQ(scene.pictureY, 180);
  EXPECT_TRUE(scene.visible);
  EXPECT_FALSE(nodeAt(d, 4).visible);  // E32 clear
  EXPECT_EQ(nodeAt(d, 0).label, sj("第一章\\N始まり"));
  // Children and seen children: the scenes up to the next node of kind 1 to 3.
  struct Count { int node, children, seen; } counts[] = {
      {0, 0, 0}, {1, 4, 2}, {6, 1, 1}, {9, 1, 1}, {11, 0, 0}, {12, 2, 1}, {15, 0, 0}, {18, 0, 0}};
  for (const Count& c : counts) {
    EXPECT_EQ(nodeAt(d, c.node).children, c.children) << c.node;
    EXPECT_EQ(nodeAt(d, c.node).seenChildren, c.seen) << c.node;
  }
  // EXIT, PAGE (both arrows, ten buttons) and the DESC styles of the three levels.
  EXPECT_EQ(std::vector<int>(d.exit, d.exit + 4), (std::vector<int>{560, 420, 620, 470}));
  EXPECT_EQ(std::vector<int>(d.arrows, d.arrows + 4), (std::vector<int>{20, 430, 70, 430}));
  for (int j = 0; j < 10; ++j) {
    EXPECT_TRUE(d.pageGiven[j]);
    EXPECT_EQ(d.pageAt[j][0], 130 + 40 * j);
    EXPECT_EQ(d.pageAt[j][1], 430);
  }
  struct Style { int level, line, x, y, size; } styles[] = {
      {0, 0, 8, 6, 0}, {0, 1, 8, 30, 16}, {1, 0, 8, 6, 20}, {1, 1, 0, 0, 0}, {2, 1, 8, 30, 14}};
  for (const Style& s : styles) {
    const TreeTextStyle& t = d.styles[s.level][s.line];
    EXPECT_EQ(t.x, s.x) << s.level << "/" << s.line;
    EXPECT_EQ(t.y, s.y) << s.level << "/" << s.line;
    EXPECT_EQ(t.size, s.size) << s.level << "/" << s.line;
  }
}

TEST_F(SelectionTreeTest, ReadingEdges) {
  // A DESC whose fifth character is not 1 to 3 sets level 0; a PAGE line with three buttons.
  TreeDefinition d = readSelectionTree({"DESCX:1,2,3", "DESC3:4,5,6", "PAGE:1,2,3,4,10,11,12,13,14,15"}, false);
  EXPECT_EQ(d.styles[0][0].size, 3);
  EXPECT_EQ(d.styles[2][0].x, 4);
  EXPECT_TRUE(d.pageGiven[2]);
  EXPECT_FALSE(d.pageGiven[3]);
  EXPECT_EQ(d.pageAt[2][0], 14);
  // Nodes past 700 are left out.
  std::vector<std::string> many;
  for (int i = 0; i < 705; ++i) many.push_back(sj("・") + "0,1,2,A,B");
  d = readSelectionTree(many, false);
  EXPECT_EQ(d.nodes.size(), 700u);
  EXPECT_EQ(d.dropped, 5);
  // Labels: at most five lines; a double-byte character whose second byte is "\" does not split.
  struct Case { std::string label; std::vector<std::string> lines; } cases[] = {
      {"A\\NB", {"A", "B"}},
      {"1\\N2\\N3\\N4\\N5\\N6\\N7", {"1", "2", "3", "4", "5"}},
      {sj("表") + "N", {sj("表") + "N"}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(treeLabelLines(c.label), c.lines) << c.label;
}

TEST_F(SelectionTreeTest, FullSetsEveryFlagAndOpensNothing) {
  writeGame();
  EXPECT_FALSE(flagE(12));
  enter("FULL");
  for (int f : {10, 12, 21, 24, 32, 33, 37}) EXPECT_TRUE(flagE(f)) << f;
  EXPECT_FALSE(gTree.open);
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_TRUE(gTreeReturn.script.empty());
}

TEST_F(SelectionTreeTest, OpeningSavesTheReturnPointAndContinueComesBack) {
  openTitle();
  EXPECT_EQ(gEngine.gameMode, 9);
  EXPECT_EQ(gTree.level, 0);
  EXPECT_EQ(gTree.listed.size(), 3u);
  EXPECT_EQ(sysVar(kSysSaveControl), 1);
  EXPECT_EQ(gTree.hovered, 0);
  EXPECT_EQ(gTreeReturn.script, "TITLE");
  EXPECT_EQ(gTreeReturn.position, gSlots[0].savedPosition) << "after SELTREE";
  EXPECT_GT(gTreeReturn.position, 0u);
  // CONTINUE restores the saved level, chapter, group and page; one that no longer exists
  // falls back to level 0.
  struct Case { int level, chapter, group, page; int wantLevel; size_t listed; } cases[] = {
      {2, 1, 1, 1, 2, 0}, {1, 1, 0, 2, 1, 1}, {2, 0, 0, 0, 2, 4},
      {2, 1, 2, 1, 0, 3}, {1, 0, 0, 1, 0, 3}, {1, 7, 0, 0, 0, 3}, {3, 0, 0, 0, 0, 3}};
  for (const Case& c : cases) {
    gTreeReturn.level = c.level, gTreeReturn.chapter = c.chapter, gTreeReturn.group = c.group, gTreeReturn.page = c.page;
    enter("CONTINUE");
    EXPECT_TRUE(gTree.open);
    EXPECT_EQ(gTree.level, c.wantLevel) << c.level << c.chapter << c.group << c.page;
    EXPECT_EQ(gTree.listed.size(), c.listed) << c.level << c.chapter << c.group << c.page;
    EXPECT_EQ(gSlots[0].name, "TITLE");
    EXPECT_EQ(gSlots[0].savedPosition, gTreeReturn.position);
  }
  // Script mode closes the tree.
  resetToScriptMode();
  EXPECT_FALSE(gTree.open);
  EXPECT_EQ(gEngine.gameMode, 1);
}

TEST_F(SelectionTreeTest, LevelsPagesAndPresses) {
  openTitle();
  // Each step: a press at (x, y) with bits, then the state.
  struct Step { const char* what; int x, y, bits; int level, chapter, group, page, pageCount; size_t listed; } steps[] = {
      {"hidden chapter 3 cannot be chosen", 100, 260, 1, 0, 0, 0, 0, 0, 3},
      {"chapter 1: no page break, no pages", 100, 60, 1, 1, 0, 0, 0, 0, 2},
      {"no page controls: the left arrow is nothing", 30, 440, 1, 1, 0, 0, 0, 0, 2},
      {"hidden group cannot be chosen", 100, 160, 1, 1, 0, 0, 0, 0, 2},
      {"group 1", 100, 60, 1, 2, 0, 0, 0, 0, 4},
      {"the right button goes up", 300, 300, 2, 1, 0, 0, 0, 0, 2},
      {"exit goes up", 580, 440, 1, 0, 0, 0, 0, 0, 3},
      {"chapter 2: two breaks, three pages", 100, 160, 1, 1, 1, 0, 0, 3, 1},
      {"left arrow wraps to the last page", 30, 440, 1, 1, 1, 0, 2, 3, 1},
      {"right arrow wraps to page 0", 80, 440, 1, 1, 1, 0, 0, 3, 1},
      {"right arrow", 80, 440, 1, 1, 1, 0, 1, 3, 2},
      {"page button 3", 220, 440, 1, 1, 1, 0, 2, 3, 1},
      {"page button 2", 180, 440, 1, 1, 1, 0, 1, 3, 2},
      {"a page button past the pages is nothing", 260, 440, 1, 1, 1, 0, 1, 3, 2},
      {"group 1 of page 2", 100, 60, 1, 2, 1, 0, 1, 0, 2},
      {"the right button at level 2 keeps chapter, group and page", 5, 5, 2, 1, 1, 0, 1, 3, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    pressAt(s.x, s.y, s.bits);
    ASSERT_TRUE(gTree.open);
    EXPECT_EQ(gTree.level, s.level);
    EXPECT_EQ(gTree.chapter, s.chapter);
    EXPECT_EQ(gTree.group, s.group);
    EXPECT_EQ(gTree.page, s.page);
    EXPECT_EQ(gTree.pageCount, s.pageCount);
    EXPECT_EQ(gTree.listed.size(), s.listed);
  }
  // Hover order: a listed node, then exit, arrows, page buttons; nothing off the screen.
  struct Hover { int x, y, item; } hovers[] = {{100, 60, 1}, {100, 160, 0}, {580, 440, 100}, {30, 440, 101},
                                              {80, 440, 102}, {140, 440, 103}, {220, 440, 105}, {260, 440, 0},
                                              {-1, 60, 0}, {100, 480, 0}};
  for (const Hover& h : hovers) {
    hoverAt(h.x, h.y);
    EXPECT_EQ(gTree.hovered, h.item) << h.x << "," << h.y;
  }
  // Through core's input: a move hovers, presses and releases are the tree's alone.
  gEngine.mouseX = 580;
  gEngine.mouseY = 440;
  onMove();
  EXPECT_EQ(gTree.hovered, 100);
  EXPECT_TRUE(onRelease(1));
  // Up to level 0 and out: the tree closes into script mode, which goes on after SELTREE.
  EXPECT_TRUE(onPress(1));
  EXPECT_EQ(gTree.level, 0);
  EXPECT_TRUE(onPress(2));
  EXPECT_FALSE(gTree.open);
  EXPECT_EQ(gEngine.gameMode, 1);
  runWhileScript();
  EXPECT_EQ(gVars.V[1], 1);
  EXPECT_EQ(gVars.V[9999], 1);
}

TEST_F(SelectionTreeTest, AnUnknownSceneScriptLeavesTheTreeOpen) {
  setFlagE(33, true);
  openTitle();
  pressAt(100, 60);
  pressAt(100, 60);
  pressAt(100, 300);  // "NO_SUCH_SCENE"
  EXPECT_TRUE(gTree.open);
  EXPECT_EQ(gEngine.gameMode, 9);
  EXPECT_EQ(gTree.level, 2);
  EXPECT_EQ(sysVar(kSysPlayMode), 0);
  EXPECT_EQ(gScript.callDepth, 0);
  EXPECT_EQ(gSlots[0].name, "TITLE");
}

TEST_F(SelectionTreeTest, ScenesReplayAndComeBackToTheTreeAtTheirLevelAndPage) {
  openTitle();
  auto dumpTree = [](const std::string& json) {
    size_t at = json.find("\"selectionTree\": ");
    if (at == std::string::npos) return std::string();
    at += 17;
    return json.substr(at, json.find('}', at) + 1 - at);
  };
  std::string json = stateDumpJson();
  EXPECT_EQ(field(json, "gameMode"), "9");
  EXPECT_EQ(dumpTree(json), "{\"open\": 1, \"level\": 0, \"chapter\": 0, \"group\": 0, \"page\": 0}");
  // Each scene: where it is clicked, how it ends, what it leaves in V.
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> path;  // presses from level 0
    int sceneY;
    const char* script;
    int v;         // the V it sets
    int value;
    const char* tree;  // the tree state it comes back to
  } cases[] = {
      {"SELTREE CONTINUE", {{100, 60}, {100, 60}}, 60, "SCENE_A", 3, 1,
       "{\"open\": 1, \"level\": 2, \"chapter\": 0, \"group\": 0, \"page\": 0}"},
      {"END at call depth 1, from a label", {}, 140, "SCENE_B", 2, 7,
       "{\"open\": 1, \"level\": 2, \"chapter\": 0, \"group\": 0, \"page\": 0}"},
      {"EXIT_KAISO", {}, 220, "SCENE_C", 6, 1,
       "{\"open\": 1, \"level\": 2, \"chapter\": 0, \"group\": 0, \"page\": 0}"},
      {"page 2 of chapter 2", {{5, 5}, {5, 5}, {100, 160}, {80, 440}, {100, 60}}, 60, "SCENE_A", 3, 2,
       "{\"open\": 1, \"level\": 2, \"chapter\": 1, \"group\": 0, \"page\": 1}"},
  };
  setFlagE(32, true);
  enter("CONTINUE");  // the tree read again: scene 3 ("SCENE_C") is now visible
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [x, y] : c.path) pressAt(x, y, x == 5 ? 2 : 1);
    ASSERT_EQ(gTree.level, 2);
    pressAt(100, c.sceneY);
    // The scene plays as a recollection called from the title script.
    json = stateDumpJson();
    EXPECT_EQ(field(json, "gameMode"), "1");
    EXPECT_EQ(field(json, "script"), std::string("\"") + c.script + "\"");
    EXPECT_EQ(bankValue(json, "S", 1), 2);
    EXPECT_EQ(bankValue(json, "S", 14), 0);
    EXPECT_EQ(dumpTree(json).substr(0, 11), "{\"open\": 0,");
    EXPECT_EQ(gScript.callDepth, 1);
    EXPECT_GE(menuItem(MenuText::EndRecollection), 0);
    EXPECT_EQ(gBackground.name, "S000");
    EXPECT_TRUE(treeRecollection());
    runWhileScript();
    EXPECT_EQ(gVars.V[c.v], c.value);
    // Back in the tree where it was left, with TITLE at the point after its SELTREE.
    json = stateDumpJson();
    EXPECT_EQ(field(json, "gameMode"), "9");
    EXPECT_EQ(field(json, "script"), "\"TITLE\"");
    EXPECT_EQ(dumpTree(json), c.tree);
    EXPECT_EQ(bankValue(json, "S", 1), 0);
    EXPECT_EQ(gScript.callDepth, 0);
    EXPECT_EQ(gSlots[0].savedPosition, gTreeReturn.position);
    EXPECT_EQ(menuItem(MenuText::EndRecollection), -1);
    EXPECT_FALSE(treeRecollection());
  }
  EXPECT_EQ(gVars.V[4], 2) << "S1 while SCENE_B played";
  EXPECT_EQ(gVars.V[5], 2) << "S1 while SCENE_A played";
  EXPECT_EQ(gVars.V[6], 1) << "SCENE_C stopped at EXIT_KAISO";
  // The right button walks back up (level 1 on the same page) and closes the tree.
  pressAt(5, 5, 2);
  json = stateDumpJson();
  EXPECT_EQ(dumpTree(json), "{\"open\": 1, \"level\": 1, \"chapter\": 1, \"group\": 0, \"page\": 1}");
  pressAt(5, 5, 2);
  EXPECT_EQ(dumpTree(stateDumpJson()).substr(0, 23), "{\"open\": 1, \"level\": 0,");
  pressAt(5, 5, 2);
  json = stateDumpJson();
  EXPECT_EQ(field(json, "gameMode"), "1");
  EXPECT_EQ(dumpTree(json).substr(0, 11), "{\"open\": 0,");
  runWhileScript();
  EXPECT_EQ(gVars.V[1], 1);
  EXPECT_EQ(gVars.V[3], 2) << "SELTREE CONTINUE never falls through";
}

TEST_F(SelectionTreeTest, TexturesComeBackAfterALoss) {
  openTitle();
  pressAt(100, 160);
  hoverAt(80, 440);
  composeFrame();
  const std::vector<uint8_t> before = backPixels();
  EXPECT_EQ(backPixel(45, 45), 0x301020u);  // the level's background is drawn
  // Every texture gone behind the tree's back, the probe's too.
  platTextureFree(probeTexture());
  for (TreePicture* p : {&gTree.background, &gTree.highlight, &gTree.mask, &gTree.exit, &gTree.arrowLeft,
                         &gTree.arrowRightHover})
    platTextureFree(p->texture);
  for (TreePicture& p : gTree.pages) platTextureFree(p.texture);
  composeFrame();
  EXPECT_EQ(backPixels(), before);
}

TEST_F(SelectionTreeTest, AllTenPageButtonsAreDrawn) {
  // A fourth chapter with nine page breaks: ten pages.
  tree.push_back("●13,40,340,D,CH3_BG");
  for (int k = 0; k < 10; ++k) {
    if (k > 0) tree.push_back("▲0,0,0");
    tree.push_back("○26,40,40,P" + std::to_string(k + 1) + ",G2_BG");
  }
  setFlagE(13, true);
  setFlagE(26, true);
  openTitle();
  pressAt(100, 360);
  ASSERT_EQ(gTree.level, 1);
  ASSERT_EQ(gTree.pageCount, 10);
  pressAt(140 + 40 * 7, 440);  // page button 8
  EXPECT_EQ(gTree.page, 7);
  hoverAt(5, 5);
  frame();
  for (int j = 1; j <= 10; ++j) {
    SCOPED_TRACE(j);
    EXPECT_GE(gTree.pages[j - 1].texture, 0);
    EXPECT_EQ(0xFF000000u | backPixel(130 + 40 * (j - 1) + 16, 446), pageColour(j, j == 8));
  }
}

TEST_F(SelectionTreeTest, MissingPicturesLeaveTheirElementsUndrawn) {
  for (const char* n : {"CP01", "CP01_MASK", "ST_EXIT", "PG_L", "PG_P1", "PIC_A"})
    std::remove(game.file(std::string("zl_pg/") + n + ".png").c_str());
  openTitle();
  frame();
  EXPECT_EQ(backPixel(300, 300), 0u);
  hoverAt(100, 60);
  EXPECT_EQ(gTree.hovered, 1) << "the highlight's size stands in for the mask's";
  pressAt(100, 160);
  frame();
  EXPECT_EQ(backPixel(25, 435), 0x301020u) << "no left arrow";
  pressAt(80, 440);  // the right arrow has its own picture, and the size of PG_L is gone
  EXPECT_EQ(gTree.page, 0);
  pressAt(5, 5, 2);
  pressAt(100, 60);
  pressAt(100, 60);
  frame();
  EXPECT_EQ(gTree.level, 2);
}

TEST_F(SelectionTreeTest, GoldenLevels) {
  openTitle();
  struct Case { const char* name; std::vector<std::pair<int, int>> presses; int hx, hy; } cases[] = {
      {"seltree_level0", {}, 100, 60},
      {"seltree_level1", {{100, 160}, {80, 440}}, 100, 60},
      {"seltree_level2", {{5, 5}, {100, 60}, {100, 60}}, 100, 140},
  };
  for (const Case& c : cases) {
    for (auto [x, y] : c.presses) pressAt(x, y, x == 5 ? 2 : 1);
    hoverAt(c.hx, c.hy);
    frame();
    EXPECT_EQ(compareGolden(c.name, platBackBuffer()), "") << c.name;
    expectSourcePixels(c.name);
  }
}
