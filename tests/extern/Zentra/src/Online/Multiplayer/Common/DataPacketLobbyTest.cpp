/*
 * Checks how a lobby packet lays its fields out as bytes and how it reads them back. Building
 * tests add fields to a fresh packet and compare what lies behind the first two bytes, which stay
 * reserved until packMessage puts the length there. Reading tests load a body without that prefix,
 * so a built packet is cut at offset 2 before it is loaded again. Getters that hand out text,
 * blobs or nested packets allocate them, and the test deletes the result. Failed reads are checked
 * for their out-values and position as well as for the returned false.
 */
#include "extern/Zentra/src/Online/Multiplayer/Common/DataPacketLobby.h"

#include "tests/extern/Zentra/src/Online/Multiplayer/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

/// The bytes written after the two-byte room of the length prefix.
Bytes Written(DataPacketLobby& packet)
{
    // The position counts the two reserved bytes, so a packet with nothing added must stand at 2
    // for this range to be empty. The rows below that expect no bytes depend on that.
    return Bytes(packet.getMessageBody() + 2, packet.getMessageBody() + packet.getPosition());
}

/// A packet loaded for reading with the bytes.
std::unique_ptr<DataPacketLobby> Loaded(Bytes bytes)
{
    // The vector is a local copy that is gone once the caller reads, so the tests rely on the
    // packet keeping its own bytes.
    std::unique_ptr<DataPacketLobby> packet(new DataPacketLobby());
    packet->setMessageBody(bytes.data(), static_cast<int>(bytes.size()));
    return packet;
}

// A writable array rather than a literal, because the blob test also assigns it to a plain char
// pointer.
char kAbc[] = "abc";

TEST(DataPacketLobby, EmptyMessageIsItsHeadBehindTheLength)
{
    DataPacketLobby packet;
    packet.InitMessage(9);
    packet.packMessage();
    EXPECT_EQ(8, packet.getMessageLen());
    // The length does not count itself: 8 bytes in all give 00 06. Behind it come the fixed 01 02
    // and the type 9 as four big-endian bytes.
    EXPECT_EQ("00 06 01 02 00 00 00 09",
              ToHex(Bytes(packet.getMessageBody(), packet.getMessageBody() + packet.getMessageLen())));
}

TEST(DataPacketLobby, FieldEncodings)
{
    struct Case
    {
        const char* name;
        // Each row wraps one add call, so methods with different signatures can share the loop.
        std::function<bool(DataPacketLobby&)> add;
        // What the add call returns. Strings and blobs differ here: an empty, null or negative
        // string is refused, while an absent or negative blob succeeds and is written as length 0.
        bool result;
        const char* bytes;
    } cases[] = {
        {"byte", [](DataPacketLobby& p) { return p.addByte(0xAB); }, true, "AB"},
        {"short -2", [](DataPacketLobby& p) { return p.addShort(-2); }, true, "FF FE"},
        {"int -1", [](DataPacketLobby& p) { return p.addInt(-1); }, true, "FF FF FF FF"},
        {"int big-endian", [](DataPacketLobby& p) { return p.addInt(0x01020304); }, true, "01 02 03 04"},
        {"float 1.0 little-endian", [](DataPacketLobby& p) { return p.addFloat(1.0f); }, true, "00 00 80 3F"},
        // -2.5 is 0xC0200000.
        {"float -2.5", [](DataPacketLobby& p) { return p.addFloat(-2.5f); }, true, "00 00 20 C0"},
        {"short-length string", [](DataPacketLobby& p) { return p.addShortLenString("ab", 2); }, true,
         "00 02 61 62"},
        {"empty string writes nothing", [](DataPacketLobby& p) { return p.addShortLenString("", 0); }, false,
         ""},
        {"null string writes nothing", [](DataPacketLobby& p) { return p.addShortLenString(nullptr, 3); },
         false, ""},
        {"negative string length", [](DataPacketLobby& p) { return p.addShortLenString("ab", -1); }, false,
         ""},
        {"raw bytes", [](DataPacketLobby& p) { return p.addQueryString("xyz", 3); }, true, "78 79 7A"},
        {"raw bytes of length 0", [](DataPacketLobby& p) { return p.addQueryString("xyz", 0); }, false, ""},
        {"blob", [](DataPacketLobby& p) { return p.addBlob(kAbc, 3); }, true, "00 03 61 62 63"},
        {"absent blob", [](DataPacketLobby& p) { return p.addBlob(nullptr, 5); }, true, "00 00"},
        {"negative blob length", [](DataPacketLobby& p) { return p.addBlob(kAbc, -1); }, true, "00 00"},
        {"byte-length string", [](DataPacketLobby& p) { return p.addByteLenString("ab", 2); }, false, ""},
        {"byte-length wide string", [](DataPacketLobby& p) { return p.addByteLenWideString(L"ab", 2); },
         false, ""},
        {"short-length wide string", [](DataPacketLobby& p) { return p.addShortLenWideString(L"ab", 2); },
         false, ""},
    };
    for (const Case& c : cases)
    {
        // A new packet for each row keeps the bytes of one case out of the next.
        DataPacketLobby packet;
        EXPECT_EQ(c.result, c.add(packet)) << c.name;
        // For refused rows this also proves that no half-written field, such as a length without
        // its text, stays behind.
        EXPECT_EQ(c.bytes, ToHex(Written(packet))) << c.name;
    }
}

TEST(DataPacketLobby, UnsupportedReadsAnswerFalseAndLeaveThePosition)
{
    // These bytes would be a valid short-length string, so the refusals come from the getters
    // themselves and not from missing data.
    auto packet = Loaded(Hex("00 02 61 62"));
    char* text = nullptr;
    wchar_t* wide = nullptr;
    unsigned char length = 0;
    EXPECT_FALSE(packet->getByteLenString(text, length));
    EXPECT_FALSE(packet->getByteLenWideString(wide, length));
    EXPECT_FALSE(packet->getShortLenWideString(wide, length));
    EXPECT_EQ(0, packet->getPosition());
}

TEST(DataPacketLobby, GrowsByDoublingAndKeepsEveryByte)
{
    DataPacketLobby packet;
    // 5000 bytes and the two reserved ones make 5002, which needs one doubling from 4096 to 8192.
    // The values repeat every 251 bytes, out of step with powers of two, so a block copied to the
    // wrong place while growing would show.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(packet.addByte(static_cast<unsigned char>(i % 251)));
    EXPECT_EQ(8192, packet.getBufferSize());
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(i % 251, packet.getMessageBody()[2 + i]) << i;

    // 20004 bytes after the prefix room need two doublings past 8192.
    DataPacketLobby blob;
    std::vector<char> data(20000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    // The length travels as a signed short, so 20000 still fits below its limit of 32767.
    ASSERT_TRUE(blob.addBlob(data.data(), 20000));
    EXPECT_EQ(32768, blob.getBufferSize());
    blob.packMessage();
    auto read = Loaded(Bytes(blob.getMessageBody() + 2, blob.getMessageBody() + blob.getMessageLen()));
    char* back = nullptr;
    short length = 0;
    ASSERT_TRUE(read->getBlob(back, length));
    EXPECT_EQ(20000, length);
    EXPECT_EQ(0, std::memcmp(back, data.data(), data.size()));
    // The blob was allocated for the caller, who must free it with the array form of delete.
    delete[] back;
}

TEST(DataPacketLobby, ReadsStopAtTheValidBytes)
{
    auto packet = Loaded(Hex("0A 0B 0C"));
    int value = 5;
    // Four bytes are needed and three are there. The failed read zeroes the value but consumes
    // nothing, which is why the loop below can still read all three bytes.
    EXPECT_FALSE(packet->getInt(value));
    EXPECT_EQ(0, value);
    float number = 1.0f;
    EXPECT_FALSE(packet->getFloat(number));
    EXPECT_EQ(0.0f, number);
    unsigned char byte = 0;
    for (int expected : {0x0A, 0x0B, 0x0C})
    {
        EXPECT_TRUE(packet->getByte(byte));
        EXPECT_EQ(expected, byte);
    }
    // Set to something other than 0 so that the check below proves the failed read wrote the
    // value.
    byte = 9;
    EXPECT_FALSE(packet->getByte(byte));
    EXPECT_EQ(0, byte);
    short s = 4;
    EXPECT_FALSE(packet->getShort(s));
    EXPECT_EQ(0, s);
    EXPECT_EQ(3, packet->getPosition());
}

TEST(DataPacketLobby, RoundTripOfEveryField)
{
    DataPacketLobby built;
    built.InitMessage(134);
    built.addShort(-300);
    built.addInt(-123456789);
    // 0.15625 is 5/32 and exact in binary, so the value read back can be compared for equality.
    built.addFloat(0.15625f);
    built.addShortLenString("name", 4);
    built.addBlob(kAbc, 3);
    // Raw bytes carry no length, so the reader must know their size. Here the single one is read
    // back with getByte.
    built.addQueryString("Q", 1);
    built.packMessage();
    ASSERT_EQ(built.getMessageLen() - 2, (built.getMessageBody()[0] << 8) | built.getMessageBody()[1]);

    auto packet = Loaded(Bytes(built.getMessageBody() + 2, built.getMessageBody() + built.getMessageLen()));
    unsigned char one = 0, two = 0;
    // The two fixed head bytes are taken singly first, because GetMessageType simply reads the
    // next four bytes as a number and moves on. From position 2 these are the type, 134.
    EXPECT_TRUE(packet->getByte(one));
    EXPECT_TRUE(packet->getByte(two));
    EXPECT_EQ(1, one);
    EXPECT_EQ(2, two);
    EXPECT_EQ(134, packet->GetMessageType());
    short s = 0;
    EXPECT_TRUE(packet->getShort(s));
    EXPECT_EQ(-300, s);
    int i = 0;
    EXPECT_TRUE(packet->getInt(i));
    EXPECT_EQ(-123456789, i);
    float f = 0;
    EXPECT_TRUE(packet->getFloat(f));
    EXPECT_EQ(0.15625f, f);
    char* text = nullptr;
    short length = 0;
    ASSERT_TRUE(packet->getShortLenString(text, length));
    EXPECT_STREQ("name", text);
    delete[] text;
    ASSERT_TRUE(packet->getBlob(text, length));
    EXPECT_EQ(3, length);
    // Comparing as a C string relies on getBlob putting a zero behind the three bytes, which the
    // wire does not carry.
    EXPECT_STREQ("abc", text);
    delete[] text;
    unsigned char q = 0;
    EXPECT_TRUE(packet->getByte(q));
    EXPECT_EQ('Q', q);
    // Everything has been consumed, so there are no four bytes left and the type reads as 0.
    EXPECT_EQ(0, packet->GetMessageType());
}

TEST(DataPacketLobby, ShortLengthStringsFromTheWire)
{
    struct Case
    {
        const char* name;
        const char* bytes;
        bool result;
        short length;
        const char* text; // null: the text pointer keeps its sentinel, "": set to null
    } cases[] = {
        {"whole", "00 02 68 69", true, 2, "hi"},
        {"longer than the bytes left", "00 05 68 69", false, 5, nullptr},
        {"negative length", "FF FF 68 69", false, -1, nullptr},
        {"length 0", "00 00", false, 0, ""},
        {"no room for the length", "00", false, 0, nullptr},
    };
    // An address the getter cannot come up with itself, so finding it again proves the pointer was
    // left alone.
    char sentinel[] = "sentinel";
    for (const Case& c : cases)
    {
        auto packet = Loaded(Hex(c.bytes));
        char* text = sentinel;
        short length = 77;
        EXPECT_EQ(c.result, packet->getShortLenString(text, length)) << c.name;
        // The length from the wire is reported even when the text is refused: 5 and -1 come back
        // as sent. Only a missing length gives 0.
        EXPECT_EQ(c.length, length) << c.name;
        if (!c.text)
        {
            EXPECT_EQ(sentinel, text) << c.name;
        }
        else if (c.text[0] == '\0')
        {
            EXPECT_EQ(nullptr, text) << c.name;
        }
        else
        {
            EXPECT_STREQ(c.text, text) << c.name;
            // Only a successful read allocates; the sentinel must not be deleted.
            delete[] text;
        }
    }
}

TEST(DataPacketLobby, BlobsFromTheWireAreBoundedByTheMessage)
{
    struct Case
    {
        const char* name;
        const char* bytes;
        bool result;
        short length;
        const char* text;
    } cases[] = {
        {"whole", "00 03 61 62 63", true, 3, "abc"},
        {"length 0 is an empty text", "00 00", true, 0, ""},
        // The buffer behind the message is 4096 bytes of zeros: only the message counts.
        {"longer than the message", "00 10 61 62", false, 0, nullptr},
        {"negative length", "80 00 61", false, 0, nullptr},
        {"no length", "00", false, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        auto packet = Loaded(Hex(c.bytes));
        // Unlike the string getter, a failed getBlob overwrites both outputs: this pointer becomes
        // null and the 77 becomes 0. A length of 0 is a success with an allocated empty text.
        char* text = kAbc;
        short length = 77;
        EXPECT_EQ(c.result, packet->getBlob(text, length)) << c.name;
        EXPECT_EQ(c.length, length) << c.name;
        if (c.text)
        {
            ASSERT_NE(nullptr, text) << c.name;
            EXPECT_STREQ(c.text, text) << c.name;
            delete[] text;
        }
        else
        {
            EXPECT_EQ(nullptr, text) << c.name;
        }
    }
}

TEST(DataPacketLobby, NestedPackets)
{
    // The nested message has six head bytes and two of payload, hence the 00 08 in front of it in
    // the outer packet.
    auto inner = Loaded(Message(17, Hex("AA BB")));
    DataPacketLobby outer;
    outer.InitMessage(5);
    outer.addPacket(inner.get());
    outer.addByte(0xCC);
    EXPECT_EQ("01 02 00 00 00 05 00 08 01 02 00 00 00 11 AA BB CC", ToHex(Written(outer)));
    outer.packMessage();

    auto read = Loaded(Bytes(outer.getMessageBody() + 2, outer.getMessageBody() + outer.getMessageLen()));
    // Called at position 0, this swallows the fixed bytes and half of the type. The short read
    // next takes the other half and leaves the position at the nested length.
    read->GetMessageType(); // 01 02 00 00
    short rest = 0;
    read->getShort(rest); // 00 05
    DataPacket* nested = nullptr;
    read->getPacket(nested);
    ASSERT_NE(nullptr, nested);
    EXPECT_EQ(ToHex(Message(17, Hex("AA BB"))),
              ToHex(Bytes(nested->getMessageBody(), nested->getMessageBody() + nested->getMessageLen())));
    // getPacket creates a new packet that belongs to the caller.
    delete nested;
    unsigned char after = 0;
    // Finding CC here shows that the nested read moved on by exactly its length and its body.
    EXPECT_TRUE(read->getByte(after));
    EXPECT_EQ(0xCC, after);

    // A length of 5 with two bytes left, a length of -2, and a single byte where the length needs
    // two.
    for (const char* bad : {"00 05 01 02", "FF FE 01 02", "00"})
    {
        auto packet = Loaded(Hex(bad));
        // Only a non-null marker that is never dereferenced; the failed read has to replace it
        // with null.
        DataPacket* none = reinterpret_cast<DataPacket*>(&after);
        packet->getPacket(none);
        EXPECT_EQ(nullptr, none) << bad;
        // The position goes back to the start even when the length itself could be read.
        EXPECT_EQ(0, packet->getPosition()) << bad;
    }
}

TEST(DataPacketLobby, SerialisedForm)
{
    auto packet = Loaded(Hex("01 02 03"));
    char out[16];
    int length = 0;
    packet->Packet2String(out, length);
    EXPECT_EQ(5, length);
    EXPECT_EQ("00 03 01 02 03", ToHex(Bytes(out, out + length)));

    DataPacketLobby back;
    // The return value counts the two length bytes too: 2 + 3 = 5. The body then starts at offset
    // 0, without reserved room in front.
    EXPECT_EQ(5, back.String2Packet(out, 5));
    EXPECT_EQ("01 02 03", ToHex(Bytes(back.getMessageBody(), back.getMessageBody() + back.getMessageLen())));

    struct Case
    {
        const char* bytes;
        int length;
    } bad[] = {{"00 03 01 02", 4}, {"FF FF 01 02", 4}, {"80 00", 2}, {"00", 1}};
    // The rows hold a length of 3 with two bytes following, the negative lengths -1 and -32768,
    // and one lone byte. Each must give -1 and leave the target empty.
    for (const Case& c : bad)
    {
        Bytes bytes = Hex(c.bytes);
        DataPacketLobby target;
        EXPECT_EQ(-1, target.String2Packet(reinterpret_cast<char*>(bytes.data()), c.length)) << c.bytes;
        EXPECT_EQ(0, target.getMessageLen()) << c.bytes;
    }
}

TEST(DataPacketLobby, KeptAddressIsACopy)
{
    DataPacketLobby packet;
    EXPECT_TRUE(packet.IsSendByTcp());
    EXPECT_FALSE(packet.IsSendByUdp());
    char address[] = "10.0.0.1";
    packet.setIP(address);
    // Changing the caller's array after the call would show through if only the pointer had been
    // kept.
    address[0] = '9';
    EXPECT_STREQ("10.0.0.1", packet.getIP());
    packet.setIP(nullptr);
    EXPECT_EQ(nullptr, packet.getIP());
}

} // namespace
