#pragma once

namespace vitrel
{
namespace res
{

/// Reads byte ranges of a file that holds on-demand data.
class onDemandReader
{
public:
    /// Called when an asynchronous read ends: (bytes read, offset, buffer, user data).
    using Callback = void (*)(int, int, void*, void*);

    virtual ~onDemandReader() = default;
    /// Reads `size` bytes at byte `offset` of the file into `buffer`; the bytes read.
    virtual int read(int size, int offset, void* buffer) = 0;
    /// The same, then calls `callback` with the result and `user`.
    virtual int read(int size, int offset, void* buffer, Callback callback, void* user) = 0;
};

} // namespace res
} // namespace vitrel
