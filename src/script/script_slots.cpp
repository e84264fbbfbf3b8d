#include "script/script_slots.h"

// Not built yet: the interpreter fills the slots.
int unpackScript(int, const std::string&, const std::string&, int) { return 1; }
