/*
 * Checks that memory from the allocation functions and from the new operators arrives zero-filled,
 * and that blocks may be freed through a different form than the one that produced them. Freed
 * memory is dirtied beforehand, since fresh pages are often zero anyway. The edge cases are size
 * 0, freeing null and running out of memory, which must end the process.
 */
#include "engine/core/VitrelMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

bool allZero(const void* block, std::size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Dirty the heap first so that a block handed back unfilled would show non-zero bytes.
void scribbleHeap(std::size_t size)
{
    // Each block is freed before the next request, which makes it likely that a later allocation
    // of this size gets dirty memory.
    for (int i = 0; i < 8; ++i)
    {
        unsigned char* p = static_cast<unsigned char*>(std::malloc(size));
        std::memset(p, 0xAB, size);
        std::free(p);
    }
}

TEST(VitrelMemory, EveryAllocationFormIsZeroFilled)
{
    for (std::size_t size : {1u, 7u, 16u, 64u, 1000u, 4096u, 100000u})
    {
        scribbleHeap(size);
        void* a = VitrelAlloc(size, vitrel::memory::EMH_DEFAULT);
        EXPECT_TRUE(allZero(a, size)) << "VitrelAlloc " << size;
        void* b = VitrelAlloc(size, vitrel::memory::EMH_DEFAULT, 3, __FILE__, __LINE__);
        EXPECT_TRUE(allZero(b, size)) << "VitrelAlloc(debug) " << size;
        unsigned char* c = new unsigned char[size];
        EXPECT_TRUE(allZero(c, size)) << "new[] " << size;
        unsigned char* d = new (vitrel::memory::EMH_DEFAULT) unsigned char[size];
        EXPECT_TRUE(allZero(d, size)) << "new(hint)[] " << size;
        // Any free form accepts a block from any allocation form.
        VitrelFree(c);
        delete[] static_cast<unsigned char*>(a);
        VitrelFree(b);
        operator delete[](d, vitrel::memory::EMH_DEFAULT);
    }
    struct Plain
    {
        int x;
        double y;
        char text[40];
    };
    scribbleHeap(sizeof(Plain));
    // Without parentheses, new leaves the members uninitialised, so the zeros can only come from
    // the allocation; padding bytes are compared too.
    Plain* p = new Plain;
    EXPECT_TRUE(allZero(p, sizeof(Plain)));
    delete p;

    std::vector<int> grown;
    // reserve() constructs no elements, so the storage is still as the allocator delivered it.
    grown.reserve(1000);
    EXPECT_TRUE(allZero(grown.data(), 1000 * sizeof(int)));
}

TEST(VitrelMemory, ZeroSizeAndNullFree)
{
    // Whether the result is null is left open; it only has to be accepted by VitrelFree.
    void* block = VitrelAlloc(0, vitrel::memory::EMH_DEFAULT);
    VitrelFree(block);
    VitrelFree(nullptr);
}

TEST(VitrelMemoryDeathTest, ExhaustionAbortsWithAMessage)
{
    // This style runs the dying statement in a newly started process, which avoids forking with
    // other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            volatile std::size_t huge = ~std::size_t(0) / 2;
            VitrelAlloc(huge, vitrel::memory::EMH_DEFAULT);
        },
        "out of memory");
}

} // namespace
