// The disassembler: a compiled script written out as text, one record a line, then its tables.
#pragma once

#include <string>

// Text listing (UTF-8) of a compiled file: a header line, every record (offset, line counted
// from 1, opcode name, decoded operands, expressions as text), the string and label tables.
// 0 success; 1 when the data is malformed (text then holds what could be read and error why).
int disassembleScript(const std::string& bytes, std::string& text, std::string& error);
// zoltkit disasm FILE: the listing on stdout; 0 success, 1 malformed file, 2 usage or no file.
int runDisasmCommand(int argc, const char* const* argv);
