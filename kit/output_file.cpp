/*
 * Replaces a file as a whole and reads one back; the byte-vector overloads copy through a string
 * to reuse the string versions.
 */
#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int writeOutputFile(const std::string& utf8Path, const std::string& data, std::string& error) {
  // The process id keeps two processes writing one path apart, and staying in the target's
  // directory lets rename swap the file in atomically.
  std::string tmp = utf8Path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    error = "cannot write " + utf8Path + ": " + std::strerror(errno);
    return 1;
  }
  size_t done = 0;
  while (done < data.size()) {
    ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    // A signal before any byte went out means retry; a short write just advances done.
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) break;
    done += (size_t)w;
  }
  bool ok = done == data.size() && ::fsync(fd) == 0;
  // close stands first in the && so the descriptor is released even after a failed write or fsync.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), utf8Path.c_str()) != 0) {
    error = "cannot write " + utf8Path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return 1;
  }
  return 0;
}

int readInputFile(const std::string& utf8Path, std::string& out) {
  out.clear();
  FILE* f = std::fopen(utf8Path.c_str(), "rb");
  if (!f) return 1;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  return bad ? 1 : 0;
}

int writeOutputFile(const std::string& utf8Path, const std::vector<uint8_t>& data, std::string& error) {
  return writeOutputFile(utf8Path, std::string(data.begin(), data.end()), error);
}

int readInputFile(const std::string& utf8Path, std::vector<uint8_t>& out) {
  std::string bytes;
  if (readInputFile(utf8Path, bytes) != 0) return 1;
  out.assign(bytes.begin(), bytes.end());
  return 0;
}
