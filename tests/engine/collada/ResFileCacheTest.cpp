/*
 * Checks the resource-file cache from outside: which paths share an entry, which files are
 * refused, how zip wrappers and folder-relative opens are resolved, and when an entry leaves. The
 * fixture writes small scene files whose node id tells which file was really read, so a test can
 * compare ids as well as pointers. The manager hands out plain pointers that add no reference,
 * while a CColladaDatabase handle adds one; the reference counts and unload codes expected here
 * follow from that. Zip detection and auto-unload are settings of the manager, so they must be set
 * before the opens or unloads they are meant to affect.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/io/CZipWriter.h"
#include "engine/io/IWriteFile.h"
#include "tests/engine/collada/ResCacheFixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using collada::CColladaDatabase;
using collada::CResFile;
using collada::CResFileManager;

class ResFileCacheTest : public test::ResCacheFixture
{
protected:
    /// A zip archive at `path` holding `members` (name, bytes), written by the engine's writer.
    void writeZip(const std::string& path,
                  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members)
    {
        io::IWriteFile* out = m_device->getFileSystem()->createAndWriteFile((m_root + "/" + path).c_str());
        ASSERT_NE(out, nullptr);
        {
            // The writer works on `out`, so the inner scope ends its life before the file is
            // dropped.
            io::CZipWriter writer(out);
            for (const auto& member : members)
                ASSERT_TRUE(writer.addNewFile(member.first.c_str(), member.second.data(),
                                              static_cast<unsigned>(member.second.size())));
            ASSERT_TRUE(writer.close());
        }
        out->drop();
    }
};

TEST_F(ResFileCacheTest, TwoSpellingsOfAPathShareOneEntryAndMissesDependOnCreate)
{
    writeBytes("a.vdae", sceneFile("A"));
    // The file is already on disk, yet a lookup with create off reports a miss instead of opening
    // it.
    EXPECT_EQ(m_manager->get("a.vdae", false), nullptr);
    CResFile* relative = m_manager->get("a.vdae", true);
    ASSERT_NE(relative, nullptr);
    EXPECT_STREQ(relative->getPath().c_str(), (m_root + "/a.vdae").c_str());
    EXPECT_EQ(m_manager->get((m_root + "/a.vdae").c_str(), true), relative);
    // The second argument of load decides what a cached path gives: false hands back the existing
    // entry, true yields null and leaves that entry in place, so the count stays 1.
    EXPECT_EQ(m_manager->load("a.vdae", false, nullptr), relative);
    EXPECT_EQ(m_manager->load("a.vdae", true, nullptr), nullptr);
    EXPECT_EQ(m_manager->getResFileCount(), 1u);
    EXPECT_EQ(relative->getReferenceCount(), 1); // the cache's only
    EXPECT_EQ(firstNodeId(relative), "A");
}

TEST_F(ResFileCacheTest, FilesThatDoNotLoadAreNotCached)
{
    test::LogCapture log;
    EXPECT_EQ(m_manager->get("missing.vdae", true), nullptr);
    EXPECT_TRUE(logged(log, "- Error - File not found   -", ELL_ERROR));
    EXPECT_TRUE(logged(log, "missing.vdae", ELL_ERROR));

    writeBytes("bad.vdae", {'B', 'R', 'E', 'X', 0, 0, 0, 0});
    // The messages of the first failure are cleared so that the next check looks at this open
    // alone.
    log.entries.clear();
    EXPECT_EQ(m_manager->get("bad.vdae", true), nullptr);
    EXPECT_TRUE(logged(log, "Resource file [" + m_root + "/bad.vdae] could not be loaded", ELL_ERROR));

    // A well-formed archive is refused too when its members do not include the expected name;
    // after three failed opens the cache is still empty.
    writeZip("nomember.vdae", {{"other.vdae", sceneFile("Z")}});
    EXPECT_EQ(m_manager->get("nomember.vdae", true), nullptr);
    EXPECT_EQ(m_manager->getResFileCount(), 0u);
}

TEST_F(ResFileCacheTest, ZipWrappersAreReadThroughTheirMember)
{
    // The readme comes first, so the scene is found by its member name and not by its position in
    // the archive.
    writeZip("ours.vdae", {{"readme", {'x'}}, {"little_endian_not_quantized.vdae", sceneFile("Ours")}});
    const std::vector<std::uint8_t> image = sceneFile("InfoZip");
    writeBytes("izip/little_endian_not_quantized.vdae", image);
    // Packs the image uncompressed with the system's zip tool, which must be installed for this
    // test to run.
    ASSERT_EQ(
        std::system(("cd '" + m_root + "/izip' && zip -0 -q ../infozip.vdae little_endian_not_quantized.vdae")
                        .c_str()),
        0);
    // With this setting on, the plain file opened next would switch detection off, and the two
    // archives after it would be read as images and fail.
    m_manager->setStopZipDetectionAfterPlainFile(false);
    writeBytes("plain.vdae", sceneFile("Plain"));
    EXPECT_EQ(firstNodeId(m_manager->get("plain.vdae", true)), "Plain");
    EXPECT_TRUE(m_manager->getDetectZippedFiles());
    EXPECT_EQ(firstNodeId(m_manager->get("ours.vdae", true)), "Ours");
    EXPECT_EQ(firstNodeId(m_manager->get("infozip.vdae", true)), "InfoZip");
}

TEST_F(ResFileCacheTest, APlainFileTurnsZipDetectionOff)
{
    writeZip("zipped.vdae", {{"little_endian_not_quantized.vdae", sceneFile("Z")}});
    writeBytes("plain.vdae", sceneFile("P"));
    ASSERT_TRUE(m_manager->getStopZipDetectionAfterPlainFile());
    ASSERT_NE(m_manager->get("plain.vdae", true), nullptr);
    EXPECT_FALSE(m_manager->getDetectZippedFiles());
    test::LogCapture log;
    EXPECT_EQ(m_manager->get("zipped.vdae", true), nullptr); // read as an image: not one
}

TEST_F(ResFileCacheTest, RelativeOpensAreKeyedByTheFileActuallyOpened)
{
    // Two folders with two files each, plus lib.vdae at the top, make five distinct paths, the
    // count expected once all are open.
    for (const char* folder : {"one", "two"})
    {
        writeBytes(std::string(folder) + "/main.vdae", sceneFile(std::string("main-") + folder));
        writeBytes(std::string(folder) + "/lib.vdae", sceneFile(std::string("lib-") + folder));
    }
    writeBytes("lib.vdae", sceneFile("lib-top"));
    CResFile* top = m_manager->get("lib.vdae", true);
    CResFile* one = m_manager->get("one/main.vdae", true);
    CResFile* two = m_manager->get("two/main.vdae", true);
    ASSERT_TRUE(top && one && two);

    // The bare name is already cached for the top file, so a cache keyed by the name as given
    // would return `top` for both calls.
    CResFile* libTwo = m_manager->get(two, "lib.vdae", true);
    CResFile* libOne = m_manager->get(one, "lib.vdae", true);
    EXPECT_EQ(firstNodeId(libTwo), "lib-two");
    EXPECT_EQ(firstNodeId(libOne), "lib-one");
    EXPECT_STREQ(libTwo->getPath().c_str(), (m_root + "/two/lib.vdae").c_str());
    EXPECT_EQ(m_manager->get(two, "lib.vdae", false), libTwo);
    EXPECT_EQ(m_manager->get((m_root + "/two/lib.vdae").c_str(), false), libTwo);
    // The folder was mounted only for the open.
    EXPECT_EQ(m_manager->get("lib.vdae", false), top);
    EXPECT_EQ(m_manager->getResFileCount(), 5u);

    // A handle built from another handle resolves the name beside that handle's file, so it
    // reaches the entry of two/lib.vdae and not the top one.
    CColladaDatabase fromTwo(two, nullptr);
    CColladaDatabase relative(&fromTwo, "lib.vdae", nullptr);
    EXPECT_EQ(relative.getResFile(), libTwo);
}

TEST_F(ResFileCacheTest, UnloadCodesFollowWhoElseHoldsTheFile)
{
    // With auto-unload off, a file leaves through the unload calls below and not because a handle
    // went away.
    m_manager->setAutoUnload(false);
    for (const char* name : {"a.vdae", "b.vdae", "c.vdae"})
        writeBytes(name, sceneFile(name));
    EXPECT_EQ(m_manager->unload("a.vdae", false), CResFileManager::EUR_NOT_CACHED);
    {
        CColladaDatabase held("a.vdae", nullptr);
        ASSERT_NE(held.getResFile(), nullptr);
        EXPECT_EQ(m_manager->unload("a.vdae", false), CResFileManager::EUR_STILL_HELD);
        // The cache gives up its reference although `held` keeps its own, so the file's count
        // falls from 2 to 1 and the holder can go on reading.
        EXPECT_EQ(m_manager->unload(held.getRoot(), true), CResFileManager::EUR_FORCED);
        EXPECT_EQ(m_manager->getResFileCount(), 0u);
        EXPECT_STREQ(held.getVersion(), "0,0,0,777"); // still loaded for its holder
        EXPECT_EQ(held.getResFile()->getReferenceCount(), 1);
    }
    ASSERT_NE(m_manager->get("b.vdae", true), nullptr);
    EXPECT_EQ(m_manager->unload("b.vdae", false), CResFileManager::EUR_UNLOADED);
    EXPECT_EQ(m_manager->unload("b.vdae", false), CResFileManager::EUR_NOT_CACHED);

    CColladaDatabase held("a.vdae", nullptr);
    ASSERT_NE(m_manager->get("b.vdae", true), nullptr);
    ASSERT_NE(m_manager->get("c.vdae", true), nullptr);
    // Of the three cached files `held` keeps a.vdae, so two are unloaded and one stays.
    EXPECT_EQ(m_manager->unloadAll(), 2);
    EXPECT_EQ(m_manager->getResFileCount(), 1u);
    EXPECT_EQ(m_manager->get("a.vdae", false), held.getResFile());
}

TEST_F(ResFileCacheTest, AutoUnloadWhenTheLastHandleGoes)
{
    writeBytes("a.vdae", sceneFile("A"));
    ASSERT_TRUE(m_manager->getAutoUnload());
    {
        CColladaDatabase first("a.vdae", nullptr);
        ASSERT_NE(first.getResFile(), nullptr);
        EXPECT_TRUE(m_manager->getAutoUnload()); // restored after the load
        {
            CColladaDatabase copy(first);
            // One reference each for the cache, `first` and `copy`.
            EXPECT_EQ(first.getResFile()->getReferenceCount(), 3);
        }
        EXPECT_EQ(m_manager->getResFileCount(), 1u);
    }
    EXPECT_EQ(m_manager->getResFileCount(), 0u);

    // A file forced out of the cache goes with its own holders, never taking the file cached
    // under its path since.
    {
        CColladaDatabase old("a.vdae", nullptr);
        ASSERT_EQ(m_manager->unload("a.vdae", true), CResFileManager::EUR_FORCED);
        // The path is cached again while `old` keeps the evicted file alive, so two separate
        // objects now stand for a.vdae.
        CResFile* fresh = m_manager->get("a.vdae", true);
        ASSERT_NE(fresh, old.getResFile());
        {
            // `fresh` has no reference but the cache's, so an auto-unload that went by path alone
            // would evict it when this copy, or later `old`, is destroyed.
            CColladaDatabase copy(old);
        }
        EXPECT_EQ(m_manager->get("a.vdae", false), fresh);
    }
    EXPECT_EQ(m_manager->getResFileCount(), 1u);
    ASSERT_EQ(m_manager->unload("a.vdae", false), CResFileManager::EUR_UNLOADED);

    m_manager->setAutoUnload(false);
    {
        CColladaDatabase handle("a.vdae", nullptr);
    }
    EXPECT_EQ(m_manager->getResFileCount(), 1u);
}

} // namespace
