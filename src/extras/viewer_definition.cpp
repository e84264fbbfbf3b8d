/*
 * Turns the lines of "_view" into a ViewerDefinition for one viewer. walkViewerFile tags the lines
 * with kind, record, set and slot; readViewerDefinition then sends shared lines to readShared, the
 * chosen record's settings to readSettings and its set lines to readSetLine. Lines are handled in
 * walk order and d.type steers how later ones are read, so TYPE has to come before GRA and the
 * entries. Seen flags and scene flags are sampled into entry states during the read, so a
 * definition is a snapshot, and with LOOP the read itself sets seen flags.
 */
#include "extras/viewer_definition.h"

#include "base/field_rules.h"
#include "base/text_case.h"
#include "base/variables.h"

namespace {

// A negative first field gives a rectangle whose exists() is false, which viewerControls leaves
// out.
ViewerRect rectOf(const std::string& v) {
  return {fieldNumber(v, 0), fieldNumber(v, 1), fieldNumber(v, 2), fieldNumber(v, 3)};
}

ViewerPoint pointOf(const std::string& v) { return {fieldNumber(v, 0), fieldNumber(v, 1), true}; }

// Fields from `first` up to the first empty one, at most `limit`.
std::vector<std::string> namesOf(const std::string& v, int first, int limit) {
  std::vector<std::string> out;
  for (int i = first; (int)out.size() < limit; ++i) {
    // The first empty field ends the list, so the fields a, empty, c yield just a.
    std::string f = entryField(v, i);
    if (f.empty()) break;
    out.push_back(f);
  }
  return out;
}

std::vector<LabelledName> pairsOf(const std::string& v, int limit) {
  std::vector<LabelledName> out;
  for (int i = 0; (int)out.size() < limit; i += 2) {
    std::string label = entryField(v, i);
    // Even fields are labels and odd ones names. An empty label ends the list, while an empty name
    // is kept with its label.
    if (label.empty()) break;
    out.push_back({label, entryField(v, i + 1)});
  }
  return out;
}

bool digitsOnly(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

void readShared(ViewerDefinition& d, const std::string& key, const std::string& v) {
  if (key.size() == 2 && key[0] == 'M' && key[1] >= '0' && key[1] <= '9') {
    d.viewerTabs[key[1] - '0'] = rectOf(v);
  } else if (key == "TRACKS") {
    d.tracksAt = pointOf(v);
    d.tracks = namesOf(v, 2, kViewerTracks);
  } else if (key == "TR_LIMITED") {
    int track = fieldNumber(v, 0);
    if (track < 1 || track > kViewerTracks) return;
    // New places are filled with -1, so tracks without a line stay unlocked: track 3 on an empty
    // list makes four places, and the last one gets the flag.
    if ((int)d.trackFlags.size() <= track) d.trackFlags.resize(track + 1, -1);
    d.trackFlags[track] = fieldNumber(v, 1);
  } else if (key == "TR_PREV") d.buttons[kBtnTrPrev] = rectOf(v);
  else if (key == "TR_NEXT") d.buttons[kBtnTrNext] = rectOf(v);
  else if (key == "PLAY") d.buttons[kBtnPlay] = rectOf(v);
  else if (key == "PAUSE") d.buttons[kBtnPause] = rectOf(v);
  else if (key == "STOP") d.buttons[kBtnStop] = rectOf(v);
}

void readSettings(ViewerDefinition& d, const std::string& key, const std::string& v, int* previousSlot) {
  static const struct { const char* key; int button; } kButtons[] = {
      {"NEXT", kBtnNext}, {"PREV", kBtnPrev}, {"EXIT", kBtnExit}, {"PAUSE", kBtnPause},
      {"PLAY", kBtnPlay}, {"STOP", kBtnStop}, {"HIDE", kBtnHide}, {"BTN_SP1", kBtnSp1},
      {"BTN_SP2", kBtnSp2}, {"HELP", kBtnHelp}};
  if (!key.empty() && key[0] >= '0' && key[0] <= '9') {
    int k = numberOf(key);
    // Key 0 means the slot after the last accepted one: keys 5, 0, 0 fill slots 5, 6 and 7. A
    // number out of range is dropped and leaves previousSlot as it was.
    if (k == 0) k = *previousSlot + 1;
    if (k < 1 || k > kViewerSlots) return;
    *previousSlot = k;
    d.slots[k] = pointOf(v);
    // This ends up as the highest slot given, not the number of slots given, so gaps below it are
    // included.
    if (k > d.slotCount) d.slotCount = k;
    return;
  }
  for (const auto& b : kButtons)
    if (key == b.key) {
      d.buttons[b.button] = rectOf(v);
      return;
    }
  // P with one or two digits is a set tab: P7 fills setTabs[7], which the screen offers as code 86
  // and which shows set index 6.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'P' && digitsOnly(key.substr(1))) {
    int k = numberOf(key.substr(1));
    if (k >= 1 && k <= kSetTabs) d.setTabs[k] = rectOf(v);
    return;
  }
  if (key == "TYPE") d.type = fieldNumber(v, 0);
  else if (key == "GRA") {
    if (d.type == 4) d.backgrounds = pairsOf(v, kViewerBackgrounds);
    else d.gra = namesOf(v, 0, 3);
  } else if (key == "SET") d.setCount = fieldNumber(v, 0);
  else if (key == "MUSIC") d.music = fieldNumber(v, 0);
  else if (key == "THM_SIZE") { d.thumbWidth = fieldNumber(v, 0); d.thumbHeight = fieldNumber(v, 1); }
  else if (key == "PLATE") d.plate = entryField(v, 0);
  else if (key == "PLATE2") { if (!entryField(v, 0).empty()) d.plate2 = entryField(v, 0); }
  else if (key == "CAPTION") d.caption = pointOf(v);
  else if (key == "CAP_FONTSIZE") d.captionSize = fieldNumber(v, 0);
  else if (key == "PER_NUM") d.perNum = entryField(v, 0);
  else if (key == "PER_POS") d.perPos = pointOf(v);
  else if (key == "PER_MPOS") d.perMPos = pointOf(v);
  else if (key == "SABUN_TYPE") d.sabunType = fieldNumber(v, 0);
  else if (key == "SABUN_FONTSIZE") d.sabunSize = fieldNumber(v, 0);
  else if (key == "SABUN_FONT") d.sabunFont = entryField(v, 0);
  else if (key == "SABUN_POS") d.sabunPos = pointOf(v);
  else if (key == "LOOP") d.loop = fieldNumber(v, 0) != 0;
  else if (key == "FADETYPE") d.fadeType = fieldNumber(v, 0);
  else if (key == "CHARA") d.characters = pairsOf(v, kViewerCharacters);
  else if (key == "CHR_PANEL") d.panel = pointOf(v);
  else if (key == "CHR_TXT_OFS") d.textOffset = fieldNumber(v, 0);
  else if (key == "CHR_DARK") {
    for (int i = 0; i < 4; ++i) d.dark[i] = fieldNumber(v, i);
    // Four zeros equal the defaults, so this flag is what tells a given line from an absent one.
    d.darkGiven = true;
  } else if (key == "AXIS_BTN") {
    for (int i = 0; i < 6; ++i) d.axis[i] = fieldNumber(v, i);
    d.axisGiven = true;
  } else if (key == "SCROLL") d.scroll = fieldNumber(v, 0) != 0;
  else if (key == "CHR_FIX") { for (int i = 0; i < 4; ++i) d.fix[i] = fieldNumber(v, i); }
  else if (key == "TEXTWIN") d.textWindow = rectOf(v);
  else if (key == "SEL_Y") { for (int i = 0; i < 5; ++i) d.selY[i] = fieldNumber(v, i); }
  else if (key == "SEL_X") { for (int i = 0; i < 4; ++i) d.selX[i] = fieldNumber(v, i); }
}

void readGalleryEntry(ViewerDefinition& d, ViewerEntry& e, const ViewerLine& line) {
  // With a thumbnail field the pictures start at field 1; without one, field 0 serves as both
  // thumbnail and first picture.
  int first = line.thumbnailField ? 1 : 0;
  e.thumbnail = withoutMarks(entryField(line.value, 0));
  for (int i = 0; i < line.pictureCount; ++i) {
    e.pictures.push_back(entryField(line.value, first + i));
    e.numbers.push_back(line.firstPicture + i);
  }
  e.total = line.pictureCount;
  for (int n : e.numbers) e.seen += gallerySeen(n) ? 1 : 0;
  // One seen picture is enough to set the flags of the whole entry. The count is then taken again
  // from gallerySeen, because numbers from kSeenFlagCount up get no flag here.
  if (d.loop && e.seen > 0) {
    for (int n : e.numbers)
      if (n < kSeenFlagCount) setSeenFlag(n, true);
    e.seen = 0;
    for (int n : e.numbers) e.seen += gallerySeen(n) ? 1 : 0;
  }
  // Of 5 pictures, none seen gives state 1, two seen give 2 and five seen give 3.
  e.state = e.seen == 0 ? 1 : e.seen < e.total ? 2 : 3;
  d.total += e.total;
  d.seen += e.seen;
}

void readSetLine(ViewerDefinition& d, ViewerSet& s, const ViewerLine& line) {
  if (line.kind == ViewerLine::Entry) {
    // line.slot indexes the array directly, so it must lie in 0..kViewerSlots. The reset below
    // keeps fields of an earlier line for the same slot from showing through.
    ViewerEntry& e = s.entries[line.slot];
    e = ViewerEntry();
    e.value = line.value;
    switch (d.type) {
      case 0: readGalleryEntry(d, e, line); break;
      case 1:
        e.flag = fieldNumber(line.value, 0);
        e.target = entryField(line.value, 1);
        e.caption = entryField(line.value, 2);
        e.thumbnail = withoutMarks(entryField(line.value, 3));
        // A scene is either locked (1) or open (3), never partly seen.
        e.state = flagE(e.flag) ? 3 : 1;
        d.total += 1;
        d.seen += e.state == 3 ? 1 : 0;
        break;
      case 2:
        e.thumbnail = line.thumbnailField ? withoutMarks(entryField(line.value, 0)) : std::string();
        e.state = 2;
        break;
      default: break;
    }
    return;
  }
  if (d.type == 0 && line.key == "GRA") s.gra = namesOf(line.value, 0, 3);
  if (d.type == 4) {
    if (line.key == "CONDITION") s.condition = fieldNumber(line.value, 0);
    else if (line.key == "BODY") s.bodies = pairsOf(line.value, kCharacterParts);
    else if (line.key == "FACE") s.faces = pairsOf(line.value, kCharacterParts);
  }
}

}  // namespace

ViewerDefinition readViewerDefinition(const std::vector<std::string>& lines, int n) {
  ViewerDefinition d;
  d.number = n;
  std::vector<ViewerLine> walk = walkViewerFile(lines);
  int record = -1;
  // The header is looked for in the raw lines, so a viewer with a header and nothing under it
  // still counts as found.
  for (const std::string& raw : lines)
    if (trimBlanks(raw) == ":VIEW_" + std::to_string(n)) d.found = true;
  for (const ViewerLine& v : walk)
    if (v.kind != ViewerLine::Shared && v.header == n && n >= 1) {
      // The first record with this number wins; later lines under another record are skipped below
      // even if the header number is the same.
      record = v.record;
      break;
    }
  if (!d.found || n < 1) {
    d.found = false;
    return d;
  }
  int previousSlot = 0;
  for (const ViewerLine& v : walk) {
    if (v.kind == ViewerLine::Shared) {
      readShared(d, v.key, v.value);
      continue;
    }
    if (v.record != record || record < 0) continue;
    if (v.kind == ViewerLine::Settings) {
      readSettings(d, v.key, v.value, &previousSlot);
      continue;
    }
    // Set numbers may leave gaps; the places between become blank sets.
    if ((int)d.sets.size() <= v.set) d.sets.resize(v.set + 1);
    readSetLine(d, d.sets[v.set], v);
  }
  if (d.type == 3) {
    // A music room: every slot is a track, partly seen.
    d.sets.resize(1);
    // State 2 makes the track slots pressable, since viewerControls offers only states 2 and 3.
    for (int k = 1; k <= d.slotCount; ++k) d.sets[0].entries[k].state = 2;
  }
  // The screen indexes sets by the current set and wraps set numbers modulo the count, so at least
  // one set must exist.
  if (d.sets.empty()) d.sets.resize(1);
  return d;
}

// The E flag is read at each call, so a track opens as soon as its flag is set, without reading
// the definition again. A track outside the list, or holding -1, is not locked.
bool trackLocked(const ViewerDefinition& d, int k) {
  if (k < 0 || k >= (int)d.trackFlags.size() || d.trackFlags[k] < 0) return false;
  return !flagE(d.trackFlags[k]);
}
