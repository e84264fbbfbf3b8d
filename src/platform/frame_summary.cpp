// Frame summaries: every drawing operation into the back buffer is summed up as a hash of what
// decides its pixels (operation, arguments, draw state, the texture and the version of its
// pixels) and the rectangle it can write, and kept with its arguments. Two frames with the same
// list of operations come out the same, pixel for pixel, whatever they draw; where the lists
// differ at the same places, only the rectangles of those places can differ. So a frame is first
// summed up (nothing drawn) and then not drawn at all, or its operations are drawn clipped to the
// rectangle that changed. The engine's drawing runs once either way.
#include <algorithm>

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
} gSum;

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

bool sameOp(const SummaryOp& p, const SummaryOp& q) {
  return p.hash == q.hash && p.rect.x1 == q.rect.x1 && p.rect.y1 == q.rect.y1 && p.rect.x2 == q.rect.x2 &&
         p.rect.y2 == q.rect.y2;
}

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
  }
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
  if (comparable) {
    for (size_t i = 0; i < gSum.ops.size(); ++i) {
      if (sameOp(gSum.ops[i], gSum.held[i])) continue;
      unite(change, gSum.ops[i].rect);
      unite(change, gSum.held[i].rect);
    }
    // Operations that differ only where nothing is on the screen change nothing either.
    if (change.empty()) return 0;
  }
  gSum.changeValid = comparable;
  gSum.change = change;
  gSum.mode = 3;
  replaySummaryOps(gSum.ops);
  holdFrame(comparable);
  return 1;
}

void platEndFrameDraw() { holdFrame(false); }

bool platFrameSummaryChanged() {
  SummaryRect r;
  return summaryShownChange(&r);
}
