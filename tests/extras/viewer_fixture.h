// A headless game for the viewer: "_view" of viewer_lines.h and scene scripts in the script
// archive, plain-colour pictures in the picture folder, the system font built.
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
#include "core/viewer_flow.h"
#include "extras/viewer.h"
#include "extras/viewer_lines.h"
#include "extras/viewer_screen.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "script/interpreter.h"
#include "script/script_loading.h"
#include "script_compiler.h"
#include "support/test_support.h"
#include "text/system_font.h"
#include "text/text_fixture.h"

// Bytes lie in memory as blue, green, red, alpha and come back as 0xAARRGGBB. Alpha is widened
// before its shift, as 0x80 and above would overflow an int. The position isn't checked and must
// lie inside the picture.
inline uint32_t pixelOf(int picture, int x, int y) {
  int w = 0;
  platPictureSize(picture, &w, nullptr);
  const uint8_t* p = platPicturePixels(picture) + ((size_t)y * w + x) * 4;
  return (uint32_t)p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

// A test may change the view lines and the scripts after SetUp; they take effect at the next
// writeGame, which a test has to call itself before it opens a viewer.
struct ViewerFixture : TextFixture {
  TempDir game;
  std::vector<std::string> view = viewerfix::galleryLines();
  std::vector<std::pair<std::string, std::string>> scripts;  // name, source

  void SetUp() override {
    TextFixture::SetUp();
    isolateProcess(game);
    // The game folder has to point at the temporary one before anything below reads game files.
    platSetGameFolder(game.path);
    resetDataFolder();
    ::mkdir(game.file("zl_pg").c_str(), 0755);
    resetImageCaches();
    resetInterpreter();
    resetViewerScreen();
    resetViewerLists();
    buildSystemFont();
    gConfig.fontSize = 16;
    // The scripts leave traces in V. TITLE counts V1 between its two viewers and sets V9999 at its
    // end. SCENE_A leaves V3 at 1 if it stops at EXIT_KAISO. SCENE_B ends with V2 at 7 when
    // entered at PART2 with V2 clear, but at 8 from its top, and V4 keeps S1 as it was during the
    // scene.
    scripts = {{"_START", "=\n@END\n"},
               {"TITLE", ":TOP\n@VIEWER 2\n!V1=V1+1\n@VIEWER 2\n!V9999=1\n@END\n"},
               {"SCENE_A", "!V3=1\n@EXIT_KAISO\n!V3=2\n@END\n"},
               {"SCENE_B", "!V2=1\n:PART2\n!V4=S1\n!V2=V2+7\n@END\n"}};
    makePictures();
  }
  // The base class goes last, the reverse of SetUp, so what it provides still exists while the
  // viewer, layers and caches are reset.
  void TearDown() override {
    resetViewerScreen();
    resetViewerLists();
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
  // Writes the script archive (the "_view" lines and the scripts) and opens the archives.
  void writeGame() {
    std::vector<ArchiveInput> in;
    std::string source = "#RULE_VIEWER\n";
    for (const std::string& l : view) source += l + "\n";
    // A copy, so that calling this again doesn't add a second _VIEW to the member list.
    std::vector<std::pair<std::string, std::string>> all = scripts;
    all.push_back({"_VIEW", source});
    for (const auto& s : all) {
      ScriptCompileOutput out;
      EXPECT_EQ(compileScriptSource(s.second, out), 0) << s.first << " " << (out.diagnostics.empty() ? "" : out.diagnostics[0].message);
      ArchiveInput a;
      a.name = s.first;
      a.data = out.bytes;
      in.push_back(a);
    }
    std::string bytes, error;
    // A failed ASSERT leaves only this method; the calling test goes on.
    ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, in, bytes, error), 0) << error;
    writeFile(game.file("zl_scr.zlt"), bytes);
    // Reopening makes a repeated call take effect: the archive just written replaces the one that
    // was open.
    closeArchives();
    openArchives();
    // Pictures come from loose files in the folder, so no picture archive has to be built.
    gArchives.pictureExists[0] = true;
    gArchives.pictureFolders[0] = "zl_pg\\";
    // The definition goes into slot 1, away from the running script in slot 0. The lists are
    // rebuilt with it, so picture numbers match the lines just written.
    ASSERT_EQ(loadScript("_view", 1), 0);
    buildViewerLists(gSlots[1].strings);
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
  // Digits 0..9 (and ":") as cells of w pixels, each cell a grey of its own.
  void digits(const std::string& name, int cells, int w, int h) {
    // Each digit can be told from one pixel: digit 3 has grey 40 + 20 * 3 = 100. The eleventh cell
    // reaches 240, which still fits a byte.
    picture(name, cells * w, h, [w](int x, int) {
      uint32_t g = 40 + 20 * (uint32_t)(x / w);
      return 0xFF000000u | g << 16 | g << 8 | g;
    });
  }
  void makePictures() {
    solid("PAGE_BASE", 640, 480, 0xFF203040);
    solid("PAGE2_BASE", 640, 480, 0xFF402030);
    // The low six bits of blue follow x + y, so a piece copied from the wrong place usually shows
    // in its pixels.
    picture("PAGE_HI", 640, 480, [](int x, int y) { return 0xFFE0C000u | (uint32_t)((x + y) & 0x3F); });
    solid("MUSIC_BASE", 640, 480, 0xFF102010);
    solid("MUSIC_HI", 640, 480, 0xFF60F060);
    const char* thumbs[] = {"THM_A", "THM_B", "THM_C", "THM_D", "THM_E"};
    for (int i = 0; i < 5; ++i) solid(thumbs[i], 90, 65, 0xFF000000u | (uint32_t)(0x30 * (i + 1)) << 16 | 0x80);
    solid("PLATE_PIC", 100, 75, 0xFF505050);
    // Only the top 12 rows are opaque; below them the alpha is 0 and what lies underneath shows
    // through.
    picture("PLATE2_PIC", 100, 75, [](int x, int y) { return y < 12 ? 0xFFFF8000u : 0x00000000u; });
    for (int p = 0; p <= 100; p += 10) solid("PERCENT" + std::string(p < 10 ? "00" : p < 100 ? "0" : "") + std::to_string(p), 60, 20, 0xFF000000u | (uint32_t)(p * 2) << 8);
    // Overwrites the file from the loop, whose green would be only 40, so it has to come after it.
    solid("PERCENT020", 60, 20, 0xFF00FF00);
    digits("DIGITS", 10, 12, 20);
    digits("SABUN_DIGITS", 11, 8, 12);
    // Red gives x and blue gives y, both modulo 256, so a pixel tells which part of the picture is
    // shown.
    picture("CG_A1", 640, 480, [](int x, int y) { return 0xFF000000u | (uint32_t)(x & 0xFF) << 16 | (uint32_t)(y & 0xFF); });
    solid("CG_A2", 800, 600, 0xFF806040);
    picture("CG_B1", 640, 960, [](int, int y) { return 0xFF000000u | (uint32_t)(y / 4) << 8; });
    solid("CG_SET_BASE", 640, 480, 0xFF0000A0);
    solid("CG_SET_PART", 100, 100, 0xFFFFFF00);
    for (const char* n : {"CG_C1", "CG_C2", "CG_C3", "CG_D2"}) solid(n, 640, 480, 0xFF446688);
    // Five columns share a red value, which keeps x = 1279 at 255; CG_B1 does the same downwards,
    // with four rows to a green value.
    picture("CG_E1", 1280, 480, [](int x, int) { return 0xFF000000u | (uint32_t)(x / 5) << 16; });
    for (int i = 1; i <= 4; ++i) solid("TR" + std::to_string(i), 120, 20, 0xFF000000u | (uint32_t)(60 * i) << 8);
  }
  // The pointer at (x, y), then the hover step.
  void hoverAt(int x, int y) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    viewerHover();
  }
  // A press carries only button bits and no position, so the pointer is moved and the hover step
  // run first.
  ViewerRequest clickAt(int x, int y, int bits = 1) {
    hoverAt(x, y);
    return viewerPress(bits);
  }
  // Loads the definition again, so the result doesn't depend on what slot 1 held before. False
  // also means that _view could not be loaded.
  bool open(int n) {
    if (loadScript("_view", 1) != 0) return false;
    return openViewer(n, gSlots[1].strings, gBackground.name);
  }
  // A frame of the viewer: its step, then its drawing into the back buffer.
  void frame() {
    viewerFrame();
    // Clearing first keeps pixels of an earlier frame from passing as drawn in this one.
    platClearBackBuffer();
    drawViewer();
  }
};
