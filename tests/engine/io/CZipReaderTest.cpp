/*
 * Tests the zip reader on archives built in memory, on damaged ones, on archives made by the zip
 * program and on archives mounted in the file system. The in-memory ones are member records joined
 * end to end, which the reader lists by walking from the front. Names are then looked up through
 * keys that depend on the case and path options, and an opened entry is read back and compared.
 * Readers and files are reference counted, so a test drops what it opened, sometimes in an unusual
 * order to check who keeps whom alive.
 */
#include "tools/zip/ZipFixtures.h"
#include "DiskFixture.h"

#include "engine/io/CReadFile.h"
#include "engine/io/CWriteFile.h"
#include "engine/io/CUnZipReader.h"
#include "engine/io/CZipReader.h"
#include "engine/io/CZipWriter.h"
#include "engine/io/CMemoryWriteFile.h"

#include <boost/intrusive_ptr.hpp>

#include <fstream>
#include <sys/stat.h>

using namespace vitrel::io;
using archive_test::MemoryFile;
using archive_test::ReadAll;
using archive_test::SMember;
using archive_test::ZipMember;

namespace
{

/// A reader over an in-memory archive; the reader owns the only reference of the file.
CZipReader* ReaderOver(const std::string& bytes, bool ignoreCase, bool ignorePaths, unsigned pool = 0)
{
    IReadFile* file = MemoryFile(bytes, "mem.zip");
    CZipReader* reader = new CZipReader(file, ignoreCase, ignorePaths, pool);
    file->drop();
    return reader;
}

// A failed open gives a marker text instead of an empty string, so a missing member can be told
// from an empty one.
std::string OpenContent(CZipReader* reader, const char* name)
{
    IReadFile* file = reader->openFile(name);
    if (!file)
        return "<null>";
    std::string content = ReadAll(file);
    file->drop();
    return content;
}

TEST(CZipReaderTest, KeysFollowTheCaseAndPathRules)
{
    const std::string bytes = ZipMember({"b.txt", "bee"}) + ZipMember({"A.txt", "ay"}) +
                              ZipMember({"data/x/Y.bin", "why"}) + ZipMember({"/root.bin", "root"}) +
                              ZipMember({"folder/", ""});
    struct SCase
    {
        const char* name;
        // Expected content under (case, paths) = (off, off), (off, on), (on, off), (on, on).
        const char* expected[4];
    };
    const char* N = "<null>";
    const SCase cases[] = {
        {"A.txt", {"ay", "ay", "ay", "ay"}},
        {"A.TXT", {N, N, "ay", "ay"}},
        {"a.txt", {N, N, "ay", "ay"}},
        {"B.txt", {N, N, "bee", "bee"}},
        {"data/x/Y.bin", {"why", "why", "why", "why"}},
        {"Y.bin", {N, "why", N, "why"}},
        {"other/Y.bin", {N, "why", N, "why"}},
        {"dir\\Y.bin", {N, "why", N, "why"}},
        {"data/x/y.bin", {N, N, "why", "why"}},
        // A name whose only '/' is its first byte keeps it, in the key and in the query.
        {"/root.bin", {"root", "root", "root", "root"}},
        {"root.bin", {N, N, N, N}},
        // A stored folder has an empty key under ignore-paths, which a name ending in '/' finds.
        {"folder/", {"", "", "", ""}},
        {"x/", {N, "", N, ""}},
    };
    for (int rule = 0; rule < 4; ++rule)
    {
        // The upper bit of the rule is ignoreCase and the lower one ignorePaths, which matches the
        // column order of the table: rule 2 passes true and false.
        CZipReader* reader = ReaderOver(bytes, rule >= 2, rule % 2 == 1);
        // The folder record counts as an entry too.
        ASSERT_EQ(reader->getEntryCount(), 5u);
        for (const SCase& c : cases)
            EXPECT_EQ(OpenContent(reader, c.name), c.expected[rule]) << "rule " << rule << " name " << c.name;
        reader->drop();
    }

    CZipReader* reader = ReaderOver(ZipMember({"b.txt", "1"}) + ZipMember({"A.txt", "2"}), true, true);
    // Indexes follow the order of the keys, not of the archive: b.txt is stored first but a.txt
    // has index 0.
    EXPECT_EQ(reader->findFile("A.TXT"), 0);
    EXPECT_EQ(reader->findFile("B.txt"), 1);
    // Under ignoreCase the stored name itself is lower-cased, so the original "A.txt" can no
    // longer be read from the entry.
    EXPECT_EQ(reader->getEntry(0).storedName, "a.txt");
    reader->drop();
}

TEST(CZipReaderTest, StoredMembersAreWindowsAndDeflatedOnesMemoryFiles)
{
    const std::string hundred = archive_test::SampleText(100);
    const std::string text = archive_test::SampleText(20000, 7);
    // The data is the compressed stream, so the uncompressed size has to be set by hand from the
    // original text.
    SMember deflated{"Dir/Packed.TXT", archive_test::RawDeflate(text)};
    deflated.method = 8;
    deflated.uncompressedSize = static_cast<std::int64_t>(text.size());
    // Deflating nothing still yields a short stream, so this member has data in the archive but an
    // uncompressed size of 0.
    SMember emptyDeflated{"none.txt", archive_test::RawDeflate("")};
    emptyDeflated.method = 8;
    emptyDeflated.uncompressedSize = 0;
    SMember stored{"stored.bin", hundred};
    // The extra field lies between the name and the data. If its 11 bytes were not skipped, the
    // window would start with them and the content check below would fail.
    stored.extra = "EXTRA-FIELD";
    const std::string bytes = ZipMember(stored) + ZipMember(deflated) + ZipMember(emptyDeflated);

    CZipReader* reader = ReaderOver(bytes, true, true);
    IReadFile* window = reader->openFile("stored.bin");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getSize(), 100);
    EXPECT_EQ(window->getPos(), 0);
    EXPECT_FALSE(window->isAllInMemory());
    EXPECT_STREQ(window->getFileName(), "stored.bin");
    EXPECT_STREQ(window->getFullPath(), "mem.zip/stored.bin");
    char buffer[200];
    // The read asks for 200 bytes and is cut at the window's 100, although more members follow in
    // the archive.
    EXPECT_EQ(window->read(buffer, 200), 100);
    EXPECT_EQ(std::string(buffer, 100), hundred);
    window->drop();

    IReadFile* packed = reader->openFile("packed.txt");
    ASSERT_NE(packed, nullptr);
    EXPECT_TRUE(packed->isAllInMemory());
    EXPECT_EQ(packed->getSize(), static_cast<long>(text.size()));
    // Under ignorePaths the folder is dropped from the lookup key only; the file name keeps it, in
    // lower case.
    EXPECT_STREQ(packed->getFileName(), "dir/packed.txt");
    EXPECT_EQ(ReadAll(packed), text);
    packed->drop();
    EXPECT_EQ(OpenContent(reader, "none.txt"), "");

    // The option is added to those already set. It takes the archive name off the full path, which
    // was "mem.zip/stored.bin" before.
    reader->setOptions(reader->getOptions() | CZipReader::OPTION_KEY_AS_FULL_PATH);
    window = reader->openFile("stored.bin");
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->getFullPath(), "stored.bin");
    window->drop();

    // Entry files outlive the reader.
    window = reader->openFile("stored.bin");
    reader->drop();
    EXPECT_EQ(ReadAll(window), hundred);
    window->drop();
}

// Two kinds of damage are told apart by the entry count. A member whose sizes or header run past
// the archive ends the walk and is not listed, so just the good member before it remains. A member
// with a sound header but bad content or an impossible uncompressed size is listed, and fails when
// it is opened.
TEST(CZipReaderTest, DamagedArchivesFailCleanly)
{
    const std::string good = ZipMember({"good.txt", "fine"});
    const std::string text = archive_test::SampleText(3000);
    const std::string deflatedText = archive_test::RawDeflate(text);
    // Builds a deflated member whose stated size can differ from what the stream really yields.
    auto deflated = [&](std::string data, std::int64_t size)
    {
        SMember m{"bad.bin", std::move(data), 8};
        m.uncompressedSize = size;
        return ZipMember(m);
    };
    std::string corrupt = deflatedText;
    // XOR with a nonzero value is certain to change every byte it touches, here one in seven
    // starting with the first.
    for (std::size_t i = 0; i < corrupt.size(); i += 7)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);

    struct SCase
    {
        const char* what;
        std::string bytes;
        std::size_t entries; // members listed by the walk
        const char* open;    // content of "bad.bin", or "<null>"
    };
    SMember looping{"bad.bin", "data"};
    // One more than the largest signed 32-bit value, so it turns negative if it is held in one.
    looping.compressedSize = 0x80000000LL;
    SMember wrapping{"bad.bin", "data"};
    wrapping.compressedSize = 0xFFFFFFE2LL; // -30 as a signed value: back onto its own header
    // The walk steps over this member instead of stopping, so the good one behind it is still
    // listed and the count is 1.
    SMember longName{std::string(1024, 'n'), "skipped"};
    SMember nameRunsOut{"bad.bin", ""};
    // The header claims 60000 name bytes while the archive ends after seven.
    nameRunsOut.nameLength = 60000;
    SMember method12{"bad.bin", "data", 12};
    SMember storedHuge{"bad.bin", "data"};
    storedHuge.uncompressedSize = 0x8C000000LL; // 2.3 GiB from a 40-byte member
    // Four bytes of data with a stated size of 5. At the end of the archive this fails by one
    // byte; with a single "0" appended the same member opens and reads "data0".
    SMember storedOneTooMany{"bad.bin", "data"};
    storedOneTooMany.uncompressedSize = 5;

    const SCase cases[] = {
        {"looping compressed size", good + ZipMember(looping) + good, 1, "<null>"},
        {"compressed size pointing backwards", good + ZipMember(wrapping), 1, "<null>"},
        {"truncated header", good + ZipMember({"bad.bin", "x"}).substr(0, 20), 1, "<null>"},
        {"data cut short", good + ZipMember({"bad.bin", "0123456789"}).substr(0, 40), 1, "<null>"},
        {"name past the end", good + ZipMember(nameRunsOut), 1, "<null>"},
        {"name too long for the buffer", ZipMember(longName) + good, 1, "<null>"},
        {"wrong signature", "PK\x05\x06" + good, 0, "<null>"},
        {"unsupported method", good + ZipMember(method12), 2, "<null>"},
        {"corrupt deflate stream", good + deflated(corrupt, 3000), 2, "<null>"},
        {"deflate stream cut short", good + deflated(deflatedText.substr(0, deflatedText.size() / 2), 3000),
         2, "<null>"},
        {"stated size larger than the stream", good + deflated(deflatedText, 3001), 2, "<null>"},
        {"stated size smaller than the stream", good + deflated(deflatedText, 2999), 2, "<null>"},
        {"impossible stated size", good + deflated(deflatedText, 0x7FFFFFFF), 2, "<null>"},
        {"huge stated size", good + deflated(deflatedText, 0xFFFFFFF0LL), 2, "<null>"},
        {"stored size far past the archive", good + ZipMember(storedHuge), 2, "<null>"},
        {"stored size one past the archive", good + ZipMember(storedOneTooMany), 2, "<null>"},
        // A stored window may reach into the following members: only the archive's end bounds it.
        {"stored size reaching the archive's end", good + ZipMember(storedOneTooMany) + "0", 2, "data0"},
        {"sound deflated member", good + deflated(deflatedText, 3000), 2, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CZipReader* reader = ReaderOver(c.bytes, true, true);
        EXPECT_EQ(reader->getEntryCount(), c.entries);
        // A null in the open field stands for the whole sample text, as in the last case.
        EXPECT_EQ(OpenContent(reader, "bad.bin"), c.open ? c.open : text);
        // Wherever anything was listed, the good member must still open, so damage to one member
        // does not spoil its neighbour.
        if (c.entries > 0)
        {
            EXPECT_EQ(OpenContent(reader, "good.txt"), "fine");
        }
        reader->drop();
    }
}

TEST(CZipReaderTest, IsValidLooksAtTheSignatureAndKeepsThePosition)
{
    // A three-byte file is too short for the signature, and PK 01 02 starts a directory record,
    // not a member.
    const std::pair<std::string, bool> cases[] = {
        {ZipMember({"a", "b"}), true}, {"PK\x03", false}, {"", false}, {"PK\x01\x02rest", false}};
    for (const auto& c : cases)
    {
        IReadFile* file = MemoryFile(c.first);
        // Starting from the middle shows that the check looks at the front of the file whatever
        // the position, and that it then restores it: the three-byte file is at 1 before and
        // after.
        file->seek(static_cast<long>(c.first.size() / 2), false);
        const long before = file->getPos();
        EXPECT_EQ(CZipReader::isValid(file), c.second);
        EXPECT_EQ(file->getPos(), before);
        file->drop();
    }
}

TEST(CZipReaderTest, PooledMembersShareAndReuseHandles)
{
    std::string bytes;
    const char* names[] = {"a", "b", "c", "d"};
    for (const char* name : names)
        bytes += ZipMember({name, std::string(50, name[0])});
    CZipReader* reader = ReaderOver(bytes, true, true, 3);
    IReadFile* a = reader->openFile("a");
    IReadFile* b = reader->openFile("b");
    IReadFile* c = reader->openFile("c");
    ASSERT_TRUE(a && b && c);
    // Three open entries need three handles. The reader's own handle serves one of them, so the
    // pool holds two.
    EXPECT_EQ(reader->getPoolSize(), 2u);
    // Interleaved reads through the handles still give each member its own bytes.
    char x[10];
    EXPECT_EQ(a->read(x, 10), 10);
    EXPECT_EQ(std::string(x, 10), std::string(10, 'a'));
    EXPECT_EQ(ReadAll(c), std::string(50, 'c'));
    // Ten bytes of a were read before c was read to its end, so exactly the other 40 must follow:
    // each entry keeps its own position.
    EXPECT_EQ(ReadAll(a), std::string(40, 'a'));
    c->drop();
    b->drop();
    a->drop();
    EXPECT_EQ(reader->releaseUnusedPoolHandles(), 0);

    a = reader->openFile("a");
    b = reader->openFile("b");
    c = reader->openFile("c");
    EXPECT_EQ(reader->getPoolSize(), 2u);
    // Released out of order, then the spare handles given back while entries are open.
    a->drop();
    // With b and c still open, one pool handle is in use next to the reader's own, so just the
    // spare one goes. The result equals the pool size that is left.
    EXPECT_EQ(reader->releaseUnusedPoolHandles(), 1);
    EXPECT_EQ(reader->getPoolSize(), 1u);
    c->drop();
    // Opened after c was released, so a handle that has served another member is used again while
    // b is still open and unread.
    IReadFile* d = reader->openFile("d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ReadAll(b), std::string(50, 'b'));
    EXPECT_EQ(ReadAll(d), std::string(50, 'd'));
    reader->drop();
    // The pooled files keep their reader alive.
    b->seek(0, false);
    EXPECT_EQ(ReadAll(b), std::string(50, 'b'));
    b->drop();
    d->drop();
}

class CZipReaderDiskTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        m_fs.reset(new CFileSystem());
        // Relative names in these tests start from this folder, which is "app" below m_root: the
        // shell writes app/s.zip and the test opens s.zip.
        ASSERT_TRUE(m_fs->changeWorkingDirectoryTo(m_dataFolder.c_str()));
    }

    boost::intrusive_ptr<CFileSystem> m_fs;
};

TEST_F(CZipReaderDiskTest, ReadsArchivesMadeByInfoZip)
{
    ASSERT_EQ(mkdir((m_root + "/src").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((m_root + "/src/Sub").c_str(), 0700), 0);
    // The set covers a tiny file, a long text that compresses well, an empty file and one that is
    // already compressed and hardly shrinks again.
    const std::pair<std::string, std::string> files[] = {
        {"src/small.txt", "hello"},
        {"src/Sub/Text.txt", archive_test::SampleText(100000, 3)},
        {"src/empty.bin", ""},
        {"src/Sub/noise.bin", archive_test::RawDeflate(archive_test::SampleText(9000, 5), 1)},
    };
    for (const auto& file : files)
        WriteFile(file.first, file.second);

    struct SCase
    {
        const char* archive;
        const char* command;
        bool deflated;
    };
    // Here -0 stores without compression and -9 compresses hardest, -D leaves out folder entries
    // and -X the extra file attributes. The last command writes to a pipe, where zip cannot go
    // back to fill in the sizes in a local header, so the reader has to get them another way.
    const SCase cases[] = {
        {"s.zip", "zip -q -r -0 app/s.zip src", false},
        {"d.zip", "zip -q -r -9 app/d.zip src", true},
        {"dx.zip", "zip -q -r -D -X app/dx.zip src", true},
        {"dd.zip", "zip -q -r - src | cat > app/dd.zip", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.archive);
        ASSERT_EQ(std::system(("cd '" + m_root + "' && " + c.command).c_str()), 0);
        IReadFile* archive = createReadFile(c.archive);
        ASSERT_NE(archive, nullptr);
        CZipReader* reader = new CZipReader(archive, false, false, 0);
        archive->drop();
        for (const auto& file : files)
        {
            SCOPED_TRACE(file.first);
            IReadFile* entry = reader->openFile(file.first.c_str());
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->getSize(), static_cast<long>(file.second.size()));
            EXPECT_EQ(ReadAll(entry), file.second);
            entry->drop();
        }
        // Just the long text is checked for method 8, because zip may store a small, empty or
        // incompressible file even when asked to compress.
        if (c.deflated)
        {
            const int index = reader->findFile("src/Sub/Text.txt");
            ASSERT_GE(index, 0);
            EXPECT_EQ(reader->getEntry(static_cast<std::size_t>(index)).header.compressionMethod, 8);
        }
        reader->drop();
    }
}

TEST_F(CZipReaderDiskTest, TheFileSystemMountsZipNestedZipPakAndFolderArchives)
{
    // The writer's scope has to end before the buffer is used below, since destroying the writer
    // is what completes the inner archive.
    CMemoryWriteFile inner;
    {
        CZipWriter writer(&inner);
        writer.addNewFile("house.vdae", "geometry", 8);
    }
    IWriteFile* out = createWriteFile("maps.zip", false);
    ASSERT_NE(out, nullptr);
    {
        CZipWriter writer(out);
        writer.addNewFile("town.zip", inner.getBuffer(), inner.getBufferSize());
        writer.addNewFile("Textures/Wall.png", "wall", 4);
        writer.addNewFile("plain.txt", "not a zip", 9);
    }
    out->drop();
    ASSERT_TRUE(m_fs->addZipFileArchive("maps.zip", true, true));

    // Ignoring case and paths makes this name match Textures/Wall.png. The full path of an entry
    // in a mounted archive is its key, without "maps.zip/" in front.
    IReadFile* wall = m_fs->createAndOpenFile("other/WALL.PNG");
    ASSERT_NE(wall, nullptr);
    EXPECT_STREQ(wall->getFullPath(), "wall.png");
    EXPECT_EQ(ReadAll(wall), "wall");
    wall->drop();
    EXPECT_TRUE(m_fs->existFile("wall.png"));

    // The path names a mounted archive, then a zip stored inside it, then a member of that inner
    // zip.
    IReadFile* house = m_fs->createAndOpenFile("maps.zip/town.zip/house.vdae");
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(ReadAll(house), "geometry");
    house->drop();
    // The member plain.txt exists but is no archive, and in the next line the inner archive is
    // sound but lacks the member; both end in null.
    EXPECT_EQ(m_fs->createAndOpenFile("maps.zip/plain.txt/house.vdae"), nullptr);
    EXPECT_EQ(m_fs->createAndOpenFile("maps.zip/town.zip/missing"), nullptr);
    // Nested paths work for opening but not for existFile, so a false result there does not mean
    // that the open would fail.
    EXPECT_FALSE(m_fs->existFile("maps.zip/town.zip/house.vdae"));

    // A file that is not a zip archive still mounts and serves nothing.
    WriteFile("app/notzip.zip", "plain text");
    EXPECT_TRUE(m_fs->addZipFileArchive("notzip.zip"));
    EXPECT_TRUE(m_fs->removeFileArchive("notzip.zip"));
    EXPECT_TRUE(m_fs->removeFileArchive("maps.zip"));
    // The name was served by the archive alone, so it is gone once maps.zip is removed.
    EXPECT_FALSE(m_fs->existFile("wall.png"));
}

TEST_F(CZipReaderDiskTest, PooledArchiveKeepsItsNameForRemoval)
{
    IWriteFile* out = createWriteFile("p.zip", false);
    ASSERT_NE(out, nullptr);
    {
        CZipWriter writer(out);
        writer.addNewFile("a", "AAAA", 4);
        writer.addNewFile("b", "BBBB", 4);
    }
    out->drop();
    ASSERT_TRUE(m_fs->addZipFileArchive("p.zip", true, true, 2));
    IReadFile* a = m_fs->createAndOpenFile("a");
    IReadFile* b = m_fs->createAndOpenFile("b");
    ASSERT_TRUE(a && b);
    // Releasing the first opened swaps the reader's own handle with a pooled clone.
    a->drop();
    EXPECT_EQ(ReadAll(b), "BBBB");
    b->drop();
    // This call and the removal below find the archive by name, so after the swap the reader must
    // still answer to "p.zip".
    EXPECT_EQ(m_fs->releaseUnusedPoolHandles("p.zip"), 0);
    EXPECT_TRUE(m_fs->removeFileArchive("p.zip"));
}

TEST_F(CZipReaderDiskTest, FolderReaderOpensBelowItsFolder)
{
    ASSERT_EQ(mkdir((m_dataFolder + "/dir").c_str(), 0700), 0);
    WriteFile("app/dir/name.txt", "in the folder");
    CUnZipReader* reader = new CUnZipReader(m_fs.get(), "dir", true, true);
    // The reader adds the closing slash to the folder name it was given.
    EXPECT_STREQ(reader->getArchiveName(), "dir/");
    IReadFile* file = reader->openFile("name.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->getFileName(), "name.txt");
    EXPECT_STREQ(file->getFullPath(), "dir/name.txt");
    EXPECT_EQ(ReadAll(file), "in the folder");
    file->drop();
    // A hit gives 1 although the folder holds a single file, so this is not a position counted
    // from 0 as in the zip reader; a miss is -1.
    EXPECT_EQ(reader->findFile("name.txt"), 1);
    EXPECT_EQ(reader->findFile("missing.txt"), -1);
    EXPECT_EQ(reader->openFile("missing.txt"), nullptr);
    reader->drop();

    ASSERT_TRUE(m_fs->addFolderFileArchive("dir"));
    EXPECT_TRUE(m_fs->existFile("name.txt"));
    // Mounted as "dir" but removed as "dir/", because the archive name carries the slash.
    EXPECT_TRUE(m_fs->removeFileArchive("dir/"));
}

} // namespace
