// Letter case of Shift-JIS texts: only single-byte Latin letters change, and the second byte of a
// double-byte character is never touched (its value can look like a Latin letter).
#pragma once

#include <string>

// Whether c starts a double-byte Shift-JIS character (0x81-0x9F, 0xE0-0xFC).
bool isSjisLeadByte(unsigned char c);
// The text with a-z turned into A-Z, double-byte characters left whole.
std::string upperCaseText(const std::string& text);
// Upper-cases text in place by the same rule.
void upperCaseInPlace(std::string& text);
// Whether a and b are equal when Latin letters are compared without regard to case.
bool sameTextIgnoringCase(const std::string& a, const std::string& b);
// Three-way comparison (<0, 0, >0) of the upper-cased forms of a and b.
int compareTextIgnoringCase(const std::string& a, const std::string& b);
