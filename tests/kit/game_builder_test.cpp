// zoltkit build: a game folder from a small source folder, incremental rebuilds, errors that
// leave the game folder alone, and the engine playing the result.
#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "archive/archive_format.h"
#include "archive/picture_format.h"
#include "archive_commands.h"
#include "fixtures/synthetic_pictures.h"
#include "game_builder.h"
#include "kit_test_util.h"
#include "platform/platform.h"
#include "sound/wady.h"
#include "support/ogv_encoder.h"
#include "wav_file.h"

namespace {

// Builds a small source folder into a game folder and reads the result back through the archive
// readers, the ZIP functions and the engine. GameBuild writes fresh sources for each test, and its
// build method calls buildGame directly, while a few tests use the command to see its output and
// status. Rewrites are judged by the result's lists and counts and by comparing snapshots of the
// folder before and after. Tests edit the sources between builds, so the order of steps matters: a
// later build works on the game folder and cache that the earlier one left.
void savePng(const std::string& path, const std::vector<uint8_t>& bgra, int width, int height) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  int picture = platPictureCreate(width, height);
  // The copy takes its size from bgra, so bgra must hold no more than four bytes a pixel: 48 by 32
  // is 6144 bytes.
  std::memcpy(platPicturePixels(picture), bgra.data(), bgra.size());
  // ASSERT_EQ returns from the function on failure, which is why this helper has to return void.
  ASSERT_EQ(platPictureSavePng(picture, path), 0);
  platPictureFree(picture);
}

// Makes a mono sine of about 175 Hz (0.05 * 22050 / 2 pi) as the bytes of a WAV file. The sound
// has one sample per frame, so frames is also the limit for loop points: 30000 frames last about
// 1.36 seconds.
std::string toneWav(int frames) {
  WavSound s;
  s.channels = 1;
  s.sampleRate = 22050;
  for (int i = 0; i < frames; ++i) s.samples.push_back((int16_t)(8000 * std::sin(i * 0.05)));
  std::vector<uint8_t> bytes = buildWav(s);
  return std::string(bytes.begin(), bytes.end());
}

std::string fixture(const std::string& name) { return readFile(std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/" + name); }

// Uses EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value. After a
// failed read the test goes on with whatever the table holds, so callers check the names before
// they index entries.
ArchiveTable tableOf(const std::string& path, int kind) {
  ArchiveTable table;
  std::string error;
  EXPECT_EQ(readArchiveTableFile(path, kind, table, error), 0) << path << ": " << error;
  return table;
}

// Keeps the order of the table, so comparing with a list checks the sorting as well as the names.
std::vector<std::string> namesOf(const ArchiveTable& t) {
  std::vector<std::string> names;
  for (const ArchiveEntry& e : t.entries) names.push_back(e.name);
  return names;
}

// Every file below a folder with what shows a rewrite: inode (a rename gives a new one), time, size.
struct FileMark {
  ino_t inode;
  int64_t mtime;
  off_t size;
  bool operator==(const FileMark&) const = default;
};
// Keys are paths with the root cut off, such as "/zl_gra.zlt", leading slash included. A missing
// root gives an empty map. The cache folder is below the game folder, so its files are in the map
// too.
std::map<std::string, FileMark> snapshot(const std::string& root) {
  std::map<std::string, FileMark> marks;
  if (!std::filesystem::exists(root)) return marks;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    struct stat st;
    // Folders are left out, so a change of a folder's own time does not count as a rewrite.
    if (::stat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The seconds are widened to 64 bits before the multiplication. Keeping the nanoseconds tells
    // apart two writes within one second.
    marks[e.path().string().substr(root.size())] = {st.st_ino, (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec,
                                                    st.st_size};
  }
  return marks;
}

// Sets a fixed time, so a test can make a file look changed, or changed in time only, without
// waiting for the clock to move on.
void setMtime(const std::string& path, time_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// GoogleTest makes a new object and runs SetUp for each test, so every test has its own temporary
// folder and may change the sources freely.
struct GameBuild : ::testing::Test {
  KitTempDir dir;
  std::string src, out;
  void SetUp() override {
    src = dir / "src";
    out = dir / "game";
    writeFile(src + "/game.ini", "gameName = Build test\nvolumeMaster = 255\nvolumeBgm = 255\nvolumeCv = 255\n"
                                 "volumeSe = 255\nvolumeFifth = 255\n");
    writeFile(src + "/scripts/_start.S", "; the first script\nHello.\n\\\nGoodbye.\n");  // 4 lines
    writeFile(src + "/scripts/scene1.S", "A line.\n@NOSUCHCOMMAND 1\n\n");            // 3 lines (and the empty 4th)
    writeFile(src + "/scripts/_sprset.S", "#RULE_SPR\nHERO,1,2\n");
    // The name has no extension here; a later test writes SCENE1.S for scene1.S, and both forms
    // must match.
    writeFile(src + "/noread.txt", "# definition scripts keep no read flags\n_sprset\n");
    savePng(src + "/pictures/bg01.png", synthetic::photograph(48, 32), 48, 32);
    savePng(src + "/pictures/Sprite.png", synthetic::sprite(20, 30), 20, 30);
    writeFile(src + "/music/01.wav", toneWav(30000));
    // Start and end are counted in frames and must lie within the 30000 frames of the track above.
    writeFile(src + "/music/01.loop", "1000 29000\n");
    writeFile(src + "/se/click.ogg", fixture("sound/tone_mono_48k.ogg"));
    writeFile(src + "/voices/hero/v001.ogg", fixture("sound/tone_stereo_22k.ogg"));
    writeFile(src + "/voices/v002.ogg", fixture("sound/tone_mono_48k.ogg"));
    // The length 4 is needed because the literal begins with a zero byte, where a plain string
    // would end at once.
    writeFile(src + "/movies/op.mpg", std::string("\0\0\1\xBA", 4) + "pack");
    // These bytes are no JPEG, and the build still has to succeed: a sequence frame goes into its
    // archive without being decoded.
    writeFile(src + "/sequences/walk1.jpg", "frame");
  }
  // Builds src into out, or into the folder given as to. Messages and result are handed back on
  // failure as well, each only if the caller passed a pointer. They replace what the caller's
  // variable held, so the same variables can serve several builds.
  int build(std::string* messages = nullptr, GameBuildResult* result = nullptr, const std::string& to = "") {
    GameBuildResult r;
    std::string m;
    int status = buildGame(src, to.empty() ? out : to, r, m);
    if (messages) *messages = m;
    if (result) *result = r;
    return status;
  }
};

}  // namespace

TEST_F(GameBuild, CleanBuildHoldsEveryArchiveAndTheEnginePlaysIt) {
  // Goes through the command so that the two streams can be told apart: warnings on the error
  // stream, the summary on standard output.
  KitRun r = runKit({"build", src, out});
  ASSERT_EQ(r.status, 0) << r.err;
  // An unknown command is a warning at its line and does not stop the build.
  EXPECT_NE(r.err.find(src + "/scripts/scene1.S:2: warning:"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("compiled 3 scripts, encoded 2 pictures and 1 track; wrote _CONFIG.ZLT zl_scr.zlt"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(readFile(out + "/_CONFIG.ZLT").size(), 4096u);

  // Scripts in name order; line bases run on over the script without read flags.
  ArchiveTable scripts = tableOf(out + "/zl_scr.zlt", ARCHIVE_SCRIPT);
  // Names are stored in upper case and sorted by character code, and "S" (0x53) comes before "_"
  // (0x5F), so SCENE1 is first.
  ASSERT_EQ(namesOf(scripts), (std::vector<std::string>{"SCENE1", "_SPRSET", "_START"}));
  EXPECT_EQ(scripts.entries[0].lineBase, 0);
  // -1 marks a script that keeps no read flags, here because noread.txt lists it.
  EXPECT_EQ(scripts.entries[1].lineBase, -1);
  int sceneLines = 0, sprsetLines = 0;
  std::string data, error;
  ASSERT_EQ(readArchiveEntryFile(out + "/zl_scr.zlt", scripts.entries[0], data, error), 0);
  ASSERT_EQ(compiledScriptLines(data, &sceneLines), 0);
  ASSERT_EQ(readArchiveEntryFile(out + "/zl_scr.zlt", scripts.entries[1], data, error), 0);
  ASSERT_EQ(compiledScriptLines(data, &sprsetLines), 0);
  EXPECT_GE(sceneLines, 3);
  // The script without read flags still moves the base on by its lines: with 4 and 3 lines, _START
  // would begin at 7.
  EXPECT_EQ(scripts.entries[2].lineBase, sceneLines + sprsetLines);

  // Pictures decode to the PNGs' pixels.
  ArchiveTable pictures = tableOf(out + "/zl_gra.zlt", ARCHIVE_GRAPHICS);
  ASSERT_EQ(namesOf(pictures), (std::vector<std::string>{"BG01", "SPRITE"}));
  ASSERT_EQ(readArchiveEntryFile(out + "/zl_gra.zlt", pictures.entries[1], data, error), 0);
  std::vector<uint8_t> raw;
  PictureHeader ph;
  ASSERT_EQ(decodePictureBytes((const uint8_t*)data.data(), data.size(), &ph, &raw), 0);
  // Exact equality, so the picture encoding has to be lossless.
  EXPECT_EQ(raw, synthetic::sprite(20, 30));

  // The WADY track with the loop of its .loop file (mono: a byte per frame).
  ArchiveTable music = tableOf(out + "/zl_bgm.zlt", ARCHIVE_MUSIC);
  ASSERT_EQ(namesOf(music), (std::vector<std::string>{"M01"}));
  ASSERT_EQ(readArchiveEntryFile(out + "/zl_bgm.zlt", music.entries[0], data, error), 0);
  WadyHeader wh;
  ASSERT_EQ(readWadyHeader((const uint8_t*)data.data(), data.size(), &wh), 0);
  EXPECT_EQ(wh.loopStart, 1000u);
  EXPECT_EQ(wh.loopEnd, 29000u);
  // The only track is a WAV, so no archive for Ogg music may appear.
  EXPECT_FALSE(fileExists(out + "/zl_ogm.zlt"));

  // ZIP archives; the engine's "\" paths find the voice in its subfolder.
  std::vector<std::string> names;
  ASSERT_EQ(platZipList(out + "/zl_cv.zlt", names, nullptr), 0);
  // The ZIP archives keep subfolders, lower case and extensions, unlike the tables above.
  EXPECT_EQ(names, (std::vector<std::string>{"hero/v001.ogg", "v002.ogg"}));
  // The lookup has to ignore case and take a backslash for the slash in the stored name.
  EXPECT_EQ(platZipRead(out + "/zl_cv.zlt", "HERO\\V001.OGG", data), 0);
  EXPECT_EQ(data, fixture("sound/tone_stereo_22k.ogg"));
  ASSERT_EQ(platZipList(out + "/zl_se.zlt", names, nullptr), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"click.ogg"}));
  ASSERT_EQ(platZipList(out + "/zl_jpg.zlt", names, nullptr), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"walk1.jpg"}));
  EXPECT_EQ(namesOf(tableOf(out + "/zl_anim.zlt", ARCHIVE_MOVIE)), std::vector<std::string>{"OP"});

  std::filesystem::create_directories(dir / "settings");
  std::string engineOut;
  // The runtime and settings folders point into the temporary folder, so the run does not depend
  // on the settings of whoever runs the test.
  int status = runProgram({builtProgram("zolt"), "--headless", "--frames", "5", "--dump-state", dir / "state.json", out},
                          {"XDG_RUNTIME_DIR=" + dir.path, "ZOLT_SETTINGS_DIR=" + (dir / "settings")}, &engineOut);
  EXPECT_EQ(status, 0) << engineOut;
  EXPECT_TRUE(fileExists(dir / "state.json")) << "the engine read the built configuration and ran";
}

TEST_F(GameBuild, RebuildsOnlyWhatChanged) {
  ASSERT_EQ(build(), 0);
  auto before = snapshot(out);
  GameBuildResult r;
  std::string m;

  // Nothing changed, or only a time stamp: nothing is encoded or written.
  ASSERT_EQ(build(&m, &r), 0) << m;
  EXPECT_TRUE(r.written.empty() && r.compiledScripts == 0 && r.encodedPictures == 0 && r.encodedTracks == 0);
  EXPECT_EQ(buildSummary(out, r), out + ": up to date");
  // Only the time differs, not the content, so the build has to look at the bytes before it
  // decides to compile again.
  setMtime(src + "/scripts/_start.S", 1000000);
  ASSERT_EQ(build(&m, &r), 0) << m;
  EXPECT_TRUE(r.written.empty() && r.compiledScripts == 0);
  auto afterTouch = snapshot(out);
  // Taken out of both maps, because the manifest alone may change here.
  afterTouch.erase("/.zoltkit-cache/manifest");  // records the new time
  before.erase("/.zoltkit-cache/manifest");
  EXPECT_EQ(afterTouch, before);

  // One picture changed: only it is encoded and only its archive written, as a clean build would.
  savePng(src + "/pictures/Sprite.png", synthetic::sprite(22, 30), 22, 30);
  // The fixed time differs from the recorded one, so the change is noticed even if both writes
  // fall within one tick of the clock.
  setMtime(src + "/pictures/Sprite.png", 2000000);
  ASSERT_EQ(build(&m, &r), 0) << m;
  EXPECT_EQ(r.encodedPictures, 1);
  EXPECT_EQ(r.compiledScripts + r.encodedTracks, 0);
  EXPECT_EQ(r.written, std::vector<std::string>{"zl_gra.zlt"});
  auto after = snapshot(out);
  for (const char* file : {"/_CONFIG.ZLT", "/zl_scr.zlt", "/zl_bgm.zlt", "/zl_cv.zlt", "/zl_se.zlt"})
    EXPECT_EQ(after[file], before[file]) << file;
  EXPECT_NE(after["/zl_gra.zlt"].inode, before["/zl_gra.zlt"].inode);
  // The clean folder starts with no cache, so equal bytes show that reused results give the same
  // archives as fresh ones.
  ASSERT_EQ(build(nullptr, nullptr, dir / "clean"), 0);
  for (const char* file : {"zl_gra.zlt", "zl_scr.zlt", "zl_cv.zlt", "_CONFIG.ZLT"})
    EXPECT_EQ(readFile(out + "/" + file), readFile(dir / "clean/" + file)) << file;

  // A changed loop file re-encodes its track; a new no-read mark rewrites only the scripts.
  writeFile(src + "/music/01.loop", "0 30000\n");
  writeFile(src + "/noread.txt", "_sprset\nSCENE1.S\n");
  ASSERT_EQ(build(&m, &r), 0) << m;
  EXPECT_EQ(r.encodedTracks, 1);
  // The no-read mark changes the line bases in the archive table, not the compiled scripts, so the
  // archive is rewritten from cached results.
  EXPECT_EQ(r.compiledScripts, 0);
  EXPECT_EQ(r.written, (std::vector<std::string>{"zl_scr.zlt", "zl_bgm.zlt"}));
  EXPECT_EQ(tableOf(out + "/zl_scr.zlt", ARCHIVE_SCRIPT).entries[0].lineBase, -1);

  // Sources removed: their archives go, and Ogg music takes the place of the WADY track.
  std::filesystem::remove_all(src + "/pictures");
  // The WAV has to go before the Ogg track is added, since a source folder with both kinds of
  // music is an error.
  std::filesystem::remove(src + "/music/01.wav");
  std::filesystem::remove(src + "/music/01.loop");
  writeFile(src + "/music/02.ogg", fixture("sound/tone_mono_48k.ogg"));
  ASSERT_EQ(build(&m, &r), 0) << m;
  EXPECT_EQ(r.removed, (std::vector<std::string>{"zl_bgm.zlt", "zl_gra.zlt"}));
  EXPECT_FALSE(fileExists(out + "/zl_gra.zlt"));
  // The same kind of source name gives another prefix here: 02.ogg becomes BGM02, while 01.wav
  // became M01.
  EXPECT_EQ(namesOf(tableOf(out + "/zl_ogm.zlt", ARCHIVE_OGG_MUSIC)), std::vector<std::string>{"BGM02"});
  std::vector<std::string> cached;
  for (const auto& e : std::filesystem::directory_iterator(out + "/.zoltkit-cache"))
    if (e.path().extension() == ".pic" || e.path().extension() == ".wady") cached.push_back(e.path());
  EXPECT_TRUE(cached.empty()) << "results of removed sources are dropped from the cache";
}

TEST_F(GameBuild, AnErrorStopsTheBuildAndLeavesTheGameFolderAsItWas) {
  struct Case {
    const char* what;
    std::string file, data;  // "" data: the file is removed
    std::string message;     // FILE:LINE below the source folder
  };
  const Case cases[] = {
      {"script error", "scripts/scene1.S", "*A\n:L\n:L\n", "scripts/scene1.S:3: error:"},
      {"no start script", "scripts/_start.S", "", "scripts/_start.S: error: missing"},
      {"not a PNG", "pictures/bad.png", "not a picture", "pictures/bad.png: error:"},
      {"config key", "game.ini", "gameName = x\nnoSuchKey = 1\n", "game.ini:2: error:"},
      {"loop past the end", "music/01.loop", "# frames\n10 40000\n", "music/01.loop:2: error:"},
      {"not a WAV", "music/01.wav", "RIFF", "music/01.wav: error:"},
      {"badly named track", "music/1.wav", toneWav(100), "music/1.wav: error:"},
      {"two kinds of music", "music/02.ogg", fixture("sound/tone_mono_48k.ogg"), "music/02.ogg: error:"},
      {"names differing in case", "pictures/SPRITE.png", readFile(src + "/pictures/Sprite.png"),
       "pictures/Sprite.png: error:"},
  };
  ASSERT_EQ(build(), 0);
  // Taken after a good build, so there are archives, a cache and a manifest that a failed build
  // could damage.
  const auto before = snapshot(out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = src + "/" + c.file, saved;
    bool existed = fileExists(path);
    if (existed) saved = readFile(path);
    if (c.data.empty()) std::filesystem::remove(path);
    else writeFile(path, c.data);
    if (!c.data.empty()) setMtime(path, 3000000);

    std::string m;
    EXPECT_EQ(build(&m), 1);
    EXPECT_NE(m.find(src + "/" + c.message), std::string::npos) << m;
    // The cache and the manifest are included: a failed build must not even record the new times
    // of the sources.
    EXPECT_EQ(snapshot(out), before);
    // A game folder that did not exist is not made.
    EXPECT_EQ(build(nullptr, nullptr, dir / "fresh/game"), 1);
    // Looks at the parent, so a folder made on the way to fresh/game would be noticed as well.
    EXPECT_FALSE(std::filesystem::exists(dir / "fresh"));

    // Puts the sources back, so that the next case has a single fault and its message cannot come
    // from this one.
    if (existed) writeFile(path, saved);
    else std::filesystem::remove(path);
  }
  ASSERT_EQ(build(), 0) << "the sources are whole again";
}

TEST_F(GameBuild, MissingSourcesSayWhatIsMissing) {
  std::filesystem::remove_all(src + "/scripts");
  // The folder exists but is empty, so the message has to come from the lack of scripts, not the
  // lack of a folder.
  std::filesystem::create_directories(src + "/scripts");
  std::string m;
  EXPECT_EQ(build(&m), 1);
  EXPECT_NE(m.find(src + "/scripts: error: no scripts (.S files); a game needs at least scripts/_start.S"),
            std::string::npos)
      << m;
  std::filesystem::remove(src + "/game.ini");
  EXPECT_EQ(build(&m), 1);
  EXPECT_NE(m.find(src + "/game.ini: error: missing"), std::string::npos) << m;
  // A missing argument is a usage error with status 2, apart from the 1 of a failed build.
  EXPECT_EQ(runKit({"build", src}).status, 2);
}

TEST_F(GameBuild, AManifestNeverNamesAFileOutsideTheBuildsOwn) {
  ASSERT_EQ(build(), 0);
  writeFile(dir / "victim", "kept");
  writeFile(out + "/notes.txt", "kept");
  std::string manifest = readFile(out + "/.zoltkit-cache/manifest");
  // The last field of each added line is a file name. The first climbs out of the game folder to
  // victim; the second is inside it but is no output of the build. Neither file may be deleted as
  // an output that is no longer made.
  manifest += "output\t4\t0\tx\t../victim\noutput\t4\t0\tx\tnotes.txt\n";
  writeFile(out + "/.zoltkit-cache/manifest", manifest);
  GameBuildResult r;
  ASSERT_EQ(build(nullptr, &r), 0);
  EXPECT_TRUE(r.removed.empty());
  EXPECT_EQ(readFile(dir / "victim"), "kept");
  EXPECT_EQ(readFile(out + "/notes.txt"), "kept");
}

// A JPEG background whose file name holds blanks: stored under the name a script looks up
// (upper-cased, blanks dropped), decoded to the JPEG's pixels, and found by the engine.
TEST_F(GameBuild, JpegPicturesWithBlanksAreStoredUnderTheNameScriptsLookUp) {
  writeFile(src + "/pictures/bg lecture hall.jpg", readFile(std::string(ZOLT_SOURCE_DIR) + "/tests/kit/fixtures/photo.jpg"));
  // The script writes the name with its blanks and without an extension; the stored entry has to
  // match what the engine makes of it.
  writeFile(src + "/scripts/_start.S", "@BG bg lecture hall\nIn the hall.\n\\\n");
  writeFile(src + "/pictures/notes.txt", "not a picture");
  std::string m;
  ASSERT_EQ(build(&m), 0) << m;
  EXPECT_NE(m.find(src + "/pictures/notes.txt: warning: not a picture type the kit reads (PNG or JPEG); not used"),
            std::string::npos)
      << m;
  EXPECT_EQ(m.find("|"), std::string::npos) << "no internal patterns in messages: " << m;

  ArchiveTable pictures = tableOf(out + "/zl_gra.zlt", ARCHIVE_GRAPHICS);
  ASSERT_EQ(namesOf(pictures), (std::vector<std::string>{"BG01", "BGLECTUREHALL", "SPRITE"}));
  std::string data, error;
  ASSERT_EQ(readArchiveEntryFile(out + "/zl_gra.zlt", pictures.entries[1], data, error), 0);
  std::vector<uint8_t> raw;
  PictureHeader ph;
  ASSERT_EQ(decodePictureBytes((const uint8_t*)data.data(), data.size(), &ph, &raw), 0);
  // The expected pixels come from decoding the same JPEG here, so the comparison can be exact
  // although JPEG is lossy.
  int jpeg = platPictureLoadFile(src + "/pictures/bg lecture hall.jpg"), w = 0, h = 0;
  ASSERT_GE(jpeg, 0);
  ASSERT_EQ(platPictureSize(jpeg, &w, &h), 0);
  ASSERT_EQ(w, 64);
  EXPECT_EQ(raw, std::vector<uint8_t>(platPicturePixels(jpeg), platPicturePixels(jpeg) + w * h * 4));
  platPictureFree(jpeg);

  std::filesystem::create_directories(dir / "settings");
  std::string engineOut;
  int status = runProgram({builtProgram("zolt"), "--headless", "--frames", "60", "--log-script-errors", out},
                          {"XDG_RUNTIME_DIR=" + dir.path, "ZOLT_SETTINGS_DIR=" + (dir / "settings"),
                           "XDG_DATA_HOME=" + (dir / "data"), "XDG_CACHE_HOME=" + (dir / "cache")},
                          &engineOut);
  EXPECT_EQ(status, 0) << engineOut;
  // The engine was told to log script errors, so the picture's name in its output would mean that
  // the lookup failed.
  EXPECT_EQ(engineOut.find("BGLECTUREHALL"), std::string::npos) << engineOut;
}

TEST_F(GameBuild, TwoFilesGivingOneEntryNameAreAnErrorNamingBoth) {
  // The first file of each pair is added and the second is already there. Without blanks and
  // extension, "bg 01.jpg" and "bg01.png" both give BG01.
  const char* cases[][2] = {{"pictures/bg 01.jpg", "pictures/bg01.png"}, {"pictures/SPRITE.png", "pictures/Sprite.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    writeFile(src + "/" + c[0], readFile(src + "/" + c[1]));
    std::string m;
    EXPECT_EQ(build(&m), 1);
    EXPECT_NE(m.find(std::string(c[0])), std::string::npos) << m;
    EXPECT_NE(m.find(std::string(c[1])), std::string::npos) << m;
    // Removes the added file, so that the second pair is the only clash left in its build.
    std::filesystem::remove(src + "/" + c[0]);
  }
}

// The engine plays Ogg Theora movies only: a movie of another kind is stored but warned about.
TEST_F(GameBuild, AMovieThatIsNotOggTheoraIsWarnedAbout) {
  std::string m;
  ASSERT_EQ(build(&m), 0) << m;
  const std::string warning = src + "/movies/op.mpg: warning: not an Ogg Theora movie; the engine will not play it";
  EXPECT_NE(m.find(warning), std::string::npos) << m;
  // op.mpg has to go first: beside op.ogv it would give the entry name OP twice.
  std::filesystem::remove(src + "/movies/op.mpg");
  OgvSpec spec;
  // One grey frame is enough to make a real Theora movie, since the extension alone should not
  // settle the question.
  spec.frames = {0x808080};
  writeFile(src + "/movies/op.ogv", encodeOgv(spec));
  ASSERT_EQ(build(&m), 0) << m;
  EXPECT_EQ(m.find("not an Ogg Theora movie"), std::string::npos) << m;
  ArchiveTable movies = tableOf(out + "/zl_anim.zlt", ARCHIVE_MOVIE);
  EXPECT_EQ(namesOf(movies), (std::vector<std::string>{"OP"}));
}
