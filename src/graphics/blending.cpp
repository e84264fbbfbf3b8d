/*
 * Combines and copies pictures in memory, changing the target's pixels in place. The blends and
 * the grey copy first turn their handles into Views, which fails for anything but 32-bit pictures,
 * then settle the rectangle and work through it row by row. The colour blends share blendRow,
 * whose vector and scalar halves give the same bytes. Rows are taken as tightly packed, w * 4
 * bytes each.
 */
#include "graphics/blending.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"

namespace {

struct View {
  uint8_t* px = nullptr;
  int w = 0, h = 0;
};

// False for a picture of another depth or one without pixels; v may then be partly filled and must
// not be used.
bool view32(int picture, View& v) {
  if (platPictureDepth(picture) != 32) return false;
  platPictureSize(picture, &v.w, &v.h);
  v.px = platPicturePixels(picture);
  return v.px != nullptr;
}

// The visible part of S placed at (x, y) in D: S's first column and row, D's, and the size.
struct Clip {
  int sx, sy, dx, dy, w, h;
};

// A negative x turns into skipped source columns: S 50 wide at x = -20 gives sx = 20, dx = 0, w =
// 30. At x = 80 in a D 100 wide, w is cut to 20. When S lies wholly outside, w or h comes out zero
// or negative, and the callers' loops then do nothing.
Clip clip(const View& d, int sw, int sh, int x, int y) {
  Clip c{0, 0, x, y, sw, sh};
  if (x < 0) { c.sx = -x; c.dx = 0; c.w += x; }
  if (y < 0) { c.sy = -y; c.dy = 0; c.h += y; }
  c.w = std::min(c.w, d.w - c.dx);
  c.h = std::min(c.h, d.h - c.dy);
  return c;
}

#if defined(__SSE2__)
// Two pixels in 16-bit lanes: ((255 - a) * d + s * a) >> 8.
inline __m128i blendTwo(__m128i s, __m128i d) {
  // Copies each pixel's alpha, its fourth lane, into all four of its lanes, so that one
  // multiplication weights the whole pixel.
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
  // The two products add up to at most 255 * 255 = 65025, which still fits an unsigned 16-bit
  // lane; the shift must therefore be the logical one. With a = 128, s = 200, d = 100: (12700 +
  // 25600) >> 8 = 149.
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(ia, d), _mm_mullo_epi16(s, a)), 8);
}
#endif

// One row of the ">> 8" colour blend; KeepAlpha also raises D's alpha to a. A transparent pixel
// keeps D as it is.
template <bool KeepAlpha>
void blendRow(uint8_t* __restrict d, const uint8_t* __restrict s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaBytes = _mm_set1_epi32((int)0xFF000000u);
  // Takes four pixels at a time while that many remain; the scalar loop below finishes the last
  // one to three, or the whole row without SSE2.
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
    __m128i v = _mm_packus_epi16(blendTwo(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero)),
                                 blendTwo(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero)));
    // Bytes taken from D: its alpha, and every byte of a pixel whose source alpha is 0.
    __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(sv, alphaBytes), zero), alphaBytes);
    __m128i out = _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, v));
    // The maximum is computed for all bytes, but the mask lets just the alpha bytes of it through.
    if (KeepAlpha)
      out = _mm_or_si128(_mm_andnot_si128(alphaBytes, out), _mm_and_si128(alphaBytes, _mm_max_epu8(dv, sv)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), out);
  }
#endif
  for (; i < n; ++i) {
    uint16_t a = s[4 * i + 3];
    uint16_t ia = (uint16_t)(255 - a);
    for (int c = 0; c < 3; ++c) {
      uint8_t old = d[4 * i + c];
      uint8_t v = (uint8_t)((uint16_t)(ia * old + s[4 * i + c] * a) >> 8);
      // The formula alone would darken D under a transparent pixel, since 255 * 200 >> 8 is 199,
      // so the old byte is kept explicitly when a is 0.
      d[4 * i + c] = a ? v : old;
    }
    if (KeepAlpha) d[4 * i + 3] = std::max<uint8_t>(d[4 * i + 3], (uint8_t)a);
  }
}

template <bool KeepAlpha>
int blendClipped(int target, int source, int x, int y) {
  // Both Views are checked before anything is written, so a failure leaves the target untouched.
  View d, s;
  if (!view32(target, d) || !view32(source, s)) return 1;
  Clip c = clip(d, s.w, s.h, x, y);
  for (int r = 0; r < c.h; ++r)
    blendRow<KeepAlpha>(d.px + ((size_t)(c.dy + r) * d.w + c.dx) * 4,
                        s.px + ((size_t)(c.sy + r) * s.w + c.sx) * 4, c.w);
  return 0;
}

}  // namespace

int blendColour(int target, int source, int x, int y) { return blendClipped<false>(target, source, x, y); }

int blendColourKeepAlpha(int target, int source, int x, int y) {
  return blendClipped<true>(target, source, x, y);
}

int blendColourUnclipped(int target, int source, int x, int y, int sx, int sy, int width, int height) {
  View d, s;
  if (!view32(target, d) || !view32(source, s)) return 1;
  // A width or a height of zero or less selects the whole source, and the sx and sy passed in are
  // then ignored.
  if (width <= 0 || height <= 0) {
    sx = sy = 0;
    width = s.w;
    height = s.h;
  }
  // The caller promises the rectangle lies inside both pictures; a broken promise draws nothing.
  if (sx < 0 || sy < 0 || sx + width > s.w || sy + height > s.h || x < 0 || y < 0 || x + width > d.w ||
      y + height > d.h)
    return 1;
  for (int r = 0; r < height; ++r)
    blendRow<false>(d.px + ((size_t)(y + r) * d.w + x) * 4, s.px + ((size_t)(sy + r) * s.w + sx) * 4, width);
  return 0;
}

int blendMasked(int target, int source, int mask) {
  View d, s, m;
  if (!view32(target, d) || !view32(source, s) || !view32(mask, m)) return 1;
  // One index runs through all three pixel arrays, so equal sizes are what keeps it inside each of
  // them.
  if (d.w != s.w || d.h != s.h || d.w != m.w || d.h != m.h) return 1;
  size_t n = (size_t)d.w * d.h;
  for (size_t i = 0; i < n; ++i) {
    uint16_t k = m.px[4 * i];
    if (k == 0) continue;
    uint16_t ik = (uint16_t)(255 - k);
    // Alpha is blended along with the colours here, unlike in blendRow. Even a full mask loses one
    // step on most values: with k = 255, a source byte of 200 is stored as 199.
    for (int b = 0; b < 4; ++b) d.px[4 * i + b] = (uint8_t)((ik * d.px[4 * i + b] + s.px[4 * i + b] * k) >> 8);
  }
  return 0;
}

int copyGrey(int target, int source, int x, int y, int mode) {
  View d, s;
  if (!view32(target, d) || !view32(source, s)) return 1;
  // Tested after the pictures, so a missing picture gives 1 in the other modes too.
  if (mode != 0) return 0;
  Clip c = clip(d, s.w, s.h, x, y);
  for (int r = 0; r < c.h; ++r) {
    uint8_t* dp = d.px + ((size_t)(c.dy + r) * d.w + c.dx) * 4;
    const uint8_t* sp = s.px + ((size_t)(c.sy + r) * s.w + c.sx) * 4;
    for (int i = 0; i < c.w; ++i) {
      // A plain average, rounded down: 10, 20 and 40 give 23. The source's alpha is not consulted
      // and D's stays.
      uint8_t g = (uint8_t)((sp[4 * i] + sp[4 * i + 1] + sp[4 * i + 2]) / 3);
      dp[4 * i] = dp[4 * i + 1] = dp[4 * i + 2] = g;
    }
  }
  return 0;
}

int duplicatePicture(int picture, bool keepFormat) {
  int w = 0, h = 0;
  if (platPictureSize(picture, &w, &h) != 0) return -1;
  int depth = platPictureDepth(picture);
  if (depth == 8 && keepFormat) {
    // The 8-bit copy needs both the index bytes and the palette of 256 four-byte entries, as the
    // indexes mean nothing without it.
    int copy = platPictureCreate8(w, h);
    std::memcpy(platPicturePixels(copy), platPicturePixels(picture), (size_t)w * h);
    std::memcpy(platPicturePalette(copy), platPicturePalette(picture), 256 * 4);
    return copy;
  }
  // Most copies are of a loaded picture that is then only read: the pixels are copied on a write.
  if (depth == 32) return platPictureShare(picture);
  int copy = platPictureCreate(w, h);
  const uint8_t* idx = platPicturePixels(picture);
  const uint32_t* pal = platPicturePalette(picture);
  uint8_t* out = platPicturePixels(copy);
  // Expands each index to its four-byte palette entry, taking the entry's fourth byte over as the
  // alpha.
  for (size_t i = 0; i < (size_t)w * h; ++i) std::memcpy(out + 4 * i, &pal[idx[i]], 4);
  return copy;
}

void fillPictureRect(int picture, int x, int y, int width, int height, uint32_t argb) {
  View d;
  if (!view32(picture, d)) return;
  // The rectangle is cut to the picture as half-open ranges, x1 to x2 and y1 to y2; if it lies
  // above or below, the row loop does not run.
  int x1 = std::max(0, x), y1 = std::max(0, y);
  int x2 = std::min(d.w, x + width), y2 = std::min(d.h, y + height);
  for (int r = y1; r < y2; ++r) {
    uint32_t* row = reinterpret_cast<uint32_t*>(d.px + (size_t)r * d.w * 4);
    // For a rectangle left of the picture x2 falls below x1: x = -50 with width 20 gives x1 = 0,
    // x2 = -30. The max turns that into an empty range instead of an end before its start.
    std::fill(row + x1, row + std::max(x1, x2), argb);
  }
}
