// The four script slots: code, strings, labels and saved positions.
#pragma once

#include <string>

// Unpacks a compiled script image into a slot (0 story, 1 sub-script and definitions, 3 scratch):
// code, code size, strings, label names and offsets. For slot 0 the line base becomes the read-flag
// base of the current script (-1: the script keeps no read flags). 0 success, 1 bad image.
int unpackScript(int slot, const std::string& name, const std::string& image, int lineBase);
