/*
 * Checks CMemoryStream byte by byte: how values are laid out, how the buffer grows, and what
 * happens when reading or writing fails. Numbers are stored high byte first, and a block is a
 * two-byte length, its content and an end byte. One position serves reading and writing, so the
 * tests set it back to 0 before reading what they wrote. A failed call sets an error flag that
 * stays until it is cleared. Most tests are tables of lambdas, run on a new stream per case; View
 * supplies read-only streams over given bytes.
 */
#include "engine/io/CMemoryStream.h"

#include "engine/core/vector3d.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Copies the written bytes only, up to the size; spare capacity behind them is left out.
Bytes Contents(const CMemoryStream& s)
{
    return Bytes(s.GetBuffer(), s.GetBuffer() + s.GetSize());
}

/// A read-only stream over a copy of `bytes` that the test keeps alive.
struct View
{
    // The final false leaves the bytes with the View, so the stream must not free them.
    explicit View(Bytes b)
        : bytes(std::move(b)), stream(bytes.data(), static_cast<unsigned>(bytes.size()), false)
    {
    }
    // Has to stay above the stream: members are built in the order of declaration, and the stream
    // takes its pointer from this vector.
    Bytes bytes;
    CMemoryStream stream;
};

// One value with its writer, the exact bytes it must produce and the matching reader. Comparing
// the bytes as well catches a writer and reader that are wrong in the same way.
struct RoundTripCase
{
    const char* name;
    std::function<bool(CMemoryStream&)> write;
    Bytes expected;
    // Reads the value back and returns true when it equals what was written.
    std::function<bool(CMemoryStream&)> readBack;
};

TEST(CMemoryStreamTest, WritesEachTypeWithExactBytesAndReadsItBack)
{
    // The typed calls such as WriteInt and the overloads of Write and Read are mixed over the
    // rows, so both ways are held to the same layout.
    const RoundTripCase cases[] = {
        {"bool true",
         [](CMemoryStream& s) { return s.WriteBool(true); },
         {0x01},
         [](CMemoryStream& s) { return s.ReadBool() == true; }},
        {"bool false via Write",
         [](CMemoryStream& s) { return s.Write(false); },
         {0x00},
         [](CMemoryStream& s)
         {
             // Starts as the opposite of the expected value, so a Read that stores nothing is
             // noticed.
             bool v = true;
             return s.Read(v) && !v;
         }},
        {"char sign-extends",
         [](CMemoryStream& s) { return s.WriteChar(char(0xF0)); },
         {0xF0},
         [](CMemoryStream& s) { return s.ReadChar() == -16; }},
        {"unsigned char",
         [](CMemoryStream& s) { return s.Write((unsigned char)200); },
         {0xC8},
         [](CMemoryStream& s)
         {
             unsigned char v = 0;
             // The byte 0xC8 would be -56 if it passed through a signed char.
             return s.Read(v) && v == 200;
         }},
        {"short 258",
         [](CMemoryStream& s) { return s.WriteShort(258); },
         {0x01, 0x02},
         [](CMemoryStream& s) { return s.ReadShort() == 258; }},
        {"short -2",
         [](CMemoryStream& s) { return s.Write((short)-2); },
         {0xFF, 0xFE},
         [](CMemoryStream& s)
         {
             // -2 is FF FE in two's complement, with the high byte in front.
             short v = 0;
             return s.Read(v) && v == -2;
         }},
        {"unsigned short 65000",
         [](CMemoryStream& s) { return s.Write((unsigned short)65000); },
         {0xFD, 0xE8},
         [](CMemoryStream& s)
         {
             unsigned short v = 0;
             // 65000 is 0xFDE8, or 253 * 256 + 232; read as a signed short it would be -536.
             return s.Read(v) && v == 65000;
         }},
        {"int -2",
         [](CMemoryStream& s) { return s.WriteInt(-2); },
         {0xFF, 0xFF, 0xFF, 0xFE},
         [](CMemoryStream& s) { return s.ReadInt() == -2; }},
        {"int 0x01020304",
         [](CMemoryStream& s) { return s.Write(0x01020304); },
         {0x01, 0x02, 0x03, 0x04},
         [](CMemoryStream& s)
         {
             int v = 0;
             // Four different bytes make any swap visible, which a value like -1 could not do.
             return s.Read(v) && v == 0x01020304;
         }},
        {"int min",
         [](CMemoryStream& s) { return s.Write(INT_MIN); },
         {0x80, 0x00, 0x00, 0x00},
         [](CMemoryStream& s) { return s.ReadInt() == INT_MIN; }},
        {"float 1.0",
         [](CMemoryStream& s) { return s.WriteFloat(1.0f); },
         {0x3F, 0x80, 0x00, 0x00},
         [](CMemoryStream& s) { return s.ReadFloat() == 1.0f; }},
        {"float -2.5",
         [](CMemoryStream& s) { return s.Write(-2.5f); },
         {0xC0, 0x20, 0x00, 0x00},
         [](CMemoryStream& s)
         {
             float v = 0;
             // -2.5 has the bit pattern 0xC0200000, stored high byte first like an integer.
             return s.Read(v) && v == -2.5f;
         }},
        {"float vector3d",
         [](CMemoryStream& s) { return s.Write(vitrel::core::vector3d<float>(1.0f, -2.0f, 0.5f)); },
         {0x3F, 0x80, 0, 0, 0xC0, 0x00, 0, 0, 0x3F, 0x00, 0, 0},
         [](CMemoryStream& s)
         {
             // Twelve bytes without a count: X, Y and Z follow each other as floats.
             vitrel::core::vector3d<float> v;
             return s.Read(v) && v.X == 1.0f && v.Y == -2.0f && v.Z == 0.5f;
         }},
        {"int vector",
         [](CMemoryStream& s) {
             // The four-byte element count comes first, then the elements: 2, 1 and -1 make 12
             // bytes.
             return s.Write(std::vector<int>{1, -1});
         },
         {0, 0, 0, 2, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF},
         [](CMemoryStream& s)
         {
             // Reading replaces the old content: the five nines must be gone, not followed by the
             // new values.
             std::vector<int> v(5, 9);
             return s.Read(v) && v == std::vector<int>{1, -1};
         }},
        {"empty int vector",
         [](CMemoryStream& s) { return s.Write(std::vector<int>{}); },
         {0, 0, 0, 0},
         [](CMemoryStream& s)
         {
             // A count of 0 is a valid vector and must empty the target.
             std::vector<int> v(3, 9);
             return s.Read(v) && v.empty();
         }},
        {"NUL-terminated string",
         [](CMemoryStream& s) { return s.WriteString("abc"); },
         {0x61, 0x62, 0x63, 0x00},
         [](CMemoryStream& s) { return std::strcmp(s.ReadString(), "abc") == 0 && s.GetPos() == 4; }},
        {"empty string",
         [](CMemoryStream& s) { return s.WriteString(""); },
         {0x00},
         [](CMemoryStream& s) { return std::strcmp(s.ReadString(), "") == 0 && s.GetPos() == 1; }},
        {"raw data",
         [](CMemoryStream& s) { return s.WriteData("\x19\0\0\0", 4); },
         {0x19, 0, 0, 0},
         [](CMemoryStream& s)
         {
             // Raw data carries no length of its own, so the reader has to know the 4. The zero
             // bytes are ordinary content here and do not end anything.
             unsigned char v[4] = {};
             return s.ReadData(v, 4) && v[0] == 0x19 && v[3] == 0;
         }},
        {"empty block",
         [](CMemoryStream& s) { return s.WriteBlockStart() && s.WriteBlockEnd(); },
         {0x00, 0x00, 0x55},
         [](CMemoryStream& s) { return s.ReadBlockStart() == 0 && s.ReadBlockEnd(); }},
        {"block with one int",
         [](CMemoryStream& s) { return s.WriteBlockStart() && s.WriteInt(7) && s.WriteBlockEnd(); },
         {0x00, 0x04, 0x00, 0x00, 0x00, 0x07, 0x55},
         [](CMemoryStream& s) { return s.ReadBlockStart() == 4 && s.ReadInt() == 7 && s.ReadBlockEnd(); }},
    };
    for (const RoundTripCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two bytes hold few of these values, so most rows also make the buffer grow while
        // writing.
        CMemoryStream stream(2);
        ASSERT_TRUE(c.write(stream));
        EXPECT_EQ(Contents(stream), c.expected);
        EXPECT_EQ(stream.GetPos(), static_cast<int>(c.expected.size()));
        stream.SetPos(0);
        EXPECT_TRUE(c.readBack(stream));
        // Reading has to use up exactly what writing produced; otherwise the next value in a real
        // record would start at the wrong byte.
        EXPECT_EQ(stream.GetPos(), static_cast<int>(c.expected.size()));
        EXPECT_FALSE(stream.HasError());
    }
}

TEST(CMemoryStreamTest, IntReadsBackAsTwoShorts)
{
    // -2 as an int is FF FF FF FE. The first half reads as -1 and the second as -2, since the high
    // half is stored first.
    CMemoryStream stream(4);
    stream.WriteInt(-2);
    stream.SetPos(0);
    EXPECT_EQ(stream.ReadShort(), -1);
    EXPECT_EQ(stream.ReadShort(), -2);
}

TEST(CMemoryStreamTest, NestedBlocksBackPatchTheirLengths)
{
    // The bytes lie as follows: 'K' at 0, the outer length at 1, the short at 3, the inner length
    // at 5, the int at 7, the inner end byte at 11, 'z' at 12, the outer end byte at 13 and 'E' at
    // 14. The starting capacity of 1 forces growth while blocks are open, so their start must
    // survive a new buffer.
    CMemoryStream stream(1);
    stream.WriteChar('K');
    stream.WriteBlockStart();
    stream.WriteShort(0x1234);
    stream.WriteBlockStart();
    stream.WriteInt(5);
    // Closes the block opened last; the outer one stays open and can take more content before its
    // own end.
    ASSERT_TRUE(stream.WriteBlockEnd());
    stream.WriteChar('z');
    ASSERT_TRUE(stream.WriteBlockEnd());
    stream.WriteChar('E');
    // Outer content: the short (2), the inner block (2 + 4 + 1) and 'z' (1) = 10.
    const Bytes expected = {'K', 0x00, 0x0A, 0x12, 0x34, 0x00, 0x04, 0, 0, 0, 5, 0x55, 'z', 0x55, 'E'};
    EXPECT_EQ(Contents(stream), expected);

    // A reader that does not know the record skips it whole.
    stream.SetPos(1);
    // From 1 the skip passes 2 length bytes, 10 of content and 1 end byte, which leads to 14. The
    // inner block needs no handling, being part of the content.
    EXPECT_TRUE(stream.SkipBlock());
    EXPECT_EQ(stream.GetPos(), 14);
    EXPECT_EQ(stream.ReadChar(), 'E');

    // One that does reads into the inner block and skips the rest.
    stream.SetPos(1);
    EXPECT_EQ(stream.ReadBlockStart(), 10);
    EXPECT_EQ(stream.ReadShort(), 0x1234);
    // The position is 5, at the inner length, so 2 + 4 + 1 bytes lead to 'z' at 12.
    EXPECT_TRUE(stream.SkipBlock());
    EXPECT_EQ(stream.ReadChar(), 'z');
    EXPECT_TRUE(stream.ReadBlockEnd());
    EXPECT_FALSE(stream.HasError());
}

TEST(CMemoryStreamTest, AnyBlockEndByteIsAccepted)
{
    // WriteBlockEnd puts 0x55, but readers just step over the byte without comparing it. The byte
    // still has to be there.
    for (unsigned char endByte : {0x00, 0x54, 0xFF})
    {
        SCOPED_TRACE(static_cast<int>(endByte));
        // Two blocks in a row: one with the content 'a', read piece by piece, and an empty one
        // that is skipped. Reaching 'E' shows that both ways used up the end byte.
        const unsigned char data[] = {0x00, 0x01, 'a', endByte, 0x00, 0x00, endByte, 'E'};
        CMemoryStream stream(data, sizeof data, false);
        EXPECT_EQ(stream.ReadBlockStart(), 1);
        EXPECT_EQ(stream.ReadChar(), 'a');
        EXPECT_TRUE(stream.ReadBlockEnd());
        EXPECT_TRUE(stream.SkipBlock());
        EXPECT_EQ(stream.ReadChar(), 'E');
        EXPECT_FALSE(stream.HasError());
    }
}

TEST(CMemoryStreamTest, GrowsToTwiceTheNeededExtentKeepingData)
{
    // After 14 bytes the int needs an extent of 18, which does not fit into 16. The new capacity
    // is twice that extent, 36, not twice the old capacity.
    CMemoryStream stream(16);
    for (int i = 0; i < 14; ++i)
        stream.WriteChar(static_cast<char>(i + 1));
    ASSERT_EQ(stream.GetCapacity(), 16);
    ASSERT_TRUE(stream.WriteInt(0x0A0B0C0D));
    EXPECT_EQ(stream.GetCapacity(), 36);
    EXPECT_EQ(stream.GetSize(), 18);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(stream.GetBuffer()[i], i + 1);
    // Index 17 is the last byte of the int, so the value was written after the old data had been
    // moved.
    EXPECT_EQ(stream.GetBuffer()[17], 0x0D);
}

TEST(CMemoryStreamTest, OverwriteInPlaceKeepsTheSize)
{
    // The size is the furthest extent written, not the current position. Two bytes written at 0
    // leave it at 8 and change just the first half of the first int.
    CMemoryStream stream(8);
    stream.WriteInt(1);
    stream.WriteInt(2);
    stream.SetPos(0);
    stream.WriteShort(-1);
    EXPECT_EQ(stream.GetSize(), 8);
    EXPECT_EQ(Contents(stream), (Bytes{0xFF, 0xFF, 0, 1, 0, 0, 0, 2}));
}

TEST(CMemoryStreamTest, ReusedStreamIsFilledThroughItsBuffer)
{
    CMemoryStream stream(4);
    stream.WriteInt(99);
    stream.SetPos(0);
    // Setting the size to 0 forgets the content but leaves the stream usable, so one stream can
    // serve several files.
    ASSERT_TRUE(stream.SetSize(0));
    const Bytes file = {0, 0, 0, 25, 0xAB};
    // The order of the steps matters: room for 5 bytes must exist before the size can be set to 5,
    // and the buffer pointer is fetched last because growing may replace the buffer.
    ASSERT_TRUE(stream.AssureAddSize(static_cast<int>(file.size())));
    ASSERT_TRUE(stream.SetSize(static_cast<int>(file.size())));
    std::memcpy(stream.GetBuffer(), file.data(), file.size());
    EXPECT_EQ(stream.ReadInt(), 25);
    // The char is signed, so 0xAB reads as -85.
    EXPECT_EQ(stream.ReadChar(), static_cast<signed char>(0xAB));
    // SetSize never makes room by itself and refuses a size above the capacity.
    EXPECT_FALSE(stream.SetSize(stream.GetCapacity() + 1));
}

TEST(CMemoryStreamTest, ReadOnlyStreamRefusesEveryWrite)
{
    View view({1, 2, 3, 4});
    CMemoryStream& s = view.stream;
    // The stream reports a capacity of 0 although 4 bytes can be read: none of them may be written
    // over.
    EXPECT_EQ(s.GetCapacity(), 0);
    // Covers the typed writes, the raw ones, the start of a block and the request for room. Each
    // has to fail by itself, before it moves the position or touches a byte.
    const std::vector<std::function<bool()>> writes = {
        [&] { return s.WriteBool(true); },   [&] { return s.WriteChar('a'); },
        [&] { return s.WriteShort(1); },     [&] { return s.WriteInt(1); },
        [&] { return s.WriteFloat(1.0f); },  [&] { return s.Write(std::vector<int>{1}); },
        [&] { return s.WriteString("x"); },  [&] { return s.WriteData("x", 1); },
        [&] { return s.WriteBlockStart(); }, [&] { return s.AssureAddSize(1); },
    };
    for (const auto& write : writes)
        EXPECT_FALSE(write());
    EXPECT_EQ(s.GetPos(), 0);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(view.bytes, (Bytes{1, 2, 3, 4}));
    EXPECT_TRUE(s.HasError());
    // The refused writes set the error flag, yet reading goes on normally from position 0.
    EXPECT_EQ(s.ReadInt(), 0x01020304);
    // Destroying the stream must not free the caller's data (ASan reports it otherwise).
}

TEST(CMemoryStreamTest, OwnedBufferIsFreedAndMayBeReplaced)
{
    // With true as the last argument the array belongs to the stream, so the test does not delete
    // it.
    unsigned char* data = new unsigned char[2]{0x00, 0x05};
    CMemoryStream stream(data, 2, true);
    EXPECT_EQ(stream.GetCapacity(), 2);
    EXPECT_EQ(stream.ReadShort(), 5);
    // The position is 2 after the short, so the int needs 6 bytes and the given array of 2 has to
    // be replaced. The old bytes are carried over.
    EXPECT_TRUE(stream.WriteInt(1));
    EXPECT_EQ(Contents(stream), (Bytes{0x00, 0x05, 0, 0, 0, 1}));
}

TEST(CMemoryStreamTest, LengthPrefixedString)
{
    struct Case
    {
        const char* name;
        Bytes data;
        bool ok;
        std::string expected;
        int endPos;
    };
    // The length is a signed short of two bytes, so FF FE is -2 and counts as an empty string. In
    // the first row 2 + 3 bytes are used and 'x' stays unread. In the "length past the data" row
    // the position goes back to 0, so the length that was already read is given back too.
    const Case cases[] = {
        {"three bytes", {0x00, 0x03, 'a', 'b', 'c', 'x'}, true, "abc", 5},
        {"embedded NUL kept", {0x00, 0x02, 'a', 0x00}, true, std::string("a\0", 2), 4},
        {"length 0 consumes only the length", {0x00, 0x00, 'a'}, true, "", 2},
        {"negative length consumes only the length", {0xFF, 0xFE, 'a'}, true, "", 2},
        {"length past the data", {0x00, 0x05, 'a', 'b'}, false, "", 0},
        {"truncated length", {0x00}, false, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        View view(c.data);
        // Old text must not survive, neither a length of 0 nor a failed read.
        std::string out = "old";
        EXPECT_EQ(view.stream.ReadString(out), c.ok);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(view.stream.GetPos(), c.endPos);
        EXPECT_EQ(view.stream.HasError(), !c.ok);
    }
}

TEST(CMemoryStreamTest, TruncatedAndHostileInputReadsAsErrors)
{
    struct Case
    {
        const char* name;
        Bytes data;
        std::function<bool(CMemoryStream&)> read; // true when the failed read yielded zero/empty
    };
    // Each row holds too little data or a length that cannot be met. The target has to end up zero
    // or empty, so a caller who ignores the result does not work with stale values.
    const Case cases[] = {
        {"int from 3 bytes", {1, 2, 3}, [](CMemoryStream& s) { return s.ReadInt() == 0; }},
        {"short from 1 byte", {1}, [](CMemoryStream& s) { return s.ReadShort() == 0; }},
        {"bool from nothing", {}, [](CMemoryStream& s) { return s.ReadBool() == false; }},
        {"float from 2 bytes", {0x3F, 0x80}, [](CMemoryStream& s) { return s.ReadFloat() == 0.0f; }},
        {"vector3d from 11 bytes", Bytes(11, 0x3F),
         [](CMemoryStream& s)
         {
             // Eleven bytes would be enough for X and Y, but the vector is read as a whole: all
             // three become 0.
             vitrel::core::vector3d<float> v(1, 1, 1);
             return !s.Read(v) && v.X == 0 && v.Y == 0 && v.Z == 0;
         }},
        {"vector count larger than the data",
         {0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2},
         [](CMemoryStream& s)
         {
             // The count promises three ints and the data holds two. The result is empty rather
             // than the two that are there.
             std::vector<int> v(4, 1);
             return !s.Read(v) && v.empty();
         }},
        {"huge vector count",
         {0x7F, 0xFF, 0xFF, 0xFF},
         [](CMemoryStream& s)
         {
             // 0x7FFFFFFF ints take more bytes than an int can count, so the count has to be
             // turned down before any memory is set aside for it.
             std::vector<int> v;
             return !s.Read(v) && v.empty();
         }},
        {"negative vector count",
         {0xFF, 0xFF, 0xFF, 0xFF},
         [](CMemoryStream& s)
         {
             // The count reads as -1 and must not be taken for a huge unsigned number or for an
             // empty vector that succeeds.
             std::vector<int> v(2, 1);
             return !s.Read(v) && v.empty();
         }},
        {"string without terminator",
         {'a', 'b'},
         [](CMemoryStream& s) { return std::strcmp(s.ReadString(), "") == 0; }},
        {"raw data past the end",
         {1, 2},
         [](CMemoryStream& s)
         {
             // The nines must be overwritten with zeros although two of the three bytes were
             // available.
             unsigned char v[3] = {9, 9, 9};
             return !s.ReadData(v, 3) && v[0] == 0 && v[2] == 0;
         }},
        {"negative raw length",
         {1, 2},
         [](CMemoryStream& s)
         {
             // Nothing is expected of the target here, because a negative length names no bytes to
             // clear.
             unsigned char v[1] = {9};
             return !s.ReadData(v, -1);
         }},
        {"skip of a block longer than the data",
         {0x00, 0x04, 1, 2, 0x55},
         [](CMemoryStream& s) { return !s.SkipBlock(); }},
        {"skip of a block missing its end byte",
         {0x00, 0x02, 1, 2},
         [](CMemoryStream& s) { return !s.SkipBlock(); }},
        {"block end missing",
         {0x00, 0x00},
         [](CMemoryStream& s) { return s.ReadBlockStart() == 0 && !s.ReadBlockEnd(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Heap copy of exactly the data, so that ASan sees any read past it.
        View view(c.data);
        // Every row gets its own stream, so the error flag checked next comes from this read
        // alone.
        EXPECT_TRUE(c.read(view.stream));
        EXPECT_TRUE(view.stream.HasError());
    }
}

TEST(CMemoryStreamTest, EmptyReadsOfAnEmptyStreamSucceedWithoutTouchingMemory)
{
    // Streams without a buffer: nothing to copy from, and reading nothing is not an error.
    CMemoryStream borrowed(nullptr, 0, false);
    CMemoryStream sized(0);
    // One stream was given a null pointer, the other was made with no room; both must act alike.
    for (CMemoryStream* stream : {&borrowed, &sized})
    {
        unsigned char byte = 7;
        EXPECT_TRUE(stream->ReadData(&byte, 0));
        // A null target is allowed as long as the length is 0.
        EXPECT_TRUE(stream->ReadData(nullptr, 0));
        EXPECT_EQ(byte, 7);
        EXPECT_EQ(stream->GetPos(), 0);
        EXPECT_FALSE(stream->HasError());
        EXPECT_FALSE(stream->ReadData(&byte, 1));
        // Asking for one real byte fails and clears the target, which still held 7 after the empty
        // read.
        EXPECT_EQ(byte, 0);
    }
}

TEST(CMemoryStreamTest, ErrorIsStickyAndFailedReadsDoNotMove)
{
    // Five bytes: the first int takes four of them, the second finds one and fails at position 4.
    // That last byte can still be read as a char, since the flag does not block later reads.
    View view({0, 0, 0, 7, 1});
    CMemoryStream& s = view.stream;
    EXPECT_EQ(s.ReadInt(), 7);
    EXPECT_EQ(s.ReadInt(), 0);
    EXPECT_EQ(s.GetPos(), 4);
    EXPECT_TRUE(s.HasError());
    EXPECT_EQ(s.ReadChar(), 1);
    // The good read in between must not hide the earlier failure, so a whole record can be read
    // first and checked once at the end.
    EXPECT_TRUE(s.HasError());
    s.ClearError();
    EXPECT_FALSE(s.HasError());

    // A position outside the data (set by a caller) reads nothing.
    for (int pos : {-1, 6, INT_MAX})
    {
        s.SetPos(pos);
        // Cleared after the position is set, so the flag checked below can only come from the
        // read.
        s.ClearError();
        EXPECT_EQ(s.ReadShort(), 0);
        EXPECT_TRUE(s.HasError());
    }
}

TEST(CMemoryStreamTest, WritesTheFormatCannotHoldFailVisibly)
{
    {
        CMemoryStream s(4);
        // No block is open, so there is no length to fill in and no end byte is written.
        EXPECT_FALSE(s.WriteBlockEnd());
        EXPECT_EQ(s.GetSize(), 0);
        EXPECT_TRUE(s.HasError());
    }
    {
        // 65535 content bytes are the most a block can hold.
        CMemoryStream s(16);
        // One byte more than the two-byte length can express, since 65535 is 0xFFFF.
        const std::vector<char> content(65536, 'x');
        s.WriteBlockStart();
        s.WriteData(content.data(), 65535);
        EXPECT_TRUE(s.WriteBlockEnd());
        EXPECT_EQ(s.GetBuffer()[0], 0xFF);
        EXPECT_EQ(s.GetBuffer()[1], 0xFF);
        // 2 length bytes and 65535 of content put the end byte at index 65537.
        EXPECT_EQ(s.GetBuffer()[65537], 0x55);
        EXPECT_FALSE(s.HasError());

        // Position and size both go back, so the second block is built from the start of the same
        // buffer.
        s.SetPos(0);
        s.SetSize(0);
        s.WriteBlockStart();
        s.WriteData(content.data(), 65536);
        EXPECT_FALSE(s.WriteBlockEnd());
        // 2 + 65536 bytes: the content stays, but no end byte was added to it.
        EXPECT_EQ(s.GetSize(), 65538);
        EXPECT_TRUE(s.HasError());
    }
    {
        CMemoryStream s(4);
        // 32766 letters and the terminator make 32767 bytes, the most a string may take.
        const std::string longest(32766, 'a');
        EXPECT_TRUE(s.WriteString(longest.c_str()));
        EXPECT_EQ(s.GetSize(), 32767);
        // One letter more would need 32768 bytes. The write is refused as a whole, so the size
        // stays that of the first string.
        const std::string tooLong(32767, 'a');
        EXPECT_FALSE(s.WriteString(tooLong.c_str()));
        EXPECT_FALSE(s.WriteString(nullptr));
        EXPECT_EQ(s.GetSize(), 32767);
        EXPECT_TRUE(s.HasError());
    }
    {
        CMemoryStream s(4);
        EXPECT_FALSE(s.WriteData("abc", -1));
        EXPECT_FALSE(s.AssureAddSize(-1));
        // Four bytes from here would end beyond INT_MAX, so the extent cannot be computed as an
        // int. The write has to fail without growing, which the unchanged capacity shows.
        s.SetPos(INT_MAX - 1);
        EXPECT_FALSE(s.WriteInt(1));
        EXPECT_EQ(s.GetCapacity(), 4);
    }
}

} // namespace
