// A 1280 x 720 Ogg Theora movie (30 and 60 frames a second) with its sound played by ANIM in the
// real SDL window under Xvfb, measured on the engine's process over 5 s: the frames shown while it
// plays (from the engine's ZOLT_FRAME_TIMES log; the window shows a frame only when it changed),
// the intervals between them (median, 99th percentile, longest), the frames shown more than 25 ms
// after the one before, those more than 1.5 movie frames after it (a movie frame passed over),
// and CPU (percent of one core). The game is built by zoltkit from `zoltkit new` with the movie
// in movies/ and a script that plays it over and over. Needs Xvfb (tools/bootstrap installs it).
// Nothing here is a verdict.
//
// ZOLT_BENCH_SHOT=FILE.xwd keeps an X screenshot of the whole screen while the movie plays.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/ogv_encoder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

double monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec / 1e9;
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

// Starts a program with extra environment entries, its output and errors into log; fd 3 is
// passed on when given (Xvfb's -displayfd).
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const std::string& log,
            int fd3 = -1) {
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

int runToEnd(const std::vector<std::string>& argv, const std::string& log) {
  pid_t pid = spawn(argv, {}, log);
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

struct Session {
  fs::path root, game;
  std::string display, error;
  pid_t xvfb = -1;

  explicit Session(int fps) {
    char tmpl[] = "/tmp/zolt-movie-window-XXXXXX";
    if (!mkdtemp(tmpl)) {
      error = "no temporary folder";
      return;
    }
    root = tmpl;
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    fs::create_directories(root / "settings");
    fs::path source = root / "src";
    std::string kit = std::string(ZOLT_BINARY_DIR) + "/zoltkit";
    if (runToEnd({kit, "new", source.string()}, (root / "kit.log").string()) != 0) {
      error = "zoltkit new failed: " + readText((root / "kit.log").string());
      return;
    }
    // The movie setting G52 = 2 (the movie file), then the movie over and over.
    std::ofstream(source / "scripts" / "_start.S") << "; The movie, over and over.\n@TITLEMODE 0\n!G52=2\n:AGAIN\n"
                                                      "@ANIM op\n@GO AGAIN\n";
    OgvSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.fpsNumerator = fps;
    spec.pattern = true;
    spec.frames.assign((size_t)fps * 7, 0);  // 7 s
    spec.toneHz = 440;
    spec.toneSeconds = 7;
    std::string movie = encodeOgv(spec);
    if (movie.empty()) {
      error = "the movie did not encode";
      return;
    }
    fs::create_directories(source / "movies");
    std::ofstream(source / "movies" / "op.ogv", std::ios::binary) << movie;
    game = root / "game";
    if (runToEnd({kit, "build", source.string(), game.string()}, (root / "kit.log").string()) != 0) {
      error = "zoltkit build failed: " + readText((root / "kit.log").string());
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
    // The dummy audio driver still runs the mixer, whose play position the movie follows.
    return {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + (root / "run").string(),
            "ZOLT_SETTINGS_DIR=" + (root / "settings").string(), "XDG_DATA_HOME=" + (root / "data").string(),
            "XDG_CACHE_HOME=" + (root / "cache").string(), "SDL_AUDIODRIVER=dummy",
            "ZOLT_FRAME_TIMES=" + (root / "frames.txt").string()};
  }

  pid_t startEngine() {
    std::string stamp = (root / "stamp.txt").string();
    fs::remove(stamp);
    pid_t pid = spawn({std::string(ZOLT_BINARY_DIR) + "/zolt", "--first-frame-stamp", stamp, game.string()}, env(),
                      (root / "zolt.log").string());
    double deadline = monotonic() + 30;
    while (pid > 0 && monotonic() < deadline) {
      std::string text = readText(stamp);
      if (!text.empty() && text.back() == '\n') return pid;
      sleepMs(5);
    }
    stop(pid);
    error = "no frame within 30 s: " + readText((root / "zolt.log").string());
    return -1;
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, (size_t)(p * (double)v.size()))];
}

void MovieInTheWindow(benchmark::State& state) {
  if (!onPath("Xvfb")) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  for (auto _ : state) {
    const int fps = (int)state.range(0);
    Session s(fps);
    if (!s.error.empty()) {
      state.SkipWithError(s.error.c_str());
      return;
    }
    pid_t pid = s.startEngine();
    if (pid < 0) {
      state.SkipWithError(s.error.c_str());
      return;
    }
    sleepMs(1500);  // the movie copied out of its archive and started
    double c0 = cpuSeconds(pid), t0 = monotonic();
    sleepMs(5000);  // inside the first 7-s run
    double t1 = monotonic(), cpu = cpuSeconds(pid) - c0;
    if (const char* shot = std::getenv("ZOLT_BENCH_SHOT")) {
      fs::remove(shot);
      pid_t xwd = spawn({"xwd", "-silent", "-root"}, s.env(), shot);
      if (xwd > 0) waitpid(xwd, nullptr, 0);
    }
    stop(pid);
    std::ifstream in(s.root / "frames.txt");
    std::vector<double> intervals;
    int frames = 0, late = 0, dropped = 0;
    double t = 0, previous = -1;
    while (in >> t) {
      if (t >= t0 && t <= t1) {
        ++frames;
        if (previous >= t0) {
          intervals.push_back((t - previous) * 1000);
          if (t - previous > 0.025) ++late;
          if (t - previous > 1.5 / fps) ++dropped;
        }
      }
      previous = t;
    }
    if (frames == 0) {
      state.SkipWithError(("no frame times: " + readText((s.root / "zolt.log").string())).c_str());
      return;
    }
    state.counters["seconds"] = t1 - t0;
    state.counters["frames_shown"] = frames;
    state.counters["frames_per_s"] = frames / (t1 - t0);
    state.counters["interval_median_ms"] = percentile(intervals, 0.5);
    state.counters["interval_p99_ms"] = percentile(intervals, 0.99);
    state.counters["interval_max_ms"] = percentile(intervals, 1.0);
    state.counters["late_frames_over_25ms"] = late;
    state.counters["intervals_over_1.5_periods"] = dropped;
    state.counters["cpu_pct"] = cpu / (t1 - t0) * 100;
  }
}
BENCHMARK(MovieInTheWindow)->Arg(30)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
