#include "graphics/layers.h"

void clearScene() {}
void forgetSceneName() {}
void showBackgroundNow(const std::string& name) {}
void showBackground(const std::string&, int) {}
void showOverlay(const std::string&, int) {}
void rebuildScene(bool) {}
void scrollBackground(const std::string&, int, int) {}
void zoomBackground(int, int, int, int) {}
