#include "text/message.h"

bool messageTyping() { return false; }
void finishMessage() {}
void completeTyping() {}
void shortenCharacterDelay() {}
std::string substituteNames(const std::string& text) { return text; }
void setTextColour(int) {}
void addMessageLine(const std::string&) {}
void clearPage() {}
void startAutoDelayForShownText() {}
void startAutoDelay(int) {}
void resetShownCharacters() {}
void setPageVoice(const std::string&) {}
