// Background animations and movies.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// The script-visible busy flag of the background animation.
bool backgroundAnimationBusy();
// Starts a picture sequence at a frame rate (ANIM); an empty name starts nothing.
void startFullScreenAnimation(const std::string& name, int fps);
// Starts the background animation, looped or once (BG_ANIM); an empty name stops it.
void startBackgroundAnimation(const std::string& name, bool loop);
