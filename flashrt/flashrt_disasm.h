#pragma once

#include "flashrt/hash.h"
#include "flashrt/rt_string.h"

namespace flashrt
{

/// Descriptions of ActionScript 3 instructions by opcode, the table a verbose listing of bytecode
/// reads. Process-wide; nothing in the runtime fills it.
hash<int, rt_string, fixed_size_hash<int>>& get_disasm();
/// Empties the instruction-description table; the front end calls it last at shutdown.
void clear_disasm();

} // namespace flashrt
