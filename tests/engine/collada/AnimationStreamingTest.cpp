/*
 * Follows streamed key data from disk into blocks and back out again, judging by reference counts
 * and data cells whether it was shared and freed correctly. A database, clip and time form a
 * search key, and getAnimationBlock puts the block for the segment at that time into the caller's
 * pointer. The first user of a block also makes it prepare the next one in the clip's play order,
 * so one fetch usually loads two segments. Blocks belong to a clip, but the data belongs to the
 * segment: each block and the cache count once in its RefCount, and at zero the data is freed and
 * its cell cleared.
 */
#include "AnimationPlaybackFixture.h"

#include "engine/collada/CAnimationBlock.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/SCollada.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vitrel
{
namespace
{

using collada::CAnimationBlock;
using collada::CColladaDatabase;
using collada::SAnimationBlockSearchKey;
using collada::SAnimationSegment;
using Held = boost::intrusive_ptr<CAnimationBlock>;

/// Segments [0, 999], [1000, 1999], [2000, 2999]; clip "a" over all three, clip "b" inside the
/// middle one.
class AnimationStreaming : public test::AnimationPlaybackFixture
{
protected:
    // The base class goes first because it makes the streaming manager. The written bytes are kept
    // so that tests can damage copies of a valid file.
    void SetUp() override
    {
        AnimationPlaybackFixture::SetUp();
        testsupport::VdaeNode node;
        node.id = "N";
        m_library.animations = {test::positionKeys("N", {0, 2999}, {0, 0, 0, 3, 3, 3})};
        m_library.defaultClip = {"", 0, 2999};
        m_library.clips = {{"a", 0, 2999}, {"b", 1200, 1800}};
        m_library.segments = {{0, 999, {}}, {1000, 1999, {}}, {2000, 2999, {}}};
        m_bytes = writeFile("stream.vdae", {node}, m_library);
        m_database = CColladaDatabase("stream.vdae", nullptr);
        ASSERT_NE(m_database.getRoot(), nullptr);
    }
    // The handle is let go first, while the file cache and the streaming manager are still there
    // to be told of it.
    void TearDown() override
    {
        m_database = CColladaDatabase();
        AnimationPlaybackFixture::TearDown();
    }

    // Clip 0 is "a" and clip 1 is "b". The clip pointer leads into the database's own image, so
    // the two must come from the same file.
    SAnimationBlockSearchKey key(int clip, int time)
    {
        return SAnimationBlockSearchKey{m_database, m_database.getAnimationClip(clip), time};
    }
    // Gives the record inside the loaded image and not a copy, so its count and data cell show the
    // present state. It is valid only as long as the file stays loaded.
    SAnimationSegment& segment(int i) { return m_database.getRoot()->Segments->Segments.get()[i]; }
    // `held` is input as well as output: a block that still covers the time is kept with its count
    // unchanged, and one that does not is released when the new block takes its place.
    void fetch(Held& held, int clip, int time)
    {
        SAnimationBlockSearchKey k = key(clip, time);
        streaming().getAnimationBlock(k, held);
    }

    testsupport::VdaeAnimationLibrary m_library;
    std::vector<std::uint8_t> m_bytes;
    CColladaDatabase m_database;
};

// One pointer is moved through clip "a" from segment to segment. At each stop the next block must
// be ready, the one left behind must be gone, and letting go of the pointer must leave nothing.
TEST_F(AnimationStreaming, ChainsBlocksInPlayOrderAndFreesThoseNobodyUses)
{
    Held held;
    fetch(held, 0, 10);
    ASSERT_TRUE(held);
    // Plain pointers add no reference, so they leave the counts below undisturbed. `first` must
    // not be followed once the walk has moved on to the second segment.
    CAnimationBlock* first = held.get();
    EXPECT_EQ(first->getSegment(), &segment(0));
    EXPECT_EQ(first->getCount(), 2);
    ASSERT_NE(first->getData(), nullptr);
    // Its first user made it prepare the next segment's block.
    CAnimationBlock* second = first->getNext();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getSegment(), &segment(1));
    EXPECT_EQ(second->getPrevious(), first);
    // No test pointer holds the second block, so this reference comes from the chain itself. Its
    // segment is loaded all the same, as the RefCount of 1 shows.
    EXPECT_EQ(second->getCount(), 1);
    EXPECT_EQ(segment(1).Data.RefCount, 1u);
    EXPECT_EQ(streaming().getBlockCount(), 2u);

    // The same time again keeps the count.
    fetch(held, 0, 20);
    EXPECT_EQ(held.get(), first);
    EXPECT_EQ(first->getCount(), 2);

    // On to the next segment: the first block goes, the second prepares the third.
    fetch(held, 0, 1500);
    // The block handed out is the one prepared earlier, so moving on does not load the segment a
    // second time.
    EXPECT_EQ(held.get(), second);
    EXPECT_EQ(second->getPrevious(), nullptr);
    // Nothing is cached at the default maximum, so the block's reference was the last one and the
    // data goes with it.
    EXPECT_EQ(segment(0).Data.RefCount, 0u);
    EXPECT_EQ(segment(0).Data.Data.raw(), 0u);
    CAnimationBlock* third = second->getNext();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getSegment(), &segment(2));

    // The clip's last block wraps to its first segment.
    fetch(held, 0, 2500);
    EXPECT_EQ(held.get(), third);
    ASSERT_NE(third->getNext(), nullptr);
    EXPECT_EQ(third->getNext()->getSegment(), &segment(0));
    EXPECT_EQ(third->getNext()->getPrevious(), third);

    // The last block and the prepared first one are linked in both directions. If those links kept
    // the blocks alive by themselves, the count would stay above zero here.
    held.reset();
    EXPECT_EQ(streaming().getBlockCount(), 0u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(segment(i).Data.RefCount, 0u) << i;
        EXPECT_EQ(segment(i).Data.Data.raw(), 0u) << i;
    }
}

// Clip "b" runs from 1200 to 1800, inside the segment from 1000 to 1999, so the segment that
// follows in play order is the same one again and the block links to itself.
TEST_F(AnimationStreaming, ClipInsideOneSegmentIsItsOwnNextAndSharesTheData)
{
    Held a, b;
    fetch(b, 1, 1500);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getNext(), b.get());
    // The same segment reached through the other clip gives a second block, because blocks are
    // told apart by clip as well, but not a second copy of the data.
    fetch(a, 0, 1300);
    ASSERT_TRUE(a);
    EXPECT_NE(a.get(), b.get());
    // Loaded once, held by both blocks.
    EXPECT_EQ(a->getData(), b->getData());
    EXPECT_EQ(segment(1).Data.RefCount, 2u);
    a.reset();
    // This block is its own next; that link must not count as a user, or the block would never go.
    b.reset();
    EXPECT_EQ(streaming().getBlockCount(), 0u);
}

TEST_F(AnimationStreaming, CacheKeepsSegmentsUpToItsMaximum)
{
    // Used as the unit for all sizes below, which works because the segments' tables are equally
    // large.
    const int segmentSize = static_cast<int>(segment(0).Data.Size);
    {
        // Maximum 0: nothing is cached, nothing logged.
        test::LogCapture log;
        Held held;
        fetch(held, 0, 10);
        EXPECT_EQ(streaming().getCacheEntryCount(), 0u);
        EXPECT_TRUE(log.entries.empty());
    }
    // Room for exactly the two segments that a fetch at 10 loads, so nothing has to be evicted.
    streaming().setMaximumCacheSize(2 * segmentSize);
    {
        Held held;
        fetch(held, 0, 10); // loads segments 0 and 1 (prepared)
    }
    EXPECT_EQ(streaming().getCacheEntryCount(), 2u);
    EXPECT_EQ(streaming().getCurrentUsage(), 2 * segmentSize);
    // Still cached after the blocks went: the cache's reference holds the data.
    EXPECT_EQ(segment(0).Data.RefCount, 1u);
    EXPECT_NE(segment(0).Data.Data.raw(), 0u);

    // Below one segment: every caching evicts what nobody uses and logs; the entry is kept anyway.
    streaming().setMaximumCacheSize(segmentSize - 4);
    {
        test::LogCapture log;
        Held held;
        // Time 2500 loads segment 2 and, as the clip wraps, prepares segment 0. Both are in use
        // together, so evicting cannot bring the usage under a maximum smaller than one segment.
        fetch(held, 0, 2500);
        EXPECT_TRUE(
            logged(log, "AnimationStreamingManager : Memory usage exceed maximum cache size", ELL_WARNING));
        EXPECT_EQ(segment(0).Data.RefCount, 2u); // the prepared block and the cache
    }
    // Releasing the database drops its entries, used or not.
    streaming().release(&m_database);
    EXPECT_EQ(streaming().getCacheEntryCount(), 0u);
    EXPECT_EQ(streaming().getCurrentUsage(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(segment(i).Data.RefCount, 0u) << i;
}

TEST_F(AnimationStreaming, CachedSegmentsGoWithTheirFile)
{
    // A file the cache was forced to drop goes when its last handle does: the segments cached from
    // it go too, so that evicting or clearing the cache later touches nothing of the freed file.
    streaming().setMaximumCacheSize(1 << 20);
    {
        Held held;
        fetch(held, 0, 10);
    }
    ASSERT_EQ(streaming().getCacheEntryCount(), 2u);
    m_manager->unload("stream.vdae", true);
    m_database = CColladaDatabase();
    EXPECT_EQ(streaming().getCacheEntryCount(), 0u);
    EXPECT_EQ(streaming().getCurrentUsage(), 0);
    // With a maximum of 0 the check has to evict whatever is still listed. An entry left over from
    // the freed file would make it change a count in memory that is gone.
    streaming().setMaximumCacheSize(0);
    streaming().checkMemoryUsage();

    // The same when the file cache itself goes first (the device's order at shutdown).
    m_manager->setAutoUnload(false);
    m_database = CColladaDatabase("stream.vdae", nullptr);
    streaming().setMaximumCacheSize(1 << 20);
    {
        Held held;
        fetch(held, 0, 10);
    }
    m_database = CColladaDatabase();
    ASSERT_EQ(streaming().getCacheEntryCount(), 2u);
    m_manager->drop();
    // The reference has just been given up, so the pointer is cleared before TearDown can use it.
    m_manager = nullptr;
    EXPECT_EQ(streaming().getCacheEntryCount(), 0u);
}

// Five pointers move independently, so blocks get shared, skipped and returned to in orders that a
// fixed sequence would hardly cover. The constant seed makes a failure repeat with the same steps.
TEST_F(AnimationStreaming, RandomWalkOfHeldPointersEndsEmpty)
{
    std::mt19937 random(65);
    std::vector<Held> held(5);
    for (int step = 0; step < 400; ++step)
    {
        Held& h = held[random() % held.size()];
        switch (random() % 4)
        {
        case 0:
            h.reset();
            break;
        case 1:
            // The remainder is 0 to 600, so the time runs from 1200 to 1800 with both ends of clip
            // "b" included. The default case has two of the four outcomes, so clip "a" is fetched
            // twice as often.
            fetch(h, 1, 1200 + static_cast<int>(random() % 601));
            break;
        default:
            fetch(h, 0, static_cast<int>(random() % 3000));
            break;
        }
        // Every pointer is looked at after each step, not just the one moved, because a wrong
        // release through one would take data that another still uses.
        for (const Held& x : held)
        {
            if (x)
            {
                ASSERT_NE(x->getData(), nullptr);
            }
        }
    }
    held.clear();
    EXPECT_EQ(streaming().getBlockCount(), 0u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(segment(i).Data.RefCount, 0u) << i;
        EXPECT_EQ(segment(i).Data.Data.raw(), 0u) << i;
    }
}

// Each case spoils one word of the last segment's record or of its table, then asks for a time in
// that segment. A block is given even so, but without data: a caller has to test getData as well
// as the pointer.
TEST_F(AnimationStreaming, BadStreamsGiveNoDataAndALogLine)
{
    struct Case
    {
        const char* name;
        // Gets the whole file and the byte offset of the segment's record in it. The word at
        // record + 12 is the stream offset and the one at record + 16 the size.
        std::function<void(std::vector<std::uint8_t>&, std::uint32_t segmentRecord)> damage;
    };
    const std::uint32_t size = static_cast<std::uint32_t>(m_bytes.size());
    // The table is the last thing in the file, so 64 bytes more of size run past the end, while an
    // offset of size + 100 starts beyond it. Taking 2 off the size leaves one that is not a
    // multiple of 4. The last case leaves the record alone and overwrites the table's first word,
    // its source count.
    const Case cases[] = {
        {"short read", [&](std::vector<std::uint8_t>& b, std::uint32_t r)
         { testsupport::setWord(b, r + 16, testsupport::getWord(b, r + 16) + 64); }},
        {"past the end",
         [&](std::vector<std::uint8_t>& b, std::uint32_t r) { testsupport::setWord(b, r + 12, size + 100); }},
        {"odd size", [&](std::vector<std::uint8_t>& b, std::uint32_t r)
         { testsupport::setWord(b, r + 16, testsupport::getWord(b, r + 16) - 2); }},
        {"table refused", [&](std::vector<std::uint8_t>& b, std::uint32_t r)
         { testsupport::setWord(b, testsupport::getWord(b, r + 12), 0x10000); }},
    };
    m_database = CColladaDatabase();
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> bytes = m_bytes;
        // The last segment's record: find its offset cell by the value the writer put there.
        const std::uint32_t lastOffset =
            size -
            static_cast<std::uint32_t>(testsupport::sourceTable({m_library.animations[0].keys}).size());
        std::uint32_t record = 0;
        // The offset value alone might turn up elsewhere, so the word 8 bytes before it must also
        // be the segment's end, 2999. The offset is 12 bytes into the record, hence the
        // subtraction.
        for (std::uint32_t at = 0; at + 4 <= size; at += 4)
            if (testsupport::getWord(bytes, at) == lastOffset && testsupport::getWord(bytes, at - 8) == 2999u)
                record = at - 12;
        ASSERT_NE(record, 0u) << c.name;
        c.damage(bytes, record);
        // `c` refers into the array, so the difference is the case's index. The names bad0.vdae to
        // bad3.vdae keep a case from being given the image that an earlier one loaded.
        const std::string path = std::string("bad") + std::to_string(&c - cases) + ".vdae";
        writeBytes(path, bytes);
        CColladaDatabase database(path.c_str(), nullptr);
        ASSERT_NE(database.getRoot(), nullptr) << c.name;
        test::LogCapture log;
        Held held;
        SAnimationBlockSearchKey k{database, database.getAnimationClip(0), 2500};
        streaming().getAnimationBlock(k, held);
        ASSERT_TRUE(held) << c.name;
        EXPECT_EQ(held->getData(), nullptr) << c.name;
        EXPECT_FALSE(log.entries.empty()) << c.name;
        held.reset();
    }

    // A missing stream file.
    {
        CColladaDatabase database("stream.vdae", nullptr);
        // Removed only after opening: the image with its clips is in memory by then, so the search
        // works and just the read of the key data fails.
        ASSERT_EQ(std::remove((m_root + "/stream.vdae").c_str()), 0);
        test::LogCapture log;
        Held held;
        SAnimationBlockSearchKey k{database, database.getAnimationClip(0), 10};
        streaming().getAnimationBlock(k, held);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->getData(), nullptr);
        EXPECT_FALSE(log.entries.empty());
    }
}

TEST_F(AnimationStreaming, LoadedStateCellsStoredInTheFileAreIgnored)
{
    // A file whose segment claims to be loaded already, its data cell naming the image itself:
    // nothing holds a segment of a freshly loaded file, so the data comes from the stream and
    // releasing it frees only what was read.
    const std::uint32_t size = static_cast<std::uint32_t>(m_bytes.size());
    const std::uint32_t lastOffset =
        size - static_cast<std::uint32_t>(testsupport::sourceTable({m_library.animations[0].keys}).size());
    std::uint32_t record = 0;
    // Starting at 12 keeps the unsigned `at - 8` and `at - 12` from wrapping around. Nothing is
    // lost by it, since the offset cell is 12 bytes into its record.
    for (std::uint32_t at = 12; at + 4 <= size; at += 4)
        if (testsupport::getWord(m_bytes, at) == lastOffset && testsupport::getWord(m_bytes, at - 8) == 2999u)
            record = at - 12;
    ASSERT_NE(record, 0u);
    // The offset of a block that really exists in the arena. If the stored cell were believed, it
    // would lead to readable memory, and releasing the segment would free the fixture's own image.
    const std::uint32_t image = res::Arena::Instance().offsetOf(m_database.getRoot());
    ASSERT_NE(image, 0u);
    // 0 presets the data cell alone; 1 adds a count that claims a holder. Neither may keep the
    // stream from being read.
    for (std::uint32_t refCount : {0u, 1u})
    {
        std::vector<std::uint8_t> bytes = m_bytes;
        testsupport::setWord(bytes, record + 8, refCount);
        testsupport::setWord(bytes, record + 20, image);
        const std::string path = "preset" + std::to_string(refCount) + ".vdae";
        writeBytes(path, bytes);
        CColladaDatabase database(path.c_str(), nullptr);
        ASSERT_NE(database.getRoot(), nullptr);
        {
            Held held;
            SAnimationBlockSearchKey k{database, database.getAnimationClip(0), 2500};
            streaming().getAnimationBlock(k, held);
            ASSERT_TRUE(held);
            ASSERT_NE(held->getData(), nullptr) << refCount;
            EXPECT_NE(static_cast<const void*>(held->getData()),
                      static_cast<const void*>(m_database.getRoot()));
            // The arena block behind the cell is exactly as large as the segment, as it should be
            // when it was allocated for this read.
            EXPECT_EQ(held->getSegment()->Data.Size,
                      res::Arena::Instance().sizeOf(held->getSegment()->Data.Data.raw()));
        }
        // The pointer has gone by now. Had the stored count of 1 been taken over, releasing would
        // have stopped at 1 and left the data in its cell.
        EXPECT_EQ(database.getRoot()->Segments->Segments.get()[2].Data.Data.raw(), 0u) << refCount;
    }
    // The image the cell named is still whole.
    EXPECT_NE(m_database.getAnimationSegment(2500), nullptr);
    EXPECT_EQ(segment(2).End, 2999);
}

/// The sources of a loaded segment: each source's count and elements, as bytes.
std::vector<std::vector<std::uint8_t>> sourcesOf(const collada::SAnimationData* data,
                                                 std::uint32_t elementBytes)
{
    std::vector<std::vector<std::uint8_t>> out;
    // A missing table gives an empty list, so two failed loads would compare equal. Check for null
    // data before relying on a comparison.
    if (!data)
        return out;
    for (std::uint32_t i = 0; i < data->Count; ++i)
    {
        const std::uint8_t* bytes = (*data)[i].get<std::uint8_t>();
        // The element size is the caller's to give. It is 4 for millisecond times and for floats,
        // so two key times make 8 bytes.
        out.emplace_back(bytes, bytes + (*data)[i].Count * elementBytes);
    }
    return out;
}

// The same library is stored with its keys behind the image and with its keys in a file of their
// own. Each segment must give the same sources either way.
TEST_F(AnimationStreaming, ALibraryNamingAStreamFileReadsItsSegmentsFromThatFile)
{
    testsupport::VdaeNode node;
    node.id = "N";
    // Builds the image and the stream without writing them, so that a caller can change the image
    // first. It also gives the file offset of segment 1's record and refills `places`, whose
    // tables the hand-made stream is built from.
    const auto writeSeparate = [&](const std::string& streamName, testsupport::VdaeAnimationPlaces& places,
                                   std::uint32_t& middleRecord)
    {
        testsupport::VdaeWriter w;
        testsupport::writeScene(w, {node});
        places = testsupport::writeAnimations(w, m_library);
        testsupport::VdaeStreamedImage streamed = testsupport::buildWithStreamFile(w, places, streamName);
        middleRecord = w.fileOffset(places.segments[1].first);
        return streamed;
    };
    testsupport::VdaeAnimationPlaces places;
    std::uint32_t record = 0;
    const testsupport::VdaeStreamedImage streamed = writeSeparate("keys.vks", places, record);
    writeBytes("separate.vdae", streamed.image);
    writeBytes("keys.vks", streamed.stream);
    // The image carries no key data of its own.
    EXPECT_LT(streamed.image.size(), m_bytes.size());

    CColladaDatabase separate("separate.vdae", nullptr);
    ASSERT_NE(separate.getRoot(), nullptr);
    ASSERT_NE(separate.getResFile()->getFullPath(), nullptr);
    EXPECT_EQ(std::string(separate.getResFile()->getFullPath()->c_str()), "keys.vks");
    // One time from each segment.
    for (int time : {10, 1500, 2500})
    {
        SCOPED_TRACE(time);
        Held trailing;
        Held own;
        SAnimationBlockSearchKey k1 = key(0, time);
        SAnimationBlockSearchKey k2{separate, separate.getAnimationClip(0), time};
        streaming().getAnimationBlock(k1, trailing);
        streaming().getAnimationBlock(k2, own);
        // Both blocks are held at once, so both tables are still loaded when they are compared.
        ASSERT_TRUE(trailing && own);
        ASSERT_NE(own->getData(), nullptr);
        EXPECT_EQ(sourcesOf(own->getData(), 4), sourcesOf(trailing->getData(), 4));
    }

    {
        // The middle segment's record (24 bytes: start, end, data reference count, offset in the
        // stream file, size, loaded data) laid out here byte by byte: its table sits after 16
        // bytes of something else in the stream file.
        testsupport::VdaeStreamedImage hand = writeSeparate("middle.vks", places, record);
        const std::vector<std::uint8_t>& table = places.segments[1].second;
        // The filler makes the record's offset matter: a read from the start of the file would
        // take 0xEEEEEEEE for the table's source count.
        std::vector<std::uint8_t> stream(16, 0xEE);
        stream.insert(stream.end(), table.begin(), table.end());
        const std::uint32_t size = static_cast<std::uint32_t>(table.size());
        // Low byte first: 0xE8, 0x03 is 0x03E8 = 1000, and 0xCF, 0x07 is 0x07CF = 1999. The size
        // is given only its two low bytes, so the table must stay below 65536 bytes.
        const std::uint8_t recordBytes[24] = {
            0xE8,
            0x03,
            0,
            0, // start 1000
            0xCF,
            0x07,
            0,
            0, // end 1999
            0,
            0,
            0,
            0, // no holder
            16,
            0,
            0,
            0, // offset 16
            static_cast<std::uint8_t>(size),
            static_cast<std::uint8_t>(size >> 8),
            0,
            0, // size
            0,
            0,
            0,
            0, // not loaded
        };
        // Replaces the writer's record before the image is written out. The other two records keep
        // the offsets the writer gave them, so only a time in segment 1 is checked against this
        // stream.
        std::memcpy(&hand.image[record], recordBytes, sizeof recordBytes);
        writeBytes("middle.vdae", hand.image);
        writeBytes("middle.vks", stream);
        CColladaDatabase database("middle.vdae", nullptr);
        ASSERT_NE(database.getRoot(), nullptr);
        Held trailing;
        Held own;
        SAnimationBlockSearchKey k1 = key(0, 1500);
        SAnimationBlockSearchKey k2{database, database.getAnimationClip(0), 1500};
        streaming().getAnimationBlock(k1, trailing);
        streaming().getAnimationBlock(k2, own);
        ASSERT_TRUE(trailing && own);
        EXPECT_EQ(own->getSegment()->Start, 1000);
        EXPECT_EQ(own->getSegment()->End, 1999);
        ASSERT_NE(own->getData(), nullptr);
        EXPECT_EQ(sourcesOf(own->getData(), 4), sourcesOf(trailing->getData(), 4));
    }

    // Without its stream file the library has no key data, and says so.
    ASSERT_EQ(std::remove((m_root + "/keys.vks").c_str()), 0);
    test::LogCapture log;
    Held held;
    SAnimationBlockSearchKey k{separate, separate.getAnimationClip(0), 1500};
    streaming().getAnimationBlock(k, held);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->getData(), nullptr);
    EXPECT_FALSE(log.entries.empty());
}

// Here the pointer itself stays empty, unlike after a failed read, where a block without data is
// given. The clip in the key is null, and that must be accepted too.
TEST_F(AnimationStreaming, NoSegmentsOrNoAnimationsGiveNoBlock)
{
    testsupport::VdaeWriter w;
    testsupport::writeScene(w, {});
    testsupport::VdaeAnimationLibrary empty;
    testsupport::writeAnimations(w, empty);
    writeBytes("empty.vdae", w.build());
    CColladaDatabase database("empty.vdae", nullptr);
    Held held;
    SAnimationBlockSearchKey k{database, nullptr, 0};
    streaming().getAnimationBlock(k, held);
    EXPECT_FALSE(held);
}

} // namespace
} // namespace vitrel
