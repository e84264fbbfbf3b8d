// Rebuilding the whole scene after the platform lost its textures, a save was loaded or the game
// was reset: the layers of graphics and, over them, the face beside the message.
#pragma once

// Makes every scene texture again and, when reshow, shows the scene of the game mode again.
void rebuildScene(bool reshow);
