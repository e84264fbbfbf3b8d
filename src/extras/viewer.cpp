/*
 * Turns the lines of "_view" into placed records and derives the gallery and scene lists from
 * them. walkViewerFile tracks the current viewer, set and slot while reading; buildViewerLists
 * keeps the entries it returns, taking pictures from type 0 viewers and scenes from type 1. A
 * picture's index in gGalleryPictures doubles as its seen-flag number, so the order of the file
 * decides the numbering. Lookups and reports find nothing until the lists are built.
 */
#include "extras/viewer.h"

#include "base/field_rules.h"
#include "base/text_case.h"
#include "base/variables.h"

std::vector<std::string> gGalleryPictures;
std::vector<SceneListEntry> gSceneList;

void splitViewerLine(const std::string& line, std::string* key, std::string* value) {
  // Only the first colon splits: "A:B:C" gives "A" and "B:C". Without a colon the whole line is
  // the key and the value is empty.
  size_t colon = line.find(':');
  *key = trimBlanks(line.substr(0, colon));
  *value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
}

std::string withoutMarks(const std::string& field, int* marks) {
  static const struct { unsigned char second; int mark; } kMarks[] = {
      {0xAA, kMarkUp}, {0xAB, kMarkDown}, {0xA8, kMarkRight}, {0xA9, kMarkLeft},
      {0xA0, kMarkFit}, {0x9D, kMarkFill}, {0x9B, kMarkCircle}};
  std::string out;
  int found = 0;
  for (size_t i = 0; i < field.size();) {
    unsigned char c = (unsigned char)field[i];
    // Double-byte characters are stepped over as pairs, so a trail byte is never taken for the
    // start of another character.
    if (isSjisLeadByte(c) && i + 1 < field.size()) {
      int mark = 0;
      if (c == 0x81)
        for (const auto& m : kMarks)
          if ((unsigned char)field[i + 1] == m.second) mark = m.mark;
      if (mark) found |= mark;
      else out.append(field, i, 2);
      i += 2;
      continue;
    }
    out += field[i++];
  }
  if (marks) *marks = found;
  return trimBlanks(out);
}

std::string entryField(const std::string& value, int i) { return trimBlanks(fieldText(value, i)); }

namespace {

bool skipped(const std::string& line) {
  return line.empty() || line == "{" || line[0] == ':' || line[0] == '#';
}

// Returns -1 unless digits alone follow the prefix: ":VIEW_3" gives 3, while ":VIEW_" and
// ":VIEW_3A" give -1.
int headerNumber(const std::string& line) {
  // ":VIEW_%d"
  static const std::string kHead = ":VIEW_";
  if (line.compare(0, kHead.size(), kHead) != 0 || line.size() == kHead.size()) return -1;
  for (size_t i = kHead.size(); i < line.size(); ++i)
    if (line[i] < '0' || line[i] > '9') return -1;
  return numberOf(line.substr(kHead.size()));
}

bool entryKey(const std::string& key) { return !key.empty() && key[0] >= '0' && key[0] <= '9'; }

}  // namespace

std::vector<ViewerLine> walkViewerFile(const std::vector<std::string>& lines) {
  std::vector<ViewerLine> out;
  int header = -1, record = -1, type = 0, setsLeft = 0, set = -1, previousSlot = 0, pictures = 0;
  bool active = false, settingsDone = false, thumbnails = false, inShared = false;
  for (const std::string& raw : lines) {
    std::string line = trimBlanks(raw);
    // Tested before skipped(), which would drop every line starting with a colon and lose the
    // header.
    if (!line.empty() && line[0] == ':') {
      header = headerNumber(line);
      inShared = header == 0;
      continue;
    }
    if (skipped(line)) continue;
    // With "SET" 2, the first brace ends the settings and opens set 0, the second opens set 1 and
    // the third ends the viewer. Without a positive count the first brace already ends it.
    if (line == "}") {
      if (inShared) { inShared = false; continue; }
      if (!active) continue;
      if (!settingsDone) {
        settingsDone = true;
        if (setsLeft <= 0) active = false;
      } else if (--setsLeft <= 0) {
        active = false;
      }
      if (active) {
        ++set;
        previousSlot = 0;
      }
      continue;
    }
    ViewerLine v;
    splitViewerLine(line, &v.key, &v.value);
    v.header = header;
    if (inShared) {
      v.kind = ViewerLine::Shared;
      out.push_back(v);
      continue;
    }
    // Starts a new viewer even if the previous one is still open; the line itself is then stored
    // as a Settings line.
    if (v.key == "TYPE") {
      type = fieldNumber(v.value, 0);
      active = true;
      settingsDone = false;
      thumbnails = false;
      setsLeft = 0;
      set = -1;
      ++record;
    }
    if (!active) continue;
    v.record = record;
    v.type = type;
    if (!settingsDone) {
      if (v.key == "SET") setsLeft = fieldNumber(v.value, 0);
      if (v.key == "GRA" && type >= 0 && type <= 2) thumbnails = true;
      v.kind = ViewerLine::Settings;
      out.push_back(v);
      continue;
    }
    // Braces are handled above, so the sets past the limit still count down and the viewer ends
    // where it should.
    if (set >= kViewerSets) continue;
    v.set = set;
    if (!entryKey(v.key)) {
      v.kind = ViewerLine::SetLine;
      out.push_back(v);
      continue;
    }
    int slot = numberOf(v.key);
    // Key 0 means the slot after the last accepted one: after slot 4 it becomes 5. The count
    // restarts in each set.
    if (slot == 0) slot = previousSlot + 1;
    if (slot < 1 || slot > kViewerSlots) continue;
    previousSlot = slot;
    v.kind = ViewerLine::Entry;
    v.slot = slot;
    v.thumbnailField = thumbnails;
    if (type == 0) {
      int first = thumbnails ? 1 : 0;
      int count = 0;
      while (count < kEntryPictures && !entryField(v.value, first + count).empty()) ++count;
      // Must advance exactly as buildViewerLists fills gGalleryPictures: entries of 3 and 2
      // pictures start at 0 and 3.
      v.firstPicture = pictures;
      v.pictureCount = count;
      pictures += count;
    }
    out.push_back(v);
  }
  return out;
}

void resetViewerLists() {
  gGalleryPictures.clear();
  gSceneList.clear();
}

void buildViewerLists(const std::vector<std::string>& lines) {
  resetViewerLists();
  for (const ViewerLine& v : walkViewerFile(lines)) {
    if (v.kind != ViewerLine::Entry) continue;
    if (v.type == 0) {
      int first = v.thumbnailField ? 1 : 0;
      // Each counted field is pushed, even one that held nothing but marks, or later pictures
      // would lose their numbers.
      for (int i = 0; i < v.pictureCount; ++i)
        gGalleryPictures.push_back(upperCaseText(withoutMarks(entryField(v.value, first + i))));
    } else if (v.type == 1) {
      // Field 1 is the scene and field 0 its E flag; an entry without a scene is left out.
      std::string target = entryField(v.value, 1);
      if (!target.empty()) gSceneList.push_back({upperCaseText(target), fieldNumber(v.value, 0)});
    }
  }
}

// Ignores case but does not strip marks, so the name must come without them.
int galleryPictureIndex(const std::string& name) {
  std::string upper = upperCaseText(name);
  for (size_t i = 0; i < gGalleryPictures.size(); ++i)
    if (gGalleryPictures[i] == upper) return (int)i;
  return -1;
}

bool gallerySeen(int n) { return n >= 0 && n < kSeenFlagCount && seenFlag(n); }

void reportPictureSeen(const std::string& name) {
  int n = galleryPictureIndex(name);
  if (n < 0) return;
  // Set for any listed picture, even one whose number lies past the seen-flag table.
  setFlagE(998, true);
  if (n < kSeenFlagCount) setSeenFlag(n, true);
}

void openAllEntries() {
  // Each picture by its name: a name listed twice unlocks its first number only.
  for (size_t i = 0; i < gGalleryPictures.size(); ++i) reportPictureSeen(gGalleryPictures[i]);
  for (const SceneListEntry& s : gSceneList) setFlagE(s.flag, true);
}
