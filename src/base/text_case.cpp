#include "base/text_case.h"

#include "platform/platform.h"

bool isSjisLeadByte(unsigned char c) { return platSjisLeadByte(c); }

void upperCaseInPlace(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = (unsigned char)text[i];
    if (isSjisLeadByte(c)) {
      ++i;  // the trail byte goes with its lead byte, whatever it looks like
    } else if (c >= 'a' && c <= 'z') {
      text[i] = (char)(c - 32);
    }
  }
}

std::string upperCaseText(const std::string& text) {
  std::string out = text;
  upperCaseInPlace(out);
  return out;
}

// Walks both texts character by character so that a trail byte is never folded.
int compareTextIgnoringCase(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  bool trailA = false, trailB = false;
  while (i < a.size() && j < b.size()) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[j];
    unsigned char fx = x, fy = y;
    if (!trailA && x >= 'a' && x <= 'z') fx = (unsigned char)(x - 32);
    if (!trailB && y >= 'a' && y <= 'z') fy = (unsigned char)(y - 32);
    if (fx != fy) return fx < fy ? -1 : 1;
    trailA = !trailA && isSjisLeadByte(x);
    trailB = !trailB && isSjisLeadByte(y);
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool sameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && compareTextIgnoringCase(a, b) == 0;
}
