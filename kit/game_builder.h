// zoltkit build: a whole game folder from a source folder, rebuilding only what changed.
#pragma once

#include <string>
#include <vector>

// What one build did.
struct GameBuildResult {
  int compiledScripts = 0;
  int encodedPictures = 0;
  int encodedTracks = 0;
  std::vector<std::string> written;  // files of the game folder rewritten, in build order
  std::vector<std::string> removed;  // files of an earlier build that no source makes any more
};

// Builds the game folder out (UTF-8 path) from the source folder src, reusing the build cache
// in out. Diagnostics ("FILE:LINE: error|warning: message", UTF-8) are appended to messages.
// 0 success; 1 at the first error, out then being left as it was.
int buildGame(const std::string& src, const std::string& out, GameBuildResult& result, std::string& messages);
// The one-line summary of a build printed by the command.
std::string buildSummary(const std::string& out, const GameBuildResult& result);
// zoltkit build SRC OUT; argv[0] is "build". Returns the process status.
int kitBuild(int argc, const char* const* argv);
