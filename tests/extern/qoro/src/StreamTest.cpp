/*
 * Runs one set of cursor checks over two byte sources, memory and a file, then tests what is
 * particular to each: files that are missing or vanish, look-up by directory and archive, and who
 * frees a buffer. A factory makes a stream, the stream makes cursors, and reading and seeking
 * happen on a cursor with its own position. Teardown goes the other way: the cursor returns to its
 * stream before the stream is deleted. File look-up uses one shared file system object, which the
 * fixtures destroy after each test so that directories and archives do not carry over.
 */
#include "QoroFileFixtures.h"

#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamCFile.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using qoro::StreamCursorInterface;
using qoro::StreamInterface;
using qoro::StreamMemoryBufferParams;
using qoro_test::Pattern;
using qoro_test::TempDir;

// Small enough for a byte to hold its own offset: the tests rely on pattern byte i having the
// value i, so byte 99 is the last one.
const int kSize = 100;

enum class Kind
{
    Memory,
    File
};

// Gives the instances readable name endings instead of indexes. GoogleTest requires these names to
// be unique and made of letters, digits or underscores.
std::string KindName(const testing::TestParamInfo<Kind>& info)
{
    return info.param == Kind::Memory ? "Memory" : "File";
}

/// The same 100 pattern bytes as a memory stream (a copy) or as a file stream.
class StreamKindTest : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        const std::vector<uint8_t> data = Pattern(kSize);
        if (GetParam() == Kind::Memory)
        {
            // The third field asks for a copy and is needed here: `data` dies when SetUp returns,
            // while the stream is read by the test body afterwards.
            StreamMemoryBufferParams params = {const_cast<uint8_t*>(data.data()), kSize, true, false};
            stream = qoro::StreamMemoryBufferFactory(&params);
        }
        else
        {
            const std::string path = dir.Write("data.bin", data);
            stream = qoro::StreamCFileFactory(const_cast<char*>(path.c_str()));
        }
        ASSERT_NE(stream, nullptr);
        cursor = stream->CreateNewCursor();
        ASSERT_NE(cursor, nullptr);
    }
    // GoogleTest also runs this after a failed assertion in SetUp, so the stream may be null, or
    // the cursor may be null while the stream exists. The latter is fine because DestroyCursor
    // accepts null.
    void TearDown() override
    {
        if (stream)
        {
            stream->DestroyCursor(cursor);
            qoro::QoroDelete(stream);
        }
        qoro::FileSystemInterface::DestroyInstance();
    }

    TempDir dir;
    StreamInterface* stream = nullptr;
    StreamCursorInterface* cursor = nullptr;
};

TEST_P(StreamKindTest, ReportsTypeSizeAndStartPosition)
{
    EXPECT_EQ(stream->GetType(), GetParam() == Kind::Memory ? 0 : 1);
    EXPECT_EQ(stream->Size(), kSize);
    EXPECT_EQ(cursor->Tell(), 0);
    EXPECT_TRUE(cursor->IsSeekable());
    EXPECT_EQ(cursor->AllowBufferReference(), GetParam() == Kind::Memory);
}

TEST_P(StreamKindTest, SeeksFromStartCurrentAndEnd)
{
    struct Case
    {
        int start;
        int offset;
        // 0 counts from the start, 1 from the current position and 2 from the end. The last case
        // shows that another value, 7, succeeds and leaves the position at 30, ignoring the
        // offset.
        int origin;
        int result;
        // Position 100, just past the last byte, is legal, and 101 is not. From the end, offset 9
        // gives 100 - 1 - 9 = 90, offset -1 gives 100, and offset -2 would give 101 and fails.
        int position; // after a successful seek
    };
    // From the end the target is Size() − 1 − offset: the last byte, counted backwards.
    const Case cases[] = {
        {0, 0, 2, 0, kSize - 1}, {0, 9, 2, 0, kSize - 10}, {0, -1, 2, 0, kSize},  {0, -2, 2, -1, 0},
        {0, kSize, 0, 0, kSize}, {0, kSize + 1, 0, -1, 0}, {0, -1, 0, -1, 0},     {10, 5, 1, 0, 15},
        {10, -10, 1, 0, 0},      {10, -11, 1, -1, 0},      {10, 90, 1, 0, kSize}, {10, 91, 1, -1, 0},
        {30, 12, 7, 0, 30},
    };
    for (const Case& c : cases)
    {
        // Puts the cursor at a known place for every case, since the case before may have ended in
        // a failed seek or moved on by a read.
        ASSERT_EQ(cursor->Seek(c.start, 0), 0);
        EXPECT_EQ(cursor->Seek(c.offset, c.origin), c.result)
            << c.start << " " << c.offset << " " << c.origin;
        if (c.result == 0)
        {
            EXPECT_EQ(cursor->Tell(), c.position) << c.start << " " << c.offset << " " << c.origin;
            uint8_t byte = 0xEE;
            const int read = cursor->Read(&byte, 1);
            // A seek to position 100 succeeds but leaves nothing to read, so the byte is compared
            // only when one was delivered.
            EXPECT_EQ(read, c.position < kSize ? 1 : 0);
            if (read == 1)
            {
                EXPECT_EQ(byte, Pattern(kSize)[static_cast<std::size_t>(c.position)]);
            }
        }
    }
}

TEST_P(StreamKindTest, ReadsStopAtTheEnd)
{
    // The 20 spare bytes leave room for a request of 120, so a stream that delivered too much
    // would show up in the count instead of writing outside the buffer.
    std::vector<uint8_t> buffer(kSize + 20, 0xEE);
    ASSERT_EQ(cursor->Seek(90, 0), 0);
    EXPECT_FALSE(cursor->EndOfStream());
    EXPECT_EQ(cursor->Read(buffer.data(), 9), 9);
    // One byte is left: not at the end yet.
    EXPECT_FALSE(cursor->EndOfStream());
    // Refilled so that buffer[1] proves the point: of the 30 bytes asked for, one is written and
    // the rest stay untouched.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_EQ(cursor->Read(buffer.data(), 30), 1);
    EXPECT_EQ(buffer[0], 99);
    EXPECT_EQ(buffer[1], 0xEE);
    EXPECT_TRUE(cursor->EndOfStream());
    EXPECT_EQ(cursor->Tell(), kSize);
    EXPECT_EQ(cursor->Read(buffer.data(), 30), 0);
    EXPECT_EQ(cursor->Read(buffer.data(), 0), 0);
    EXPECT_EQ(cursor->Read(buffer.data(), -5), 0);

    // Reaching the end is not final: after a seek back, a request for 120 bytes yields the full
    // 100.
    ASSERT_EQ(cursor->Seek(0, 0), 0);
    EXPECT_EQ(cursor->Read(buffer.data(), kSize + 20), kSize);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + kSize), Pattern(kSize));
}

TEST_P(StreamKindTest, ReadRefReferencesMemoryAndCopiesFiles)
{
    std::vector<uint8_t> buffer(16, 0);
    // `ref` works both ways. Going in, it names a buffer that may be filled; coming out, it names
    // the place where the bytes are. Callers must therefore read through `ref` afterwards and not
    // through `buffer`.
    unsigned char* ref = buffer.data();
    ASSERT_EQ(cursor->Seek(95, 0), 0);
    EXPECT_EQ(cursor->ReadRef(ref, 16), 5);
    if (GetParam() == Kind::Memory)
    {
        EXPECT_NE(ref, buffer.data());
        EXPECT_EQ(buffer[0], 0);
    }
    else
    {
        EXPECT_EQ(ref, buffer.data());
    }
    EXPECT_EQ(ref[0], 95);
    EXPECT_EQ(ref[4], 99);
    EXPECT_TRUE(cursor->EndOfStream());
}

TEST_P(StreamKindTest, CursorsOfOneStreamAreIndependent)
{
    StreamCursorInterface* other = stream->CreateNewCursor();
    ASSERT_NE(other, nullptr);
    uint8_t a[4] = {};
    uint8_t b[4] = {};
    ASSERT_EQ(cursor->Seek(50, 0), 0);
    // Read between the first cursor's seek and its read on purpose: with a shared position, `a`
    // would not start at 50, nor `b` at 0.
    EXPECT_EQ(other->Read(b, 4), 4);
    EXPECT_EQ(cursor->Read(a, 4), 4);
    EXPECT_EQ(a[0], 50);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(other->Tell(), 4);
    stream->DestroyCursor(other);
    stream->DestroyCursor(nullptr);
}

// Runs every TEST_P above once per kind; without it GoogleTest has no instances of them to run.
INSTANTIATE_TEST_SUITE_P(Streams, StreamKindTest, testing::Values(Kind::Memory, Kind::File), KindName);

// Offers no ready stream, as each test needs its own file situation. The file system object is
// dropped afterwards because some tests push a directory or set an archive on it.
class FileStreamTest : public testing::Test
{
protected:
    void TearDown() override { qoro::FileSystemInterface::DestroyInstance(); }
    TempDir dir;
};

TEST_F(FileStreamTest, AMissingFileGivesAnEmptyStreamWithoutCursors)
{
    testing::internal::CaptureStdout();
    // The string from File() is a temporary that dies at the end of this statement, so the pointer
    // is valid only during the factory call.
    StreamInterface* stream = qoro::StreamCFileFactory(const_cast<char*>(dir.File("missing.wav").c_str()));
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(out.find("[QORO W1] Init could not access " + dir.File("missing.wav")), std::string::npos);
    EXPECT_EQ(stream->Size(), 0);
    EXPECT_EQ(stream->CreateNewCursor(), nullptr);
    qoro::QoroDelete(stream);

    StreamInterface* unnamed = qoro::StreamCFileFactory(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->Size(), 0);
    qoro::QoroDelete(unnamed);
}

TEST_F(FileStreamTest, ACursorWhoseFileVanishedHasNothing)
{
    const std::string path = dir.Write("gone.bin", Pattern(10));
    StreamInterface* stream = qoro::StreamCFileFactory(const_cast<char*>(path.c_str()));
    ASSERT_EQ(stream->Size(), 10);
    // Removed between the two steps: the stream has already found the file and its size of 10, and
    // it is the cursor that fails to open it.
    std::remove(path.c_str());
    testing::internal::CaptureStdout();
    StreamCursorInterface* cursor = stream->CreateNewCursor();
    std::fflush(stdout);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[QORO W2] Could not load file " + path),
              std::string::npos);
    // Unlike a stream that never found its file, this one still returns a cursor. Callers must
    // cope with one that reads 0 bytes, tells -1 and reports the end.
    ASSERT_NE(cursor, nullptr);
    uint8_t byte = 0;
    EXPECT_EQ(cursor->Read(&byte, 1), 0);
    EXPECT_EQ(cursor->Tell(), -1);
    EXPECT_EQ(cursor->Seek(0, 0), -1);
    EXPECT_TRUE(cursor->EndOfStream());
    stream->DestroyCursor(cursor);
    qoro::QoroDelete(stream);
}

TEST_F(FileStreamTest, AFailedSeekForgetsThePositionUntilTheFileIsAsked)
{
    const std::string path = dir.Write("data.bin", Pattern(10));
    StreamInterface* stream = qoro::StreamCFileFactory(const_cast<char*>(path.c_str()));
    StreamCursorInterface* cursor = stream->CreateNewCursor();
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->Seek(6, 0), 0);
    // Position 20 lies beyond the 10 bytes, so the seek is refused. Reading then goes on from 6,
    // the last position that was reached.
    EXPECT_EQ(cursor->Seek(20, 0), -1);
    // The file itself did not move.
    EXPECT_EQ(cursor->Tell(), 6);
    uint8_t byte = 0;
    EXPECT_EQ(cursor->Read(&byte, 1), 1);
    EXPECT_EQ(byte, 6);
    EXPECT_EQ(cursor->Tell(), 7);
    stream->DestroyCursor(cursor);
    qoro::QoroDelete(stream);
}

TEST_F(FileStreamTest, FindsFilesThroughTheFileSystemsDirectory)
{
    dir.Write("snd.bin", Pattern(7));
    ASSERT_EQ(qoro::FileSystemInterface::GetInstance()->PushDirectory(dir.Path().c_str()), 0);
    StreamInterface* stream = qoro::StreamCFileFactory(const_cast<char*>("snd.bin"));
    EXPECT_EQ(stream->Size(), 7);
    qoro::QoroDelete(stream);
}

TEST_F(FileStreamTest, ReadsAnArchiveMemberThroughItsWindow)
{
    // The wanted member lies between two others, so a window with a wrong start or length would
    // expose neighbouring bytes.
    qoro_test::ZipWriter zip;
    zip.Add("first.wav", Pattern(30));
    zip.Add("sfx/shot.wav", Pattern(12));
    zip.Add("last.wav", Pattern(40));
    const std::string archive = dir.Write("a.qvza", zip.Bytes());
    ASSERT_EQ(qoro::FileSystemInterface::GetInstance()->SetArchive(archive.c_str(), true, true, false), 0);

    // Neither the directory nor the case of the stored name "sfx/shot.wav" is given, yet the
    // member must be found with the archive flags used above.
    StreamInterface* stream = qoro::StreamCFileFactory(const_cast<char*>("SHOT.wav"));
    ASSERT_EQ(stream->Size(), 12);
    StreamCursorInterface* cursor = stream->CreateNewCursor();
    ASSERT_NE(cursor, nullptr);
    std::vector<uint8_t> bytes(40, 0xEE);
    // The archive holds more data after the member, so the stop at 12 comes from the window and
    // not from the end of the file.
    EXPECT_EQ(cursor->Read(bytes.data(), 40), 12);
    bytes.resize(12);
    EXPECT_EQ(bytes, Pattern(12));
    EXPECT_TRUE(cursor->EndOfStream());
    ASSERT_EQ(cursor->Seek(0, 2), 0); // the member's last byte
    uint8_t last = 0;
    EXPECT_EQ(cursor->Read(&last, 1), 1);
    EXPECT_EQ(last, 11);
    stream->DestroyCursor(cursor);
    qoro::QoroDelete(stream);
}

TEST(MemoryStreamTest, OwnershipFollowsCopyAndTakeOwnership)
{
    uint8_t local[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    // Neither flag: the caller's bytes are used in place and never freed (a free of this stack
    // array would be reported by the address sanitizer).
    StreamMemoryBufferParams borrow = {local, 8, false, false};
    StreamInterface* borrowed = qoro::StreamMemoryBufferFactory(&borrow);
    StreamCursorInterface* cursor = borrowed->CreateNewCursor();
    // No buffer is offered, which works because a memory cursor points `ref` at the stream's own
    // bytes.
    unsigned char* ref = nullptr;
    EXPECT_EQ(cursor->ReadRef(ref, 8), 8);
    EXPECT_EQ(ref, local);
    borrowed->DestroyCursor(cursor);
    qoro::QoroDelete(borrowed);

    // Copy without ownership: a private copy, freed with the stream.
    StreamMemoryBufferParams copy = {local, 8, true, false};
    StreamInterface* copied = qoro::StreamMemoryBufferFactory(&copy);
    // Changed after the stream was made: reading 1 and not 99 proves that the bytes were copied at
    // creation.
    local[0] = 99;
    cursor = copied->CreateNewCursor();
    uint8_t first = 0;
    EXPECT_EQ(cursor->Read(&first, 1), 1);
    EXPECT_EQ(first, 1);
    copied->DestroyCursor(cursor);
    qoro::QoroDelete(copied);

    // Taking ownership: the stream frees the caller's block (a leak would be reported otherwise).
    void* block = QoroAlloc(16);
    // Ownership passes to the stream here, so the test must not free the block itself. It was
    // taken from QoroAlloc, not from the stack as in the cases above.
    StreamMemoryBufferParams adopt = {block, 16, false, true};
    StreamInterface* adopted = qoro::StreamMemoryBufferFactory(&adopt);
    EXPECT_EQ(adopted->Size(), 16);
    qoro::QoroDelete(adopted);
}

TEST(MemoryStreamTest, AStreamWithoutBytesHasNoCursor)
{
    StreamInterface* empty = qoro::StreamMemoryBufferFactory(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Size(), 0);
    EXPECT_EQ(empty->CreateNewCursor(), nullptr);
    qoro::QoroDelete(empty);

    uint8_t local[4] = {};
    // A valid pointer with length 0 counts as no bytes, just like null parameters: the stream
    // exists but gives no cursor.
    StreamMemoryBufferParams zero = {local, 0, true, false};
    StreamInterface* nothing = qoro::StreamMemoryBufferFactory(&zero);
    EXPECT_EQ(nothing->CreateNewCursor(), nullptr);
    qoro::QoroDelete(nothing);
}

} // namespace
