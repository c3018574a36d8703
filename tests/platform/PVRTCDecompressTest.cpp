#include "platform/PVRTCDecompress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace
{

using Pixel = std::array<std::uint8_t, 4>;

// Builds PVRTC data for a grid of blocks given in (x, y) order, placing each block at its twiddled
// offset.
class CBlockGrid
{
public:
    CBlockGrid(std::uint32_t blocksX, std::uint32_t blocksY)
        : m_blocksX(blocksX), m_blocksY(blocksY), m_data(static_cast<std::size_t>(blocksX) * blocksY * 8)
    {
    }

    void set(std::uint32_t bx, std::uint32_t by, std::uint32_t modulation, std::uint32_t colour)
    {
        std::uint8_t* block = m_data.data() + platform::PVRTCBlockOffset(bx, by, m_blocksX, m_blocksY);
        for (int i = 0; i < 4; ++i)
        {
            block[i] = static_cast<std::uint8_t>(modulation >> (8 * i));
            block[4 + i] = static_cast<std::uint8_t>(colour >> (8 * i));
        }
    }
    void setAll(std::uint32_t modulation, std::uint32_t colour)
    {
        for (std::uint32_t y = 0; y < m_blocksY; ++y)
            for (std::uint32_t x = 0; x < m_blocksX; ++x)
                set(x, y, modulation, colour);
    }
    const std::vector<std::uint8_t>& data() const { return m_data; }

private:
    std::uint32_t m_blocksX, m_blocksY;
    std::vector<std::uint8_t> m_data;
};

struct SImage
{
    std::uint32_t width, height;
    std::vector<std::uint8_t> pixels;
    Pixel at(std::uint32_t x, std::uint32_t y) const
    {
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

SImage decode(const std::vector<std::uint8_t>& data, bool twoBit, std::uint32_t width, std::uint32_t height,
              bool expectComplete = true)
{
    SImage image{width, height,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4 + 4, 0xCD)};
    EXPECT_EQ(expectComplete, platform::PVRTCDecompress(data.data(), data.size(), twoBit, width, height,
                                                        image.pixels.data()));
    // Exactly width × height pixels are written.
    for (std::size_t i = image.pixels.size() - 4; i < image.pixels.size(); ++i)
        EXPECT_EQ(0xCD, image.pixels[i]);
    return image;
}

// Colour words. Colour B in bits 16-31 (bit 31 opaque: 5:5:5), colour A in bits 1-15 (bit 15
// opaque: 5:5:4), bit 0 the modulation mode.
constexpr std::uint32_t OpaqueRedB = 0x80000000u | (31u << 26);
constexpr std::uint32_t OpaqueWhiteB = 0x80000000u | (31u << 26) | (31u << 21) | (31u << 16);
constexpr std::uint32_t OpaqueBlueA = 0x8000u | (15u << 1);
constexpr std::uint32_t OpaqueBlackA = 0x8000u;
constexpr std::uint32_t ModeFlag = 1u;

// The blend of an 8-bit 0 (colour A) with an 8-bit 255 (colour B) at weight m eighths of B,
// truncated: floor(255 × m / 8).
constexpr std::uint8_t BlackToWhite[9] = {0, 31, 63, 95, 127, 159, 191, 223, 255};

TEST(PVRTCDecompress, UniformBlocksBlendTheWidenedEndColoursByEachWeight)
{
    // Opaque colour A: red 0, green 10, blue 9 of 4 bits (1001 widens to 10011 = 19); in 8 bits
    // by replication (0, 82, 156, 255). Opaque colour B: red 31, green 3, blue 20, that is
    // (255, 24, 165, 255).
    constexpr std::uint32_t Opaque =
        0x80000000u | (31u << 26) | (3u << 21) | (20u << 16) | 0x8000u | (10u << 5) | (9u << 1);
    // Translucent colour A: alpha 5 of 3 bits (1010 in 4 bits: 170), red 12 (1100 -> 11001: 206),
    // green 3 (0011 -> 00110: 49), blue 6 of 3 bits (110 -> 11011: 222). Translucent colour B:
    // alpha 3 (0110: 102), red 1 (00010: 16), green 8 (10001: 140), blue 15 (11111: 255).
    constexpr std::uint32_t Translucent =
        (((3u << 12) | (1u << 8) | (8u << 4) | 15u) << 16) | (5u << 12) | (12u << 8) | (3u << 4) | (6u << 1);
    struct SCase
    {
        const char* name;
        std::uint32_t colour;
        std::uint32_t modulation;
        Pixel expected;
    };
    // Each channel is floor((A × (8 − w) + B × w) / 8).
    const SCase cases[] = {
        {"opaque, all of A", Opaque, 0x00000000u, {0, 82, 156, 255}},
        {"opaque, three eighths", Opaque, 0x55555555u, {95, 60, 159, 255}},
        {"opaque, five eighths", Opaque, 0xAAAAAAAAu, {159, 45, 161, 255}},
        {"opaque, all of B", Opaque, 0xFFFFFFFFu, {255, 24, 165, 255}},
        {"translucent, all of A", Translucent, 0x00000000u, {206, 49, 222, 170}},
        {"translucent, three eighths", Translucent, 0x55555555u, {134, 83, 234, 144}},
        {"translucent, five eighths", Translucent, 0xAAAAAAAAu, {87, 105, 242, 127}},
        {"translucent, all of B", Translucent, 0xFFFFFFFFu, {16, 140, 255, 102}},
        // Punch-through: values 1 and 2 are both half of each colour, 2 also clears alpha.
        {"punch-through 0", Opaque | ModeFlag, 0x00000000u, {0, 82, 156, 255}},
        {"punch-through 1", Opaque | ModeFlag, 0x55555555u, {127, 53, 160, 255}},
        {"punch-through 2", Opaque | ModeFlag, 0xAAAAAAAAu, {127, 53, 160, 0}},
        {"punch-through 3", Opaque | ModeFlag, 0xFFFFFFFFu, {255, 24, 165, 255}},
        {"punch-through translucent 2", Translucent | ModeFlag, 0xAAAAAAAAu, {111, 94, 238, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBlockGrid grid(2, 2);
        grid.setAll(c.modulation, c.colour);
        const SImage image = decode(grid.data(), false, 8, 8);
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                ASSERT_EQ(c.expected, image.at(x, y)) << x << ", " << y;
    }
}

TEST(PVRTCDecompress, ModulationBitsAddressPixelsRowByRow)
{
    CBlockGrid grid(2, 2);
    // Pixel (1, 2) of every block is colour B (value 3 at bits 2 × (2 × 4 + 1)).
    grid.setAll(3u << 18, OpaqueRedB | OpaqueBlueA);
    const SImage image = decode(grid.data(), false, 8, 8);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), image.at(1, 2));
    EXPECT_EQ((Pixel{255, 0, 0, 255}), image.at(5, 6));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), image.at(2, 1));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), image.at(1, 3));
}

TEST(PVRTCDecompress, EndColoursFilterInFixedPointBetweenBlockCentresAndTruncate)
{
    // 4 bpp, left column of blocks black, right column red 31, green 7, blue 4-bit 5 (01010 = 10),
    // all colour A. Block centres sit at x = 2 and 6; a pixel k quarters of the way towards the
    // right column sums 16 × value × k / 4, and 8 bits are (sum >> 1) + (sum >> 6). Left of the
    // first centre the texture wraps to the right column.
    CBlockGrid grid(2, 2);
    for (std::uint32_t y = 0; y < 2; ++y)
    {
        grid.set(0, y, 0, OpaqueBlackA | OpaqueRedB);
        grid.set(1, y, 0, 0x8000u | (31u << 10) | (7u << 5) | (5u << 1) | OpaqueRedB);
    }
    const SImage image = decode(grid.data(), false, 8, 8);
    // Quarters of the right column: 2, 1, 0, 1, 2, 3, 4, 3.
    const std::uint8_t red[8] = {127, 63, 0, 63, 127, 191, 255, 191};
    const std::uint8_t green[8] = {28, 14, 0, 14, 28, 43, 57, 43};
    const std::uint8_t blue[8] = {41, 20, 0, 20, 41, 61, 82, 61};
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            ASSERT_EQ((Pixel{red[x], green[x], blue[x], 255}), image.at(x, y)) << x << ", " << y;
}

TEST(PVRTCDecompress, EndColoursFilterInBothDirections)
{
    // Only block (0, 0) is red 31; a pixel's sum is its bilinear weight of that block (out of 16)
    // × 31, so 9 -> 279 -> 143, 6 -> 186 -> 95, 4 -> 124 -> 63, 12 -> 372 -> 191.
    CBlockGrid grid(2, 2);
    grid.setAll(0, OpaqueBlackA | OpaqueRedB);
    grid.set(0, 0, 0, 0x8000u | (31u << 10) | OpaqueRedB);
    const SImage image = decode(grid.data(), false, 8, 8);
    const struct
    {
        std::uint32_t x, y;
        std::uint8_t red;
    } cases[] = {{2, 2, 255}, {3, 3, 143}, {1, 1, 143}, {4, 3, 95}, {3, 4, 95},
                 {4, 4, 63},  {0, 0, 63},  {2, 3, 191}, {6, 6, 0}};
    for (const auto& c : cases)
        EXPECT_EQ((Pixel{c.red, 0, 0, 255}), image.at(c.x, c.y)) << c.x << ", " << c.y;
}

TEST(PVRTCDecompress, TwoBitColoursFilterOverEightPixelWideBlocks)
{
    // 2 bpp direct mode, all colour A: left column red 31, right column black. A pixel k eighths
    // of the way towards the left column sums 4 × 31 × k, and 8 bits are (sum >> 2) + (sum >> 7).
    CBlockGrid grid(2, 2);
    for (std::uint32_t y = 0; y < 2; ++y)
    {
        grid.set(0, y, 0, 0x8000u | (31u << 10) | OpaqueRedB);
        grid.set(1, y, 0, OpaqueBlackA | OpaqueRedB);
    }
    const SImage image = decode(grid.data(), true, 16, 8);
    // Eighths of the left column: 4 5 6 7 8 7 6 5 4 3 2 1 0 1 2 3.
    const std::uint8_t red[16] = {127, 159, 191, 223, 255, 223, 191, 159, 127, 95, 63, 31, 0, 31, 63, 95};
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ((Pixel{red[x], 0, 0, 255}), image.at(x, y)) << x << ", " << y;
}

TEST(PVRTCDecompress, BlocksAreStoredInTwiddledOrder)
{
    // Square grids interleave the coordinate bits with y lowest: data block 1 is (0, 1).
    EXPECT_EQ(0u, platform::PVRTCBlockOffset(0, 0, 2, 2));
    EXPECT_EQ(8u, platform::PVRTCBlockOffset(0, 1, 2, 2));
    EXPECT_EQ(16u, platform::PVRTCBlockOffset(1, 0, 2, 2));
    EXPECT_EQ(24u, platform::PVRTCBlockOffset(1, 1, 2, 2));
    // Rectangular grids interleave the bits of the shorter side, then append the longer side's.
    EXPECT_EQ(32u, platform::PVRTCBlockOffset(2, 0, 4, 2));
    EXPECT_EQ(24u, platform::PVRTCBlockOffset(1, 1, 4, 2));
    EXPECT_EQ(56u, platform::PVRTCBlockOffset(3, 1, 4, 2));
    EXPECT_EQ(32u, platform::PVRTCBlockOffset(0, 2, 2, 4));
    EXPECT_EQ(8u * 14u, platform::PVRTCBlockOffset(3, 2, 4, 4));

    // Raw data with four distinct flat blocks: each block centre shows its own colour.
    std::vector<std::uint8_t> data(32, 0);
    const std::uint32_t colours[4] = {0x8000u | (31u << 10), 0x8000u | (31u << 5), 0x8000u | (15u << 1),
                                      0x8000u | (31u << 10) | (31u << 5)};
    for (int i = 0; i < 4; ++i)
        std::memcpy(data.data() + 8 * i + 4, &colours[i], 4);
    const SImage image = decode(data, false, 8, 8);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), image.at(2, 2));
    EXPECT_EQ((Pixel{0, 255, 0, 255}), image.at(2, 6));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), image.at(6, 2));
    EXPECT_EQ((Pixel{255, 255, 0, 255}), image.at(6, 6));
}

TEST(PVRTCDecompress, TwoBitDirectModeUsesOneBitPerPixel)
{
    CBlockGrid grid(2, 2);
    // Bits 16-31 are rows 2 and 3 of each 8 × 4 block.
    grid.setAll(0xFFFF0000u, OpaqueWhiteB | OpaqueBlackA);
    const SImage image = decode(grid.data(), true, 16, 8);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
        {
            const std::uint8_t v = (y % 4) >= 2 ? 255 : 0;
            ASSERT_EQ((Pixel{v, v, v, 255}), image.at(x, y)) << x << ", " << y;
        }
}

TEST(PVRTCDecompress, TwoBitChequerboardAveragesTheMissingPixelsByTheBlockMode)
{
    // Every block holds the same stored values (x + y even), as weights of B:
    //   row 0: x0 8  x2 8  x4 3  x6 3
    //   row 1: x1 5  x3 0  x5 8  x7 3
    //   row 2: x0 0  x2 5  x4 ?  x6 8
    //   row 3: x1 3  x3 8  x5 0  x7 5
    // The first value's low bit is the mode flag and reads as a copy of its high bit (raw 2 or 3
    // both read 3). With the flag clear all four neighbours are averaged, (sum + 2) / 4, and the
    // value at (4, 2) is plain data (raw 1: weight 3). With the flag set, the low bit of (4, 2)
    // chooses vertical (set) or horizontal (clear), (sum + 1) / 2, and reads as a copy of its high
    // bit. Black colour A and white colour B make each pixel floor(255 × weight / 8).
    struct SCase
    {
        const char* name;
        std::uint32_t modulation;
        std::uint8_t weights[4][8];
    };
    const SCase cases[] = {
        {"both, (4, 2) raw 1",
         0x8DD8725Eu,
         {{8, 6, 8, 5, 3, 4, 3, 5},
          {4, 5, 5, 0, 4, 8, 6, 3},
          {0, 3, 5, 4, 3, 5, 8, 4},
          {4, 3, 6, 8, 4, 0, 4, 5}}},
        {"horizontal, (4, 2) raw 2",
         0x8DE8725Fu,
         {{8, 8, 8, 6, 3, 3, 3, 6},
          {4, 5, 3, 0, 4, 8, 6, 3},
          {0, 3, 5, 7, 8, 8, 8, 4},
          {4, 3, 6, 8, 4, 0, 3, 5}}},
        {"vertical, (4, 2) raw 1",
         0x8DD8725Fu,
         {{8, 4, 8, 4, 3, 4, 3, 4},
          {4, 5, 7, 0, 2, 8, 6, 3},
          {0, 4, 5, 4, 0, 4, 8, 4},
          {4, 3, 7, 8, 2, 0, 6, 5}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBlockGrid grid(2, 2);
        grid.setAll(c.modulation, OpaqueWhiteB | OpaqueBlackA | ModeFlag);
        const SImage image = decode(grid.data(), true, 16, 8);
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 16; ++x)
            {
                const std::uint8_t v = BlackToWhite[c.weights[y % 4][x % 8]];
                ASSERT_EQ((Pixel{v, v, v, 255}), image.at(x, y)) << x << ", " << y;
            }
    }
}

TEST(PVRTCDecompress, SmallImagesUseAtLeastTwoByTwoBlocks)
{
    CBlockGrid grid(2, 2);
    grid.setAll(0, OpaqueRedB | OpaqueBlueA);
    const SImage image = decode(grid.data(), false, 5, 3);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 5; ++x)
            ASSERT_EQ((Pixel{0, 0, 255, 255}), image.at(x, y));
    const SImage tiny = decode(grid.data(), true, 1, 1);
    EXPECT_EQ((Pixel{0, 0, 255, 255}), tiny.at(0, 0));
}

TEST(PVRTCDecompress, MissingBlocksAreNeverReadAndDecodeAsTransparentBlack)
{
    CBlockGrid grid(2, 2);
    grid.setAll(0, OpaqueRedB | OpaqueBlueA);
    std::vector<std::uint8_t> half(grid.data().begin(), grid.data().begin() + 16);
    // Blocks (0, 0) and (0, 1) are present, (1, 0) and (1, 1) are not.
    const SImage image = decode(half, false, 8, 8, false);
    EXPECT_EQ((Pixel{0, 0, 255, 255}), image.at(2, 2));
    EXPECT_EQ((Pixel{0, 0, 0, 0}), image.at(6, 6));

    std::vector<std::uint8_t> none;
    const SImage empty = decode(none, false, 8, 8, false);
    EXPECT_EQ((Pixel{0, 0, 0, 0}), empty.at(3, 3));
}

// A per-pixel decoder written straight from the format's definition, kept as the reference the
// block-wise decoder must match bit for bit: each pixel looks up its four neighbouring blocks, its
// own block's weight (averaging its neighbours' stored weights where the block says so) and
// filters the end colours on its own.
class CReferenceDecoder
{
public:
    CReferenceDecoder(const std::vector<std::uint8_t>& data, bool twoBit, std::uint32_t width,
                      std::uint32_t height)
        : m_data(data), m_twoBit(twoBit), m_blockWidth(twoBit ? 8 : 4),
          m_blocksX(std::max<std::uint32_t>(2, (width + m_blockWidth - 1) / m_blockWidth)),
          m_blocksY(std::max<std::uint32_t>(2, (height + 3) / 4))
    {
    }

    Pixel pixel(std::uint32_t x, std::uint32_t y) const
    {
        const std::uint32_t fullWidth = m_blocksX * m_blockWidth;
        const std::uint32_t fullHeight = m_blocksY * 4;
        // Position relative to the centre of the block up and to the left.
        const std::uint32_t px = x + fullWidth - m_blockWidth / 2;
        const std::uint32_t py = y + fullHeight - 2;
        const std::uint32_t bx[2] = {(px / m_blockWidth) % m_blocksX, (px / m_blockWidth + 1) % m_blocksX};
        const std::uint32_t by[2] = {(py / 4) % m_blocksY, (py / 4 + 1) % m_blocksY};
        const int fx = static_cast<int>(px % m_blockWidth);
        const int fy = static_cast<int>(py % 4);
        const int wx[2] = {static_cast<int>(m_blockWidth) - fx, fx};
        const int wy[2] = {4 - fy, fy};
        const int shift = m_twoBit ? 5 : 4;
        int sum[2][4] = {};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
            {
                int colours[2][4];
                endColours(block(bx[i], by[j]).second, colours);
                for (int e = 0; e < 2; ++e)
                    for (int c = 0; c < 4; ++c)
                        sum[e][c] += wx[i] * wy[j] * colours[e][c];
            }
        int eight[2][4];
        for (int e = 0; e < 2; ++e)
        {
            for (int c = 0; c < 3; ++c)
                eight[e][c] = (sum[e][c] >> (shift - 3)) + (sum[e][c] >> (shift + 2));
            eight[e][3] = (sum[e][3] >> (shift - 4)) + (sum[e][3] >> shift);
        }
        bool punchThrough = false;
        const int m = weight(x, y, &punchThrough);
        Pixel out;
        for (int c = 0; c < 4; ++c)
            out[c] = static_cast<std::uint8_t>((eight[0][c] * (8 - m) + eight[1][c] * m) / 8);
        if (punchThrough)
            out[3] = 0;
        return out;
    }

private:
    // (modulation, colour) of a block; a block beyond the data reads as zeros.
    std::pair<std::uint32_t, std::uint32_t> block(std::uint32_t bx, std::uint32_t by) const
    {
        const std::size_t offset = platform::PVRTCBlockOffset(bx, by, m_blocksX, m_blocksY);
        if (offset + 8 > m_data.size())
            return {0, 0};
        std::uint32_t words[2];
        std::memcpy(words, m_data.data() + offset, 8);
        return {words[0], words[1]};
    }

    static int bits(std::uint32_t v, int first, int count)
    {
        return static_cast<int>((v >> first) & ((1u << count) - 1));
    }

    // 5-bit red, green, blue and 4-bit alpha of colours A and B.
    static void endColours(std::uint32_t colour, int (&out)[2][4])
    {
        const std::uint32_t half[2] = {colour & 0xFFFFu, colour >> 16};
        for (int e = 0; e < 2; ++e)
        {
            const std::uint32_t h = half[e];
            if ((h & 0x8000u) != 0)
            {
                out[e][0] = bits(h, 10, 5);
                out[e][1] = bits(h, 5, 5);
                // Colour A has a 4-bit blue (bits 1-4), colour B a 5-bit one.
                out[e][2] = e == 0 ? (bits(h, 1, 4) << 1 | bits(h, 4, 1)) : bits(h, 0, 5);
                out[e][3] = 15;
            }
            else
            {
                out[e][3] = bits(h, 12, 3) << 1;
                out[e][0] = bits(h, 8, 4) << 1 | bits(h, 11, 1);
                out[e][1] = bits(h, 4, 4) << 1 | bits(h, 7, 1);
                out[e][2] =
                    e == 0 ? (bits(h, 1, 3) << 2 | bits(h, 2, 2)) : (bits(h, 0, 4) << 1 | bits(h, 3, 1));
            }
        }
    }

    // The stored weight of pixel (x, y) (any coordinates; the texture wraps), or -1 for a 2 bpp
    // pixel that is averaged, with the averaging mode (0 both, 1 horizontal, 2 vertical).
    int storedWeight(std::int64_t x, std::int64_t y, bool* punchThrough, int* averageMode) const
    {
        const std::int64_t fullWidth = m_blocksX * m_blockWidth;
        const std::int64_t fullHeight = m_blocksY * 4;
        x = (x % fullWidth + fullWidth) % fullWidth;
        y = (y % fullHeight + fullHeight) % fullHeight;
        const auto words =
            block(static_cast<std::uint32_t>(x / m_blockWidth), static_cast<std::uint32_t>(y / 4));
        const int ix = static_cast<int>(x % m_blockWidth);
        const int iy = static_cast<int>(y % 4);
        const bool modeFlag = (words.second & 1u) != 0;
        if (!m_twoBit)
        {
            const int v = bits(words.first, 2 * (iy * 4 + ix), 2);
            if (modeFlag)
            {
                *punchThrough = v == 2;
                return v == 0 ? 0 : (v == 3 ? 8 : 4);
            }
            return v == 0 ? 0 : (v == 1 ? 3 : (v == 2 ? 5 : 8));
        }
        if (!modeFlag)
            return bits(words.first, iy * 8 + ix, 1) * 8;
        if ((ix + iy) % 2 != 0)
        {
            *averageMode = bits(words.first, 0, 1) == 0 ? 0 : (bits(words.first, 20, 1) != 0 ? 2 : 1);
            return -1;
        }
        // Stored pixels in row order, two bits each; the values at bits 0 and 20 have their low bit
        // replaced by their high bit.
        const int index = iy * 4 + ix / 2;
        int v = bits(words.first, 2 * index, 2);
        if (index == 0 || (index == 10 && bits(words.first, 0, 1) != 0))
            v = (v & 2) | (v >> 1);
        return v == 0 ? 0 : (v == 1 ? 3 : (v == 2 ? 5 : 8));
    }

    int weight(std::uint32_t x, std::uint32_t y, bool* punchThrough) const
    {
        int mode = 0;
        const int own = storedWeight(x, y, punchThrough, &mode);
        if (own >= 0)
            return own;
        bool unused = false;
        const int left = storedWeight(std::int64_t(x) - 1, y, &unused, &mode);
        const int right = storedWeight(std::int64_t(x) + 1, y, &unused, &mode);
        const int up = storedWeight(x, std::int64_t(y) - 1, &unused, &mode);
        const int down = storedWeight(x, std::int64_t(y) + 1, &unused, &mode);
        storedWeight(x, y, &unused, &mode);
        if (mode == 1)
            return (left + right + 1) / 2;
        if (mode == 2)
            return (up + down + 1) / 2;
        return (left + right + up + down + 2) / 4;
    }

    const std::vector<std::uint8_t>& m_data;
    bool m_twoBit;
    std::uint32_t m_blockWidth;
    std::uint32_t m_blocksX;
    std::uint32_t m_blocksY;
};

TEST(PVRTCDecompress, MatchesAPerPixelDecoderOnRandomBlocks)
{
    struct SCase
    {
        bool twoBit;
        std::uint32_t width, height;
        // Bytes cut from the end of the data, leaving blocks missing.
        std::size_t cut;
    };
    const SCase cases[] = {
        {false, 8, 8, 0},   {true, 16, 8, 0},  {false, 16, 8, 0},   {true, 8, 8, 0},
        {false, 32, 32, 0}, {true, 64, 32, 0}, {false, 64, 16, 0},  {true, 16, 64, 0},
        {false, 12, 20, 0}, {true, 40, 12, 0}, {false, 5, 3, 0},    {true, 1, 1, 0},
        {false, 29, 13, 0}, {true, 37, 22, 0}, {false, 16, 16, 40}, {true, 32, 16, 24},
    };
    std::mt19937 random(20240611u);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.twoBit ? "2 bpp " : "4 bpp ") << c.width << " x " << c.height << " cut " << c.cut);
        const std::uint32_t blockWidth = c.twoBit ? 8 : 4;
        const std::uint32_t blocksX = std::max<std::uint32_t>(2, (c.width + blockWidth - 1) / blockWidth);
        const std::uint32_t blocksY = std::max<std::uint32_t>(2, (c.height + 3) / 4);
        std::size_t size = 0;
        for (std::uint32_t by = 0; by < blocksY; ++by)
            for (std::uint32_t bx = 0; bx < blocksX; ++bx)
                size = std::max(size, platform::PVRTCBlockOffset(bx, by, blocksX, blocksY) + 8);
        std::vector<std::uint8_t> data(size - c.cut);
        for (std::uint8_t& b : data)
            b = static_cast<std::uint8_t>(random());
        const CReferenceDecoder reference(data, c.twoBit, c.width, c.height);
        const SImage image = decode(data, c.twoBit, c.width, c.height, c.cut == 0);
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(reference.pixel(x, y), image.at(x, y)) << x << ", " << y;
    }
}

} // namespace
