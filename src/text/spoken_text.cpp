#include "text/spoken_text.h"

#include <algorithm>

#include "base/engine_state.h"
#include "base/text_case.h"
#include "platform/platform.h"
#include "sound/speech.h"
#include "text/glyph_atlas.h"

namespace {

std::string pendingSpeaker;  // said before the next line
bool afterClickWait = false;  // the next line cuts off the speech

// Kanji as a ruby's base: the JIS level 1 and 2 rows, the NEC and IBM rows, and "々", "〆", "〇",
// "ヶ" that are written inside kanji words.
bool kanjiCode(int code) {
  const int lead = code >> 8;
  if (code == 0x8158 || code == 0x8159 || code == 0x815A || code == 0x8396) return true;
  return (code >= 0x889F && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA) || lead == 0xED || lead == 0xEE ||
         (lead >= 0xFA && lead <= 0xFC);
}

// The "]" of a tag opened at i (double-byte aware); npos when the line has none.
size_t tagClose(const std::string& t, size_t i) {
  for (size_t k = i + 1; k < t.size();) {
    if (t[k] == ']') return k;
    int code = 0;
    k += (size_t)std::max(1, nextCharacter(t, k, &code));
  }
  return std::string::npos;
}

// The ruby's reading without the spaces the drawing skips.
std::string rubyReading(const std::string& body) {
  std::string out;
  for (size_t i = 0; i < body.size();) {
    int code = 0;
    int len = nextCharacter(body, i, &code);
    if (len <= 0) break;
    if (code != ' ' && code != 0x8140) out.append(body, i, (size_t)len);
    i += (size_t)len;
  }
  return out;
}

}  // namespace

std::string spokenText(const std::string& t) {
  std::string out;
  size_t i = 0;
  while (i < t.size()) {
    const unsigned char c = (unsigned char)t[i];
    if (c == '[') {
      size_t close = tagClose(t, i);
      if (close == std::string::npos) {
        i += 2;  // an unclosed bracket goes with the byte after it, as on the page
        continue;
      }
      const std::string body = t.substr(i + 1, close - i - 1);
      i = close + 1;
      if (!body.empty() && body[0] == '~') {
        const std::string reading = rubyReading(body.substr(1));
        size_t base = i;
        int code = 0;
        while (nextCharacter(t, base, &code) == 2 && kanjiCode(code)) base += 2;
        if (base > i && !reading.empty()) {
          out += reading;
          i = base;
        }
        continue;
      }
      if (body.size() > 5 && upperCaseText(body.substr(0, 5)) == "NAME ") out += body.substr(5);
      continue;
    }
    if (c == '\\' && i + 1 < t.size() && (t[i + 1] == 'n' || t[i + 1] == 'N')) {
      i += 2;
      continue;
    }
    int code = 0;
    int len = nextCharacter(t, i, &code);
    if (len <= 0) break;
    if (len == 2 || c >= 32) out.append(t, i, (size_t)len);
    i += (size_t)len;
  }
  return out;
}

void voiceMessageLine(const std::string& line) {
  if (!selfVoicingOn()) return;
  std::string speaker;
  speaker.swap(pendingSpeaker);
  const bool cut = afterClickWait;
  afterClickWait = false;
  if (gEngine.skipMode) return;
  std::string text = spokenText(line);
  if (!speaker.empty()) text = speaker + (text.empty() ? "" : platUtf8ToCp932("、") + text);
  if (text.empty()) return;
  if (cut) speakNow(text);
  else speakAfter(text);
}

void voiceSpeakerName(const std::string& name) { pendingSpeaker = spokenText(name); }

void voicePageCleared() {
  afterClickWait = false;
  if (selfVoicingOn()) stopSpeech();
}

void voiceClickWait() { afterClickWait = true; }

void voiceChoices(const std::vector<std::string>& texts) {
  if (!selfVoicingOn()) return;
  for (const std::string& t : texts) {
    const std::string words = spokenText(t);
    if (!words.empty()) speakAfter(words);
  }
}

void resetSpokenState() {
  pendingSpeaker.clear();
  afterClickWait = false;
}
