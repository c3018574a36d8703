/*
 * Tests the zip writer against byte layouts worked out by hand, and by reading its archives back
 * with CZipReader and the unzip program. An archive is the local records in the order they were
 * added, then one directory record per member, then a 22-byte end record. Closing or destroying
 * the writer adds the last two parts, so a test ends the writer's scope before it looks at the
 * bytes. Two targets that refuse data show how write failures are reported.
 */
#include "tools/zip/ZipFixtures.h"
#include "DiskFixture.h"

#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CWriteFile.h"
#include "engine/io/CZipReader.h"
#include "engine/io/CZipWriter.h"

#include <zlib.h>

using namespace vitrel::io;

namespace
{

std::string Bytes(const CMemoryWriteFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.getBuffer()), file.getBufferSize());
}

// Reads two bytes, low byte first, so 50 4B gives 0x4B50. The range is not checked; the caller has
// to stay inside the string.
std::uint32_t At16(const std::string& bytes, std::size_t at)
{
    // The casts keep a byte above 0x7F from being sign-extended into the upper bits.
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t At32(const std::string& bytes, std::size_t at)
{
    return At16(bytes, at) | (At16(bytes, at + 2) << 16);
}

/// Takes `limit` bytes in all, then refuses.
class CShortWriteFile : public IWriteFile
{
public:
    explicit CShortWriteFile(unsigned int limit) : m_limit(limit) {}
    int write(const void* data, unsigned int count) override
    {
        ++writes;
        // With a limit of 31, a 30-byte header is taken whole, the five-byte name after it gets
        // one byte, and later writes get 0.
        const unsigned int n = count < m_limit ? count : m_limit;
        m_limit -= n;
        written += n;
        return static_cast<int>(n);
    }
    void flush() override { ++flushes; }
    // The writer manages without seeking: the last test closes with success over this class.
    bool seek(long, bool) override { return false; }
    long getPos() const override { return static_cast<long>(written); }
    const char* getFileName() const override { return "short"; }
    const char* getFullPath() const override { return "short"; }

    unsigned int written = 0;
    int writes = 0;
    int flushes = 0;

private:
    unsigned int m_limit;
};

TEST(CZipWriterTest, WritesExactLayouts)
{
    {
        CMemoryWriteFile out;
        {
            CZipWriter writer(&out);
        }
        const std::string bytes = Bytes(out);
        // Without members there is just the end record: a four-byte signature and 18 bytes of
        // zeros.
        ASSERT_EQ(bytes.size(), 22u);
        EXPECT_EQ(At32(bytes, 0), 0x06054B50u);
        for (std::size_t at = 4; at < 22; at += 2)
            EXPECT_EQ(At16(bytes, at), 0u) << at;
    }

    CMemoryWriteFile out;
    {
        CZipWriter writer(&out);
        EXPECT_TRUE(writer.addNewFile("a", "xyz", 3));
    }
    const std::string bytes = Bytes(out);
    // 34 bytes for the local record, 47 for the directory and 22 for the end record.
    ASSERT_EQ(bytes.size(), 103u);
    const std::uint32_t crc =
        static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>("xyz"), 3));
    // Local header, name and data take 34 bytes.
    const std::uint32_t local[] = {0x04034B50u, 10, 0, 0, 0, 0, crc, 3, 3, 1, 0};
    // The widths add up to 30, which is where the name starts. Both size fields are 3 because the
    // data is stored uncompressed.
    const int localWidths[] = {4, 2, 2, 2, 2, 2, 4, 4, 4, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(localWidths[i] == 4 ? At32(bytes, at) : At16(bytes, at), local[i]) << "local field " << i;
        at += static_cast<std::size_t>(localWidths[i]);
    }
    EXPECT_EQ(bytes.substr(30, 4), "axyz");
    // The directory record and name start at 34 and take 47 bytes.
    const std::uint32_t central[] = {0x02014B50u, 10, 10, 0, 0, 0, 0, crc, 3, 3, 1, 0, 0, 0, 0, 0, 0};
    // These add up to 46, so the name of the directory record is at 34 + 46 = 80. The last field
    // is the offset of the local header, 0 for the first member.
    const int centralWidths[] = {4, 2, 2, 2, 2, 2, 2, 4, 4, 4, 2, 2, 2, 2, 2, 4, 4};
    at = 34;
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ(centralWidths[i] == 4 ? At32(bytes, at) : At16(bytes, at), central[i])
            << "central field " << i;
        at += static_cast<std::size_t>(centralWidths[i]);
    }
    EXPECT_EQ(bytes[80], 'a');
    // The end record at 81: count 1, directory size 47, directory offset 34.
    EXPECT_EQ(At32(bytes, 81), 0x06054B50u);
    // The end record holds the member count twice, for this disk and for the whole archive.
    EXPECT_EQ(At16(bytes, 89), 1u);
    EXPECT_EQ(At16(bytes, 91), 1u);
    EXPECT_EQ(At32(bytes, 93), 47u);
    EXPECT_EQ(At32(bytes, 97), 34u);
    EXPECT_EQ(At16(bytes, 101), 0u);
}

TEST(CZipWriterTest, MembersReadBackThroughTheReader)
{
    CMemoryWriteFile out;
    const std::string big = archive_test::SampleText(5000);
    {
        CZipWriter writer(&out);
        EXPECT_TRUE(writer.addNewFile("first.bin", "12345", 5));
        // Null data is accepted when the size is 0.
        EXPECT_TRUE(writer.addNewFile("empty", nullptr, 0));
        EXPECT_TRUE(writer.addNewFile("dir/Big.txt", big.data(), static_cast<unsigned>(big.size())));
    }
    const std::string bytes = Bytes(out);
    // The second member's directory record points past the first member: 30 + 9 + 5.
    const std::size_t directory = At32(bytes, bytes.size() - 6);
    // The directory offset is read six bytes before the end, as it sits at byte 16 of the 22-byte
    // end record. Byte 42 of a directory record holds the local header offset, and the second
    // record follows after 46 bytes and the nine letters of "first.bin".
    EXPECT_EQ(At32(bytes, directory + 42), 0u);
    EXPECT_EQ(At32(bytes, directory + 46 + 9 + 42), 44u);
    // An empty member has CRC 0 and sizes 0 but keeps its name.
    EXPECT_EQ(At32(bytes, 44 + 14), 0u);
    EXPECT_EQ(At32(bytes, 44 + 18), 0u);
    EXPECT_EQ(bytes.substr(44 + 30, 5), "empty");

    IReadFile* archive = archive_test::MemoryFile(bytes);
    CZipReader* reader = new CZipReader(archive, false, false, 0);
    archive->drop();
    ASSERT_EQ(reader->getEntryCount(), 3u);
    const std::pair<const char*, std::string> members[] = {
        {"first.bin", "12345"}, {"empty", ""}, {"dir/Big.txt", big}};
    for (const auto& member : members)
    {
        IReadFile* file = reader->openFile(member.first);
        ASSERT_NE(file, nullptr) << member.first;
        // The reader serves stored members as windows on the archive, so this shows that even the
        // 5000-byte text was written uncompressed.
        EXPECT_FALSE(file->isAllInMemory());
        EXPECT_EQ(file->getSize(), static_cast<long>(member.second.size()));
        EXPECT_EQ(archive_test::ReadAll(file), member.second);
        file->drop();
    }
    reader->drop();
}

class CZipWriterDiskTest : public DiskFixture
{
};

TEST_F(CZipWriterDiskTest, InfoZipAcceptsTheArchive)
{
    const std::string path = m_root + "/w.zip";
    {
        CFileSystem fs; // the disk open needs a working directory
        // The object is on the stack and must not be deleted by its reference count, so one
        // reference is taken and never dropped.
        fs.grab();
        ASSERT_TRUE(fs.changeWorkingDirectoryTo(m_root.c_str()));
        IWriteFile* out = createWriteFile(path.c_str(), false);
        ASSERT_NE(out, nullptr);
        {
            CZipWriter writer(out);
            const std::string big = archive_test::SampleText(70000);
            EXPECT_TRUE(writer.addNewFile("a.txt", "alpha", 5));
            EXPECT_TRUE(writer.addNewFile("sub/b.bin", big.data(), static_cast<unsigned>(big.size())));
            EXPECT_TRUE(writer.addNewFile("empty", "", 0));
            EXPECT_TRUE(writer.close());
        }
        out->drop();
    }
    // The first command makes unzip test every member against its checksum; the second extracts
    // the archive and compares the text of one file.
    EXPECT_EQ(std::system(("unzip -tq '" + path + "' >/dev/null").c_str()), 0);
    EXPECT_EQ(std::system(
                  ("cd '" + m_root + "' && unzip -q w.zip -d x && test \"$(cat x/a.txt)\" = alpha").c_str()),
              0);
}

/// Refuses the write numbered `refused` (counting from 1) and takes every other one whole.
class CRefuseOneWriteFile : public CMemoryWriteFile
{
public:
    explicit CRefuseOneWriteFile(int refused) : m_refused(refused) {}
    int write(const void* data, unsigned int count) override
    {
        // The refused call is counted as well, so exactly one write is lost and the later ones go
        // through.
        return ++m_writes == m_refused ? 0 : CMemoryWriteFile::write(data, count);
    }

private:
    int m_refused;
    int m_writes = 0;
};

// The target's write results do not stop the writer: every record is still written and the target
// flushed; only the results report the failure.
TEST(CZipWriterTest, AShortWriteStillWritesEveryRecordAndIsReported)
{
    // Two members "a.txt" and "b.txt" of 5 bytes: 2 × (30 + 5 + 5) local bytes, 2 × (46 + 5)
    // directory bytes and the 22-byte end record, 204 bytes in 11 writes (3 per member, 2 per
    // directory record, 1 end record).
    for (unsigned int limit : {0u, 10u, 31u, 36u, 60u, 203u})
    {
        SCOPED_TRACE(limit);
        CShortWriteFile out(limit);
        {
            CZipWriter writer(&out);
            const bool first = writer.addNewFile("a.txt", "alpha", 5);
            const bool second = writer.addNewFile("b.txt", "bravo", 5);
            // The members take the first 80 bytes.
            EXPECT_EQ(first && second, limit >= 80);
            // Of the limits above, 203 alone gets past the members. There both adds succeed and
            // the end record comes out one byte short, so the failure first shows here.
            EXPECT_FALSE(writer.close());
            EXPECT_TRUE(writer.hasFailed());
        }
        EXPECT_EQ(out.written, limit);
        // The count includes calls made after the target was full. Both close and the destructor
        // run, yet there is a single flush, so the archive is finished once.
        EXPECT_EQ(out.writes, 11);
        EXPECT_EQ(out.flushes, 1);
    }

    // The first member's data (the third write) is refused: every other byte lands where a whole
    // archive has it.
    CMemoryWriteFile whole;
    {
        CZipWriter writer(&whole);
        writer.addNewFile("a.txt", "alpha", 5);
        writer.addNewFile("b.txt", "bravo", 5);
    }
    const std::string expected = Bytes(whole);
    ASSERT_EQ(expected.size(), 204u);
    CRefuseOneWriteFile damaged(3);
    {
        CZipWriter writer(&damaged);
        EXPECT_FALSE(writer.addNewFile("a.txt", "alpha", 5));
        // The bytes of this member are all taken, but an earlier failure stays set and makes later
        // calls report false too.
        EXPECT_FALSE(writer.addNewFile("b.txt", "bravo", 5));
        EXPECT_FALSE(writer.close());
    }
    // The header and name take 35 bytes, and the five bytes of "alpha" after them are missing. The
    // directory matches that of a whole archive, so refused bytes still count in its offsets:
    // b.txt is recorded at 40.
    EXPECT_EQ(Bytes(damaged), expected.substr(0, 35) + expected.substr(40));
}

TEST(CZipWriterTest, RefusesWhatTheFieldsCannotHold)
{
    // The target counts bytes without keeping them, and its limit is high enough that no write
    // here is refused.
    CShortWriteFile out(0xFFFFFFFFu);
    CZipWriter writer(&out);
    // The name length field has 16 bits, so 65535 characters is the longest name that fits; this
    // one is one longer, and cutting off its first character makes it fit.
    const vitrel::core::stringc longName(65536, 'n');
    EXPECT_FALSE(writer.addNewFile(longName, "x", 1));
    EXPECT_TRUE(writer.addNewFile(longName.substr(1), "x", 1));
    // Adds 65534 members to the one above, which brings the count to 65535, the most its 16-bit
    // field can hold.
    for (int i = 1; i < 65535; ++i)
        ASSERT_TRUE(writer.addNewFile("m", nullptr, 0)) << i;
    EXPECT_FALSE(writer.addNewFile("one too many", nullptr, 0));
    // A refused member is not a failure of the writer: nothing was lost, and the archive still
    // closes with success.
    EXPECT_FALSE(writer.hasFailed());
    EXPECT_TRUE(writer.close());
}

} // namespace
