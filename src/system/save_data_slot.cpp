// The slot file layout: the 32768-byte header of strings and backlog, the thumbnail and the
// variable areas, written from the game as it stands and read back into a SavedGame that is
// checked whole before a load changes anything.
#include <algorithm>
#include <cstring>

#include "base/config.h"
#include "base/script_slots.h"
#include "base/variables.h"
#include "graphics/animations.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "system/backlog.h"
#include "system/panels.h"
#include "system/save_data.h"
#include "text/message.h"
#include "text/text_window.h"

namespace {

int saveCapture = -1;
std::string thumbnailName;

// The header as it is written: strings one after another, each with its zero byte.
struct HeaderWriter {
  // The first two bytes stay free for the backlog count, which buildSlotImage knows only after
  // seeing how many entries fit. HeaderReader starts at 2 for the same reason.
  std::string bytes = std::string(2, '\0');
  void add(const std::string& s) {
    bytes += s;
    bytes += '\0';
  }
};

// Reads strings within the header; past its end every string reads empty.
struct HeaderReader {
  const char* data;
  size_t end;
  size_t at = 2;
  std::string next() {
    if (at >= end) return std::string();
    const char* start = data + at;
    const void* zero = std::memchr(start, 0, end - at);
    // Without a zero byte before the end, the string is the rest of the header, and the step past
    // it puts the position at end + 1, so later calls read empty.
    size_t length = zero ? (const char*)zero - start : end - at;
    at += length + 1;
    return std::string(start, length);
  }
};

void appendLe32(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out += (char)(uint8_t)((uint32_t)v >> (8 * i));
}

int32_t le32(const uint8_t* p) { return (int32_t)(p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24)); }

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  return text;
}

// The names a load hands to the resource lookup and the script loader: none may point outside
// the game's folders.
bool namesSafe(const SavedGame& g) {
  std::vector<const std::string*> names = {&g.script, &g.background, &g.overlay, &g.mask, &g.voice,
                                           &g.thumbnailName, &g.loop, &g.face, &g.windowPicture,
                                           &g.backgroundAnimation, &g.bgcv};
  for (const std::string& s : g.calls) names.push_back(&s);
  for (const std::string& s : g.sprites) names.push_back(&s);
  for (const std::string& s : g.objects) names.push_back(&s);
  for (const std::string& s : g.manpu) names.push_back(&s);
  for (const std::string& s : g.manpuBase) names.push_back(&s);
  for (const std::string* s : names)
    if (!s->empty() && !platResourceNameSafe(*s)) return false;
  return true;
}

}  // namespace

// Row 19 names the background animation that runs.
std::string savedBackgroundAnimationName() { return backgroundAnimationName(); }

// Row 21 holds the manpu each slot started last, row 22 the one whose frames it holds.
std::string savedManpuName(int slot, bool framesOf) {
  std::string lastStarted, frames;
  manpuSaveNames(slot, &lastStarted, &frames);
  return framesOf ? frames : lastStarted;
}

// A size below 1 or above 4096 writes no thumbnail: the file would be empty or gigabytes.
int slotThumbWidth() { return gConfig.values[127] > 0 && gConfig.values[127] <= 4096 ? gConfig.values[127] : 0; }
int slotThumbHeight() { return gConfig.values[128] > 0 && gConfig.values[128] <= 4096 ? gConfig.values[128] : 0; }

// For 160 x 120 pixels this is 76800 + 100018 = 176818 bytes. A configured thumbnail with another
// pixel count makes parseSlotImage refuse the slot files written before.
size_t slotFileSize() { return (size_t)slotThumbWidth() * (size_t)slotThumbHeight() * 4 + kSlotFixedSize; }

void setSaveThumbnailName(const std::string& name) { thumbnailName = name; }
const std::string& saveThumbnailName() { return thumbnailName; }
void setSaveCapture(int picture) { saveCapture = picture; }

std::string scalePicture(int picture, int width, int height, int unit) {
  int sw = 0, sh = 0;
  if (width <= 0 || height <= 0) return std::string();
  // From here on a picture that cannot be read gives zero bytes of the full length, not an empty
  // string, so the result still fills the thumbnail's place.
  std::string out((size_t)width * height * 4, '\0');
  if (platPictureSize(picture, &sw, &sh) != 0 || platPictureDepth(picture) != 32 || sw <= 0 || sh <= 0)
    return out;
  const uint8_t* src = platPicturePixels(picture);
  if (!src) return out;
  // The steps are cut to whole units, so a small unit falls further short of the right and bottom
  // edges. From 800 pixels to 300, unit 16 gives step 42 and the last column reads source column
  // 784; unit 256 gives step 682 and column 796.
  const long long stepX = (long long)sw * unit / width, stepY = (long long)sh * unit / height;
  for (int y = 0; y < height; ++y) {
    long long sy = std::min<long long>(y * stepY / unit, sh - 1);
    for (int x = 0; x < width; ++x) {
      long long sx = std::min<long long>(x * stepX / unit, sw - 1);
      std::memcpy(&out[((size_t)y * width + x) * 4], src + ((size_t)sy * sw + sx) * 4, 4);
    }
  }
  return out;
}

std::string makeThumbnail() {
  const int w = slotThumbWidth(), h = slotThumbHeight();
  if (w == 0 || h == 0) return std::string();
  if (!gBackground.name.empty()) {
    std::string named = "thm1_" + gBackground.name;
    // The lookup takes the rewritten name, the loader the plain one. A picture that exists but
    // fails to load falls through to the next source.
    if (pictureExists(rewriteGraphicName(named))) {
      int picture = loadPicture(named);
      if (picture >= 0) return scalePicture(picture, w, h, 256);
    }
  }
  if (!thumbnailName.empty() && pictureExists(rewriteGraphicName(thumbnailName))) {
    int picture = loadPicture(thumbnailName);
    if (picture >= 0) return scalePicture(picture, w, h, 256);
  }
  int screen = saveCapture;
  int sw = 0, sh = 0;
  if (platPictureSize(screen, &sw, &sh) != 0) screen = captureScreenPicture();
  return scalePicture(screen, w, h, 16);
}

std::string buildSlotImage(const std::string& thumbnail) {
  // The rows carry no tags, only their order, so each add here must match the read at the same
  // place in parseSlotImage; a row put in between would shift all that follow.
  HeaderWriter h;
  PlatDateTime t = platLocalTime();
  const std::string& title = nameSlot(9);
  char date[64];
  // With a four-digit year this is 20 bytes: date at 0..9, time at 11..18, line break at 19, title
  // from 20. drawSlotImage cuts the label at these offsets.
  std::snprintf(date, sizeof date, "%d/%02d/%02d %02d:%02d:%02d\n", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  h.add(date + (title == "0" ? std::string() : title));
  h.add(gSlots[0].name);
  for (int k = 0; k < 10; ++k) h.add(gScriptPosition.calls[k]);
  h.add(gBackground.name);
  h.add(gOverlay.name);
  h.add(gTransition.maskName);
  for (int k = 0; k < 40; ++k) h.add(gSpriteLayer.records[k].name);
  // Empty while plateState is 0; a later row stores gPage.speaker in either case.
  h.add(gWindow.plateState != 0 ? gPage.speaker : std::string());
  h.add(gSound.lastVoiceName);
  h.add(thumbnailName);
  h.add(joinLines(gPage.lines));
  for (int k = 4; k < 10; ++k) h.add(nameSlot(k));
  h.add(gSound.loopName);
  for (int k = 0; k < 32; ++k) h.add(gObjects[k].name);
  h.add(gWindow.faceShown ? gWindow.faceName : std::string());
  h.add(gWindow.customName);
  h.add(gPage.speaker);
  h.add(gPage.voices);
  h.add(savedBackgroundAnimationName());
  h.add(gSound.bgcvName);
  for (int k = 0; k < 5; ++k) h.add(savedManpuName(k, false));
  for (int k = 0; k < 5; ++k) h.add(savedManpuName(k, true));
  // The backlog, newest first, as far as whole entries fit.
  int kept = 0;
  const BacklogLists& b = gBacklog;
  // Counts down from the newest without the unsigned index passing zero. The other lists may be
  // shorter than texts; a missing element is stored as an empty string so that the entry keeps its
  // four strings.
  for (size_t i = b.texts.size(); i-- > 0;) {
    size_t before = h.bytes.size();
    h.add(i < b.sprites.size() ? b.sprites[i] : std::string());
    h.add(i < b.backgrounds.size() ? b.backgrounds[i] : std::string());
    h.add(i < b.speakers.size() ? b.speakers[i] : std::string());
    h.add(b.texts[i]);
    if (h.bytes.size() > (size_t)kSlotHeaderSize) {
      // Takes back all four strings of the entry that overran, so no half entry is left for the
      // reader. One that ends exactly at byte 32768 still fits.
      h.bytes.resize(before);
      break;
    }
    if (kept == 32767) break;
    ++kept;
  }
  std::string out = h.bytes.substr(0, kSlotHeaderSize);
  out.resize(kSlotHeaderSize, '\0');
  // Low byte first. An entry takes at least its four zero bytes, so the 32768 bytes hold fewer
  // than 8192 entries and the count cannot read back as negative.
  out[0] = (char)(kept & 0xFF);
  out[1] = (char)(kept >> 8);

  std::string thumb = thumbnail;
  // An empty thumbnail becomes zero bytes here, as parseSlotImage demands the exact file size.
  thumb.resize((size_t)slotThumbWidth() * slotThumbHeight() * 4, '\0');
  out += thumb;
  // The areas go out as they lie in memory, and parseSlotImage takes them in the same order and by
  // the same sizes, so resizing one of these arrays changes the file format.
  out.append(reinterpret_cast<const char*>(gVars.V), sizeof gVars.V);
  out.append(reinterpret_cast<const char*>(gVars.B), sizeof gVars.B);
  out.append(reinterpret_cast<const char*>(gVars.F), sizeof gVars.F);
  out.append(reinterpret_cast<const char*>(gVars.D), sizeof gVars.D);
  out.append(reinterpret_cast<const char*>(gVars.R), sizeof gVars.R);
  // The L record: L, then S0..S442, the background zoom and the free-placement positions.
  std::string record(reinterpret_cast<const char*>(gVars.L), sizeof gVars.L);
  // 3772 - 2000 = 1772 bytes, which are the 443 numbers S0..S442.
  record.append(reinterpret_cast<const char*>(gVars.S), kLRecordZoomAt - sizeof gVars.L);
  const BackgroundLayer& bg = gBackground;
  record += "BGZM";
  appendLe32(record, bg.mode);
  // A zoom still running is stored at its target, so the save holds the end state and not a point
  // on the way.
  appendLe32(record, bg.framesLeft > 0 ? bg.targetX : bg.centreX);
  appendLe32(record, bg.framesLeft > 0 ? bg.targetY : bg.centreY);
  appendLe32(record, bg.framesLeft > 0 ? bg.targetZoom : bg.zoom);
  // Flags: 1 the background movie plays once ("!NAME"). Older saves hold 0 here and loop.
  appendLe32(record, backgroundAnimationLoops() ? 0 : kSavedAnimationOnce);
  record += "FP39";
  for (int k = 15; k < 40; ++k) {
    appendLe32(record, gSpriteLayer.records[k].requestX);
    appendLe32(record, gSpriteLayer.records[k].requestY);
  }
  out += record;
  out.append(reinterpret_cast<const char*>(gVars.S), sizeof gVars.S);
  return out;
}

int parseSlotImage(const std::string& bytes, SavedGame& g) {
  g = SavedGame();
  // The later offsets rest on this check: with the exact size, header, thumbnail and areas lie
  // within the image.
  if (bytes.size() != slotFileSize()) return 1;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  // Strings end where the header's data ends; the zero fill behind it holds nothing.
  size_t end = kSlotHeaderSize;
  while (end > 2 && p[end - 1] == 0) --end;
  // One byte beyond the last non-zero one keeps that string's zero inside the range. A last text
  // byte at 99 gives an end of 101; after that text the position is 101 too, which ends the
  // backlog loop.
  HeaderReader r{bytes.data(), std::min<size_t>(kSlotHeaderSize, end + 1)};
  g.label = r.next();
  g.script = r.next();
  for (std::string& s : g.calls) s = r.next();
  g.background = r.next();
  g.overlay = r.next();
  g.mask = r.next();
  for (std::string& s : g.sprites) s = r.next();
  g.nameBox = r.next();
  g.voice = r.next();
  g.thumbnailName = r.next();
  g.message = r.next();
  for (std::string& s : g.names) s = r.next();
  g.loop = r.next();
  for (std::string& s : g.objects) s = r.next();
  g.face = r.next();
  g.windowPicture = r.next();
  g.speaker = r.next();
  g.voices = r.next();
  g.backgroundAnimation = r.next();
  g.bgcv = r.next();
  for (std::string& s : g.manpu) s = r.next();
  for (std::string& s : g.manpuBase) s = r.next();
  // A count past the entries present, or a negative one, reads the entries present.
  int count = (int16_t)(p[0] | (p[1] << 8));
  if (count < 0) count = kSlotHeaderSize;
  for (int n = 0; n < count && r.at < r.end; ++n) {
    SavedBacklogEntry e;
    e.sprites = r.next();
    e.background = r.next();
    e.speaker = r.next();
    e.text = r.next();
    // Reached when a string of the entry met no zero byte before the header's end: next() then
    // stands at 32769, and the cut entry is dropped.
    if (r.at > (size_t)kSlotHeaderSize) break;
    g.backlog.insert(g.backlog.begin(), e);
  }
  if (g.script.empty() || !namesSafe(g)) return 1;
  // Skips the thumbnail, which readSlotThumbnail reads on its own.
  size_t at = kSlotHeaderSize + (size_t)slotThumbWidth() * slotThumbHeight() * 4;
  auto take = [&](std::vector<uint8_t>& area, size_t size) {
    area.assign(p + at, p + at + size);
    at += size;
  };
  take(g.V, sizeof gVars.V);
  take(g.B, sizeof gVars.B);
  take(g.F, sizeof gVars.F);
  take(g.D, sizeof gVars.D);
  take(g.R, sizeof gVars.R);
  take(g.L, kLRecordSize);
  take(g.S, sizeof gVars.S);
  return 0;
}

int32_t savedRecordValue(const SavedGame& g, int offset) {
  // The last offset that gives a number is 3996; while no L area has been read, every offset gives
  // 0.
  if (offset < 0 || offset + 4 > (int)g.L.size()) return 0;
  return le32(&g.L[offset]);
}
