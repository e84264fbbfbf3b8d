// The message being typed out.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// True while the current message is still typing out.
bool messageTyping();
// Ends the message: the page goes on at the next wait.
void finishMessage();
// Shows the rest of the typing text at once.
void completeTyping();
// Shortens the current character delay of the typing text.
void shortenCharacterDelay();
// The text with the player-name markers replaced.
std::string substituteNames(const std::string& text);
// The colour the next message line is drawn in.
void setTextColour(int colour);
// Adds a message line to the current page.
void addMessageLine(const std::string& text);
// Clears the page (CLS).
void clearPage();
// Starts the auto-advance delay for the characters shown since the last wait.
void startAutoDelayForShownText();
// Starts the auto-advance delay for a number of characters.
void startAutoDelay(int characters);
// Resets the count of characters shown since the last wait.
void resetShownCharacters();
// The voice of the current page (kept in saves).
void setPageVoice(const std::string& name);
