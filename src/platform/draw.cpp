// Software drawing: every drawing operation of the platform, the same in both backends.
// The formulas are written out in platform.h; the row loops below are their only code.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/internal.h"

namespace {

struct DrawState {
  int target = -1;  // picture, -1 back buffer
  int clipX1 = 0, clipY1 = 0, clipX2 = 1 << 30, clipY2 = 1 << 30;
  int blend = 255;
  int brightR = 255, brightG = 255, brightB = 255;
} ds;

// x / 255 for 0 <= x <= 65152, exactly.
inline uint32_t div255(uint32_t x) { return (x * 0x8081u) >> 23; }

#if defined(__SSE2__)
// x / 255 for 0 <= x <= 65152 in 16-bit lanes, exactly: (x * 0x8081) >> 23.
inline __m128i div255x8(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16((short)0x8081)), 7);
}

// Two pixels (eight 16-bit lanes) of the blend. s carries alpha 255 in its alpha lanes (the
// alpha channel blends 255 over the target's), a the source alpha in all four lanes of a pixel,
// wq each pixel's rule weight in its four lanes.
template <bool Transparent, bool Bright, bool Rule, bool Full>
inline __m128i blendTwo(__m128i s, __m128i a, __m128i d, __m128i p, __m128i bright, __m128i wq) {
  const __m128i v255 = _mm_set1_epi16(255);
  if (Transparent) a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  else a = v255;
  __m128i w;
  if (!Transparent && Full && Rule) {
    w = wq;  // 255 * 255 / 255 is 255, and 255 * q / 255 is q
  } else {
    w = Full ? a : div255x8(_mm_mullo_epi16(a, p));  // a * 255 / 255 is a
    if (Rule) w = div255x8(_mm_mullo_epi16(w, wq));
  }
  if (Bright) s = div255x8(_mm_mullo_epi16(s, bright));
  __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, w), _mm_mullo_epi16(d, _mm_sub_epi16(v255, w)));
  return div255x8(_mm_add_epi16(sum, _mm_set1_epi16(127)));
}
#endif

// One row of source pixels (B, G, R, A) onto the target row. q: a per-pixel rule weight.
template <bool Transparent, bool Bright, bool Rule, bool Full>
void compositeRow(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t* __restrict q, int n) {
  const uint32_t p = (uint32_t)ds.blend;
  const uint32_t bb = (uint32_t)ds.brightB, bg = (uint32_t)ds.brightG, br = (uint32_t)ds.brightR;
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i pv = _mm_set1_epi16((short)p);
  const __m128i bright = _mm_set_epi16(255, (short)br, (short)bg, (short)bb, 255, (short)br, (short)bg, (short)bb);
  const __m128i alphaBytes = _mm_set1_epi32((int)0xFF000000u);
  for (; i + 4 <= n; i += 4) {
    // Four pixels whose weight is 0 leave the target as it is; four of weight 255 are the source
    // with alpha 255. Sprites, overlays and rule fades are mostly made of such runs.
    if (Full && !Bright && Rule && !Transparent) {
      uint32_t q4;
      std::memcpy(&q4, q + i, 4);
      if (q4 == 0) continue;
      if (q4 == 0xFFFFFFFFu) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_or_si128(sv, alphaBytes));
        continue;
      }
    }
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
    if (Full && !Bright && Transparent && !Rule) {
      if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(sv, alphaBytes), zero)) & 0x8888) == 0x8888) continue;
      if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(sv, alphaBytes), sv)) & 0x8888) == 0x8888) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), sv);
        continue;
      }
    }
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
    __m128i qlo = zero, qhi = zero;
    if (Rule) {
      int32_t q4;
      std::memcpy(&q4, q + i, 4);
      __m128i q16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(q4), zero);  // q0 q1 q2 q3 in 16 bits
      __m128i q2 = _mm_unpacklo_epi16(q16, q16);                      // q0 q0 q1 q1 q2 q2 q3 q3
      qlo = _mm_unpacklo_epi32(q2, q2);
      qhi = _mm_unpackhi_epi32(q2, q2);
    }
    __m128i so = _mm_or_si128(sv, alphaBytes);
    __m128i lo = blendTwo<Transparent, Bright, Rule, Full>(_mm_unpacklo_epi8(so, zero), _mm_unpacklo_epi8(sv, zero),
                                                     _mm_unpacklo_epi8(dv, zero), pv, bright, qlo);
    __m128i hi = blendTwo<Transparent, Bright, Rule, Full>(_mm_unpackhi_epi8(so, zero), _mm_unpackhi_epi8(sv, zero),
                                                     _mm_unpackhi_epi8(dv, zero), pv, bright, qhi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    uint32_t a = Transparent ? s[4 * i + 3] : 255u;
    uint32_t w = div255(a * p);
    if (Rule) w = div255(w * q[i]);
    uint32_t sb = s[4 * i], sg = s[4 * i + 1], sr = s[4 * i + 2];
    if (Bright) {
      sb = div255(sb * bb);
      sg = div255(sg * bg);
      sr = div255(sr * br);
    }
    uint32_t iw = 255u - w;
    d[4 * i] = (uint8_t)div255(sb * w + d[4 * i] * iw + 127u);
    d[4 * i + 1] = (uint8_t)div255(sg * w + d[4 * i + 1] * iw + 127u);
    d[4 * i + 2] = (uint8_t)div255(sr * w + d[4 * i + 2] * iw + 127u);
    d[4 * i + 3] = (uint8_t)div255(255u * w + d[4 * i + 3] * iw + 127u);
  }
}

// A rule weight of 255 everywhere, for the general loop when no rule is given.
uint8_t kOpaqueRule[16384];

void compositeRow(uint8_t* d, const uint8_t* s, const uint8_t* q, int n, bool transparent) {
  if (n <= 0) return;
  if (kOpaqueRule[0] == 0) std::memset(kOpaqueRule, 255, sizeof kOpaqueRule);
  bool bright = ds.brightR != 255 || ds.brightG != 255 || ds.brightB != 255;
  if (!transparent && !bright && !q && ds.blend == 255) {
    // An opaque copy: the colours as they are, alpha 255. Four pixels at a time by hand, so the
    // loop stays vector code in builds that do not vectorise (the sanitized one among them).
    int i = 0;
#if defined(__SSE2__)
    const __m128i alphaBytes = _mm_set1_epi32((int)0xFF000000u);
    for (; i + 4 <= n; i += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_or_si128(v, alphaBytes));
    }
#endif
    for (; i < n; ++i) {
      uint32_t v;
      std::memcpy(&v, s + 4 * i, 4);
      v |= 0xFF000000u;
      std::memcpy(d + 4 * i, &v, 4);
    }
    return;
  }
  if (ds.blend == 0) return;
  // The common cases get loops of their own; the rest share the general one.
  bool full = ds.blend == 255;
  if (transparent && !bright && !q) {
    full ? compositeRow<true, false, false, true>(d, s, q, n) : compositeRow<true, false, false, false>(d, s, q, n);
  } else if (transparent && !bright) {
    full ? compositeRow<true, false, true, true>(d, s, q, n) : compositeRow<true, false, true, false>(d, s, q, n);
  } else if (!transparent && !bright && !q) {
    compositeRow<false, false, false, false>(d, s, q, n);
  } else if (!transparent && !bright) {
    // An opaque picture through a rule: the old screen of a rule fade.
    full ? compositeRow<false, false, true, true>(d, s, q, n) : compositeRow<false, false, true, false>(d, s, q, n);
  } else if (transparent) {
    compositeRow<true, true, true, false>(d, s, q ? q : kOpaqueRule, n);
  } else {
    compositeRow<false, true, true, false>(d, s, q ? q : kOpaqueRule, n);
  }
}

// The draw target's pixels and the clip rectangle within it.
struct Target {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

bool target(Target& t) {
  int handle = ds.target >= 0 ? ds.target : gPlat.backBuffer;
  const PixelBuffer* b = pictureBuffer(handle);
  if (!b || b->depth != 32) return false;
  t.width = b->width;
  t.height = b->height;
  t.pixels = pictureWritableQuiet(handle);
  SummaryRect clip{std::max(0, ds.clipX1), std::max(0, ds.clipY1), std::min(t.width, ds.clipX2),
                   std::min(t.height, ds.clipY2)};
  // A frame drawn again where it changed: nothing outside that rectangle is touched.
  if (handle == gPlat.backBuffer) summaryClip(&clip);
  t.x1 = clip.x1;
  t.y1 = clip.y1;
  t.x2 = clip.x2;
  t.y2 = clip.y2;
  return t.pixels && t.x1 < t.x2 && t.y1 < t.y2;
}

// The frame summary of one operation (see frame_summary.cpp): what decides its pixels and the
// rectangle it may write, within the draw area. True when the frame is only summed up, so the
// operation must not draw now.
bool summed(SummaryKind kind, std::initializer_list<int64_t> args, int texture, int rule, SummaryRect rect,
            bool transparent) {
  if (ds.target >= 0 && ds.target != gPlat.backBuffer) return false;
  SummaryOp op;
  op.kind = kind;
  int n = 0;
  for (int64_t a : args)
    if (n < 8) op.a[n++] = a;
  op.texture = texture;
  op.textureSerial = textureSerial(texture);
  op.rule = rule;
  op.ruleSerial = textureSerial(rule);
  op.transparent = transparent;
  op.blend = ds.blend;
  op.brightR = ds.brightR;
  op.brightG = ds.brightG;
  op.brightB = ds.brightB;
  op.clipX1 = ds.clipX1;
  op.clipY1 = ds.clipY1;
  op.clipX2 = ds.clipX2;
  op.clipY2 = ds.clipY2;
  rect.x1 = std::max(rect.x1, ds.clipX1);
  rect.y1 = std::max(rect.y1, ds.clipY1);
  rect.x2 = std::min(rect.x2, ds.clipX2);
  rect.y2 = std::min(rect.y2, ds.clipY2);
  op.rect = rect.empty() ? SummaryRect{} : rect;
  return summaryTakeOp(op);
}

int64_t bits(double d) {
  int64_t v;
  std::memcpy(&v, &d, 8);
  return v;
}

double fromBits(int64_t v) {
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

constexpr SummaryRect kAnywhere{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

inline uint8_t* targetRow(const Target& t, int y) { return t.pixels + (size_t)y * t.width * 4; }

// Copies count source pixels starting at (x, y) as B, G, R, A into row.
const uint8_t* sourceRun(const PixelBuffer& b, int x, int y, int count, std::vector<uint8_t>& row) {
  if (b.depth == 32) return b.data() + ((size_t)y * b.width + x) * 4;
  row.resize((size_t)count * 4);
  const uint8_t* idx = b.data() + (size_t)y * b.width + x;
  for (int i = 0; i < count; ++i) std::memcpy(&row[(size_t)i * 4], &(*b.palette)[idx[i]], 4);
  return row.data();
}

// Fetches one source pixel into out (4 bytes).
inline void fetch(const PixelBuffer& b, int x, int y, uint8_t* out) {
  if (b.depth == 32) {
    std::memcpy(out, b.data() + ((size_t)y * b.width + x) * 4, 4);
  } else {
    uint32_t c = (*b.palette)[b.data()[(size_t)y * b.width + x]];
    std::memcpy(out, &c, 4);
  }
}

// Rule value of a rule texture's pixel: the blue byte, or the palette index of an 8-bit one.
inline int ruleValue(const PixelBuffer& r, int x, int y) {
  return r.depth == 32 ? r.data()[((size_t)y * r.width + x) * 4] : r.data()[(size_t)y * r.width + x];
}

// Rule weights of a row of rule values: clamp((r - border) * 255 / edge, 0, 255). The soft edge of
// 64 and the hard edge of 1 are computed sixteen at a time; other widths use the table.
void ruleWeights(const uint8_t* r, uint8_t* q, int n, int border, int edge, const uint8_t* table) {
  int i = 0;
#if defined(__SSE2__)
  if ((edge == 64 || edge == 1) && border >= 0 && border <= 255) {
    const __m128i b = _mm_set1_epi8((char)border), zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      __m128i v = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i)), b);  // r - border, 0 below
      __m128i out;
      if (edge == 1) {
        out = _mm_andnot_si128(_mm_cmpeq_epi8(v, zero), _mm_set1_epi8((char)0xFF));  // r > border: 255
      } else {
        __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), _mm_set1_epi16(255)), 6);
        __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), _mm_set1_epi16(255)), 6);
        out = _mm_packus_epi16(lo, hi);  // saturates at 255
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q + i), out);
    }
  }
#endif
  for (; i < n; ++i) q[i] = table[r[i]];
}

// Draws the sub-rectangle (sx, sy, w, h) of a texture at (x, y), optionally through a rule
// stretched over the whole texture.
int drawUnscaled(int x, int y, const PixelBuffer& b, int sx, int sy, int w, int h, bool transparent,
                 const PixelBuffer* rule, int border, int edge) {
  Target t;
  if (!target(t)) return 0;
  if (sx < 0) { x -= sx; w += sx; sx = 0; }
  if (sy < 0) { y -= sy; h += sy; sy = 0; }
  w = std::min(w, b.width - sx);
  h = std::min(h, b.height - sy);
  int cx1 = std::max(x, t.x1), cy1 = std::max(y, t.y1);
  int cx2 = std::min(x + w, t.x2), cy2 = std::min(y + h, t.y2);
  if (cx1 >= cx2 || cy1 >= cy2) return 0;
  int n = cx2 - cx1;
  std::vector<uint8_t> scratch, q, blue;
  std::vector<int> ruleX;
  if (rule) {
    q.resize((size_t)n);
    ruleX.resize((size_t)n);
    for (int i = 0; i < n; ++i) {
      int lx = cx1 - x + sx + i;  // texture x
      ruleX[i] = (int)(((int64_t)(2 * lx + 1) * rule->width) / (2 * b.width));
    }
  }
  if (edge <= 0) edge = 1;
  uint8_t weightOf[256];  // rule value -> weight, for this border and edge
  if (rule)  // 256 divisions: not for the many small plain pictures of a frame
    for (int r = 0; r < 256; ++r) weightOf[r] = (uint8_t)std::clamp((r - border) * 255 / edge, 0, 255);
  for (int ty = cy1; ty < cy2; ++ty) {
    int srcY = ty - y + sy;
    const uint8_t* s = sourceRun(b, cx1 - x + sx, srcY, n, scratch);
    if (rule) {
      int ry = (int)(((int64_t)(2 * srcY + 1) * rule->height) / (2 * b.height));
      if (rule->depth == 8 && rule->width == b.width) {  // the usual case: a rule of the picture's size
        const uint8_t* rr = rule->data() + (size_t)ry * rule->width + (cx1 - x + sx);
        ruleWeights(rr, q.data(), n, border, edge, weightOf);
      } else if (rule->depth == 8) {
        const uint8_t* rr = rule->data() + (size_t)ry * rule->width;
        for (int i = 0; i < n; ++i) q[i] = weightOf[rr[ruleX[i]]];
      } else if (rule->width == b.width) {  // a 32-bit mask picture of the picture's size: its blue bytes
        const uint8_t* rr = rule->data() + ((size_t)ry * rule->width + (cx1 - x + sx)) * 4;
        blue.resize((size_t)n);
        for (int i = 0; i < n; ++i) blue[i] = rr[4 * i];
        ruleWeights(blue.data(), q.data(), n, border, edge, weightOf);
      } else {
        for (int i = 0; i < n; ++i) q[i] = weightOf[ruleValue(*rule, ruleX[i], ry)];
      }
    }
    compositeRow(targetRow(t, ty) + (size_t)cx1 * 4, s, rule ? q.data() : nullptr, n, transparent);
  }
  return 0;
}

// Draws by mapping each target pixel's centre back into the texture. map(X, Y, &u, &v) gives the
// texture position of the target point; false when it has none (outside a projected quad).
template <typename Map>
void drawMapped(const PixelBuffer& b, double bx1, double by1, double bx2, double by2, bool transparent, Map map) {
  Target t;
  if (!target(t)) return;
  int x1 = std::max(t.x1, (int)std::floor(bx1)), y1 = std::max(t.y1, (int)std::floor(by1));
  int x2 = std::min(t.x2, (int)std::ceil(bx2)), y2 = std::min(t.y2, (int)std::ceil(by2));
  if (x1 >= x2 || y1 >= y2) return;
  std::vector<uint8_t> row((size_t)(x2 - x1) * 4);
  for (int ty = y1; ty < y2; ++ty) {
    int runStart = -1;
    auto flush = [&](int end) {
      if (runStart < 0) return;
      compositeRow(targetRow(t, ty) + (size_t)runStart * 4, &row[(size_t)(runStart - x1) * 4], nullptr,
                   end - runStart, transparent);
      runStart = -1;
    };
    for (int tx = x1; tx < x2; ++tx) {
      double u, v;
      bool inside = map(tx + 0.5, ty + 0.5, &u, &v);
      int iu = inside ? (int)std::floor(u) : -1, iv = inside ? (int)std::floor(v) : -1;
      if (iu < 0 || iv < 0 || iu >= b.width || iv >= b.height) {
        flush(tx);
        continue;
      }
      fetch(b, iu, iv, &row[(size_t)(tx - x1) * 4]);
      if (runStart < 0) runStart = tx;
    }
    flush(x2);
  }
}

}  // namespace

void platSetDrawTarget(int picture) {
  ds.target = picture;
  ds.clipX1 = ds.clipY1 = 0;
  ds.clipX2 = ds.clipY2 = 1 << 30;
}

void platSetDrawArea(int x1, int y1, int x2, int y2) {
  ds.clipX1 = x1;
  ds.clipY1 = y1;
  ds.clipX2 = x2;
  ds.clipY2 = y2;
}

void platSetBlendAlpha(int parameter) { ds.blend = std::clamp(parameter, 0, 255); }
int platBlendAlpha() { return ds.blend; }

void platSetDrawBrightness(int red, int green, int blue) {
  ds.brightR = std::clamp(red, 0, 255);
  ds.brightG = std::clamp(green, 0, 255);
  ds.brightB = std::clamp(blue, 0, 255);
}

void resetDrawState() { ds = DrawState(); }

void replaySummaryOps(const std::vector<SummaryOp>& ops, size_t from, size_t to) {
  DrawState kept = ds;
  for (size_t i = from; i < std::min(to, ops.size()); ++i) {
    const SummaryOp& op = ops[i];
    ds.target = -1;
    ds.blend = op.blend;
    ds.brightR = op.brightR;
    ds.brightG = op.brightG;
    ds.brightB = op.brightB;
    ds.clipX1 = op.clipX1;
    ds.clipY1 = op.clipY1;
    ds.clipX2 = op.clipX2;
    ds.clipY2 = op.clipY2;
    const int64_t* a = op.a;
    switch (op.kind) {
      case kSumClear: platClearBackBuffer(); break;
      case kSumTexture: platDrawTexture((int)a[0], (int)a[1], op.texture, op.transparent); break;
      case kSumSub:
        platDrawSub((int)a[0], (int)a[1], (int)a[2], (int)a[3], (int)a[4], (int)a[5], op.texture, op.transparent);
        break;
      case kSumRule:
        platDrawThroughRule((int)a[0], (int)a[1], op.texture, op.rule, (int)a[2], (int)a[3], op.transparent);
        break;
      case kSumStretched:
        platDrawStretched((int)a[0], (int)a[1], (int)a[2], (int)a[3], op.texture, op.transparent);
        break;
      case kSumRotated:
        platDrawRotated(fromBits(a[0]), fromBits(a[1]), fromBits(a[2]), fromBits(a[3]), fromBits(a[4]),
                        fromBits(a[5]), fromBits(a[6]), op.texture, op.transparent);
        break;
      case kSumQuad:
        platDrawQuad(fromBits(a[0]), fromBits(a[1]), fromBits(a[2]), fromBits(a[3]), fromBits(a[4]), fromBits(a[5]),
                     fromBits(a[6]), fromBits(a[7]), op.texture, op.transparent);
        break;
      case kSumBox: platDrawBox((int)a[0], (int)a[1], (int)a[2], (int)a[3], (uint32_t)a[4], a[5] != 0); break;
      default: break;
    }
  }
  ds = kept;
}

int platDrawTexture(int x, int y, int texture, bool transparent) {
  const PixelBuffer* b = textureBuffer(texture);
  SummaryRect r = b ? SummaryRect{x, y, x + b->width, y + b->height} : SummaryRect{};
  if (summed(kSumTexture, {x, y}, texture, -1, r, transparent)) return b ? 0 : -1;
  if (!b) return -1;
  return drawUnscaled(x, y, *b, 0, 0, b->width, b->height, transparent, nullptr, 0, 1);
}

int platDrawSub(int x, int y, int sx, int sy, int width, int height, int texture, bool transparent) {
  const PixelBuffer* b = textureBuffer(texture);
  SummaryRect r = b && width > 0 && height > 0 ? SummaryRect{x, y, x + width, y + height} : SummaryRect{};
  if (summed(kSumSub, {x, y, sx, sy, width, height}, texture, -1, r, transparent)) return b ? 0 : -1;
  if (!b) return -1;
  if (width <= 0 || height <= 0) return 0;
  return drawUnscaled(x, y, *b, sx, sy, width, height, transparent, nullptr, 0, 1);
}

int platDrawThroughRule(int x, int y, int texture, int ruleTexture, int border, int edgeWidth, bool transparent) {
  const PixelBuffer* b = textureBuffer(texture);
  const PixelBuffer* r = textureBuffer(ruleTexture);
  SummaryRect reach = b && r ? SummaryRect{x, y, x + b->width, y + b->height} : SummaryRect{};
  if (summed(kSumRule, {x, y, border, edgeWidth}, texture, ruleTexture, reach, transparent)) return b && r ? 0 : -1;
  if (!b || !r) return -1;
  return drawUnscaled(x, y, *b, 0, 0, b->width, b->height, transparent, r, border, edgeWidth);
}

int platDrawStretched(int x1, int y1, int x2, int y2, int texture, bool transparent) {
  const PixelBuffer* b = textureBuffer(texture);
  SummaryRect reach = b ? SummaryRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}
                        : SummaryRect{};
  if (summed(kSumStretched, {x1, y1, x2, y2}, texture, -1, reach, transparent)) return b ? 0 : -1;
  if (!b) return -1;
  if (x1 == x2 || y1 == y2) return 0;
  if (x2 - x1 == b->width && y2 - y1 == b->height) return drawUnscaled(x1, y1, *b, 0, 0, b->width, b->height, transparent, nullptr, 0, 1);
  Target t;
  if (!target(t)) return 0;
  int lx = std::max(std::min(x1, x2), t.x1), hx = std::min(std::max(x1, x2), t.x2);
  int ly = std::max(std::min(y1, y2), t.y1), hy = std::min(std::max(y1, y2), t.y2);
  if (lx >= hx || ly >= hy) return 0;
  // The source column of each target column: the nearest pixel to the column's centre,
  // floor((X + 0.5 - x1) * width / (x2 - x1)), in exact integer arithmetic.
  auto source = [](int X, int origin, int size, int span) {
    int64_t num = (int64_t)(2 * (X - origin) + 1) * size, den = 2 * (int64_t)span;
    if (den < 0) { num = -num; den = -den; }
    int64_t v = num >= 0 ? num / den : -((-num + den - 1) / den);
    return (int)std::clamp<int64_t>(v, 0, size - 1);
  };
  int n = hx - lx;
  std::vector<int> column((size_t)n);
  for (int i = 0; i < n; ++i) column[i] = source(lx + i, x1, b->width, x2 - x1);
  std::vector<uint8_t> row((size_t)n * 4);
  for (int ty = ly; ty < hy; ++ty) {
    int v = source(ty, y1, b->height, y2 - y1);
    if (b->depth == 32) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(b->data() + (size_t)v * b->width * 4);
      uint32_t* out = reinterpret_cast<uint32_t*>(row.data());
      for (int i = 0; i < n; ++i) out[i] = src[column[i]];
    } else {
      for (int i = 0; i < n; ++i) fetch(*b, column[i], v, &row[(size_t)i * 4]);
    }
    compositeRow(targetRow(t, ty) + (size_t)lx * 4, row.data(), nullptr, n, transparent);
  }
  return 0;
}

int platDrawRotated(double x, double y, double cx, double cy, double scaleX, double scaleY, double angle,
                    int texture, bool transparent) {
  const PixelBuffer* b = textureBuffer(texture);
  if (summed(kSumRotated, {bits(x), bits(y), bits(cx), bits(cy), bits(scaleX), bits(scaleY), bits(angle)}, texture,
             -1, b ? kAnywhere : SummaryRect{}, transparent))
    return b ? 0 : -1;
  if (!b) return -1;
  if (scaleX == 0 || scaleY == 0) return 0;
  double c = std::cos(angle), s = std::sin(angle);
  // Forward: target = (x, y) + R * S * (t - centre); the bounding box of the four corners.
  double bx1 = 1e30, by1 = 1e30, bx2 = -1e30, by2 = -1e30;
  for (int k = 0; k < 4; ++k) {
    double tx = ((k & 1) ? b->width : 0) - cx, ty = ((k & 2) ? b->height : 0) - cy;
    double X = x + c * tx * scaleX - s * ty * scaleY, Y = y + s * tx * scaleX + c * ty * scaleY;
    bx1 = std::min(bx1, X); by1 = std::min(by1, Y); bx2 = std::max(bx2, X); by2 = std::max(by2, Y);
  }
  drawMapped(*b, bx1, by1, bx2, by2, transparent, [&](double px, double py, double* u, double* v) {
    double dx = px - x, dy = py - y;
    *u = cx + (c * dx + s * dy) / scaleX;
    *v = cy + (-s * dx + c * dy) / scaleY;
    return true;
  });
  return 0;
}

int platDrawQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                 int texture, bool transparent) {
  const PixelBuffer* b = textureBuffer(texture);
  if (summed(kSumQuad, {bits(x1), bits(y1), bits(x2), bits(y2), bits(x3), bits(y3), bits(x4), bits(y4)}, texture,
             -1, b ? kAnywhere : SummaryRect{}, transparent))
    return b ? 0 : -1;
  if (!b) return -1;
  // The projective map of the unit square onto the quad (corners in order 00, 10, 11, 01).
  double dx1 = x2 - x3, dx2 = x4 - x3, dy1 = y2 - y3, dy2 = y4 - y3;
  double sx = x1 - x2 + x3 - x4, sy = y1 - y2 + y3 - y4;
  double a, bb, c, d, e, f, g, h;
  if (std::fabs(sx) < 1e-12 && std::fabs(sy) < 1e-12) {
    a = x2 - x1; bb = x4 - x1; c = x1; d = y2 - y1; e = y4 - y1; f = y1; g = 0; h = 0;
  } else {
    double det = dx1 * dy2 - dx2 * dy1;
    if (std::fabs(det) < 1e-12) return 0;
    g = (sx * dy2 - dx2 * sy) / det;
    h = (dx1 * sy - sx * dy1) / det;
    a = x2 - x1 + g * x2; bb = x4 - x1 + h * x4; c = x1;
    d = y2 - y1 + g * y2; e = y4 - y1 + h * y4; f = y1;
  }
  // Inverse (adjugate of [a b c; d e f; g h 1]).
  double A = e - f * h, B = c * h - bb, C = bb * f - c * e;
  double D = f * g - d, E = a - c * g, F = c * d - a * f;
  double G = d * h - e * g, H = bb * g - a * h, I = a * e - bb * d;
  double bx1 = std::min({x1, x2, x3, x4}), by1 = std::min({y1, y2, y3, y4});
  double bx2 = std::max({x1, x2, x3, x4}), by2 = std::max({y1, y2, y3, y4});
  double W = b->width, Hh = b->height;
  drawMapped(*b, bx1, by1, bx2, by2, transparent, [&](double px, double py, double* u, double* v) {
    double z = G * px + H * py + I;
    if (std::fabs(z) < 1e-12) return false;
    double uu = (A * px + B * py + C) / z, vv = (D * px + E * py + F) / z;
    if (uu < 0 || vv < 0 || uu >= 1 || vv >= 1) return false;
    *u = uu * W;
    *v = vv * Hh;
    return true;
  });
  return 0;
}

void platDrawBox(int x1, int y1, int x2, int y2, uint32_t rgb, bool filled) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (summed(kSumBox, {x1, y1, x2, y2, rgb, filled}, -1, -1, SummaryRect{x1, y1, x2, y2}, false)) return;
  if (x1 == x2 || y1 == y2) return;
  Target t;
  if (!target(t)) return;
  uint8_t colour[4] = {(uint8_t)(rgb & 0xFF), (uint8_t)((rgb >> 8) & 0xFF), (uint8_t)((rgb >> 16) & 0xFF), 255};
  auto span = [&](int y, int a, int b) {
    a = std::max(a, t.x1);
    b = std::min(b, t.x2);
    if (y < t.y1 || y >= t.y2 || a >= b) return;
    std::vector<uint8_t> row((size_t)(b - a) * 4);
    for (int i = 0; i < b - a; ++i) std::memcpy(&row[(size_t)i * 4], colour, 4);
    compositeRow(targetRow(t, y) + (size_t)a * 4, row.data(), nullptr, b - a, false);
  };
  if (filled) {
    for (int y = y1; y < y2; ++y) span(y, x1, x2);
    return;
  }
  span(y1, x1, x2);
  if (y2 - 1 > y1) span(y2 - 1, x1, x2);
  for (int y = y1 + 1; y < y2 - 1; ++y) {
    span(y, x1, x1 + 1);
    if (x2 - 1 > x1) span(y, x2 - 1, x2);
  }
}
