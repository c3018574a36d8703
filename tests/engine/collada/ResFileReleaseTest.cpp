/*
 * Covers what the resource manager does with the files it caches: how it loads them, hands them
 * out again, ties one to another and lets them go, and what is left of their blocks and buffers.
 * The tests write small binary images with VdaeWriter or sceneFile, load them through the
 * fixture's m_manager, and then read slots, reference counts, block offsets and log entries.
 * Loading and lookup share one call, get, whose bool tells whether a file not yet cached may be
 * loaded. Passing false therefore doubles as a check that something is, or is not, in the cache.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/SCollada.h"
#include "engine/io/CMemoryReadFile.h"
#include "tests/engine/collada/ResCacheFixture.h"
#include "tests/engine/video/FakeBuffer.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using collada::CResFile;
using testsupport::VdaePlace;
using testsupport::VdaeWriter;

class ResFileReleaseTest : public test::ResCacheFixture
{
};

TEST_F(ResFileReleaseTest, HandingOutACachedFileRegistersItsSlotAgain)
{
    for (const char* name : {"l1.vdae", "l2.vdae"})
    {
        VdaeWriter w(0x80000000u);
        testsupport::writeScene(w, {});
        writeBytes(name, w.build());
    }
    CResFile* first = m_manager->get("l1.vdae", true);
    CResFile* second = m_manager->get("l2.vdae", true);
    ASSERT_TRUE(first && second);
    // Both files use slot 1, so loading l2.vdae replaced the entry made for l1.vdae. The lookup
    // below finds l1.vdae already cached and must still point the slot back at it, or references
    // through the slot would go on reaching into l2.vdae.
    EXPECT_EQ(res::File::ExternalFilePtr[1], second->getFile().getImageOffset());
    EXPECT_EQ(m_manager->get("l1.vdae", false), first);
    EXPECT_EQ(res::File::ExternalFilePtr[1], first->getFile().getImageOffset());
    EXPECT_EQ(first->getRoot()->PostProcessed, 0u); // library files are not post-processed
}

TEST_F(ResFileReleaseTest, InPlaceFilesKeepTheirReadFile)
{
    // The vector owns the memory that the read file works on, so it has to stay alive until the
    // final drop.
    std::vector<std::uint8_t> bytes = sceneFile("Mem");
    io::IReadFile* memory =
        io::createMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "mem.vdae", false);
    ASSERT_NE(memory, nullptr);
    // Nothing is cached under this name yet, and with loading off the lookup gives null instead of
    // reading the file.
    EXPECT_EQ(m_manager->get(memory, false, true), nullptr);
    CResFile* file = m_manager->load(memory, false, nullptr, true);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getHeldFile(), memory);
    // One reference belongs to this test and one to the cached file, which works on the memory in
    // place and so has to keep its reader.
    EXPECT_EQ(memory->getReferenceCount(), 2);
    EXPECT_EQ(firstNodeId(file), "Mem");
    EXPECT_EQ(file->getRoot()->PostProcessed, 1u);
    EXPECT_EQ(m_manager->get(memory, false, true), file);
    // While mem.vdae is cached, load returns null; get is the call that hands out the existing
    // file.
    EXPECT_EQ(m_manager->load(memory, true, nullptr, true), nullptr);
    EXPECT_EQ(m_manager->unload("mem.vdae", false), 0);
    EXPECT_EQ(memory->getReferenceCount(), 1);
    memory->drop();
}

TEST_F(ResFileReleaseTest, RemovableBlocksGoByTheirFlags)
{
    for (bool separate : {true, false})
    {
        SCOPED_TRACE(separate ? "a buffer per block" : "one buffer");
        VdaeWriter w;
        w.setBlocksSeparate(separate);
        testsupport::writeScene(w, {});
        // The first argument is the block's flag set: 1, 2, and 3, which is both bits together.
        w.block(1, 8);
        w.block(2, 8);
        w.block(3, 8);
        const std::string name = separate ? "separate.vdae" : "shared.vdae";
        writeBytes(name, w.build());
        CResFile* file = m_manager->get(name.c_str(), true);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->getFile().getBlockCount(), 3u);
        file->releaseRemovableBuffer(1);
        if (!separate)
        {
            // With one buffer for all blocks there is nothing to free singly, so the first
            // matching release takes the whole table.
            EXPECT_EQ(file->getFile().getBlockCount(), 0u);
            continue;
        }
        // Mask 1 matches flags 1 and 3 (3 & 1 = 1) but not 2, so blocks 0 and 2 lose their offsets
        // while block 1 stays. The table keeps its three entries as long as one block is left.
        EXPECT_EQ(file->getFile().getBlockOffset(0), 0u);
        EXPECT_NE(file->getFile().getBlockOffset(1), 0u);
        EXPECT_EQ(file->getFile().getBlockOffset(2), 0u);
        // No block has bit 4, so this call changes nothing. Mask 2 then frees block 1, the last
        // one, and the count drops to 0.
        file->releaseRemovableBuffer(4);
        EXPECT_EQ(file->getFile().getBlockCount(), 3u);
        file->releaseRemovableBuffer(2);
        EXPECT_EQ(file->getFile().getBlockCount(), 0u);
    }
}

TEST_F(ResFileReleaseTest, BuffersForgetTheImageMemory)
{
    std::uint8_t image[16] = {1, 2, 3};
    using test::CFakeBuffer;
    using video::IBuffer;

    // Held elsewhere: with storage the size stays, without it the buffer empties.
    boost::intrusive_ptr<IBuffer> stored(new CFakeBuffer(video::EBU_STATIC, 16, image, 0));
    static_cast<CFakeBuffer*>(stored.get())->giveStorage(std::vector<std::uint8_t>(16), false);
    // releaseBuffer nulls the pointer it is given, so a second reference is needed to look at the
    // buffer afterwards.
    boost::intrusive_ptr<IBuffer> storedElsewhere = stored;
    CResFile::releaseBuffer(stored);
    EXPECT_EQ(stored, nullptr);
    EXPECT_EQ(storedElsewhere->getData(), nullptr);
    EXPECT_EQ(storedElsewhere->getSize(), 16u);

    boost::intrusive_ptr<IBuffer> plain(new CFakeBuffer(video::EBU_STATIC, 16, image, 0));
    boost::intrusive_ptr<IBuffer> plainElsewhere = plain;
    CResFile::releaseBuffer(plain);
    EXPECT_EQ(plainElsewhere->getSize(), 0u);

    // Removable: a borrowed client copy becomes the buffer's own, logged.
    test::LogCapture log;
    boost::intrusive_ptr<IBuffer> borrowed(new CFakeBuffer(video::EBU_STATIC, 16, image, 0));
    CResFile::releaseRemovableBuffer(borrowed);
    // The data must no longer point into image, since that memory may go away; byte 2 still
    // reading 3 shows that the contents were copied over.
    EXPECT_NE(borrowed->getData(), static_cast<void*>(image));
    EXPECT_TRUE(borrowed->getFlags() & IBuffer::EBF_OWNS_DATA);
    EXPECT_EQ(static_cast<std::uint8_t*>(borrowed->getData())[2], 3);
    EXPECT_EQ(log.only(), "Buffer released is not in VRAM");
}

TEST_F(ResFileReleaseTest, ExternalFilesLoadThroughTheCacheUnderTheirOwnKey)
{
    VdaeWriter lib(0x80000000u);
    lib.refStr(lib.root(), "0,0,0,777");
    const VdaePlace material = lib.array(lib.root() + 92, 1, 36);
    lib.refStr(material, "shared");
    writeBytes("lib.vdae", lib.build());
    for (const char* external : {"lib.vdae", "gone.vdae"})
    {
        VdaeWriter w;
        testsupport::writeScene(w, {});
        w.setExternalName(external);
        w.put32(w.root() + 92, 1);
        // The reference carries an address inside lib.vdae, not a place in this image. It can only
        // be resolved through the external file named above.
        w.ref(w.root() + 96, {VdaePlace::Address, 0, lib.address(material)});
        writeBytes(std::string("uses-") + external, w.build());
    }

    collada::CColladaDatabase db("uses-lib.vdae", nullptr);
    ASSERT_NE(db.getResFile(), nullptr);
    EXPECT_STREQ(db.getMaterial(0)->Id.c_str(), "shared");
    CResFile* libFile = m_manager->get("lib.vdae", false);
    ASSERT_NE(libFile, nullptr);
    // The very same record is returned, not a copy, so it is valid only while the library stays
    // loaded.
    EXPECT_EQ(db.getMaterial(0), libFile->getRoot()->Materials.data());
    // The main file keeps the library it refers into: a handle on the library going with
    // auto-unload on leaves it cached.
    {
        collada::CColladaDatabase libHandle("lib.vdae", nullptr);
    }
    EXPECT_EQ(m_manager->get("lib.vdae", false), libFile);
    EXPECT_EQ(m_manager->unload("lib.vdae", false), collada::CResFileManager::EUR_STILL_HELD);

    test::LogCapture log;
    EXPECT_EQ(m_manager->get("uses-gone.vdae", true), nullptr);
    EXPECT_TRUE(logged(log, "gone.vdae", ELL_ERROR));
    // The two are uses-lib.vdae and lib.vdae. The load that failed on its missing library left no
    // entry behind.
    EXPECT_EQ(m_manager->getResFileCount(), 2u);
}

} // namespace
