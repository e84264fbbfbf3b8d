// The message being typed out.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// True while the current message is still typing out.
bool messageTyping();
// Ends the message: the page goes on at the next wait.
void finishMessage();
// Shows the rest of the typing text at once.
void completeTyping();
// Shortens the current character delay of the typing text.
void shortenCharacterDelay();
