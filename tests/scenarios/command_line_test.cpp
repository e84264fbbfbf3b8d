// Wrong command lines and event scripts are usage errors (status 2) with a message that says
// what is wrong; outputs that cannot be written fail the run (status 1).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/options.h"
#include "platform/automation.h"
#include "support/test_support.h"

namespace {

struct CommandLine : ::testing::Test {
  TempDir dir;
  std::string game;
  void SetUp() override {
    isolateProcess(dir);
    game = dir.file("game");
    makeMinimalGame(game);
  }
  std::vector<std::string> env() const {
    return {"XDG_RUNTIME_DIR=" + dir.file("run"), "ZOLT_SETTINGS_DIR=" + dir.file("settings")};
  }
  // A short headless run of the minimal game with extra options; its status, output in *out.
  int run(std::vector<std::string> extra, std::string* out) {
    // The extra options come after "--frames 3", so a test can give --frames a second time; the
    // game folder stays last.
    std::vector<std::string> argv = {builtProgram("zolt"), "--headless", "--frames", "3"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(game);
    return runProgram(argv, env(), out, 20000);
  }
};

// Parses in the test process, without starting the program. The arguments are taken by value, so
// putting the program name in front leaves the caller's table alone, and o is reset so that no
// value survives from an earlier call.
bool parse(std::vector<const char*> args, EngineOptions& o, std::string& error) {
  args.insert(args.begin(), "zolt");
  o = EngineOptions();
  return parseOptions((int)args.size(), args.data(), o, error);
}

}  // namespace

// The refused values sit just past what 32 bits hold: 2147483648 is one more than the largest int,
// 4294967296 would wrap to seed 0 and 4294967298 to frame 2. The largest values that fit must
// pass, and so must seed -1, which stands for 4294967295.
TEST(Options, NumbersThatWouldWrapAreRefused) {
  struct Case {
    std::vector<const char*> args;
    const char* message;  // "" when the line is good
  } cases[] = {
      {{"--frames", "2147483648"}, "--frames 2147483648 is out of range"},
      {{"--frames", "99999999999999999999999999"}, "--frames 999999999999999999999999... is out of range"},
      {{"--frames", "-1"}, "--frames -1 is out of range"},
      {{"--frames", "12x"}, "--frames needs a number"},
      {{"--shot", "4294967298:F.png"}, "--shot frame 4294967298 is out of range"},
      {{"--shot", ":F.png"}, "--shot needs FRAME:FILE.png"},
      {{"--seed", "4294967296"}, "--seed 4294967296 is out of range"},
      {{"--frames", "2147483647"}, ""},
      {{"--shot", "2147483647:F.png"}, ""},
      {{"--seed", "4294967295"}, ""},
      {{"--seed", "-1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args[0]) + " " + c.args[1]);
    EngineOptions o;
    std::string error;
    // An empty message makes !*c.message true, so parsing must succeed for exactly the rows
    // without one.
    EXPECT_EQ(parse(c.args, o, error), !*c.message);
    EXPECT_EQ(error.find(c.message) == std::string::npos, false) << error;
  }
  EngineOptions o;
  std::string error;
  // Stops the test on failure, because shots[0] below needs the parsed entry to exist.
  ASSERT_TRUE(parse({"--frames", "2147483647", "--shot", "7:a.png", "--seed", "-1"}, o, error));
  EXPECT_EQ(o.frames, 2147483647);
  EXPECT_EQ(o.shots[0].first, 7);
  EXPECT_EQ(o.seed, 4294967295u);
}

TEST_F(CommandLine, AnOutOfRangeNumberIsAUsageError) {
  std::string out;
  EXPECT_EQ(run({"--frames", "2147483648"}, &out), 2) << "would run for ever";
  EXPECT_NE(out.find("out of range"), std::string::npos) << out;
  // Wrapped to 32 bits, 4294967298 is 2, a frame this three-frame run would reach; the missing
  // picture shows that the number was refused and not cut down.
  EXPECT_EQ(run({"--shot", "4294967298:" + dir.file("f.png")}, &out), 2) << out;
  EXPECT_FALSE(fileExists(dir.file("f.png"))) << "frame 2 is not frame 4294967298";
}

TEST_F(CommandLine, EventScriptsThatCannotBeUsedAreRefused) {
  ::mkdir(dir.file("folder").c_str(), 0755);
  std::string binary = "0 move 1 2\n";
  for (int i = 0; i < 256; ++i) binary += (char)i;
  // Frame 4294967297 would wrap to 1. The two devices never end, so the program must give up on
  // them without reading to the end; the noise row expects no line number, since random bytes can
  // hold newlines anywhere.
  struct Case {
    const char* what;
    std::string contents;  // written to events.txt unless path is given
    std::string path;
    const char* message;
  } cases[] = {
      {"a frame past 2^31", "0 move 1 2\n4294967297 click 1 1\n", "", "events.txt:2: a frame number or \"wait\" \"4294967297\" is out of range"},
      {"a coordinate far off", "1 click 99999999999 1\n", "", "events.txt:1: X Y \"99999999999\" is out of range"},
      {"wheel steps", "1 wheel 2147483648\n", "", "is out of range (-10000 to 10000)"},
      {"a binary file", binary, "", "events.txt:2: not an event script (a binary file)"},
      {"an endless line", std::string(100000, 'x'), "", "events.txt:1: a line longer than 4096 bytes"},
      {"zeros without end", "", "/dev/zero", "/dev/zero:1: not an event script"},
      {"noise without end", "", "/dev/urandom", "not an event script"},
      {"a folder", "", dir.file("folder"), "is a folder, not an event script"},
      {"a missing file", "", dir.file("missing.txt"), "cannot read the event script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = c.path.empty() ? dir.file("events.txt") : c.path;
    if (c.path.empty()) writeFile(path, c.contents);
    std::string out;
    EXPECT_EQ(run({"--input", path, "--dump-state", dir.file("state.json")}, &out), 2);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // All rows share this path, so a dump written by one row would fail the later ones too.
    EXPECT_FALSE(fileExists(dir.file("state.json"))) << "the run never started";
  }
}

// Unlike the scripts refused above, these bad lines leave the status at 0 and the rest of the
// script in use.
TEST_F(CommandLine, LinesNotUnderstoodAreSkippedWithAMessageThatSaysWhatIsMissing) {
  std::string longVerb(300, 'q');
  // The spaces after "menu" do not count as its text, and the 300-letter verb is quoted by its
  // first 32 letters only. The last line is good and falls on frame 2, within the run's three
  // frames.
  writeFile(dir.file("events.txt"), "5 drop\n5 menu   \n1 " + longVerb + "\n1 key\n2 keydown LShift\n");
  std::string out;
  ASSERT_EQ(run({"--input", dir.file("events.txt"), "--dump-state", dir.file("state.json")}, &out), 0) << out;
  EXPECT_NE(out.find("events.txt:1: drop needs the path of the dropped file"), std::string::npos) << out;
  EXPECT_NE(out.find("events.txt:2: menu needs the text of a menu item"), std::string::npos) << out;
  EXPECT_NE(out.find("events.txt:3: unknown event \"" + longVerb.substr(0, 32) + "...\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("events.txt:4: expected a key name"), std::string::npos) << out;
  // Exactly 1: the "key" line without a name must not count as a key press.
  EXPECT_NE(readFile(dir.file("state.json")).find("\"keyDowns\": 1"), std::string::npos) << "the good line applies";
}

// On Linux /dev/full opens normally and fails when written, while the missing folder already fails
// at opening, so both ways of losing an output are covered.
TEST_F(CommandLine, OutputsThatCannotBeWrittenFailTheRun) {
  struct Case {
    const char* option;
    const char* message;
  } cases[] = {
      {"--dump-state", "/dev/full: cannot write the state dump (No space left on device)"},
      {"--audio-out", "/dev/full: cannot write the sound (No space left on device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::string out;
    EXPECT_EQ(run({c.option, "/dev/full"}, &out), 1);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(run({c.option, dir.file("missing/out")}, &out), 1) << "a folder that is not there";
    EXPECT_NE(out.find("No such file or directory"), std::string::npos) << out;
  }
  std::string out;
  // The same two options with writable paths succeed, so the failures above come from the
  // destination and not from the options.
  EXPECT_EQ(run({"--dump-state", dir.file("state.json"), "--audio-out", dir.file("out.wav")}, &out), 0) << out;
  EXPECT_TRUE(fileExists(dir.file("out.wav")));
}
