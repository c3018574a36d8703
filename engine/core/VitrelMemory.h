#pragma once

#include <cstddef>

namespace vitrel
{
namespace memory
{

/// Hint passed with every engine allocation. Every caller passes 0; the hooks accept it and ignore it.
enum E_MEMORY_HINT
{
    EMH_DEFAULT = 0
};

} // namespace memory
} // namespace vitrel

/// The engine's allocation hook: `size` bytes from the C heap, every byte zero. Thread-safe (as malloc).
/// Running out of memory is not recoverable in this program: the hook prints a message and aborts
/// instead of returning null to callers that do not check.
void* VitrelAlloc(std::size_t size, vitrel::memory::E_MEMORY_HINT hint);

/// The same; the block type, source file and line are accepted for debugging and not used.
void* VitrelAlloc(std::size_t size, vitrel::memory::E_MEMORY_HINT hint, int blockType, const char* file,
                  int line);

/// Returns a block from any of the allocation hooks (or operator new) to the heap; null is accepted.
void VitrelFree(void* pointer);

// Placement forms used by engine code: `new (hint) T`, and the debugging form.
void* operator new(std::size_t size, vitrel::memory::E_MEMORY_HINT hint);
void* operator new[](std::size_t size, vitrel::memory::E_MEMORY_HINT hint);
void* operator new(std::size_t size, vitrel::memory::E_MEMORY_HINT hint, int blockType, const char* file,
                   int line);
void* operator new[](std::size_t size, vitrel::memory::E_MEMORY_HINT hint, int blockType, const char* file,
                     int line);
void operator delete(void* pointer, vitrel::memory::E_MEMORY_HINT hint) noexcept;
void operator delete[](void* pointer, vitrel::memory::E_MEMORY_HINT hint) noexcept;
void operator delete(void* pointer, vitrel::memory::E_MEMORY_HINT hint, int blockType, const char* file,
                     int line) noexcept;
void operator delete[](void* pointer, vitrel::memory::E_MEMORY_HINT hint, int blockType, const char* file,
                       int line) noexcept;
