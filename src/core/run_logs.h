// The error and sequence logs, kept in memory and written at program end.
#pragma once

#include <string>
#include <vector>

struct RunLogs {
  bool errorLogOn = false, sequenceLogOn = false;
  std::vector<std::string> errorLog, sequenceLog;  // CP932 lines
};

extern RunLogs gRunLogs;

// Reads the log switches from the developer settings and starts the enabled lists.
void startRunLogs();
// Channel 1 keeps error lines, channel 4 sequence lines; 0, 2 and 3 keep nothing.
void addLogLine(int channel, const std::string& text);
// Writes "_LOG_ERR.TXT" and "_LOG_SEQ.TXT" into the game folder for the enabled logs.
void writeRunLogs();
