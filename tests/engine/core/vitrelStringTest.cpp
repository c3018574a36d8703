/*
 * Checks how text moves between narrow and wide strings, and that SAllocator hands out zeroed
 * storage. Widening copies the signed value of a byte and narrowing keeps the low eight bits, with
 * no character set involved, so a widened string narrows back to the same bytes.
 */
#include "engine/core/SAllocator.h"
#include "engine/core/vitrelString.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using vitrel::core::stringc;
using vitrel::core::stringw;

TEST(vitrelStringTest, WideningSignExtendsAndNarrowingRestoresEveryByte)
{
    stringc all;
    // Byte 0 is left out because it would end the C string passed below.
    for (int byte = 1; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    stringw wide = vitrel::core::stringc2stringw(all.c_str());
    ASSERT_EQ(wide.size(), 255u);
    for (int byte = 1; byte < 256; ++byte)
    {
        const std::int32_t expected = byte < 128 ? byte : byte - 256;
        EXPECT_EQ(static_cast<std::int32_t>(wide[byte - 1]), expected) << byte;
    }
    EXPECT_EQ(static_cast<std::uint32_t>(vitrel::core::stringc2stringw("\xE9")[0]), 0xFFFFFFE9u);
    EXPECT_EQ(vitrel::core::stringw2stringc(wide), all);
    EXPECT_EQ(vitrel::core::stringw2stringc(wide.c_str()), all);
    EXPECT_EQ(vitrel::core::stringc2stringw(all), wide);
}

TEST(vitrelStringTest, NarrowingKeepsTheLowEightBits)
{
    const wchar_t text[] = {static_cast<wchar_t>(0x141), static_cast<wchar_t>(0x20AC), L'A',
                            static_cast<wchar_t>(0x7FFFFF00), 0};
    // 0x7FFFFF00 is not the terminator but narrows to 0, so the result has four characters and
    // ends in an embedded zero.
    EXPECT_EQ(vitrel::core::stringw2stringc(text), stringc("\x41\xAC\x41") + '\0');
    EXPECT_EQ(vitrel::core::string2stringc(text), vitrel::core::stringw2stringc(text));
}

TEST(vitrelStringTest, NullPointersGiveEmptyStrings)
{
    EXPECT_TRUE(vitrel::core::stringc2stringw(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(vitrel::core::stringw2stringc(static_cast<const wchar_t*>(nullptr)).empty());
    EXPECT_TRUE(vitrel::core::string2stringc(nullptr).empty());
}

TEST(SAllocatorTest, ContainerStorageReadsAsZero)
{
    vitrel::core::SAllocator<std::uint64_t, 0> allocator;
    std::uint64_t* block = allocator.allocate(1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(block[i], 0u);
    allocator.deallocate(block, 1000);

    // Growing without a reserve makes the vector allocate, copy and free through the allocator
    // several times.
    std::vector<int, vitrel::core::SAllocator<int, 0>> values;
    for (int i = 0; i < 100; ++i)
        values.push_back(i);
    EXPECT_EQ(values[99], 99);
}

} // namespace
