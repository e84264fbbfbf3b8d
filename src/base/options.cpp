/*
 * Turns the command line into an EngineOptions record in one pass from left to right. parseOptions
 * matches each argument by its exact text, takes the next argument where an option needs a value,
 * and sends numbers through toNumber, which checks form and range before they are narrowed to 32
 * bits. The first failure ends the pass with a message in error, and options read before it stay
 * in the record. The parser writes only to the record it is handed; gOptions is the shared one.
 */
#include "base/options.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

EngineOptions gOptions;

const char* usageText() {
  return "usage: zolt [options] [GAME_DIR]\n"
         "Plays the game in GAME_DIR (default: the configured game folder).\n"
         "\n"
         "  --headless              no window; virtual clock (16 ms a frame)\n"
         "  --frames N              end after N passes of the main loop\n"
         "  --input FILE            event script for the headless run (see docs/cli.md)\n"
         "  --shot N:FILE.png       save the game screen after frame N (repeatable)\n"
         "  --dump-state FILE.json  write modes, position and variables at exit\n"
         "  --audio-out FILE.wav    headless: write the mixed sound\n"
         "  --settings-dir DIR      root of the settings store\n"
         "  --data-dir DIR          folder of the saves and logs (default ~/.local/share/zolt/GAME)\n"
         "  --cache-dir DIR         folder of files made again when missing (~/.cache/zolt/GAME)\n"
         "  --first-frame-stamp F   write the monotonic clock at the first presented frame to F\n"
         "  --seed N                seed of the random generator instead of the clock\n"
         "  --log-script-errors     print every script message to stderr\n"
         "  --warp SCRIPT[:LABEL]   start at a script and label, the title skipped\n"
         "  --help                  this text\n";
}

// A decimal number within [low, high]; error names the option and the range otherwise, so a
// number that would wrap (2147483648 frames, frame 4294967298) is refused, not taken modulo 2^32.
static bool toNumber(const std::string& s, long long low, long long high, const char* option, const char* what,
                     long long& out, std::string& error) {
  // For a lone "-" digits is 1, equal to the size, so it is refused. The digit test also turns
  // down " 5" and "5x", which strtoll would read as 5.
  size_t digits = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (s.size() == digits || s.find_first_not_of("0123456789", digits) != std::string::npos) {
    error = what;
    return false;
  }
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  out = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE || out < low || out > high) {
    std::string shown = s.size() > 24 ? s.substr(0, 24) + "..." : s;
    error = std::string(option) + " " + shown + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")";
    return false;
  }
  return true;
}

bool parseOptions(int argc, const char* const* argv, EngineOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like: "--input --headless" names a file
    // "--headless". Advancing i keeps the loop from reading the value again as an option.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    // Flags do not end the pass, so a bad argument after --help still fails.
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--log-script-errors") o.logScriptErrors = true;
    else if (a == "--frames") {
      if (!value(v)) return false;
      if (!toNumber(v, 0, INT32_MAX, "--frames", "--frames needs a number of frames", n, error)) return false;
      o.frames = (int)n;
    } else if (a == "--input") {
      if (!value(o.inputScript)) return false;
    } else if (a == "--shot") {
      if (!value(v)) return false;
      // The first colon splits, so the file name may hold others: "12:a:b.png" gives frame 12 and
      // "a:b.png". toNumber refuses an empty frame.
      size_t colon = v.find(':');
      if (colon == std::string::npos || colon + 1 == v.size()) {
        error = "--shot needs FRAME:FILE.png";
        return false;
      }
      if (!toNumber(v.substr(0, colon), 0, INT32_MAX, "--shot frame", "--shot needs FRAME:FILE.png", n, error)) return false;
      // Shots add up, while for other options with a value the last one given wins.
      o.shots.push_back({(int)n, v.substr(colon + 1)});
    } else if (a == "--dump-state") {
      if (!value(o.dumpState)) return false;
    } else if (a == "--audio-out") {
      if (!value(o.audioOut)) return false;
    } else if (a == "--first-frame-stamp") {
      if (!value(o.firstFrameStamp)) return false;
    } else if (a == "--settings-dir") {
      if (!value(o.settingsDir)) return false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--cache-dir") {
      if (!value(o.cacheDir)) return false;
    } else if (a == "--warp") {
      if (!value(o.warp)) return false;
      // The script part is required, but "NAME:" with an empty label passes.
      if (o.warp.empty() || o.warp[0] == ':') { error = "--warp needs SCRIPT or SCRIPT:LABEL"; return false; }
    } else if (a == "--seed") {
      if (!value(v)) return false;
      // Negative seeds are taken as their 32-bit pattern.
      if (!toNumber(v, INT32_MIN, UINT32_MAX, "--seed", "--seed needs a number", n, error)) return false;
      // Tells a given seed of 0 from no seed at all.
      o.hasSeed = true;
      // -1 becomes 4294967295, the same seed as that number written out.
      o.seed = (unsigned)n;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short for this branch and counts as a folder name.
      error = "unknown option " + a;
      return false;
    } else if (o.gameDir.empty()) {
      o.gameDir = a;
    } else {
      error = "more than one game folder given";
      return false;
    }
  }
  return true;
}
