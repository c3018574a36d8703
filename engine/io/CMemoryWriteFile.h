#pragma once

#include "engine/core/SAllocator.h"
#include "engine/io/IWriteFile.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace io
{

/// A write file that collects everything written to it in a growable buffer, which it owns.
class CMemoryWriteFile : public IWriteFile
{
public:
    /// With a non-zero `initialCapacity` that many bytes are allocated at once.
    explicit CMemoryWriteFile(unsigned int initialCapacity = 0);

    /// Copies `count` bytes at the position, growing the data (gaps read as zero); returns `count`.
    /// A write whose end would pass the 32-bit range writes nothing and returns 0.
    int write(const void* data, unsigned int count) override;
    void flush() override {}
    /// Moves the position (from the start, or by `position` when `relative`), raised to 0 when
    /// negative; a target past the end extends the data with zeros so that the byte there exists.
    /// Always true except for a target beyond the 32-bit range.
    bool seek(long position, bool relative = false) override;
    long getPos() const override { return m_position; }
    const char* getFileName() const override { return "<memory>"; }
    const char* getFullPath() const override { return "<memory>"; }

    /// The first byte of the data; null before anything was allocated. Valid until the data grows.
    const unsigned char* getBuffer() const;
    /// The data's length: the highest offset ever reached.
    unsigned int getBufferSize() const { return static_cast<unsigned int>(m_data.size()); }

private:
    std::int32_t m_position = 0;
    std::vector<unsigned char, core::SAllocator<unsigned char, 0>> m_data;
};

} // namespace io
} // namespace vitrel
