// Finding a named resource across the additions, the loose folders and the archives.
#pragma once

#include <string>

// Finds the compiled script and unpacks it into the script slot; 0 found and loaded, 1 not found.
int loadScript(const std::string& name, int slot);
// A CPU-side picture of that name (upper-cased for the lookup), or -1.
int readPicture(const std::string& name);
// Whether a picture of that name (or a "#" set, or a four-character "S" colour) exists.
bool pictureExists(const std::string& name);
// Starts music track number (entry "M%02d" of the music archive); 0 started, 1 not found.
int playMusicTrack(int number);
// Copies a movie (or, fromOggArchive, an Ogg track) into the temporary folder; its path or "".
std::string extractMovie(const std::string& name, bool fromOggArchive);
// Copies an addition's Ogg audio (kind 0) or MPEG movie (kind 1) out; its path or "".
std::string extractAdditionMedia(const std::string& name, int kind);
// Deletes the last extracted movie file.
void deleteMovieTemp();
