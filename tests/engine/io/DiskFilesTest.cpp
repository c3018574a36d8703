#include "DiskFixture.h"

#include "engine/io/CReadFile.h"
#include "engine/io/CWriteFile.h"

#include <cstring>

using namespace vitrel::io;

namespace
{

/// Stores `plain` the way a file found through the file-name map is stored: (offset + 1) added to
/// each of the first four bytes.
std::string Scramble(std::string plain)
{
    // The sum wraps at 256 when cast back to char: the bytes 01 FF 10 80 become 02 01 13 84.
    for (std::size_t i = 0; i < plain.size() && i < 4; ++i)
        plain[i] = static_cast<char>(static_cast<unsigned char>(plain[i]) + i + 1);
    return plain;
}

// Starts at the file's current position and stops at the first read that returns 0 or less. The
// piece must not exceed 64, the size of the buffer.
std::string ReadAll(IReadFile* file, unsigned int piece)
{
    std::string out;
    char buffer[64];
    int n;
    while ((n = file->read(buffer, piece)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

class DiskFilesTest : public DiskFixture
{
protected:
    // The base step comes first because it creates the data folder and fills m_dataFolder, which
    // the directory change then uses.
    void SetUp() override
    {
        DiskFixture::SetUp();
        ASSERT_TRUE(m_fileSystem.changeWorkingDirectoryTo(m_dataFolder.c_str()));
    }
    CFileSystem m_fileSystem;
};

TEST_F(DiskFilesTest, MissingFilesGiveNull)
{
    EXPECT_EQ(createReadFile("missing.bin"), nullptr);
    EXPECT_EQ(createReadFile(""), nullptr);
    EXPECT_EQ(createWriteFile("no/such/folder/x.bin", false), nullptr);
}

TEST_F(DiskFilesTest, WriteTruncatesOrAppends)
{
    WriteFile("app/out.bin", std::string(50, 'a'));
    IWriteFile* append = createWriteFile("out.bin", true);
    ASSERT_NE(append, nullptr);
    // The write position stands at the start after the open; the bytes still go to the end.
    EXPECT_EQ(append->getPos(), 0);
    EXPECT_EQ(append->write("0123456789", 10), 10);
    append->drop();
    EXPECT_EQ(ReadDiskFile("app/out.bin"), std::string(50, 'a') + "0123456789");

    // Opening without append discards the 60 bytes left by the first half, so the file ends up 10
    // bytes long instead of keeping a 50-byte tail.
    IWriteFile* truncate = createWriteFile("out.bin", false);
    ASSERT_NE(truncate, nullptr);
    EXPECT_EQ(truncate->write("0123456789", 10), 10);
    EXPECT_EQ(truncate->getPos(), 10);
    EXPECT_STREQ(truncate->getFileName(), "out.bin");
    EXPECT_STREQ(truncate->getFullPath(), "out.bin");
    truncate->drop();
    EXPECT_EQ(ReadDiskFile("app/out.bin"), "0123456789");
}

TEST_F(DiskFilesTest, ReadSeekAndIndependentClones)
{
    // Each byte holds its own offset, so a byte read back tells where the read happened: position
    // 100 yields 100.
    std::string content(200, 0);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i);
    WriteFile("app/data.bin", content);
    IReadFile* file = createReadFile("data.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getSize(), 200);
    ASSERT_TRUE(file->seek(100, false));
    IReadFile* kept = file->clone(true);
    IReadFile* fresh = file->clone(false);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(kept->getPos(), 100);
    EXPECT_EQ(fresh->getPos(), 0);
    char b = 0;
    EXPECT_EQ(kept->read(&b, 1), 1);
    EXPECT_EQ(b, 100);
    // The read through the clone moved the clone alone. The relative seek below therefore starts
    // from 100 and lands on 50.
    EXPECT_EQ(file->getPos(), 100);
    EXPECT_TRUE(file->seek(-50, true));
    EXPECT_EQ(file->getPos(), 50);

    // A disk file accepts the request and returns true, yet the flag stays false because the
    // callback is not run during the call. The memory file differs: its callback has run by the
    // time readAsync returns.
    bool called = false;
    EXPECT_TRUE(file->readAsync(
        &b, 1, [](int, int, IReadFile*, void* flag) { *static_cast<bool*>(flag) = true; }, &called));
    EXPECT_FALSE(called);
    kept->drop();
    fresh->drop();

    // Once the file is gone from the disk a clone still comes back, but without data.
    ASSERT_EQ(std::remove((m_dataFolder + "/data.bin").c_str()), 0);
    IReadFile* orphan = file->clone(true);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->getSize(), 0);
    EXPECT_EQ(orphan->getPos(), 0);
    EXPECT_EQ(orphan->read(&b, 1), 0);
    EXPECT_FALSE(orphan->seek(0, false));
    orphan->drop();
    file->drop();
}

TEST_F(DiskFilesTest, ScrambledFilesReadTheSameInAnyPieces)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and
    // "abcdef" would otherwise be read as part of \x80.
    const std::string plain = "\x01\xFF\x10\x80"
                              "abcdef";
    WriteFile("app/stored.bin", Scramble(plain));
    WriteFile("app/short.bin", "xyz");
    CFileSystem::ObfuscationMap["logical.bin"] = "stored.bin";
    CFileSystem::ObfuscationMap["short-logical.bin"] = "short.bin";

    // The piece sizes move the read borders across the four scrambled bytes. With 3, the second
    // read covers offsets 3 to 5, so one byte must be decoded and two left as they are; with 10
    // one read takes the whole file.
    for (unsigned piece : {1u, 2u, 3u, 10u})
    {
        SCOPED_TRACE(piece);
        IReadFile* file = createReadFile("logical.bin");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAll(file, piece), plain);
        file->drop();
    }

    // A leading "./" still finds the map entry. The file keeps the name as asked, while the full
    // path shows the stored name.
    IReadFile* file = createReadFile("./logical.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->getFileName(), "./logical.bin");
    EXPECT_STREQ(file->getFullPath(), "stored.bin");
    char out[4];
    // Decoding depends on the file offset, not on the place in the read: offsets 2 and 3 lose 3
    // and 4, and offsets 4 and 5 come back unchanged.
    ASSERT_TRUE(file->seek(2, false));
    ASSERT_EQ(file->read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), plain.substr(2, 4));
    ASSERT_TRUE(file->seek(4, false));
    ASSERT_EQ(file->read(out, 2), 2);
    EXPECT_EQ(std::string(out, 2), "ab");
    IReadFile* clone = file->clone(false);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(ReadAll(clone, 3), plain);
    clone->drop();
    file->drop();

    // A mapped file shorter than four bytes is never scrambled.
    IReadFile* shortFile = createReadFile("short-logical.bin");
    ASSERT_NE(shortFile, nullptr);
    EXPECT_EQ(ReadAll(shortFile, 8), "xyz");
    shortFile->drop();
}

TEST_F(DiskFilesTest, SaveNamesOpenInTheSaveFolder)
{
    WriteFile("data/save.dat", "saved");
    // The decoy has the same base name in the data folder, so the content read shows which folder
    // was used.
    WriteFile("app/save.dat", "decoy");
    IReadFile* file = createReadFile("../../../data/save.dat");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CurrentDirectory(), m_dataFolder);
    EXPECT_STREQ(file->getFileName(), "../../../data/save.dat");

    // A clone reopens the save file, not the data folder's file of the same name.
    IReadFile* clone = file->clone(false);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(ReadAll(clone, 16), "saved");
    EXPECT_EQ(ReadAll(file, 16), "saved");
    clone->drop();
    file->drop();
    EXPECT_EQ(CurrentDirectory(), m_dataFolder);

    // A failed open must also leave the process in the data folder, or later relative names would
    // resolve elsewhere.
    EXPECT_EQ(createReadFile("../../../data/missing.dat"), nullptr);
    EXPECT_EQ(CurrentDirectory(), m_dataFolder);

    IWriteFile* out = createWriteFile("../../../data/new.dat", false);
    ASSERT_NE(out, nullptr);
    out->write("n", 1);
    out->drop();
    EXPECT_EQ(ReadDiskFile("data/new.dat"), "n");
    EXPECT_EQ(ReadDiskFile("app/new.dat"), "<missing>");
}

TEST_F(DiskFilesTest, OnlyTheExactSavePrefixIsRedirectedAndShortParentNamesAreNoFiles)
{
    // Two different contents under one base name show which file an accepted name reached. A null
    // expectation means the open must fail.
    WriteFile("near.txt", "beside the data folder");
    WriteFile("data/near.txt", "save folder");
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        // Shorter than "../../../data/" (14 characters): no file, although one lies there.
        {"../near.txt", nullptr},
        {"../data/near.txt", "save folder"}, // plain relative path from the data folder
        {"../../../data/near.txt", "save folder"},
        {"../../../datax/near.txt", nullptr},
        {"../x", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IReadFile* file = createReadFile(c.name);
        if (!c.expected)
        {
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAll(file, 64), c.expected);
        file->drop();
        EXPECT_EQ(CurrentDirectory(), m_dataFolder);
    }
}

TEST_F(DiskFilesTest, SaveNameFailsWhenTheSaveFolderIsUnreachable)
{
    WriteFile("app/save.dat", "decoy");
    // The save folder now points to a path that does not exist. The open must fail rather than
    // fall back to the decoy in the working directory.
    CFileSystem::setFolders(m_dataFolder.c_str(), (m_root + "/gone").c_str());
    EXPECT_EQ(createReadFile("../../../data/save.dat"), nullptr);
    EXPECT_EQ(CurrentDirectory(), m_dataFolder);
}

} // namespace
