// Field rules of command parameters and definition lines: "," and ":" separate fields alike,
// numbers may be negative and "$" hexadecimal.
#pragma once

#include <string>

// What fieldTextOrEnd gives for a field that does not exist.
extern const char* const kEndOfList;  // "_EOL_"

// Whether c is a blank (space or tab).
bool isBlankChar(char c);
// Whether c separates fields ("," or ":").
bool isFieldSeparator(char c);
// Field n (from 0) of text; "" when the text is empty or has fewer fields.
std::string fieldText(const std::string& text, int n);
// As fieldText, but "_EOL_" when the text is empty or field n does not exist.
std::string fieldTextOrEnd(const std::string& text, int n);
// numberOf(field n); 0 when the text is empty or field n does not exist.
int fieldNumber(const std::string& text, int n);
// Number of fields of text (0 for an empty or all-blank text).
int fieldCount(const std::string& text);
// The number at the start of text: leading blanks skipped, "-" negates, "$" hexadecimal; 0 when
// the text does not start with a number. No overflow test (the value wraps).
int numberOf(const std::string& text);
// The text without blanks at its start and end.
std::string trimBlanks(const std::string& text);
// The text with every blank removed.
std::string withoutBlanks(const std::string& text);
// The text up to (not including) the first ";;" or "//".
std::string withoutComment(const std::string& text);
// The path (CP932, "\" separated, relative to the game folder or absolute) with every component
// spelled as the file system stores it; unchanged when it names nothing that exists.
std::string diskCasePath(const std::string& path);
