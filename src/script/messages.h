// The script message channel: run-time problems of scripts and resources are reported here.
#pragma once

#include <string>

// Reports a message (CP932). It keeps nothing; with --log-script-errors it is printed to stderr.
void reportScriptError(const std::string& message);
