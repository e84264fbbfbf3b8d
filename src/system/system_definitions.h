// The system definitions "_sys_mes" (dialog texts) and "_system" (the system screens' layout).
// Not built yet: the defaults stand until the definition readers land.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct SystemDefinitions {
  int autoSpeed = 127;   // "AUTO_SPD": the default auto speed
  int textSpeed = 100;   // "TEXT_SPD": the default text speed
  bool menuDisabled = false;
  int saveDeleteRect[4] = {};  // "SAVE_DEL_RECT": shown on the save screen in delete mode
  std::vector<std::pair<std::string, std::string>> messages;  // "_sys_mes": key, text
};

extern SystemDefinitions gSystemDefinitions;

// Reads "_sys_mes".
void loadSystemMessages();
// Reads "_system".
void loadSystemDefinitions();
// The "_sys_mes" text of a key, or the fallback when the file gave none.
std::string systemMessage(const std::string& key, const std::string& fallback);
