// Opening the archive set and finding resources in their lookup order, over small game folders
// made at test time: engine archives from the kit's writer, platform archives as ZIPs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/archives.h"
#include "archive/resource_lookup.h"
#include "base/script_slots.h"
#include "base/set_definitions.h"
#include "graphics/image_cache.h"
#include "picture_encoder.h"
#include "script_compiler.h"
#include "platform/platform.h"
#include "script/script_loading.h"
#include "sound/channels.h"
#include "support/test_support.h"

namespace {

// A game folder of its own, the archives closed and the temporary folder gone afterwards.
struct LookupTest : testing::Test {
  // As a member it is destroyed after TearDown has run, so the archives are closed before their
  // files disappear.
  TempDir game;
  void SetUp() override { platSetGameFolder(game.path); }
  // The open archives, the set lists, the two last-temp names and the game folder are shared by
  // the whole process; whatever stayed behind would change the lookups of the next test. The game
  // folder goes back to "." because the one in use is about to be deleted.
  void TearDown() override {
    closeArchives();
    resetSetDefinitions();
    lastMovieTemp.clear();
    lastAdditionTemp.clear();
    platRemoveTempFolder();
    platSetGameFolder(".");
  }

  std::string path(const std::string& name) const { return game.file(name); }

  // ASSERT_EQ leaves just this helper, so after a failed write the calling test still goes on with
  // the failure recorded. The tests call openArchives() after adding an archive, which makes the
  // new file take part in the lookups.
  void archive(const std::string& file, int kind, const std::vector<ArchiveInput>& inputs) {
    std::string bytes, error;
    ASSERT_EQ(writeArchive(kind, inputs, bytes, error), 0) << error;
    writeFile(path(file), bytes);
  }
};

// The entry kind matters for addition archives, which mix pictures, scripts, Ogg audio and movies;
// the other archives here are written with the default 0.
ArchiveInput input(const std::string& name, const std::string& data, int entryKind = 0, int lineBase = 0) {
  ArchiveInput in;
  in.name = name;
  in.data = data;
  in.entryKind = entryKind;
  in.lineBase = lineBase;
  return in;
}

// Pictures tell their source by their width.
std::string enginePicture(int width) {
  // One row of width pixels at four bytes each, so enginePicture(3) encodes 12 bytes of 0x80. The
  // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  std::vector<uint8_t> pixels((size_t)width * 4, 0x80), out;
  EXPECT_EQ(encodePicture(pixels.data(), width, 1, &out), 0);
  return std::string(out.begin(), out.end());
}

// The platform saves a PNG to a file, so the bytes take a detour through a temporary folder. They
// are read into the result before dir is destroyed.
std::string pngPicture(int width) {
  TempDir dir;
  int picture = platPictureCreate(width, 1);
  EXPECT_EQ(platPictureSavePng(picture, dir.file("p.png")), 0);
  platPictureFree(picture);
  return readFile(dir.file("p.png"));
}

// Width of the picture (freed here), 0 when there is none.
int widthOf(int picture) {
  int width = 0, height = 0;
  // This return comes before the free, so a failed readPicture() can be passed straight in and
  // nothing is released for it.
  if (platPictureSize(picture, &width, &height) != 0) return 0;
  platPictureFree(picture);
  return width;
}

// Gives a source in a form tests can compare: "zl_scr.zlt#1" is the second entry of that archive,
// as the index counts from 0. Without an archive the source is a loose file and its path stands
// alone.
std::string sourceOf(const ResourceSource& source) {
  if (!source.archive) return source.path;
  return source.archive->fileName + "#" + std::to_string(source.index);
}

std::string scriptSource(const std::string& name) {
  ResourceSource source;
  return findScript(name, source) == 0 ? sourceOf(source) : "none";
}

TEST_F(LookupTest, OnlyTheScriptArchiveIsNeeded) {
  // Result 1 stands for the missing script archive. Below, the same call gives 0 with zl_scr.zlt
  // as the sole file, so the absence of the other archives is no error.
  EXPECT_EQ(openArchives(), 1) << "no zl_scr.zlt";
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(scriptSource("_START"), "zl_scr.zlt#0");
  EXPECT_EQ(readPicture("BG01"), -1);
  EXPECT_FALSE(pictureExists("BG01"));
  // The first folder carries no number and the later ones are numbered from 2: index 1 is
  // "zl_se2\", index 9 is "zl_cv10\".
  EXPECT_EQ(gArchives.pictureFolders[0], "zl_pg\\");
  EXPECT_EQ(gArchives.seFolders[1], "zl_se2\\");
  EXPECT_EQ(gArchives.voiceFolders[9], "zl_cv10\\");
}

TEST_F(LookupTest, PicturesComeFromAdditionsThenLooseFoldersThenTheHighestGraphicsArchive) {
  // Every step adds a source that should outrank those before it and gives BG01 a new width, so
  // the width names the winner. The earlier sources stay in place, which makes each result a
  // matter of rank and not of absence.
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  archive("zl_gra.zlt", ARCHIVE_GRAPHICS, {input("bg01", enginePicture(1)), input("bg02", enginePicture(1))});
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(widthOf(readPicture("BG01")), 1);

  archive("zl_gra2.zlt", ARCHIVE_GRAPHICS, {input("BG01", enginePicture(2))});
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(widthOf(readPicture("BG01")), 2) << "the second graphics archive wins over the first";
  // BG02 is in the first archive alone, so a name the higher archive lacks must fall through to
  // the lower one.
  EXPECT_EQ(widthOf(readPicture("BG02")), 1);

  // A loose folder counts only while its mark archive exists.
  writeFile(path("zl_pg/BG01.png"), pngPicture(3));
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(widthOf(readPicture("BG01")), 2);
  // An empty file is enough as a mark. The PNG was already there for the previous check, so the
  // change from width 2 to 3 comes from the mark alone.
  writeFile(path("zl_pg.zlt"), "");
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(widthOf(readPicture("bg01")), 3) << "a loose PNG wins over both graphics archives";

  archive("zl_apnd1.zlt", ARCHIVE_ADDITION, {input("BG01", enginePicture(4), ENTRY_PICTURE)});
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(widthOf(readPicture("Bg01")), 4) << "an addition wins over all";
  archive("zl_apnd5.zlt", ARCHIVE_ADDITION, {input("BG01", enginePicture(5), ENTRY_PICTURE)});
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(widthOf(readPicture("BG01")), 5) << "the higher addition number wins";
  EXPECT_TRUE(pictureExists("bg01"));
  // BG02 still has the first graphics archive as its sole source, so the existence test must go
  // down the whole order, past additions and loose folders.
  EXPECT_TRUE(pictureExists("BG02"));
  EXPECT_FALSE(pictureExists("BG03"));
}

TEST_F(LookupTest, LoosePicturesOfHigherFoldersWinAndUnloadableOnesAreSkipped) {
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  archive("zl_gra.zlt", ARCHIVE_GRAPHICS, {input("BG01", enginePicture(1))});
  writeFile(path("zl_pg.zlt"), "mark");
  writeFile(path("zl_pg/BG01.png"), pngPicture(3));
  writeFile(path("zl_pg3.zlt"), "mark");
  // Folder 3 ranks above folder 1, so this file is tried first for BG01. As it does not load, the
  // search goes on to zl_pg and finds width 3. Its lower-case name and upper-case extension must
  // match as well.
  writeFile(path("zl_pg3/bg01.PNG"), "not a picture");
  writeFile(path("zl_pg2/BG01.png"), pngPicture(7));  // no zl_pg2.zlt: never read
  writeFile(path("zl_pg10.zlt"), "mark");
  writeFile(path("zl_pg10/BG02.png"), "not a picture either");
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(widthOf(readPicture("BG01")), 3);
  EXPECT_EQ(readPicture("BG02"), -1);
  EXPECT_FALSE(pictureExists("BG02")) << "a PNG the platform cannot load is absent";
  // There is no openArchives() between this write and the next lookup: the contents of a loose
  // file are read when the picture is asked for, and the earlier failure is not remembered.
  writeFile(path("zl_pg3/bg01.PNG"), pngPicture(6));
  EXPECT_EQ(widthOf(readPicture("BG01")), 6);
}

TEST_F(LookupTest, PictureFoldersComeFromTheirZipBeforeTheDiskFolder) {
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  std::string error;
  // The name is in CP932, where the second byte of a character may equal the ASCII backslash. The
  // literal is split before 01 because a \x escape takes in all the hex digits that follow it.
  const std::string sonata = "\x83\x5c\x83\x69\x83\x5e" "01";  // ソナタ01: 0x5C as a second byte
  ASSERT_EQ(platZipWrite(path("zl_pg.zlt"), {{"ev01.png", pngPicture(8)}, {sonata + ".png", pngPicture(9)}}, error), 0)
      << error;
  writeFile(path("zl_pg/EV01.png"), pngPicture(3));  // shadowed by the ZIP
  writeFile(path("zl_pg/EV02.png"), pngPicture(3));  // the ZIP decides alone
  // A ZIP that libzip rejects is a missing archive: the disk folder serves.
  writeFile(path("zl_pg2.zlt"), "PK\x03\x04 broken");
  // EV03 lies on disk under a mark that starts like a ZIP but does not open as one. It must be
  // handled like any other mark file, with the folder on disk supplying the picture.
  writeFile(path("zl_pg2/EV03.png"), pngPicture(4));
  // The disk name is UTF-8 while the lookup below passes CP932, so the name has to be converted on
  // the way. The capital B also checks that case is ignored after the double-byte characters.
  writeFile(path("zl_pg2/" + platCp932ToUtf8(sonata) + "B.png"), pngPicture(5));
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(widthOf(readPicture("EV01")), 8);
  // The file zl_pg/EV02.png exists, but zl_pg.zlt opened as a ZIP without that entry, and there is
  // no second try on disk.
  EXPECT_EQ(readPicture("EV02"), -1);
  EXPECT_EQ(widthOf(readPicture("ev03")), 4);
  EXPECT_EQ(widthOf(readPicture(sonata)), 9);
  EXPECT_EQ(widthOf(readPicture(sonata + "b")), 5) << "from the disk folder";
  ResourceSource source;
  // A picture from a folder's ZIP is reported like a loose file: no archive is set, and the path
  // carries the name in upper case although the ZIP entry is "ev01.png".
  ASSERT_EQ(findPicture("ev01", source, nullptr), 0);
  EXPECT_EQ(sourceOf(source), "zl_pg\\EV01.png");
}

TEST_F(LookupTest, ScriptsComeFromAdditionsOfKindZeroThenTheHighestScriptArchive) {
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "a"), input("main", "b"), input("sub", "c")});
  archive("zl_scr2.zlt", ARCHIVE_SCRIPT, {input("MAIN", "d"), input("SUB", "e")});
  archive("zl_scr3.zlt", ARCHIVE_SCRIPT, {input("sub", "f")});
  // MAIN is entry 0 here with the kind of a picture, and _START is entry 1 with the kind of a
  // script. A script lookup must pass over the first and take the second, hence "#1" below.
  archive("zl_apnd2.zlt", ARCHIVE_ADDITION, {input("MAIN", enginePicture(1), ENTRY_PICTURE), input("_START", "g", ENTRY_SCRIPT)});
  archive("zl_apnd4.zlt", ARCHIVE_ADDITION, {input("SUB", "h", ENTRY_OGG)});
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(scriptSource("_start"), "zl_apnd2.zlt#1");
  EXPECT_EQ(scriptSource("Main"), "zl_scr2.zlt#0") << "an addition picture is no script";
  // The highest addition does hold SUB, but as Ogg audio, so it drops out. Of the three script
  // archives with that name the third wins over the second and the first.
  EXPECT_EQ(scriptSource("SUB"), "zl_scr3.zlt#0");
  EXPECT_EQ(scriptSource("none"), "none");
  EXPECT_EQ(loadScript("none", 0), 1);
  // ...and the reverse: an addition script is no picture.
  EXPECT_FALSE(pictureExists("_START"));
  EXPECT_TRUE(pictureExists("MAIN"));
}

TEST_F(LookupTest, InsideOneArchiveTheFirstEntryWinsAndNamesIgnoreCase) {
  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, {input("_start", "1"), input("TWIN", "2"), input("Demo", "3")}, bytes, error), 0);
  // Another tool may write a name twice, or in lower case.
  bytes.replace(bytes.find("TWIN"), 4, "DEMO");
  // The search for "_START" succeeds although the input was "_start", since the writer stores
  // names in upper case. Both replacements keep the length, so the table's sizes and offsets still
  // fit.
  bytes.replace(bytes.find("_START"), 6, "_start");
  writeFile(path("zl_scr.zlt"), bytes);
  ASSERT_EQ(openArchives(), 0);
  // Entries 1 and 2 are now both called DEMO, in the same case, and the lower index is served.
  EXPECT_EQ(scriptSource("demo"), "zl_scr.zlt#1");
  EXPECT_EQ(scriptSource("_START"), "zl_scr.zlt#0");
  EXPECT_EQ(scriptSource("_StArT"), "zl_scr.zlt#0");
}

TEST_F(LookupTest, AScriptArchiveWithTwoNamesForOneBlockServesBoth) {
  ScriptCompileOutput compiled;
  // The block has to be a real compiled script, because loadScript() is called on it further down
  // and not just the lookup.
  ASSERT_EQ(compileScriptSource("!V1=1\n@END\n", compiled), 0);
  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, {input("_start", compiled.bytes), input("TWIN", "x"), input("far", "y")},
                         bytes, error), 0);
  // The fresh archive is read back to learn its entry size and where the block of _START lies; the
  // patches below are built from these values.
  ArchiveTable table;
  ASSERT_EQ(readArchiveTable(bytes, ARCHIVE_SCRIPT, table, error), 0);
  // TWIN names the block of _START; FAR points past the end of the file.
  const size_t twin = kArchiveHeaderSize + table.entrySize, far = twin + table.entrySize;
  // Writes 32 bits with the low byte first: 0x01020304 becomes 04 03 02 01.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = (char)(v >> (8 * i));
  };
  // The last eight bytes of a table entry are the size and then the offset. Copying both from
  // entry 0 makes TWIN a second name for the same block.
  put32(twin + table.entrySize - 8, table.entries[0].size);
  put32(twin + table.entrySize - 4, table.entries[0].offset);
  // An offset equal to the file's size leaves no byte to read. The entry's size is left as it was,
  // so the bounds check must refuse the entry.
  put32(far + table.entrySize - 4, (uint32_t)bytes.size());
  writeFile(path("zl_scr.zlt"), bytes);
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(scriptSource("_START"), "zl_scr.zlt#0");
  EXPECT_EQ(scriptSource("twin"), "zl_scr.zlt#1");
  EXPECT_EQ(scriptSource("far"), "none") << "an entry outside the file is not served";
  EXPECT_EQ(loadScript("_start", 0), 0);
  EXPECT_EQ(loadScript("TWIN", 1), 0);
  // Equal sizes show that both names led to the same block. The check for more than 1 keeps two
  // empty slots from passing as equal.
  EXPECT_EQ(gSlots[0].codeSize, gSlots[1].codeSize);
  EXPECT_GT(gSlots[1].codeSize, 1u);
  // TearDown does not touch the script slots, so the loaded code has to be cleared here.
  clearAllSlots();
}

TEST_F(LookupTest, MusicTracksAreNamedMWithTwoDigits) {
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  archive("zl_bgm.zlt", ARCHIVE_MUSIC, {input("M03", "three"), input("M07", "seven"), input("M123", "big")});
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(gArchives.musicSource, 1);
  ResourceSource source;
  // Track 7 is padded to M07, and that is entry 1. Two digits are the least and not the most: 123
  // becomes M123 and is found too.
  ASSERT_EQ(findMusicTrack(7, source), 0);
  EXPECT_EQ(sourceOf(source), "zl_bgm.zlt#1");
  EXPECT_EQ(findMusicTrack(123, source), 0);
  EXPECT_EQ(playMusicTrack(3), 0);
  EXPECT_EQ(playMusicTrack(8), 1);
  // zl_bgm.zlt stays in the folder, so both music archives are there when the choice is made and
  // musicSource changes from 1 to 0.
  archive("zl_ogm.zlt", ARCHIVE_OGG_MUSIC, {input("BGM01", "ogg")});
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(gArchives.musicSource, 0) << "the Ogg archive wins";
}

TEST_F(LookupTest, MpegMoviesAreExtractedOnceOggTracksEveryTime) {
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  archive("zl_anim.zlt", ARCHIVE_MOVIE, {input("OP", "mpeg data")});
  archive("zl_ogm.zlt", ARCHIVE_OGG_MUSIC, {input("BGM01", "ogg data")});
  ASSERT_EQ(openArchives(), 0);

  // The second argument picks the archive: false searches the movies in zl_anim.zlt, true the Ogg
  // tracks in zl_ogm.zlt. The extension of the request is dropped and the name put in upper case,
  // so "op.mpg" becomes OP and then OP.mpg in the temporary folder.
  std::string movie = extractMovie("op.mpg", false);
  ASSERT_FALSE(movie.empty());
  EXPECT_EQ(movie, platTempFolder() + "/OP.mpg");
  EXPECT_EQ(readFile(platDiskPath(movie)), "mpeg data");
  // Marks the extracted copy. If the movie were extracted again, the file would hold "mpeg data"
  // once more, so finding "played" proves the reuse.
  writeFile(platDiskPath(movie), "played");
  EXPECT_EQ(extractMovie("OP", false), movie);
  EXPECT_EQ(readFile(platDiskPath(movie)), "played") << "an extracted movie is reused";
  EXPECT_EQ(extractMovie("op.ogv", false), movie) << "the Ogg file's name finds the entry the kit made of it";
  EXPECT_EQ(lastMovieTemp, movie);

  std::string track = extractMovie("bgm01", true);
  ASSERT_EQ(track, platTempFolder() + "/BGM01.ogg");
  // The same mark with the opposite outcome: for a track it must be overwritten with the archive's
  // data.
  writeFile(platDiskPath(track), "played");
  EXPECT_EQ(extractMovie("BGM01", true), track);
  EXPECT_EQ(readFile(platDiskPath(track)), "ogg data") << "an Ogg track is copied every time";

  // The track was extracted last, so it is the file that goes, and the remembered name is cleared
  // with it.
  deleteMovieTemp();
  EXPECT_EQ(lastMovieTemp, "");
  EXPECT_FALSE(fileExists(platDiskPath(track)));
  EXPECT_EQ(extractMovie("ED", false), "");
  // OP is in the movie archive but not in the Ogg one, and a miss there does not lead to a search
  // in the other.
  EXPECT_EQ(extractMovie("OP", true), "") << "each archive answers for itself";
}

TEST_F(LookupTest, LargeEntriesAreCopiedWhole) {
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  // Five bytes more than 16 MiB, so a copy made in blocks of a power of two ends with a short
  // block that must not be lost.
  std::string big(16777216 + 5, '\0');
  // The step shares no factor with a power of two, so the marks fall at changing places within
  // such blocks, and a block left out or repeated shows up in the comparison.
  for (size_t i = 0; i < big.size(); i += 4093) big[i] = (char)(i / 4093);
  // The small entry in front gives BIG a place behind other data, so its offset counts as well as
  // its size.
  archive("zl_anim.zlt", ARCHIVE_MOVIE, {input("A", "x"), input("BIG", big)});
  ASSERT_EQ(openArchives(), 0);
  std::string movie = extractMovie("BIG", false);
  ASSERT_FALSE(movie.empty());
  // EXPECT_TRUE on the comparison keeps a failure from printing two strings of 16 MiB.
  EXPECT_TRUE(readFile(platDiskPath(movie)) == big);
}

TEST_F(LookupTest, AdditionMediaByEntryKind) {
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  archive("zl_apnd1.zlt", ARCHIVE_ADDITION, {input("V001", "voice", ENTRY_OGG), input("OP", "old movie", ENTRY_MOVIE)});
  archive("zl_apnd3.zlt", ARCHIVE_ADDITION, {input("OP", "new movie", ENTRY_MOVIE), input("V002", "pic", ENTRY_PICTURE)});
  ASSERT_EQ(openArchives(), 0);
  // The second argument names what is wanted: 0 is Ogg audio, 1 a movie. It is compared with the
  // entry's kind, so a matching name alone is not enough.
  std::string voice = extractAdditionMedia("v001", 0);
  EXPECT_EQ(voice, platTempFolder() + "/V001.ogg");
  EXPECT_EQ(readFile(platDiskPath(voice)), "voice");
  std::string movie = extractAdditionMedia("op.MPG", 1);
  // OP is a movie in additions 1 and 3, and the higher number supplies it.
  EXPECT_EQ(readFile(platDiskPath(movie)), "new movie");
  EXPECT_EQ(lastAdditionTemp, movie);
  EXPECT_EQ(extractAdditionMedia("V001", 1), "");
  EXPECT_EQ(extractAdditionMedia("V002", 0), "") << "a picture is no Ogg audio";
  // OP exists as a movie, but 5 asks for neither of the two media kinds, and the result is empty
  // as for a missing name.
  EXPECT_EQ(extractAdditionMedia("OP", 5), "");
}

TEST_F(LookupTest, SetNamesAndColoursExistWithoutLookup) {
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  ASSERT_EQ(openArchives(), 0);
  // The lists are filled directly, and no archive or folder in this test holds a picture. A true
  // result can therefore come only from the name itself or from these lists.
  gSets.spriteSets = {"#AYA_SMILE", "AYA_BODY"};
  gSets.backgroundSets = {"#ROOM_NIGHT", "ROOM"};
  EXPECT_TRUE(pictureExists("#AYA_SMILE"));
  EXPECT_TRUE(pictureExists("#room_night"));
  EXPECT_FALSE(pictureExists("#NOBODY")) << "a set in neither list";
  EXPECT_TRUE(pictureExists("SFF0"));
  EXPECT_FALSE(pictureExists("SFF00")) << "five characters are looked up";
  EXPECT_FALSE(pictureExists(""));
}

TEST_F(LookupTest, BadArchivesAreAbsentAndStartUpGoesOn) {
  std::string good, error;
  ASSERT_EQ(writeArchive(ARCHIVE_GRAPHICS, {input("BG01", enginePicture(2))}, good, error), 0);
  // Overwrites bytes in a copy, so the file keeps its length and good stays intact for the next
  // case and for the check after the loop.
  auto with = [&](size_t at, const std::string& bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // The entry size is at bytes 4 and 5, low byte first. The casts are needed because a plain char
  // may be signed and a byte from 0x80 up would turn negative.
  const uint32_t entrySize = (uint8_t)good[4] | ((uint8_t)good[5] << 8);
  // The end of the single table entry, after a header of 16 bytes. Its size field is at trailer -
  // 8 and its offset at trailer - 4.
  const size_t trailer = 16 + entrySize;
  // Patches with zero bytes give their length, or the string would end at the first zero. The
  // count becomes 255, the size 65535 and the offset 65536, more than this small file holds.
  struct Case {
    const char* what;
    std::string bytes;
    bool tableValid;  // only its one entry is bad: the table is read, the entry is not served
  } cases[] = {
      {"empty file", "", false},
      {"short header", good.substr(0, 10), false},
      {"short table", good.substr(0, 16 + entrySize / 2), false},
      {"table claims more entries than the file holds", with(6, std::string("\xff\x00", 2)), false},
      {"entry runs past the end", with(trailer - 8, std::string("\xff\xff\x00\x00", 4)), true},
      {"offset past the end", with(trailer - 4, std::string("\x00\x00\x01\x00", 4)), true},
      {"wrong kind digit", with(3, "2"), false},
      {"not ZL", with(0, "PK"), false},
  };
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  archive("zl_gra.zlt", ARCHIVE_GRAPHICS, {input("BG01", enginePicture(1))});
  // The damaged file has the highest rank and a picture of width 2, the intact first archive one
  // of width 1. Width 1 thus shows that the bad archive was passed over and the search went on.
  for (const Case& c : cases) {
    writeFile(path("zl_gra3.zlt"), c.bytes);
    ASSERT_EQ(openArchives(), 0) << c.what;
    EXPECT_TRUE(gArchives.graphics[2].opened) << c.what;
    EXPECT_EQ(gArchives.graphics[2].valid, c.tableValid) << c.what;
    EXPECT_EQ(findInArchive(gArchives.graphics[2], "BG01"), -1) << c.what;
    EXPECT_EQ(widthOf(readPicture("BG01")), 1) << c.what << ": the first archive still serves";
  }
  // The counter-check: the same bytes without damage do win, so the losses above came from the
  // patches.
  writeFile(path("zl_gra3.zlt"), good);
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(widthOf(readPicture("BG01")), 2);

  // The same checks guard additions and the music archive, which has no header check.
  writeFile(path("zl_apnd1.zlt"), with(3, "1"));
  std::string music;
  ASSERT_EQ(writeArchive(ARCHIVE_MUSIC, {input("M01", "wady")}, music, error), 0);
  music[0] = 'X';
  writeFile(path("zl_bgm.zlt"), music);
  ASSERT_EQ(openArchives(), 0);
  // Additions are indexed by their own number, so index 1 is zl_apnd1, while graphics[2] above is
  // zl_gra3.
  EXPECT_TRUE(gArchives.additions[1].opened);
  EXPECT_FALSE(gArchives.additions[1].valid);
  EXPECT_EQ(playMusicTrack(1), 0) << "music archives are read without a header check";
  // M01 is the one entry and its data ends the file, so a single missing byte is enough to push it
  // past the end.
  writeFile(path("zl_bgm.zlt"), music.substr(0, music.size() - 1));
  ASSERT_EQ(openArchives(), 0);
  EXPECT_EQ(playMusicTrack(1), 1) << "but not past their end";
}

TEST_F(LookupTest, AScriptArchiveWithAWrongHeaderIsSkipped) {
  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, {input("_start", "code")}, bytes, error), 0);
  bytes[2] = 'X';  // the variant letter must be "N"
  writeFile(path("zl_scr.zlt"), bytes);
  ASSERT_EQ(openArchives(), 0) << "it opens, so start-up goes on";
  EXPECT_EQ(scriptSource("_start"), "none") << "and then fails for want of _start";
  ::mkdir(path("zl_scr.zlt.d").c_str(), 0755);
  // The file has to go first, because a folder cannot be renamed over an existing file.
  std::filesystem::remove(path("zl_scr.zlt"));
  std::filesystem::rename(path("zl_scr.zlt.d"), path("zl_scr.zlt"));
  EXPECT_EQ(openArchives(), 1) << "a folder of that name cannot be opened as the archive";
}

TEST_F(LookupTest, ResourceNamesNeverLeaveTheirFolders) {
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  writeFile(path("zl_pg.zlt"), "mark");
  // This picture really exists one level above zl_pg, so "..\SECRET" would give width 5 if the
  // name were followed. The -1 below therefore means refused and not merely missing.
  writeFile(path("SECRET.png"), pngPicture(5));
  writeFile(path("zl_pg/X/INNER.png"), pngPicture(6));
  archive("zl_anim.zlt", ARCHIVE_MOVIE, {input("..\\..\\EVIL", "x"), input("/ABS", "y")});
  ASSERT_EQ(openArchives(), 0);
  // The length 7 keeps the zero byte inside the name; without it the string would end at "SEC".
  const std::string unsafe[] = {"..\\SECRET", "../SECRET", "X\\..\\..\\SECRET", std::string("SEC\0RET", 7),
                                "C:\\SECRET", "/SECRET", "\\SECRET"};
  for (const std::string& name : unsafe) {
    EXPECT_EQ(readPicture(name), -1) << name;
    EXPECT_FALSE(pictureExists(name)) << name;
    EXPECT_FALSE(platResourceNameSafe(name)) << name;
  }
  EXPECT_EQ(widthOf(readPicture("X\\INNER")), 6) << "a subfolder is fine";
  // These two names match entries of the movie archive exactly. They are still refused, since the
  // entry name would become part of a path in the temporary folder.
  EXPECT_EQ(extractMovie("..\\..\\EVIL", false), "");
  EXPECT_EQ(extractMovie("/ABS", false), "");
  std::string data;
  // The platform's own file functions refuse the ".." as well, so the rule does not rest on the
  // picture lookup alone.
  EXPECT_EQ(platReadFile("zl_pg\\..\\SECRET.png", data), 1);
  EXPECT_FALSE(platFileExists("zl_pg\\..\\SECRET.png"));
  // 0x5C as the second byte of 表 is no separator and ".." inside a character is no component.
  EXPECT_TRUE(platResourceNameSafe("\x95\x5c" ".."));
  EXPECT_TRUE(platResourceNameSafe("\x83\x5c\x83\x69\x83\x5e" "01"));
}

TEST_F(LookupTest, TheTemporaryFolderGoesAtShutdown) {
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {input("_start", "code")});
  archive("zl_anim.zlt", ARCHIVE_MOVIE, {input("OP", "mpeg")});
  ASSERT_EQ(openArchives(), 0);
  std::string movie = extractMovie("OP", false);
  ASSERT_FALSE(movie.empty());
  // Asked for before platShutdown(), so that the last check looks at the very folder this test
  // used.
  std::string folder = platDiskPath(platTempFolder());
  EXPECT_TRUE(fileExists(platDiskPath(movie)));
  const char* tmp = std::getenv("TMPDIR");
  // rfind() with position 0 can match at the start alone, which makes this a test of the prefix.
  // An empty TMPDIR counts as unset and leads to /tmp.
  EXPECT_EQ(folder.rfind(std::string(tmp && *tmp ? tmp : "/tmp") + "/zolt-", 0), 0u) << folder;
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "private to this user";
  // TearDown still runs afterwards, so closeArchives() and platRemoveTempFolder() must cope with a
  // platform already shut down and a folder already gone.
  platShutdown();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
