// Headless backend: no window, always 60 Hz, a virtual clock, input from an event script,
// frames saved as PNG on request and the sound mixed into a buffer that can be written as WAV.
// Every present is one frame.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/internal.h"

namespace {

enum class EventKind {
  Move, Click, RClick, Press, Release, Wheel, Key, KeyDown, KeyUp, Text, Drop, Blur, Focus,
  Close, Menu, Shot, Pad, PadDown, PadUp, PadAxis, PadAdd, PadRemove
};

struct Event {
  EventKind kind = EventKind::Move;
  bool waitForPlayer = false;  // a "wait" event: fires when the engine waits for the player
  int frame = 0;
  int x = 0, y = 0;
  int value = 0;     // button bits, wheel steps, key code, pad button bit or axis value
  std::string text;  // text, dropped path or menu item (UTF-8)
};

struct Pending {
  int frame;
  EventKind kind;
  int value;
};

struct Headless {
  int64_t nowMicros = 0;
  std::vector<Event> events;
  size_t nextEvent = 0;
  int lastEventEnd = -1;  // last frame touched by the previous event (a click ends a frame later)
  std::vector<Pending> pending;
} hl;

// platRecordFrameHashes: kept across runs until switched off.
bool gRecordHashes = false;
std::vector<uint64_t> gFrameHashes;

uint64_t backBufferHash() {
  const PixelBuffer* b = pictureBuffer(gPlat.backBuffer);
  if (!b || !b->pixels) return 0;
  uint64_t h = 0xCBF29CE484222325ull;
  const uint8_t* p = b->data();
  size_t n = b->pixels->size() / 8;
  for (size_t i = 0; i < n; ++i) {
    uint64_t w;
    std::memcpy(&w, p + 8 * i, 8);
    h = (h ^ w) * 0x100000001B3ull;
    h ^= h >> 29;
  }
  return h ^ (uint64_t)b->width << 32 ^ (uint64_t)b->height;
}

// The sound is mixed as the virtual clock advances, and kept when it is to be written out.
struct HeadlessSound {
  int64_t mixedMicros = 0;
  double pendingFrames = 0;
  std::vector<int16_t> capture;
} sound;

// The pretended display; not reset by platConfigure, so a test can set it before a run.
struct HeadlessDisplay {
  int width = 1920, height = 1080, workArea = 1040;
  std::vector<PlatDisplayMode> modes = {{640, 480, 32},  {800, 600, 32},   {1024, 768, 32}, {1280, 720, 32},
                                        {1280, 768, 32}, {1366, 768, 32},  {1280, 1024, 32}, {1600, 900, 32},
                                        {1920, 1080, 32}};
  bool failSwitch = false;
} display;

int buttonBits(const std::string& name) {
  if (name == "left") return 1;
  if (name == "right") return 2;
  if (name == "middle") return 4;
  return 0;
}

// A token as it may be quoted in a message: a long one is cut.
std::string quoted(const std::string& token) {
  const size_t kShown = 32;
  if (token.size() <= kShown) return "\"" + token + "\"";
  size_t cut = kShown;
  while (cut > 0 && ((unsigned char)token[cut] & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
  return "\"" + token.substr(0, cut) + "...\"";
}

enum class Parse { Ok, Skip, Refuse };  // Refuse: the whole script is refused (a number out of range)

// A decimal number within [low, high]; Skip when the token is no number.
Parse readNumber(const std::string& token, long long low, long long high, const char* what, int& out,
                 std::string& error) {
  size_t digits = token.size() > 0 && (token[0] == '-' || token[0] == '+') ? 1 : 0;
  if (token.size() == digits || token.find_first_not_of("0123456789", digits) != std::string::npos) {
    error = std::string("expected ") + what;
    return Parse::Skip;
  }
  errno = 0;
  long long v = std::strtoll(token.c_str(), nullptr, 10);
  if (errno == ERANGE || v < low || v > high) {
    error = std::string(what) + " " + quoted(token) + " is out of range (" + std::to_string(low) + " to " +
            std::to_string(high) + ")";
    return Parse::Refuse;
  }
  out = (int)v;
  return Parse::Ok;
}

// Parses one line of the event script; Skip or Refuse with a message when it is not understood.
Parse parseEvent(const std::string& line, Event& ev, std::string& error) {
  std::istringstream in(line);
  std::string first, verb;
  in >> first;
  if (first == "wait") {
    ev.waitForPlayer = true;
  } else {
    Parse p = readNumber(first, 0, INT32_MAX, "a frame number or \"wait\"", ev.frame, error);
    if (p != Parse::Ok) return p;
  }
  in >> verb;
  auto rest = [&]() {
    std::string r;
    std::getline(in, r);
    size_t s = r.find_first_not_of(" \t");
    return s == std::string::npos ? std::string() : r.substr(s);
  };
  auto readXY = [&]() -> Parse {
    std::string x, y;
    in >> x >> y;
    // Far outside any screen, and still far from overflowing when scaled.
    const int kFar = 1 << 20;
    Parse p = readNumber(x, -kFar, kFar, "X Y", ev.x, error);
    return p == Parse::Ok ? readNumber(y, -kFar, kFar, "X Y", ev.y, error) : p;
  };
  auto result = [&](bool ok) { return ok ? Parse::Ok : Parse::Skip; };
  if (verb.empty()) {
    error = "expected an event after the frame";
    return Parse::Skip;
  }
  if (ev.waitForPlayer && verb != "click" && verb != "rclick" && verb != "key" && verb != "pad" && verb != "shot") {
    error = "a wait event takes click, rclick, key, pad or shot";
    return Parse::Skip;
  }
  if (verb == "shot") {
    ev.kind = EventKind::Shot;
    ev.text = rest();
    if (!ev.waitForPlayer) error = "shot is a wait event (FRAME shots are --shot)";
    else if (ev.text.empty()) error = "expected a picture path";
    return result(error.empty());
  }
  if (verb == "move") { ev.kind = EventKind::Move; return readXY(); }
  if (verb == "click") { ev.kind = EventKind::Click; return readXY(); }
  if (verb == "rclick") { ev.kind = EventKind::RClick; return readXY(); }
  if (verb == "press" || verb == "release") {
    ev.kind = verb == "press" ? EventKind::Press : EventKind::Release;
    std::string b;
    in >> b;
    ev.value = buttonBits(b);
    if (!ev.value) error = "expected left, right or middle";
    return result(ev.value != 0);
  }
  if (verb == "wheel") {
    ev.kind = EventKind::Wheel;
    std::string steps;
    in >> steps;
    return readNumber(steps, -10000, 10000, "a number of steps", ev.value, error);
  }
  if (verb == "key" || verb == "keydown" || verb == "keyup") {
    ev.kind = verb == "key" ? EventKind::Key : verb == "keydown" ? EventKind::KeyDown : EventKind::KeyUp;
    std::string name;
    in >> name;
    ev.value = name.empty() ? -1 : platKeyCodeByName(name);
    if (name.empty()) error = "expected a key name";
    else if (ev.value < 0) error = "unknown key name " + quoted(name);
    return result(ev.value >= 0);
  }
  if (verb == "pad" || verb == "paddown" || verb == "padup") {
    ev.kind = verb == "pad" ? EventKind::Pad : verb == "paddown" ? EventKind::PadDown : EventKind::PadUp;
    std::string name;
    in >> name;
    ev.value = name.empty() ? -1 : platPadButtonByName(name);
    if (name.empty()) error = "expected a pad button name";
    else if (ev.value < 0) error = "unknown pad button " + quoted(name);
    return result(ev.value >= 0);
  }
  if (verb == "padaxis") {
    ev.kind = EventKind::PadAxis;
    std::string name, value;
    in >> name >> value;
    ev.x = name.empty() ? -1 : platPadAxisByName(name);
    if (ev.x < 0) {
      error = name.empty() ? "expected a pad axis name" : "unknown pad axis " + quoted(name);
      return Parse::Skip;
    }
    return readNumber(value, -32768, 32767, "an axis value", ev.value, error);
  }
  if (verb == "padadd") { ev.kind = EventKind::PadAdd; return Parse::Ok; }
  if (verb == "padremove") { ev.kind = EventKind::PadRemove; return Parse::Ok; }
  if (verb == "text") { ev.kind = EventKind::Text; ev.text = rest(); return Parse::Ok; }
  if (verb == "drop" || verb == "menu") {
    ev.kind = verb == "drop" ? EventKind::Drop : EventKind::Menu;
    ev.text = rest();
    if (ev.text.empty()) error = verb == "drop" ? "drop needs the path of the dropped file" : "menu needs the text of a menu item";
    return result(!ev.text.empty());
  }
  if (verb == "blur") { ev.kind = EventKind::Blur; return Parse::Ok; }
  if (verb == "focus") { ev.kind = EventKind::Focus; return Parse::Ok; }
  if (verb == "close") { ev.kind = EventKind::Close; return Parse::Ok; }
  error = "unknown event " + quoted(verb);
  return Parse::Skip;
}

// Reads the script line by line, so that an endless or binary input is refused as soon as it
// shows; false when the script cannot be used (error says where and why).
bool readEventScript(const std::string& path, std::vector<Event>& events, std::string& error) {
  events.clear();
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = path + ": is a folder, not an event script";
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": cannot read the event script (" + std::strerror(errno) + ")";
    return false;
  }
  std::string line;
  int number = 0, c = 0;
  bool ok = true;
  while (ok && c != EOF) {
    line.clear();
    ++number;
    auto refuse = [&](const std::string& why) {
      error = path + ":" + std::to_string(number) + ": " + why;
      ok = false;
    };
    while ((c = std::getc(f)) != EOF && c != '\n') {
      // Tabs and the carriage return of CRLF lines are text; other control bytes mean binary.
      if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
        refuse("not an event script (a binary file)");
        break;
      }
      if (line.size() >= kEventLineLimit) {
        refuse("a line longer than " + std::to_string(kEventLineLimit) + " bytes");
        break;
      }
      line += (char)c;
    }
    if (!ok) break;
    if (c == EOF && std::ferror(f)) {
      refuse(std::string("cannot read the event script (") + std::strerror(errno) + ")");
      break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t s = line.find_first_not_of(" \t");
    if (s == std::string::npos || line[s] == '#') continue;
    Event ev;
    std::string why;
    Parse p = parseEvent(line.substr(s), ev, why);
    if (p == Parse::Ok) events.push_back(ev);
    else if (p == Parse::Refuse) refuse(why);
    else std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), number, why.c_str());
  }
  std::fclose(f);
  if (!ok) events.clear();
  return ok;
}

// Events read ahead by platReadEventScript, for the start that names the same file.
struct ReadAhead {
  bool held = false;
  std::string path;
  std::vector<Event> events;
} readAhead;

void loadEventScript(const std::string& path) {
  if (path.empty()) return;
  if (readAhead.held && readAhead.path == path) {
    hl.events = std::move(readAhead.events);
    readAhead = ReadAhead();
    return;
  }
  std::string error;
  if (!readEventScript(path, hl.events, error)) std::fprintf(stderr, "%s\n", error.c_str());
}

void setKey(int code, bool down) {
  if (code < 0 || code > 255) return;
  gPlat.keys[code] = down ? 1 : 0;
  if (down) textInputKey(code);
}

void setPad(int bit, bool down) {
  if (down) {
    gPlat.padButtons |= bit;
    gPlat.padPressed |= bit;
  } else {
    gPlat.padButtons &= ~bit;
  }
}

void applyPending(int frame) {
  for (size_t i = 0; i < hl.pending.size();) {
    if (hl.pending[i].frame <= frame) {
      Pending p = hl.pending[i];
      hl.pending.erase(hl.pending.begin() + (long)i);
      if (p.kind == EventKind::Release) gPlat.buttons &= ~p.value;
      else if (p.kind == EventKind::KeyUp) setKey(p.value, false);
      else if (p.kind == EventKind::PadUp) gPlat.padButtons &= ~p.value;
    } else {
      ++i;
    }
  }
}

void applyEvent(const Event& ev, int frame) {
  switch (ev.kind) {
    case EventKind::Move: gPlat.pointerX = ev.x; gPlat.pointerY = ev.y; break;
    case EventKind::Click:
    case EventKind::RClick: {
      int bit = ev.kind == EventKind::Click ? 1 : 2;
      gPlat.pointerX = ev.x;
      gPlat.pointerY = ev.y;
      gPlat.buttons |= bit;
      hl.pending.push_back({frame + 1, EventKind::Release, bit});
      break;
    }
    case EventKind::Press: gPlat.buttons |= ev.value; break;
    case EventKind::Release: gPlat.buttons &= ~ev.value; break;
    case EventKind::Wheel: gPlat.wheel += ev.value; break;
    case EventKind::Key:
      setKey(ev.value, true);
      hl.pending.push_back({frame + 1, EventKind::KeyUp, ev.value});
      break;
    case EventKind::KeyDown: setKey(ev.value, true); break;
    case EventKind::KeyUp: setKey(ev.value, false); break;
    case EventKind::Text: textInputType(ev.text); break;
    case EventKind::Drop: gPlat.droppedFiles.push_back(ev.text); break;
    case EventKind::Blur: gPlat.active = false; break;
    case EventKind::Focus: gPlat.active = true; break;
    case EventKind::Close: gPlat.closeRequested = true; break;
    case EventKind::Menu: {
      int item = platMenuFindItem(platUtf8ToCp932(ev.text));
      if (item >= 0 && platMenuItemEnabled(item)) gPlat.menu[item].selected = true;
      break;
    }
    case EventKind::Pad:
      setPad(ev.value, true);
      hl.pending.push_back({frame + 1, EventKind::PadUp, ev.value});
      break;
    case EventKind::PadDown: setPad(ev.value, true); break;
    case EventKind::PadUp: setPad(ev.value, false); break;
    case EventKind::PadAxis: gPlat.padAxes[ev.x] = ev.value; break;
    case EventKind::PadAdd: ++gPlat.padCount; break;
    case EventKind::PadRemove:
      // The one scripted pad stands for every pad: its removal lets go of all that was held.
      gPlat.padCount = std::max(0, gPlat.padCount - 1);
      gPlat.padButtons = 0;
      for (int& a : gPlat.padAxes) a = 0;
      hl.pending.erase(std::remove_if(hl.pending.begin(), hl.pending.end(),
                                      [](const Pending& p) { return p.kind == EventKind::PadUp; }),
                       hl.pending.end());
      break;
    case EventKind::Shot:
      // Between presents the back buffer holds the frame just shown: the one that waits.
      if (platPictureSavePng(gPlat.backBuffer, ev.text) != 0)
        std::fprintf(stderr, "%s: cannot write the frame picture\n", ev.text.c_str());
      break;
  }
}

// Applies the events due at the start of frame `frame`.
void applyEvents(int frame) {
  applyPending(frame);
  while (hl.nextEvent < hl.events.size()) {
    const Event& ev = hl.events[hl.nextEvent];
    if (ev.waitForPlayer) {
      // A wait fires in the first frame after the previous event (and after its release) in
      // which the engine reported that it waits for the player.
      if (!gPlat.waitingForPlayer || frame <= hl.lastEventEnd) break;
    } else if (ev.frame > frame) {
      break;
    }
    applyEvent(ev, frame);
    bool twoFrames = ev.kind == EventKind::Click || ev.kind == EventKind::RClick || ev.kind == EventKind::Key ||
                     ev.kind == EventKind::Pad;
    // A shot takes no input, so the wait after it may fire in the same frame.
    if (ev.kind != EventKind::Shot) hl.lastEventEnd = std::max(hl.lastEventEnd, twoFrames ? frame + 1 : frame);
    ++hl.nextEvent;
  }
}

// Mixes the sound of the virtual time up to nowMicros.
void headlessMixUntil(int64_t nowMicros) {
  if (!platSoundAvailable() || nowMicros <= sound.mixedMicros) return;
  sound.pendingFrames += (double)(nowMicros - sound.mixedMicros) * kMixRate / 1e6;
  sound.mixedMicros = nowMicros;
  int frames = (int)sound.pendingFrames;
  if (frames <= 0) return;
  sound.pendingFrames -= frames;
  std::vector<int16_t> out((size_t)frames * 2);
  mixAudio(out.data(), frames);
  if (!gPlat.options.audioOut.empty()) sound.capture.insert(sound.capture.end(), out.begin(), out.end());
}

// Whether the last --audio-out file could not be written in full; kept past the shutdown.
bool audioOutFailed = false;

void headlessWriteCapture() {
  if (gPlat.options.audioOut.empty()) return;
  const std::string& path = gPlat.options.audioOut;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "%s: cannot write the sound (%s)\n", path.c_str(), std::strerror(errno));
    audioOutFailed = true;
    return;
  }
  uint32_t dataBytes = (uint32_t)(sound.capture.size() * 2);
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(kMixRate);
  u32(kMixRate * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  if (!sound.capture.empty()) std::fwrite(sound.capture.data(), 2, sound.capture.size(), f);
  // A full disk shows at the latest when the buffer is flushed.
  bool bad = std::ferror(f) != 0;
  int saved = errno;
  if (std::fclose(f) != 0 && !bad) {
    bad = true;
    saved = errno;
  }
  if (bad) {
    std::fprintf(stderr, "%s: cannot write the sound (%s)\n", path.c_str(), std::strerror(saved));
    audioOutFailed = true;
  }
}

int headlessStart() {
  hl = Headless();
  audioOutFailed = false;
  gPlat.active = true;
  loadEventScript(gPlat.options.inputScript);
  applyEvents(0);
  return 0;
}

void headlessShutdown() {
  // Only a started run ends its clock: time read before the start runs on until then.
  if (gPlat.started) hl = Headless();
}

int headlessProcessMessages() { return gPlat.closeRequested ? -1 : 0; }

void headlessPresent(bool) {
  int frame = gPlat.frameCount;
  if (gRecordHashes) gFrameHashes.push_back(backBufferHash());
  for (const auto& [shotFrame, path] : gPlat.options.shots)
    if (shotFrame == frame && platPictureSavePng(gPlat.backBuffer, path) != 0)
      std::fprintf(stderr, "%s: cannot write the frame picture\n", path.c_str());
  hl.nowMicros += 16000;
  headlessMixUntil(hl.nowMicros);
  gPlat.frameCount = frame + 1;
  applyEvents(gPlat.frameCount);
}

int32_t headlessClock() {
  // Each read moves time on a little, so loops that wait for the clock inside a frame end.
  hl.nowMicros += 100;
  return (int32_t)((hl.nowMicros / 1000) & 0x7FFFFFFF);
}

void headlessSleep(int ms) {
  hl.nowMicros += (int64_t)ms * 1000;
  headlessMixUntil(hl.nowMicros);
}

// No window: its settings are kept in gPlat and shown nowhere; the display is the one the test set.
void headlessApplyWindowSettings() {}
double headlessWindowScale() { return gPlat.windowScale; }
int headlessRefreshRate() { return 60; }

void headlessDesktopSize(int* width, int* height) {
  *width = display.width;
  *height = display.height;
}

int headlessWorkAreaHeight() { return display.workArea; }

// The switch itself takes the nearest mode; a mode asked for exactly must be listed.
int headlessFullScreenMode(int width, int height, bool exact) {
  if (display.failSwitch) return 1;
  if (!exact) return 0;
  for (const PlatDisplayMode& m : display.modes)
    if (m.width == width && m.height == height) return 0;
  return 1;
}

void headlessDisplayModes(std::vector<PlatDisplayMode>& out, int max) {
  for (const PlatDisplayMode& m : display.modes)
    if ((int)out.size() < max) out.push_back(m);
}
int headlessMenuHeight() { return 0; }
void headlessMovePointer(int, int) {}
void headlessShowPointer(bool) {}
void headlessSetTextInput(bool) {}

int headlessSoundOpen() {
  sound = HeadlessSound();
  audioOutFailed = false;
  sound.mixedMicros = hl.nowMicros;
  return 0;
}

void headlessSoundClose() {
  headlessMixUntil(hl.nowMicros);
  headlessWriteCapture();
  sound.capture.clear();
}

void headlessSoundCatchUp() { headlessMixUntil(hl.nowMicros); }

bool headlessInputScriptFinished() { return hl.nextEvent >= hl.events.size() && hl.pending.empty(); }

}  // namespace

void platRecordFrameHashes(bool on) {
  gRecordHashes = on;
  if (!on) gFrameHashes.clear();
}

std::vector<uint64_t> platFrameHashes() { return gFrameHashes; }

bool platAudioOutFailed() { return audioOutFailed; }

bool platReadEventScript(const std::string& path, std::string& error) {
  readAhead = ReadAhead();
  if (!readEventScript(path, readAhead.events, error)) return false;
  readAhead.held = true;
  readAhead.path = path;
  return true;
}

const Backend kHeadlessBackend = {
    .start = headlessStart,
    .shutdown = headlessShutdown,
    .processMessages = headlessProcessMessages,
    .present = headlessPresent,
    .clock = headlessClock,
    .sleep = headlessSleep,
    .applyWindowSettings = headlessApplyWindowSettings,
    .windowScale = headlessWindowScale,
    .refreshRate = headlessRefreshRate,
    .desktopSize = headlessDesktopSize,
    .workAreaHeight = headlessWorkAreaHeight,
    .menuHeight = headlessMenuHeight,
    .movePointer = headlessMovePointer,
    .showPointer = headlessShowPointer,
    .setTextInput = headlessSetTextInput,
    .soundOpen = headlessSoundOpen,
    .soundClose = headlessSoundClose,
    .soundCatchUp = headlessSoundCatchUp,
    .inputScriptFinished = headlessInputScriptFinished,
    .waitForEvent = nullptr,
    .fullScreenMode = headlessFullScreenMode,
    .displayModes = headlessDisplayModes,
};

void platSetHeadlessDisplay(int desktopWidth, int desktopHeight, int workAreaHeight,
                            const std::vector<PlatDisplayMode>& modes, bool failSwitch) {
  display.width = desktopWidth;
  display.height = desktopHeight;
  display.workArea = workAreaHeight;
  display.modes = modes;
  display.failSwitch = failSwitch;
}

void platResetHeadlessDisplay() { display = HeadlessDisplay(); }
