// Where the engine writes. It never writes into the game folder: player data (the system file,
// the save slots, the logs) lives in the data folder, files that can be made again (the glyph
// atlas) in the cache folder. In order of choice:
//   --data-dir DIR / --cache-dir DIR, each naming the folder itself;
//   the game folder itself when it holds a file "portable" (the old layout);
//   $XDG_DATA_HOME/zolt/GAME/ and $XDG_CACHE_HOME/zolt/GAME/ (~/.local/share, ~/.cache), GAME
//   being the game's name made safe for a file name, with "-" and a hash of the game folder's
//   path added when another game folder of the same name already owns the plain name.
#pragma once

#include <string>

// Chooses the data and cache folders of the game in the platform's game folder (the options of
// the run count) and makes them with the data folder's "save" folder.
void chooseDataFolder(const std::string& gameNameCp932);
// Engine path of a file in the data folder (the save code asks for its "save" folder here).
std::string dataFilePath(const std::string& name);
// Engine path of a file in the cache folder.
std::string cacheFilePath(const std::string& name);
// Name of the single-instance lock of the chosen data folder: one game, one user, one copy.
std::string dataFolderLockName();
// Copies the saves of the game folder's own "save" folder (where older versions kept them) into
// the data folder's when that has none, leaving the old files as they were; a copy cut short is
// taken up again at the next start. Returns the number of files copied, -1 when one failed.
int copyOldSaves();
// The game's name made safe for a file name (UTF-8; never empty, ".", ".." or hidden).
std::string safeGameName(const std::string& gameNameCp932);
// Removes the temporary files ("NAME.tmpPID") that writes cut short left in the data, save and
// cache folders, when their writer no longer runs. Returns how many went.
int removeStaleTemporaries();
// Forgets the choice (back to the game folder, as unit tests of the save code expect).
void resetDataFolder();
