// A headless game for the selection tree: "seltree" and scene scripts in the script archive,
// plain-colour pictures in the picture folder. Three chapters: the first without page breaks,
// the second with two (three pages), the third hidden; some nodes have their E flag clear.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/data_folder.h"
#include "base/script_slots.h"
#include "base/set_definitions.h"
#include "base/system_vars.h"
#include "core/selection_tree_flow.h"
#include "core/window_menu.h"
#include "extras/selection_tree.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "script/interpreter.h"
#include "script/script_loading.h"
#include "script_compiler.h"
#include "support/test_support.h"
#include "text/glyph_atlas.h"
#include "text/system_font.h"
#include "text/text_fixture.h"

namespace treefix {

// Node positions: chapters and groups stand 100 pixels apart from y = 40, scenes 80 apart.
inline std::vector<std::string> treeLines() {
  return {
      "EXIT:560,420,620,470",
      "PAGE:20,430,70,430,130,430,170,430,210,430,250,430,290,430,330,430,370,430,410,430,450,430,490,430",
      "DESC1:8,6,0,8,30,16",
      "DESC2:8,6,20",
      "DESC3:8,6,0,8,30,14",
      "●10,40,40,第一章\\N始まり,CH1_BG",
      "○20,40,40,出会い\\N春,G1A_BG",
      "・30,40,40,雨の日,SCENE_A,PIC_A,380,40",
      "・31,40,120,夜の道,SCENE_B.PART2,PIC_B,380,180",
      "・32,40,200,秘密,SCENE_C,PIC_C,380,320",
      "・33,40,280,残り,NO_SUCH_SCENE,,0,0",
      "○21,40,140,別れ,G1B_BG",
      "・34,40,40,最後,SCENE_A,PIC_A,380,40",
      "●11,40,140,第二章,CH2_BG",
      "○22,40,40,二の一,G2_BG",
      "・35,40,40,場面,SCENE_A,PIC_B,380,40",
      "▲0,0,0",
      "○23,40,40,二の二,G2_BG",
      "・36,40,40,場面,SCENE_A,PIC_A,380,40",
      "・37,40,120,場面,SCENE_A,PIC_A,380,40",
      "○24,40,140,二の三,G2_BG",
      "▲0,0,0",
      "○25,40,40,二の四,G2_BG",
      "●12,40,240,第三章,CH3_BG",
  };
}

// Flags set in the story so far: chapter 3, group "別れ", group "二の三", scenes 32, 33 and 37 are
// still hidden.
inline std::vector<int> seenFlags() { return {10, 11, 20, 22, 23, 25, 30, 31, 34, 35, 36}; }

}  // namespace treefix

struct TreeFixture : TextFixture {
  TempDir game;
  std::vector<std::string> tree = treefix::treeLines();
  std::vector<std::pair<std::string, std::string>> scripts;  // name, source

  void SetUp() override {
    TextFixture::SetUp();
    isolateProcess(game);
    platSetGameFolder(game.path);
    resetDataFolder();
    ::mkdir(game.file("zl_pg").c_str(), 0755);
    resetImageCaches();
    resetInterpreter();
    resetSelectionTree();
    resetTreeFlow();
    buildSystemFont();
    gConfig.fontSize = 16;
    setSysVar(kSysColumnWidth, 16);
    for (int f : treefix::seenFlags()) setFlagE(f, true);
    scripts = {{"_START", "=\n@END\n"},
               {"TITLE", "@SELTREE\n!V1=V1+1\n!V9999=1\n@END\n"},
               {"SCENE_A", "!V3=V3+1\n!V5=S1\n@SELTREE CONTINUE\n!V3=99\n@END\n"},
               {"SCENE_B", "!V2=1\n:PART2\n!V4=S1\n!V2=V2+7\n@END\n"},
               {"SCENE_C", "!V6=1\n@EXIT_KAISO\n!V6=2\n@END\n"}};
    makePictures();
  }
  void TearDown() override {
    resetSelectionTree();
    resetTreeFlow();
    clearScene();
    clearSprites();
    resetComposition();
    resetImageCaches();
    closeArchives();
    resetInterpreter();
    resetSetDefinitions();
    platSetGameFolder(".");
    TextFixture::TearDown();
  }
  // Writes the script archive ("seltree" and the scripts) and opens the archives.
  void writeGame() {
    std::vector<ArchiveInput> in;
    std::string source = "#RULE_ETC\n";
    for (const std::string& l : tree) source += l + "\n";
    std::vector<std::pair<std::string, std::string>> all = scripts;
    all.push_back({"SELTREE", source});
    for (const auto& s : all) {
      ScriptCompileOutput out;
      EXPECT_EQ(compileScriptSource(s.second, out), 0) << s.first;
      ArchiveInput a;
      a.name = s.first;
      a.data = out.bytes;
      in.push_back(a);
    }
    std::string bytes, error;
    ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, in, bytes, error), 0) << error;
    writeFile(game.file("zl_scr.zlt"), bytes);
    closeArchives();
    openArchives();
    gArchives.pictureExists[0] = true;
    gArchives.pictureFolders[0] = "zl_pg\\";
    // The game builds the whole atlas at start-up; here only the glyphs of the file.
    for (const std::string& line : storedLines()) {
      int code = 0;
      for (size_t i = 0; i < line.size();) {
        int len = nextCharacter(line, i, &code);
        renderGlyph(code, 0);
        i += len;
      }
    }
  }
  // The lines of "seltree" as the game stores them (from the archive: upper case, Shift-JIS).
  std::vector<std::string> storedLines() {
    EXPECT_EQ(loadScript("seltree", 1), 0);
    return gSlots[1].strings;
  }
  // A loose PNG picture, pixels from a function of x, y (0xAARRGGBB).
  template <typename F>
  void picture(const std::string& name, int w, int h, F colour) {
    int p = platPictureCreate(w, h);
    uint8_t* px = platPicturePixels(p);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t c = colour(x, y);
        uint8_t* q = px + ((size_t)y * w + x) * 4;
        q[0] = c & 0xFF, q[1] = (c >> 8) & 0xFF, q[2] = (c >> 16) & 0xFF, q[3] = c >> 24;
      }
    ASSERT_EQ(platPictureSavePng(p, game.file("zl_pg/" + name + ".png")), 0);
    platPictureFree(p);
  }
  void solid(const std::string& name, int w, int h, uint32_t c) {
    picture(name, w, h, [c](int, int) { return c; });
  }
  // A level background with its highlight (half-transparent) and its mask, nodes of w x h.
  void level(const std::string& name, uint32_t base, uint32_t highlight, int w, int h) {
    solid(name, 640, 480, base);
    solid(name + "_ONM", w, h, highlight);
    solid(name + "_MASK", w, h, 0xFF505050);
  }
  void makePictures() {
    level("CP01", 0xFF102040, 0x80FFFF00, 240, 60);
    level("CH1_BG", 0xFF203010, 0x8000FFFF, 280, 60);
    level("CH2_BG", 0xFF301020, 0x8000FFFF, 280, 60);
    level("CH3_BG", 0xFF303030, 0x8000FFFF, 280, 60);
    level("G1A_BG", 0xFF101030, 0x80FF00FF, 300, 60);
    level("G1B_BG", 0xFF101030, 0x80FF00FF, 300, 60);
    level("G2_BG", 0xFF002020, 0x80FF00FF, 300, 60);
    picture("PIC_A", 200, 120, [](int x, int) { return 0xFF800000u | (uint32_t)(x & 0xFF) << 8; });
    solid("PIC_B", 200, 120, 0xFF00A000);
    solid("PIC_C", 200, 120, 0xFF0000C0);
    solid("ST_EXIT", 60, 50, 0xFFC02020);
    solid("ST_EXIT_ONM", 60, 50, 0xFFFF8080);
    solid("PG_L", 40, 40, 0xFF208020);
    solid("PG_L_ONM", 40, 40, 0xFF80FF80);
    solid("PG_R", 40, 40, 0xFF202080);
    solid("PG_R_ONM", 40, 40, 0xFF8080FF);
    for (int j = 1; j <= 10; ++j) {
      solid("PG_P" + std::to_string(j), 32, 32, pageColour(j, false));
      solid("PG_P" + std::to_string(j) + "_ONM", 32, 32, pageColour(j, true));
    }
  }
  static uint32_t pageColour(int j, bool lit) {
    return lit ? 0xFFF0F000u | (uint32_t)(j * 20) : 0xFF000000u | (uint32_t)(j * 20) << 16 | 0x4040u;
  }
  // SELTREE as the script command does it, the opening transition cut short.
  void enter(const std::string& parameter) {
    enterSelectionTree(parameter);
    settle();
  }
  static void settle() {
    if (gEngine.movieState != 0) {
      cutTransitionShort();
      gEngine.movieState = 0;
    }
  }
  void hoverAt(int x, int y) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    selectionTreeHover();
  }
  void pressAt(int x, int y, int bits = 1) {
    hoverAt(x, y);
    pressSelectionTree(bits);
    settle();
  }
  // The tree alone, drawn into a cleared back buffer.
  void frame() {
    platClearBackBuffer();
    drawSelectionTree();
  }
  uint32_t backPixel(int x, int y) {
    int w = 0;
    platPictureSize(platBackBuffer(), &w, nullptr);
    const uint8_t* p = platPicturePixels(platBackBuffer()) + ((size_t)y * w + x) * 4;
    return (uint32_t)p[2] << 16 | p[1] << 8 | p[0];
  }
  // Steps the script until the game mode leaves 1 or the title script is done.
  void runWhileScript(int limit = 200) {
    for (int k = 0; k < limit && gEngine.gameMode == 1 && gVars.V[9999] == 0; ++k) {
      settle();
      gEngine.waitState = 0;
      stepScript();
    }
    settle();
  }
  // The game written and its title script run up to the tree it opens.
  void openTitle() {
    writeGame();
    buildWindowMenu(true);
    ASSERT_EQ(jumpToScript("TITLE", false), 0);
    gEngine.gameMode = 1;
    runWhileScript();
    ASSERT_TRUE(gTree.open);
  }
};
