#include "system/save_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/config.h"
#include "base/data_folder.h"
#include "base/engine_state.h"
#include "base/setting_vars.h"
#include "base/variables.h"
#include "platform/platform.h"

namespace {

// Offsets of the system file.
constexpr int kReadBits = 4, kSeenBits = 65540, kReserved = 67588, kEBits = 68100, kG = 68225,
              kChecksum = 68625, kBytes = 68629;

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

int writeSystemFile(bool merge) {
  std::vector<uint8_t> image(kSystemFileSize, 0);
  std::string old;
  if (platReadFile(saveFilePath(0), old) == 0)
    std::memcpy(image.data(), old.data(), std::min(old.size(), image.size()));
  struct Area { int offset; const uint8_t* memory; size_t size; };
  const Area areas[] = {{kReadBits, gCommon.readBits, sizeof gCommon.readBits},
                        {kSeenBits, gCommon.seenBits, sizeof gCommon.seenBits},
                        {kReserved, gCommon.reserved, sizeof gCommon.reserved},
                        {kEBits, gVars.E, sizeof gVars.E}};
  for (const Area& a : areas)
    for (size_t i = 0; i < a.size; ++i)
      image[a.offset + i] = merge ? (uint8_t)(image[a.offset + i] | a.memory[i]) : a.memory[i];
  for (int n = 0; n < 100; ++n) put32(&image[kG + 4 * n], (uint32_t)gVars.G[n]);
  put32(&image[kChecksum], saveChecksum(image.data(), kChecksum));
  std::memcpy(&image[kBytes], gVars.B + 20000, 10000);
  std::string folder = saveFolder();
  if (!platFolderExists(folder)) platMakeFolder(folder);
  return platWriteFileAtomic(saveFilePath(0), std::string(image.begin(), image.end()));
}

void clearPlayerData(bool bytesToo) {
  std::memset(&gCommon, 0, sizeof gCommon);
  std::memset(gVars.E, 0, sizeof gVars.E);
  std::memset(gVars.G, 0, sizeof gVars.G);
  if (bytesToo) std::memset(gVars.B + 20000, 0, 10000);
}

}  // namespace

std::string saveFolder() { return dataFilePath("save"); }

std::string saveFilePath(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "\\save%02d.sav", n);
  return saveFolder() + name;
}

uint32_t saveChecksum(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

int saveSystemFile() { return writeSystemFile(true); }
int saveSystemFileExact() { return writeSystemFile(false); }

void loadSystemFile() {
  int32_t keepMovieMode = settingVar(kSetMovieMode);
  std::string data;
  if (platReadFile(saveFilePath(0), data) == 0) {
    std::vector<uint8_t> image(kSystemFileSize, 0);
    std::memcpy(image.data(), data.data(), std::min(data.size(), image.size()));
    bool whole = data.size() >= (size_t)kSystemFileSize;
    if (whole && saveChecksum(image.data(), kChecksum) == get32(&image[kChecksum])) {
      for (size_t i = 0; i < sizeof gCommon.readBits; ++i) gCommon.readBits[i] |= image[kReadBits + i];
      for (size_t i = 0; i < sizeof gCommon.seenBits; ++i) gCommon.seenBits[i] |= image[kSeenBits + i];
      for (size_t i = 0; i < sizeof gCommon.reserved; ++i) gCommon.reserved[i] |= image[kReserved + i];
      for (size_t i = 0; i < sizeof gVars.E; ++i) gVars.E[i] |= image[kEBits + i];
      for (int n = 0; n < 100; ++n) gVars.G[n] = (int32_t)get32(&image[kG + 4 * n]);
      std::memcpy(gVars.B + 20000, &image[kBytes], 10000);
    } else {
      clearPlayerData(true);  // a damaged file counts as empty
    }
  } else {
    clearPlayerData(false);
    applySettingDefaults();
  }
  setSettingVar(kSetMovieMode, keepMovieMode);
}

int saveGame(int n) {
  if (gEngine.objectScriptState != 0) return 1;
  if (n >= 1) return 1;  // the slot saves come with the save screens
  return saveSystemFile();
}
int loadGame(int) { return 1; }
