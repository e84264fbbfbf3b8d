// Files relative to the game folder, case-insensitive path resolution, CP932 <-> UTF-8, the
// platform archives ("folder\\file" served from the ZIP "folder.ZLT") and the run's temporary folder.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "platform/internal.h"

static std::string gameFolder = ".";
static std::string archiveExtension = "ZLT";

static std::string convert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return in;
  std::string out;
  char buf[1024];
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, dst - buf);
    if (r == (size_t)-1) {
      if (errno == E2BIG) continue;
      // An invalid or incomplete sequence: replace one byte and go on.
      out += '?';
      ++src;
      --left;
    }
  }
  char* dst = buf;
  size_t room = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buf, dst - buf);
  iconv_close(cd);
  return out;
}

static bool isAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

bool platIsValidUtf8(const std::string& s, bool* hasMultiByte) {
  if (hasMultiByte) *hasMultiByte = false;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = (unsigned char)s[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra == 1 && c < 0xC2) || (extra == 3 && c > 0xF4)) return false;
    if (s.size() - i <= (size_t)extra) return false;
    for (int k = 1; k <= extra; ++k)
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
    if (extra > 0 && hasMultiByte) *hasMultiByte = true;
    i += (size_t)extra + 1;
  }
  return true;
}

std::string platCp932ToUtf8(const std::string& s) { return isAscii(s) ? s : convert("UTF-8", "CP932", s); }
std::string platUtf8ToCp932(const std::string& s) { return isAscii(s) ? s : convert("CP932", "UTF-8", s); }
bool platSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void platSetGameFolder(const std::string& utf8Path) { gameFolder = utf8Path.empty() ? "." : utf8Path; }
std::string platGameFolder() { return gameFolder; }

static bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

static bool sameIgnoringLatinCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// Finds the entry of folder whose name equals name without regard to Latin letter case.
static std::string matchInFolder(const std::string& folder, const std::string& name) {
  DIR* d = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = ::readdir(d)) {
    if (sameIgnoringLatinCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string platDiskPath(const std::string& enginePath) {
  std::string p = platCp932ToUtf8(enginePath);
  for (char& c : p)
    if (c == '\\') c = '/';
  std::string base;
  size_t pos = 0;
  if (!p.empty() && p[0] == '/') {
    base = "";
    pos = 1;
  } else {
    base = gameFolder;
  }
  std::string result = base;
  while (pos <= p.size()) {
    size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string part = p.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty() || part == ".") continue;
    std::string candidate = result + "/" + part;
    if (part != ".." && !exists(candidate)) candidate = result + "/" + matchInFolder(result, part);
    result = candidate;
  }
  return result.empty() ? "/" : result;
}

// ---- engine paths and the platform archives ----

// The platform sits below the engine's text helpers, so it knows the lead bytes itself.

// Components of an engine path split at "\\" and "/"; the second byte of a double-byte
// character is never a separator (ソ is 0x83 0x5C).
static std::vector<std::string> pathComponents(const std::string& path) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = (unsigned char)path[i];
    if (platSjisLeadByte(c) && i + 1 < path.size()) {
      parts.back() += path.substr(i, 2);
      ++i;
    } else if (c == '\\' || c == '/') {
      parts.emplace_back();
    } else {
      parts.back() += (char)c;
    }
  }
  return parts;
}

static bool isAbsolutePath(const std::string& path) {
  return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

// Refuses a NUL byte, a drive letter and a ".." component anywhere; absolute paths are
// refused too unless allowed (the engine's own temporary files are absolute).
static bool pathIsSafe(const std::string& path, bool allowAbsolute) {
  if (path.find('\0') != std::string::npos) return false;
  if (!allowAbsolute && isAbsolutePath(path)) return false;
  unsigned char first = path.empty() ? 0 : (unsigned char)path[0];
  if (path.size() >= 2 && path[1] == ':' && ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
    return false;
  for (const std::string& part : pathComponents(path))
    if (part == "..") return false;
  return true;
}

bool platResourceNameSafe(const std::string& name) { return pathIsSafe(name, false); }

void filesSetArchiveExtension(const std::string& ext) { archiveExtension = ext; }

// For a relative path "folder\\rest" whose "folder.ZLT" is a ZIP: its disk path and the entry
// name "rest". False when the path is served from disk.
static bool zipSource(const std::string& enginePath, std::string& zipPath, std::string& entry) {
  if (archiveExtension.empty() || isAbsolutePath(enginePath)) return false;
  std::vector<std::string> parts = pathComponents(enginePath);
  if (parts.size() < 2 || parts[0].empty() || parts[0] == ".") return false;
  std::string candidate = platDiskPath(parts[0] + "." + archiveExtension);
  struct stat st;
  // An empty file only marks that the folder is there.
  if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return false;
  bool isZip = false;
  zipArchiveRead(candidate, "", nullptr, &isZip);
  if (!isZip) return false;
  zipPath = candidate;
  entry.clear();
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].empty() || parts[i] == ".") continue;
    if (!entry.empty()) entry += '/';
    entry += parts[i];
  }
  return true;
}

int platReadFile(const std::string& enginePath, std::string& out) {
  out.clear();
  if (!pathIsSafe(enginePath, true)) return 1;
  std::string zipPath, entry;
  if (zipSource(enginePath, zipPath, entry)) return zipArchiveRead(zipPath, entry, &out, nullptr);
  FILE* f = std::fopen(platDiskPath(enginePath).c_str(), "rb");
  if (!f) return 1;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool bad = std::ferror(f);
  std::fclose(f);
  if (bad) out.clear();
  return bad ? 1 : 0;
}

int platReadFilePart(const std::string& enginePath, long offset, size_t size, std::string& out) {
  out.clear();
  if (!pathIsSafe(enginePath, true) || offset < 0) return 1;
  std::string zipPath, entry;
  if (zipSource(enginePath, zipPath, entry)) {
    if (zipArchiveRead(zipPath, entry, &out, nullptr) != 0) return 1;
    out = (size_t)offset < out.size() ? out.substr((size_t)offset, size) : std::string();
    return 0;
  }
  FILE* f = std::fopen(platDiskPath(enginePath).c_str(), "rb");
  if (!f) return 1;
  out.resize(size);
  size_t n = std::fseek(f, offset, SEEK_SET) == 0 ? std::fread(&out[0], 1, size, f) : 0;
  bool bad = std::ferror(f);
  std::fclose(f);
  out.resize(bad ? 0 : n);
  return bad ? 1 : 0;
}

namespace {
// The flush and rename of a created file, on a thread of its own.
struct Commit {
  std::thread thread;
  int result = 1;  // 0: the file has its name
};
struct Mapping {
  void* base = nullptr;
  size_t size = 0;
  // A file being written through a shared mapping: its descriptor until it is committed.
  int fd = -1;
  bool shared = false;
  std::string temporary, path;
  std::unique_ptr<Commit> commit;
};
// Kept until the process ends: the atlas may unmap its file from a destructor at exit.
std::vector<Mapping>& mappings() {
  static auto* all = new std::vector<Mapping>;
  return *all;
}

// A free handle for a new mapping.
int keepMapping(Mapping m) {
  std::vector<Mapping>& all = mappings();
  size_t handle = 0;
  while (handle < all.size() && all[handle].base) ++handle;
  if (handle == all.size()) all.push_back(std::move(m));
  else all[handle] = std::move(m);
  return (int)handle;
}
}  // namespace

int platMapFile(const std::string& enginePath, uint8_t** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  if (!pathIsSafe(enginePath, true)) return -1;
  std::string zipPath, entry;
  if (zipSource(enginePath, zipPath, entry)) return -1;
  int fd = ::open(platDiskPath(enginePath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  void* base = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    base = ::mmap(nullptr, (size_t)st.st_size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping keeps the file
  if (base == MAP_FAILED) return -1;
  Mapping m;
  m.base = base;
  m.size = (size_t)st.st_size;
  *data = static_cast<uint8_t*>(base);
  *size = m.size;
  return keepMapping(std::move(m));
}

void platUnmapFile(int mapping) {
  std::vector<Mapping>& all = mappings();
  if (mapping < 0 || mapping >= (int)all.size() || !all[mapping].base) return;
  if (all[mapping].commit && all[mapping].commit->thread.joinable()) all[mapping].commit->thread.join();
  ::munmap(all[mapping].base, all[mapping].size);
  if (all[mapping].fd >= 0) {
    // Never given its name: the temporary file goes.
    ::close(all[mapping].fd);
    ::unlink(all[mapping].temporary.c_str());
  }
  all[mapping] = Mapping();
}

bool platFileExists(const std::string& enginePath) {
  if (!pathIsSafe(enginePath, true)) return false;
  std::string zipPath, entry;
  if (zipSource(enginePath, zipPath, entry)) return zipArchiveRead(zipPath, entry, nullptr, nullptr) == 0;
  struct stat st;
  return ::stat(platDiskPath(enginePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool platFolderExists(const std::string& enginePath) {
  struct stat st;
  return ::stat(platDiskPath(enginePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long platFileTime(const std::string& enginePath) {
  if (!pathIsSafe(enginePath, true)) return -1;
  struct stat st;
  if (::stat(platDiskPath(enginePath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

int platMakeFolder(const std::string& enginePath) {
  std::string path = platDiskPath(enginePath);
  if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return 0;
  return 1;
}

int platWriteFileAtomic(const std::string& enginePath, const std::string& data) {
  return writeDiskFileAtomic(platDiskPath(enginePath), data);
}

static bool failNextAtomicWrite = false;

void platFailNextAtomicWrite() { failNextAtomicWrite = true; }

int platRenameFile(const std::string& from, const std::string& to) {
  return ::rename(platDiskPath(from).c_str(), platDiskPath(to).c_str()) == 0 ? 0 : 1;
}

static int writeDiskFileAtomicParts(const std::string& path, const std::vector<std::pair<const void*, size_t>>& parts);

int platWriteFileAtomicParts(const std::string& enginePath, const std::vector<std::pair<const void*, size_t>>& parts) {
  return writeDiskFileAtomicParts(platDiskPath(enginePath), parts);
}

int writeDiskFileAtomic(const std::string& path, const std::string& data) {
  return writeDiskFileAtomicParts(path, {{data.data(), data.size()}});
}

// A rename lives in the folder: flushed too, so the new name survives a power cut.
static void syncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

static int writeDiskFileAtomicParts(const std::string& path, const std::vector<std::pair<const void*, size_t>>& parts) {
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 1;
  for (const auto& [bytes, length] : parts) {
    const char* from = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < length) {
      ssize_t w = ::write(fd, from + done, length - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        ::unlink(tmp.c_str());
        return 1;
      }
      done += (size_t)w;
    }
  }
  bool synced = ::fsync(fd) == 0;
  bool closed = ::close(fd) == 0;
  if (failNextAtomicWrite) {
    failNextAtomicWrite = false;
    synced = false;
  }
  if (!synced || !closed || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return 1;
  }
  syncFolderOf(path);
  return 0;
}

int platCreateMappedFile(const std::string& enginePath, size_t size, uint8_t** data) {
  *data = nullptr;
  if (size == 0 || !pathIsSafe(enginePath, true)) return -1;
  Mapping m;
  m.path = platDiskPath(enginePath);
  m.temporary = m.path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(m.temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  // The blocks are taken now: a full disk fails here, not as a fault at a write into the mapping.
  void* base = MAP_FAILED;
  if (::posix_fallocate(fd, 0, (off_t)size) == 0)
    base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (base == MAP_FAILED) {
    ::close(fd);
    ::unlink(m.temporary.c_str());
    return -1;
  }
  m.base = base;
  m.size = size;
  m.fd = fd;
  m.shared = true;
  *data = static_cast<uint8_t*>(base);
  return keepMapping(std::move(m));
}

void platReleaseMappedPages(int mapping, size_t offset, size_t n) {
  std::vector<Mapping>& all = mappings();
  if (mapping < 0 || mapping >= (int)all.size() || !all[mapping].base || !all[mapping].shared) return;
  const Mapping& m = all[mapping];
  size_t page = (size_t)::sysconf(_SC_PAGESIZE);
  size_t first = offset / page * page, end = std::min(m.size, offset + n) / page * page;
  // The written bytes stay in the file (its cache); a later read maps the page again.
  if (end > first) ::madvise(static_cast<uint8_t*>(m.base) + first, end - first, MADV_DONTNEED);
}

void platCommitMappedFile(int mapping) {
  std::vector<Mapping>& all = mappings();
  if (mapping < 0 || mapping >= (int)all.size() || !all[mapping].base || all[mapping].fd < 0) return;
  Mapping& m = all[mapping];
  // The same pages, mapped privately in place: what is read stays the same, what is written
  // from now on stays in this process.
  void* again = ::mmap(m.base, m.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, m.fd, 0);
  m.shared = again == MAP_FAILED;  // still shared then: the flush below takes it as it is
  bool failFlush = failNextAtomicWrite;
  failNextAtomicWrite = false;
  m.commit = std::make_unique<Commit>();
  Commit* c = m.commit.get();
  int fd = m.fd;
  m.fd = -1;
  // fsync writes the pages written through the mapping as well; waiting for the disk is the
  // thread's, not the caller's.
  c->thread = std::thread([c, fd, failFlush, temporary = m.temporary, path = m.path] {
    bool synced = ::fsync(fd) == 0 && !failFlush;
    bool closed = ::close(fd) == 0;
    if (!synced || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
      ::unlink(temporary.c_str());  // the mapping still reads what was written
      c->result = 1;
      return;
    }
    syncFolderOf(path);
    c->result = 0;
  });
}

int platMappedFileCommitted(int mapping) {
  std::vector<Mapping>& all = mappings();
  if (mapping < 0 || mapping >= (int)all.size() || !all[mapping].commit) return 1;
  Commit& c = *all[mapping].commit;
  if (c.thread.joinable()) c.thread.join();
  return c.result;
}

int platDeleteFile(const std::string& enginePath) {
  return ::unlink(platDiskPath(enginePath).c_str()) == 0 ? 0 : 1;
}

bool platFolderWritable(const std::string& enginePath) {
  return ::access(platDiskPath(enginePath).c_str(), W_OK) == 0;
}

std::vector<std::string> platListFiles(const std::string& enginePath) {
  std::vector<std::string> names;
  std::string folder = platDiskPath(enginePath);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    struct stat st;
    std::string full = folder + "/" + e->d_name;
    if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(platUtf8ToCp932(e->d_name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string platRealPath(const std::string& enginePath) {
  char* real = ::realpath(platDiskPath(enginePath).c_str(), nullptr);
  if (!real) return "";
  std::string out = real;
  std::free(real);
  return out;
}

bool platDiskFileReadable(const std::string& utf8Path) {
  std::string path = !utf8Path.empty() && utf8Path[0] == '/' ? utf8Path : gameFolder + "/" + utf8Path;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// ---- the run's temporary folder ----

static std::string tempFolder;  // engine path (CP932), "" until made
static pid_t tempOwner = 0;

std::string platTempFolder() {
  if (!tempFolder.empty() && tempOwner == ::getpid()) return tempFolder;
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zolt-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return "";
  tempFolder = platUtf8ToCp932(buf.data());
  tempOwner = ::getpid();
  return tempFolder;
}

void platRemoveTempFolder() {
  // A child process never removes its parent's folder.
  if (tempFolder.empty() || tempOwner != ::getpid()) {
    tempFolder.clear();
    return;
  }
  std::error_code ec;
  std::filesystem::remove_all(platCp932ToUtf8(tempFolder), ec);
  tempFolder.clear();
}
