// The screen as a whole: where the game screen lies in the back buffer, the black bars about
// it, the full-screen presentations and the capture of the screen picture.
#pragma once

#include <string>

// Where the game screen lies in the back buffer, and which black bars frame it (bit 0 left and
// right, bit 1 top and bottom). Set by the screen mode.
struct ScreenGeometry {
  int offsetX = 0, offsetY = 0;
  int barFlags = 0;
};

extern ScreenGeometry gScreen;

// Draws the black bars about the game screen that its flags ask for.
void drawBars();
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
// Plays a movie file full screen at a volume; 0 started, 1 it could not be opened.
int startFullScreenMovie(const std::string& name, int volume);
// Copies the game screen into the kept capture picture (the save thumbnail); returns it.
int captureScreenPicture();
// Frees everything the composer holds, transitions included (between in-process runs).
void resetComposition();
