// The system definitions "_sys_mes" (dialog texts) and "_system" (the system screens' layout).
// Not built yet: the defaults stand until the definition readers land.
#pragma once

struct SystemDefinitions {
  int autoSpeed = 127;   // "AUTO_SPD": the default auto speed
  int textSpeed = 100;   // "TEXT_SPD": the default text speed
  bool menuDisabled = false;
};

extern SystemDefinitions gSystemDefinitions;

// Reads "_sys_mes".
void loadSystemMessages();
// Reads "_system".
void loadSystemDefinitions();
