// The size limits of a compiled script that the slots which hold one are built around.
#pragma once

#include <cstddef>

constexpr size_t kScriptCodeLimit = 60000;  // every slot's code buffer holds this many bytes
constexpr size_t kScriptLabelLimit = 256;
