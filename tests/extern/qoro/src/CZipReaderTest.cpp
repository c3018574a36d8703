/*
 * Tests reading ZIP archives whose member list comes either from scanning local headers or from a
 * table appended to the file. The table ends in a trailer of "ZET_" and a length, so it can be
 * found from the end of the file, and it then replaces the scan. Archives and tables are written
 * by hand, by the packer or by the zip program; the reader is asked for a member's offset and
 * size, and those bytes are fetched from the file directly. The serializer that reads and writes
 * tables is also tested alone.
 */
#include "QoroFileFixtures.h"

#include "extern/qoro/src/CZipReader.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/ZipTableSerializer.h"
#include "tools/soundpack/CSoundArchivePacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using qoro::CZipReader;
using qoro::FileSystemInterface;
using qoro::ZipTableSerializer;
using qoro_test::Pattern;
using qoro_test::TempDir;
using qoro_test::ZipWriter;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8));
}

// Low byte first, as ZIP and the table store numbers: 0x04034B50 becomes 50 4B 03 04.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

/// A "ZET_" table written by hand: entries, then the trailer.
struct TableEntry
{
    std::string name;
    // Points at the member's data in the file, not at its local header.
    int32_t offset;
    int32_t size;
    int16_t method = 0;
    // A value other than -2 is written in place of the real length, so an entry can misstate it,
    // such as 5000 for the one-letter name "b".
    int32_t nameLength = -2; // −2: the name's own length
};

/// `count` −1 and `total` 0 take the entries' own count and length.
std::vector<uint8_t> Table(const std::vector<TableEntry>& entries, int32_t count = -1, uint32_t total = 0)
{
    std::vector<uint8_t> t;
    Put32(t, static_cast<uint32_t>(count >= 0 ? count : static_cast<int32_t>(entries.size())));
    for (const TableEntry& e : entries)
    {
        Put32(t,
              static_cast<uint32_t>(e.nameLength == -2 ? static_cast<int32_t>(e.name.size()) : e.nameLength));
        t.insert(t.end(), e.name.begin(), e.name.end());
        Put32(t, static_cast<uint32_t>(e.offset));
        Put16(t, 0), Put16(t, static_cast<uint16_t>(e.method));
        Put32(t, static_cast<uint32_t>(e.size)), Put32(t, static_cast<uint32_t>(e.size));
        Put16(t, 0);
    }
    // The trailer's length counts the whole table, its own 8 bytes included: an empty table is a
    // 4-byte count plus 8, so 12. A nonzero total replaces this with a length that need not be
    // true.
    const uint32_t length = total != 0 ? total : static_cast<uint32_t>(t.size()) + 8;
    t.insert(t.end(), {'Z', 'E', 'T', '_'});
    Put32(t, length);
    return t;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CZipReaderTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(dir.Path().empty()); }
    void TearDown() override { FileSystemInterface::DestroyInstance(); }

    /// The member's bytes through the reader's offset and size, read from the file directly.
    std::string Member(CZipReader& reader, const std::string& archive, const char* name)
    {
        int offset = -1, size = -1;
        if (!reader.getFileInfo(name, offset, size))
            return "<none>";
        const std::vector<uint8_t> all = dir.Read(archive);
        // Negative values are ruled out first, since a cast to size_t would make them huge. The
        // sum is done in size_t because offset + size could overflow an int.
        if (offset < 0 || size < 0 || static_cast<std::size_t>(offset) + size > all.size())
            return "<outside>";
        return std::string(all.begin() + offset, all.begin() + offset + size);
    }

    bool Run(const std::string& command)
    {
        return std::system(("cd '" + dir.Path() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
    }

    TempDir dir;
};

// Bytes compare as unsigned values: "a" (0x61) sorts before 0xC3, which a signed char would make
// negative and put first. When one name begins the other, the shorter comes first. Equal names
// give false, as a strict ordering requires.
TEST_F(CZipReaderTest, StringCompOrdersBytesThenLength)
{
    const qoro::StringComp less;
    struct Case
    {
        const char* a;
        const char* b;
        bool aFirst;
    } cases[] = {
        {"ab", "abc", true}, {"abc", "ab", false},    {"B", "a", true},
        {"a", "\xC3", true}, {"same", "same", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(less(c.a, c.b), c.aFirst) << c.a << " / " << c.b;
}

// Members lie in the file in the order they were added, the theme first, while the table lists
// them by key. The table's length comes to 4 for the count, 27 and 37 for the entries and 8 for
// the trailer, 76 in all.
TEST_F(CZipReaderTest, TheTableIsWrittenAfterTheZipAndReadBackInsteadOfAScan)
{
    CSoundArchivePacker packer;
    packer.Add("music/Theme.wav", Bytes("theme"));
    packer.Add("a.wav", Pattern(100));
    const std::string path = dir.File("packed.qvza");
    ASSERT_TRUE(packer.Write(path));

    // The table as worked by hand: the writer stores each member after a 30-byte header and its
    // name; entries come in key order ("a.wav" before "music/Theme.wav").
    const std::vector<uint8_t> file = dir.Read("packed.qvza");
    std::vector<uint8_t> expected;
    Put32(expected, 2);
    Put32(expected, 5), expected.insert(expected.end(), {'a', '.', 'w', 'a', 'v'});
    // Offsets lead to the data: 30 + 15 = 45 for the theme, then its 5 bytes, a 30-byte header and
    // the 5 letters of "a.wav" give 85.
    const uint32_t themeOffset = 30 + 15;
    const uint32_t aOffset = themeOffset + 5 + 30 + 5;
    Put32(expected, aOffset), Put16(expected, 0), Put16(expected, 0), Put32(expected, 100),
        Put32(expected, 100), Put16(expected, 0);
    const std::string theme = "music/Theme.wav";
    Put32(expected, 15), expected.insert(expected.end(), theme.begin(), theme.end());
    Put32(expected, themeOffset), Put16(expected, 0), Put16(expected, 0), Put32(expected, 5),
        Put32(expected, 5), Put16(expected, 0);
    expected.insert(expected.end(), {'Z', 'E', 'T', '_'});
    Put32(expected, static_cast<uint32_t>(expected.size()) + 4);
    ASSERT_GT(file.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(file.end() - static_cast<long>(expected.size()), file.end()), expected);

    CZipReader reader(path.c_str(), true, true);
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.getFileCount(), 2);
    EXPECT_EQ(Member(reader, "packed.qvza", "THEME.WAV"), "theme");
    const std::string a = Member(reader, "packed.qvza", "a.wav");
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.end()), Pattern(100));
    // The key is the lower-case base name. The entry's full name keeps the folder but is in lower
    // case too.
    const qoro::SZipFileEntry* entry = reader.GetEntry("theme.wav");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fullName, "music/theme.wav");
    EXPECT_EQ(entry->directory, "music/");
    EXPECT_EQ(entry->localHeader.fileNameLength, 15);
}

// first.wav lies in the file, but the table does not name it, so the lookup fails. The table may
// also give a member a name that differs from the one in its local header.
TEST_F(CZipReaderTest, AnArchiveWithATableHasExactlyTheTablesMembers)
{
    ZipWriter zip;
    zip.Add("first.wav", Bytes("one"));
    zip.Add("second.wav", Bytes("two"));
    const std::vector<uint8_t> members = zip.Bytes();
    // "second.wav" lies at 30 + 9 + 4 + 3 + 30 + 10 + 4; the table also calls it "renamed.wav".
    const int32_t second = 30 + 9 + 4 + 3 + 30 + 10 + 4;
    dir.Write("t.qvza", members + Table({{"renamed.wav", second, 3}}));
    CZipReader reader(dir.File("t.qvza").c_str(), false, true);
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.getFileCount(), 1);
    EXPECT_EQ(Member(reader, "t.qvza", "renamed.wav"), "two");
    EXPECT_EQ(Member(reader, "t.qvza", "first.wav"), "<none>");
}

// The outcome depends on where the damage is. A negative offset or size drops that entry and the
// import goes on; a bad name length ends the import but keeps the entries before it; a count too
// large for the table imports nothing, not even the good entry. A trailer length that is negative,
// leaves no room for a table or reaches back before the file's start makes the archive invalid.
TEST_F(CZipReaderTest, HostileTablesNeverHangOrReachOutside)
{
    const std::vector<uint8_t> body = Bytes("0123456789");
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool valid;
        std::vector<std::string> found;
    } cases[] = {
        {"count 0", body + Table({}), true, {}},
        {"name of 1024 bytes stops the import",
         body + Table({{std::string(1024, 'n'), 0, 1}, {"b", 1, 1}}),
         true,
         {}},
        {"negative name length stops it", body + Table({{"a", 0, 1, 0, -5}, {"b", 1, 1}}), true, {}},
        {"entries before a bad one stay", body + Table({{"a", 0, 2}, {"b", 1, 1, 0, 5000}}), true, {"a"}},
        {"a count that cannot fit", body + Table({{"a", 0, 2}}, 0x7FFFFFFF), true, {}},
        {"negative offset or size skipped",
         body + Table({{"a", -4, 2}, {"b", 1, -1}, {"c", 2, 3}}),
         true,
         {"c"}},
        {"trailer length 8: no table", body + Table({}, -1, 8), false, {}},
        {"table starting before the file", body + Table({{"a", 0, 2}}, -1, 5000), false, {}},
        {"negative trailer length", body + Table({}, -1, 0xFFFFFFECu), false, {}},
        {"only the trailer", Table({}, -1, 16), false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dir.Write("h.qvza", c.bytes);
        testing::internal::CaptureStdout();
        CZipReader reader(dir.File("h.qvza").c_str(), false, true);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(reader.IsValid(), c.valid);
        EXPECT_EQ(reader.getFileCount(), static_cast<int>(c.found.size()));
        // Surviving entries must also lie inside the file: "c" at offset 2 with size 3 falls
        // within the 10-byte body.
        for (const std::string& name : c.found)
        {
            const std::string m = Member(reader, "h.qvza", name.c_str());
            EXPECT_NE(m, "<none>");
            EXPECT_NE(m, "<outside>");
        }
    }
}

// The trailer takes 8 bytes, so files of 0, 4 and 3 bytes cannot hold one. They count as valid
// archives without members, unlike a file that does not exist.
TEST_F(CZipReaderTest, FilesShorterThanATrailerAreEmptyArchives)
{
    for (const char* text : {"", "ZET_", "PK\x03"})
    {
        dir.Write("s.qvza", std::string(text));
        CZipReader reader(dir.File("s.qvza").c_str(), true, true);
        EXPECT_TRUE(reader.IsValid()) << text;
        EXPECT_EQ(reader.getFileCount(), 0);
    }
}

TEST_F(CZipReaderTest, AMissingArchiveSaysItCouldNotBeLoaded)
{
    testing::internal::CaptureStdout();
    CZipReader reader(dir.File("absent.qvza").c_str(), true, true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(reader.IsValid());
    EXPECT_EQ(out, "[QORO W2] Could not load file " + dir.File("absent.qvza") + "\n\n");
}

// GetStatus gives 1 for a file with no table yet, 0 for a table ready to be read and -1 when the
// stream was refused or closed. Reads and writes return 1 on success; a refused read returns 0 and
// leaves the caller's value alone.
TEST_F(CZipReaderTest, SerializerModesDecideWhatMayBeReadOrWritten)
{
    const std::string plain = dir.Write("p.bin", "zip data");
    {
        ZipTableSerializer reading(plain.c_str(), qoro::QORO_ZIP_STREAM_READ);
        EXPECT_EQ(reading.GetStatus(), 1); // no table
        int value = 7;
        EXPECT_EQ(reading.ReadInt(value), 0);
        EXPECT_EQ(value, 7);
        EXPECT_EQ(reading.WriteInt(1), 0);
    }
    EXPECT_EQ(dir.Read("p.bin"), Bytes("zip data")); // nothing appended in read mode
    {
        ZipTableSerializer appending(plain.c_str(), qoro::QORO_ZIP_STREAM_APPEND);
        ASSERT_EQ(appending.GetStatus(), 1);
        EXPECT_EQ(appending.WriteInt(0x01020304), 1);
        EXPECT_EQ(appending.WriteShort(-2), 1);
        EXPECT_EQ(appending.WriteByte(9), 1);
        EXPECT_EQ(appending.GetByteCount(), 7);
    }
    // Leaving the block above added the trailer. The 4 + 2 + 1 bytes written plus 8 give the
    // length 15, and -2 is stored as FE FF.
    const std::vector<uint8_t> appended = {4, 3, 2, 1, 0xFE, 0xFF, 9, 'Z', 'E', 'T', '_', 15, 0, 0, 0};
    EXPECT_EQ(dir.Read("p.bin"), Bytes("zip data") + appended);
    {
        // A file that has a table gets no second one.
        testing::internal::CaptureStdout();
        ZipTableSerializer again(plain.c_str(), qoro::QORO_ZIP_STREAM_APPEND);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[QORO W2] Could not load file " + plain + "\n\n");
        EXPECT_EQ(again.GetStatus(), -1);
    }
    {
        ZipTableSerializer reading(plain.c_str(), qoro::QORO_ZIP_STREAM_READ);
        ASSERT_EQ(reading.GetStatus(), 0);
        EXPECT_EQ(reading.GetTableSize(), 7);
        int i = 0;
        short s = 0;
        unsigned char b = 0;
        EXPECT_EQ(reading.ReadInt(i), 1);
        EXPECT_EQ(reading.ReadShort(s), 1);
        EXPECT_EQ(reading.ReadByte(b), 1);
        EXPECT_EQ(i, 0x01020304);
        EXPECT_EQ(s, -2);
        EXPECT_EQ(b, 9);
        reading.Close();
        EXPECT_EQ(reading.GetStatus(), -1);
        EXPECT_EQ(reading.GetFilePath(), nullptr);
    }
    {
        ZipTableSerializer writing(dir.File("w.bin").c_str(), qoro::QORO_ZIP_STREAM_WRITE);
        EXPECT_EQ(writing.GetStatus(), 1);
    }
    // The trailer is added even though nothing was written, so the length is just the trailer's
    // own 8 bytes.
    EXPECT_EQ(dir.Read("w.bin"), (std::vector<uint8_t>{'Z', 'E', 'T', '_', 8, 0, 0, 0}));
}

TEST_F(CZipReaderTest, ExportRefusesAnEmptyArchive)
{
    dir.Write("e.zip", "");
    CZipReader reader(dir.File("e.zip").c_str(), false, false);
    // An empty file is a valid archive, so the refusal below comes from its having no members. The
    // explicit Close leaves the file empty, whereas a stream still open at the end of its block,
    // as with w.bin, adds a trailer.
    ASSERT_TRUE(reader.IsValid());
    {
        ZipTableSerializer out(dir.File("e.zip").c_str(), qoro::QORO_ZIP_STREAM_APPEND);
        EXPECT_FALSE(reader.ExportHeader(out));
        out.Close(); // no trailer for a table that was not written
    }
    EXPECT_TRUE(dir.Read("e.zip").empty());
}

TEST_F(CZipReaderTest, AMemberWithSizesAfterItsDataEndsTheScan)
{
    ZipWriter zip;
    zip.Add("kept.wav", Bytes("kept"));
    std::vector<uint8_t> bytes = zip.Bytes();
    // A 30-byte local header for "lost" with flag bit 3 (value 8) set, which in ZIP means that the
    // sizes follow the data. Its own size fields are 0, so they cannot lead to the next header.
    // The scan stops here, keeps what it found before and prints a warning.
    std::vector<uint8_t> streamed;
    Put32(streamed, 0x04034B50u), Put16(streamed, 10), Put16(streamed, 8), Put16(streamed, 0);
    Put32(streamed, 0), Put32(streamed, 0), Put32(streamed, 0), Put32(streamed, 0);
    Put16(streamed, 4), Put16(streamed, 0);
    streamed.insert(streamed.end(), {'l', 'o', 's', 't', 'd', 'a', 't', 'a'});
    dir.Write("d.zip", bytes + streamed + zip.Bytes());
    testing::internal::CaptureStdout();
    CZipReader reader(dir.File("d.zip").c_str(), false, true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.getFileCount(), 1);
    EXPECT_EQ(Member(reader, "d.zip", "kept.wav"), "kept");
    EXPECT_NE(out.find("[QORO W2] "), std::string::npos);
}

TEST_F(CZipReaderTest, InfoZipArchives)
{
    ASSERT_TRUE(Run("mkdir -p src/sfx"));
    dir.Write("src/sfx/Shot.wav", "shot bytes");
    dir.Write("src/readme.txt", "hello");
    // 4000 equal bytes compress well, so zip deflates this file by default and the mixed archive
    // holds a member that cannot be served.
    std::string big(4000, 'x');
    dir.Write("src/big.txt", big);
    if (!Run("cd src && zip -q -r -0 ../stored.zip ."))
        GTEST_SKIP() << "zip is not installed";
    ASSERT_TRUE(Run("cd src && zip -q -r -D -X ../mixed.zip ."));
    ASSERT_TRUE(Run("cd src && zip -q -0 - sfx/Shot.wav readme.txt | cat > ../streamed.zip"));

    {
        CZipReader reader(dir.File("stored.zip").c_str(), true, true);
        ASSERT_TRUE(reader.IsValid());
        EXPECT_EQ(Member(reader, "stored.zip", "sfx/SHOT.WAV"), "shot bytes");
        EXPECT_EQ(Member(reader, "stored.zip", "big.txt"), big);
    }
    {
        // Deflated members are listed but never served.
        CZipReader reader(dir.File("mixed.zip").c_str(), true, true);
        EXPECT_EQ(reader.getFileCount(), 3);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Member(reader, "mixed.zip", "big.txt"), "<none>");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[QORO W2] Archive file big.txt has unsupported compression method.\n");
    }
    {
        testing::internal::CaptureStdout();
        CZipReader reader(dir.File("streamed.zip").c_str(), true, true);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(reader.IsValid());
        EXPECT_EQ(reader.getFileCount(), 0);
    }

    // Our table appended to an Info-ZIP archive is read instead of the scan and gives the same
    // members.
    CZipReader scanned(dir.File("stored.zip").c_str(), false, false);
    {
        // The scanned reader was built before the table is appended, so its members come from the
        // scan. This block must end before the next reader opens the file, because leaving it
        // writes the trailer by which the table is found.
        ZipTableSerializer out(dir.File("stored.zip").c_str(), qoro::QORO_ZIP_STREAM_APPEND);
        ASSERT_TRUE(scanned.ExportHeader(out));
    }
    CZipReader tabled(dir.File("stored.zip").c_str(), true, true);
    ASSERT_TRUE(tabled.IsValid());
    EXPECT_EQ(tabled.getFileCount(), scanned.getFileCount());
    EXPECT_EQ(Member(tabled, "stored.zip", "Shot.wav"), "shot bytes");
    EXPECT_EQ(Member(tabled, "stored.zip", "readme.txt"), "hello");
}

} // namespace
