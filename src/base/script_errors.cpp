/*
 * Prints script problems to stderr on request, naming the script and line held in the slot that
 * runningSlot() picks, and defines the CP932 texts of the messages.
 */
#include "base/script_errors.h"

#include <cstdio>

#include "base/options.h"
#include "base/script_slots.h"
#include "platform/platform.h"

void reportScriptError(const std::string& message) {
  if (!gOptions.logScriptErrors) return;
  // currentLine counts from 0, so a stored 4 is printed as 5.
  const ScriptSlot& running = gSlots[runningSlot()];
  std::string script = platCp932ToUtf8(running.name), text = platCp932ToUtf8(message);
  // Before any script runs (start-up reading the definition files, say) there is no place to name.
  if (script.empty()) std::fprintf(stderr, "zolt: %s\n", text.c_str());
  else std::fprintf(stderr, "%s.S(%d): %s\n", script.c_str(), running.currentLine + 1, text.c_str());
}

const char kMsgNoScript[] = "\x83X\x83N\x83\x8a\x83v\x83g(%s)\x82\xaa\x82\xc8\x82\xa2";
const char kMsgScriptPrefix[] = "\x83X\x83N\x83\x8a\x83v\x83g";
const char kMsgScriptSuffix[] = "\x82\xaa\x82\xc8\x82\xa2";
const char kMsgLabel[] = "\x83\x89\x83x\x83\x8b:";
// The bytes 0x62 and 0x42 are spelled as escapes because a plain b or B right after \x83 or \x81
// would be read as another hex digit of that escape.
const char kMsgBlockNest[] =
    "\x83u\x83\x8d\x83\x62\x83N\x83l\x83X\x83g\x83G\x83\x89\x81[\x81\x42\x92\xe2\x8e~\x82\xb5\x82\xdc\x82\xb7\x81\x42";
const char kMsgReturnNest[] =
    "\x83l\x83X\x83g\x83G\x83\x89\x81[\x82\xc5\x83\x8a\x83^\x81[\x83\x93\x82\xc5\x82\xab\x82\xc8\x82\xa2";
const char kMsgAnimPrefix[] = "ANIM:";
const char kMsgAnimSuffix[] = " \x82\xaa\x82\xc8\x82\xa2";
const char kMsgVariableRange[] = "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f\x83G\x83\x89\x81[";
const char kMsgBadExpression[] = "\x8e\xae\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2";
