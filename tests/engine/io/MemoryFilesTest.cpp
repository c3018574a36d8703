/*
 * Exercises the files that need no disk: a reader over a block of bytes, a writer that grows its
 * own buffer, and a window that exposes a limited range of another file. A window begins at the
 * position its base file has when the window is made, so the tests seek the base first. Files
 * obtained from a create function or from clone are reference counted and released with drop,
 * while those built on the stack end with their scope. Bytes from Sequence let a read be matched
 * to its offset, and CallbackLog records what readAsync reports.
 */
#include "engine/io/CLimitReadFile.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace vitrel::io;

namespace
{

// Values wrap at 256, so index 36 gives 253 and index 37 gives 4. Since 7 and 256 share no factor,
// a value does not recur within 256 bytes, and a read from a slightly wrong offset shows up.
std::vector<unsigned char> Sequence(int n)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i * 7 + 1);
    return bytes;
}

// The counts start at -1 so that a callback that never ran differs from one that reported 0.
struct CallbackLog
{
    int calls = 0;
    int count = -1;
    int nothingRead = -1;
    IReadFile* file = nullptr;
};

// Matches the readAsync callback signature; userData must point to a CallbackLog that is still
// alive.
void Record(int count, int nothingRead, IReadFile* file, void* userData)
{
    CallbackLog* log = static_cast<CallbackLog*>(userData);
    ++log->calls;
    log->count = count;
    log->nothingRead = nothingRead;
    log->file = file;
}

TEST(CMemoryReadFileTest, ReadsAndSeeksWithinTheBlock)
{
    std::vector<unsigned char> block = Sequence(10);
    CMemoryReadFile file(block.data(), 10, "mem.bin", false);
    unsigned char out[8] = {};
    // Two bytes remain after offset 8, so a request for 5 is cut to 2 and the next one gives 0.
    ASSERT_TRUE(file.seek(8, false));
    EXPECT_EQ(file.read(out, 5), 2);
    EXPECT_EQ(out[0], block[8]);
    EXPECT_EQ(out[1], block[9]);
    EXPECT_EQ(file.getPos(), 10);
    EXPECT_EQ(file.read(out, 5), 0);

    struct SeekCase
    {
        long position;
        bool relative;
        bool ok;
        long after;
    };
    // The cases run in order, each from the position the previous one left. From 7, a step of 4
    // would reach 11 and a step of -8 would reach -1; both are refused and the position stays at
    // 7. The end itself, 10, is a valid position.
    const SeekCase seeks[] = {
        {10, false, true, 10}, {11, false, false, 10}, {-3, true, true, 7}, {4, true, false, 7},
        {-1, false, false, 7}, {-8, true, false, 7},   {0, false, true, 0}, {3, true, true, 3},
    };
    for (const SeekCase& s : seeks)
    {
        SCOPED_TRACE(testing::Message() << s.position << (s.relative ? " relative" : " absolute"));
        EXPECT_EQ(file.seek(s.position, s.relative), s.ok);
        EXPECT_EQ(file.getPos(), s.after);
    }
    // This size is negative when taken as a 32-bit int. Nothing is read and the position stays,
    // although 7 bytes remain.
    EXPECT_EQ(file.read(out, 0x80000000u), 0);
    EXPECT_EQ(file.getPos(), 3);

    long position = -1;
    EXPECT_EQ(file.getBuffer(&position), block.data());
    EXPECT_EQ(position, 3);
    EXPECT_TRUE(file.isAllInMemory());
    EXPECT_STREQ(file.getFileName(), "mem.bin");
    EXPECT_STREQ(file.getFullPath(), "mem.bin");
}

TEST(CMemoryReadFileTest, EmptyFile)
{
    // With no data the start is also the end, so a seek to 0 succeeds while a seek to 1 does not.
    CMemoryReadFile file(nullptr, 0, "", false);
    unsigned char out[1];
    EXPECT_EQ(file.read(out, 1), 0);
    EXPECT_TRUE(file.seek(0, false));
    EXPECT_FALSE(file.seek(1, false));
}

TEST(CMemoryReadFileTest, ReadAsyncCallsBackAtOnce)
{
    std::vector<unsigned char> block = Sequence(4);
    CMemoryReadFile file(block.data(), 4, "a", false);
    unsigned char out[4];
    CallbackLog log;
    // This overload takes an offset: reading 3 bytes from 1 leaves the position at 4, the end. The
    // overload without an offset carries on from there, finds nothing, and still returns true and
    // calls back with a count of 0 and the nothing-read flag set.
    EXPECT_TRUE(file.readAsync(out, 3, 1, &Record, &log));
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.count, 3);
    EXPECT_EQ(log.nothingRead, 0);
    EXPECT_EQ(log.file, &file);
    EXPECT_EQ(out[0], block[1]);
    EXPECT_TRUE(file.readAsync(out, 3, &Record, &log));
    EXPECT_EQ(log.calls, 2);
    EXPECT_EQ(log.count, 0);
    EXPECT_EQ(log.nothingRead, 1);
}

TEST(CMemoryReadFileTest, ClonesShareAnOwnedBlockUntilTheLastGoes)
{
    // The final argument true hands the block to the file, so it must be a heap block that the
    // file can release, and the test does not free it itself.
    char* block = static_cast<char*>(::operator new(6));
    std::memcpy(block, "abcdef", 6);
    IReadFile* file = createMemoryReadFile(block, 6, "owned", true);
    ASSERT_TRUE(file->seek(5, false));
    IReadFile* keep = file->clone(true);
    IReadFile* fresh = file->clone(false);
    EXPECT_EQ(keep->getPos(), 5);
    EXPECT_EQ(fresh->getPos(), 0);
    EXPECT_STREQ(fresh->getFileName(), "owned");
    file->drop();
    keep->drop();
    // The block must still be alive for the last clone (ASan reports a use after free otherwise),
    // and be released with it (a leak otherwise).
    char out[6] = {};
    EXPECT_EQ(fresh->read(out, 6), 6);
    EXPECT_EQ(std::string(out, 6), "abcdef");
    fresh->drop();
}

// The reported size is the length of the data, not of any spare room: 3 after the first write and
// 3 + 4 = 7 after the second.
TEST(CMemoryWriteFileTest, GrowsToTwiceTheNeededLength)
{
    CMemoryWriteFile file(0);
    EXPECT_EQ(file.getBuffer(), nullptr);
    EXPECT_EQ(file.getBufferSize(), 0u);
    EXPECT_EQ(file.write("abc", 3), 3);
    EXPECT_EQ(file.getBufferSize(), 3u);
    EXPECT_EQ(file.write("defg", 4), 4);
    EXPECT_EQ(file.getBufferSize(), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.getBuffer()), 7), "abcdefg");
    EXPECT_STREQ(file.getFileName(), "<memory>");
    EXPECT_STREQ(file.getFullPath(), "<memory>");
}

TEST(CMemoryWriteFileTest, SeekPastTheEndExtendsWithZeros)
{
    CMemoryWriteFile file(0);
    file.write("abc", 3);
    // The position becomes 3 + 10 = 13, and the byte at that position is added as well, which
    // makes 14 bytes. The next write overwrites byte 13 and adds one more, giving 15.
    EXPECT_TRUE(file.seek(10, true));
    EXPECT_EQ(file.getPos(), 13);
    EXPECT_EQ(file.getBufferSize(), 14u);
    for (unsigned i = 3; i < 14; ++i)
        EXPECT_EQ(file.getBuffer()[i], 0) << i;
    file.write("xy", 2);
    EXPECT_EQ(file.getBufferSize(), 15u);
    EXPECT_EQ(file.getBuffer()[13], 'x');

    CMemoryWriteFile other(0);
    other.write("ab", 2);
    // A step to before the start stops at 0 instead of failing: 2 - 5 gives 0. The write then
    // replaces the first byte and keeps the second.
    EXPECT_TRUE(other.seek(-5, true));
    EXPECT_EQ(other.getPos(), 0);
    other.write("Z", 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(other.getBuffer()), 2), "Zb");
}

// A seek that ends on the end of the data (or before it) adds no byte: the data is only extended
// when the new position lies beyond its end.
TEST(CMemoryWriteFileTest, ASeekToTheEndAddsNothing)
{
    struct SCase
    {
        long offset;
        long position;
        unsigned size;
    };
    // Each case starts from position 3 with 3 bytes. One step forward reaches 4, and a position of
    // 4 needs 5 bytes.
    const SCase cases[] = {{0, 3, 3u}, {-1, 2, 3u}, {1, 4, 5u}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.offset);
        CMemoryWriteFile file(0);
        file.write("abc", 3);
        EXPECT_TRUE(file.seek(c.offset, true));
        EXPECT_EQ(file.getPos(), c.position);
        EXPECT_EQ(file.getBufferSize(), c.size);
    }
}

class CLimitReadFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_data = Sequence(1200);
        // The final argument false leaves the bytes with m_data, which must outlive the file.
        // TearDown drops the file before the vector member is destroyed.
        m_file = createMemoryReadFile(m_data.data(), 1200, "archive.pak", false);
    }
    void TearDown() override { m_file->drop(); }

    std::vector<unsigned char> m_data;
    IReadFile* m_file = nullptr;
};

TEST_F(CLimitReadFileTest, ReadsOnlyItsWindow)
{
    ASSERT_TRUE(m_file->seek(1000, false));
    // The window covers bytes 1000 to 1099 of the 1200. No full path is given here, so it is built
    // from the base file's name, a slash and the entry name.
    IReadFile* window = createLimitReadFile("entry.bin", m_file, 100);
    EXPECT_EQ(window->getSize(), 100);
    EXPECT_EQ(window->getPos(), 0);
    EXPECT_STREQ(window->getFileName(), "entry.bin");
    EXPECT_STREQ(window->getFullPath(), "archive.pak/entry.bin");

    unsigned char out[120] = {};
    EXPECT_EQ(window->read(out, 30), 30);
    EXPECT_EQ(window->getPos(), 30);
    EXPECT_EQ(0, std::memcmp(out, m_data.data() + 1000, 30));
    // After 30 bytes the window has 70 left, so the read stops there although the base file holds
    // 170 more.
    EXPECT_EQ(window->read(out, 100), 70);
    EXPECT_EQ(0, std::memcmp(out, m_data.data() + 1030, 70));
    EXPECT_EQ(window->read(out, 1), 0);
    // The window read through its own clone: the caller's file did not move.
    EXPECT_EQ(m_file->getPos(), 1000);
    window->drop();
}

TEST_F(CLimitReadFileTest, SeeksStayInsideTheWindow)
{
    ASSERT_TRUE(m_file->seek(1000, false));
    CLimitReadFile window(m_file, 100, "w", nullptr, true);
    struct SeekCase
    {
        long position;
        bool relative;
        bool ok;
        long after;
    };
    // Overshooting the end depends on the kind of seek: a relative one is cut to 100, an absolute
    // one is refused. Going below 0 is refused either way, as with -41 from 40.
    const SeekCase seeks[] = {
        {500, true, true, 100}, {101, false, false, 100}, {100, false, true, 100}, {-1, false, false, 100},
        {40, false, true, 40},  {-41, true, false, 40},   {-40, true, true, 0},
    };
    for (const SeekCase& s : seeks)
    {
        SCOPED_TRACE(testing::Message() << s.position << (s.relative ? " relative" : " absolute"));
        EXPECT_EQ(window.seek(s.position, s.relative), s.ok);
        EXPECT_EQ(window.getPos(), s.after);
    }
    unsigned char out[1];
    CallbackLog log;
    // Offsets below 0, or at or past the window's size, return false and run no callback.
    EXPECT_FALSE(window.readAsync(out, 1, -1, &Record, &log));
    EXPECT_FALSE(window.readAsync(out, 1, 100, &Record, &log));
    EXPECT_EQ(log.calls, 0);
    // The asked offset is taken even when nothing can be read there.
    EXPECT_EQ(window.getPos(), 100);
    ASSERT_TRUE(window.seek(10, false));
    EXPECT_FALSE(window.readAsync(out, 1, 150, &Record, &log));
    EXPECT_EQ(window.getPos(), 150);
    EXPECT_EQ(window.read(out, 1), 0);
    // Offset 99 is the last byte of the window, byte 1000 + 99 of the base file.
    EXPECT_TRUE(window.readAsync(out, 1, 99, &Record, &log));
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(out[0], m_data[1099]);
    EXPECT_EQ(window.getPos(), 100);
}

TEST_F(CLimitReadFileTest, WindowsSharingOneFileKeepTheirOwnPlace)
{
    ASSERT_TRUE(m_file->seek(10, false));
    // The final argument false makes both windows read through m_file itself, so each read moves
    // the position the other one sees. Alternating reads come out right only if a window returns
    // to its own place first: in the third round they read from 18 and 508.
    CLimitReadFile first(m_file, 20, "a", "explicit/a", false);
    ASSERT_TRUE(m_file->seek(500, false));
    CLimitReadFile second(m_file, 20, "b", nullptr, false);
    EXPECT_STREQ(first.getFullPath(), "explicit/a");
    unsigned char a[4], b[4];
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(first.read(a, 4), 4);
        ASSERT_EQ(second.read(b, 4), 4);
        EXPECT_EQ(0, std::memcmp(a, m_data.data() + 10 + 4 * i, 4));
        EXPECT_EQ(0, std::memcmp(b, m_data.data() + 500 + 4 * i, 4));
    }
}

TEST_F(CLimitReadFileTest, ClonesAndEmptyWindows)
{
    ASSERT_TRUE(m_file->seek(200, false));
    // The window starts at 200, so the clone that keeps position 40 reads byte 240 of the base
    // file.
    CLimitReadFile window(m_file, 100, "w", nullptr, true);
    ASSERT_TRUE(window.seek(40, false));
    IReadFile* fresh = window.clone(false);
    IReadFile* kept = window.clone(true);
    EXPECT_EQ(fresh->getPos(), 0);
    EXPECT_EQ(fresh->getSize(), 100);
    EXPECT_EQ(kept->getPos(), 40);
    unsigned char out[1];
    ASSERT_EQ(kept->read(out, 1), 1);
    EXPECT_EQ(out[0], m_data[240]);
    fresh->drop();
    kept->drop();

    CLimitReadFile empty(m_file, 0, "empty", nullptr, true);
    EXPECT_EQ(empty.read(out, 1), 0);
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_EQ(empty.getPos(), 0);

    // A window without a base file gives no data, refuses even a seek to 0, and has no clone.
    CLimitReadFile none(nullptr, 10, "none", nullptr, true);
    EXPECT_EQ(none.read(out, 1), 0);
    EXPECT_FALSE(none.seek(0, false));
    EXPECT_EQ(none.clone(true), nullptr);
}

TEST_F(CLimitReadFileTest, AWindowKeepsItsFileAlive)
{
    ASSERT_TRUE(m_file->seek(5, false));
    IReadFile* base = m_file->clone(true);
    IReadFile* window = createLimitReadFile("w", base, 3);
    // The window must hold the base file by itself, since the caller's reference is gone before
    // the first read.
    base->drop();
    unsigned char out[3];
    EXPECT_EQ(window->read(out, 3), 3);
    EXPECT_EQ(out[0], m_data[5]);
    window->drop();
}

} // namespace
