// zoltkit new DIR: a small source folder that builds and plays at once, as an author's start.
#pragma once

#include <string>

// Writes the folder (made when missing; refused when it holds anything). 0 success, 1 with error.
int makeNewGame(const std::string& dir, std::string& error);
// zoltkit new DIR; argv[0] is "new". Returns the process status.
int kitNew(int argc, const char* const* argv);
