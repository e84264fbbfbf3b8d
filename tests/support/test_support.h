// Helpers shared by the tests: temporary folders, fixture game folders, running programs.
#pragma once

#include <string>
#include <vector>

// A temporary folder removed with everything in it when the object goes.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// A 4096-byte configuration: screen size code, title (UTF-8, stored as CP932) and default volumes.
std::string makeConfig(int sizeCode = 0, const std::string& titleUtf8 = "ZOLT test");
// Writes a file, making its folders first.
void writeFile(const std::string& path, const std::string& data);
// A game folder that starts: the configuration and a script archive whose "_start" is the
// given source (UTF-8), compiled by the kit.
void makeMinimalGame(const std::string& folder, const std::string& startSource = "=\n@END\n", int sizeCode = 0);
// Only the script archive of such a game.
void writeStartArchive(const std::string& folder, const std::string& startSource = "=\n@END\n");
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// Points the lock folder, the settings store and the user's data and cache folders of this test
// process (and the programs it runs) at folders of dir. (Before any test the process already has
// such folders of its own.)
void isolateProcess(const TempDir& dir);
// The data and cache folders the engine chooses for a game of that name after isolateProcess(dir).
std::string gameDataFolder(const TempDir& dir, const std::string& name = "zolttest");
std::string gameCacheFolder(const TempDir& dir, const std::string& name = "zolttest");
// The name of the single-instance lock the engine takes for the game in that folder ("" when it
// has no configuration), and that lock taken as a running copy holds it.
std::string gameLockName(const std::string& gameFolder);
int takeGameLock(const std::string& gameFolder);
// argv run as the user "nobody" with only the variables of env naming folders, through runuser:
// {} when this process is not root or that cannot be done.
std::vector<std::string> asNobody(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// A time limit for a wait that guards only against a hang: ms times ZOLT_TEST_TIME_SCALE (default
// 1; tools/test raises it for the sanitized build). No verdict may depend on it.
int timeLimitMs(int ms);

// Runs a program with arguments and extra environment ("NAME=value"); returns its exit status,
// -1 when it could not run or was stopped after timeLimitMs(timeoutMs). stdout and stderr go to *output.
int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               std::string* output, int timeoutMs = 60000);

// Starts a program in the background, its stdout and stderr into outputPath; its process id, -1
// when it could not start. killProgram ends it at once (SIGKILL) and waits for it.
int startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& outputPath);
void killProgram(int pid);

// Readers of a state dump (--dump-state): entry n of a bank object ("V": {"1": 5, ...}), 0 when
// absent and -999999 when the bank is missing; and the raw text of a top-level field.
long bankValue(const std::string& json, const std::string& bank, int n);
std::string field(const std::string& json, const std::string& name);

// Path of a program built by this project ("zolt", "zoltkit").
std::string builtProgram(const std::string& name);
// The demo game the build makes ("<build>/demo-game").
std::string builtDemo();
// A copy of the built demo game in dir/name, without any saves a play of the build folder left
// there; its path.
std::string copyBuiltDemo(const TempDir& dir, const std::string& name);
