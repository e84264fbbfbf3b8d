// The backlog.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Per-frame work of the backlog screen.
void backlogFrame();
// Press on the backlog screen.
bool backlogPress(int bits);
// Press on the in-window backlog.
bool backlogWindowPress(int bits);
// Release on the backlog screen.
void backlogRelease(int bits);
// Pointer moved over the backlog.
void backlogHover();
// Wheel on the backlog screen.
void backlogWheel();
// Scrolls the in-window backlog by wheelDelta.
void backlogWindowScroll();
// Opens the backlog screen (2) or the in-window backlog (3).
void openBacklog(int screen);
// Closes the backlog.
void closeBacklog();

#include <string>
#include <vector>

// The recorded pages: their texts, background states, sprite states and "speaker,voices".
struct BacklogLists {
  std::vector<std::string> texts, backgrounds, sprites, speakers;
};
extern BacklogLists gBacklog;

// Appends one page to the four lists; past 300 pages the 50 oldest leave all four.
void recordMessage(const std::string& text, const std::string& background, const std::string& sprites,
                   const std::string& speaker);
// Empties the four lists.
void clearBacklog();
