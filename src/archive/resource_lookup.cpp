#include "archive/resource_lookup.h"

#include <cstdio>

#include "archive/archives.h"
#include "archive/picture_format.h"
#include "base/text_case.h"
#include "platform/platform.h"

std::string lastMovieTemp;
std::string lastAdditionTemp;

static void setArchive(ResourceSource& source, const ArchiveFile& archive, int index) {
  source = ResourceSource();
  source.archive = &archive;
  source.index = index;
}

static void setPath(ResourceSource& source, const std::string& path) {
  source = ResourceSource();
  source.path = path;
}

// Additions 9 down to 1 (only those whose file exists) for an entry of that kind.
static bool inAdditions(const std::string& upper, int entryKind, ResourceSource& source) {
  for (int n = 9; n >= 1; --n) {
    const ArchiveFile& a = gArchives.additions[n];
    if (!a.opened) continue;
    int i = findInArchive(a, upper, entryKind);
    if (i >= 0) {
      setArchive(source, a, i);
      return true;
    }
  }
  return false;
}

// The upper-cased name with every ".MPG" taken out.
static std::string withoutMpg(const std::string& name) {
  std::string s = upperCaseText(name);
  for (size_t at; (at = s.find(".MPG")) != std::string::npos;) s.erase(at, 4);
  return s;
}

// A movie's entry name: the kit stores "op.ogv" as "OP", as it stores "op.mpg", so a script that
// names the Ogg file finds the entry too.
static std::string movieEntryName(const std::string& name) {
  std::string s = withoutMpg(name);
  if (s.size() > 4 && s.compare(s.size() - 4, 4, ".OGV") == 0) s.erase(s.size() - 4);
  return s;
}

// The entry name of a media kind: Ogg tracks lose only ".MPG", movies ".OGV" as well.
static std::string mediaEntryName(const std::string& name, bool ogg) {
  return ogg ? withoutMpg(name) : movieEntryName(name);
}

int findScript(const std::string& name, ResourceSource& source) {
  std::string upper = upperCaseText(name);
  if (inAdditions(upper, ENTRY_SCRIPT, source)) return 0;
  for (int k = 2; k >= 0; --k) {
    int i = findInArchive(gArchives.scripts[k], upper, -1);
    if (i >= 0) {
      setArchive(source, gArchives.scripts[k], i);
      return 0;
    }
  }
  return 1;
}

// Decodes an archive entry in the engine's picture format; -1 when unreadable or bad.
static int decodeEntry(const ResourceSource& source) {
  std::string data;
  if (readArchiveEntry(*source.archive, source.index, data) != 0) return -1;
  return decodePicture((const uint8_t*)data.data(), data.size());
}

int findPicture(const std::string& name, ResourceSource& source, int* picture) {
  if (picture) *picture = -1;
  std::string upper = upperCaseText(name);
  if (inAdditions(upper, ENTRY_PICTURE, source)) {
    if (picture) *picture = decodeEntry(source);
    return 0;
  }
  if (platResourceNameSafe(upper)) {
    for (int k = 9; k >= 0; --k) {
      if (!gArchives.pictureExists[k]) continue;
      std::string path = gArchives.pictureFolders[k] + upper + ".png";
      // A file the platform cannot load is passed over as if absent.
      int loaded = loadPngFile(path);
      if (loaded < 0) continue;
      if (picture) *picture = loaded;
      else platPictureFree(loaded);
      setPath(source, path);
      return 0;
    }
  }
  for (int k = 9; k >= 0; --k) {
    int i = findInArchive(gArchives.graphics[k], upper, -1);
    if (i >= 0) {
      setArchive(source, gArchives.graphics[k], i);
      if (picture) *picture = decodeEntry(source);
      return 0;
    }
  }
  return 1;
}

int readPicture(const std::string& name) {
  ResourceSource source;
  int picture = -1;
  findPicture(name, source, &picture);
  return picture;
}

int findMusicTrack(int number, ResourceSource& source) {
  char track[16];
  std::snprintf(track, sizeof track, "M%02d", number);
  int i = findInArchive(gArchives.music, track, -1);
  if (i < 0) return 1;
  setArchive(source, gArchives.music, i);
  return 0;
}

int findMovie(const std::string& name, bool fromOggArchive, ResourceSource& source) {
  const ArchiveFile& archive = fromOggArchive ? gArchives.oggMusic : gArchives.movies;
  int i = findInArchive(archive, mediaEntryName(name, fromOggArchive), -1);
  if (i < 0) return 1;
  setArchive(source, archive, i);
  return 0;
}

// The temporary file for a resource name and extension, "" when the name cannot be a file name
// there or the folder cannot be made.
static std::string tempTarget(const std::string& upper, const char* extension) {
  if (upper.empty() || !platResourceNameSafe(upper)) return "";
  std::string folder = platTempFolder();
  return folder.empty() ? "" : folder + "/" + upper + extension;
}

std::string extractMovie(const std::string& name, bool fromOggArchive) {
  ResourceSource source;
  if (findMovie(name, fromOggArchive, source) != 0) return "";
  std::string target = tempTarget(mediaEntryName(name, fromOggArchive), fromOggArchive ? ".ogg" : ".mpg");
  if (target.empty()) return "";
  std::string disk = platDiskPath(target);
  // An MPEG movie extracted earlier is reused; an Ogg track is always copied again.
  bool reuse = !fromOggArchive && platFileExists(target);
  if (!reuse && copyArchiveEntry(*source.archive, source.index, disk) != 0) return "";
  lastMovieTemp = target;
  return target;
}

int findAdditionMedia(const std::string& name, int kind, ResourceSource& source) {
  if (kind != 0 && kind != 1) return 1;
  return inAdditions(mediaEntryName(name, kind == 0), kind == 0 ? ENTRY_OGG : ENTRY_MOVIE, source) ? 0 : 1;
}

std::string extractAdditionMedia(const std::string& name, int kind) {
  ResourceSource source;
  if (findAdditionMedia(name, kind, source) != 0) return "";
  std::string target = tempTarget(mediaEntryName(name, kind == 0), kind == 0 ? ".ogg" : ".mpg");
  if (target.empty() || copyArchiveEntry(*source.archive, source.index, platDiskPath(target)) != 0) return "";
  lastAdditionTemp = target;
  return target;
}

void deleteMovieTemp() {
  if (!lastMovieTemp.empty() && platDeleteFile(lastMovieTemp) == 0) lastMovieTemp.clear();
}

int findVoice(const std::string& name, ResourceSource& source) {
  if (findAdditionMedia(name, 0, source) == 0) return 0;
  if (!platResourceNameSafe(name)) return 1;
  for (int k = 9; k >= 0; --k) {
    if (!gArchives.voiceExists[k]) continue;
    std::string path = gArchives.voiceFolders[k] + name + ".ogg";
    if (platFileExists(path)) {
      setPath(source, path);
      return 0;
    }
  }
  return 1;
}

int findSoundEffect(const std::string& name, ResourceSource& source) {
  if (!platResourceNameSafe(name)) return 1;
  std::string file = upperCaseText(name).find(".MP3") != std::string::npos ? name : name + ".ogg";
  for (int k = 2; k >= 0; --k) {
    std::string path = gArchives.seFolders[k] + file;
    if (gArchives.seFolders[k].empty()) continue;  // the archives are not open
    if (platFileExists(path)) {
      setPath(source, path);
      return 0;
    }
  }
  return 1;
}
