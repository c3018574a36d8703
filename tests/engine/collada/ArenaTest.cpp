#include "engine/collada/Arena.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using vitrel::res::Arena;

TEST(ResArena, RangesAreZeroedReusedAndMerged)
{
    Arena& arena = Arena::Instance();
    // Larger than anything other tests free, so the first fit is this test's own range.
    const std::uint32_t big = (1u << 20) + 100;
    const std::uint32_t a = arena.allocate(big);
    const std::uint32_t b = arena.allocate(28);
    const std::uint32_t c = arena.allocate(64);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_EQ(arena.pointer(0), nullptr);
    EXPECT_EQ(arena.offsetOf(arena.pointer(b)), b);
    EXPECT_EQ(arena.sizeOf(b), 28u);
    std::memset(arena.pointer(a), 0xAB, big);
    std::memset(arena.pointer(b), 0xCD, 28);

    // 2^20 + 100 and 28 bytes take 2^20 + 112 and 32 bytes (16-byte steps): freed together
    // they hold 2^20 + 144.
    arena.release(a);
    arena.release(b);
    const std::uint32_t mergedSize = (1u << 20) + 144;
    const std::uint32_t merged = arena.allocate(mergedSize);
    EXPECT_EQ(merged, a);
    const std::vector<char> zeros(mergedSize, 0);
    EXPECT_EQ(std::memcmp(arena.pointer(merged), zeros.data(), mergedSize), 0);
    arena.release(merged);
    arena.release(c);
}

TEST(ResArena, AFullArenaRefusesWithALogLine)
{
    Arena& arena = Arena::Instance();
    const std::uint64_t limit = arena.getLimit();
    arena.setLimit(0);
    vitrel::test::LogCapture log;
    EXPECT_EQ(arena.allocate(16), 0u);
    arena.setLimit(limit);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NE(log.entries[0].text.find("Resource arena full"), std::string::npos);
    const std::uint32_t offset = arena.allocate(16);
    EXPECT_NE(offset, 0u);
    arena.release(offset);
}
