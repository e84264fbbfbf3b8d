#include "base/data_folder.h"

#include <cstdlib>

#include "platform/platform.h"

static std::string folder;  // "" the game folder, else an absolute engine path ending in "/"

void chooseDataFolder(const std::string& gameNameCp932) {
  folder.clear();
  if (!platFolderWritable("")) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base = xdg && *xdg ? xdg : home && *home ? std::string(home) + "/.local/share" : "/tmp";
    std::string name;
    for (char c : gameNameCp932) name += (c == '/' || c == '\\') ? '_' : c;
    if (name.empty() || name == "." || name == "..") name = "game";
    folder = platUtf8ToCp932(base) + "/zolt/" + name + "/";
    for (size_t i = 1; i < folder.size(); ++i)
      if (folder[i] == '/') platMakeFolder(folder.substr(0, i));
  }
  std::string save = dataFilePath("save");
  if (!platFolderExists(save)) platMakeFolder(save);
}

std::string dataFilePath(const std::string& name) { return folder + name; }

void resetDataFolder() { folder.clear(); }
