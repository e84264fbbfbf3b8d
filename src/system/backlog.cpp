/*
 * Each read page is appended to four parallel lists, so one index names the same page in all of
 * them, and trimming old pages leaves the page count running.
 */
#include "system/backlog.h"

BacklogLists gBacklog;
int gLastSpriteLine = 0;
uint64_t gBacklogRecorded = 0;
uint32_t gBacklogClears = 0;

void recordMessage(const std::string& text, const std::string& background, const std::string& sprites,
                   const std::string& speaker) {
  gBacklog.texts.push_back(text);
  gBacklog.backgrounds.push_back(background);
  gBacklog.sprites.push_back(sprites);
  gBacklog.speakers.push_back(speaker);
  ++gBacklogRecorded;
  // The 301st page leaves 251 in each list.
  if (gBacklog.texts.size() > 300) {
    for (auto* list : {&gBacklog.texts, &gBacklog.backgrounds, &gBacklog.sprites, &gBacklog.speakers})
      list->erase(list->begin(), list->begin() + 50);
  }
}

void clearBacklog() {
  gBacklog = BacklogLists{};
  ++gBacklogClears;
}
