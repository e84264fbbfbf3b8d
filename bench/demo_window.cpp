// The demo game in the real SDL window under Xvfb, measured on the engine's process only:
// seconds from start to the first presented frame with a cold and a warm "_FONTSET.ZLT" and the
// processor time used by then, CPU (percent of one core) while a page waits for a click (over 30 s)
// and during continuous crossfades (over 10 s), the frames shown in each (from the engine's
// ZOLT_FRAME_TIMES log), CPU per crossfade frame, frames shown more than 25 ms after the one
// before, and the peak resident memory (warm start, idle page and crossfades; the cold starts
// apart). Needs Xvfb and xdotool (tools/bootstrap installs them).
//
// ZOLT_BENCH_SHOT=FILE.xwd keeps an X screenshot of the waiting first page.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

double monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec / 1e9;
}

// The build whose engine is measured: ZOLT_BENCH_BUILD_DIR, else the one this benchmark belongs to
// (an old build kept aside can be measured beside the new one in the same session).
std::string buildDir() {
  const char* dir = std::getenv("ZOLT_BENCH_BUILD_DIR");
  return dir && *dir ? dir : ZOLT_BINARY_DIR;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Starts a program with extra environment entries; its output goes to log. fd 3 is passed on
// when given (Xvfb's -displayfd).
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            const std::string& log, int fd3 = -1) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  for (const std::string& add : extraEnv) {
    std::string key = add.substr(0, add.find('=') + 1);
    env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& s) { return s.rfind(key, 0) == 0; }),
              env.end());
    env.push_back(add);
  }
  std::vector<char*> a, e;
  for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
  pid_t pid = -1;
  if (posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), e.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int k = 0; k < 300; ++k) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    sleepMs(10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Seconds of CPU (user + system) the process has used.
double cpuSeconds(pid_t pid) {
  std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int k = 3; k <= 15 && fields >> f; ++k) {
    if (k == 14) utime = std::stol(f);
    if (k == 15) stime = std::stol(f);
  }
  return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

// Peak resident memory in MiB (VmHWM).
double peakMiB(pid_t pid) {
  std::istringstream status(readText("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct Session {
  fs::path root, game, crossfadeGame;
  std::string display, error;
  pid_t xvfb = -1;

  Session() {
    char tmpl[] = "/tmp/zolt-window-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
      error = "no temporary folder";
      return;
    }
    root = tmpl;
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    fs::create_directories(root / "settings");
    // The built demo, without its save files.
    game = root / "game";
    fs::path built = fs::path(buildDir()) / "demo-game";
    if (!fs::exists(built / "_CONFIG.ZLT")) {
      error = "build the demo first (the build makes build/demo-game)";
      return;
    }
    fs::create_directories(game);
    for (const auto& entry : fs::directory_iterator(built))
      if (entry.path().filename() != "save" && entry.path().filename() != "_FONTSET.ZLT")
        fs::copy(entry.path(), game / entry.path().filename(), fs::copy_options::recursive);
    // The demo's sources with a title script that crossfades between two backgrounds for ever.
    fs::path source = root / "crossfade-src";
    fs::copy(fs::path(ZOLT_SOURCE_DIR) / "demo", source, fs::copy_options::recursive);
    std::ofstream(source / "scripts" / "_start.S")
        << "; Continuous crossfades of one second each.\n@TITLEMODE 0\n!S12=1\n:AGAIN\n"
           "@BG bg_harbor,1000\n@BG bg_dusk,1000\n@GO AGAIN\n";
    crossfadeGame = root / "crossfade-game";
    pid_t kit = spawn({buildDir() + "/zoltkit", "build", source.string(), crossfadeGame.string()}, {},
                      (root / "kit.log").string());
    int status = -1;
    if (kit > 0) waitpid(kit, &status, 0);
    if (status != 0) {
      error = "zoltkit build of the crossfade game failed: " + readText((root / "kit.log").string());
      return;
    }
    startXvfb();
  }

  ~Session() {
    stop(xvfb);
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  void startXvfb() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      error = "no pipe";
      return;
    }
    xvfb = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {},
                 (root / "xvfb.log").string(), fds[1]);
    close(fds[1]);
    std::string number;
    double deadline = monotonic() + 15;
    while (xvfb > 0 && monotonic() < deadline && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) < 0) break;
      char c[16];
      ssize_t n = (p.revents & POLLIN) ? read(fds[0], c, sizeof c) : 0;
      if (n < 0 || (n == 0 && (p.revents & POLLHUP))) break;
      number.append(c, n > 0 ? (size_t)n : 0);
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) error = "Xvfb did not start";
    else display = ":" + number.substr(0, number.find('\n'));
  }

  std::vector<std::string> env() const {
    // The dummy audio driver still runs the mixer, as a sound card would.
    return {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + (root / "run").string(),
            "ZOLT_SETTINGS_DIR=" + (root / "settings").string(), "XDG_DATA_HOME=" + (root / "data").string(),
            "XDG_CACHE_HOME=" + (root / "cache").string(), "SDL_AUDIODRIVER=dummy",
            "ZOLT_FRAME_TIMES=" + (root / "frames.txt").string()};
  }

  // Starts the engine on a game folder; *seconds gets the time to its first presented frame and
  // *cpu, when given, the processor time the engine had used when that frame was seen (read
  // within a few milliseconds of it; it counts every thread, the atlas file's own too).
  pid_t startEngine(const fs::path& folder, double* seconds, double* cpu = nullptr) {
    std::string stamp = (root / "stamp.txt").string();
    fs::remove(stamp);
    double t0 = monotonic();
    pid_t pid = spawn({buildDir() + "/zolt", "--first-frame-stamp", stamp, folder.string()}, env(),
                      (root / "zolt.log").string());
    double deadline = t0 + 30;
    while (pid > 0 && monotonic() < deadline) {
      std::string text = readText(stamp);
      if (!text.empty() && text.back() == '\n') {
        if (cpu) *cpu = cpuSeconds(pid);
        *seconds = std::stod(text) - t0;
        return pid;
      }
      sleepMs(2);
    }
    stop(pid);
    error = "no frame within 30 s: " + readText((root / "zolt.log").string());
    return -1;
  }

  std::string xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out = (root / "xdotool.out").string();
    fs::remove(out);
    pid_t pid = spawn(argv, env(), out);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return readText(out);
  }

  // Clicks the game-screen point (x, y) of the engine's window: the game picture fills the window
  // below the menu strip.
  void click(int x, int y) {
    std::istringstream ids(xdotool({"search", "--onlyvisible", "--pid", std::to_string(lastPid)}));
    std::string window;
    if (!std::getline(ids, window) || window.empty()) return;
    std::string geometry = xdotool({"getwindowgeometry", "--shell", window});
    int height = 720;
    size_t at = geometry.find("HEIGHT=");
    if (at != std::string::npos) height = std::stoi(geometry.substr(at + 7));
    xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(height - 720 + y)});
    sleepMs(100);
    xdotool({"click", "1"});
    windowId = window;
  }

  // One headless run of the demo on these events with folders of its own: the frame it ended at
  // (from its state dump, -1 when none), *peakMiB its peak resident memory.
  int headlessRun(const std::string& name, const std::string& events, int frames, double* peakMiB = nullptr) {
    fs::path dir = root / ("play-" + name), eventFile = dir / "events.txt", dump = dir / "state.json";
    fs::create_directories(dir);
    std::ofstream(eventFile) << events;
    pid_t pid = spawn({buildDir() + "/zolt", "--headless", "--frames", std::to_string(frames), "--seed", "1",
                       "--input", eventFile.string(), "--data-dir", (dir / "data").string(), "--cache-dir",
                       (dir / "cache").string(), "--settings-dir", (dir / "settings").string(), "--dump-state",
                       dump.string(), game.string()},
                      env(), (dir / "log.txt").string());
    if (pid < 0) return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (peakMiB) *peakMiB = usage.ru_maxrss / 1024.0;
    std::ifstream in(dump);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find("\"frame\":");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 8);
  }

  // Peak resident memory of a headless play from the title through the lantern ending, as the
  // demo's route test plays it: the story, the room's click map, the name entry, the battle won,
  // the movie and the staff roll, back to the title. The name entry and the battle take input at
  // frame numbers, so two first runs stop where each starts and give the frames to count from.
  double headlessPlayPeakMiB() {
    auto clicks = [](int n) {
      std::string out;
      for (int k = 0; k < n; ++k) out += "wait click 640 620\n";
      return out;
    };
    const std::string toName = "wait click 640 74\n" + clicks(120) + "wait click 570 200\n" + clicks(6) +
                               "wait click 820 430\n" + clicks(7);
    int nameAt = headlessRun("to-name", toName + "0 close\n", 20000);
    if (nameAt < 0) return 0;
    std::string events = toName;
    for (int k = 0; k < 3; ++k) events += std::to_string(nameAt + 150 + 5 * k) + " key Backspace\n";
    events += std::to_string(nameAt + 170) + " text ハルト\n" + std::to_string(nameAt + 180) + " key Enter\n";
    events += clicks(12) + "wait click 640 254\n" + clicks(7);
    int battleAt = headlessRun("to-battle", events + "0 close\n", 20000);
    if (battleAt < 0) return 0;
    for (int f = battleAt + 30; f < battleAt + 300; f += 10) events += std::to_string(f) + " click 511 576\n";
    double peak = 0;
    headlessRun("ending", events + clicks(40) + "0 close\n", battleAt + 6000, &peak);
    return peak;
  }

  pid_t lastPid = -1;
  std::string windowId;
};

// Frames the engine showed from t0 to t1 (CLOCK_MONOTONIC seconds), and how many of them came
// more than 25 ms after the frame before.
struct Shown {
  int frames = 0, late = 0;
};

Shown framesShown(const fs::path& log, double t0, double t1) {
  std::ifstream in(log);
  Shown s;
  double t = 0, previous = -1;
  while (in >> t) {
    if (t >= t0 && t <= t1) {
      ++s.frames;
      if (previous >= t0 && t - previous > 0.025) ++s.late;
    }
    previous = t;
  }
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void DemoWindow(benchmark::State& state) {
  for (const char* p : {"Xvfb", "xdotool"})
    if (!onPath(p)) {
      state.SkipWithError((std::string(p) + " is not installed").c_str());
      return;
    }
  for (auto _ : state) {
    Session s;
    if (!s.error.empty()) {
      state.SkipWithError(s.error.c_str());
      return;
    }
    double peak = 0, coldPeak = 0;  // cold starts build the atlas in memory: counted apart
    // Cold: no "_FONTSET.ZLT", so start-up renders every glyph and writes it; warm: it is read.
    std::vector<double> cold, warm, coldCpu, warmCpu;
    for (int k = 0; k < 6; ++k) {
      bool isCold = k % 2 == 0;
      if (isCold) fs::remove(s.root / "cache" / "zolt" / "ZOLT Demo" / "_FONTSET.ZLT");
      double seconds = 0, cpu = 0;
      pid_t pid = s.startEngine(s.game, &seconds, &cpu);
      if (pid < 0) break;
      (isCold ? coldCpu : warmCpu).push_back(cpu);
      sleepMs(300);
      double& into = isCold ? coldPeak : peak;
      into = std::max(into, peakMiB(pid));
      stop(pid);
      (isCold ? cold : warm).push_back(seconds);
    }
    // A page waiting for a click: the title's first button, then the first page once typed.
    double seconds = 0;
    pid_t pid = s.startEngine(s.game, &seconds);
    double idle = 0, crossfade = 0, idleT0 = 0, idleT1 = 0, fadeT0 = 0, fadeT1 = 0, fadeCpu = 0;
    fs::path frames = s.root / "frames.txt";
    Shown idleShown, fadeShown;
    if (pid > 0) {
      s.lastPid = pid;
      sleepMs(2500);  // the title's one-second fade-in and its menu
      s.click(640, 74);  // "物語をはじめる", the first of the title's seven entries
      sleepMs(6000);  // the first background, then the first line typed in full
      double c0 = cpuSeconds(pid);
      idleT0 = monotonic();
      // The process's time is counted in 10 ms ticks: 30 s tell a thirtieth of a per cent apart.
      sleepMs(30000);
      idleT1 = monotonic();
      idle = (cpuSeconds(pid) - c0) / (idleT1 - idleT0) * 100;
      if (const char* shot = std::getenv("ZOLT_BENCH_SHOT")) {
        fs::remove(shot);
        pid_t xwd = spawn({"xwd", "-silent", "-id", s.windowId}, s.env(), shot);
        if (xwd > 0) waitpid(xwd, nullptr, 0);
      }
      peak = std::max(peak, peakMiB(pid));
      stop(pid);
      idleShown = framesShown(frames, idleT0, idleT1);
    }
    // A first start of the crossfade game makes its "_FONTSET.ZLT"; the measured one reads it.
    pid = s.startEngine(s.crossfadeGame, &seconds);
    if (pid > 0) {
      sleepMs(300);
      stop(pid);
    }
    pid = s.startEngine(s.crossfadeGame, &seconds);
    if (pid > 0) {
      sleepMs(2000);
      double c0 = cpuSeconds(pid);
      fadeT0 = monotonic();
      sleepMs(10000);
      fadeT1 = monotonic();
      fadeCpu = cpuSeconds(pid) - c0;
      crossfade = fadeCpu / (fadeT1 - fadeT0) * 100;
      peak = std::max(peak, peakMiB(pid));
      stop(pid);
      fadeShown = framesShown(frames, fadeT0, fadeT1);
    }
    double playPeak = s.headlessPlayPeakMiB();
    if (!s.error.empty()) {
      state.SkipWithError(s.error.c_str());
      return;
    }
    state.counters["start_cold_s"] = median(cold);
    state.counters["start_warm_s"] = median(warm);
    state.counters["start_cold_cpu_s"] = median(coldCpu);
    state.counters["start_warm_cpu_s"] = median(warmCpu);
    state.counters["idle_page_cpu_pct"] = idle;
    state.counters["crossfade_cpu_pct"] = crossfade;
    state.counters["idle_frames_shown"] = idleShown.frames;
    state.counters["crossfade_frames_shown"] = fadeShown.frames;
    state.counters["crossfade_cpu_ms_per_frame"] = fadeShown.frames ? fadeCpu * 1000 / fadeShown.frames : 0;
    state.counters["crossfade_late_frames"] = fadeShown.late;
    state.counters["peak_rss_MiB"] = peak;
    state.counters["peak_rss_cold_start_MiB"] = coldPeak;
    state.counters["whole_play_peak_rss_MiB"] = playPeak;
  }
}
BENCHMARK(DemoWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
