// The script message channel names the script and line it came from, and says plainly when no
// script runs yet.
#include <gtest/gtest.h>

#include "base/options.h"
#include "base/script_errors.h"
#include "base/script_slots.h"

TEST(ScriptErrors, MessagesNameTheirScriptOrSayThatNoneRuns) {
  clearAllSlots();
  gOptions.logScriptErrors = true;
  testing::internal::CaptureStderr();
  reportScriptError("before any script");
  gSlots[0].name = "STORY";
  gSlots[0].currentLine = 4;
  reportScriptError("in a script");
  std::string said = testing::internal::GetCapturedStderr();
  gOptions.logScriptErrors = false;
  clearAllSlots();
  EXPECT_EQ(said, "zolt: before any script\nSTORY.S(5): in a script\n");
}
