#include "platform/PVRTCDecompress.h"

#include <vector>

namespace platform
{

namespace
{

// One block with its two end colours expanded to 8 bits per channel (RGBA).
struct SDecodedBlock
{
    std::uint8_t colourA[4];
    std::uint8_t colourB[4];
    std::uint32_t modulation;
    bool modeFlag;
};

std::uint32_t roundUpToPowerOfTwo(std::uint32_t v)
{
    std::uint32_t p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

std::uint8_t expand5(std::uint32_t v)
{
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}

std::uint8_t expand4(std::uint32_t v)
{
    return static_cast<std::uint8_t>((v << 4) | v);
}

std::uint8_t expand3(std::uint32_t v)
{
    return static_cast<std::uint8_t>((v << 5) | (v << 2) | (v >> 1));
}

// A translucent end colour keeps 3 alpha bits, which stand for the upper bits of a 4-bit alpha
// whose lowest bit is 0: such a colour is never fully opaque (the opaque flag says that).
std::uint8_t expandTranslucentAlpha(std::uint32_t v)
{
    return expand4(v << 1);
}

std::uint32_t readLE32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

SDecodedBlock decodeBlock(const std::uint8_t* p)
{
    SDecodedBlock b{};
    b.modulation = readLE32(p);
    const std::uint32_t colour = readLE32(p + 4);
    b.modeFlag = (colour & 1u) != 0;

    // Colour B: the upper half-word.
    if ((colour & 0x80000000u) != 0)
    {
        b.colourB[0] = expand5((colour >> 26) & 31u);
        b.colourB[1] = expand5((colour >> 21) & 31u);
        b.colourB[2] = expand5((colour >> 16) & 31u);
        b.colourB[3] = 255;
    }
    else
    {
        b.colourB[3] = expandTranslucentAlpha((colour >> 28) & 7u);
        b.colourB[0] = expand4((colour >> 24) & 15u);
        b.colourB[1] = expand4((colour >> 20) & 15u);
        b.colourB[2] = expand4((colour >> 16) & 15u);
    }
    // Colour A: the lower half-word above the mode bit; it has one blue bit less than B.
    if ((colour & 0x8000u) != 0)
    {
        b.colourA[0] = expand5((colour >> 10) & 31u);
        b.colourA[1] = expand5((colour >> 5) & 31u);
        b.colourA[2] = expand4((colour >> 1) & 15u);
        b.colourA[3] = 255;
    }
    else
    {
        b.colourA[3] = expandTranslucentAlpha((colour >> 12) & 7u);
        b.colourA[0] = expand4((colour >> 8) & 15u);
        b.colourA[1] = expand4((colour >> 4) & 15u);
        b.colourA[2] = expand3((colour >> 1) & 7u);
    }
    return b;
}

// Modulation weights in eighths of colour B.
const std::uint8_t StandardWeights[4] = {0, 3, 5, 8};
const std::uint8_t PunchThroughWeights[4] = {0, 4, 4, 8};

class CDecoder
{
public:
    CDecoder(bool twoBitMode, std::uint32_t blocksX, std::uint32_t blocksY)
        : m_twoBit(twoBitMode), m_blockWidth(twoBitMode ? 8u : 4u), m_blocksX(blocksX), m_blocksY(blocksY),
          m_blocks(static_cast<std::size_t>(blocksX) * blocksY)
    {
    }

    SDecodedBlock& block(std::uint32_t bx, std::uint32_t by)
    {
        return m_blocks[static_cast<std::size_t>(by) * m_blocksX + bx];
    }
    const SDecodedBlock& block(std::uint32_t bx, std::uint32_t by) const
    {
        return m_blocks[static_cast<std::size_t>(by) * m_blocksX + bx];
    }

    void decodePixel(std::uint32_t x, std::uint32_t y, std::uint8_t* out) const
    {
        // End colours are sampled at block centres and filtered bilinearly, wrapping around the
        // texture edges as the hardware does for repeating textures.
        const std::uint32_t bw = m_blockWidth;
        const std::uint32_t px = x + bw * m_blocksX - bw / 2;
        const std::uint32_t py = y + 4 * m_blocksY - 2;
        const std::uint32_t bx0 = (px / bw) % m_blocksX;
        const std::uint32_t by0 = (py / 4) % m_blocksY;
        const std::uint32_t bx1 = (bx0 + 1) % m_blocksX;
        const std::uint32_t by1 = (by0 + 1) % m_blocksY;
        const std::uint32_t fx = px % bw;
        const std::uint32_t fy = py % 4;
        const std::uint32_t w00 = (bw - fx) * (4 - fy);
        const std::uint32_t w10 = fx * (4 - fy);
        const std::uint32_t w01 = (bw - fx) * fy;
        const std::uint32_t w11 = fx * fy;
        const std::uint32_t total = bw * 4;
        const SDecodedBlock& b00 = block(bx0, by0);
        const SDecodedBlock& b10 = block(bx1, by0);
        const SDecodedBlock& b01 = block(bx0, by1);
        const SDecodedBlock& b11 = block(bx1, by1);

        bool punchThrough = false;
        const std::uint32_t m = modulationWeight(x, y, punchThrough);
        for (int c = 0; c < 4; ++c)
        {
            const std::uint32_t a = (w00 * b00.colourA[c] + w10 * b10.colourA[c] + w01 * b01.colourA[c] +
                                     w11 * b11.colourA[c] + total / 2) /
                                    total;
            const std::uint32_t b = (w00 * b00.colourB[c] + w10 * b10.colourB[c] + w01 * b01.colourB[c] +
                                     w11 * b11.colourB[c] + total / 2) /
                                    total;
            out[c] = static_cast<std::uint8_t>((a * (8 - m) + b * m + 4) / 8);
        }
        if (punchThrough)
            out[3] = 0;
    }

private:
    // The weight (0..8) of colour B at pixel (x, y) of the block grid.
    std::uint32_t modulationWeight(std::uint32_t x, std::uint32_t y, bool& punchThrough) const
    {
        const SDecodedBlock& b = block((x / m_blockWidth) % m_blocksX, (y / 4) % m_blocksY);
        const std::uint32_t lx = x % m_blockWidth;
        const std::uint32_t ly = y % 4;
        if (!m_twoBit)
        {
            const std::uint32_t v = (b.modulation >> (2 * (ly * 4 + lx))) & 3u;
            if (!b.modeFlag)
                return StandardWeights[v];
            punchThrough = v == 2;
            return PunchThroughWeights[v];
        }
        if (!b.modeFlag)
            return ((b.modulation >> (ly * 8 + lx)) & 1u) != 0 ? 8u : 0u;
        if (((lx + ly) & 1u) == 0)
            return storedWeight(b, lx, ly);

        // A pixel between the stored ones of the chequerboard: the average of its stored
        // neighbours, chosen by the flags in the low bits of pixels (0, 0) and (4, 2).
        const std::uint32_t fullWidth = m_blocksX * 8;
        const std::uint32_t fullHeight = m_blocksY * 4;
        const std::uint32_t left = neighbourWeight((x + fullWidth - 1) % fullWidth, y);
        const std::uint32_t right = neighbourWeight((x + 1) % fullWidth, y);
        const std::uint32_t up = neighbourWeight(x, (y + fullHeight - 1) % fullHeight);
        const std::uint32_t down = neighbourWeight(x, (y + 1) % fullHeight);
        if ((b.modulation & 1u) == 0)
            return (left + right + up + down + 2) / 4;
        if ((b.modulation & (1u << 20)) != 0)
            return (up + down + 1) / 2;
        return (left + right + 1) / 2;
    }

    // A stored 2-bit value of the 2 bpp chequerboard mode. The low bits of pixels (0, 0) and
    // (4, 2) are flags, so those two values take their high bit twice.
    static std::uint32_t storedWeight(const SDecodedBlock& b, std::uint32_t lx, std::uint32_t ly)
    {
        const std::uint32_t shift = 2 * (ly * 4 + lx / 2);
        std::uint32_t v = (b.modulation >> shift) & 3u;
        if (shift == 0 || shift == 20)
            v = (v & 2u) != 0 ? 3u : 0u;
        return StandardWeights[v];
    }

    // The weight of a neighbouring pixel in 2 bpp mode, which may lie in a block of either mode.
    std::uint32_t neighbourWeight(std::uint32_t x, std::uint32_t y) const
    {
        const SDecodedBlock& b = block(x / 8, y / 4);
        const std::uint32_t lx = x % 8;
        const std::uint32_t ly = y % 4;
        if (!b.modeFlag)
            return ((b.modulation >> (ly * 8 + lx)) & 1u) != 0 ? 8u : 0u;
        if (((lx + ly) & 1u) == 0)
            return storedWeight(b, lx, ly);
        // An unstored pixel of a neighbouring block: it has no value of its own to offer.
        return 4;
    }

    bool m_twoBit;
    std::uint32_t m_blockWidth;
    std::uint32_t m_blocksX;
    std::uint32_t m_blocksY;
    std::vector<SDecodedBlock> m_blocks;
};

} // namespace

std::size_t PVRTCBlockOffset(std::uint32_t blockX, std::uint32_t blockY, std::uint32_t blocksX,
                             std::uint32_t blocksY)
{
    const std::uint32_t sizeX = roundUpToPowerOfTwo(blocksX);
    const std::uint32_t sizeY = roundUpToPowerOfTwo(blocksY);
    const std::uint32_t minSize = sizeX < sizeY ? sizeX : sizeY;
    std::uint64_t index = 0;
    unsigned bit = 0;
    for (std::uint32_t s = 1; s < minSize; s <<= 1)
    {
        if ((blockY & s) != 0)
            index |= std::uint64_t(1) << bit;
        ++bit;
        if ((blockX & s) != 0)
            index |= std::uint64_t(1) << bit;
        ++bit;
    }
    const std::uint32_t longer = sizeX > sizeY ? blockX : blockY;
    index |= static_cast<std::uint64_t>(longer / minSize) << bit;
    return static_cast<std::size_t>(index * 8);
}

bool PVRTCDecompress(const void* data, std::size_t dataSize, bool twoBitMode, std::uint32_t width,
                     std::uint32_t height, std::uint8_t* output)
{
    if (width == 0 || height == 0)
        return true;
    const std::uint32_t blockWidth = twoBitMode ? 8u : 4u;
    std::uint32_t blocksX = (width + blockWidth - 1) / blockWidth;
    std::uint32_t blocksY = (height + 3) / 4;
    if (blocksX < 2)
        blocksX = 2;
    if (blocksY < 2)
        blocksY = 2;

    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes == nullptr)
        dataSize = 0;
    CDecoder decoder(twoBitMode, blocksX, blocksY);
    bool complete = true;
    for (std::uint32_t by = 0; by < blocksY; ++by)
    {
        for (std::uint32_t bx = 0; bx < blocksX; ++bx)
        {
            const std::size_t offset = PVRTCBlockOffset(bx, by, blocksX, blocksY);
            if (offset > dataSize || dataSize - offset < 8)
            {
                // Left zeroed by the decoder: transparent black.
                complete = false;
                continue;
            }
            decoder.block(bx, by) = decodeBlock(bytes + offset);
        }
    }

    for (std::uint32_t y = 0; y < height; ++y)
    {
        std::uint8_t* row = output + static_cast<std::size_t>(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x)
            decoder.decodePixel(x, y, row + static_cast<std::size_t>(x) * 4);
    }
    return complete;
}

} // namespace platform
