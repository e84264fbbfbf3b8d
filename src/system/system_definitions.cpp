#include "system/system_definitions.h"

SystemDefinitions gSystemDefinitions;

void loadSystemMessages() {}
void loadSystemDefinitions() { gSystemDefinitions = SystemDefinitions(); }
