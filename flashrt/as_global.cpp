#include "flashrt/as_global.h"

#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/rt_string.h"

namespace flashrt
{

void as_global_trace(const fn_call& fn)
{
    if (fn.m_env == nullptr || fn.m_nargs < 1)
    {
        return;
    }
    rt_string buffer;
    log_msg("%s\n", fn.arg(0).to_string(buffer).c_str());
}

} // namespace flashrt
