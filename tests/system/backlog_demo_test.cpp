// The backlog screens through the demo, headless: scene replay by the wheel (G56 = 0) steps back
// to the third newest page with its scene, speaker and voice and gives back the live frame when
// it steps forward past the newest; the list (G56 = 1) after forty waits scrolls by the arrow, the
// wheel and the thumb, plays a voice from its button and gives back the live frame on exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sound/sound_rig.h"
#include "support/golden.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The title's first option, then n message waits clicked below the window's text.
std::string waits(int n) {
  std::string s = "wait click 640 74\n";
  for (int k = 0; k < n; ++k) s += "wait click 640 620\n";
  return s;
}

// A copy of the built demo; G56's default (configuration byte 1573) as given.
std::string demoCopy(const TempDir& dir, const std::string& name, int backlogStyle) {
  std::string game = copyBuiltDemo(dir, name);
  std::string config = readFile(game + "/_CONFIG.ZLT");
  if (config.size() == 4096) config[1573] = (char)backlogStyle;
  writeFile(game + "/_CONFIG.ZLT", config);
  return game;
}

struct HeadlessRun {
  std::string folder;
  int status = -1;
  std::string output;
  std::string file(const std::string& name) const { return folder + "/" + name; }
};

// Plays a game headless with events and shots (frame, name) into a folder of its own.
HeadlessRun play(const TempDir& dir, const std::string& game, const std::string& name, const std::string& events, int frames,
         const std::vector<std::pair<int, std::string>>& shots) {
  HeadlessRun r;
  r.folder = dir.file(name);
  fs::create_directories(r.folder);
  writeFile(r.file("events.txt"), events);
  std::vector<std::string> argv = {builtProgram("zolt"), "--headless", "--frames", std::to_string(frames),
                                   "--seed", "1", "--log-script-errors", "--input", r.file("events.txt"),
                                   "--audio-out", r.file("sound.wav"), "--data-dir", r.file("data"),
                                   "--cache-dir", r.file("cache"), "--settings-dir", r.file("settings"),
                                   "--dump-state", r.file("state.json")};
  for (const auto& [frame, shot] : shots) {
    argv.push_back("--shot");
    argv.push_back(std::to_string(frame) + ":" + r.file(shot + ".png"));
  }
  argv.push_back(game);
  r.status = runProgram(argv, {"XDG_RUNTIME_DIR=" + dir.file("run")}, &r.output, 240000);
  return r;
}

// Two shots of a run, pixel for pixel.
bool sameShot(const HeadlessRun& r, const std::string& a, const std::string& b) {
  std::string pa = r.file(a + ".png"), pb = r.file(b + ".png");
  return fileExists(pa) && fileExists(pb) && readFile(pa) == readFile(pb);
}

std::string golden(const HeadlessRun& r, const std::string& shot, const std::string& name) {
  int picture = platPictureLoadFile(r.file(shot + ".png"));
  if (picture < 0) return shot + " was not taken";
  std::string diff = compareGolden(name, picture);
  platPictureFree(picture);
  return diff;
}

// Where the sound of a run first differs from a run without one action, and the level of the
// difference over 300 ms from there: the sound that action started.
void soundOfOneAction(const HeadlessRun& with, const HeadlessRun& without, size_t* from, double* level) {
  std::vector<int16_t> a = readCaptureWav(with.file("sound.wav")), b = readCaptureWav(without.file("sound.wav"));
  size_t n = std::min(a.size(), b.size());
  *from = n;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) {
      *from = i;
      break;
    }
  std::vector<int16_t> d;
  for (size_t i = *from; i < n && i < *from + 300 * 48; ++i) d.push_back((int16_t)std::clamp(a[i] - b[i], -32768, 32767));
  *level = levelAt(d, 0, 300);
}

}  // namespace

TEST(BacklogDemo, SceneReplayStepsBackToTheThirdNewestPageAndGivesBackTheLiveFrame) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(std::string(ZOLT_BINARY_DIR) + "/demo-game/_CONFIG.ZLT")) << "the build makes the demo game";
  const std::string game = demoCopy(dir, "game", 0);
  // Fourteen waits leave four pages recorded; the waits are over long before frame 2800.
  const std::string steps = waits(14) + "2800 move 640 400\n2801 wheel 1\n2806 wheel 1\n";
  const std::string third = "2811 wheel 1\n2821 wheel -1\n2826 wheel -1\n2831 wheel -1\n";
  std::vector<std::pair<int, std::string>> shots = {{2800, "before"}, {2805, "newest"}, {2815, "third"},
                                                    {2831, "after"}};
  auto control = std::async(std::launch::async, [&] { return play(dir, game, "two-steps", steps, 2840, {}); });
  HeadlessRun r = play(dir, game, "replay", steps + third, 2840, shots);
  HeadlessRun two = control.get();
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_EQ(two.status, 0) << two.output;
  EXPECT_EQ(r.output, "") << "no script message";
  // The third newest page: "港の方から" on the dusk with Nana, the speaker's plate, its voice, and
  // the going-back button (docs/accessibility.md) at the top right.
  EXPECT_EQ(golden(r, "third", "demo_replay_third"), "");
  EXPECT_FALSE(sameShot(r, "before", "newest"));
  size_t from = 0;
  double level = 0;
  soundOfOneAction(r, two, &from, &level);
  EXPECT_GT(from, (size_t)2700 * 16 * 48) << "the runs sound the same before the third step";
  EXPECT_GT(level, 1000) << "the third step plays the page's voice";
  // Forward from the newest: closed, and the frame is the live one again.
  EXPECT_TRUE(sameShot(r, "before", "after"));
}

TEST(BacklogDemo, TheListScrollsPlaysAVoiceAndGivesBackTheLiveFrame) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(std::string(ZOLT_BINARY_DIR) + "/demo-game/_CONFIG.ZLT")) << "the build makes the demo game";
  const std::string game = demoCopy(dir, "game", 1);
  // Forty waits: twelve pages and more recorded; they are over long before frame 4500. The
  // list: the scroll column at (1180, 60), the up arrow on top, the bar from y 100 over 480 with
  // a 40-pixel thumb, voice buttons at x 1090 on 40-pixel rows from y 60, exit at (1140, 660).
  std::string events = waits(40) +
                       "4500 wheel 1\n"
                       "4510 move 1195 75\n4511 press left\n4530 release left\n"  // the up arrow held
                       "4540 wheel -1\n"
                       "4550 move 1195 300\n4551 press left\n4552 move 1195 0\n"  // the thumb to the top
                       "4555 move 1195 719\n4557 release left\n";                 // and to the bottom
  const std::string voice = "4560 click 1105 355\n";  // the voice button of the eighth row (gen02)
  const std::string exit = "4580 click 1200 680\n4590 menu ロード\n";  // the menu is as in play again
  std::vector<std::pair<int, std::string>> shots = {{4499, "before"}, {4505, "open"},   {4531, "held"},
                                                    {4541, "wheel"},  {4553, "top"},    {4556, "bottom"},
                                                    {4580, "closed"}};
  auto control = std::async(std::launch::async, [&] { return play(dir, game, "no-voice", events + exit, 4600, {}); });
  HeadlessRun r = play(dir, game, "list", events + voice + exit, 4600, shots);
  HeadlessRun quiet = control.get();
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_EQ(r.output, "") << "no script message";
  EXPECT_EQ(golden(r, "open", "demo_backlog_list"), "");
  // Held on the up arrow it scrolled back; the wheel towards the player one line forward again.
  EXPECT_EQ(golden(r, "held", "demo_backlog_list_held"), "");
  EXPECT_FALSE(sameShot(r, "held", "wheel"));
  EXPECT_FALSE(sameShot(r, "open", "wheel"));
  // The thumb at the top shows the oldest lines; at the bottom the newest, as the list opened.
  EXPECT_EQ(golden(r, "top", "demo_backlog_list_top"), "");
  EXPECT_TRUE(sameShot(r, "open", "bottom"));
  // The voice button of the row clicked plays that voice.
  size_t from = 0;
  double level = 0;
  soundOfOneAction(r, quiet, &from, &level);
  EXPECT_GT(from, (size_t)4400 * 16 * 48) << "the runs sound the same before the click";
  EXPECT_GT(level, 1000) << "the button plays its voice";
  // Exit: the live frame again.
  EXPECT_TRUE(sameShot(r, "before", "closed"));
  EXPECT_EQ(field(readFile(r.file("state.json")), "systemScreen"), "5") << "the load screen opened from the menu";
}
