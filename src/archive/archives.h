// The archive set of the game folder: every engine archive's table read once at start-up, the
// presence flags of the platform archives (voices, effects, picture folders) and their folder names.
#pragma once

#include <string>

#include "archive/archive_format.h"

// One engine archive file and its kept table.
struct ArchiveFile {
  std::string fileName;  // engine path relative to the game folder ("zl_gra2.zlt")
  bool opened = false;   // the file exists and opened (additions: the exists flag)
  bool valid = false;    // header and table passed their checks; table holds the entries
  std::string problem;   // why an opened file was skipped (for diagnostics only)
  ArchiveTable table;    // upper-cased names in table order with their trailer fields
};

struct ArchiveSet {
  ArchiveFile additions[10];   // numbers 1 to 9 ("zl_apnd%d.zlt"); 0 is unused
  ArchiveFile scripts[3];      // "zl_scr.zlt", "zl_scr2.zlt", "zl_scr3.zlt"
  ArchiveFile graphics[10];    // "zl_gra.zlt", "zl_gra2.zlt" ... "zl_gra10.zlt"
  ArchiveFile music;           // "zl_bgm.zlt"
  ArchiveFile oggMusic;        // "zl_ogm.zlt"
  ArchiveFile movies;          // "zl_anim.zlt"
  bool voiceExists[10] = {};   // "zl_cv.zlt", "zl_cv2.zlt" ... exist
  bool pictureExists[10] = {}; // "zl_pg.zlt", "zl_pg2.zlt" ... exist
  std::string voiceFolders[10];    // "zl_cv\", "zl_cv2\" ...
  std::string seFolders[10];       // "zl_se\", "zl_se2\" ...
  std::string pictureFolders[10];  // "zl_pg\", "zl_pg2\" ...
  int musicSource = 0;         // 1 when "zl_bgm.zlt" exists, then 0 when "zl_ogm.zlt" exists
};

extern ArchiveSet gArchives;

// Reads every archive of the game folder into gArchives; 0 success, 1 when "zl_scr.zlt" cannot
// be opened. Archives that fail their checks are kept as absent.
int openArchives();
// Forgets every table (as before openArchives).
void closeArchives();
// Index of the first entry of that name (case ignored) with that entry kind (-1 any) in an
// archive that passed its checks; -1 when absent.
int findInArchive(const ArchiveFile& archive, const std::string& name, int entryKind = -1);
// Reads one entry's bytes (one open, one seek, one read); 0 success, 1 failure.
int readArchiveEntry(const ArchiveFile& archive, int index, std::string& out);
// Copies one entry into a disk file (UTF-8 path) through a buffer of at most 16 MiB, replacing
// the file whole (written beside it, then renamed); 0 success, 1 failure.
int copyArchiveEntry(const ArchiveFile& archive, int index, const std::string& utf8Target);
