#include "graphics/layers.h"

void clearScene() {}
void forgetSceneName() {}
void showBackgroundNow(const std::string& name) {}
