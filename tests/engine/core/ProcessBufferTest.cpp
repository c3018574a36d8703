/*
 * Checks the process buffer heap by watching where payloads land: a zero-sized probe shows the
 * current top, and its distance from the first payload is compared with a count of 8-byte words.
 * The fixture rebuilds the heap for each test and routes log output into a list, so refusals and
 * shutdown reports can be counted. The heap, the excess setting and the printer's logger are
 * global state, which is why set-up and tear-down put them into a known condition. The later tests
 * cover the container allocator and the shared and scoped arrays, again by expecting the top to
 * return to offset 0.
 */
#include "engine/core/IEventReceiver.h"
#include "engine/core/ProcessBuffer.h"
#include "engine/core/SEvent.h"
#include "engine/core/SProcessBufferAllocator.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/core/SScopedProcessArray.h"
#include "engine/core/SSharedProcessArray.h"
#include "engine/os/CLogger.h"
#include "engine/os/Printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace
{

using namespace vitrel::core;

constexpr std::ptrdiff_t kWord = 8;

class CCapture : public vitrel::IEventReceiver
{
public:
    bool onEvent(const vitrel::SEvent& event) override
    {
        // Reads the log text only for log events; the text is copied into a std::string, so it
        // outlives the event.
        if (event.EventType == vitrel::EET_LOG_TEXT_EVENT)
            lines.push_back(event.LogEvent.Text);
        return true;
    }
    std::vector<std::string> lines;
};

// Each case starts on a fresh, empty heap and records where its first payload lands.
class ProcessBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_logger = new vitrel::CLogger(&m_capture);
        vitrel::os::Printer::Logger = m_logger;
        // Initialising with true keeps a heap that already exists, so the old one has to be
        // dropped first to get an empty area.
        initProcessBufferHeap(false);
        initProcessBufferHeap(true);
        setProcessBufferHeapExcessEnabled(true);
        // A zero-sized block still has an address, so this pair yields the lowest payload position
        // without leaving anything allocated.
        m_begin = allocProcessBuffer(0);
        releaseProcessBuffer(m_begin);
    }

    void TearDown() override
    {
        // Several tests switch excess off, and the setting would otherwise carry over beyond the
        // test.
        setProcessBufferHeapExcessEnabled(true);
        // Cleared before drop(), so the printer does not keep a pointer to a logger the fixture
        // has given up.
        vitrel::os::Printer::Logger = nullptr;
        m_logger->drop();
    }

    /// Where the next allocation lands, in words from the first payload.
    std::ptrdiff_t nextOffset()
    {
        // Meaningful only while the area has room: with excess enabled, a full area would yield a
        // general-heap address unrelated to m_begin.
        char* probe = allocProcessBuffer(0);
        releaseProcessBuffer(probe);
        return (probe - m_begin) / kWord;
    }

    CCapture m_capture;
    vitrel::CLogger* m_logger = nullptr;
    char* m_begin = nullptr;
};

TEST_F(ProcessBufferTest, BlocksTakeHeaderPayloadWordsAndTrailer)
{
    struct SCase
    {
        int size;
        std::ptrdiff_t words;
    };
    // Payloads round up to whole words, plus one word each for header and trailer: 9 bytes need 2
    // + 2 = 4 words, and 100 bytes need 13 + 2 = 15.
    const SCase cases[] = {{0, 2}, {1, 3}, {8, 3}, {9, 4}, {100, 15}};
    for (const SCase& c : cases)
    {
        char* block = allocProcessBuffer(c.size);
        EXPECT_EQ(block, m_begin) << c.size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
        std::memset(block, 0x5A, static_cast<std::size_t>(c.size));
        EXPECT_EQ(nextOffset(), c.words) << c.size;
        releaseProcessBuffer(block);
        EXPECT_EQ(nextOffset(), 0) << c.size;
    }
}

// Blocks of 1, 2, 3, ... payload words are allocated in order, released in the given order (some
// may stay), and the next allocation must land where the heap's top then is.
TEST_F(ProcessBufferTest, ReleaseInAnyOrderMergesFreeBlocksAndLowersTop)
{
    struct SCase
    {
        const char* name;
        int blockCount;
        std::vector<int> releases;
        int expectedTopAtBlock; // index of the block whose start is the top; blockCount = above all
    };
    const std::vector<SCase> cases = {
        {"stack order", 3, {2, 1, 0}, 0},
        {"middle stays free below a block in use", 3, {1}, 3},
        {"topmost release takes the free block under it", 3, {1, 2}, 1},
        {"previous neighbour merges", 3, {0, 1, 2}, 0},
        {"next neighbour merges", 4, {2, 1, 3}, 1},
        {"both neighbours merge", 5, {1, 3, 2, 4}, 1},
        {"everything in reverse of stack order", 4, {0, 1, 2, 3}, 0},
    };
    for (const SCase& c : cases)
    {
        std::vector<char*> blocks;
        std::vector<std::ptrdiff_t> starts;
        std::ptrdiff_t offset = 0;
        for (int i = 0; i < c.blockCount; ++i)
        {
            blocks.push_back(allocProcessBuffer((i + 1) * 8));
            starts.push_back(offset);
            // Block i has i + 1 payload words and 2 words of overhead, so three blocks start at 0,
            // 3 and 7 and end at 12.
            offset += i + 3;
        }
        // The extra entry marks the end of the last block, which lets expectedTopAtBlock equal
        // blockCount when nothing is lowered.
        starts.push_back(offset);
        std::vector<bool> released(c.blockCount, false);
        for (int index : c.releases)
        {
            releaseProcessBuffer(blocks[index]);
            released[index] = true;
        }
        EXPECT_EQ(nextOffset(), starts[c.expectedTopAtBlock]) << c.name;
        // Releases what the case left in use, highest block first; the top must then be back at
        // the bottom whatever holes existed before.
        for (int i = c.blockCount - 1; i >= 0; --i)
            if (!released[i])
                releaseProcessBuffer(blocks[i]);
        EXPECT_EQ(nextOffset(), 0) << c.name;
    }
}

TEST_F(ProcessBufferTest, FullHeapUsesGeneralHeapOnlyWithExcess)
{
    // One block that fills the area exactly: payload words + header + trailer = the whole area.
    char* filler = allocProcessBuffer(static_cast<int>(kProcessBufferHeapBytes) - 2 * kWord);
    ASSERT_EQ(filler, m_begin);

    setProcessBufferHeapExcessEnabled(false);
    // Even a zero-sized request needs header and trailer words, and the filler has left none.
    EXPECT_EQ(allocProcessBuffer(0), nullptr);

    setProcessBufferHeapExcessEnabled(true);
    char* excess = allocProcessBuffer(64);
    ASSERT_NE(excess, nullptr);
    std::memset(excess, 1, 64);
    releaseProcessBuffer(excess); // freed with delete[]; the sanitizer checks the pairing
    releaseProcessBuffer(filler);
    EXPECT_EQ(nextOffset(), 0);
}

TEST_F(ProcessBufferTest, RequestAsLargeAsTheAreaNeverFits)
{
    setProcessBufferHeapExcessEnabled(false);
    // The payload alone would take the whole area, leaving no room for header and trailer; excess
    // is off so that the refusal becomes visible as null.
    EXPECT_EQ(allocProcessBuffer(static_cast<int>(kProcessBufferHeapBytes)), nullptr);
    EXPECT_EQ(allocProcessBuffer(-1), nullptr);
    EXPECT_EQ(nextOffset(), 0);
}

TEST_F(ProcessBufferTest, ScopedExcessRestoresThePreviousSetting)
{
    setProcessBufferHeapExcessEnabled(false);
    {
        SScopedEnableProcessBufferHeapExcess scope;
        EXPECT_TRUE(isProcessBufferHeapExcessEnabled());
        // Cannot fit in the area, so a non-null result proves that the scope has enabled excess.
        // The block is released before the scope ends.
        char* big = allocProcessBuffer(static_cast<int>(kProcessBufferHeapBytes));
        EXPECT_NE(big, nullptr);
        releaseProcessBuffer(big);
    }
    EXPECT_FALSE(isProcessBufferHeapExcessEnabled());
}

TEST_F(ProcessBufferTest, ReleasingABlockTwiceIsRefusedAndLeavesTheHeapIntact)
{
    char* a = allocProcessBuffer(8);
    char* b = allocProcessBuffer(8);
    releaseProcessBuffer(a);
    // The first release was valid; this one must be refused with one log line. Block b is still in
    // use above, so the top cannot drop and the freed block stays inside the heap.
    releaseProcessBuffer(a);
    // With a one-word payload, a + 8 is the trailer of the first block and not the start of any
    // payload.
    releaseProcessBuffer(a + 8); // never handed out
    ASSERT_EQ(m_capture.lines.size(), 2u);
    EXPECT_NE(m_capture.lines[0].find("not in use"), std::string::npos);
    // Had either refused release damaged the neighbour data, this merge would not bring the top
    // back to 0.
    releaseProcessBuffer(b);
    EXPECT_EQ(nextOffset(), 0);
}

TEST_F(ProcessBufferTest, ShutdownWithBlocksInUseReportsThemAndKeepsThemUsable)
{
    char* held = allocProcessBuffer(20);
    std::memset(held, 7, 20);
    initProcessBufferHeap(false);
    // One heading, one line per block in use and one closing line. The size is reported after
    // rounding, so the 20 requested bytes appear as 24.
    ASSERT_EQ(m_capture.lines.size(), 3u);
    EXPECT_EQ(m_capture.lines[0],
              "Freeing process buffer heap would fail due to the following allocated blocks:");
    char expected[64];
    std::snprintf(expected, sizeof(expected), "0x%08lx: %8d", reinterpret_cast<unsigned long>(held), 24);
    EXPECT_EQ(m_capture.lines[1], expected);
    EXPECT_EQ(m_capture.lines[2], "Freeing anyways (at Vitrel exit)");

    initProcessBufferHeap(true);
    char* fresh = allocProcessBuffer(8);
    // Different addresses show that the old area was not reused while a block in it was still
    // held.
    EXPECT_NE(fresh, held);
    // The old holder may still use and release its block; the new heap is not disturbed.
    EXPECT_EQ(held[19], 7);
    releaseProcessBuffer(held);
    releaseProcessBuffer(fresh);
    // Landing on fresh again shows that releasing the old block neither moved the new heap's top
    // nor left a hole in it.
    char* again = allocProcessBuffer(8);
    EXPECT_EQ(again, fresh);
    releaseProcessBuffer(again);
}

TEST_F(ProcessBufferTest, WithoutAnAreaEveryRequestTakesTheExcessPath)
{
    initProcessBufferHeap(false);
    // No new area appears behind the initialisation steps: without excess there is nothing.
    setProcessBufferHeapExcessEnabled(false);
    EXPECT_EQ(allocProcessBuffer(8), nullptr);
    EXPECT_EQ(allocProcessBuffer(0), nullptr);
    setProcessBufferHeapExcessEnabled(true);
    char* excess = allocProcessBuffer(8);
    ASSERT_NE(excess, nullptr);
    std::memset(excess, 1, 8);
    releaseProcessBuffer(excess); // a general-heap block, released as such
    // Shutting down an empty heap and releasing a general-heap block must both stay silent.
    EXPECT_TRUE(m_capture.lines.empty());

    initProcessBufferHeap(true);
    char* first = allocProcessBuffer(8);
    EXPECT_NE(first, nullptr);
    releaseProcessBuffer(first);
}

TEST_F(ProcessBufferTest, InitialiseKeepsAnExistingHeapWithBlocksInUse)
{
    char* held = allocProcessBuffer(8);
    initProcessBufferHeap(true);
    // One payload word plus two of overhead: the existing area is still in place and held is still
    // counted in it.
    EXPECT_EQ(nextOffset(), 3);
    releaseProcessBuffer(held);
    EXPECT_TRUE(m_capture.lines.empty());
}

TEST_F(ProcessBufferTest, AllocatorServesContainersFromTheHeap)
{
    {
        // The growing vector holds its old and new storage at once while list nodes land in
        // between, so releases happen out of stack order.
        std::vector<std::int64_t, SProcessBufferAllocator<std::int64_t>> values;
        std::list<void*, SProcessBufferAllocator<void*>> nodes;
        for (int i = 0; i < 200; ++i)
        {
            values.push_back(i);
            nodes.push_back(&values);
        }
        EXPECT_EQ(values[199], 199);
        EXPECT_EQ(nodes.size(), 200u);
    }
    EXPECT_EQ(nextOffset(), 0);

    setProcessBufferHeapExcessEnabled(false);
    // With excess off the heap returns null, which the allocator has to turn into std::bad_alloc
    // because containers do not check for null.
    std::vector<char, SProcessBufferAllocator<char>> tooBig;
    EXPECT_THROW(tooBig.reserve(kProcessBufferHeapBytes), std::bad_alloc);
}

TEST_F(ProcessBufferTest, SharedArrayFreesItsBlockWithTheLastHolder)
{
    {
        SSharedProcessArray<unsigned char> first(16);
        ASSERT_TRUE(first);
        first[15] = 9;
        SSharedProcessArray<unsigned char> second;
        {
            SSharedProcessArray<unsigned char> copy = first;
            second = copy;
            // The holders are first, copy and second; leaving the inner scope takes one away.
            EXPECT_EQ(first.getReferenceCount(), 3);
        }
        EXPECT_EQ(second.getReferenceCount(), 2);
        EXPECT_EQ(second[15], 9);
        // Self-assignment must not release the block on the way, so count and contents have to
        // survive it.
        second = second;
        EXPECT_EQ(second.getReferenceCount(), 2);
    }
    EXPECT_EQ(nextOffset(), 0);
}

TEST_F(ProcessBufferTest, ScopedArrayReleasesOnResetAndDestruction)
{
    {
        SScopedProcessArray<char> array(allocProcessBuffer(16));
        // The argument is evaluated before reset() releases the old block, so both exist for a
        // moment. The first takes 2 + 2 words, which puts the second at offset 4 even though the
        // space below it is free afterwards.
        array.reset(allocProcessBuffer(32));
        EXPECT_EQ(array.get(), m_begin + 4 * kWord);
        array[31] = 'x';
    }
    EXPECT_EQ(nextOffset(), 0);
}

} // namespace
