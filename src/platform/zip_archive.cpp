// Platform archives as ZIP files, through libzip.
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>

#include "platform/internal.h"

// Latin case and the folder separator ignored; double-byte characters compared whole, so a
// second byte of 0x5C or of a letter's code is never folded.
static bool zipNamesMatch(const std::string& a, const std::string& b) {
  // Folding swaps single bytes and never changes a length, so names of unequal size cannot match;
  // the check also keeps the reads of b in range.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (platSjisLeadByte(x)) {
      // Both bytes must agree exactly: 83 5C and 83 2F differ, although 5C and 2F alone count as
      // the same separator. A lead byte with nothing after it matches nothing.
      if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x == '\\') x = '/';
    if (y == '\\') y = '/';
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// The engine's spelling of a stored name: UTF-8 names (flagged or not) are converted, anything
// else is taken as the CP932 bytes older tools wrote.
static std::string engineName(const char* raw) {
  std::string s = raw ? raw : "";
  return platIsValidUtf8(s) ? platUtf8ToCp932(s) : s;
}

// Writes a temporary file beside the target and renames it over the target once it is complete, so
// a failure before that leaves the old file as it was. Returns 0 on success and 1 on failure.
static int writeFileReplacing(const std::string& path, const std::string& data) {
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 1;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return 1;
    }
    // A write may take only part of the data; the loop goes on from there.
    done += (size_t)w;
  }
  bool ok = ::fsync(fd) == 0;
  // close comes first in the expression so that it runs even when fsync failed.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return 1;
  }
  return 0;
}

// Checks every name before libzip is started, builds the archive in memory and only then replaces
// the file on disk. Returns 0, or 1 with the reason in error.
int platZipWrite(const std::string& utf8Path, const std::vector<PlatZipInput>& entries, std::string& error) {
  std::vector<std::string> stored;
  for (const PlatZipInput& e : entries) {
    std::string name = platCp932ToUtf8(e.name);
    for (char& c : name)
      if (c == '\\') c = '/';
    // A name ending in "/" would be a folder entry, which zipArchiveRead does not accept as a
    // file.
    if (name.empty() || name[0] == '/' || name.back() == '/' || name.find('\0') != std::string::npos) {
      error = "bad entry name \"" + name + "\"";
      return 1;
    }
    for (size_t j = 0; j < stored.size(); ++j) {
      // stored has one name for each entry already checked, so j fits both lists. The CP932 names
      // are compared because zipNamesMatch steps by CP932 lead bytes; "A.png" and "a.png" clash,
      // and a lookup would only reach the first.
      if (zipNamesMatch(entries[j].name, e.name)) {
        error = "entry " + name + " is given twice";
        return 1;
      }
    }
    stored.push_back(name);
  }

  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
  zip_t* za = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr) : nullptr;
  if (!za) {
    error = std::string("cannot start a ZIP: ") + zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    // The archive takes over the source only when it opens, so here it is still ours to free.
    if (buffer) zip_source_free(buffer);
    return 1;
  }
  zip_error_fini(&zerr);
  // zip_close and zip_discard drop the archive's reference to the buffer. This extra one keeps the
  // finished bytes readable, and each way out below must free it.
  zip_source_keep(buffer);
  bool ok = true;
  for (size_t i = 0; i < entries.size() && ok; ++i) {
    // libzip does not copy the data here, so entries must stay unchanged until zip_close has read
    // it.
    zip_source_t* src = zip_source_buffer(za, entries[i].data.data(), entries[i].data.size(), 0);
    zip_int64_t index = src ? zip_file_add(za, stored[i].c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // A source belongs to the archive only once it was added; after a failure it must be freed
      // here.
      if (src) zip_source_free(src);
      ok = false;
      break;
    }
    // A fixed time stamp keeps the output the same for the same input.
    ok = zip_set_file_compression(za, (zip_uint64_t)index, ZIP_CM_DEFLATE, 0) == 0 &&
         zip_file_set_dostime(za, (zip_uint64_t)index, 0, (0 << 9) | (1 << 5) | 1, 0) == 0;
  }
  if (!ok) {
    // The message is copied before zip_discard frees the archive that holds it.
    error = std::string("cannot add to the ZIP: ") + zip_strerror(za);
    zip_discard(za);
    zip_source_free(buffer);
    return 1;
  }
  if (entries.empty()) {
    // libzip writes nothing for an archive without entries; an empty ZIP is its end record.
    zip_discard(za);
    zip_source_free(buffer);
    std::string empty("PK\x05\x06", 4);
    // 4 signature bytes and 18 zeros make the 22-byte record, with every count and size at zero.
    empty.append(18, '\0');
    if (writeFileReplacing(utf8Path, empty) != 0) {
      error = "cannot write " + utf8Path;
      return 1;
    }
    return 0;
  }
  // The compression happens here. When it fails the archive stays open and has to be discarded.
  if (zip_close(za) != 0) {
    error = std::string("cannot write the ZIP: ") + zip_strerror(za);
    zip_discard(za);
    zip_source_free(buffer);
    return 1;
  }
  std::string bytes;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
    bytes.resize((size_t)st.size);
    zip_int64_t got = st.size ? zip_source_read(buffer, &bytes[0], st.size) : 0;
    zip_source_close(buffer);
    // A short read and the -1 of a failed one both differ from the size and count as failure.
    ok = got == (zip_int64_t)st.size;
  } else {
    ok = false;
  }
  zip_source_free(buffer);
  if (!ok) {
    error = "cannot read back the ZIP";
    return 1;
  }
  if (writeFileReplacing(utf8Path, bytes) != 0) {
    error = "cannot write " + utf8Path;
    return 1;
  }
  return 0;
}

static zip_t* openZip(const std::string& utf8Path) {
  int code = 0;
  return zip_open(utf8Path.c_str(), ZIP_RDONLY, &code);
}

int platZipList(const std::string& utf8Path, std::vector<std::string>& names, std::vector<uint64_t>* sizes) {
  names.clear();
  if (sizes) sizes->clear();
  zip_t* za = openZip(utf8Path);
  if (!za) return 1;
  zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    // The raw bytes are asked for so that engineName, not libzip, decides on the encoding.
    names.push_back(engineName(zip_get_name(za, (zip_uint64_t)i, ZIP_FL_ENC_RAW)));
    if (sizes) {
      zip_stat_t st;
      zip_stat_init(&st);
      // An unknown size is listed as 0, which keeps sizes in step with names.
      sizes->push_back(zip_stat_index(za, (zip_uint64_t)i, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) ? st.size : 0);
    }
  }
  // Nothing was changed, so the archive is dropped without the writing step of zip_close.
  zip_discard(za);
  return 0;
}

// Index of the first entry matching the name, -1 when none.
static zip_int64_t findEntry(zip_t* za, const std::string& nameCp932) {
  zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i)
    if (zipNamesMatch(engineName(zip_get_name(za, (zip_uint64_t)i, ZIP_FL_ENC_RAW)), nameCp932)) return i;
  return -1;
}

// The limit follows from the archive's own file name, whatever its case or folder:
// "data/ZL_SE1.zip" becomes "zl_se1.zip" and gets the sound limit. Names with no known prefix get
// the picture limit.
uint64_t platZipEntryLimit(const std::string& utf8Path) {
  size_t slash = utf8Path.find_last_of("/\\");
  std::string name = utf8Path.substr(slash == std::string::npos ? 0 : slash + 1);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
  if (name.compare(0, 5, "zl_se") == 0 || name.compare(0, 5, "zl_cv") == 0) return kPlatZipSoundLimit;
  if (name.compare(0, 7, "zl_anim") == 0) return kPlatZipMovieLimit;
  return kPlatZipPictureLimit;
}

// Returns 0 when the entry exists within the limit and, if out is given, was read whole; otherwise
// 1. Without out it only tests for the entry. isZip separates an archive that did not open from
// one that lacks the entry.
int zipArchiveRead(const std::string& utf8Path, const std::string& nameCp932, std::string* out, bool* isZip) {
  if (out) out->clear();
  zip_t* za = openZip(utf8Path);
  if (isZip) *isZip = za != nullptr;
  if (!za) return 1;
  zip_int64_t found = findEntry(za, nameCp932);
  // A directory entry is not a file.
  if (found >= 0) {
    const char* stored = zip_get_name(za, (zip_uint64_t)found, ZIP_FL_ENC_RAW);
    if (!stored || !*stored || stored[std::strlen(stored) - 1] == '/') found = -1;
  }
  int status = found >= 0 ? 0 : 1;
  uint64_t limit = platZipEntryLimit(utf8Path);
  zip_stat_t st;
  zip_stat_init(&st);
  // The size the directory claims is checked before anything is read ...
  if (found >= 0 && zip_stat_index(za, (zip_uint64_t)found, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
      st.size > limit)
    status = 1;
  if (status == 0 && out) {
    zip_file_t* f = zip_fopen_index(za, (zip_uint64_t)found, 0);
    status = 1;
    if (f) {
      // The claimed size has passed the limit check by now, so it bounds this reservation.
      if (st.valid & ZIP_STAT_SIZE) out->reserve((size_t)st.size);
      char buf[65536];
      zip_int64_t n;
      status = 0;
      // ... and the bytes that come out, which a damaged entry may not match.
      while ((n = zip_fread(f, buf, sizeof buf)) > 0) {
        // Tested before appending, so out never grows past the limit.
        if (out->size() + (uint64_t)n > limit) {
          status = 1;
          break;
        }
        out->append(buf, (size_t)n);
      }
      if (n < 0) status = 1;  // a damaged stream or a wrong checksum
      zip_fclose(f);
    }
    if (status != 0) {
      // A partly read entry is not handed out.
      out->clear();
      out->shrink_to_fit();
    }
  }
  zip_discard(za);
  return status;
}

int platZipRead(const std::string& utf8Path, const std::string& nameCp932, std::string& out) {
  return zipArchiveRead(utf8Path, nameCp932, &out, nullptr);
}
