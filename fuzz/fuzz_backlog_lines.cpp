// The list backlog's display lines on arbitrary entries (as a slot file may hold them): every text
// line within the width (one character over for the break-before rule), no character cut in two:
// the lines put together give the text without its markup and line breaks.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "system/backlog.h"
#include "system/backlog_screen.h"
#include "text/glyph_atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = data[0] % 80;
  const int emptyLines = data[1] % 3;
  std::string rest((const char*)data + 2, size - 2);
  size_t cut = rest.find('\x01');
  std::string text = rest.substr(0, cut), speaker = cut == std::string::npos ? "," : rest.substr(cut + 1);
  clearBacklog();
  recordMessage(text, "", "", speaker);
  std::vector<BacklogLine> lines = buildBacklogLines(width, emptyLines);
  const std::string plain = withoutBacklogMarkup(text);
  std::string joined, expected;
  // A "\n" breaks a line where a character starts; as the trail byte of one it is that character's.
  for (size_t i = 0; i < plain.size();) {
    int code = 0;
    int len = std::max(1, nextCharacter(plain, i, &code));
    if (code != '\n') expected.append(plain, i, (size_t)len);
    i += (size_t)len;
  }
  const size_t limit = (size_t)std::max(2, width) + 2;
  size_t at = 0;
  for (int k = 0; k < emptyLines; ++k)
    if (at >= lines.size() || !lines[at++].text.empty()) std::abort();
  const bool header = !speaker.empty() && speaker != ",";
  if (header && (at >= lines.size() || !lines[at++].header)) std::abort();
  for (; at < lines.size(); ++at) {
    const BacklogLine& l = lines[at];
    if (l.header || l.text.size() > limit) std::abort();
    joined += l.text;
  }
  if (joined != expected) std::abort();
  return 0;
}
