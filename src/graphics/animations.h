// Background animations and movies.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// The script-visible busy flag of the background animation.
bool backgroundAnimationBusy();
