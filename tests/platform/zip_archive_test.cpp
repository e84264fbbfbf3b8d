// ZIP archives of the platform: written deflated, read back by name without regard to Latin
// case, Japanese names kept, stored entries and names in the old CP932 spelling read too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/platform.h"

namespace {

// A directory of its own for each test, removed with its contents when the test's scope ends.
// mkdtemp writes the chosen name over the X's, so t has to be a writable array and not a pointer
// to a literal.
struct TempDir {
  std::string path;
  TempDir() {
    char t[] = "/tmp/zolt_zip_XXXXXX";
    path = mkdtemp(t) ? t : "";
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

uint32_t crc32(const std::string& s) {
  uint32_t c = 0xFFFFFFFF;
  for (unsigned char b : s) {
    c ^= b;
    // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is mixed
    // in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
  }
  return ~c;
}

// ZIP fields are little-endian: 0x0102 is appended as 02 01. Bits above the sixteenth are dropped,
// so add32 splits its value first.
void add16(std::string& s, uint32_t v) { s += (char)(v & 0xFF); s += (char)(v >> 8); }
void add32(std::string& s, uint32_t v) { add16(s, v & 0xFFFF); add16(s, v >> 16); }

// A ZIP of stored entries whose names are written as given, without the UTF-8 flag, as older
// Japanese tools did.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // One pass builds both halves: zip takes the local headers with their data, central the
  // directory that must follow them.
  std::string zip, central;
  for (const auto& [name, data] : entries) {
    // Where this entry's local header starts. It is taken before anything is appended, because the
    // directory entry below must point back to it.
    uint32_t at = (uint32_t)zip.size();
    // Signature, version, flags, method, time and date. Flags of 0 leave the UTF-8 bit clear,
    // method 0 means stored, and the date 0x21 is 1 January 1980. Being stored, an entry has the
    // same compressed and uncompressed size.
    add32(zip, 0x04034b50); add16(zip, 10); add16(zip, 0); add16(zip, 0); add16(zip, 0); add16(zip, 0x21);
    add32(zip, crc32(data)); add32(zip, (uint32_t)data.size()); add32(zip, (uint32_t)data.size());
    add16(zip, (uint32_t)name.size()); add16(zip, 0);
    zip += name + data;
    add32(central, 0x02014b50); add16(central, 20); add16(central, 10); add16(central, 0); add16(central, 0);
    add16(central, 0); add16(central, 0x21); add32(central, crc32(data)); add32(central, (uint32_t)data.size());
    add32(central, (uint32_t)data.size()); add16(central, (uint32_t)name.size()); add16(central, 0);
    add16(central, 0); add16(central, 0); add16(central, 0); add32(central, 0); add32(central, at);
    central += name;
  }
  uint32_t centralAt = (uint32_t)zip.size();
  zip += central;
  add32(zip, 0x06054b50); add16(zip, 0); add16(zip, 0); add16(zip, (uint32_t)entries.size());
  add16(zip, (uint32_t)entries.size()); add32(zip, (uint32_t)central.size()); add32(zip, centralAt); add16(zip, 0);
  return zip;
}

// The literal is split before 01 because a hex escape takes in every hex digit after it: "\x5e01"
// would be a single escape.
const std::string kSonata = "\x83\x5c\x83\x69\x83\x5e" "01.ogg";  // ソナタ01.ogg: 0x5C is a second byte

}  // namespace

TEST(ZipArchive, RoundTripWithCaseIgnoredAndJapaneseNames) {
  TempDir dir;
  std::string path = dir.path + "/zl_cv.zlt";
  std::string big(200000, 'a');
  // Breaks the run of one letter at every seventh byte with a value that wraps at 256, yet leaves
  // the data regular enough to shrink well below half.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = (char)i;
  std::vector<PlatZipInput> entries = {{"Voice01.ogg", "first"}, {kSonata, big}, {"sub\\SE01.ogg", "se"}, {"empty", ""}};
  std::string error;
  ASSERT_EQ(platZipWrite(path, entries, error), 0) << error;

  std::vector<std::string> names;
  std::vector<uint64_t> sizes;
  ASSERT_EQ(platZipList(path, names, &sizes), 0);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "Voice01.ogg");
  EXPECT_EQ(names[1], kSonata);
  EXPECT_EQ(names[2], "sub/SE01.ogg");
  EXPECT_EQ(sizes[1], big.size());

  struct Case { std::string ask; std::string want; };
  const Case cases[] = {
      {"VOICE01.OGG", "first"}, {"voice01.ogg", "first"}, {kSonata, big},
      {"\x83\x5c\x83\x69\x83\x5e" "01.OGG", big}, {"SUB\\se01.ogg", "se"}, {"sub/se01.OGG", "se"}, {"EMPTY", ""},
  };
  for (const Case& c : cases) {
    // Starts out filled, so that the empty entry passes only if the read replaces the old
    // contents.
    std::string out = "junk";
    EXPECT_EQ(platZipRead(path, c.ask, out), 0) << c.ask;
    EXPECT_EQ(out, c.want) << c.ask;
  }
  std::string out;
  // The second byte of ソ is 0x5C; taken as a separator the name would match "/" spellings.
  EXPECT_EQ(platZipRead(path, "\x83/\x83\x69\x83\x5e" "01.ogg", out), 1);
  EXPECT_EQ(platZipRead(path, "Voice02.ogg", out), 1);
  // Stored as it is, the big entry alone would take 200000 bytes, twice this bound.
  EXPECT_LT(std::filesystem::file_size(path), big.size() / 2) << "entries are deflated";
}

TEST(ZipArchive, StoredEntriesAndOldShiftJisNames) {
  TempDir dir;
  std::string path = dir.path + "/old.zip";
  // The unnamed stream is closed at the end of the statement, so the whole archive is written
  // before it is listed.
  std::ofstream(path, std::ios::binary) << storedZip({{kSonata, "stored"}, {"Abc.png", "png"}});
  std::vector<std::string> names;
  ASSERT_EQ(platZipList(path, names, nullptr), 0);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], kSonata);
  std::string out;
  EXPECT_EQ(platZipRead(path, "\x83\x5c\x83\x69\x83\x5e" "01.OGG", out), 0);
  EXPECT_EQ(out, "stored");
  EXPECT_EQ(platZipRead(path, "ABC.PNG", out), 0);
  EXPECT_EQ(out, "png");
}

TEST(ZipArchive, BadInputFailsCleanly) {
  TempDir dir;
  std::string path = dir.path + "/bad.zip";
  std::string error, out;
  std::vector<std::string> names;
  EXPECT_EQ(platZipList(dir.path + "/missing.zip", names, nullptr), 1);
  // Opens with the signature of a local header but has no central directory or end record to find
  // entries by.
  std::ofstream(path, std::ios::binary) << "PK\x03\x04 not really a zip";
  EXPECT_EQ(platZipList(path, names, nullptr), 1);
  EXPECT_EQ(platZipRead(path, "x", out), 1);

  // A damaged checksum fails the read instead of handing out wrong bytes.
  std::string zip = storedZip({{"a.txt", "hello"}});
  zip[14] ^= 1;  // the local header's CRC
  // The CRC follows the 4-byte signature and six 16-bit fields here, 16 bytes in; the local header
  // has five such fields, hence 14 above. Both copies get the same flipped bit and still agree, so
  // only a check against the data itself can notice.
  zip[zip.find("PK\x01\x02") + 16] ^= 1;
  std::ofstream(path, std::ios::binary) << zip;
  EXPECT_EQ(platZipRead(path, "a.txt", out), 1);
  EXPECT_TRUE(out.empty());

  // A lookup that ignores case could not tell these two entries apart, so the write has to refuse
  // them.
  EXPECT_EQ(platZipWrite(path, {{"a", "1"}, {"A", "2"}}, error), 1) << "names equal without case";
  EXPECT_EQ(platZipWrite(path, {{"", "1"}}, error), 1);
  EXPECT_EQ(platZipWrite(dir.path + "/no/such/folder.zip", {{"a", "1"}}, error), 1);

  // Replaces the damaged archive at the same path. An archive without entries is valid and lists
  // as empty with 0, unlike a missing file, which gives 1.
  ASSERT_EQ(platZipWrite(path, {}, error), 0) << error;
  EXPECT_EQ(platZipList(path, names, nullptr), 0);
  EXPECT_TRUE(names.empty());
}

TEST(ZipArchive, EntriesOverTheLimitOfTheirKindReadAsAbsent) {
  // No archive has been created yet: the limit comes from the path alone, with or without a
  // folder, in either case and with digits after the kind.
  EXPECT_EQ(platZipEntryLimit("game/zl_se2.zlt"), kPlatZipSoundLimit);
  EXPECT_EQ(platZipEntryLimit("game/ZL_CV10.ZLT"), kPlatZipSoundLimit);
  EXPECT_EQ(platZipEntryLimit("game/zl_pg.zlt"), kPlatZipPictureLimit);
  EXPECT_EQ(platZipEntryLimit("zl_jpg.zlt"), kPlatZipPictureLimit);
  EXPECT_EQ(platZipEntryLimit("game/zl_anim.zlt"), kPlatZipMovieLimit);
  TempDir dir;
  // One byte over the sound limit. The same entries go into both archives, so only the archive's
  // name can make the reads below differ.
  std::string big(kPlatZipSoundLimit + 1, 'a');
  std::string error;
  for (const char* name : {"zl_cv.zlt", "zl_pg.zlt"})
    ASSERT_EQ(platZipWrite(dir.path + "/" + name, {{"BIG.ogg", big}, {"ok.ogg", "small"}}, error), 0) << error;
  std::string out;
  EXPECT_EQ(platZipRead(dir.path + "/zl_cv.zlt", "BIG.ogg", out), 1) << "a voice of over 16 MiB";
  EXPECT_TRUE(out.empty());
  // An entry that is too large is refused by itself; its neighbour in the same archive still
  // reads.
  EXPECT_EQ(platZipRead(dir.path + "/zl_cv.zlt", "ok.ogg", out), 0);
  EXPECT_EQ(out, "small");
  EXPECT_EQ(platZipRead(dir.path + "/zl_pg.zlt", "BIG.ogg", out), 0) << "a picture may be larger";
  EXPECT_EQ(out.size(), big.size());
}
