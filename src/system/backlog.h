// The backlog's record: the pages read so far, which the backlog screen shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The recorded pages: their texts, background states, sprite states and "speaker,voices".
struct BacklogLists {
  std::vector<std::string> texts, backgrounds, sprites, speakers;
};
extern BacklogLists gBacklog;
// The script line of the last SPR command: kept with each page's sprites, put back by scene replay.
extern int gLastSpriteLine;
// Pages recorded so far: the number the next recorded page gets. The newest of the lists is page
// gBacklogRecorded - 1, the oldest gBacklogRecorded - size (what is kept of a page's start goes
// by this number; a game brought back sets it to the page it went back to).
extern uint64_t gBacklogRecorded;
// How often the lists were emptied (a new game, a recollection, a load): the page numbers of
// before mean nothing after.
extern uint32_t gBacklogClears;

// Appends one page to the four lists; past 300 pages the 50 oldest leave all four.
void recordMessage(const std::string& text, const std::string& background, const std::string& sprites,
                   const std::string& speaker);
// Empties the four lists.
void clearBacklog();
