// Where the engine writes: the save folder, the logs and the glyph atlas live in the game folder
// when it can be written, otherwise in a folder of the player's own.
#pragma once

#include <string>

// Chooses the data folder for the game (the game folder, or $XDG_DATA_HOME/zolt/<gameName>
// when the game folder is read-only) and makes it; its "save" folder too.
void chooseDataFolder(const std::string& gameNameCp932);
// Engine path of a file in the data folder (the save code asks for its "save" folder here).
std::string dataFilePath(const std::string& name);
// Forgets the choice (back to the game folder).
void resetDataFolder();
