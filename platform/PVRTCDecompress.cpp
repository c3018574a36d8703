#include "platform/PVRTCDecompress.h"

#include <vector>

namespace platform
{

namespace
{

// Both end colours of one block widened to 5:5:5:4 bits (red, green, blue, alpha), the precision
// in which the format filters them.
struct SBlockColours
{
    std::int32_t a[4];
    std::int32_t b[4];
};

std::uint32_t roundUpToPowerOfTwo(std::uint32_t v)
{
    std::uint32_t p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

// Bit replication: a 4-bit C3C2C1C0 becomes C3C2C1C0C3, a 3-bit C2C1C0 becomes C2C1C0C2C1.
std::int32_t widen4To5(std::uint32_t v)
{
    return static_cast<std::int32_t>((v << 1) | (v >> 3));
}

std::int32_t widen3To5(std::uint32_t v)
{
    return static_cast<std::int32_t>((v << 2) | (v >> 1));
}

std::uint32_t readLE32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

SBlockColours decodeColours(std::uint32_t colour)
{
    SBlockColours c{};
    // Colour B: the upper half-word.
    if ((colour & 0x80000000u) != 0)
    {
        c.b[0] = static_cast<std::int32_t>((colour >> 26) & 31u);
        c.b[1] = static_cast<std::int32_t>((colour >> 21) & 31u);
        c.b[2] = static_cast<std::int32_t>((colour >> 16) & 31u);
        c.b[3] = 15;
    }
    else
    {
        // A translucent colour keeps 3 alpha bits, the upper bits of a 4-bit alpha ending in 0.
        c.b[3] = static_cast<std::int32_t>(((colour >> 28) & 7u) << 1);
        c.b[0] = widen4To5((colour >> 24) & 15u);
        c.b[1] = widen4To5((colour >> 20) & 15u);
        c.b[2] = widen4To5((colour >> 16) & 15u);
    }
    // Colour A: the lower half-word above the mode bit; it has one blue bit less than B.
    if ((colour & 0x8000u) != 0)
    {
        c.a[0] = static_cast<std::int32_t>((colour >> 10) & 31u);
        c.a[1] = static_cast<std::int32_t>((colour >> 5) & 31u);
        c.a[2] = widen4To5((colour >> 1) & 15u);
        c.a[3] = 15;
    }
    else
    {
        c.a[3] = static_cast<std::int32_t>(((colour >> 12) & 7u) << 1);
        c.a[0] = widen4To5((colour >> 8) & 15u);
        c.a[1] = widen4To5((colour >> 4) & 15u);
        c.a[2] = widen3To5((colour >> 1) & 7u);
    }
    return c;
}

// Modulation weights in eighths of colour B. A weight with PunchThrough added also clears alpha.
const std::uint8_t StandardWeights[4] = {0, 3, 5, 8};
const std::uint8_t PunchThrough = 0x80;
const std::uint8_t PunchThroughWeights[4] = {0, 4, 4 | PunchThrough, 8};
// Marks a 2 bpp pixel whose weight is averaged from its neighbours; the low bits say how.
const std::uint8_t Averaged = 0x40;
const std::uint8_t AverageBoth = 1;
const std::uint8_t AverageHorizontal = 2;
const std::uint8_t AverageVertical = 3;

class CDecoder
{
public:
    CDecoder(bool twoBitMode, std::uint32_t blocksX, std::uint32_t blocksY)
        : m_twoBit(twoBitMode), m_blockWidth(twoBitMode ? 8u : 4u), m_blocksX(blocksX), m_blocksY(blocksY),
          m_fullWidth(blocksX * m_blockWidth), m_fullHeight(blocksY * 4u),
          m_colours(static_cast<std::size_t>(blocksX) * blocksY),
          m_weights(static_cast<std::size_t>(m_fullWidth) * m_fullHeight, 0)
    {
    }

    // Reads one 64-bit block (modulation word, then colour word) into the grid.
    void setBlock(std::uint32_t bx, std::uint32_t by, const std::uint8_t* p)
    {
        const std::uint32_t colour = readLE32(p + 4);
        m_colours[static_cast<std::size_t>(by) * m_blocksX + bx] = decodeColours(colour);
        std::uint32_t modulation = readLE32(p);
        const bool modeFlag = (colour & 1u) != 0;
        std::uint8_t* weights =
            &m_weights[static_cast<std::size_t>(by) * 4 * m_fullWidth + bx * m_blockWidth];
        if (!m_twoBit)
        {
            const std::uint8_t* table = modeFlag ? PunchThroughWeights : StandardWeights;
            for (std::uint32_t y = 0; y < 4; ++y)
                for (std::uint32_t x = 0; x < 4; ++x, modulation >>= 2)
                    weights[y * m_fullWidth + x] = table[modulation & 3u];
            return;
        }
        if (!modeFlag)
        {
            for (std::uint32_t y = 0; y < 4; ++y)
                for (std::uint32_t x = 0; x < 8; ++x, modulation >>= 1)
                    weights[y * m_fullWidth + x] = (modulation & 1u) != 0 ? 8 : 0;
            return;
        }
        // Chequerboard: only pixels with x + y even are stored, two bits each, row by row. The low
        // bit of the first value chooses how the others are averaged; when it is set, the low bit
        // of the value at (4, 2) chooses between horizontal and vertical. A flag bit reads as a
        // copy of the bit above it.
        std::uint8_t mode = AverageBoth;
        if ((modulation & 1u) != 0)
        {
            mode = (modulation & (1u << 20)) != 0 ? AverageVertical : AverageHorizontal;
            modulation = (modulation & ~(1u << 20)) | ((modulation >> 1) & (1u << 20));
        }
        modulation = (modulation & ~1u) | ((modulation >> 1) & 1u);
        m_hasAveraged = true;
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
            {
                if (((x ^ y) & 1u) != 0)
                {
                    weights[y * m_fullWidth + x] = static_cast<std::uint8_t>(Averaged | mode);
                    continue;
                }
                weights[y * m_fullWidth + x] = StandardWeights[modulation & 3u];
                modulation >>= 2;
            }
    }

    // Replaces every averaged 2 bpp weight by the rounded mean of its stored neighbours (the
    // neighbours of such a pixel always hold a value of their own; the texture wraps).
    void resolveAveragedWeights()
    {
        if (!m_hasAveraged)
            return;
        const std::uint32_t w = m_fullWidth;
        const std::uint32_t h = m_fullHeight;
        for (std::uint32_t y = 0; y < h; ++y)
        {
            const std::uint8_t* row = &m_weights[static_cast<std::size_t>(y) * w];
            const std::uint8_t* up = &m_weights[static_cast<std::size_t>((y + h - 1) % h) * w];
            const std::uint8_t* down = &m_weights[static_cast<std::size_t>((y + 1) % h) * w];
            std::uint8_t* out = &m_weights[static_cast<std::size_t>(y) * w];
            for (std::uint32_t x = 0; x < w; ++x)
            {
                const std::uint8_t v = row[x];
                if ((v & Averaged) == 0)
                    continue;
                const std::uint32_t left = row[(x + w - 1) % w];
                const std::uint32_t right = row[(x + 1) % w];
                const std::uint32_t vertical = up[x] + down[x];
                switch (v & 3u)
                {
                case AverageHorizontal:
                    out[x] = static_cast<std::uint8_t>((left + right + 1) / 2);
                    break;
                case AverageVertical:
                    out[x] = static_cast<std::uint8_t>((vertical + 1) / 2);
                    break;
                default:
                    out[x] = static_cast<std::uint8_t>((left + right + vertical + 2) / 4);
                    break;
                }
            }
        }
    }

    void decodeRow(std::uint32_t y, std::uint32_t width, std::uint8_t* out)
    {
        if (m_twoBit)
            decodeRowOf<8, 5>(y, width, out);
        else
            decodeRowOf<4, 4>(y, width, out);
    }

private:
    // End colours are sampled at block centres and filtered bilinearly in fixed point over the
    // 5:5:5:4 values, wrapping around the texture edges as the hardware does for repeating
    // textures. The sum carries log2(4 × block width) fraction bits (`Shift`); it becomes 8 bits by
    // replicating its top bits, with the fraction truncated.
    template <int BlockWidth, int Shift>
    void decodeRowOf(std::uint32_t y, std::uint32_t width, std::uint8_t* out)
    {
        const std::uint32_t py = y + 4 * m_blocksY - 2;
        const std::uint32_t by0 = (py / 4) % m_blocksY;
        const std::uint32_t by1 = (by0 + 1) % m_blocksY;
        const std::int32_t fy = static_cast<std::int32_t>(py % 4);
        const SBlockColours* row0 = &m_colours[static_cast<std::size_t>(by0) * m_blocksX];
        const SBlockColours* row1 = &m_colours[static_cast<std::size_t>(by1) * m_blocksX];
        // The vertical half of the filter, once per block column: colour A in 0..3, B in 4..7.
        m_rowColours.resize(static_cast<std::size_t>(m_blocksX) * 8);
        for (std::uint32_t bx = 0; bx < m_blocksX; ++bx)
        {
            std::int32_t* v = &m_rowColours[static_cast<std::size_t>(bx) * 8];
            for (int c = 0; c < 4; ++c)
            {
                v[c] = (4 - fy) * row0[bx].a[c] + fy * row1[bx].a[c];
                v[4 + c] = (4 - fy) * row0[bx].b[c] + fy * row1[bx].b[c];
            }
        }
        const std::uint8_t* weights = &m_weights[static_cast<std::size_t>(y) * m_fullWidth];
        // Pixel 0 lies half a block right of the centre of the last block column.
        std::uint32_t bx0 = m_blocksX - 1;
        std::uint32_t bx1 = 0;
        std::int32_t fx = BlockWidth / 2;
        for (std::uint32_t x = 0; x < width; ++x, out += 4)
        {
            const std::int32_t* p = &m_rowColours[static_cast<std::size_t>(bx0) * 8];
            const std::int32_t* q = &m_rowColours[static_cast<std::size_t>(bx1) * 8];
            const std::int32_t w0 = BlockWidth - fx;
            const std::int32_t w1 = fx;
            const std::uint8_t weight = weights[x];
            const std::int32_t m = weight & 0x0F;
            for (int c = 0; c < 3; ++c)
            {
                const std::int32_t sumA = w0 * p[c] + w1 * q[c];
                const std::int32_t sumB = w0 * p[4 + c] + w1 * q[4 + c];
                const std::int32_t a = (sumA >> (Shift - 3)) + (sumA >> (Shift + 2));
                const std::int32_t b = (sumB >> (Shift - 3)) + (sumB >> (Shift + 2));
                out[c] = static_cast<std::uint8_t>((a * (8 - m) + b * m) >> 3);
            }
            const std::int32_t sumA = w0 * p[3] + w1 * q[3];
            const std::int32_t sumB = w0 * p[7] + w1 * q[7];
            const std::int32_t a = (sumA >> (Shift - 4)) + (sumA >> Shift);
            const std::int32_t b = (sumB >> (Shift - 4)) + (sumB >> Shift);
            out[3] = (weight & PunchThrough) != 0 ? 0 : static_cast<std::uint8_t>((a * (8 - m) + b * m) >> 3);
            if (++fx == BlockWidth)
            {
                fx = 0;
                bx0 = bx1;
                bx1 = bx1 + 1 == m_blocksX ? 0 : bx1 + 1;
            }
        }
    }

    bool m_twoBit;
    bool m_hasAveraged = false;
    std::uint32_t m_blockWidth;
    std::uint32_t m_blocksX;
    std::uint32_t m_blocksY;
    std::uint32_t m_fullWidth;
    std::uint32_t m_fullHeight;
    std::vector<SBlockColours> m_colours;
    // Scratch of `decodeRowOf`: the vertically filtered colours of each block column.
    std::vector<std::int32_t> m_rowColours;
    // The weight of colour B (0..8) of every pixel of the block grid, with the flags above.
    std::vector<std::uint8_t> m_weights;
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
            decoder.setBlock(bx, by, bytes + offset);
        }
    }

    decoder.resolveAveragedWeights();
    for (std::uint32_t y = 0; y < height; ++y)
        decoder.decodeRow(y, width, output + static_cast<std::size_t>(y) * width * 4);
    return complete;
}

} // namespace platform
