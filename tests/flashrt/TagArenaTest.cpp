#include "flashrt/tag_arena.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

struct Record
{
    unsigned char* bytes;
    std::size_t size;
    unsigned char fill;
};

} // namespace

TEST(TagArena, RecordsAreAlignedAndKeepTheirBytesWhateverTheirSize)
{
    // Small records share blocks; records larger than a quarter of the next block get their own,
    // and the block that was being filled goes on serving small ones.
    const std::size_t sizes[] = {1, 7, 16, 24, 100, 511, 513, 600, 5000, 3, 70000, 40, 200000, 8};
    flashrt::tag_arena arena;
    std::vector<Record> records;
    for (int round = 0; round < 40; ++round)
    {
        for (const std::size_t size : sizes)
        {
            unsigned char* bytes = static_cast<unsigned char*>(arena.allocate(size));
            ASSERT_NE(bytes, nullptr);
#if defined(__SANITIZE_ADDRESS__)
            // The sanitizer sees each record as its own: the byte after it is off limits.
            EXPECT_EQ(__asan_region_is_poisoned(bytes, size), nullptr) << size;
            EXPECT_TRUE(__asan_address_is_poisoned(bytes + size)) << size;
#endif
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u) << size;
            const unsigned char fill = static_cast<unsigned char>(records.size() * 37 + 1);
            for (std::size_t i = 0; i < size; ++i)
            {
                bytes[i] = fill;
            }
            records.push_back({bytes, size, fill});
        }
        if (round == 0)
        {
            // One round of every size: the blocks hold what was asked and not much more.
            std::size_t asked = 0;
            for (const std::size_t size : sizes)
            {
                asked += size;
            }
            EXPECT_GE(arena.get_reserved_bytes(), asked);
            EXPECT_LT(arena.get_reserved_bytes(), asked + 16384);
        }
    }
    // No record was handed out twice or overlaps another.
    for (const Record& record : records)
    {
        for (std::size_t i = 0; i < record.size; ++i)
        {
            ASSERT_EQ(record.bytes[i], record.fill);
        }
    }
}
