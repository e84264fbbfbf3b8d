// Frame summaries: every drawing operation into the back buffer is summed up as a hash of what
// decides its pixels (operation, arguments, draw state, the texture and the version of its
// pixels) and the rectangle it can write, and kept with its arguments. Two frames with the same
// list of operations come out the same, pixel for pixel, whatever they draw; where the lists
// differ at the same places, only the rectangles of those places can differ. So a frame is first
// summed up (nothing drawn) and then not drawn at all, or its operations are drawn clipped to the
// rectangle that changed. The engine's drawing runs once either way.
#include <algorithm>
#include <cstring>

#include "platform/internal.h"

namespace {

struct Summaries {
  int mode = 0;                 // 0 drawing as ever, 1 summing up, 2 drawing and summing up, 3 drawing kept ops
  std::vector<SummaryOp> ops;   // the frame being summed up or drawn
  std::vector<SummaryOp> held;  // the frame the back buffer holds
  bool heldValid = false;       // false: the back buffer holds something no summary describes
  bool tainted = false;         // this frame wrote the back buffer other than by drawing
  bool flushed = false;         // this frame's summary was cut short and drawn out in full
  SummaryRect change;           // where the summed-up frame differs from the held one
  bool changeValid = false;     // drawing is clipped to change
  SummaryRect shown;            // written since the last present
  bool shownAll = true;
  int backBuffer = -1, width = 0, height = 0;
  // The changed rectangle as the operations before the first changed one leave it. A frame
  // covers the whole back buffer early on (a clear or a background), and from there those
  // operations alone decide it: a click icon's next frame copies it back and draws the icon, instead of
  // the background, the window and the text under it again.
  struct Underlay {
    bool valid = false;
    SummaryRect rect;
    size_t count = 0;     // operations before the first changed one
    uint64_t prefix = 0;  // their sum
    std::vector<uint8_t> pixels;
  } under;
} gSum;

// Rectangles up to this many pixels keep their underlay; a larger change is most likely moving.
constexpr int64_t kUnderlayMaxPixels = 128 * 128;

SummaryRect wholeBackBuffer() {
  const PixelBuffer* b = pictureBuffer(gPlat.backBuffer);
  return b ? SummaryRect{0, 0, b->width, b->height} : SummaryRect{};
}

void unite(SummaryRect& into, const SummaryRect& r) {
  if (r.empty()) return;
  if (into.empty()) {
    into = r;
    return;
  }
  into.x1 = std::min(into.x1, r.x1);
  into.y1 = std::min(into.y1, r.y1);
  into.x2 = std::max(into.x2, r.x2);
  into.y2 = std::max(into.y2, r.y2);
}

SummaryRect clipped(SummaryRect r) {
  SummaryRect all = wholeBackBuffer();
  r.x1 = std::max(r.x1, all.x1);
  r.y1 = std::max(r.y1, all.y1);
  r.x2 = std::min(r.x2, all.x2);
  r.y2 = std::min(r.y2, all.y2);
  return r.empty() ? SummaryRect{} : r;
}

uint64_t hashOf(const SummaryOp& op) {
  int64_t v[] = {op.kind, op.a[0], op.a[1], op.a[2], op.a[3], op.a[4], op.a[5], op.a[6], op.a[7], op.texture,
                 (int64_t)op.textureSerial, op.rule, (int64_t)op.ruleSerial, op.transparent, op.blend, op.brightR,
                 op.brightG, op.brightB, op.clipX1, op.clipY1, op.clipX2, op.clipY2};
  // A word at a time (the multiply-xorshift of splitmix64): a still page sums up some hundred
  // operations every frame step.
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (int64_t x : v) {
    h = (h ^ (uint64_t)x) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return h;
}

bool sameRect(const SummaryRect& a, const SummaryRect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

bool sameOp(const SummaryOp& p, const SummaryOp& q) { return p.hash == q.hash && sameRect(p.rect, q.rect); }

// A different back buffer (a new screen mode) holds nothing a summary knows.
void followBackBuffer() {
  const PixelBuffer* b = pictureBuffer(gPlat.backBuffer);
  int w = b ? b->width : 0, h = b ? b->height : 0;
  if (gSum.backBuffer != gPlat.backBuffer || gSum.width != w || gSum.height != h) {
    gSum.backBuffer = gPlat.backBuffer;
    gSum.width = w;
    gSum.height = h;
    gSum.heldValid = false;
    gSum.shownAll = true;
    gSum.under.valid = false;
  }
}

uint64_t mixHash(uint64_t h, const SummaryOp& op) {
  for (uint64_t x : {op.hash, (uint64_t)(uint32_t)op.rect.x1 << 32 | (uint32_t)op.rect.y1,
                     (uint64_t)(uint32_t)op.rect.x2 << 32 | (uint32_t)op.rect.y2}) {
    h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return h;
}

// Copies the rectangle from the back buffer into the underlay (save) or back.
void copyUnderlay(const SummaryRect& r, bool save) {
  const PixelBuffer* b = pictureBuffer(gPlat.backBuffer);
  uint8_t* px = b && b->depth == 32 ? pictureWritableQuiet(gPlat.backBuffer) : nullptr;
  if (!px) return;
  const size_t row = (size_t)(r.x2 - r.x1) * 4;
  gSum.under.pixels.resize(row * (size_t)(r.y2 - r.y1));
  uint8_t* u = gSum.under.pixels.data();
  for (int y = r.y1; y < r.y2; ++y, u += row) {
    uint8_t* line = px + ((size_t)y * b->width + r.x1) * 4;
    if (save)
      std::memcpy(u, line, row);
    else
      std::memcpy(line, u, row);
  }
}

// Whether the operation alone sets every pixel of the back buffer.
bool coversBackBuffer(const SummaryOp& op) {
  return sameRect(op.rect, wholeBackBuffer()) &&
         (op.kind == kSumClear || (op.kind == kSumTexture && !op.transparent && op.blend == 255));
}

// Draws the summed-up frame into the changed rectangle, from the underlay when it holds the
// operations before the first changed one (first: their count; prefix: their sum).
void replayChange(size_t first, uint64_t prefix) {
  const SummaryRect& r = gSum.change;
  auto& u = gSum.under;
  bool covered = false;  // by an operation before the change; what came before it does not matter
  for (size_t i = 0; i < first && !covered; ++i) covered = coversBackBuffer(gSum.ops[i]);
  if (!covered || (int64_t)(r.x2 - r.x1) * (r.y2 - r.y1) > kUnderlayMaxPixels) {
    replaySummaryOps(gSum.ops);
    return;
  }
  if (u.valid && u.count == first && u.prefix == prefix && sameRect(u.rect, r)) {
    copyUnderlay(r, false);
  } else {
    replaySummaryOps(gSum.ops, 0, first);
    copyUnderlay(r, true);
    u.valid = true;
    u.rect = r;
    u.count = first;
    u.prefix = prefix;
  }
  replaySummaryOps(gSum.ops, first);
}

// Draws the operations kept so far in full and goes on drawing the frame as it comes.
void flush() {
  gSum.mode = 3;
  gSum.changeValid = false;
  replaySummaryOps(gSum.ops);
  gSum.mode = 2;
  gSum.flushed = true;
}

}  // namespace

bool summaryTakeOp(SummaryOp& op) {
  if (gSum.mode == 3) return false;
  if (gSum.mode == 0) {
    // Drawn outside a summed-up frame: the held summary no longer describes the back buffer.
    gSum.heldValid = false;
    gSum.shownAll = true;
    return false;
  }
  op.rect = clipped(op.rect);
  op.hash = hashOf(op);
  gSum.ops.push_back(op);
  return gSum.mode == 1;
}

void summaryClip(SummaryRect* r) {
  if (gSum.mode < 2 || !gSum.changeValid) return;
  r->x1 = std::max(r->x1, gSum.change.x1);
  r->y1 = std::max(r->y1, gSum.change.y1);
  r->x2 = std::min(r->x2, gSum.change.x2);
  r->y2 = std::min(r->y2, gSum.change.y2);
}

void summaryBackBufferTouched(bool write) {
  if (gSum.mode == 1) flush();
  if (!write) return;
  if (gSum.mode == 2) gSum.tainted = true;
  gSum.heldValid = false;
  gSum.shownAll = true;
}

void summaryTextureFreed() {
  if (gSum.mode == 1) flush();
}

bool summaryShownChange(SummaryRect* r) {
  followBackBuffer();
  if (gSum.shownAll) {
    *r = wholeBackBuffer();
    return true;
  }
  *r = gSum.shown;
  return !gSum.shown.empty();
}

void summaryPresented() {
  gSum.shown = SummaryRect{};
  gSum.shownAll = false;
}

void summaryReset() { gSum = Summaries(); }

void platBeginFrameSummary() {
  followBackBuffer();
  gSum.mode = 1;
  gSum.ops.clear();
  gSum.tainted = false;
  gSum.flushed = false;
  gSum.changeValid = false;
}

void platBeginFrameDraw() {
  followBackBuffer();
  gSum.mode = 2;
  gSum.ops.clear();
  gSum.tainted = false;
  gSum.flushed = true;
  gSum.changeValid = false;
}

// Keeps the frame just drawn as the one the back buffer holds.
static void holdFrame(bool changeOnly) {
  if (changeOnly) unite(gSum.shown, gSum.change);
  else gSum.shownAll = true;
  gSum.mode = 0;
  gSum.held.swap(gSum.ops);
  gSum.ops.clear();
  gSum.heldValid = !gSum.tainted;
  gSum.changeValid = false;
  gSum.tainted = false;
}

int platEndFrameSummary() {
  if (gSum.mode == 2) {  // drawn out in full already
    holdFrame(false);
    return 1;
  }
  gSum.mode = 0;
  // A new back buffer made in the middle of the frame (a screen mode set again) holds nothing.
  followBackBuffer();
  bool comparable = gSum.heldValid && gSum.ops.size() == gSum.held.size();
  SummaryRect change;
  size_t first = gSum.ops.size();
  uint64_t prefix = 0x9E3779B97F4A7C15ull;
  if (comparable) {
    for (size_t i = 0; i < gSum.ops.size(); ++i) {
      if (sameOp(gSum.ops[i], gSum.held[i])) {
        if (first == gSum.ops.size()) prefix = mixHash(prefix, gSum.ops[i]);
        continue;
      }
      first = std::min(first, i);
      unite(change, gSum.ops[i].rect);
      unite(change, gSum.held[i].rect);
    }
    // Operations that differ only where nothing is on the screen change nothing either.
    if (change.empty()) return 0;
  }
  gSum.changeValid = comparable;
  gSum.change = change;
  gSum.mode = 3;
  if (comparable)
    replayChange(first, prefix);
  else
    replaySummaryOps(gSum.ops);
  holdFrame(comparable);
  return 1;
}

void platEndFrameDraw() { holdFrame(false); }

bool platFrameSummaryChanged() {
  SummaryRect r;
  return summaryShownChange(&r);
}
