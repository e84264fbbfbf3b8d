// Finding a named resource across the additions, the loose folders and the archives.
// Orders: additions 9 down to 1, then loose folders 9 down to 0, then archives from the highest
// number down; inside one archive the first entry in table order wins.
#pragma once

#include <string>
#include <vector>

struct ArchiveFile;

// Where a resource was found: an entry of an engine archive, or an engine path that the
// platform serves (from a platform ZIP or a disk folder).
struct ResourceSource {
  const ArchiveFile* archive = nullptr;  // the engine archive, nullptr for a path
  int index = -1;                        // the entry in that archive's table
  std::string path;                      // engine path when archive is nullptr
};

// Path of the last movie or Ogg track extracted from the movie or Ogg-music archive ("" none).
extern std::string lastMovieTemp;
// Path of the last file extracted from an addition archive ("" none).
extern std::string lastAdditionTemp;

// A CPU-side picture of that name (upper-cased for the lookup), or -1.
int readPicture(const std::string& name);
// Copies a movie (or, fromOggArchive, an Ogg track) into the temporary folder; its path or "".
std::string extractMovie(const std::string& name, bool fromOggArchive);
// Copies an addition's Ogg audio (kind 0) or MPEG movie (kind 1) out; its path or "".
std::string extractAdditionMedia(const std::string& name, int kind);
// Deletes the last extracted movie file.
void deleteMovieTemp();

// The lookups behind the operations above, the script slots, the image cache, the music stream
// (and zoltkit which); 0 found, 1 not found.
// The script entry loadScript takes: additions (entry kind 0), then "zl_scr3.zlt" down to "zl_scr.zlt".
int findScript(const std::string& name, ResourceSource& source);
// The picture readPicture takes. With picture given, *picture receives the decoded or loaded
// picture (-1 when the data found is bad); without, a loose PNG is test-loaded and freed.
int findPicture(const std::string& name, ResourceSource& source, int* picture);
// The music archive's entry "M%02d" of the track number; its stream starts at the entry's offset.
int findMusicTrack(int number, ResourceSource& source);
// The movie archive's (or Ogg-music archive's) entry of the name, ".MPG" removed.
int findMovie(const std::string& name, bool fromOggArchive, ResourceSource& source);
// The addition entry of Ogg audio (kind 0) or an MPEG movie (kind 1), ".MPG" removed.
int findAdditionMedia(const std::string& name, int kind, ResourceSource& source);
// A voice: an addition's Ogg audio, else "NAME.ogg" in the voice folders 9 down to 0 that exist.
int findVoice(const std::string& name, ResourceSource& source);
// An effect: "NAME.ogg" (a name with ".MP3" as it is) in the effect folders 3, 2 and 1.
int findSoundEffect(const std::string& name, ResourceSource& source);
