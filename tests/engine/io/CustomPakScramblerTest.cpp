#include "engine/io/CustomPakScrambler.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Bytes 0x10, 0x11, ... of each length, descrambled with seed 0x12345678. The values come from a
// separate model of the generator and the unit rules, so every left-over width (0 to 3 bytes after
// the whole blocks) and the extra direction draw of an empty left-over unit are pinned down.
struct SGolden
{
    int length;
    const char* decoded;
};

const SGolden kGolden[] = {
    {0, ""},
    {1, "\xcb"},
    {2, "\x4c\xca"},
    {3, "\xcc\x4c\xca"},
    {4, "\xb8\xcd\x4c\xca"},
    {5, "\xb8\xcd\x4c\xca\x24"},
    {6, "\xb8\xcd\x4c\xca\xdb\x25"},
    {7, "\xb8\xcd\x4c\xca\x69\xda\x26"},
    {8, "\xb8\xcd\x4c\xca\x42\x6a\xdb\x25"},
    {9, "\xb8\xcd\x4c\xca\x42\x6a\xdb\x25\x1e"},
};

std::string Counting(int length)
{
    std::string data;
    for (int i = 0; i < length; ++i)
        data.push_back(static_cast<char>(0x10 + i));
    return data;
}

TEST(CustomPakScramblerTest, DecodesEveryLeftOverWidthExactly)
{
    for (const SGolden& golden : kGolden)
    {
        SCOPED_TRACE(golden.length);
        std::string data = Counting(golden.length);
        DECODE_XOR32(&data[0], golden.length, &data[0], 0x12345678u);
        EXPECT_EQ(data, std::string(golden.decoded, static_cast<std::size_t>(golden.length)));
    }
}

TEST(CustomPakScramblerTest, EncodeIsTheInverseForEveryLengthAndSeed)
{
    for (std::uint32_t seed : {0u, 1u, 0x12345678u, 0xFFFFFFFFu})
    {
        for (int length = 0; length <= 9; ++length)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " length " << length);
            const std::string plain = Counting(length) + "";
            std::string data = plain;
            ENCODE_XOR32(&data[0], length, &data[0], seed);
            if (length >= 4)
            {
                EXPECT_NE(data, plain);
            }
            DECODE_XOR32(&data[0], length, &data[0], seed);
            EXPECT_EQ(data, plain);
        }
    }
}

TEST(CustomPakScramblerTest, RestartsFromTheSeedOnEveryCall)
{
    std::string a = Counting(9), b = Counting(9);
    DECODE_XOR32(&a[0], 9, &a[0], 7);
    DECODE_XOR32(&b[0], 3, &b[0], 99); // moves the shared state elsewhere
    b = Counting(9);
    DECODE_XOR32(&b[0], 9, &b[0], 7);
    EXPECT_EQ(a, b);

    // A separate destination gets the result and the source is left alone.
    const std::string source = Counting(6);
    std::string destination(6, '\0');
    DECODE_XOR32(source.data(), 6, &destination[0], 0x12345678u);
    EXPECT_EQ(destination, std::string(kGolden[6].decoded, 6));
    EXPECT_EQ(source, Counting(6));
}

} // namespace
