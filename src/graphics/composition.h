// Per-frame composition of the screen.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Draws the whole frame into the back buffer.
void composeFrame();
// A full-screen still is shown.
bool fullScreenStillShown();
// A movie is held by the full-screen movie layer.
bool fullScreenMovieHeld();
// Frees the full-screen still.
void freeFullScreenStill();
// A movie the player may skip is playing.
bool skippableMoviePlaying();
// Stops and frees the full-screen movie and its temporary file.
void stopFullScreenMovie();
// Releases the pictures and the movie held for full-screen presentations.
void releaseFullScreenMedia();
// Ends the running transition at once.
void cutTransitionShort();
// Loads the rule picture of the picture-rule fade again when one is set.
void reloadRulePicture();
