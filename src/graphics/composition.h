// Per-frame composition of the screen.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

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
// Starts a screen shake (kind, amplitude, duration).
void startShake(int kind, int amplitude, int duration);
// Makes rule pattern n for the rule transitions (MAKE_MASK).
void makeRulePattern(int pattern);
// Starts the picture-rule fade with a rule picture over a time (MFADE).
void startRuleFade(const std::string& name, int time);
// Starts the transition of an effect code to the scene as it now stands.
void startTransition(int effect);
// Makes the named picture the screen mask's rule texture; "" drops the mask (MASK).
void setScreenMask(const std::string& name);
// Plays a movie file full screen at a volume; 0 started, 1 it could not be opened.
int startFullScreenMovie(const std::string& name, int volume);
