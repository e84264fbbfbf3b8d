// Field rules of parameters and definition lines.
#include <gtest/gtest.h>

#include "base/field_rules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

TEST(FieldRules, FieldsAndTheEndMarker) {
  // Fields count from 0. The columns field and orEnd differ where the list has ended: fieldText()
  // returns an empty text both for an empty field and for a missing one, and fieldTextOrEnd()
  // tells them apart.
  struct Case { const char* text; int n; const char* field; const char* orEnd; int number; };
  const Case cases[] = {
      {"A,B:C", 1, "B", "B", 0},        // ":" separates like ","
      {"A,B:C", 2, "C", "C", 0},
      {"A,B:C", 0, "A", "A", 0},
      {" A, B", 1, " B", " B", 0},      // only the blanks at the very start go
      {" 1, 12", 1, " 12", " 12", 12},  // numberOf skips the field's own leading blanks
      {"A,B,", 2, "", "_EOL_", 0},      // a final separator opens no field
      {"A,B,", 3, "", "_EOL_", 0},
      {"A,,B", 1, "", "", 0},           // an empty field inside the list
      {"A,,B", 2, "B", "B", 0},
      {"", 0, "", "_EOL_", 0},
      {"   ", 0, "", "", 0},            // blanks only: empty, not the end
      {"   ", 3, "", "", 0},
      {"5", 0, "5", "5", 5},
      {"5", 1, "", "_EOL_", 0},
      {"x,-$10", 1, "-$10", "-$10", -16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fieldText(c.text, c.n), c.field) << '"' << c.text << "\" field " << c.n;
    EXPECT_EQ(fieldTextOrEnd(c.text, c.n), c.orEnd) << '"' << c.text << "\" field " << c.n;
    EXPECT_EQ(fieldNumber(c.text, c.n), c.number) << '"' << c.text << "\" field " << c.n;
  }
}

TEST(FieldRules, Numbers) {
  struct Case { const char* text; int value; };
  // The minus sign goes before the "$", so "-$10" is -16 while "$-5" is 0. Reading stops at the
  // first character that is no digit: "0x10" gives 0. The large number is 2^32 + 1 and wraps to 1.
  const Case cases[] = {
      {"$FF", 255}, {"$ff", 255}, {"-$10", -16}, {"12AB", 12}, {"+5", 0}, {"AB", 0}, {"$-5", 0},
      {"", 0},      {"  42", 42}, {"-7", -7},    {"-", 0},     {"$", 0},  {"0x10", 0},
      {"4294967297", 1},  // no overflow test: the value wraps
  };
  for (const Case& c : cases) EXPECT_EQ(numberOf(c.text), c.value) << '"' << c.text << '"';
}

TEST(FieldRules, CountsBlanksAndComments) {
  EXPECT_EQ(fieldCount(""), 0);
  // Blanks alone count as no field, although fieldTextOrEnd() returns an empty text and not the
  // end marker for them.
  EXPECT_EQ(fieldCount("  "), 0);
  EXPECT_EQ(fieldCount("A"), 1);
  EXPECT_EQ(fieldCount("A,,B"), 3);
  EXPECT_EQ(fieldCount("A,B,"), 2);
  EXPECT_EQ(withoutBlanks(" a \tb "), "ab");
  EXPECT_EQ(trimBlanks(" \ta b\t "), "a b");
  EXPECT_EQ(withoutComment("BG a ;; note"), "BG a ");
  // The marker that comes first cuts the line, and the blank in front of it stays.
  EXPECT_EQ(withoutComment("BG a // note ;; more"), "BG a ");
  // A single ";" or "/" starts no comment.
  EXPECT_EQ(withoutComment("a;b/c"), "a;b/c");
}

TEST(FieldRules, DiskCasePathSpellsComponentsAsStored) {
  // An array and not a pointer to the literal, since mkdtemp() writes the final name over the six
  // X.
  char dir[] = "/tmp/zolt_case_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string base = dir;
  ASSERT_EQ(mkdir((base + "/SubDir").c_str(), 0700), 0);
  FILE* f = std::fopen((base + "/SubDir/File.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // Found paths come back with backslashes whichever separator went in, so the expected base is
  // converted too.
  std::string windows = base;
  for (char& c : windows)
    if (c == '/') c = '\\';
  EXPECT_EQ(diskCasePath(base + "/subdir/FILE.TXT"), windows + "\\SubDir\\File.txt");
  EXPECT_EQ(diskCasePath(base + "\\SUBDIR\\"), windows + "\\SubDir\\");
  // The missing last component leaves the whole path as given, even the "subdir" that could have
  // been corrected.
  EXPECT_EQ(diskCasePath(base + "/subdir/missing.txt"), base + "/subdir/missing.txt");  // unchanged
  EXPECT_EQ(diskCasePath(std::string("c:")), "C:");
  EXPECT_EQ(diskCasePath(""), "");
  // rmdir() removes empty folders only, so the cleaning goes from the inside out.
  std::remove((base + "/SubDir/File.txt").c_str());
  rmdir((base + "/SubDir").c_str());
  rmdir(dir);
}
