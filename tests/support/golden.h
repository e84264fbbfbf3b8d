// Golden frames: a picture compared with tests/golden/NAME.png within a per-channel tolerance.
// ZOLT_UPDATE_GOLDEN=1 writes the picture as the new golden frame instead.
#pragma once

#include <string>

// Empty when the picture matches (or was written); otherwise what differs.
std::string compareGolden(const std::string& name, int picture, int tolerance = 2);
