// The Flash runtime's allocation hooks, served by the engine allocator.
#include "engine/core/VitrelMemory.h"
#include "flashrt/flashrt_host.h"

void* SwfAlloc(std::size_t size, swf::MemHint)
{
    // The runtime's hint is not passed on: every engine allocation uses hint 0.
    return VitrelAlloc(size, vitrel::memory::EMH_DEFAULT);
}

void* SwfAlloc(std::size_t size, swf::MemHint, const char* file, int line)
{
    return VitrelAlloc(size, vitrel::memory::EMH_DEFAULT, 0, file, line);
}

void SwfFree(void* pointer)
{
    VitrelFree(pointer);
}

// The Flash runtime, linked after this library, calls the hooks above; asking for this anchor
// keeps their file in every program that links the UI.
extern "C" const int game_ui_swf_hooks_anchor = 1;
