// The backlog's record: the pages read so far, which the backlog screen shows.
#pragma once

#include <string>
#include <vector>

// The recorded pages: their texts, background states, sprite states and "speaker,voices".
struct BacklogLists {
  std::vector<std::string> texts, backgrounds, sprites, speakers;
};
extern BacklogLists gBacklog;
// The script line of the last SPR command: kept with each page's sprites, put back by scene replay.
extern int gLastSpriteLine;

// Appends one page to the four lists; past 300 pages the 50 oldest leave all four.
void recordMessage(const std::string& text, const std::string& background, const std::string& sprites,
                   const std::string& speaker);
// Empties the four lists.
void clearBacklog();
