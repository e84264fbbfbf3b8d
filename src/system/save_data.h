// The system save file "save00.sav" (the player's flags and settings, with a checksum) and the
// save slots.
#pragma once

#include <cstdint>
#include <string>

constexpr int kSystemFileSize = 78629;

// The save folder as an engine path: "save" in the data folder ("save" in the game folder, or an
// absolute one).
std::string saveFolder();
// Engine path of save file n (0 the system file, 1..200 the slots).
std::string saveFilePath(int n);
// CRC-32 (reflected 0xEDB88320, started from 0, no final complement): "abc" gives 0xCA6598D0.
uint32_t saveChecksum(const uint8_t* data, size_t size);
// Writes "save00.sav", OR-ing the in-memory flags into those on disk; 0 success.
int saveSystemFile();
// Writes "save00.sav" with the flags exactly as in memory; 0 success.
int saveSystemFileExact();
// Reads "save00.sav" at start-up; a missing file gives the configuration's setting defaults, a
// wrong checksum clears the player's flags and settings. G52 keeps its value.
void loadSystemFile();
// Saves slot n (0: only the system file); refused while an object script holds the script.
int saveGame(int n);
// Loads save slot n; 0 success (not built yet: always 1).
int loadGame(int slot);
