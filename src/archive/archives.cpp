#include "archive/archives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/platform.h"

ArchiveSet gArchives;

static constexpr size_t kCopyChunk = 16777216;  // movies and Ogg tracks go through 16 MiB at most

// Whether the archive file exists as a regular file that this process can open.
static bool canOpen(const std::string& diskPath) {
  struct stat st;
  if (::stat(diskPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  FILE* f = std::fopen(diskPath.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Opens one archive: `opened` when the file is there, `valid` when its header and table pass the
// checks of its kind (none for music, Ogg music and movies beyond the table fitting the file).
static void readOne(ArchiveFile& archive, const std::string& fileName, int kind) {
  archive = ArchiveFile();
  archive.fileName = fileName;
  archive.table.kind = kind;
  std::string disk = platDiskPath(fileName);
  if (!canOpen(disk)) return;
  // "zl_anim.zlt" as a ZIP is the platform's "zl_anim" folder, not the engine's movie archive.
  if (kind == ARCHIVE_MOVIE) {
    std::string head;
    if (platReadFilePart(fileName, 0, 4, head) == 0 && head == std::string("PK\3\4", 4)) return;
  }
  archive.opened = true;
  std::string error;
  if (readArchiveTableFile(disk, kind, archive.table, error) != 0) {
    archive.problem = error;
    archive.table = ArchiveTable();
    archive.table.kind = kind;
    return;
  }
  archive.valid = true;
}

// "stem.zlt" for number 0, "stem%d.zlt" with number + 1 from 1 on.
static std::string numberedName(const char* stem, int number) {
  return number == 0 ? std::string(stem) + ".zlt" : std::string(stem) + std::to_string(number + 1) + ".zlt";
}

// The folder read through the platform's paths: the archive name without ".zlt", then "\".
static std::string folderName(const std::string& archiveName) {
  return archiveName.substr(0, archiveName.size() - 4) + "\\";
}

void closeArchives() { gArchives = ArchiveSet(); }

int openArchives() {
  closeArchives();
  for (int n = 1; n <= 9; ++n)
    readOne(gArchives.additions[n], "zl_apnd" + std::to_string(n) + ".zlt", ARCHIVE_ADDITION);
  for (int k = 0; k < 3; ++k) {
    readOne(gArchives.scripts[k], numberedName("zl_scr", k), ARCHIVE_SCRIPT);
    if (k == 0 && !gArchives.scripts[0].opened) return 1;
  }
  for (int k = 0; k < 10; ++k) readOne(gArchives.graphics[k], numberedName("zl_gra", k), ARCHIVE_GRAPHICS);
  readOne(gArchives.music, "zl_bgm.zlt", ARCHIVE_MUSIC);
  readOne(gArchives.oggMusic, "zl_ogm.zlt", ARCHIVE_OGG_MUSIC);
  readOne(gArchives.movies, "zl_anim.zlt", ARCHIVE_MOVIE);
  if (gArchives.music.opened) gArchives.musicSource = 1;
  if (gArchives.oggMusic.opened) gArchives.musicSource = 0;
  for (int k = 0; k < 10; ++k) {
    std::string voice = numberedName("zl_cv", k), se = numberedName("zl_se", k), picture = numberedName("zl_pg", k);
    // Only their presence matters here; the platform reads inside them by path.
    gArchives.voiceExists[k] = canOpen(platDiskPath(voice));
    gArchives.pictureExists[k] = canOpen(platDiskPath(picture));
    gArchives.voiceFolders[k] = folderName(voice);
    gArchives.seFolders[k] = folderName(se);
    gArchives.pictureFolders[k] = folderName(picture);
  }
  return 0;
}

int findInArchive(const ArchiveFile& archive, const std::string& name, int entryKind) {
  if (!archive.valid) return -1;
  return findArchiveEntry(archive.table, name, entryKind);
}

int readArchiveEntry(const ArchiveFile& archive, int index, std::string& out) {
  out.clear();
  if (!archive.valid || index < 0 || index >= (int)archive.table.entries.size()) return 1;
  if (!archive.table.entries[index].served) return 1;
  std::string error;
  return readArchiveEntryFile(platDiskPath(archive.fileName), archive.table.entries[index], out, error);
}

int copyArchiveEntry(const ArchiveFile& archive, int index, const std::string& utf8Target) {
  if (!archive.valid || index < 0 || index >= (int)archive.table.entries.size()) return 1;
  const ArchiveEntry& entry = archive.table.entries[index];
  if (!entry.served) return 1;
  FILE* in = std::fopen(platDiskPath(archive.fileName).c_str(), "rb");
  if (!in) return 1;
  // The file may have changed since its table was read.
  bool ok = ::fseeko(in, 0, SEEK_END) == 0;
  off_t end = ok ? ::ftello(in) : -1;
  ok = ok && end >= 0 && (uint64_t)entry.offset + entry.size <= (uint64_t)end &&
       ::fseeko(in, (off_t)entry.offset, SEEK_SET) == 0;
  // Written beside the target and renamed, so a player still reading the old file keeps it whole.
  std::string part = utf8Target + ".part";
  FILE* out = ok ? std::fopen(part.c_str(), "wb") : nullptr;
  if (!out) {
    std::fclose(in);
    return 1;
  }
  std::vector<char> buffer(std::min<size_t>(entry.size, kCopyChunk));
  uint64_t left = entry.size;
  while (ok && left > 0) {
    size_t n = (size_t)std::min<uint64_t>(left, buffer.size());
    ok = std::fread(buffer.data(), 1, n, in) == n && std::fwrite(buffer.data(), 1, n, out) == n;
    left -= n;
  }
  std::fclose(in);
  ok = std::fclose(out) == 0 && ok;
  if (!ok || std::rename(part.c_str(), utf8Target.c_str()) != 0) {
    std::remove(part.c_str());
    return 1;
  }
  return 0;
}
