/*
 * Checks that save files are written, read and removed in the save folder alone, and that a failed
 * write leaves the old content in place. Writing goes through a neighbouring file with ".new"
 * added to its name, which is then renamed over the target. The tests watch both names on the
 * disk, and place decoys in the data folder to show that it is not touched. Reading goes through
 * an IFileSystem, while writing and removing need just the name and the folders set by the
 * fixture.
 */
#include "engine/io/SaveFile.h"

#include "DiskFixture.h"

#include <boost/intrusive_ptr.hpp>

namespace
{

using vitrel::io::readSaveFile;
using vitrel::io::removeSaveFile;
using vitrel::io::writeSaveFile;

class SaveFileTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        // The base step fills m_dataFolder and sets the shared folders, which the calls below
        // depend on.
        DiskFixture::SetUp();
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->changeWorkingDirectoryTo(m_dataFolder.c_str()));
    }
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
};

TEST_F(SaveFileTest, WritesReadsAndRemovesInTheSaveFolder)
{
    WriteFile("app/slot.dat", "decoy in the data folder");
    ASSERT_TRUE(writeSaveFile("../../../data/slot.dat", "first", 5));
    ASSERT_TRUE(writeSaveFile("../../../data/slot.dat", "second!", 7));
    EXPECT_EQ(ReadDiskFile("data/slot.dat"), "second!");
    EXPECT_EQ(ReadDiskFile("data/slot.dat.new"), "<missing>");
    EXPECT_EQ(ReadDiskFile("app/slot.dat"), "decoy in the data folder");

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(readSaveFile(m_fileSystem.get(), "../../../data/slot.dat", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second!");
    EXPECT_EQ(CurrentDirectory(), m_dataFolder);

    // A null pointer is accepted with length 0 and makes an empty file. Reading it succeeds and
    // replaces the 7 bytes still in the vector.
    ASSERT_TRUE(writeSaveFile("../../../data/empty.dat", nullptr, 0));
    ASSERT_TRUE(readSaveFile(m_fileSystem.get(), "../../../data/empty.dat", bytes));
    EXPECT_TRUE(bytes.empty());

    EXPECT_TRUE(removeSaveFile("../../../data/slot.dat"));
    EXPECT_FALSE(removeSaveFile("../../../data/slot.dat"));
    EXPECT_FALSE(readSaveFile(m_fileSystem.get(), "../../../data/slot.dat", bytes));
}

TEST_F(SaveFileTest, OnlyPlainSaveNamesAreAccepted)
{
    WriteFile("app/plain.dat", "data folder file");
    // The names fail for different reasons: no save prefix, nothing after it, a further slash,
    // "..", or a prefix that differs by one letter. Since plain.dat does exist in the data folder,
    // refusing to read or remove it cannot be due to a missing file.
    for (const char* name : {"plain.dat", "../../../data/", "../../../data/../app/plain.dat",
                             "../../../data/sub/x.dat", "../../../data/..", "../../../datax/plain.dat"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(writeSaveFile(name, "x", 1));
        EXPECT_FALSE(removeSaveFile(name));
        std::vector<unsigned char> bytes;
        EXPECT_FALSE(readSaveFile(m_fileSystem.get(), name, bytes));
    }
    EXPECT_EQ(ReadDiskFile("app/plain.dat"), "data folder file");
}

TEST_F(SaveFileTest, AFailedReplaceKeepsTheOldFileAndLeavesNoNewFile)
{
    ASSERT_TRUE(writeSaveFile("../../../data/keep.dat", "old", 3));
    // A folder in the way of the new file's name makes the write fail before anything is replaced.
    ASSERT_EQ(mkdir((m_saveFolder + "/keep.dat.new").c_str(), 0700), 0);
    EXPECT_FALSE(writeSaveFile("../../../data/keep.dat", "new", 3));
    EXPECT_EQ(ReadDiskFile("data/keep.dat"), "old");
    ASSERT_EQ(rmdir((m_saveFolder + "/keep.dat.new").c_str()), 0);

    // A folder under the target name makes the rename fail: the new file is removed again.
    ASSERT_EQ(mkdir((m_saveFolder + "/busy.dat").c_str(), 0700), 0);
    // The inner folder keeps busy.dat from being empty, so it cannot simply be removed to make way
    // for the file.
    ASSERT_EQ(mkdir((m_saveFolder + "/busy.dat/inner").c_str(), 0700), 0);
    EXPECT_FALSE(writeSaveFile("../../../data/busy.dat", "new", 3));
    EXPECT_EQ(ReadDiskFile("data/busy.dat.new"), "<missing>");

    vitrel::io::CFileSystem::setFolders(m_dataFolder.c_str(), (m_root + "/gone").c_str());
    EXPECT_FALSE(writeSaveFile("../../../data/keep.dat", "new", 3));
    EXPECT_EQ(ReadDiskFile("data/keep.dat"), "old");
}

} // namespace
