// Random source text into the compiler; whatever it writes must read and decode cleanly.
// The raw input also goes to the reader and the disassembler as if it were a compiled file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/compiled_format.h"
#include "script_compiler.h"
#include "script_disasm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input((const char*)data, size);
  ScriptCompileOutput out;
  if (compileScriptSource(input, out) == 0) {
    CompiledScript s;
    std::string error;
    if (readCompiledScript(out.bytes, s, error) != 0) __builtin_trap();
    std::vector<ScriptRecord> records;
    if (decodeAllRecords(s, records, error) != 0) __builtin_trap();
    for (const ScriptRecord& r : records)
      for (const ScriptOperand& op : r.operands)
        if (op.kind == 'p' && (size_t)op.value >= s.code.size()) __builtin_trap();
    for (uint16_t off : s.labelOffsets)
      if (off >= s.code.size()) __builtin_trap();
  }
  std::string text, error;
  disassembleScript(input, text, error);
  return 0;
}
