// Screen transitions (crossfades, rule fades, blinds, generated rule patterns, iris, timed
// fades), the screen shake and the screen mask, with the textures they hold.
#pragma once

#include <string>

#include "base/engine_state.h"

struct ShakeState {
  int kind = 0;              // 0 none, 1 horizontal, 2 vertical, 3 both, 4 background jitter
  int amplitude = 0, remaining = 0, total = 0, subStep = 0;
  int dx = 0, dy = 0, bx = 0, by = 0;
  bool inFrame = false;      // the shake ran in this frame's step: the frame is drawn shaken
};

struct TransitionState {
  int type = 0;              // 0 none
  int counter = 0, total = 0;
  int oldScreen = -1;        // texture: the game screen when the transition started
  std::string maskName;
  int maskRule = -1;        // the screen mask as a rule texture (-1 none)
  int rulePicture = -1, ruleTexture = -1;  // generated patterns
  bool finished = false;                   // this frame's step ran it out: it ends once drawn
};

extern ShakeState gShake;
extern TransitionState gTransition;

// Moves the shake on one frame and sets its offsets for this frame.
void shakeStep();
// Moves the running transition on one frame; true when it is finished (or none runs).
bool transitionStep();
// Draws the running transition's old screen over the scene; 1 when the old screen could not
// be drawn and the transition must end, else 0.
int drawTransition();
// After the frame is drawn: ends the transition its step finished, or whose old screen could
// not be drawn (drawResult 1).
void settleTransition(int drawResult);
// Ends the running transition at once (a click while it runs).
void cutTransitionShort();
// Loads the rule picture of the picture-rule fade again when one is set.
void reloadRulePicture();
// Starts a screen shake (kind, amplitude, duration).
void startShake(int kind, int amplitude, int duration);
// Makes rule pattern n into the generated rule picture (MAKE_MASK).
void makeRulePattern(int pattern);
// Starts the picture-rule fade with a rule picture over a time (MFADE); says how the script
// goes on.
ScriptFlow startRuleFade(const std::string& name, int time);
// True when beginTransition(effect) would start a transition (and take the old screen) now.
bool transitionStarts(int effect);
// Starts the transition of an effect code to the scene as it now stands; says how the script
// goes on (the caller writes it into the script loop).
ScriptFlow beginTransition(int effect);
// Makes the named picture the screen mask's rule texture; "" drops the mask (MASK).
void setScreenMask(const std::string& name);
// Draws the 1 x 1 probe texture unseen; true when it is gone (the platform lost its textures).
bool probeTextureLost();
// The probe texture (-1 before it is made): tests lose it on purpose.
int probeTexture();
// Makes the 1 x 1 probe texture again.
void remakeProbeTexture();
// Forgets the old-screen and generated rule textures and remakes the mask's rule texture.
void forgetTransitionTextures();
// Frees everything the transitions, the shake and the mask hold (between in-process runs).
void resetTransitions();
