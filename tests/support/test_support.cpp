/*
 * Gives tests private folders, small fixture games, child processes and readers for dumped state.
 * A global object points the user folder variables at a temporary folder when the process starts,
 * and programs launched later inherit them through the environment. Programs run by fork and
 * execv, either waited for with their output captured or left in the background until killed. The
 * game helpers build their files from a configuration block and a compiled script, and the state
 * readers search the text directly instead of parsing it.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/archive_format.h"
#include "base/config.h"
#include "base/data_folder.h"
#include "platform/platform.h"
#include "script_compiler.h"

// mkdtemp replaces the X characters in place, hence the writable, zero-ended buffer. If it fails,
// path stays empty, which is how the other code here recognises a missing folder.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zolt-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data())) path = buf.data();
}

TempDir::~TempDir() {
  if (path.empty()) return;
  // The error code form keeps remove_all from throwing out of a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::string makeConfig(int sizeCode, const std::string& titleUtf8) {
  std::string c(4096, '\0');
  std::string name = "zolttest";
  std::string title = platUtf8ToCp932(titleUtf8);
  std::memcpy(&c[0], name.data(), name.size());
  // At most 63 bytes are copied, so byte 127 stays zero and ends the title.
  std::memcpy(&c[64], title.data(), std::min<size_t>(title.size(), 63));
  c[520] = (char)sizeCode;
  for (int i = 1545; i <= 1549; ++i) c[i] = (char)255;  // default volumes
  return c;
}

void writeFile(const std::string& path, const std::string& data) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), (std::streamsize)data.size());
}

// A file that cannot be opened reads as "", the same as an empty one; fileExists tells the two
// apart.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Each call replaces the former folders for the whole process. The settings folder is set twice:
// the variable reaches programs started later, and the platform call sets it in this process.
void isolateProcess(const TempDir& dir) {
  std::string run = dir.file("run"), settings = dir.file("settings");
  std::string data = dir.file("data"), cache = dir.file("cache");
  // The engine makes the data and cache folders itself.
  ::mkdir(run.c_str(), 0700);
  ::mkdir(settings.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  ::setenv("ZOLT_SETTINGS_DIR", settings.c_str(), 1);
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  platSetSettingsRoot(settings);
}

std::string gameDataFolder(const TempDir& dir, const std::string& name) { return dir.file("data/zolt/" + name); }
std::string gameCacheFolder(const TempDir& dir, const std::string& name) { return dir.file("cache/zolt/" + name); }

// Works through the engine's global configuration and data folder. The name must be read between
// choosing and resetting the folder, and both globals end at their defaults, so whatever a test
// had put there is lost.
std::string gameLockName(const std::string& gameFolder) {
  if (readConfiguration(gameFolder) != 0) return "";
  chooseDataFolder(gConfig.gameName);
  std::string name = dataFolderLockName();
  resetDataFolder();
  gConfig = GameConfig();
  return name;
}

// A folder without a readable configuration gives kLockUnavailable without asking the platform for
// a lock.
int takeGameLock(const std::string& gameFolder) {
  std::string name = gameLockName(gameFolder);
  return name.empty() ? kLockUnavailable : platAcquireNamedLock(name);
}

std::vector<std::string> asNobody(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  if (::getuid() != 0 || ::access("/usr/sbin/runuser", X_OK) != 0 || ::access("/usr/bin/env", X_OK) != 0) return {};
  // runuser keeps most of root's environment: the variables that name root's folders go.
  std::vector<std::string> command = {"/usr/sbin/runuser", "-u", "nobody", "--", "/usr/bin/env",
                                      "-u", "XDG_RUNTIME_DIR", "-u", "XDG_DATA_HOME", "-u", "XDG_CACHE_HOME",
                                      "-u", "XDG_CONFIG_HOME", "-u", "ZOLT_SETTINGS_DIR", "-u", "TMPDIR"};
  // env takes its options first, then NAME=value pairs, then the command, so this order has to
  // stay.
  command.insert(command.end(), env.begin(), env.end());
  command.insert(command.end(), argv.begin(), argv.end());
  // The build tree must be open to that user.
  std::string out;
  // Tries as nobody whether argv[0] can be executed, which also needs every folder above it to be
  // open to that user. argv must not be empty.
  if (runProgram({"/usr/sbin/runuser", "-u", "nobody", "--", "/usr/bin/test", "-x", argv[0]}, {}, &out, 10000) != 0)
    return {};
  return command;
}

namespace {

// Every test process starts with user folders of its own, so no test, nor a program it runs,
// writes into the real ~/.local, ~/.cache or ~/.config, or takes a lock a real game uses.
struct ProcessFolders {
  // Built before the constructor body, so its path is ready there. If the folder could not be
  // made, the variables keep their former values.
  TempDir root;
  ProcessFolders() {
    if (root.path.empty()) return;
    const char* names[][2] = {{"XDG_DATA_HOME", "data"},   {"XDG_CACHE_HOME", "cache"},
                              {"XDG_CONFIG_HOME", "config"}, {"XDG_RUNTIME_DIR", "run"},
                              {"ZOLT_SETTINGS_DIR", "settings"}};
    for (const auto& n : names) {
      std::string path = root.file(n[1]);
      ::mkdir(path.c_str(), 0700);
      ::setenv(n[0], path.c_str(), 1);
    }
  }
};
// Lives until the process exits, when its TempDir removes the folders.
ProcessFolders processFolders;

}  // namespace

// Scales only upwards. An unset, unreadable or smaller factor counts as 1, and the negated test
// also catches NaN. The cap keeps the result within int: 60000 times 50000 would be 3e9 and
// becomes 2000000000.
int timeLimitMs(int ms) {
  const char* text = std::getenv("ZOLT_TEST_TIME_SCALE");
  double scale = text && *text ? std::atof(text) : 1.0;
  if (!(scale >= 1.0)) scale = 1.0;
  double scaled = ms * scale;
  return scaled > 2e9 ? 2000000000 : (int)scaled;
}

// The child's stdout and stderr share one pipe, and the parent reads it to its end before
// collecting the exit status. The parent must close its own write end first, or that end would
// never come. There is no PATH search, so argv[0] has to be a path; a failed execv shows as status
// 127.
int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               std::string* output, int timeoutMs) {
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) return -1;
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::dup2(pipeFd[1], 1);
    ::dup2(pipeFd[1], 2);
    ::close(pipeFd[0]);
    ::close(pipeFd[1]);
    // putenv keeps the pointer instead of copying; env outlives the execv, which does the copying.
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execv needs the null after the last argument and returns only on failure. _exit then skips
    // global destructors; a normal exit would remove processFolders, which the parent still uses.
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFd[1]);
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs(timeoutMs));
  bool timedOut = false;
  for (;;) {
    // Worked out anew each round, so a program that keeps printing cannot extend its limit. An
    // interrupted or expired poll comes back here too.
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) { timedOut = true; break; }
    pollfd p{pipeFd[0], POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(pipeFd[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, (size_t)n);
  }
  ::close(pipeFd[0]);
  // Killed before waitpid, which would otherwise block on a program that hangs.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Handed over before the status is judged, so a test can show what was printed before a timeout
  // or a fatal signal.
  if (output) *output = out;
  if (timedOut || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The parent returns at once, and a failed execv is not reported here. The child opens the output
// file itself; if that fails, it goes on writing to the test's own output. The id should go to
// killProgram, which also collects the ended process.
int startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& outputPath) {
  pid_t pid = ::fork();
  if (pid != 0) return pid < 0 ? -1 : (int)pid;
  int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
  }
  for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

void killProgram(int pid) {
  // Lets the -1 of a failed start pass harmlessly: kill would take 0 as the process group and -1
  // as every process it may signal.
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

std::string builtProgram(const std::string& name) { return std::string(ZOLT_BINARY_DIR) + "/" + name; }

std::string builtDemo() { return std::string(ZOLT_BINARY_DIR) + "/demo-game"; }

std::string copyBuiltDemo(const TempDir& dir, const std::string& name) {
  namespace fs = std::filesystem;
  const std::string game = dir.file(name);
  fs::create_directories(game);
  for (const auto& entry : fs::directory_iterator(builtDemo()))
    if (entry.path().filename() != "save")
      fs::copy(entry.path(), game + "/" + entry.path().filename().string(), fs::copy_options::recursive);
  return game;
}

void makeMinimalGame(const std::string& folder, const std::string& startSource, int sizeCode) {
  writeFile(folder + "/_CONFIG.ZLT", makeConfig(sizeCode));
  writeStartArchive(folder, startSource);
}

// The source becomes the single entry of an archive built in memory, which is then written in one
// go.
void writeStartArchive(const std::string& folder, const std::string& startSource) {
  ScriptCompileOutput compiled;
  compileScriptSource(startSource, compiled);
  ArchiveInput start;
  start.name = "_START";
  start.data = compiled.bytes;
  std::string bytes, error;
  writeArchive(ARCHIVE_SCRIPT, {start}, bytes, error);
  writeFile(folder + "/zl_scr.zlt", bytes);
}

long bankValue(const std::string& json, const std::string& bank, int n) {
  size_t at = json.find("\"" + bank + "\": {");
  if (at == std::string::npos) return -999999;
  // Bounds the search to this bank. With "V": {"1": 5}, "G": {"2": 7}, entry 2 of V is found
  // beyond the brace and gives 0. The quotes in the key keep 1 from matching 11.
  size_t end = json.find('}', at);
  std::string key = "\"" + std::to_string(n) + "\": ";
  size_t k = json.find(key, at);
  if (k == std::string::npos || k > end) return 0;
  return std::stol(json.substr(k + key.size()));
}

std::string field(const std::string& json, const std::string& name) {
  size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return "";
  // Skips the two quotes, the colon and the space: "systemScreen": 5, gives 5. The value ends at
  // the next comma, so one that contains a comma is cut there, and the last field runs to the end
  // of the text.
  at += name.size() + 4;
  return json.substr(at, json.find(',', at) - at);
}
