#include "text/choices.h"

bool choicePress(int bits) { return false; }
void updateChoiceHover() {}
void endChoice() {}
bool choiceShowsWindow() { return false; }
bool clickMapActive() { return false; }
void startChoice() {}
void startClickMap(const std::string&) {}
void drawChoices() {}
void drawClickMap() {}
bool clickMapHasBasePicture() { return false; }
