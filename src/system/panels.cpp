#include "system/panels.h"

bool panelClick(int bits) { return false; }
void panelHover() {}
void askConfirmation(int kind) {}
bool windowMenuDisabled() { return false; }
static std::string nameTable[10];

void setNameSlot(int n, const std::string& name) {
  if (n >= 0 && n < 10) nameTable[n] = name;
}

const std::string& nameSlot(int n) {
  static const std::string none;
  return n >= 0 && n < 10 ? nameTable[n] : none;
}
void openNameEntry(const std::string&, int) {}

static int requestedKind = 0;
static std::string requestedMessage;

void openPanel(const std::string& message, int kind) {
  requestedKind = kind;
  requestedMessage = message;
}
int lastPanelKind() { return requestedKind; }
const std::string& lastPanelMessage() { return requestedMessage; }
void forgetPanelRequest() {
  requestedKind = 0;
  requestedMessage.clear();
}
