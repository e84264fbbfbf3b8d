// Local date and time, the user's folders and the single-instance lock.
#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

static std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return "";
}

std::string platUserFolder(PlatUserFolder kind) {
  const char* variable = kind == PLAT_USER_DATA ? "XDG_DATA_HOME" : "XDG_CACHE_HOME";
  // The base directory rules ignore a relative value.
  if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') return xdg;
  std::string home = homeFolder();
  if (home.empty()) return "";
  return home + (kind == PLAT_USER_DATA ? "/.local/share" : "/.cache");
}

namespace {

struct HeldLock {
  int fd;
  std::string path;
};
std::map<int, HeldLock> lockFiles;  // handle -> lock
int nextLock = 0;

bool isFolder(const char* path) {
  struct stat st;
  return path && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string lockPath(const std::string& name) {
  std::string safe;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.';
    safe += plain ? c : '_';
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); isFolder(runtime))
    return std::string(runtime) + "/zolt-" + safe + ".lock";
  // The temporary folder is shared by every user: the user's number keeps the names apart.
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = isFolder(tmp) ? tmp : "/tmp";
  return dir + "/zolt-" + std::to_string(::getuid()) + "-" + safe + ".lock";
}

}  // namespace

int platAcquireNamedLock(const std::string& name) {
  std::string path = lockPath(name);
  // The last holder removes the file as it lets go; a lock taken on a file that was removed in the
  // meantime proves nothing, so the path is opened again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return kLockUnavailable;
    struct stat held;
    // Someone else's file under our name (a shared temporary folder) says nothing about us.
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::getuid()) {
      ::close(fd);
      return kLockUnavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? kLockHeld : kLockUnavailable;
    }
    struct stat now;
    if (::stat(path.c_str(), &now) == 0 && now.st_ino == held.st_ino && now.st_dev == held.st_dev) {
      int handle = nextLock++;
      lockFiles[handle] = HeldLock{fd, path};
      return handle;
    }
    ::close(fd);
  }
  return kLockUnavailable;
}

void platReleaseNamedLock(int handle) {
  auto it = lockFiles.find(handle);
  if (it == lockFiles.end()) return;
  // Removed while still held, so no other copy can lock the old file after we let go.
  ::unlink(it->second.path.c_str());
  ::flock(it->second.fd, LOCK_UN);
  ::close(it->second.fd);
  lockFiles.erase(it);
}

static uint32_t randomState = 1;

void platSeedRandom(uint32_t seed) { randomState = seed; }

int platRandom() {
  randomState = randomState * 214013u + 2531011u;
  return (int)((randomState >> 16) & 0x7FFF);
}

bool platCloseRequested() { return gPlat.closeRequested; }

bool platProcessRuns(long pid) {
  if (pid <= 0 || pid > 0x7FFFFFFF) return false;
  return ::kill((pid_t)pid, 0) == 0 || errno == EPERM;  // EPERM: it runs, as another user
}

// Not built yet: no desktop handler is started.
int platShellOpen(const std::string&) { return 1; }
