#include "base/data_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "base/options.h"
#include "platform/platform.h"

namespace {

// Engine paths ending in "/", "" for the game folder itself.
std::string dataFolder, cacheFolder;
std::string lockName = "game";

const char kOwnerFile[] = "game-folder.txt";        // the game folder a data folder belongs to
const char kCopyMarker[] = "save-copy-unfinished";  // present while old saves are being copied
const char kCopyLog[] = "save-copy.log";

std::string hashText(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  char out[9];
  std::snprintf(out, sizeof out, "%08x", h);
  return out;
}

// A UTF-8 disk path as an absolute engine folder ending in "/".
std::string engineFolder(const std::string& utf8) {
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(utf8, ec).lexically_normal().string();
  if (ec || absolute.empty()) absolute = utf8;
  if (absolute.back() != '/') absolute += '/';
  return platUtf8ToCp932(absolute);
}

void makeFolders(const std::string& engineFolderPath) {
  for (size_t i = 1; i < engineFolderPath.size(); ++i)
    if (engineFolderPath[i] == '/') platMakeFolder(engineFolderPath.substr(0, i));
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The name of the game's folders under the user's data root: the plain name unless another game
// folder that still exists owns it. A game that once had to take the longer name keeps it.
std::string folderName(const std::string& root, const std::string& name, const std::string& gameReal) {
  std::string hashed = name + "-" + hashText(gameReal);
  std::string plain = platUtf8ToCp932(root + "/zolt/" + name);
  std::string owner;
  if (!platFolderExists(plain) || platReadFile(plain + "/" + kOwnerFile, owner) != 0) return name;
  owner = firstLine(owner);
  if (owner == gameReal) return name;
  if (platFolderExists(platUtf8ToCp932(root + "/zolt/" + hashed))) return hashed;
  // The owner is gone (the game was moved, say): its saves go on with the game of its name.
  std::error_code ec;
  if (!std::filesystem::is_directory(owner, ec)) return name;
  return hashed;
}

// Leftovers of a write cut short ("NAME.tmpPID").
bool isTemporary(const std::string& name) {
  size_t at = name.rfind(".tmp");
  if (at == std::string::npos || at + 4 == name.size()) return false;
  for (size_t i = at + 4; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// The process that wrote a temporary file, from its name.
long writerOf(const std::string& name) {
  size_t at = name.rfind(".tmp");
  return std::strtol(name.c_str() + at + 4, nullptr, 10);
}

std::vector<std::string> savesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : platListFiles(folder))
    if (!isTemporary(n)) names.push_back(n);
  return names;
}

}  // namespace

std::string safeGameName(const std::string& gameNameCp932) {
  std::string utf8 = platCp932ToUtf8(gameNameCp932), name;
  for (unsigned char c : utf8) {
    bool bad = c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
               c == '<' || c == '>' || c == '|';
    name += bad ? '_' : (char)c;
  }
  while (!name.empty() && (name[0] == '.' || name[0] == ' ')) name.erase(0, 1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  return name.empty() ? "game" : name;
}

void chooseDataFolder(const std::string& gameNameCp932) {
  std::string gameReal = platRealPath("");
  if (gameReal.empty()) gameReal = platGameFolder();
  std::string name = safeGameName(gameNameCp932);
  bool portable = platFileExists("portable");
  std::string dataRoot = platUserFolder(PLAT_USER_DATA), cacheRoot = platUserFolder(PLAT_USER_CACHE);
  std::string chosen = dataRoot.empty() ? name : folderName(dataRoot, name, gameReal);

  if (!gOptions.dataDir.empty()) dataFolder = engineFolder(gOptions.dataDir);
  else if (portable || dataRoot.empty()) dataFolder.clear();
  else dataFolder = engineFolder(dataRoot + "/zolt/" + chosen);
  if (!gOptions.cacheDir.empty()) cacheFolder = engineFolder(gOptions.cacheDir);
  else if (portable || cacheRoot.empty()) cacheFolder.clear();
  else cacheFolder = engineFolder(cacheRoot + "/zolt/" + chosen);

  if (dataFolder.empty() && !portable)
    std::fprintf(stderr, "zolt: no home folder (HOME, XDG_DATA_HOME): the saves stay in the game folder\n");
  makeFolders(dataFolder);
  makeFolders(cacheFolder);
  if (!dataFolder.empty() && gOptions.dataDir.empty()) {
    std::string owner;
    if (platReadFile(dataFilePath(kOwnerFile), owner) != 0 || firstLine(owner) != gameReal)
      platWriteFileAtomic(dataFilePath(kOwnerFile), gameReal + "\n");
  }
  std::string save = dataFilePath("save");
  if (!platFolderExists(save)) platMakeFolder(save);

  std::string where = dataFolder.empty() ? gameReal : platCp932ToUtf8(dataFolder);
  std::string lockable = platRealPath(dataFolder.empty() ? "" : dataFolder);
  lockName = name + "-" + hashText(lockable.empty() ? where : lockable);
}

std::string dataFilePath(const std::string& name) { return dataFolder + name; }

std::string cacheFilePath(const std::string& name) { return cacheFolder + name; }

std::string dataFolderLockName() { return lockName; }

int copyOldSaves() {
  // In the old layout the data folder is the game folder: nothing to move.
  if (dataFolder.empty()) return 0;
  std::vector<std::string> old = savesIn("save");
  if (old.empty()) return 0;
  std::string target = dataFilePath("save"), marker = dataFilePath(kCopyMarker);
  bool resumed = platFileExists(marker);
  if (!resumed && !savesIn(target).empty()) return 0;  // the data folder has saves of its own

  std::string from = platRealPath("save"), to = platDiskPath(target);
  if (platWriteFileAtomic(marker, from + "\n") != 0) return -1;
  // A copy cut short left whole files (each is renamed into place) and perhaps a temporary one.
  for (const std::string& n : platListFiles(target))
    if (isTemporary(n)) platDeleteFile(target + "/" + n);
  // Read by absolute path, so an archive named like the folder cannot stand in for it.
  std::string source = platUtf8ToCp932(from) + "/";
  int copied = 0;
  for (const std::string& n : old) {
    std::string bytes;
    if (platReadFile(source + n, bytes) != 0) {
      std::fprintf(stderr, "zolt: cannot read the old save %s%s; it is left out\n", from.c_str(),
                   ("/" + platCp932ToUtf8(n)).c_str());
      continue;
    }
    // Each file goes through a flushed temporary file and a rename: whole or not there at all.
    if (platWriteFileAtomic(target + "/" + n, bytes) != 0) {
      std::fprintf(stderr, "zolt: cannot copy the old saves from %s to %s\n", from.c_str(), to.c_str());
      return -1;  // the marker stays: the next start tries again
    }
    ++copied;
  }
  std::string line = "copied " + std::to_string(copied) + " save file" + (copied == 1 ? "" : "s") + " from " +
                     from + " to " + to + "; the old files are left as they were";
  std::fprintf(stderr, "zolt: %s\n", line.c_str());
  platWriteFileAtomic(dataFilePath(kCopyLog), line + "\n");
  platDeleteFile(marker);
  return copied;
}

int removeStaleTemporaries() {
  int removed = 0;
  for (const std::string& folder : {dataFilePath(""), dataFilePath("save/"), cacheFilePath("")}) {
    for (const std::string& n : platListFiles(folder.empty() ? std::string(".") : folder)) {
      // A writer that still runs (another copy writing its settings, say) keeps its file.
      if (!isTemporary(n) || platProcessRuns(writerOf(n))) continue;
      if (platDeleteFile(folder + n) == 0) ++removed;
    }
  }
  return removed;
}

void resetDataFolder() {
  dataFolder.clear();
  cacheFolder.clear();
  lockName = "game";
}
