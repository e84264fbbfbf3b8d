#include "archive/resource_lookup.h"

// Not built yet: every lookup finds nothing until the archives are opened.
int loadScript(const std::string&, int) { return 1; }
int readPicture(const std::string&) { return -1; }
bool pictureExists(const std::string&) { return false; }
int playMusicTrack(int) { return 1; }
std::string extractMovie(const std::string&, bool) { return ""; }
std::string extractAdditionMedia(const std::string&, int) { return ""; }
void deleteMovieTemp() {}
