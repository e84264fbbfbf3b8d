// The kit's small text inputs on arbitrary bytes, each in the place the kit reads it from:
// the first byte picks noread.txt, a music track's .loop file, the build cache's manifest (of a
// game built once before) or a pack manifest. The build or pack must end with a status and, on
// failure, a message.
#include <cstdint>
#include <string>
#include <vector>

#include "archive_commands.h"
#include "game_builder.h"
#include "scratch.h"

namespace {

// A 16-bit mono WAV of `frames` silent samples.
std::string silentWav(uint32_t frames) {
  std::string w = "RIFF";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += (char)(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { w += (char)v; w += (char)(v >> 8); };
  u32(36 + frames * 2);
  w += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(22050); u32(44100); u16(2); u16(16);
  w += "data";
  u32(frames * 2);
  w.append(frames * 2, '\0');
  return w;
}

const std::string& source() {
  static std::string src;
  if (src.empty()) {
    const char ini[] = "gameName = Fuzz\nscreenSizeCode = 0\n";
    const char start[] = "=\nHello.\n@END\n";
    const char other[] = "=\nOther.\n@END\n";
    std::string wav = silentWav(4000);
    fuzzScratchFile("src/game.ini", ini, sizeof ini - 1);
    fuzzScratchFile("src/scripts/_start.S", start, sizeof start - 1);
    fuzzScratchFile("src/scripts/other.S", other, sizeof other - 1);
    fuzzScratchFile("src/music/01.wav", wav.data(), wav.size());
    src = fuzzScratchFolder() + "/src";
  }
  return src;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string& src = source();
  std::string out = fuzzScratchFolder() + "/out";
  const uint8_t* text = data + 1;
  size_t length = size - 1;
  GameBuildResult result;
  std::string messages;
  int status = 0;
  switch (data[0] % 4) {
    case 0:
      fuzzScratchFile("src/noread.txt", text, length);
      status = buildGame(src, out, result, messages);
      std::remove((src + "/noread.txt").c_str());
      break;
    case 1:
      fuzzScratchFile("src/music/01.loop", text, length);
      status = buildGame(src, out, result, messages);
      std::remove((src + "/music/01.loop").c_str());
      break;
    case 2: {
      static bool built = buildGame(src, out, result, messages) == 0;
      if (!built) std::abort();
      fuzzScratchFile("out/.zoltkit-cache/manifest", text, length);
      messages.clear();
      status = buildGame(src, out, result, messages);
      if (status != 0) std::abort();  // a foreign or damaged manifest only means a full build
      break;
    }
    default: {
      std::string manifest = fuzzScratchFile("src/list.txt", text, length);
      std::string target = fuzzScratchFolder() + "/packed.zlt";
      std::string at = "@" + manifest;
      const char* argv[] = {"pack", "script", target.c_str(), at.c_str()};
      kitPack(4, argv);
      return 0;
    }
  }
  if (status != 0 && messages.empty()) std::abort();
  return 0;
}
