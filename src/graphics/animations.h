// Numbered-frame picture sequences ("zl_jpg\NAME01.JPG" ...) and movies, as the background or
// over the whole game screen.
#pragma once

#include <string>

// Digits of a sequence's frame numbers (1 to 5) found by probing its frame files, 0 when none.
int sequenceDigits(const std::string& name);
// Engine path of frame n (0-based) of a sequence written with that many digits.
std::string sequenceFrameName(const std::string& name, int digits, int n);

// The script-visible busy flag: a background movie without its loop flag is playing.
bool backgroundAnimationBusy();
// Starts a full-screen picture sequence at fps frames a second; false when nothing starts (an
// empty name, fps 0, or no first frame: then "ANIM:" + name + " がない" is reported).
bool startFullScreenAnimation(const std::string& name, int fps);
// A full-screen picture sequence is playing.
bool fullScreenAnimationPlaying();
// BG_ANIM: a picture sequence as the background (mode 5), or a movie when the name carries a
// movie extension (mode 4, looping when loop is set). An empty name stops it.
void startBackgroundAnimation(const std::string& name, bool loop);
void stopBackgroundAnimation();
// The background animation's name ("" none), kept in saves.
const std::string& backgroundAnimationName();
// Whether it starts again at its end (numbered frames always do).
bool backgroundAnimationLoops();

// The engine path, or the extracted temporary file, of a movie by name; "" when none is found.
// A name without "." is tried with ".MPG", then with ".ogv".
std::string findMovieFile(const std::string& name);

// What a frame's step of the animations brought about, for the frame driver to act on.
enum class AnimationEvent { None, SequenceEnded, MovieEnded };
// Moves the animations on to now: loads the frame due, ends a finished sequence or full-screen
// movie, restarts a looping background movie.
AnimationEvent animationStep();
// Draws a full-screen sequence or movie over the game screen; false when none is shown (the
// scene is drawn then).
bool drawFullScreenMedia();
// Draws the background animation or movie (background modes 5 and 4) over the game screen.
void drawBackgroundAnimation();
// The clean-up after a full-screen movie ended: its texture and its temporary file go, with the
// pauses the player's device needs between them.
void cleanUpEndedMovie();
// Frees everything (between in-process runs).
void resetAnimations();
