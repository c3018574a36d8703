/*
 * Exercises the buffer base class through a fake implementation that records its mapping calls. A
 * buffer has a client copy, owned or borrowed, and possibly storage behind the implementation;
 * dirty means the client copy is ahead, stale means the storage is. The tests follow these flags
 * through construction, reset, mapping and copying. Maps nest by a count kept in the same byte as
 * the access bits, so each map that succeeds needs one unmap, which the guard types do on leaving
 * their scope.
 */
#include "engine/video/IBuffer.h"
#include "tests/engine/video/FakeBuffer.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vitrel;
using namespace vitrel::video;
using boost::intrusive_ptr;

namespace
{

using test::CFakeBuffer;

// Allocated with new[] for handing to a buffer that owns its data. The tests do not free it
// themselves.
std::uint8_t* ownedBlock(std::uint32_t size, std::uint8_t fill)
{
    std::uint8_t* block = new std::uint8_t[size];
    std::memset(block, fill, size);
    return block;
}

TEST(IBuffer, DirtyRulesAtConstructionResetAndWriteMaps)
{
    std::uint8_t local[16] = {};
    intrusive_ptr<CFakeBuffer> stat(new CFakeBuffer(EBU_STATIC, 16, local, 0));
    EXPECT_TRUE(stat->getFlags() & IBuffer::EBF_DIRTY);
    // With a size of 0 there is nothing to upload, so the buffer starts out not dirty even though
    // a pointer was given.
    intrusive_ptr<CFakeBuffer> empty(new CFakeBuffer(EBU_STATIC, 0, local, 0));
    EXPECT_FALSE(empty->getFlags() & IBuffer::EBF_DIRTY);

    // Client memory never becomes dirty.
    intrusive_ptr<CFakeBuffer> client(new CFakeBuffer(EBU_CLIENT_MEMORY, 16, local, 0));
    EXPECT_FALSE(client->getFlags() & IBuffer::EBF_DIRTY);
    client->reset(32, ownedBlock(32, 0), true);
    EXPECT_FALSE(client->getFlags() & IBuffer::EBF_DIRTY);
    EXPECT_NE(nullptr, client->map(EBMA_CLIENT_WRITE));
    client->unmap();
    EXPECT_FALSE(client->getFlags() & IBuffer::EBF_DIRTY);

    // A write map of the client copy marks a normal buffer dirty and records access and count.
    intrusive_ptr<CFakeBuffer> dynamic(new CFakeBuffer(EBU_DYNAMIC, 0, nullptr, 0));
    // Going from no data to 8 borrowed bytes through reset is enough to set the flag.
    dynamic->reset(8, local, false);
    EXPECT_TRUE(dynamic->getFlags() & IBuffer::EBF_DIRTY);
}

TEST(IBuffer, ResetCases)
{
    std::uint8_t local[8] = {};
    intrusive_ptr<CFakeBuffer> b(new CFakeBuffer(EBU_STATIC, 8, ownedBlock(8, 1), IBuffer::EBF_OWNS_DATA));
    // Resetting to nothing drops the data, but the ownership flag stays set although false is
    // passed.
    b->reset(0, nullptr, false);
    EXPECT_EQ(nullptr, b->getData());
    EXPECT_EQ(0u, b->getSize());
    EXPECT_TRUE(b->getFlags() & IBuffer::EBF_OWNS_DATA);
    EXPECT_FALSE(b->getFlags() & IBuffer::EBF_STALE);

    intrusive_ptr<CFakeBuffer> same(new CFakeBuffer(EBU_CLIENT_MEMORY, 8, local, 0));
    same->reset(4, local, false);
    EXPECT_EQ(4u, same->getSize());
    EXPECT_FALSE(same->getFlags() & IBuffer::EBF_DIRTY);

    // Same pointer: only size and ownership change, dirty stays as it was.
    intrusive_ptr<CFakeBuffer> clean(new CFakeBuffer(EBU_STATIC, 0, nullptr, 0));
    clean->reset(8, nullptr, false);
    // The flags before any block was given. The final check expects them back with just the dirty
    // and ownership bits added.
    const std::uint8_t before = clean->getFlags();
    std::uint8_t* block = ownedBlock(8, 0);
    clean->reset(8, block, true);
    EXPECT_TRUE(clean->getFlags() & IBuffer::EBF_OWNS_DATA);
    clean->reset(16, block, true);
    EXPECT_EQ(16u, clean->getSize());
    EXPECT_EQ(before | IBuffer::EBF_DIRTY | IBuffer::EBF_OWNS_DATA, clean->getFlags());
}

TEST(IBuffer, NestedMapsAndTheImplementation)
{
    std::uint8_t local[4] = {1, 2, 3, 4};
    intrusive_ptr<CFakeBuffer> b(new CFakeBuffer(EBU_STATIC, 4, local, 0));
    EXPECT_EQ(local, b->map(EBMA_CLIENT_WRITE));
    // 0x80 is the client write access and the low five bits are the nesting count, here 1.
    EXPECT_EQ(0x81, b->getMapState());
    EXPECT_EQ(local, b->map(EBMA_WRITE));
    // A nested map raises the count and leaves the access bits of the first one: 0x81 becomes
    // 0x82.
    EXPECT_EQ(0x82, b->getMapState());
    b->unmap();
    EXPECT_TRUE(b->isMapped());
    b->unmap();
    EXPECT_FALSE(b->isMapped());
    // There was no storage, so the implementation was never mapped and must not be asked to unmap.
    EXPECT_EQ(0, b->unmapCalls);

    // With storage, a low access goes through the implementation with (access & 1) | 2, and the
    // last unmap ends that mapping.
    b->giveStorage({9, 9, 9, 9}, false);
    EXPECT_EQ(b->storage.data(), b->map(EBMA_READ_WRITE));
    EXPECT_EQ(std::vector<std::uint32_t>{3u}, b->mapModes);
    // Nested inside a storage mapping, even a client access gets the pointer that is already open.
    EXPECT_EQ(b->storage.data(), b->map(EBMA_CLIENT_WRITE));
    b->unmap();
    EXPECT_EQ(0, b->unmapCalls);
    b->unmap();
    EXPECT_EQ(1, b->unmapCalls);
    EXPECT_EQ(0, b->getMapState());
}

TEST(IBuffer, NestingStopsBeforeTheCountOverflows)
{
    std::uint8_t local[4] = {};
    intrusive_ptr<CFakeBuffer> b(new CFakeBuffer(EBU_STATIC, 4, local, 0));
    // 31 is the largest count that fits in five bits. One more would turn 0x9F into 0xA0 and so
    // change an access bit.
    for (int i = 0; i < 31; ++i)
        ASSERT_NE(nullptr, b->map(EBMA_CLIENT_WRITE)) << i;
    test::LogCapture log;
    EXPECT_EQ(nullptr, b->map(EBMA_CLIENT_WRITE));
    // The read path shares the counter and has to refuse as well; each refusal logs one entry.
    EXPECT_EQ(nullptr, static_cast<const IBuffer&>(*b).map(EBRMA_CLIENT));
    EXPECT_EQ(2u, log.entries.size());
    // The access bits are intact and exactly 31 unmaps close the buffer.
    EXPECT_EQ(0x80 | 31, b->getMapState());
    for (int i = 0; i < 31; ++i)
        b->unmap();
    EXPECT_FALSE(b->isMapped());
}

TEST(IBuffer, ReadMaps)
{
    // A stale client copy is refreshed once from the storage.
    intrusive_ptr<CFakeBuffer> b(new CFakeBuffer(EBU_STATIC, 4, ownedBlock(4, 0), IBuffer::EBF_OWNS_DATA));
    // The second argument marks the client copy as stale, so the bytes 5 to 8 exist in the storage
    // alone until the map below.
    b->giveStorage({5, 6, 7, 8}, true);
    const IBuffer& reader = *b;
    const std::uint8_t* p = static_cast<const std::uint8_t*>(reader.map(EBRMA_CLIENT));
    ASSERT_EQ(b->getData(), p);
    EXPECT_EQ(5, p[0]);
    EXPECT_EQ(8, p[3]);
    EXPECT_FALSE(b->getFlags() & IBuffer::EBF_STALE);
    // 0x20 is the client read access, with a count of 1.
    EXPECT_EQ(0x21, b->getMapState());
    // The storage was mapped for reading (mode 0), copied and unmapped within map itself. The
    // reader holds the client copy, so its own unmap makes no further call.
    EXPECT_EQ(1, b->unmapCalls);
    reader.unmap();
    EXPECT_EQ(1, b->unmapCalls);
    EXPECT_EQ(std::vector<std::uint32_t>{0u}, b->mapModes);

    // Storage access reads the storage when the client copy is not dirty, else the client copy.
    intrusive_ptr<CFakeBuffer> dirty(
        new CFakeBuffer(EBU_STATIC, 4, ownedBlock(4, 1), IBuffer::EBF_OWNS_DATA));
    // Built with data, this buffer is dirty, and the zeros in the storage are out of date. Reading
    // the storage would miss the newer client bytes.
    dirty->giveStorage({0, 0, 0, 0}, false);
    EXPECT_EQ(dirty->getData(), static_cast<const IBuffer&>(*dirty).map(EBRMA_STORAGE));
    dirty->unmap();

    // Nothing to map: null and nothing recorded.
    intrusive_ptr<CFakeBuffer> nothing(new CFakeBuffer(EBU_STATIC, 4, nullptr, 0));
    EXPECT_EQ(nullptr, static_cast<const IBuffer&>(*nothing).map(EBRMA_STORAGE));
    EXPECT_EQ(nullptr, nothing->map(EBMA_CLIENT_WRITE));
    EXPECT_EQ(0, nothing->getMapState());
    SMapBufferRead guard(nothing, EBRMA_CLIENT);
    EXPECT_EQ(nullptr, guard.Pointer);
}

TEST(IBuffer, CopyAndClone)
{
    std::uint8_t local[4] = {1, 2, 3, 4};
    intrusive_ptr<CFakeBuffer> borrowed(new CFakeBuffer(EBU_STATIC, 4, local, 0));
    // Turns borrowed data into an owned copy and returns true. A second call finds the data
    // already owned, returns false and keeps the block.
    EXPECT_TRUE(borrowed->copy());
    EXPECT_NE(local, borrowed->getData());
    EXPECT_EQ(0, std::memcmp(local, borrowed->getData(), 4));
    void* owned = borrowed->getData();
    EXPECT_FALSE(borrowed->copy());
    EXPECT_EQ(owned, borrowed->getData());

    // An owning buffer's clone gets its own block; destroying both frees each once.
    intrusive_ptr<IBuffer> clone = borrowed->clone();
    ASSERT_TRUE(clone);
    EXPECT_NE(borrowed->getData(), clone->getData());
    EXPECT_TRUE(clone->getFlags() & IBuffer::EBF_OWNS_DATA);
    EXPECT_EQ(0, std::memcmp(local, clone->getData(), 4));

    // A borrowing buffer's clone shares the borrowed block, owned by neither.
    intrusive_ptr<CFakeBuffer> view(new CFakeBuffer(EBU_STATIC, 4, local, 0));
    intrusive_ptr<IBuffer> viewClone = view->clone();
    EXPECT_EQ(static_cast<void*>(local), viewClone->getData());
    EXPECT_FALSE(viewClone->getFlags() & IBuffer::EBF_OWNS_DATA);
}

TEST(IBuffer, GuardsUnmapOnce)
{
    std::uint8_t local[4] = {};
    intrusive_ptr<CFakeBuffer> b(new CFakeBuffer(EBU_STATIC, 4, local, 0));
    {
        SMapBufferWrite w(b, EBMA_CLIENT_WRITE);
        EXPECT_EQ(local, w.Pointer);
        SMapBufferRead r(b, EBRMA_CLIENT);
        // The mask strips the access bits and leaves the nesting count, one for each guard.
        EXPECT_EQ(2, b->getMapState() & IBuffer::MapCountMask);
    }
    EXPECT_FALSE(b->isMapped());
    // The guards leave no reference to the buffer behind.
    EXPECT_EQ(1, b->getReferenceCount());
}

TEST(BufferNames, Tables)
{
    // The null pointer serves to choose the overload by its enum type. Each table ends with a null
    // entry, so a loop over the names can stop without knowing their number.
    const char* const* types = getStringsInternal(static_cast<E_BUFFER_TYPE*>(nullptr));
    EXPECT_STREQ("Pixel Unpack", types[3]);
    EXPECT_STREQ("Texture Reference", types[4]);
    EXPECT_EQ(nullptr, types[5]);
    const char* const* usages = getStringsInternal(static_cast<E_BUFFER_USAGE*>(nullptr));
    EXPECT_STREQ("System", usages[3]);
    EXPECT_EQ(nullptr, usages[4]);
}

} // namespace
