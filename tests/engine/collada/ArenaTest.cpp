#include "engine/collada/Arena.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using vitrel::res::Arena;

namespace
{

/// Ranges take whole 16-byte steps.
std::uint32_t stepped(std::uint32_t size)
{
    return (size + 15) / 16 * 16;
}

} // namespace

TEST(ResArena, RangesAreZeroedReusedAndMerged)
{
    Arena& arena = Arena::Instance();
    // Other users may have left free ranges anywhere. The first fit takes the lowest free range
    // that is large enough, so three ranges asked in a row lie side by side once every earlier
    // free range large enough is taken: the ones taken before that are held until the end. The
    // first of the three keeps `a` from merging with a free range before it.
    const std::uint32_t guardSize = (1u << 20) + 100;
    const std::uint32_t aSize = (1u << 20) + 100;
    const std::uint32_t bSize = (1u << 20) + 200;
    std::vector<std::uint32_t> held;
    std::uint32_t guard = 0, a = 0, b = 0;
    for (int round = 0; round < 64; ++round)
    {
        guard = arena.allocate(guardSize);
        a = arena.allocate(aSize);
        b = arena.allocate(bSize);
        ASSERT_NE(guard, 0u);
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        if (a == guard + stepped(guardSize) && b == a + stepped(aSize))
            break;
        held.insert(held.end(), {guard, a, b});
        guard = a = b = 0;
    }
    ASSERT_NE(a, 0u) << "no three adjacent ranges";
    const std::uint32_t c = arena.allocate(28);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_EQ(c % 16, 0u);
    EXPECT_EQ(arena.pointer(0), nullptr);
    EXPECT_EQ(arena.offsetOf(arena.pointer(c)), c);
    EXPECT_EQ(arena.sizeOf(c), 28u);
    EXPECT_EQ(arena.sizeOf(b), bSize);
    std::memset(arena.pointer(a), 0xAB, aSize);
    std::memset(arena.pointer(b), 0xCD, bSize);

    // 2^20 + 100 and 2^20 + 200 bytes take 2^20 + 112 and 2^20 + 208 bytes (16-byte steps):
    // freed together they hold 2^21 + 320, which no free range below them holds.
    arena.release(a);
    arena.release(b);
    EXPECT_EQ(arena.sizeOf(a), 0u);
    const std::uint32_t mergedSize = (1u << 21) + 320;
    const std::uint32_t merged = arena.allocate(mergedSize);
    EXPECT_EQ(merged, a);
    const std::vector<char> zeros(mergedSize, 0);
    EXPECT_EQ(std::memcmp(arena.pointer(merged), zeros.data(), mergedSize), 0);
    arena.release(merged);
    arena.release(c);
    arena.release(guard);
    for (std::uint32_t offset : held)
        arena.release(offset);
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
