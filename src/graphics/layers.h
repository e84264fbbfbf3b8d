// Background and overlay layers.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once
#include <string>


// Clears the scene layers.
void clearScene();
// Clears the remembered picture name used to rebuild the scene.
void forgetSceneName();
// Shows a background at once.
void showBackgroundNow(const std::string& name);
