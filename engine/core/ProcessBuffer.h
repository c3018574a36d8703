#pragma once

#include <cstddef>

namespace vitrel
{
namespace core
{

/// The process-buffer heap: one 256 KiB area used like a stack for short-lived working arrays.
/// Blocks are whole 8-byte words (a header, the payload, a trailer), so payloads are aligned to
/// 8 bytes. The area is made by the engine's initialisation step (`initProcessBufferHeap(true)`);
/// without it (before that step, or after the shutdown step) every request takes the excess path.
/// Main thread only.
constexpr std::size_t kProcessBufferHeapBytes = 262144;

/// A payload of at least `size` bytes from the top of the heap; its contents are not cleared. When it
/// does not fit: a `new[]` block of `size` bytes while excess is enabled, else null. A negative size
/// gives null.
char* allocProcessBuffer(int size);

/// Returns a payload from `allocProcessBuffer`; blocks outside the heap area are excess blocks and
/// are freed with `delete[]`. Null is ignored. Any order of release is allowed; free space below a
/// block in use is merged and reused once everything above it is released.
void releaseProcessBuffer(void* pointer);

bool isProcessBufferHeapExcessEnabled();
/// Whether a request that does not fit may go to the general heap (true at start).
void setProcessBufferHeapExcessEnabled(bool enabled);

/// The heap's initialisation step. With true: makes the area unless a full-sized area or one with
/// blocks in use exists. With false: logs the blocks still in use, then retires the area. An area
/// that still has blocks in use stays valid for their release and is freed after the last one.
void initProcessBufferHeap(bool initialise);

} // namespace core
} // namespace vitrel
