#pragma once

#include "extern/qoro/src/FileInterface.h"

#include <cstdint>

namespace qoro
{

/// A read-only window onto one stored member of an archive: `m_size` bytes from `m_offset` of the
/// archive file, read through a handle of its own. Seeks and reads are confined to the window.
class FileLimited : public FileInterface
{
public:
    /// An empty window: no handle, offset, size and position 0.
    FileLimited() = default;
    /// Positions the handle at `offset` (window position 0).
    FileLimited(void* filePtr, const char* filePath, int32_t offset, int32_t size);

    /// Reads whole items that fit before the window's end; 0 when none fit, when `size` or
    /// `count` is below 1, or when a failed seek left the position before the window.
    int Read(void* dst, int size, int count) override;
    /// Origins 0 and 1 relative to the window start and position; origin 2 takes offsets from 0
    /// down to −`m_size`. A target above the window puts the position at its end, one below its
    /// start at −1; both return −1.
    int Seek(int offset, QoroFileSeekOrigin origin) override;
    int Tell() override { return m_position; }
    /// Archive members are read-only: always 0.
    int Write(const void*, int, int) override { return 0; }

    int32_t m_offset = 0;
    int32_t m_size = 0;
    /// 0..m_size, or −1 after a seek before the start.
    int32_t m_position = 0;
};

} // namespace qoro
