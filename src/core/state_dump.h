// The state dump written at exit for tests and automation.
#pragma once

#include <string>

// Writes modes, position, frame and every variable bank's non-zero entries as JSON; 0 success.
int writeStateDump(const std::string& utf8Path);
// The same JSON as text.
std::string stateDumpJson();
