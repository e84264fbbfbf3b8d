// A headless game for the slot tests: a script archive with "_START", a picture folder, a small
// save screen layout (2 x 5 slots, 10 pages, quick-save page 9, auto-save page 10, 8 x 6
// thumbnails) and the settings store in a folder of the test's own.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/archives.h"
#include "base/data_folder.h"
#include "base/script_slots.h"
#include "base/system_vars.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "script/interpreter.h"
#include "sound/channels.h"
#include "support/test_support.h"
#include "system/panels.h"
#include "system/save_data.h"
#include "system/save_screens.h"
#include "system/system_definitions.h"
#include "text/text_fixture.h"

struct SlotFixture : TextFixture {
  TempDir game;
  void SetUp() override {
    TextFixture::SetUp();
    isolateProcess(game);
    resetSaveScreen();
    resetPanel();
    gConfig.registryKey = "ZoltSlotTest";
    gConfig.registrySection = "slots";
    int* v = gConfig.values;
    v[113] = 120, v[114] = 60;   // slot size
    v[115] = 20, v[116] = 40;    // first slot
    v[117] = 140, v[118] = 70;   // slot step
    v[119] = 4, v[120] = 4;      // text origin
    v[121] = 40, v[122] = 20, v[123] = 20, v[124] = 8, v[125] = 44, v[126] = 0;  // page tabs
    v[127] = 8, v[128] = 6;      // thumbnail
    v[129] = 400, v[130] = 60;   // preview position
    setRect(132, 560, 420, 620, 450);  // close
    setRect(136, 560, 380, 620, 410);  // delete
    setRect(140, 480, 380, 540, 410);  // copy
    setRect(144, 480, 420, 540, 450);  // move
    v[178] = 2, v[179] = 5, v[180] = 10, v[181] = 10, v[182] = 9;
    writeStartArchive(game.path, "=\n\xe4\xb8\x80\n@END\n");
    platSetGameFolder(game.path);
    resetDataFolder();
    ::mkdir(game.file("zl_pg").c_str(), 0755);
    openArchives();
    gArchives.pictureExists[0] = true;
    gArchives.pictureFolders[0] = "zl_pg\\";
    resetImageCaches();
    resetInterpreter();
    openScript("_start", 0);
    setSysVar(kSysPlayMode, 1);
  }
  void TearDown() override {
    resetSaveScreen();
    clearScene();
    clearSprites();
    resetComposition();
    resetImageCaches();
    closeArchives();
    resetInterpreter();
    platSetGameFolder(".");
    TextFixture::TearDown();
  }
  static void setRect(int at, int x1, int y1, int x2, int y2) {
    int* v = gConfig.values;
    v[at] = x1, v[at + 1] = y1, v[at + 2] = x2, v[at + 3] = y2;
  }
  std::string slotDisk(int n) const { return platDiskPath(saveFilePath(n)); }
  std::string slotBytes(int n) const { return readFile(slotDisk(n)); }
  // A loose PNG picture in the game's picture folder, pixels from a function of x, y (0xAARRGGBB).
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
  int latestSetting() const { return platSettingsGetInt(userSettingsKey(), gConfig.registrySection, "LATEST_SAVE", -1); }
  // Saves slot n with V1 = marker, so a test can tell the saves apart.
  int saveMarked(int n, int marker) {
    gVars.V[1] = (int16_t)marker;
    return saveGame(n);
  }
  // V1 of the save in slot n, read from its file (-1 when missing).
  int markerOf(int n) const {
    std::string b = slotBytes(n);
    if (b.size() != slotFileSize()) return -1;
    int16_t v;
    std::memcpy(&v, b.data() + kSlotHeaderSize + slotThumbWidth() * slotThumbHeight() * 4 + 2, 2);
    return v;
  }
};

// The strings of a slot header from offset 2, read one after another without the engine's reader.
inline std::vector<std::string> headerStrings(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 2;
  while (at < 32768) {
    size_t end = bytes.find('\0', at);
    if (end == std::string::npos || end >= 32768) break;
    out.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

inline int32_t le32At(const std::string& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
