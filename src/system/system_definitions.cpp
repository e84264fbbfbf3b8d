#include "system/system_definitions.h"

SystemDefinitions gSystemDefinitions;

void loadSystemMessages() {}
void loadSystemDefinitions() { gSystemDefinitions = SystemDefinitions(); }

std::string systemMessage(const std::string& key, const std::string& fallback) {
  for (const auto& m : gSystemDefinitions.messages)
    if (m.first == key) return m.second;
  return fallback;
}
