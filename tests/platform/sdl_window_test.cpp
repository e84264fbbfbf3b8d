// The real window under Xvfb: the zolt binary opens its window, takes a real click, shows the
// same picture as the headless run below its menu strip, and closes like a window manager asks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/menu_strip.h"
#include "platform/sdl/sdl_state.h"
#include "platform/x11_client.h"
#include "support/ogv_encoder.h"
#include "support/test_support.h"
#include "system/save_data.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 480;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The environment of this process with some variables replaced and some removed.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set,
                                         const std::vector<std::string>& unset = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : set) replaced = replaced || entry.rfind(name + "=", 0) == 0;
    for (const std::string& name : unset) replaced = replaced || entry.rfind(name + "=", 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

// Starts a program; its output goes to logPath, or to *pipeOut when given. extraFd, when not
// -1, becomes descriptor 3 of the child. The child dies with this process.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& logPath, int* pipeOut = nullptr, int extraFd = -1) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int out[2] = {-1, -1};
  if (pipeOut && pipe2(out, O_CLOEXEC) != 0) return -1;
  int log = pipeOut ? -1 : open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int target = pipeOut ? out[1] : log;
    if (target >= 0) {
      dup2(target, 1);
      if (!pipeOut) dup2(target, 2);
    }
    if (extraFd >= 0) dup2(extraFd, 3);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  if (log >= 0) close(log);
  if (pipeOut) {
    close(out[1]);
    if (pid < 0) close(out[0]);
    else *pipeOut = out[0];
  }
  return pid;
}

// Waits for a child to end; its exit status, or -1 when it did not end in time (it is then
// left running) or ended by a signal.
int waitFor(pid_t pid, int timeoutMs, bool* ended = nullptr) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(timeoutMs));
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (ended) *ended = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (r < 0 || Clock::now() > deadline) {
      if (ended) *ended = r < 0;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Runs a helper program to its end and collects its standard output; exit status or -1.
int runCapture(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutMs,
               std::string* output) {
  int fd = -1;
  pid_t pid = spawn(argv, env, "", &fd);
  if (pid < 0) return -1;
  output->clear();
  auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(timeoutMs));
  char buf[65536];
  for (;;) {
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    output->append(buf, (size_t)n);
  }
  close(fd);
  bool ended = false;
  int status = waitFor(pid, std::max(100, (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   deadline - Clock::now()).count()), &ended);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return status;
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A window screenshot in X's dump format: only the ZPixmap, 24/32-bit true-colour case the
// server gives us; anything else or any short data is refused.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB
  uint32_t at(int x, int y) const { return rgb[(size_t)y * width + x]; }
};

bool parseXwd(const std::string& data, Screenshot& shot, std::string& error) {
  auto card = [&](size_t index) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + index * 4;
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
  };
  if (data.size() < 100) return error = "short header", false;
  uint32_t headerSize = card(0), version = card(1), format = card(2), width = card(4), height = card(5);
  uint32_t byteOrder = card(7), bitsPerPixel = card(11), bytesPerLine = card(12);
  uint32_t masks[3] = {card(14), card(15), card(16)};
  uint32_t colours = card(19);
  if (version != 7 || format != 2) return error = "not a version 7 ZPixmap", false;
  if (bitsPerPixel != 32 && bitsPerPixel != 24) return error = "unsupported pixel size", false;
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return error = "bad size", false;
  if (bytesPerLine < width * (bitsPerPixel / 8)) return error = "bad line length", false;
  uint64_t offset = (uint64_t)headerSize + (uint64_t)colours * 12;
  if (headerSize < 100 || offset + (uint64_t)bytesPerLine * height > data.size()) return error = "short image", false;
  int shifts[3];
  for (int c = 0; c < 3; ++c) {
    if (masks[c] == 0) return error = "no colour mask", false;
    shifts[c] = __builtin_ctz(masks[c]);
  }
  shot.width = (int)width;
  shot.height = (int)height;
  shot.rgb.assign((size_t)width * height, 0);
  const unsigned char* img = reinterpret_cast<const unsigned char*>(data.data()) + offset;
  int bytes = (int)bitsPerPixel / 8;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = img + (size_t)y * bytesPerLine + (size_t)x * bytes;
      uint32_t v = 0;
      for (int b = 0; b < bytes; ++b) v |= (uint32_t)p[b] << (byteOrder == 0 ? 8 * b : 8 * (bytes - 1 - b));
      uint32_t out = 0;
      for (int c = 0; c < 3; ++c) out |= (((v & masks[c]) >> shifts[c]) & 0xFF) << (16 - 8 * c);
      shot.rgb[(size_t)y * width + x] = out;
    }
  return true;
}

class SdlWindow : public ::testing::Test {
 protected:
  fs::path root, game, settings, runtime, data;  // data: where the engine keeps this game's files
  std::string title, token, display;
  std::vector<pid_t> children;

  void SetUp() override {
    for (const char* p : {"Xvfb", "xdotool", "xwd"})
      if (!onPath(p)) GTEST_SKIP() << p << " is not installed";
    char tmpl[] = "/tmp/zolt-sdl-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    game = root / "game";
    settings = root / "settings";
    runtime = root / "runtime";
    fs::create_directories(game);
    fs::create_directories(settings / "Brindlewax");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // Every run of this test, the window's and the headless one, keeps its files here.
    ::setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    data = root / "share" / "zolt" / "sdltest";
    // The error log switch, so the exit steps leave a file we can see.
    std::ofstream(settings / "Brindlewax" / "ZOLT.ini") << "ZL_LOG_ERR=1\n";

    token = "ZOLTWIN" + std::to_string(getpid());
    title = platUtf8ToCp932(token + " 窓の試験");
    std::string config(4096, '\0');
    std::memcpy(&config[0], "sdltest", 7);
    std::memcpy(&config[64], title.data(), std::min<size_t>(title.size(), 63));
    config[520] = 0;  // 640 x 480
    std::ofstream(game / "_CONFIG.ZLT", std::ios::binary) << config;
    writeStartArchive(game.string());
  }

  void TearDown() override {
    // Newest first, so the X server goes last; asked politely so it clears its socket and lock.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      kill(*it, SIGTERM);
      bool ended = false;
      waitFor(*it, 3000, &ended);
      if (!ended) {
        kill(*it, SIGKILL);
        waitpid(*it, nullptr, 0);
      }
    }
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& log, int extraFd = -1) {
    pid_t pid = spawn(argv, env, (root / log).string(), nullptr, extraFd);
    if (pid > 0) children.push_back(pid);
    return pid;
  }

  // Waits for a child started by start(); its exit status, -1 on timeout or a signal.
  int finish(pid_t pid, int timeoutMs) {
    bool ended = false;
    int status = waitFor(pid, timeoutMs, &ended);
    if (ended) children.erase(std::remove(children.begin(), children.end(), pid), children.end());
    return status;
  }

  std::vector<std::string> env() const {
    std::vector<std::pair<std::string, std::string>> set = {
        {"DISPLAY", display}, {"XDG_RUNTIME_DIR", runtime.string()}, {"SDL_AUDIODRIVER", "dummy"}};
    if (kSanitized) {
      // SDL unloads the X libraries it opened, and D-Bus keeps its connection: their memory
      // reads as leaked at exit. Memory errors are still caught in the window process.
      const char* asan = std::getenv("ASAN_OPTIONS");
      set.push_back({"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"});
    }
    return environmentWith(set);
  }

  // Starts Xvfb on a display number it finds free; false when it did not come up.
  bool startXvfb(const std::string& screen = "1280x1024x24") {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t pid = start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
                      environmentWith({}), "xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(15000));
    while (pid > 0 && Clock::now() < deadline && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) < 0) break;
      char c[16];
      ssize_t n = (p.revents & POLLIN) ? read(fds[0], c, sizeof c) : 0;
      if (n < 0 || (n == 0 && (p.revents & POLLHUP))) break;
      number.append(c, n > 0 ? (size_t)n : 0);
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return false;
    display = ":" + number.substr(0, number.find('\n'));
    return true;
  }

  // The X window id of our window, 0 when none appeared in time; *count gets how many match.
  unsigned long findWindow(int timeoutMs, int* count = nullptr) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(timeoutMs));
    do {
      std::string out;
      runCapture({"xdotool", "search", "--name", token}, env(), 5000, &out);
      std::istringstream lines(out);
      std::vector<unsigned long> ids;
      std::string line;
      while (std::getline(lines, line))
        if (!line.empty()) ids.push_back(std::stoul(line));
      if (count) *count = (int)ids.size();
      if (!ids.empty()) return ids.front();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    return 0;
  }

  std::string zolt() const { return ZOLT_BINARY_DIR "/zolt"; }

  std::string run(const std::vector<std::string>& argv) {
    std::string out;
    EXPECT_EQ(runCapture(argv, env(), 5000, &out), 0) << argv[0] << " " << argv[1];
    return out;
  }

  bool screenshot(unsigned long window, Screenshot& shot) {
    std::string xwd, error;
    if (runCapture({"xwd", "-id", std::to_string(window), "-silent"}, env(), 10000, &xwd) != 0) return false;
    bool ok = parseXwd(xwd, shot, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  // A screenshot once the window shows its first drawn frame (the strip is there).
  bool drawnScreenshot(unsigned long window, Screenshot& shot) {
    for (auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(10000)); Clock::now() < deadline;) {
      if (screenshot(window, shot) && lightStripPixels(shot) > shot.width * (kMenuStripHeight - 1) / 2) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  static int lightStripPixels(const Screenshot& shot) {
    int light = 0;
    for (int y = 0; y < std::min(kMenuStripHeight - 1, shot.height); ++y)
      for (int x = 0; x < shot.width; ++x) {
        uint32_t p = shot.at(x, y);
        if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= 3 * 0xE0) ++light;
      }
    return light;
  }
};

// Columns of the strip holding black text: the enabled items (the others are greyed).
std::pair<int, int> enabledTextColumns(const Screenshot& shot) {
  int from = -1, to = -1;
  for (int y = 0; y < std::min(kMenuStripHeight, shot.height); ++y)
    for (int x = 0; x < shot.width; ++x) {
      uint32_t p = shot.at(x, y);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x40) {
        from = from < 0 ? x : std::min(from, x);
        to = std::max(to, x);
      }
    }
  return {from, to};
}

TEST_F(SdlWindow, RealWindowTakesAClickShowsTheFrameAndClosesCleanly) {
  // The headless picture of the same game, taken before the window run; its log is removed so
  // the log found later comes from the window run's exit steps.
  fs::path headlessShot = root / "headless.png";
  pid_t headless = start({zolt(), "--headless", "--frames", "3", "--shot", "2:" + headlessShot.string(),
                          "--settings-dir", settings.string(), game.string()},
                         environmentWith({{"XDG_RUNTIME_DIR", runtime.string()}}), "headless.log");
  ASSERT_GT(headless, 0);
  ASSERT_EQ(finish(headless, 30000), 0) << readText(root / "headless.log");
  fs::remove(data / "_LOG_ERR.TXT");
  int reference = platPictureLoadFile(headlessShot.string());
  ASSERT_GE(reference, 0) << "no headless frame";
  std::vector<uint8_t> expected(platPicturePixels(reference), platPicturePixels(reference) + kWidth * kHeight * 4);
  platPictureFree(reference);

  ASSERT_TRUE(startXvfb()) << readText(root / "xvfb.log");
  fs::path dump = root / "dump.json";
  pid_t engine = start({zolt(), "--settings-dir", settings.string(), "--dump-state", dump.string(), game.string()},
                       env(), "zolt.log");
  ASSERT_GT(engine, 0);
  unsigned long window = findWindow(20000);
  ASSERT_NE(window, 0u) << "no window appeared\n" << readText(root / "zolt.log");
  std::string id = std::to_string(window);

  // A second copy, while the first runs, ends at once without a window of its own.
  fs::path secondDump = root / "second.json";
  pid_t second = start({zolt(), "--settings-dir", settings.string(), "--dump-state", secondDump.string(),
                        game.string()}, env(), "second.log");
  ASSERT_GT(second, 0);
  EXPECT_EQ(finish(second, 20000), 0) << readText(root / "second.log");
  EXPECT_EQ(readText(root / "second.log"), "zolt: " + token + " 窓の試験 is already running\n");
  int windows = 0;
  findWindow(1000, &windows);
  EXPECT_EQ(windows, 1);
  EXPECT_FALSE(fs::exists(secondDump));

  std::string out;
  EXPECT_EQ(runCapture({"xdotool", "windowfocus", id}, env(), 5000, &out), 0);
  // Inside the game picture: below the strip, away from the edges.
  EXPECT_EQ(runCapture({"xdotool", "mousemove", "--window", id, "320", std::to_string(kMenuStripHeight + 240),
                        "click", "1"}, env(), 5000, &out), 0);
  // A key typed to the focused window: "A" has no action, so it counts only as a key down.
  EXPECT_EQ(runCapture({"xdotool", "key", "a"}, env(), 5000, &out), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  Screenshot shot;
  ASSERT_TRUE(drawnScreenshot(window, shot)) << "no menu strip";
  // The window has the size the engine asked for: the game at scale 1 and the strip above.
  EXPECT_EQ(shot.width, kWidth);
  EXPECT_EQ(shot.height, kHeight + kMenuStripHeight);

  // The game area, found as the backend places it: below the strip, letterboxed, aspect kept.
  auto gamePixelsDiffering = [&](const Screenshot& shot) {
    int areaHeight = shot.height - kMenuStripHeight;
    double scale = std::min((double)shot.width / kWidth, (double)areaHeight / kHeight);
    if (scale <= 0) return -1;
    int left = (shot.width - (int)(kWidth * scale + 0.5)) / 2;
    int top = kMenuStripHeight + (areaHeight - (int)(kHeight * scale + 0.5)) / 2;
    int mismatches = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        int sx = std::min(shot.width - 1, left + (int)((x + 0.5) * scale));
        int sy = std::min(shot.height - 1, top + (int)((y + 0.5) * scale));
        uint32_t got = shot.at(sx, sy);
        const uint8_t* want = &expected[((size_t)y * kWidth + x) * 4];  // B, G, R, A
        int diff = std::max({std::abs((int)(got & 0xFF) - want[0]), std::abs((int)((got >> 8) & 0xFF) - want[1]),
                             std::abs((int)((got >> 16) & 0xFF) - want[2])});
        if (diff > 8) ++mismatches;
      }
    return mismatches;
  };
  EXPECT_EQ(gamePixelsDiffering(shot), 0) << "game pixels that differ from the headless frame";

  // The still frame is not drawn again by the engine, but the window is: spoiled and exposed, it
  // shows the frame again.
  ASSERT_EQ(x11SpoilAndExpose(display, window), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Screenshot exposed;
  ASSERT_TRUE(screenshot(window, exposed));
  EXPECT_EQ(gamePixelsDiffering(exposed), 0) << "the exposed window does not show the frame again";
  EXPECT_GT(lightStripPixels(exposed), exposed.width * (kMenuStripHeight - 1) / 2) << "nor its menu strip";

  // The strip holds the item texts.
  int dark = 0;
  for (int y = 0; y < kMenuStripHeight - 1; ++y)
    for (int x = 0; x < shot.width; ++x) {
      uint32_t p = shot.at(x, y);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) <= 3 * 0xB0) ++dark;
    }
  EXPECT_GT(dark, 100) << "no item text in the menu strip";

  ASSERT_EQ(x11SendWindowClose(display, window), 0);
  EXPECT_EQ(finish(engine, 20000), 0) << readText(root / "zolt.log");
  std::string state = readText(dump);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(state, m, std::regex("\"presses\": ([0-9]+)"))) << state;
  EXPECT_GE(std::stoi(m[1]), 1) << "the click did not reach the engine";
  ASSERT_TRUE(std::regex_search(state, m, std::regex("\"keyDowns\": ([0-9]+)"))) << state;
  EXPECT_GE(std::stoi(m[1]), 1) << "the key did not reach the engine";
  EXPECT_TRUE(fs::exists(data / "_LOG_ERR.TXT")) << "the exit steps did not run";
}

TEST_F(SdlWindow, ResizedWindowOffersStandardSizeWhoseMenuItemRestoresIt) {
  ASSERT_TRUE(startXvfb()) << readText(root / "xvfb.log");
  pid_t engine = start({zolt(), "--settings-dir", settings.string(), game.string()}, env(), "zolt.log");
  ASSERT_GT(engine, 0);
  unsigned long window = findWindow(20000);
  ASSERT_NE(window, 0u) << "no window appeared\n" << readText(root / "zolt.log");
  std::string id = std::to_string(window);
  run({"xdotool", "windowfocus", id});
  // At start every item is greyed (no game runs); dragging the window larger adds the
  // standard-size item, the one item enabled.
  Screenshot shot;
  ASSERT_TRUE(drawnScreenshot(window, shot)) << "no menu strip";
  EXPECT_EQ(enabledTextColumns(shot).first, -1);
  run({"xdotool", "windowsize", id, "900", "680"});  // stays on the screen, so xwd sees all of it
  std::pair<int, int> item{-1, -1};
  for (auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(10000)); item.first < 0 && Clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (screenshot(window, shot)) item = enabledTextColumns(shot);
  }
  ASSERT_GE(item.first, 0) << "no standard-size item after the resize";
  EXPECT_EQ(shot.width, 900);

  run({"xdotool", "mousemove", "--window", id, std::to_string((item.first + item.second) / 2),
       std::to_string(kMenuStripHeight / 2), "click", "1"});
  for (auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(10000)); Clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (screenshot(window, shot) && shot.width == kWidth && enabledTextColumns(shot).first < 0) break;
  }
  EXPECT_EQ(shot.width, kWidth);
  EXPECT_EQ(shot.height, kHeight + kMenuStripHeight);
  EXPECT_EQ(enabledTextColumns(shot).first, -1) << "the item is still there";

  ASSERT_EQ(x11SendWindowClose(display, window), 0);
  EXPECT_EQ(finish(engine, 20000), 0) << readText(root / "zolt.log");
}

// Times this thread gave the processor up (each sleep or wait that blocked).
long voluntarySwitches() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

// What the child of the pad wait test saw.
struct PadWaitSeen {
  char error[240] = {};  // empty when SDL, the window and the pad came up
  int waits = 0;         // waits that ended in half a second of nothing
  long switches = 0;     // times the thread blocked in that half second
  double pressWaited = 0;
  bool pressEvent = false;
};

// The SDL side of the pad wait test, in a process of its own: SDL's D-Bus connection reads as
// leaked at exit under the sanitizers, and this process ends without that check.
PadWaitSeen padWaits(int longWaitMs) {
  PadWaitSeen seen;
  auto fail = [&](const char* what) {
    std::snprintf(seen.error, sizeof seen.error, "%s: %s", what, SDL_GetError());
    return seen;
  };
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return fail("SDL_Init");
  SDL_Window* window = SDL_CreateWindow("wait", 0, 0, 64, 64, 0);
  if (!window) return fail("SDL_CreateWindow");
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  if (!pad) return fail("the virtual pad");
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  // Half a second of waiting; the window's own first events (mapped, exposed) may end a wait early.
  long before = voluntarySwitches();
  auto t0 = Clock::now(), end = t0 + std::chrono::milliseconds(500);
  for (auto now = t0; now < end; now = Clock::now()) {
    sdlWaitForEvents((int)std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ++seen.waits;
  }
  seen.switches = voluntarySwitches() - before;

  // A press from another thread ends a long wait at the next look.
  std::thread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  });
  t0 = Clock::now();
  sdlWaitForEvents(longWaitMs);
  seen.pressWaited = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  presser.join();
  seen.pressEvent = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return seen;
}

// With a pad attached SDL's own wait looks at the events every millisecond. A still page's wait
// sleeps in frame-long slices instead, and a press on the pad still ends it.
TEST_F(SdlWindow, AWaitWithAPadAttachedSleepsInFramesAndEndsOnAPress) {
  ASSERT_TRUE(startXvfb()) << readText(root / "xvfb.log");
  const int longWait = timeLimitMs(20000);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    PadWaitSeen seen = padWaits(longWait);
    ssize_t n = write(fds[1], &seen, sizeof seen);
    _exit(n == (ssize_t)sizeof seen ? 0 : 1);
  }
  close(fds[1]);
  children.push_back(pid);
  PadWaitSeen seen;
  size_t got = 0;
  pollfd p{fds[0], POLLIN, 0};
  while (got < sizeof seen && poll(&p, 1, timeLimitMs(60000)) > 0) {
    ssize_t n = read(fds[0], reinterpret_cast<char*>(&seen) + got, sizeof seen - got);
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fds[0]);
  EXPECT_EQ(finish(pid, timeLimitMs(10000)), 0);
  ASSERT_EQ(got, sizeof seen) << "the child said nothing";
  ASSERT_STREQ(seen.error, "");
  EXPECT_LT(seen.waits, 20) << "the wait ends with nothing to end it";
  // Slices of 16 ms: about 32 sleeps; SDL's own wait would give some 500.
  EXPECT_LT(seen.switches, 150) << "woke " << seen.switches << " times in half a second";
  EXPECT_LT(seen.pressWaited, longWait - 1000) << "the press did not end the wait";
  EXPECT_TRUE(seen.pressEvent);
}

TEST_F(SdlWindow, WithoutADisplayTheRunEndsAndSaysWhy) {
  // SDL would fall back to an invisible window; the engine must not play on unseen. The player's
  // system file stays as it was: the run never read it, so it must not write it.
  std::string saved(kSystemFileSize, '\0');
  for (size_t i = 0; i < saved.size(); ++i) saved[i] = (char)(i * 7 + 3);
  writeFile((data / "save" / "save00.sav").string(), saved);
  fs::path dump = root / "dump.json";
  pid_t engine = start({zolt(), "--settings-dir", settings.string(), "--dump-state", dump.string(), game.string()},
                       environmentWith({{"XDG_RUNTIME_DIR", runtime.string()}, {"SDL_AUDIODRIVER", "dummy"}},
                                       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}),
                       "zolt.log");
  ASSERT_GT(engine, 0);
  EXPECT_EQ(finish(engine, 20000), 0);
  EXPECT_NE(readText(root / "zolt.log").find("cannot open the display"), std::string::npos) << readText(root / "zolt.log");
  EXPECT_TRUE(fs::exists(dump)) << "the exit steps did not run";
  EXPECT_TRUE(readFile((data / "save" / "save00.sav").string()) == saved) << "the system file was rewritten";
}

// The screen modes on a 1280 x 720 X screen: W maximises a 640 x 480 game (the back buffer widened
// to 853 x 480, the picture centred with bars, the window over the whole screen) and W again
// brings the window back at its size; a start with "CFG_SCR" 1 is full screen at 1280 x 720 with
// the picture in the middle.
TEST_F(SdlWindow, ScreenModesShowThePictureCentredWithBarsAndComeBack) {
  writeStartArchive(game.string(), "@BG SF00\n=\n@END\n");
  ASSERT_TRUE(startXvfb("1280x720x24")) << readText(root / "xvfb.log");
  auto isRed = [](uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x30 && (p & 0xFF) < 0x30; };
  auto isBlack = [](uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 0x30; };
  // The game's red from x1 to x2 across the middle row of the screen, black bars outside it, and
  // red at the top and the bottom of the middle column; waits for the switch to settle.
  auto rootShows = [&](int x1, int x2, Screenshot& shot) {
    for (auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(10000)); Clock::now() < deadline;) {
      std::string xwd, error;
      if (runCapture({"xwd", "-root", "-silent"}, env(), 10000, &xwd) == 0 && parseXwd(xwd, shot, error) &&
          shot.width == 1280 && shot.height == 720) {
        bool ok = isRed(shot.at(640, 2)) && isRed(shot.at(640, 717));
        for (int x = 0; x < 1280 && ok; x += 4)
          ok = (x >= x1 + 2 && x < x2 - 2) ? isRed(shot.at(x, 360))
               : (x < x1 - 2 || x >= x2 + 2) ? isBlack(shot.at(x, 360))
                                              : true;
        if (ok) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };

  pid_t engine = start({zolt(), "--settings-dir", settings.string(), game.string()}, env(), "zolt.log");
  ASSERT_GT(engine, 0);
  unsigned long window = findWindow(20000);
  ASSERT_NE(window, 0u) << "no window appeared\n" << readText(root / "zolt.log");
  std::string id = std::to_string(window), out;
  Screenshot shot;
  ASSERT_TRUE(drawnScreenshot(window, shot));
  EXPECT_EQ(shot.width, kWidth);

  EXPECT_EQ(runCapture({"xdotool", "windowfocus", id}, env(), 5000, &out), 0);
  EXPECT_EQ(runCapture({"xdotool", "key", "w"}, env(), 5000, &out), 0);
  // Maximised: 853 x 480 scaled by 1280 / 853 over the screen, the picture from x 160 to 1120,
  // no strip and no bars above or below.
  EXPECT_TRUE(rootShows(160, 1120, shot)) << "no maximised picture\n" << readText(root / "zolt.log");

  EXPECT_EQ(runCapture({"xdotool", "key", "w"}, env(), 5000, &out), 0);
  bool back = false;
  for (auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(10000)); !back && Clock::now() < deadline;) {
    back = drawnScreenshot(window, shot) && shot.width == kWidth && shot.height == kHeight + kMenuStripHeight &&
           isRed(shot.at(kWidth / 2, kMenuStripHeight + kHeight / 2));
    if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(back) << "the window at its size with its menu strip again: " << shot.width << " x " << shot.height;
  ASSERT_EQ(x11SendWindowClose(display, window), 0);
  EXPECT_EQ(finish(engine, 20000), 0) << readText(root / "zolt.log");

  // The stored mode is the window's; set full screen and start again.
  fs::path ini;
  for (const auto& e : fs::recursive_directory_iterator(settings))
    if (readText(e.path()).find("CFG_SCR=") != std::string::npos) ini = e.path();
  ASSERT_FALSE(ini.empty()) << "CFG_SCR was not stored";
  EXPECT_NE(readText(ini).find("CFG_SCR=0"), std::string::npos);
  std::string text = std::regex_replace(readText(ini), std::regex("CFG_SCR=[0-9]+"), "CFG_SCR=1");
  std::ofstream(ini) << text;
  engine = start({zolt(), "--settings-dir", settings.string(), game.string()}, env(), "zolt2.log");
  ASSERT_GT(engine, 0);
  window = findWindow(20000);
  ASSERT_NE(window, 0u) << readText(root / "zolt2.log");
  // Full screen at 1280 x 720 (the picture at (320, 120) in the back buffer). An X server without a
  // window manager does not resize a full-screen window, so only its middle is looked at here.
  bool red = false;
  for (auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(10000)); !red && Clock::now() < deadline;) {
    std::string xwd, error;
    red = runCapture({"xwd", "-root", "-silent"}, env(), 10000, &xwd) == 0 && parseXwd(xwd, shot, error) &&
          isRed(shot.at(640, 360));
    if (!red) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(red) << "no full-screen picture\n" << readText(root / "zolt2.log");
  // W from full screen maximises, and W again is the window.
  EXPECT_EQ(runCapture({"xdotool", "windowfocus", std::to_string(window)}, env(), 5000, &out), 0);
  EXPECT_EQ(runCapture({"xdotool", "key", "w"}, env(), 5000, &out), 0);
  EXPECT_TRUE(rootShows(160, 1120, shot)) << "no maximised picture after full screen\n" << readText(root / "zolt2.log");
  EXPECT_EQ(runCapture({"xdotool", "key", "w"}, env(), 5000, &out), 0);
  back = false;
  for (auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(10000)); !back && Clock::now() < deadline;) {
    back = drawnScreenshot(window, shot) && shot.width == kWidth && shot.height == kHeight + kMenuStripHeight &&
           isRed(shot.at(kWidth / 2, kMenuStripHeight + kHeight / 2));
    if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(back) << "the window again: " << shot.width << " x " << shot.height;
  ASSERT_EQ(x11SendWindowClose(display, window), 0);
  EXPECT_EQ(finish(engine, 20000), 0) << readText(root / "zolt2.log");
}

// A movie played by ANIM in the real window plays through: its frames appear in order in the
// window while its sound runs through the mixer, and once it has ended the script goes on.
// Only the order of what is seen is checked, never when it is seen.
TEST_F(SdlWindow, AMoviePlaysThroughInTheWindow) {
  const std::vector<uint32_t> colours = {0xC03020, 0x20B040, 0x3050D0, 0xD0C040, 0x9040A0,
                                         0x40C0C0, 0x808080, 0xE08050, 0x305060, 0xA0D070};
  OgvSpec spec;
  for (uint32_t c : colours) spec.frames.insert(spec.frames.end(), 3, c);  // 0.3 s each, 3 s in all
  spec.toneHz = 440;
  spec.toneSeconds = 3;
  std::ofstream(game / "op.ogv", std::ios::binary) << encodeOgv(spec);
  writeStartArchive(game.string(), "!G52=2\n@ANIM op\n!V1=1\n@SLEEP 600000\n@END\n");
  ASSERT_TRUE(startXvfb()) << readText(root / "xvfb.log");
  fs::path dump = root / "dump.json";
  pid_t engine = start({zolt(), "--settings-dir", settings.string(), "--dump-state", dump.string(), game.string()},
                       env(), "zolt.log");
  ASSERT_GT(engine, 0);
  unsigned long window = findWindow(20000);
  ASSERT_NE(window, 0u) << "no window appeared\n" << readText(root / "zolt.log");
  auto colourIndex = [&](uint32_t p) {
    for (size_t k = 0; k < colours.size(); ++k) {
      int d = 0;
      for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs((int)((p >> s) & 255) - (int)((colours[k] >> s) & 255)));
      if (d <= 10) return (int)k;
    }
    return -1;
  };
  std::vector<int> seen;
  bool black = false;
  for (auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs(30000)); !black && Clock::now() < deadline;) {
    Screenshot shot;
    if (screenshot(window, shot) && shot.height > kMenuStripHeight) {
      uint32_t p = shot.at(shot.width / 2, kMenuStripHeight + (shot.height - kMenuStripHeight) / 2);
      int k = colourIndex(p);
      if (k >= 0 && (seen.empty() || seen.back() != k)) seen.push_back(k);
      black = !seen.empty() && k < 0 && ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 0x30;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(black) << "the movie ended and the screen behind it came back";
  ASSERT_GE(seen.size(), 3u) << "frames of the movie in the window\n" << readText(root / "zolt.log");
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "in their order";
  ASSERT_EQ(x11SendWindowClose(display, window), 0);
  EXPECT_EQ(finish(engine, 20000), 0) << readText(root / "zolt.log");
  std::string state = readText(dump);
  EXPECT_EQ(bankValue(state, "V", 1), 1) << "the script went on: " << state;
}

TEST(XwdParser, RefusesShortAndForeignData) {
  Screenshot shot;
  std::string error;
  std::string header(100, '\0');
  auto put = [&](std::string& d, int index, uint32_t v) {
    for (int b = 0; b < 4; ++b) d[index * 4 + b] = (char)(v >> (24 - 8 * b));
  };
  // A valid 2 x 1 picture, then the same with a version, a size and an image length that lie.
  put(header, 0, 100), put(header, 1, 7), put(header, 2, 2), put(header, 4, 2), put(header, 5, 1);
  put(header, 11, 32), put(header, 12, 8), put(header, 14, 0xFF0000), put(header, 15, 0xFF00), put(header, 16, 0xFF);
  std::string good = header + std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
  ASSERT_TRUE(parseXwd(good, shot, error)) << error;
  EXPECT_EQ(shot.at(0, 0), 0x030201u);
  EXPECT_EQ(shot.at(1, 0), 0x060504u);
  struct Case { int field; uint32_t value; };
  for (Case c : {Case{1, 6}, Case{5, 2}, Case{12, 4}, Case{19, 1000000}, Case{0, 0xFFFFFFF0u}}) {
    std::string bad = good;
    put(bad, c.field, c.value);
    EXPECT_FALSE(parseXwd(bad, shot, error)) << "field " << c.field;
  }
  EXPECT_FALSE(parseXwd(good.substr(0, 60), shot, error));
}

}  // namespace
