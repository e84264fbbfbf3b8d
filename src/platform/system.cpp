// Local date and time and the single-instance lock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "platform/internal.h"

PlatDateTime platLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return PlatDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

static std::map<int, int> lockFiles;  // handle -> descriptor
static int nextLock = 0;

int platAcquireNamedLock(const std::string& name) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || !*dir) dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  std::string safe;
  for (char c : name) safe += (c == '/' || c == '\\') ? '_' : c;
  std::string path = std::string(dir) + "/" + safe;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  int handle = nextLock++;
  lockFiles[handle] = fd;
  return handle;
}

void platReleaseNamedLock(int handle) {
  auto it = lockFiles.find(handle);
  if (it == lockFiles.end()) return;
  ::flock(it->second, LOCK_UN);
  ::close(it->second);
  lockFiles.erase(it);
}

static uint32_t randomState = 1;

void platSeedRandom(uint32_t seed) { randomState = seed; }

int platRandom() {
  randomState = randomState * 214013u + 2531011u;
  return (int)((randomState >> 16) & 0x7FFF);
}

bool platCloseRequested() { return gPlat.closeRequested; }

// Not built yet: no desktop handler is started.
int platShellOpen(const std::string&) { return 1; }
