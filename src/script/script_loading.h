// Compiled scripts brought into the slots: unpacked from an image, or found in the script archive.
#pragma once

#include <string>

#include "base/script_slots.h"

// Unpacks a compiled script image into a slot (0 story, 1 sub-script and definitions, 3 scratch):
// code, code size, strings, label names and offsets. For slot 0 the line base becomes the read-flag
// base of the current script (-1: the script keeps no read flags). 0 success, 1 bad image (the
// slot is then left empty).
int unpackScript(int slot, const std::string& name, const std::string& image, int lineBase);
constexpr int kScriptMissing = 1;  // no archive holds a script of that name
constexpr int kScriptDamaged = 2;  // the entry is there but is no compiled script (*problem says why)
// Finds the compiled script in the archives and unpacks it into the slot; 0 loaded, else
// kScriptMissing or kScriptDamaged, and then the slot is left as it was.
int loadScript(const std::string& name, int slot, std::string* problem = nullptr);
