#pragma once

#include <new>
#include <utility>

namespace qoro
{

/// Memory hint of the audio engine's allocations; accepted and ignored by the hooks.
enum QoroMemHint
{
    QORO_MEM_DEFAULT = 0
};

} // namespace qoro

/// The audio engine's allocation hook: `size` bytes, every byte zero, from the engine's memory hooks.
/// Callers test the result for null and treat null as an allocation failure.
void* QoroAlloc(unsigned size);
/// The same; the hint is ignored.
void* QoroAlloc(unsigned size, qoro::QoroMemHint hint);
/// The same; the source location is ignored.
void* QoroAlloc(unsigned size, const char* file, const char* function, int line);
/// The same; the hint and the source location are ignored.
void* QoroAlloc(unsigned size, qoro::QoroMemHint hint, const char* file, const char* function, int line);
/// Returns a block of `QoroAlloc` to the heap; null does nothing.
void QoroFree(void* block);

/// Plain C entry points for third-party code that allocates through the engine.
extern "C" void* QoroAlloc_c(unsigned size, const char* file, const char* function, int line);
extern "C" void QoroFree_c(void* block);

namespace qoro
{

/// Allocates with `QoroAlloc` and constructs a T there; null when the allocation fails.
template <class T, class... Args>
T* QoroNew(Args&&... args)
{
    void* block = QoroAlloc(static_cast<unsigned>(sizeof(T)), QORO_MEM_DEFAULT);
    if (!block)
        return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

/// Runs the (virtual) destructor of `object` and frees it with `QoroFree`; null does nothing.
template <class T>
void QoroDelete(T* object)
{
    if (!object)
        return;
    object->~T();
    QoroFree(object);
}

} // namespace qoro
