#include "platform/PVRTCDecompress.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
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
constexpr std::uint32_t OpaqueWhiteA = 0x8000u | (31u << 10) | (31u << 5) | (15u << 1);
constexpr std::uint32_t ModeFlag = 1u;

TEST(PVRTCDecompress, FlatBlocksWithEachModulationWeight)
{
    struct SCase
    {
        const char* name;
        std::uint32_t modulation;
        std::uint32_t mode;
        Pixel expected;
    };
    // With the same colours in every block the filtering changes nothing, so each pixel is
    // (A × (8 − w) + B × w + 4) / 8 for the weight w of its modulation value.
    const SCase cases[] = {
        {"all colour A", 0x00000000u, 0, {0, 0, 255, 255}},
        {"all colour B", 0xFFFFFFFFu, 0, {255, 0, 0, 255}},
        {"three eighths of B", 0x55555555u, 0, {96, 0, 159, 255}},
        {"five eighths of B", 0xAAAAAAAAu, 0, {159, 0, 96, 255}},
        {"punch-through half and transparent", 0xAAAAAAAAu, ModeFlag, {128, 0, 128, 0}},
        {"punch-through value 1 is a plain half", 0x55555555u, ModeFlag, {128, 0, 128, 255}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBlockGrid grid(2, 2);
        grid.setAll(c.modulation, OpaqueRedB | OpaqueBlueA | c.mode);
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

TEST(PVRTCDecompress, TranslucentColoursExpandTheirShortFields)
{
    // Colour A translucent: alpha 7 of 3 bits (upper bits of a 4-bit 14), red 15, green 8 of 4 bits,
    // blue 5 of 3 bits. Colour B translucent: alpha 3, red 1, green 2, blue 4.
    const std::uint32_t a = (7u << 12) | (15u << 8) | (8u << 4) | (5u << 1);
    const std::uint32_t b = ((3u << 12) | (1u << 8) | (2u << 4) | 4u) << 16;
    CBlockGrid grid(2, 2);
    grid.setAll(0, a | b);
    EXPECT_EQ((Pixel{0xFF, 0x88, 182, 0xEE}), decode(grid.data(), false, 8, 8).at(3, 3));
    grid.setAll(0xFFFFFFFFu, a | b);
    EXPECT_EQ((Pixel{0x11, 0x22, 0x44, 0x66}), decode(grid.data(), false, 8, 8).at(3, 3));
}

TEST(PVRTCDecompress, ColoursBlendBilinearlyBetweenBlockCentresAndWrap)
{
    // Left column of blocks black, right column white (colour A, modulation 0). Along a row the
    // block centres sit at x = 2 and x = 6; pixels between blend by distance, and pixels left of
    // the first centre blend with the last column (the texture wraps).
    CBlockGrid grid(2, 2);
    for (std::uint32_t y = 0; y < 2; ++y)
    {
        grid.set(0, y, 0, OpaqueBlackA | OpaqueRedB);
        grid.set(1, y, 0, OpaqueWhiteA | OpaqueRedB);
    }
    const SImage image = decode(grid.data(), false, 8, 8);
    const std::uint8_t expected[8] = {128, 64, 0, 64, 128, 191, 255, 191};
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            ASSERT_EQ((Pixel{expected[x], expected[x], expected[x], 255}), image.at(x, y)) << x << ", " << y;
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

TEST(PVRTCDecompress, TwoBitChequerboardFillsTheMissingPixelsByTheBlockFlags)
{
    // Stored pixels (x + y even) hold 2-bit values, rows 0 and 2 all 3 (all of B), rows 1 and 3 all
    // 0 (all of A). The low bits of pixels (0, 0) and (4, 2) choose how the others are filled.
    struct SCase
    {
        const char* name;
        std::uint32_t modulation;
        // Expected grey of a pixel by (row within block, x parity).
        std::uint8_t grey[4][2];
    };
    const SCase cases[] = {
        // Vertical neighbours: every unstored pixel lies between two rows of the other kind.
        {"vertical", 0x00FF00FFu, {{255, 0}, {255, 0}, {255, 0}, {255, 0}}},
        // Horizontal neighbours: unstored pixels take their own row's value.
        {"horizontal", 0x00EF00FFu, {{255, 255}, {0, 0}, {255, 255}, {0, 0}}},
        // All four neighbours: two of each kind give half of each colour.
        {"both", 0x00FF00FEu, {{255, 128}, {128, 0}, {255, 128}, {128, 0}}},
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
                const std::uint8_t v = c.grey[y % 4][x % 2];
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

} // namespace
