/*
 * Sends every allocation and release of the audio engine to VitrelAlloc and VitrelFree, always
 * with the default hint.
 */
#include "extern/qoro/src/QoroMemory.h"

#include "engine/core/VitrelMemory.h"

void* QoroAlloc(unsigned size)
{
    return VitrelAlloc(size, vitrel::memory::EMH_DEFAULT);
}

void* QoroAlloc(unsigned size, qoro::QoroMemHint)
{
    return VitrelAlloc(size, vitrel::memory::EMH_DEFAULT);
}

void* QoroAlloc(unsigned size, const char*, const char*, int)
{
    return VitrelAlloc(size, vitrel::memory::EMH_DEFAULT);
}

void* QoroAlloc(unsigned size, qoro::QoroMemHint, const char* file, const char* function, int line)
{
    return QoroAlloc(size, file, function, line);
}

void QoroFree(void* block)
{
    VitrelFree(block);
}

// Goes through the C++ hook, so blocks from C and C++ callers come from the same heap and either
// free function can release them.
extern "C" void* QoroAlloc_c(unsigned size, const char* file, const char* function, int line)
{
    return QoroAlloc(size, file, function, line);
}

extern "C" void QoroFree_c(void* block)
{
    QoroFree(block);
}
