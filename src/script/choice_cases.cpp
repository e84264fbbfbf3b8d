#include "script/choice_cases.h"

#include <algorithm>
#include <vector>

#include "archive/resource_lookup.h"
#include "base/script_errors.h"
#include "base/script_slots.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/script_loading.h"

namespace {

// The slot whose block offered the cases: a CALL2 sub-script runs in slot 1.
void continueAt(uint32_t position) {
  gSlots[runningSlot()].savedPosition = position;
}

}  // namespace

ChoiceCases offeredCases() {
  ChoiceCases cases;
  int d = gScript.blockDepth;
  if (d >= 0 && d < kBlockDepthLimit) {
    int n = std::clamp(gScript.choiceCount[d], 0, kCaseLimit);
    cases.texts.assign(gScript.choiceText[d], gScript.choiceText[d] + n);
  }
  cases.shown.assign(gScript.caseVisible, gScript.caseVisible + kCaseLimit);
  cases.cancellable = gScript.cancelPos != 0;
  cases.conditionHolds = evaluateConditionText;
  return cases;
}

void openClickMap(const std::string& name) {
  // Slot 1 holds a running CALL2 sub-script; reading the definitions there would destroy it.
  const int slot = sysVar(kSysSubScriptRunning) != 0 ? 2 : 1;
  std::vector<std::string> lines;
  if (loadScript("_MAP", slot) == 0) {
    lines = gSlots[slot].strings;
    clearSlot(slot);
  }
  if (showClickMap(lines, name, offeredCases()) == 0) return;
  reportScriptError("CMAP " + name + platUtf8ToCp932("がない"));
  // Running on would enter the block's "{" a second time and its first case line would jump to
  // a case end that was never set; the script goes on at the block's closing record instead.
  int d = gScript.blockDepth;
  if (d >= 1 && d < kBlockDepthLimit && gScript.caseEnd[d] > 0) {
    gScript.position = (uint32_t)gScript.caseEnd[d];
    continueAt(gScript.position);
  }
}

uint32_t chosenCasePosition(int decided) {
  if (decided == kChoiceCancel) return gScript.cancelPos;
  int d = gScript.blockDepth;
  if (d < 0 || d >= kBlockDepthLimit || decided < 0 || decided >= kCaseLimit) return 0;
  return gScript.choicePos[d][decided];
}

void continueAtChosenCase() {
  int decided = takeChosenCase();
  if (decided != kNoChoice) continueAt(chosenCasePosition(decided));
}
