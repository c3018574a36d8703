#pragma once

namespace flashrt
{

struct fn_call;

/// The script constructor "NetStream". The runtime plays no video: every construction logs
/// "video requires FFMPEG library" and the result stays undefined.
void as_global_netstream_ctor(const fn_call& fn);

} // namespace flashrt
