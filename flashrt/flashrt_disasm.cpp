/*
 * Both functions share one function-local table, built on the first call to either.
 */
#include "flashrt/flashrt_disasm.h"

namespace flashrt
{

hash<int, rt_string, fixed_size_hash<int>>& get_disasm()
{
    static hash<int, rt_string, fixed_size_hash<int>> s_table;
    return s_table;
}

void clear_disasm()
{
    get_disasm().clear();
}

} // namespace flashrt
