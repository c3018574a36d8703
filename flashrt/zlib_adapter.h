#pragma once

namespace flashrt
{

class rt_file;

namespace zlib_adapter
{

/// A new file (own it; destroy with `destruct`) whose reads deliver the inflated form of the zlib
/// stream that starts at the current position of `source`. Positions count inflated bytes from 0.
/// A corrupt stream is logged once and then delivers nothing more. Closing it seeks `source` back
/// over compressed input that was read but not used, and leaves `source` open.
rt_file* make_inflater(rt_file* source);

} // namespace zlib_adapter
} // namespace flashrt
