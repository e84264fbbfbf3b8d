// Per-frame composition of the screen: the layers in their order, the shake, the screen
// transitions (crossfades, rule fades, blinds, generated rule patterns, iris, timed fades) and
// the black bars.
#pragma once

#include <string>

// Where the game screen lies in the back buffer, and which black bars frame it (bit 0 left and
// right, bit 1 top and bottom). Set by the screen mode.
struct ScreenGeometry {
  int offsetX = 0, offsetY = 0;
  int barFlags = 0;
};

struct ShakeState {
  int kind = 0;              // 0 none, 1 horizontal, 2 vertical, 3 both, 4 background jitter
  int amplitude = 0, remaining = 0, total = 0, subStep = 0;
  int dx = 0, dy = 0, bx = 0, by = 0;
};

struct TransitionState {
  int type = 0;              // 0 none
  int counter = 0, total = 0;
  int oldScreen = -1;        // texture: the game screen when the transition started
  std::string maskName;
  int maskPicture = -1, maskRule = -1;
  int rulePicture = -1, ruleTexture = -1;  // generated patterns
  bool capturePending = false;             // started while a frame was being drawn
};

extern ScreenGeometry gScreen;
extern ShakeState gShake;
extern TransitionState gTransition;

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
// Ends the running transition at once (a click while it runs).
void cutTransitionShort();
// Loads the rule picture of the picture-rule fade again when one is set.
void reloadRulePicture();
// Starts a screen shake (kind, amplitude, duration).
void startShake(int kind, int amplitude, int duration);
// Makes rule pattern n into the generated rule picture (MAKE_MASK).
void makeRulePattern(int pattern);
// Starts the picture-rule fade with a rule picture over a time (MFADE).
void startRuleFade(const std::string& name, int time);
// Starts the transition of an effect code to the scene as it now stands.
void startTransition(int effect);
// Makes the named picture the screen mask's rule texture; "" drops the mask (MASK).
void setScreenMask(const std::string& name);
// Plays a movie file full screen at a volume; 0 started, 1 it could not be opened.
int startFullScreenMovie(const std::string& name, int volume);
// Blocks until movieState is 0, composing and presenting frames.
void waitForTransition();
// Copies the game screen into the kept capture picture (the save thumbnail); returns it.
int captureScreenPicture();
// Makes the 1 x 1 probe texture again.
void remakeProbeTexture();
// Forgets the old-screen and generated rule textures and remakes the mask's rule texture.
void forgetTransitionTextures();
// Frees everything the composer holds (between in-process runs).
void resetComposition();
