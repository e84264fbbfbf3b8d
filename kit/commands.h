// zoltkit's command dispatch, kept in the kit library so tests can run commands in-process.
#pragma once

// Runs one zoltkit command line; returns the process status.
int kitMain(int argc, const char* const* argv);
