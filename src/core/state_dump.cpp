/*
 * Turns the engine's global state into one JSON object and writes it to a file. stateDumpJson
 * reads the globals without changing them and puts the modes and script position first, then the
 * tree and viewer, then the variable banks. Banks are sparse: an index that is missing from the
 * output holds zero.
 */
#include "core/state_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/engine_state.h"
#include "base/variables.h"
#include "extras/selection_tree.h"
#include "core/viewer_flow.h"
#include "extras/viewer_screen.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "script/interpreter.h"

// Text must already be UTF-8, which is why callers convert CP932 names first. The unsigned char
// matters: bytes from 0x80 up would otherwise be negative where char is signed, and be escaped as
// control characters.
static std::string jsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') { out += '\\'; out += (char)c; }
    else if (c < 0x20) { char buf[8]; std::snprintf(buf, sizeof buf, "\\u%04x", c); out += buf; }
    else out += (char)c;
  }
  return out + "\"";
}

// Values {0, 5, 0, -1} give {"1": 5, "3": -1}, and an all-zero bank gives {}. The caller must pass
// a count no larger than the array, as nothing here checks it.
template <typename T>
static std::string bank(const T* values, int count) {
  std::string out = "{";
  bool first = true;
  for (int i = 0; i < count; ++i) {
    if (values[i] == 0) continue;
    out += (first ? "" : ", ") + std::string("\"") + std::to_string(i) + "\": " + std::to_string((long long)values[i]);
    first = false;
  }
  return out + "}";
}

// Flags are packed eight to a byte, lowest bit first: flag 10 is bit 2 of byte 1. The count is in
// flags, not bytes, so 10000 flags read 1250 bytes.
static std::string flagBank(const uint8_t* bytes, int count) {
  std::string out = "{";
  bool first = true;
  for (int i = 0; i < count; ++i) {
    if (!((bytes[i / 8] >> (i % 8)) & 1)) continue;
    out += (first ? "" : ", ") + std::string("\"") + std::to_string(i) + "\": 1";
    first = false;
  }
  return out + "}";
}

std::string stateDumpJson() {
  const EngineState& e = gEngine;
  std::string j = "{\n";
  // Each field ends with a comma, so a new field can go anywhere before the last bank.
  auto field = [&](const char* name, const std::string& value) { j += std::string("  \"") + name + "\": " + value + ",\n"; };
  field("gameMode", std::to_string(e.gameMode));
  field("systemScreen", std::to_string(e.systemScreen));
  field("waitState", std::to_string(e.waitState));
  field("script", jsonString(platCp932ToUtf8(currentScriptName())));
  field("line", std::to_string(currentLine()));
  field("position", std::to_string(currentPosition()));
  field("frame", std::to_string(platFrameCount()));
  field("frameCounter", std::to_string(e.frameCounter));
  field("quitRequested", std::to_string(e.quitRequested));
  field("skipMode", std::to_string(e.skipMode));
  field("autoMode", std::to_string(e.autoMode));
  field("presses", std::to_string(e.pressCount));
  field("keyDowns", std::to_string(e.keyDownCount));
  const SelectionTree& t = gTree;
  field("selectionTree", "{\"open\": " + std::to_string(t.open ? 1 : 0) + ", \"level\": " + std::to_string(t.level) +
                             ", \"chapter\": " + std::to_string(t.chapter) + ", \"group\": " + std::to_string(t.group) +
                             ", \"page\": " + std::to_string(t.page) + "}");
  // The viewer: the one open (or last open), its set, and where the script goes on after it.
  const ViewerScreen& v = gViewer;
  field("viewerOpen", std::to_string(v.open ? 1 : 0));
  field("viewerNumber", std::to_string(v.open ? v.number : v.lastNumber));
  field("viewerSet", std::to_string(v.set));
  field("viewerDisplay", std::to_string(v.open && v.display.on ? 1 : 0));
  field("viewerRecollection", std::to_string(v.recollection ? 1 : 0));
  field("viewerReturnScript", jsonString(platCp932ToUtf8(gViewerReturn.script)));
  field("viewerReturnPosition", std::to_string(gViewerReturn.position));
  field("viewerReturnBlockDepth", std::to_string(gViewerReturn.blockDepth));
  field("viewerReturnViewer", std::to_string(gViewerReturn.viewer));
  field("V", bank(gVars.V, 10000));
  field("B", bank(gVars.B, 30000));
  field("F", flagBank(gVars.F, 10000));
  field("E", flagBank(gVars.E, 1000));
  field("D", bank(gVars.D, 1000));
  field("R", bank(gVars.R, 1000));
  field("S", bank(gVars.S, 1000));
  field("L", bank(gVars.L, 1000));
  // Written by hand because JSON allows no comma after the last member.
  j += "  \"G\": " + bank(gVars.G, 100) + "\n}\n";
  return j;
}

int writeStateDump(const std::string& utf8Path) {
  FILE* f = std::fopen(utf8Path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "%s: cannot write the state dump (%s)\n", utf8Path.c_str(), std::strerror(errno));
    return 1;
  }
  std::string j = stateDumpJson();
  bool bad = std::fwrite(j.data(), 1, j.size(), f) != j.size();
  // errno is kept now because fclose may change it before the message is printed. When the write
  // itself failed, its error is reported rather than one from closing.
  int saved = errno;
  // A full disk shows at the latest when the buffer is flushed.
  if (std::fclose(f) != 0 && !bad) {
    bad = true;
    saved = errno;
  }
  if (bad) std::fprintf(stderr, "%s: cannot write the state dump (%s)\n", utf8Path.c_str(), std::strerror(saved));
  return bad ? 1 : 0;
}
