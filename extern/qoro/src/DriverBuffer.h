#pragma once

#include <cstdint>

namespace qoro
{

/// One slot of a voice's buffer ring.
struct DriverBuffer
{
    /// Uploaded interleaved PCM; the emitter keeps it alive until the slot is consumed.
    const uint8_t* m_data;
    /// Valid end of the data in bytes; `FreeDisposableData` may lower it.
    int32_t m_size;
    /// Size given to `UploadData`.
    int32_t m_uploadedSize;
    /// Fractional part of the read position inside the slot (Q14 frames).
    int32_t m_fraction;
    /// Whole frames of the slot already read.
    int32_t m_position;
    /// True when the slot has nothing left to play and may take an upload.
    bool m_consumed;
};

} // namespace qoro
