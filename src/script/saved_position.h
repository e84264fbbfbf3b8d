// The interpreter's half of saving and loading: what only it knows of its place goes to the
// save code before a save can run, and comes back from a load.
#pragma once

// Publishes the call stack and the block tables to the save code (gScriptPosition).
void publishScriptPosition();
// Takes the script position of a finished load: the script, depths, position, call stack and
// block tables; then the window menu is refreshed. Nothing when no load is pending.
void finishLoadedGame();
