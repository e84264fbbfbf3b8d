/*
 * Gathers diagnostic lines in memory and writes them out together at the end. startRunLogs must
 * come before the first addLogLine, because a line for a log that is switched off is dropped.
 */
#include "core/run_logs.h"

#include <cstdio>

#include "base/config.h"
#include "base/data_folder.h"
#include "platform/platform.h"

RunLogs gRunLogs;

void startRunLogs() {
  // A fresh object drops lines left by an earlier run in the same process.
  gRunLogs = RunLogs();
  gRunLogs.errorLogOn = platSettingsGetInt(kDeveloperKey, kDeveloperSection, "ZL_LOG_ERR", 0) != 0;
  gRunLogs.sequenceLogOn = platSettingsGetInt(kDeveloperKey, kDeveloperSection, "ZL_LOG_SEQ", 0) != 0;
}

void addLogLine(int channel, const std::string& text) {
  if (channel == 1 && gRunLogs.errorLogOn) gRunLogs.errorLog.push_back(text);
  if (channel == 4 && gRunLogs.sequenceLogOn) gRunLogs.sequenceLog.push_back(text);
}

static void writeLog(const char* name, const std::vector<std::string>& lines) {
  std::string data;
  for (const std::string& l : lines) data += l + "\r\n";
  // A failed write is only reported, so the other log still gets its turn.
  if (platWriteFileAtomic(dataFilePath(name), data) != 0)
    std::fprintf(stderr, "zolt: cannot write the log %s\n", platCp932ToUtf8(platDiskPath(dataFilePath(name))).c_str());
}

void writeRunLogs() {
  if (gRunLogs.errorLogOn) writeLog("_LOG_ERR.TXT", gRunLogs.errorLog);
  if (gRunLogs.sequenceLogOn) writeLog("_LOG_SEQ.TXT", gRunLogs.sequenceLog);
}
