#pragma once

#include "flashrt/rt_file.h"

#include <cstdint>
#include <vector>

namespace testsupport
{

/// Bytes in memory served through a `flashrt::rt_file`, counting the calls that reach it. Seeks
/// outside the data fail (4) and leave the position unchanged.
class MemoryFile
{
public:
    explicit MemoryFile(std::vector<std::uint8_t> data);
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    flashrt::rt_file* file() { return &m_file; }
    int position() const { return m_position; }

    int readCalls = 0;
    int seekCalls = 0;
    int bytesRead = 0;

private:
    static int read(void* dst, int bytes, void* handle);
    static int write(const void* src, int bytes, void* handle);
    static int seek(int position, void* handle);
    static int seekToEnd(void* handle);
    static int tell(const void* handle);
    static bool getEof(void* handle);
    static int close(void* handle);

    std::vector<std::uint8_t> m_data;
    int m_position = 0;
    flashrt::rt_file m_file;
};

} // namespace testsupport
