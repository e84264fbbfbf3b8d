#include "text/message.h"

bool messageTyping() { return false; }
void finishMessage() {}
void completeTyping() {}
void shortenCharacterDelay() {}
