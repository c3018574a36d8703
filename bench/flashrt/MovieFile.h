#pragma once

// Movie bytes in memory as a runtime file, for the Flash benchmarks that load a movie without
// touching the disk.

#include "flashrt/flashrt_alloc.h"
#include "flashrt/rt_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_flash
{

/// A new file over `bytes`, allocated as the runtime allocates its own files, so that code which
/// takes a file over may destroy it (`flashrt::destruct`); closing it frees the bytes.
inline flashrt::rt_file* make_movie_file(std::vector<std::uint8_t> bytes)
{
    struct source
    {
        std::vector<std::uint8_t> data;
        int position = 0;
    };
    static constexpr auto self = [](const void* handle)
    { return static_cast<source*>(const_cast<void*>(handle)); };
    const auto read = [](void* dst, int count, void* handle)
    {
        source* s = self(handle);
        const int left = static_cast<int>(s->data.size()) - s->position;
        const int n = count < left ? count : left;
        if (n <= 0)
            return 0;
        std::memcpy(dst, s->data.data() + s->position, static_cast<std::size_t>(n));
        s->position += n;
        return n;
    };
    const auto write = [](const void*, int, void*) { return 0; };
    const auto seek = [](int position, void* handle)
    {
        source* s = self(handle);
        if (position < 0 || position > static_cast<int>(s->data.size()))
            return static_cast<int>(flashrt::rt_file::SEEK_FAILED);
        s->position = position;
        return 0;
    };
    const auto seek_to_end = [](void* handle)
    {
        source* s = self(handle);
        s->position = static_cast<int>(s->data.size());
        return 0;
    };
    const auto tell = [](const void* handle) { return self(handle)->position; };
    const auto eof = [](void* handle)
    {
        const source* s = self(handle);
        return s->position >= static_cast<int>(s->data.size());
    };
    const auto close = [](void* handle)
    {
        delete self(handle);
        return 0;
    };
    return new (swf::MEMHINT_DEFAULT)
        flashrt::rt_file(new source{std::move(bytes)}, read, write, seek, seek_to_end, tell, eof, close);
}

} // namespace bench_flash
