// The layout of "_CONFIG.ZLT": one table of every field, shared by the kit's writer and the
// engine's reader. A field is one value or an array of elements; an element is one number, a
// rectangle of four numbers, or a text of fixed width.
#pragma once

#include <cstdint>
#include <string>

constexpr int kConfigFileSize = 4096;

enum ConfigType : int {
  CONFIG_INT8,
  CONFIG_UINT8,
  CONFIG_INT16,
  CONFIG_UINT16,
  CONFIG_INT32,
  CONFIG_TEXT,  // zero-terminated unless it fills its whole width
};

struct ConfigField {
  const char* key;    // the name in a game.ini; arrays are written key.N
  int offset;         // byte offset of the first element
  int type;           // ConfigType
  int width;          // bytes of one number (1, 2, 4) or of the text
  int values;         // numbers per element: 1, or 4 for a rectangle
  int count;          // elements
  int stride;         // bytes from one element to the next
  int firstIndex;     // N of the first element; -1 for a single field written without N
  int configIndex;    // the configuration value [N] the first number fills, -1 none
  bool hex;           // shown in hexadecimal
  const char* meaning;
};

extern const ConfigField kConfigFields[];
extern const int kConfigFieldCount;

// Bytes of one number or text of a type (text: the width given).
int configTypeWidth(int type, int textWidth);
// Name of a type as the generic key form writes it: int8, uint8, int16, uint16, int32, textN.
std::string configTypeName(int type, int textWidth);
// The field whose key (Latin case ignored) and element index match; index -1 for a single
// field. Returns the field's position in kConfigFields, -1 when none; *element is set.
int findConfigField(const std::string& key, int index, int* element);
// Offset of number `value` of element `element` of a field.
int configValueOffset(const ConfigField& field, int element, int value);
// Reads a number of the type at offset; 0 when it would not fit in the file.
int64_t configReadNumber(const uint8_t* raw, int offset, int type);
// Reads a text field at offset, cut at its width and at its first zero byte.
std::string configReadText(const uint8_t* raw, int offset, int width);
