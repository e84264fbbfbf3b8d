// The engine archive container: what the writer makes, the reader gives back; damaged
// headers and tables fail with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "archive/archive_format.h"
#include "base/text_case.h"

namespace {

// Fields are set by name, so the order of members in ArchiveInput does not matter here. An
// entryKind of 0 counts as a script in the addition archive, so addition cases with pictures,
// sound or movies must pass their kind.
ArchiveInput input(const std::string& name, const std::string& data, int entryKind = 0, int lineBase = 0) {
  ArchiveInput in;
  in.name = name;
  in.data = data;
  in.entryKind = entryKind;
  in.lineBase = lineBase;
  return in;
}

// Overwrites four bytes in place, lowest byte first: 100000 (0x000186A0) becomes A0 86 01 00. The
// string must already hold at + 4 bytes, since nothing is appended.
void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = (char)(v >> (8 * i));
}

}  // namespace

// Writes each case with writeArchive, reads the table back and compares every entry with its
// input. The inputs take in empty data, a negative line base, data longer than 65535 bytes, one
// name under two entry kinds, and an archive with no entries.
TEST(ArchiveFormat, EveryKindRoundTrips) {
  struct Case {
    int kind;
    std::vector<ArchiveInput> inputs;
    const char* header;  // the four bytes the engine checks
    // Bytes of a table entry that follow the name field. The name field is therefore entrySize -
    // trailer bytes wide.
    int trailer;
  };
  const std::string nana = "\x83\x69\x83\x69";  // ナナ: second bytes look like "i"
  const Case cases[] = {
      {ARCHIVE_SCRIPT, {input("_start", "abc", 0, 0), input("scene1", "", 0, 12), input("menu", "xy", 0, -1)}, "ZLN0", 13},
      {ARCHIVE_GRAPHICS, {input("bg01", std::string(300, 'p')), input(nana, "q")}, "ZLN1", 8},
      {ARCHIVE_ADDITION,
       {input("scene1", "s", ENTRY_SCRIPT, 40), input("scene1", "pic", ENTRY_PICTURE), input("v01", "OggS", ENTRY_OGG),
        input("op", "mpg", ENTRY_MOVIE)},
       "ZLN2", 13},
      {ARCHIVE_MUSIC, {input("M01", "wady"), input("M02", "wady2")}, "ZLN3", 8},
      {ARCHIVE_OGG_MUSIC, {input("BGM01", "OggS...")}, "ZLN4", 8},
      {ARCHIVE_MOVIE, {input("OPENING", std::string(70000, 'm'))}, "ZLN5", 8},
      {ARCHIVE_GRAPHICS, {}, "ZLN1", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(archiveKindName(c.kind));
    std::string bytes, error;
    // An ASSERT, because everything below reads the bytes this call makes.
    ASSERT_EQ(writeArchive(c.kind, c.inputs, bytes, error), 0) << error;
    EXPECT_EQ(bytes.substr(0, 4), c.header);
    EXPECT_EQ(archiveKindFromHeader(bytes), c.kind);
    ArchiveTable table;
    ASSERT_EQ(readArchiveTable(bytes, c.kind, table, error), 0) << error;
    // The loop below indexes both lists with i, so a different count has to stop the test here.
    ASSERT_EQ(table.entries.size(), c.inputs.size());
    // Entries are sized in steps of four bytes. With a 13-byte trailer and 16 or more bytes for
    // the name, the smallest entry is 32; with an 8-byte trailer it is 24.
    EXPECT_EQ(table.entrySize % 4, 0);
    for (size_t i = 0; i < c.inputs.size(); ++i) {
      const ArchiveEntry& e = table.entries[i];
      // Names are stored folded, so "bg01" comes back as "BG01", while the two-byte name comes
      // back unchanged.
      EXPECT_EQ(e.name, upperCaseText(c.inputs[i].name));
      // Offsets count from the start of the archive, not from the end of the table. An entry of
      // size 0 still needs an offset inside the file, or substr throws.
      EXPECT_EQ(bytes.substr(e.offset, e.size), c.inputs[i].data);
      if (c.kind == ARCHIVE_ADDITION) {
        EXPECT_EQ(e.entryKind, c.inputs[i].entryKind);
      }
      // A line base is kept for scripts alone: the addition's "scene1" script gives 40 back, and
      // the picture of the same name gives 0.
      bool script = c.kind == ARCHIVE_SCRIPT || (c.kind == ARCHIVE_ADDITION && c.inputs[i].entryKind == 0);
      EXPECT_EQ(e.lineBase, script ? c.inputs[i].lineBase : 0);
      // The trailer sits at the end of the entry, whatever the name field's width.
      size_t end = kArchiveHeaderSize + (i + 1) * table.entrySize;
      // Compares just the lowest byte of the stored offset, which is enough to show that the last
      // four bytes of the entry hold it. The cast stops a signed char from turning negative.
      EXPECT_EQ((uint8_t)bytes[end - 4], e.offset & 0xFF);
    }
    // Holds for short names and for the archive without entries too: the name field never shrinks
    // below 16 bytes.
    EXPECT_GE(table.entrySize - c.trailer, 16);
  }
}

TEST(ArchiveFormat, NamesFoldOnlyLatinLetters) {
  // ナ is 0x83 0x69; upper-casing its second byte would give 0x83 0x49 (オ).
  EXPECT_EQ(upperCaseText("\x83\x69\x83\x69"), "\x83\x69\x83\x69");
  // The literal is split before "a01" because a hex escape takes every hex digit that follows, so
  // \x5ea01 would be read as one number. The 0x5C and 0x5E second bytes must pass through, and
  // folding must pick up again at the "a".
  EXPECT_EQ(upperCaseText("\x83\x5c\x83\x69\x83\x5e" "a01"), "\x83\x5c\x83\x69\x83\x5e" "A01");  // ソナタa01
  // The x after the two-byte character is folded, so the scan steps over both of its bytes and no
  // further.
  EXPECT_EQ(upperCaseText("bg_\x8a\x47x"), "BG_\x8a\x47X");
  EXPECT_EQ(upperCaseText("\xb1z"), "\xb1Z");  // half-width katakana is one byte
  EXPECT_TRUE(sameTextIgnoringCase("Bg01", "bG01"));
  // Comparing byte by byte without case would call these equal, as 0x69 and 0x49 are "i" and "I".
  EXPECT_FALSE(sameTextIgnoringCase("\x83\x69", "\x83\x49"));

  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_GRAPHICS, {input("bg01", "a"), input("Bg02", "b"), input("BG01x", "c")}, bytes, error), 0);
  ArchiveTable table;
  ASSERT_EQ(readArchiveTable(bytes, ARCHIVE_GRAPHICS, table, error), 0);
  // The index follows the order in which the inputs were written.
  EXPECT_EQ(findArchiveEntry(table, "bG02"), 1);
  // A lookup needs the whole name; "BG0" begins all three names and still finds nothing.
  EXPECT_EQ(findArchiveEntry(table, "BG0"), -1);
}

// In an addition the kind is part of the key: a name that exists under another kind is a miss, not
// a fallback.
TEST(ArchiveFormat, AdditionLookupsAskForTheEntryKind) {
  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_ADDITION, {input("X", "pic", ENTRY_PICTURE), input("Y", "s", ENTRY_SCRIPT)}, bytes, error), 0);
  ArchiveTable table;
  ASSERT_EQ(readArchiveTable(bytes, ARCHIVE_ADDITION, table, error), 0);
  EXPECT_EQ(findArchiveEntry(table, "x", ENTRY_SCRIPT), -1);
  EXPECT_EQ(findArchiveEntry(table, "x", ENTRY_PICTURE), 0);
  EXPECT_EQ(findArchiveEntry(table, "y", ENTRY_PICTURE), -1);
}

// Each input here would leave an entry that a lookup cannot reach or tell apart. A name ends at
// its first zero byte, so "a\0b" would read back as "a", and "main" and "MAIN" both fold to
// "MAIN". In an addition two entries clash when name and kind both match; the round trip above
// stores "scene1" twice under different kinds.
TEST(ArchiveFormat, WriterRejectsWhatCouldNotBeFound) {
  struct Case {
    const char* what;
    int kind;
    std::vector<ArchiveInput> inputs;
  };
  const Case cases[] = {
      {"empty name", ARCHIVE_GRAPHICS, {input("", "a")}},
      {"zero byte in a name", ARCHIVE_GRAPHICS, {input(std::string("a\0b", 3), "a")}},
      {"same name in another case", ARCHIVE_SCRIPT, {input("main", "a"), input("MAIN", "b")}},
      {"same name and kind in an addition", ARCHIVE_ADDITION, {input("a", "1", 1), input("A", "2", 1)}},
      {"unknown entry kind", ARCHIVE_ADDITION, {input("a", "1", 5)}},
      {"name too long for the table", ARCHIVE_MUSIC, {input(std::string(70000, 'n'), "1")}},
  };
  for (const Case& c : cases) {
    // A fresh error string for each case, so a message found below comes from this call.
    std::string bytes, error;
    EXPECT_EQ(writeArchive(c.kind, c.inputs, bytes, error), 1) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(ArchiveFormat, DamagedArchivesFailWithAMessage) {
  std::string good, error;
  ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, {input("a", "1111"), input("b", "2222")}, good, error), 0);
  ArchiveTable table;
  // The undamaged archive must read first; otherwise the failures below would not prove that the
  // changes cause them.
  ASSERT_EQ(readArchiveTable(good, ARCHIVE_SCRIPT, table, error), 0);

  struct Case {
    const char* what;
    int kind;
    std::string bytes;
    const char* message;  // a part of the error
  };
  // Changes a copy, so each case differs from the good archive by its own damage alone.
  auto with = [&](auto change) {
    std::string b = good;
    change(b);
    return b;
  };
  // An entry size of 13 equals the script trailer and leaves zero bytes for the name. The music
  // and movie rows show that the length and table checks also hold for kinds whose header is not
  // compared.
  const Case cases[] = {
      {"empty file", ARCHIVE_SCRIPT, "", "too short"},
      {"half a header", ARCHIVE_MUSIC, good.substr(0, 10), "too short"},
      {"wrong magic", ARCHIVE_SCRIPT, with([](std::string& b) { b[0] = 'X'; }), "not a script archive"},
      {"script without N", ARCHIVE_SCRIPT, with([](std::string& b) { b[2] = 'C'; }), "not a script archive"},
      {"script read as graphics", ARCHIVE_GRAPHICS, good, "not a graphics archive"},
      {"script read as addition", ARCHIVE_ADDITION, good, "not an addition archive"},
      {"entry size without room for a name", ARCHIVE_SCRIPT, with([](std::string& b) { b[4] = 13; b[5] = 0; }), "no room"},
      {"table past the end", ARCHIVE_SCRIPT, with([](std::string& b) { b[6] = (char)0xFF; }), "past the end"},
      {"huge table", ARCHIVE_MOVIE, with([](std::string& b) { b[4] = b[5] = b[6] = b[7] = (char)0xFF; }), "past the end"},
  };
  for (const Case& c : cases) {
    std::string message;
    ArchiveTable t;
    EXPECT_EQ(readArchiveTable(c.bytes, c.kind, t, message), 1) << c.what;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
  }
  // Music, Ogg music and movie archives are taken without a header check, as the engine does.
  EXPECT_EQ(readArchiveTable(with([](std::string& b) { b[0] = b[1] = b[3] = '?'; }), ARCHIVE_MUSIC, table, error), 0);
}

TEST(ArchiveFormat, ABadEntryIsLeftOutAndTheRestIsServed) {
  std::string good, error;
  ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, {input("a", "1111"), input("b", "2222")}, good, error), 0);
  ArchiveTable table;
  ASSERT_EQ(readArchiveTable(good, ARCHIVE_SCRIPT, table, error), 0);
  const int entrySize = table.entrySize;
  // Starts of the two table entries. Counted back from an entry's end, the offset takes the last
  // four bytes and the size the four before them.
  const size_t e0 = kArchiveHeaderSize, e1 = kArchiveHeaderSize + entrySize;
  auto with = [&](auto change) {
    std::string b = good;
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int bad;              // the entry left out
    const char* message;  // a part of its problem line
  };
  // The size 0xFFFFFFFF needs a sum wider than 32 bits: added to the offset it would wrap to
  // offset - 1 and seem to fit. The unterminated name fills all entrySize - 13 name bytes, leaving
  // no zero. Cutting one byte off the file harms just b, whose data comes last.
  const Case cases[] = {
      {"offset past the end", with([&](std::string& b) { put32(b, e1 + entrySize - 4, 100000); }), 1, "past the end"},
      {"size past the end", with([&](std::string& b) { put32(b, e1 + entrySize - 8, 0xFFFFFFFF); }), 1, "past the end"},
      {"unterminated name", with([&](std::string& b) { for (int i = 0; i < entrySize - 13; ++i) b[e0 + i] = 'N'; }), 0, "not terminated"},
      {"empty name", with([&](std::string& b) { b[e1] = 0; }), 1, "empty name"},
      {"truncated data", good.substr(0, good.size() - 1), 1, "past the end"},
  };
  for (const Case& c : cases) {
    ArchiveTable t;
    // One bad entry does not fail the read; the call returns 0 and reports the entry in problems.
    ASSERT_EQ(readArchiveTable(c.bytes, ARCHIVE_SCRIPT, t, error), 0) << c.what << ": " << error;
    // The bad entry keeps its place in the list with served false, so the index of the other one
    // does not shift.
    ASSERT_EQ(t.entries.size(), 2u) << c.what;
    EXPECT_FALSE(t.entries[c.bad].served) << c.what;
    EXPECT_TRUE(t.entries[1 - c.bad].served) << c.what;
    const char* other = c.bad == 0 ? "b" : "a";
    EXPECT_EQ(findArchiveEntry(t, other), 1 - c.bad) << c.what;
    // When a is the bad entry its name has been overwritten, so a miss on "a" would say nothing
    // about served.
    if (c.bad == 1) {
      EXPECT_EQ(findArchiveEntry(t, "b"), -1) << c.what;
    }
    ASSERT_EQ(t.problems.size(), 1u) << c.what;
    EXPECT_NE(t.problems[0].find(c.message), std::string::npos) << c.what << ": " << t.problems[0];
  }
}

TEST(ArchiveFormat, EntriesThatShareOrOverlapTheirDataAreServed) {
  std::string good, error;
  ASSERT_EQ(writeArchive(ARCHIVE_GRAPHICS, {input("a", "1111"), input("b", "2222")}, good, error), 0);
  ArchiveTable table;
  ASSERT_EQ(readArchiveTable(good, ARCHIVE_GRAPHICS, table, error), 0);
  const int entrySize = table.entrySize;
  const size_t e1 = kArchiveHeaderSize + entrySize;
  // First byte after a table of two entries.
  const uint32_t dataStart = (uint32_t)(kArchiveHeaderSize + 2 * entrySize);
  struct Case {
    const char* what;
    uint32_t offset1, size1;  // entry b's new place
  };
  // Bounds are the one demand on an entry's place. The last row ends exactly at the file size,
  // which still counts as inside.
  const Case cases[] = {
      {"two names for one block", dataStart, 4},
      {"overlapping entries", dataStart + 2, 4},
      {"an entry inside the table", 0, 4},
      {"an entry over all of the file", 0, (uint32_t)good.size()},
  };
  for (const Case& c : cases) {
    std::string b = good;
    put32(b, e1 + entrySize - 4, c.offset1);
    put32(b, e1 + entrySize - 8, c.size1);
    ArchiveTable t;
    ASSERT_EQ(readArchiveTable(b, ARCHIVE_GRAPHICS, t, error), 0) << c.what << ": " << error;
    EXPECT_TRUE(t.problems.empty()) << c.what;
    EXPECT_EQ(findArchiveEntry(t, "a"), 0) << c.what;
    ASSERT_EQ(findArchiveEntry(t, "b"), 1) << c.what;
    // The stored offset and size come back as they are, neither moved nor trimmed.
    EXPECT_EQ(t.entries[1].offset, c.offset1);
    EXPECT_EQ(t.entries[1].size, c.size1);
  }
}

TEST(ArchiveFormat, FileReaderReadsTheTableAndOneEntry) {
  // mkdtemp writes the real name over the X letters, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/zolt_archive_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/zl_gra.zlt";
  std::string bytes, error, data;
  ASSERT_EQ(writeArchive(ARCHIVE_GRAPHICS, {input("a", "first"), input("b", "second")}, bytes, error), 0);
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the next read.
  std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() - 1);  // the last entry is cut
  ArchiveTable table;
  ASSERT_EQ(readArchiveTableFile(path, ARCHIVE_GRAPHICS, table, error), 0) << error;
  EXPECT_TRUE(table.entries[0].served);
  EXPECT_FALSE(table.entries[1].served) << "the cut entry is left out";
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_EQ(readArchiveTableFile(path, ARCHIVE_GRAPHICS, table, error), 0) << error;
  ASSERT_EQ(readArchiveEntryFile(path, table.entries[1], data, error), 0) << error;
  EXPECT_EQ(data, "second");
  // The entry reader checks the range against the file itself: a size of 1000 in a changed copy
  // fails although the table was good.
  ArchiveEntry outside = table.entries[1];
  outside.size = 1000;
  EXPECT_EQ(readArchiveEntryFile(path, outside, data, error), 1);
  EXPECT_EQ(readArchiveTableFile(std::string(dir) + "/missing.zlt", ARCHIVE_GRAPHICS, table, error), 1);
  std::filesystem::remove_all(dir);
}
