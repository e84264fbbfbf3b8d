/*
 * Prints script problems to stderr as script name, line number plus one and message, with both
 * texts converted from CP932 to UTF-8.
 */
#include "script/messages.h"

#include <cstdio>

#include "core/options.h"
#include "platform/platform.h"
#include "script/interpreter.h"

void reportScriptError(const std::string& message) {
  if (!gOptions.logScriptErrors) return;
  std::string script = platCp932ToUtf8(currentScriptName());
  std::fprintf(stderr, "%s.S(%d): %s\n", script.c_str(), currentLine() + 1, platCp932ToUtf8(message).c_str());
}
