// The Flash runtime's allocation hooks, served by the engine allocator.
#include "engine/core/VitrelMemory.h"
#include "flashrt/flashrt_host.h"

void* SwfAlloc(std::size_t size, swf::MemHint)
{
    // The runtime's hint is not passed on: every engine allocation uses hint 0.
    return VitrelAlloc(size, vitrel::memory::EMH_DEFAULT);
}

void SwfFree(void* pointer)
{
    VitrelFree(pointer);
}
