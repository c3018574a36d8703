/*
 * Drives the process buffer heap through 20000 pseudo-random requests and releases from a fixed
 * seed, with a list of its own recording the live blocks. A block is filled with one byte value on
 * request and compared with it just before a release in the loop, so overlapping blocks show up as
 * a foreign byte. What is left is then released, and the next request must land where the very
 * first one did.
 */
#include "engine/core/ProcessBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{

// Random interleavings of requests and releases: every live block keeps its contents, and once
// everything is released the heap serves a request at the bottom of its area again.
TEST(ProcessBufferStress, RandomOrderKeepsEveryLiveBlockIntact)
{
    struct Live
    {
        unsigned char* data;
        int size;
        unsigned char fill;
    };
    vitrel::core::initProcessBufferHeap(true);
    std::mt19937 rng(12345);
    std::vector<Live> live;
    unsigned char nextFill = 1;
    unsigned char* firstBlock = nullptr;
    for (int step = 0; step < 20000; ++step)
    {
        // About two of three steps allocate while fewer than 40 blocks are live; at 40 the step
        // must release, and an empty list forces a request.
        if (live.empty() || (rng() % 3 != 0 && live.size() < 40))
        {
            const int size = static_cast<int>(rng() % 2000);
            unsigned char* p = reinterpret_cast<unsigned char*>(vitrel::core::allocProcessBuffer(size));
            ASSERT_NE(nullptr, p);
            if (!firstBlock)
                firstBlock = p;
            std::memset(p, nextFill, static_cast<std::size_t>(size));
            live.push_back({p, size, nextFill});
            // Runs from 1 to 250 and then wraps to 1, so 0 is never a fill value.
            nextFill = static_cast<unsigned char>(nextFill % 250 + 1);
        }
        else
        {
            const std::size_t i = rng() % live.size();
            for (int k = 0; k < live[i].size; ++k)
                ASSERT_EQ(live[i].fill, live[i].data[k]) << "step " << step << " byte " << k;
            vitrel::core::releaseProcessBuffer(live[i].data);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (const Live& block : live)
        vitrel::core::releaseProcessBuffer(block.data);

    char* again = vitrel::core::allocProcessBuffer(16);
    EXPECT_EQ(reinterpret_cast<char*>(firstBlock), again);
    vitrel::core::releaseProcessBuffer(again);
}

} // namespace
