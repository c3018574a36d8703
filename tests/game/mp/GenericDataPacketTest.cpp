/*
 * Tests how packets turn numbers into bytes and back, and how they report writes or reads that do
 * not fit. Most write cases fill a UDPPacket whose size includes the transport header, pack it and
 * compare the bytes after that header. Read cases lay a GamePacket over the message bytes alone.
 * The error flag stays set once raised, so several failure checks start from a fresh packet. The
 * last test pins message lengths that must agree with the field widths on the wire.
 */
#include "game/mp/GamePacket.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/UDPPacket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Copies the bytes after the header. getMessageLen counts the header too, so both ends are offsets
// into the same buffer and the length must be at least HEADER_SIZE. The callers here run
// packMessage first.
std::vector<unsigned char> body(UDPPacket& packet)
{
    return std::vector<unsigned char>(packet.getMessageBody() + UDPPacket::HEADER_SIZE,
                                      packet.getMessageBody() + packet.getMessageLen());
}

// One float and the two bytes expected for it, high byte first as they appear in the message.
struct HalfCase
{
    float value;
    unsigned char high, low;
};

TEST(GenericDataPacketTest, Float16WritesTruncatedHalfPatterns)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float nanZeroTop;
    const unsigned int nanBits = 0x7F800001u; // a NaN whose top ten payload bits are zero
    // Copying the bits gives this exact NaN. Truncating its payload to ten bits would leave
    // 0x7C00, which is infinity, so the table expects 0x7C01 to keep it a NaN.
    std::memcpy(&nanZeroTop, &nanBits, sizeof nanZeroTop);
    const HalfCase cases[] = {
        {1.0f, 0x3C, 0x00},
        {-2.5f, 0xC1, 0x00},
        {70000.0f, 0x7C, 0x00},
        {std::numeric_limits<float>::infinity(), 0x7C, 0x00},
        {-std::numeric_limits<float>::infinity(), 0xFC, 0x00},
        {65504.0f, 0x7B, 0xFF},
        {65505.0f, 0x7C, 0x00}, // above the largest half, although it would round down to it
        {1.0009765625f, 0x3C, 0x01},
        {1.00048828125f, 0x3C, 0x00}, // half a step: truncated, not rounded
        {1.0f + 0.0009765625f * 0.99f, 0x3C, 0x00},
        {std::ldexp(1.0f, -14), 0x04, 0x00}, // smallest normal
        {std::ldexp(1.0f, -15), 0x02, 0x00}, // subnormal
        {std::ldexp(1.0f, -24), 0x00, 0x01}, // smallest subnormal
        {std::ldexp(1.0f, -25), 0x00, 0x00}, // below it: zero
        {-std::ldexp(1.0f, -25), 0x80, 0x00},
        {0.0f, 0x00, 0x00},
        {-0.0f, 0x80, 0x00},
        {nan, 0x7E, 0x00},
        {nanZeroTop, 0x7C, 0x01},
    };
    for (const HalfCase& c : cases)
    {
        // Room for exactly the two bytes of one half float. addFloat16 returns false when the
        // write succeeds.
        UDPPacket packet(UDPPacket::HEADER_SIZE + 2);
        EXPECT_FALSE(packet.addFloat16(c.value));
        packet.packMessage();
        EXPECT_EQ(body(packet), (std::vector<unsigned char>{c.high, c.low})) << "value " << c.value;
    }
}

// Every half value fits a float exactly, so plain equality is enough. 0x83FF has a zero exponent
// field and fraction 1023, hence -1023 * 2^-24.
TEST(GenericDataPacketTest, Float16ReadsExactly)
{
    struct Case
    {
        unsigned char high, low;
        float expected;
    };
    const Case cases[] = {
        {0x00, 0x01, std::ldexp(1.0f, -24)},
        {0x83, 0xFF, -1023 * std::ldexp(1.0f, -24)},
        {0x3C, 0x01, 1.0009765625f},
        {0xFC, 0x00, -std::numeric_limits<float>::infinity()},
        {0x7B, 0xFF, 65504.0f},
        {0xC1, 0x00, -2.5f},
    };
    for (const Case& c : cases)
    {
        unsigned char bytes[2] = {c.high, c.low};
        GamePacket packet(bytes, 2);
        EXPECT_EQ(packet.getFloat16(), c.expected);
        EXPECT_FALSE(packet.isPacketError());
    }
    unsigned char nanBytes[2] = {0x7E, 0x00};
    GamePacket nanPacket(nanBytes, 2);
    // A NaN compares unequal even to itself, so it cannot go in the table above.
    EXPECT_TRUE(std::isnan(nanPacket.getFloat16()));
}

TEST(GenericDataPacketTest, FieldsAreBigEndianAndReadBack)
{
    // The fields below fill this exactly: 1 + 2 + 4 + 4 + 3 + 2 = 16 bytes.
    UDPPacket packet(UDPPacket::HEADER_SIZE + 16);
    packet.addByte(0xFF);
    packet.addShort(0xABCD);
    // 16909060 is 0x01020304; four different bytes expose any wrong order.
    packet.addInt(16909060);
    packet.addFloat(-2.0f);
    const unsigned char raw[] = {9, 8, 7};
    packet.addBytes(raw, 3);
    packet.addShort(0x0102);
    packet.packMessage();
    EXPECT_FALSE(packet.isPacketError());
    EXPECT_EQ(packet.getMessageLen(), UDPPacket::HEADER_SIZE + 16);
    EXPECT_EQ(body(packet), (std::vector<unsigned char>{0xFF, 0xAB, 0xCD, 0x01, 0x02, 0x03, 0x04, 0xC0, 0x00,
                                                        0x00, 0x00, 9, 8, 7, 0x01, 0x02}));

    // The reader starts past the header and must take the fields in the order they were written,
    // since nothing in the bytes marks their types.
    GamePacket reader(packet.getMessageBody() + UDPPacket::HEADER_SIZE, 16);
    EXPECT_EQ(reader.getByte(), 255); // a byte that carried -1 reads as 255
    EXPECT_EQ(reader.getShort(), 0xABCD);
    EXPECT_EQ(reader.getInt(), 16909060);
    EXPECT_EQ(reader.getFloat(), -2.0f);
    unsigned char out[3] = {};
    reader.getBytes(out, 3);
    EXPECT_EQ(out[2], 7);
    EXPECT_EQ(reader.getShort(), 0x0102);
    // Checked before the extra read, because the 0 that read returns could also be real data; only
    // the flag tells them apart.
    EXPECT_FALSE(reader.isPacketError());
    EXPECT_EQ(reader.getByte(), 0); // past the limit
    EXPECT_TRUE(reader.isPacketError());
}

TEST(GenericDataPacketTest, ConstructionSizesAndErrors)
{
    UDPPacket single(UDPPacket::HEADER_SIZE + 1);
    single.addByte(MP_MESSAGE_ACK);
    single.packMessage();
    EXPECT_EQ(single.getMessageLen(), 14);
    EXPECT_FALSE(single.isPacketError());

    // The limit is 2048 bytes with the header. A GamePacket size leaves the 13 header bytes out,
    // so 2035 is the largest accepted: 2035 + 13 = 2048.
    EXPECT_FALSE(UDPPacket(2048).isPacketError());
    EXPECT_TRUE(UDPPacket(2049).isPacketError());
    EXPECT_FALSE(GamePacket(2035).isPacketError());
    EXPECT_TRUE(GamePacket(2036).isPacketError());

    // Large enough for the longest length passed below, so the length itself is what gets
    // rejected.
    unsigned char buffer[2049] = {};
    EXPECT_TRUE(UDPPacket(buffer, 2049).isPacketError());
    EXPECT_FALSE(UDPPacket(buffer, 2048).isPacketError());
    EXPECT_TRUE(GamePacket(buffer, 2036).isPacketError());
    EXPECT_TRUE(GamePacket(-1).isPacketError());
}

TEST(GenericDataPacketTest, OverflowSetsTheFlagAndWritesNothingOutside)
{
    // Five bytes of body plus one guard byte that the packet is not told about.
    unsigned char buffer[UDPPacket::HEADER_SIZE + 5 + 1];
    std::memset(buffer, 0xEE, sizeof buffer);
    UDPPacket packet(buffer, UDPPacket::HEADER_SIZE + 5);
    EXPECT_FALSE(packet.addInt(1));
    EXPECT_TRUE(packet.addShort(2)); // 1 byte left
    // The refused short wrote nothing and left the cursor after the int, so one byte is still
    // free.
    EXPECT_EQ(packet.getCursor(), UDPPacket::HEADER_SIZE + 4);
    EXPECT_TRUE(packet.addInt(3));
    EXPECT_TRUE(packet.addFloat16(1.0f));
    const unsigned char many[2] = {1, 2};
    EXPECT_TRUE(packet.addBytes(many, 2));
    packet.addByte(0x42); // the last byte still fits; the flag stays set
    EXPECT_TRUE(packet.isPacketError());
    EXPECT_EQ(buffer[UDPPacket::HEADER_SIZE + 4], 0x42);
    EXPECT_EQ(buffer[UDPPacket::HEADER_SIZE + 5], 0xEE); // guard byte untouched

    // An empty write counts as an error too. This packet and the next are new, as the flag already
    // set on the first would hide the result.
    UDPPacket empty(UDPPacket::HEADER_SIZE + 4);
    EXPECT_TRUE(empty.addBytes(many, 0));
    UDPPacket nullData(UDPPacket::HEADER_SIZE + 4);
    EXPECT_TRUE(nullData.addBytes(nullptr, 1));

    unsigned char two[2] = {0x12, 0x34};
    GamePacket reader(two, 2);
    EXPECT_EQ(reader.getInt(), 0);
    EXPECT_TRUE(reader.isPacketError());
    EXPECT_EQ(reader.getShort(), 0x1234); // the failed read left the cursor where it was
}

TEST(GenericDataPacketTest, SetByteAtIndexAndSetMessageBody)
{
    UDPPacket packet(UDPPacket::HEADER_SIZE + 2);
    packet.addShort(0);
    // The index counts from the start of the buffer, header included, and the write leaves the
    // cursor alone.
    packet.setByteAtIndex(UDPPacket::HEADER_SIZE, 7);
    EXPECT_FALSE(packet.isPacketError());
    EXPECT_EQ(packet.getMessageBody()[UDPPacket::HEADER_SIZE], 7);
    EXPECT_EQ(packet.getCursor(), UDPPacket::HEADER_SIZE + 2);
    packet.setByteAtIndex(UDPPacket::HEADER_SIZE + 2, 1); // the limit is the buffer's end here
    EXPECT_TRUE(packet.isPacketError());
    UDPPacket negative(UDPPacket::HEADER_SIZE + 2);
    negative.setByteAtIndex(-1, 1);
    EXPECT_TRUE(negative.isPacketError());

    // The message length, not the 16-byte capacity, becomes the read limit, so the third getByte
    // fails.
    GamePacket reader(16);
    const unsigned char message[] = {MP_MESSAGE_RELOAD_WEAPON, 3};
    reader.setMessageBody(message, 2);
    EXPECT_FALSE(reader.isPacketError());
    EXPECT_EQ(reader.getMessageLen(), 2);
    EXPECT_EQ(reader.getByte(), MP_MESSAGE_RELOAD_WEAPON);
    EXPECT_EQ(reader.getByte(), 3);
    EXPECT_EQ(reader.getByte(), 0);
    EXPECT_TRUE(reader.isPacketError());

    // 2049 exceeds both this buffer and the overall maximum; the 5 bytes further down exceed only
    // the buffer.
    GamePacket small(4);
    std::vector<unsigned char> large(2049);
    small.setMessageBody(large.data(), 2049);
    EXPECT_TRUE(small.isPacketError());
    GamePacket tooSmall(4);
    tooSmall.setMessageBody(large.data(), 5); // longer than its buffer
    EXPECT_TRUE(tooSmall.isPacketError());
}

// Each length includes the leading type byte.
TEST(MpMessageTypesTest, LengthsOfTheTransportsOwnMessages)
{
    EXPECT_EQ(MP_MESSAGES_LENGTHS[0], 0);
    EXPECT_EQ(MP_MESSAGES_LENGTHS[MP_MESSAGE_DEVICE_DETAILS], 32);
    EXPECT_EQ(MP_MESSAGES_LENGTHS[MP_MESSAGE_LOBBY_NAMES], 602);
    EXPECT_EQ(MP_MESSAGES_LENGTHS[MP_MESSAGE_PING], 9);
    EXPECT_EQ(MP_MESSAGES_LENGTHS[MP_MESSAGE_PLAYER_INFO], 277);
    EXPECT_EQ(MP_MESSAGES_LENGTHS[MP_MESSAGE_GAME_STATE], 183);
    EXPECT_EQ(MP_MESSAGES_LENGTHS[MP_MESSAGE_LAUNCH_BULLET], 19);
    EXPECT_EQ(MP_MESSAGES_LENGTHS[MP_MESSAGE_ENABLE_PLAYER], 2);
    // Lengths of 1 + the body's field widths, summed by hand: device details 1 + 4 + 7 + 20,
    // player info 1 + 12 * (3 + 20).
    EXPECT_EQ(1 + 4 + 7 + 20, MP_MESSAGES_LENGTHS[MP_MESSAGE_DEVICE_DETAILS]);
    EXPECT_EQ(1 + 12 * (3 + 20), MP_MESSAGES_LENGTHS[MP_MESSAGE_PLAYER_INFO]);
    // A discovery datagram starts with the identifier's low byte, while other datagrams start with
    // a reliable flag of 0 or 1. Any other low byte lets the first byte tell the two kinds apart.
    EXPECT_NE(MP_GAME_IDENTIFIER & 0xFF, 0);
    EXPECT_NE(MP_GAME_IDENTIFIER & 0xFF, 1);
}

} // namespace
