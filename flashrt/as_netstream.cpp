/*
 * Answers a script's attempt to create a stream with a log line.
 */
#include "flashrt/as_netstream.h"

#include "flashrt/flashrt_log.h"

namespace flashrt
{

void as_global_netstream_ctor(const fn_call& /*fn*/)
{
    log_error("video requires FFMPEG library\n");
}

} // namespace flashrt
