#include "engine/collada/Arena.h"
#include "engine/collada/File.h"
#include "tests/engine/collada/VdaeTestUtil.h"
#include "tools/vdae/VdaeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace vitrel;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

namespace
{

std::uint32_t wordAt(std::uint32_t arenaOffset)
{
    std::uint32_t value;
    std::memcpy(&value, res::Arena::Base + arenaOffset, 4);
    return value;
}

} // namespace

// Three blocks of 12, 16 and 20 bytes (flag word and payload) after three descriptors: the
// on-demand start is the data end, the blocks begin 24 bytes later.
TEST(ResFileBlocks, BothLayoutsRelocateIntoTheBlocks)
{
    for (bool separate : {true, false})
    {
        SCOPED_TRACE(separate ? "a buffer per block" : "one buffer");
        VdaeWriter w;
        w.setBlocksSeparate(separate);
        w.setTrailingSize(16);
        testsupport::writeScene(w, {});
        const VdaePlace b0 = w.block(1, 8);
        const VdaePlace b1 = w.block(2, 12);
        const VdaePlace b2 = w.block(3, 16);
        w.put32(b1 + 8, 0xB1B1B1B1);
        const VdaePlace record = w.alloc(8);
        w.ref(record, b1);     // a block reference: the payload after the flag word
        w.ref(b2 + 8, record); // an entry inside a block
        w.ref(b1 + 4, b2);     // a block referring to another block
        // Block 0 begins 24 bytes after the on-demand start: its word at 8 lies below
        // start + 8 × 3 + 12 and is skipped although listed; so is descriptor 0's offset word.
        w.ref(b0 + 8, record);
        w.entry({VdaePlace::OnDemand, 0, 4});
        const std::vector<std::uint8_t> bytes = w.build();
        const testsupport::VdaeLayout& l = w.layout();
        ASSERT_EQ(l.blocks[0], l.dataEnd + 24);

        const std::uint64_t inUse = res::Arena::Instance().bytesInUse();
        res::File file;
        ASSERT_EQ(test::loadStreamed(file, bytes), 0);
        ASSERT_EQ(file.getBlockCount(), 3u);
        EXPECT_EQ(file.getOnDemandStart(), l.dataEnd);
        EXPECT_EQ(file.getOnDemandSize(), 24u + 12 + 16 + 20);
        for (std::uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(wordAt(file.getBlockOffset(k)), k + 1);
        EXPECT_EQ(wordAt(file.getBlockOffset(1) + 8), 0xB1B1B1B1u);
        if (separate)
        {
            EXPECT_EQ(res::Arena::Instance().sizeOf(file.getBlockOffset(0)), 12u);
            EXPECT_EQ(res::Arena::Instance().sizeOf(file.getBlockOffset(2)), 20u);
        }
        else
        {
            EXPECT_EQ(file.getBlockOffset(1) - file.getBlockOffset(0), 12u);
            EXPECT_EQ(file.getBlockOffset(2) - file.getBlockOffset(0), 28u);
        }

        const std::uint32_t recordAt = file.getImageOffset() + 60 + (w.fileOffset(record) - l.tableEnd);
        EXPECT_EQ(wordAt(recordAt), file.getBlockOffset(1) + 4);
        EXPECT_EQ(wordAt(file.getBlockOffset(2) + 8), recordAt);
        EXPECT_EQ(wordAt(file.getBlockOffset(1) + 4), file.getBlockOffset(2) + 4);
        EXPECT_EQ(wordAt(file.getBlockOffset(0) + 8), w.address(record));

        file.releaseBlock(1);
        EXPECT_EQ(file.getBlockOffset(1), separate ? 0u : file.getBlockOffset(1));
        file.releaseBlocks();
        EXPECT_EQ(file.getBlockCount(), 0u);
        EXPECT_EQ(res::Arena::Instance().bytesInUse(), inUse + file.getImageSize());
        file.release();
        EXPECT_EQ(res::Arena::Instance().bytesInUse(), inUse);
    }
}

// A reference equal to the on-demand start is the end of the data, whether its cell is taken in
// table order or out of it.
TEST(ResFileBlocks, AReferenceToTheOnDemandStartIsTheDataEndInAnyTableOrder)
{
    VdaeWriter w;
    testsupport::writeScene(w, {});
    const VdaePlace edge = w.alloc(4);
    const VdaePlace record = w.alloc(4);
    const VdaePlace b0 = w.block(1, 8);
    w.ref(edge, {VdaePlace::OnDemand, 0, 0});
    w.ref(record, b0);
    const std::vector<std::uint8_t> written = w.build();
    const testsupport::VdaeLayout& l = w.layout();
    const std::uint32_t n = testsupport::getWord(written, 16);
    std::vector<std::uint32_t> entries;
    for (std::uint32_t i = 1; i < n; ++i)
        entries.push_back(testsupport::getWord(written, 60 + 4 * i));
    std::vector<std::uint32_t> ascending = entries;
    std::sort(ascending.begin(), ascending.end());
    std::vector<std::uint32_t> descending(ascending.rbegin(), ascending.rend());
    for (const auto* order : {&ascending, &descending})
    {
        SCOPED_TRACE(order == &ascending ? "ascending" : "descending");
        std::vector<std::uint8_t> bytes = written;
        for (std::uint32_t i = 1; i < n; ++i)
            testsupport::setEntry(bytes, i, (*order)[i - 1]);
        res::File file;
        ASSERT_EQ(test::loadStreamed(file, bytes), 0);
        const std::uint32_t edgeAt = file.getImageOffset() + 60 + (w.fileOffset(edge) - l.tableEnd);
        EXPECT_EQ(wordAt(edgeAt), file.getImageOffset() + 60 + (l.dataEnd - l.tableEnd));
        EXPECT_EQ(wordAt(edgeAt + 4), file.getBlockOffset(0) + 4);
        file.release();
    }
}
