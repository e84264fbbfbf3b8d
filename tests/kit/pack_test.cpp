// zoltkit pack, list, extract and which on small game folders.
#include <filesystem>

#include "archive/archive_format.h"
#include "archive_commands.h"
#include "base/text_case.h"
#include "kit_test_util.h"
#include "platform/platform.h"

namespace {

// Builds game archives from tiny hand-made files and checks what the pack, list, extract and which
// commands make of them. The helpers write compiled scripts byte by byte, low byte first, so a
// test can choose the line counts that line bases are computed from. Archives are then checked
// through readArchiveTableFile, through printed text, or by extracting and packing again. The last
// test fills one game folder with competing copies of the same names and checks which copy is
// chosen.
void put16(std::string& s, uint32_t v) { s += (char)(v & 0xFF); s += (char)(v >> 8); }
void put32(std::string& s, uint32_t v) { put16(s, v & 0xFFFF); put16(s, v >> 16); }

// A compiled script with one one-byte record per given line and the header's line count.
std::string compiled(int sourceLines, const std::vector<int>& recordLines) {
  std::string code;
  // Each record takes four bytes, two of them the line number. Lines {0, 1} therefore give 8
  // bytes, and 9 with the terminator.
  for (int line : recordLines) {
    put16(code, (uint32_t)line);
    code += '\x01';
    code += '\x03';
  }
  // Written even when there are no records, so the code is never empty.
  code += '\0';
  std::string s;
  put32(s, (uint32_t)code.size());  // bodySize: code only, no tables
  put32(s, (uint32_t)code.size());
  put16(s, 0);
  put16(s, 0);
  // The header's count is independent of the records, which lets a test make the two disagree.
  put16(s, (uint32_t)sourceLines);
  put16(s, 0);
  return s + code;
}

ArchiveTable tableOf(const std::string& path, int kind) {
  // The table is returned even if reading failed. The failure is recorded by EXPECT, and callers
  // that go on to index entries mostly check the count first.
  ArchiveTable table;
  std::string error;
  EXPECT_EQ(readArchiveTableFile(path, kind, table, error), 0) << error;
  return table;
}

}  // namespace

TEST(Pack, CompiledScriptLinesComeFromTheHeaderOrTheRecords) {
  struct Case { std::string bytes; int status; int lines; };
  std::string cut = compiled(4, {0, 1});
  // Drops the terminator, so the header still announces 9 bytes of code while 8 are left.
  cut.pop_back();
  // The result is the larger of the header's count and the highest record line plus one: a header
  // of 12 with a last record at 3 gives 12, and a header of 2 with a record at 6 gives 7.
  const Case cases[] = {
      {compiled(12, {0, 3, 3}), 0, 12},
      {compiled(2, {0, 6}), 0, 7},   // a record past the header's count
      {compiled(5, {}), 0, 5},       // a definition script: the terminator only
      {cut, 1, 0},
      {"OggS", 1, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a call that reports success without setting the count
    // fails the comparison.
    int lines = -1;
    EXPECT_EQ(compiledScriptLines(c.bytes, &lines), c.status);
    if (c.status == 0) {
      EXPECT_EQ(lines, c.lines);
    }
  }
}

TEST(Pack, ScriptLineBasesAreRunningSumsAndNoReadIsMinusOne) {
  KitTempDir dir;
  writeFile(dir / "_start.cmp", compiled(10, {0, 9}));
  writeFile(dir / "menu.cmp", compiled(0, {0, 6}));  // 7 lines from its records
  writeFile(dir / "scene1.cmp", compiled(5, {1}));
  writeFile(dir / "raw.bin", "not compiled");
  // A list file may carry comments and give an entry its name and line count. raw.bin needs the
  // count, since it has no header to read one from.
  writeFile(dir / "list.txt", "# the last script\nraw.bin name=Extra lines=3\n");

  KitRun r = runKit({"pack", "script", dir / "zl_scr.zlt", dir / "_start.cmp", dir / "menu.cmp", "--no-read", "MENU",
                     dir / "scene1.cmp", "@" + (dir / "list.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("next line base 25"), std::string::npos) << r.out;
  ArchiveTable t = tableOf(dir / "zl_scr.zlt", ARCHIVE_SCRIPT);
  ASSERT_EQ(t.entries.size(), 4u);
  const char* names[] = {"_START", "MENU", "SCENE1", "EXTRA"};
  // The scripts have 10, 7, 5 and 3 lines. MENU gets -1 but still takes up its 7 lines, so SCENE1
  // starts at 10 + 7 = 17, EXTRA at 22, and the next archive at 25.
  const int bases[] = {0, -1, 17, 22};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t.entries[i].name, names[i]);
    EXPECT_EQ(t.entries[i].lineBase, bases[i]) << names[i];
  }

  // A second script archive continues where the first ended.
  r = runKit({"pack", "scr", dir / "zl_scr2.zlt", "--first-line", "25", dir / "scene1.cmp"});
  // Also shows that "scr" is accepted as another word for "script".
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tableOf(dir / "zl_scr2.zlt", ARCHIVE_SCRIPT).entries[0].lineBase, 25);

  // Without a line count a file that is not a compiled script is refused, and nothing is written.
  r = runKit({"pack", "script", dir / "bad.zlt", dir / "raw.bin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not a compiled script"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.zlt"));
  // Differs from menu.cmp only in folder and letter case. Both become the entry MENU, so packing
  // them together must fail.
  writeFile(dir / "sub/MENU.cmp", compiled(1, {}));
  r = runKit({"pack", "script", dir / "bad.zlt", dir / "menu.cmp", dir / "sub/MENU.cmp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("twice"), std::string::npos) << r.err;
}

TEST(Pack, AdditionEntryKindsAreToldByTheContents) {
  KitTempDir dir;
  std::string picture(32, '\0');
  picture[3] = 4;  // four bytes per pixel, no packed data
  writeFile(dir / "scene1.cmp", compiled(8, {0}));
  writeFile(dir / "scene1.pic", picture);
  writeFile(dir / "v01.ogg", "OggS....");
  // The length is given because the text begins with zero bytes, at which a plain C string would
  // end.
  writeFile(dir / "op.mpg", std::string("\0\0\1\xba....", 8));
  writeFile(dir / "odd.dat", "????");
  // Nothing in the contents of odd.dat tells its kind, so the list states it. The last check packs
  // the same file without that help and expects an error that mentions kind=.
  writeFile(dir / "m.txt", "odd.dat kind=picture name=ODD\n");
  KitRun r = runKit({"pack", "addition", dir / "zl_apnd1.zlt", "--first-line", "100", dir / "scene1.cmp",
                     dir / "scene1.pic", dir / "v01.ogg", dir / "op.mpg", "@" + (dir / "m.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  ArchiveTable t = tableOf(dir / "zl_apnd1.zlt", ARCHIVE_ADDITION);
  ASSERT_EQ(t.entries.size(), 5u);
  const int kinds[] = {ENTRY_SCRIPT, ENTRY_PICTURE, ENTRY_OGG, ENTRY_MOVIE, ENTRY_PICTURE};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.entries[i].entryKind, kinds[i]) << i;
  // The first line applies to scripts inside an addition archive too.
  EXPECT_EQ(t.entries[0].lineBase, 100);
  r = runKit({"pack", "addition", dir / "x.zlt", dir / "odd.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("kind="), std::string::npos);
}

TEST(Pack, EveryKindListsAndExtractsBackToTheSameArchive) {
  KitTempDir dir;
  writeFile(dir / "in/_start.cmp", compiled(3, {0, 2}));
  // Sixteen bytes with a 4 in the fourth place are enough for the packer to take this as a
  // picture.
  writeFile(dir / "in/bg01.pic", std::string("\0\0\0\4", 4) + std::string(12, '\0'));
  writeFile(dir / "in/M01.wady", "wady data");
  writeFile(dir / "in/BGM01.ogg", "OggS music");
  writeFile(dir / "in/OP.mpg", std::string("\0\0\1\xb3 movie", 10));
  struct Case { const char* kind; const char* out; std::vector<std::string> files; };
  const Case cases[] = {
      {"script", "zl_scr.zlt", {"_start.cmp"}},
      {"graphics", "zl_gra.zlt", {"bg01.pic"}},
      {"addition", "zl_apnd1.zlt", {"_start.cmp", "bg01.pic", "BGM01.ogg", "OP.mpg"}},
      {"music", "zl_bgm.zlt", {"M01.wady"}},
      {"ogg-music", "zl_ogm.zlt", {"BGM01.ogg"}},
      {"movie", "zl_anim.zlt", {"OP.mpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<std::string> args = {"pack", c.kind, dir / c.out};
    // The order of the files sets the order of the entries, and the second packing must repeat it
    // to give equal bytes.
    for (const std::string& f : c.files) args.push_back(dir / ("in/" + f));
    ASSERT_EQ(runKit(args).status, 0);
    KitRun list = runKit({"list", dir / c.out});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find(std::string(c.kind) + " archive"), std::string::npos) << list.out;
    std::string outDir = dir / (std::string("x_") + c.kind);
    KitRun ex = runKit({"extract", dir / c.out, "--to", outDir});
    ASSERT_EQ(ex.status, 0) << ex.err;
    // Packing the extracted files again gives the same archive.
    args = {"pack", c.kind, dir / "again.zlt"};
    for (const std::string& f : c.files) {
      std::string stem = f.substr(0, f.find('.'));
      std::string match;
      // The folder is searched for each name because directory iteration has no fixed order.
      // Extracted files carry the entry's name in capitals, so the source's stem is raised before
      // comparing.
      for (const auto& e : std::filesystem::directory_iterator(outDir))
        if (e.path().stem() == upperCaseText(stem)) match = e.path();
      ASSERT_FALSE(match.empty()) << stem;
      // Checked per file as well, so a failure shows which entry changed rather than only that the
      // archives differ.
      EXPECT_EQ(readFile(match), readFile(dir / ("in/" + f)));
      args.push_back(match);
    }
    ASSERT_EQ(runKit(args).status, 0);
    EXPECT_EQ(readFile(dir / "again.zlt"), readFile(dir / c.out));
  }
  // One entry by name, in any case.
  KitRun one = runKit({"extract", dir / "zl_apnd1.zlt", "bgm01", "--to", dir / "one"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "one/BGM01.ogg"));
  // The empty braces make an end iterator, so the distance is the number of files: only the named
  // entry was written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "one"), {}), 1);
  EXPECT_EQ(runKit({"extract", dir / "zl_apnd1.zlt", "nothing", "--to", dir / "one"}).status, 1);
}

TEST(Pack, ZipArchivesPackListAndExtract) {
  KitTempDir dir;
  // The literal is split because a hex escape takes in every hex digit that follows it. Unsplit,
  // the 0 and 1 of the name would become part of the last byte.
  const std::string sonata = "\xe3\x82\xbd\xe3\x83\x8a\xe3\x82\xbf" "01.ogg";  // ソナタ01.ogg in UTF-8
  writeFile(dir / ("in/" + sonata), "voice");
  writeFile(dir / "in/se01.ogg", "effect");
  KitRun r = runKit({"pack", "zip", dir / "zl_cv.zlt", dir / ("in/" + sonata), dir / "in/se01.ogg"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = runKit({"list", dir / "zl_cv.zlt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("zip archive, 2 entries"), std::string::npos);
  EXPECT_NE(r.out.find(sonata), std::string::npos);
  r = runKit({"extract", dir / "zl_cv.zlt", "SE01.OGG", "--to", dir / "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The entry was asked for in capitals, but the file keeps the spelling stored in the zip.
  EXPECT_EQ(readFile(dir / "out/se01.ogg"), "effect");
  r = runKit({"extract", dir / "zl_cv.zlt", "--to", dir / "all"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir / ("all/" + sonata)), "voice");
}

TEST(Extract, NamesNeverLeaveTheOutputFolder) {
  struct Case { const char* name; bool ok; const char* relative; };
  // A backslash separates folders just as a slash does, and "./" is dropped. A path is refused if
  // it climbs above its start, is absolute, has a drive letter or a line break, or names nothing.
  // "..x" passes because only a whole part of two dots means the parent folder.
  const Case cases[] = {
      {"a.ogg", true, "a.ogg"},        {"sub\\b.ogg", true, "sub/b.ogg"}, {"./c", true, "c"},
      {"../x", false, ""},             {"..\\x", false, ""},              {"a/../../x", false, ""},
      {"/etc/passwd", false, ""},      {"\\x", false, ""},                {"C:x", false, ""},
      {"", false, ""},                 {".", false, ""},                  {"a\nb", false, ""},
      {"..x", true, "..x"},
  };
  for (const Case& c : cases) {
    std::string rel;
    EXPECT_EQ(safeRelativePath(c.name, &rel), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(rel, c.relative);
    }
  }

  KitTempDir dir;
  std::string bytes, error;
  ArchiveInput bad, good;
  bad.name = "..\\X";
  good.name = "FINE";
  bad.data = good.data = "data";
  // The writer accepts the name with the parent step, so it is the extraction that has to refuse
  // it.
  ASSERT_EQ(writeArchive(ARCHIVE_GRAPHICS, {bad, good}, bytes, error), 0);
  writeFile(dir / "zl_gra.zlt", bytes);
  KitRun r = runKit({"extract", dir / "zl_gra.zlt", "--to", dir / "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("refusing"), std::string::npos) << r.err;
  // One refused entry makes the status 1 but does not stop the others from being written.
  EXPECT_TRUE(std::filesystem::exists(dir / "out/FINE.pic"));
  // This is where "..\X" would have landed, one level above the output folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "X.pic"));

  ASSERT_EQ(platZipWrite(dir / "evil.zip", {{"../x", "1"}, {"ok.txt", "2"}}, error), 0) << error;
  r = runKit({"extract", dir / "evil.zip", "--to", dir / "zout"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  EXPECT_EQ(readFile(dir / "zout/ok.txt"), "2");
}

TEST(Which, UsesTheEngineLookup) {
  KitTempDir game;
  auto archive = [&](const std::string& file, int kind, std::vector<std::pair<std::string, int>> entries) {
    std::vector<ArchiveInput> inputs;
    for (const auto& [name, entryKind] : entries) {
      ArchiveInput in;
      in.name = name;
      in.entryKind = entryKind;
      // The contents do not matter for entries of these archives, since the command is asked only
      // where a name is found.
      in.data = "x";
      inputs.push_back(in);
    }
    std::string bytes, error;
    ASSERT_EQ(writeArchive(kind, inputs, bytes, error), 0) << error;
    // The writer refuses a name twice; another tool may not, and the first entry wins.
    size_t twin = bytes.find("TWIN");
    // The new name has the same length, so nothing else in the archive moves. zl_gra.zlt then
    // holds BG04 as entries 3 and 4, and the lookup must answer 3.
    if (twin != std::string::npos) bytes.replace(twin, 4, "BG04");
    writeFile(game / file, bytes);
  };
  // Loose pictures count only when the platform can load them.
  int picture = platPictureCreate(2, 2);
  ASSERT_EQ(platPictureSavePng(picture, game / "p.png"), 0);
  platPictureFree(picture);
  const std::string png = readFile(game / "p.png");
  // BG01 to BG03 are repeated in further places to show the order of precedence, while BG04 has no
  // other usable copy than the two in this archive.
  archive("zl_gra.zlt", ARCHIVE_GRAPHICS, {{"BG01", 0}, {"BG02", 0}, {"BG03", 0}, {"BG04", 0}, {"TWIN", 0}});
  archive("zl_gra2.zlt", ARCHIVE_GRAPHICS, {{"BG01", 0}, {"BG02", 0}, {"BG03", 0}});
  archive("zl_apnd1.zlt", ARCHIVE_ADDITION, {{"BG01", ENTRY_PICTURE}, {"MAIN", ENTRY_PICTURE}, {"V002", ENTRY_OGG}});
  archive("zl_apnd2.zlt", ARCHIVE_ADDITION, {{"BG01", ENTRY_PICTURE}, {"OP", ENTRY_MOVIE}});
  archive("zl_scr.zlt", ARCHIVE_SCRIPT, {{"MAIN", 0}});
  archive("zl_ogm.zlt", ARCHIVE_OGG_MUSIC, {{"BGM01", 0}});
  archive("zl_bgm.zlt", ARCHIVE_MUSIC, {{"M07", 0}});
  std::string error;
  // A loose folder counts only while its mark archive exists: zl_pg2 has none.
  ASSERT_EQ(platZipWrite(game / "zl_pg.zlt", {{"bg02.png", png}}, error), 0);
  writeFile(game / "zl_pg3.zlt", "not a zip");
  // The mark archive beside this folder is not a readable zip, yet its presence is enough for the
  // folder to count.
  writeFile(game / "zl_pg3/Bg03.PNG", png);
  writeFile(game / "zl_pg2/bg04.png", png);
  writeFile(game / "zl_apnd3.zlt", "ZLN1 a graphics header");  // skipped: wrong kind digit
  ASSERT_EQ(platZipWrite(game / "zl_cv2.zlt", {{"v001.ogg", "ogg"}}, error), 0);
  // No zl_se2.zlt is written, yet SE01 is expected from this folder, so the need for a mark
  // archive does not apply to this effect.
  writeFile(game / "zl_se2/SE01.ogg", "ogg");

  struct Case { std::vector<std::string> args; int status; const char* line; };
  // For BG01 the later addition archive wins over the earlier one and over both graphics archives.
  // BG02 shows a loose picture in a zip winning over zl_gra2.zlt. The bare number 7 finds M07, and
  // the ending of bgm01.mpg is ignored.
  const Case cases[] = {
      {{"bg01", "--kind", "picture"}, 0, "picture: zl_apnd2.zlt entry 0"},
      {{"BG02", "--kind", "picture"}, 0, "picture: zl_pg.zlt (zip) bg02.png"},
      {{"bg03", "--kind", "picture"}, 0, "picture: zl_pg3/Bg03.PNG"},
      {{"BG04", "--kind", "picture"}, 0, "picture: zl_gra.zlt entry 3"},
      {{"main"}, 0, "script: zl_scr.zlt entry 0\npicture: zl_apnd1.zlt entry 1\n"},
      {{"bgm01.mpg", "--kind", "music"}, 0, "music: zl_ogm.zlt entry 0"},
      {{"7", "--kind", "music"}, 0, "music: zl_bgm.zlt entry 0"},
      {{"op", "--kind", "movie"}, 0, "movie: zl_apnd2.zlt entry 1"},
      {{"V001", "--kind", "voice"}, 0, "voice: zl_cv2.zlt (zip) v001.ogg"},
      {{"v002", "--kind", "voice"}, 0, "voice: zl_apnd1.zlt entry 2"},
      {{"se01", "--kind", "se"}, 0, "se: zl_se2/SE01.ogg"},
      {{"bg01", "--kind", "script"}, 1, "not found"},
      {{"nothing"}, 1, "not found"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"which", game.path};
    // Without --kind the command prints a line for each kind that has the name, as MAIN does with
    // a script and a picture.
    args.insert(args.end(), c.args.begin(), c.args.end());
    KitRun r = runKit(args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << r.err;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.args[0] << ": " << r.out;
  }
  KitRun r = runKit({"which", game.path, "bg01"});
  // The skipped archive is reported on the error stream, apart from the answer itself.
  EXPECT_NE(r.err.find("zl_apnd3.zlt is skipped"), std::string::npos) << r.err;
  EXPECT_EQ(runKit({"which", game.path, "bg01", "--kind", "ogg"}).status, 2);
}
