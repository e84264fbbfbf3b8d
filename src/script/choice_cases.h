// The cases of a selection block handed to the choice screens, and the decided case taken back:
// the screens show and decide, the interpreter moves the script.
#pragma once

#include <cstdint>
#include <string>

#include "text/choices.h"

// The cases the current selection block offers, from the interpreter's lists.
ChoiceCases offeredCases();
// Shows the named map of "_MAP" for a CLICKMAP over the offered cases; a missing map reports
// "CMAP " + name + "がない", shows nothing, and the script goes on at the block's closing record.
void openClickMap(const std::string& name);
// Code position of a decided case (an offered case from 0 or kChoiceCancel); 0 for any other.
uint32_t chosenCasePosition(int decided);
// Takes the choice screens' decision, if any, and continues the running slot at its case.
void continueAtChosenCase();
