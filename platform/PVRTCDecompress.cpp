#include "platform/PVRTCDecompress.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform
{

namespace
{

// Bit replication: a 4-bit C3C2C1C0 becomes C3C2C1C0C3, a 3-bit C2C1C0 becomes C2C1C0C2C1.
std::int16_t widen4To5(std::uint32_t v)
{
    return static_cast<std::int16_t>((v << 1) | (v >> 3));
}

std::int16_t widen3To5(std::uint32_t v)
{
    return static_cast<std::int16_t>((v << 2) | (v >> 1));
}

std::uint32_t readLE32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The bits of `v` spread to the even bit positions of the result.
std::uint64_t spreadBits(std::uint32_t v)
{
    std::uint64_t x = v;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | (x << 2)) & 0x3333333333333333ull;
    x = (x | (x << 1)) & 0x5555555555555555ull;
    return x;
}

unsigned log2RoundedUp(std::uint32_t v)
{
    unsigned bits = 0;
    while (bits < 31 && (std::uint32_t(1) << bits) < v)
        ++bits;
    return bits;
}

// Modulation weights in eighths of colour B. A weight with PunchThrough added also clears alpha.
constexpr std::uint8_t StandardWeights[4] = {0, 3, 5, 8};
constexpr std::uint8_t PunchThrough = 0x80;
constexpr std::uint8_t PunchThroughWeights[4] = {0, 4, 4 | PunchThrough, 8};
// Marks a 2 bpp pixel whose weight is averaged from its neighbours; the low bits say how.
const std::uint8_t Averaged = 0x40;
const std::uint8_t AverageBoth = 1;
const std::uint8_t AverageHorizontal = 2;
const std::uint8_t AverageVertical = 3;

// Weight rows decoded a byte of modulation at a time: entry v holds the weights of the pixels whose
// values are packed in v, first pixel in the lowest byte.
struct SWeightTables
{
    std::uint8_t standard[256][4];
    std::uint8_t punchThrough[256][4];
    std::uint8_t direct[256][8];
    // Rows of a chequered 2 bpp block, even rows ([0]) storing pixels 0, 2, 4, 6 and odd rows
    // ([1]) pixels 1, 3, 5, 7; the other pixels read 0.
    std::uint8_t chequered[2][256][8];

    constexpr SWeightTables() : standard{}, punchThrough{}, direct{}, chequered{}
    {
        for (unsigned v = 0; v < 256; ++v)
        {
            for (unsigned i = 0; i < 4; ++i)
            {
                standard[v][i] = StandardWeights[(v >> (2 * i)) & 3u];
                punchThrough[v][i] = PunchThroughWeights[(v >> (2 * i)) & 3u];
            }
            for (unsigned i = 0; i < 8; ++i)
                direct[v][i] = ((v >> i) & 1u) != 0 ? 8 : 0;
            for (unsigned i = 0; i < 4; ++i)
            {
                chequered[0][v][2 * i] = StandardWeights[(v >> (2 * i)) & 3u];
                chequered[1][v][2 * i + 1] = StandardWeights[(v >> (2 * i)) & 3u];
            }
        }
    }
};

constexpr SWeightTables WeightTables{};

// Each weight 0..8 repeated over the lanes of a filtered colour.
struct SBlendWeights
{
    std::int16_t lanes[16][8];
    constexpr SBlendWeights() : lanes{}
    {
        for (int m = 0; m < 16; ++m)
            for (int k = 0; k < 8; ++k)
                lanes[m][k] = static_cast<std::int16_t>(m);
    }
    const std::int16_t* operator[](int m) const { return lanes[m]; }
};

constexpr SBlendWeights BlendWeights{};

// The lanes of one block's end colours: colour A red, green, blue, alpha, then colour B the same,
// each widened to 5 bits (alpha to 4 bits, stored doubled so that every lane filters and narrows
// to 8 bits alike; see `CAreaDecoder::decodeArea`).
const int Lanes = 8;

// One block as the filter uses it: its end colours and the weight of colour B (0..8, with the
// flags above) of each of its pixels, row by row.
struct SBlock
{
    std::int16_t colours[Lanes];
    std::uint8_t weights[32];
    bool averaged;
};

void decodeColours(std::uint32_t colour, std::int16_t* c)
{
    // Colour A: the lower half-word above the mode bit; it has one blue bit less than B.
    if ((colour & 0x8000u) != 0)
    {
        c[0] = static_cast<std::int16_t>((colour >> 10) & 31u);
        c[1] = static_cast<std::int16_t>((colour >> 5) & 31u);
        c[2] = widen4To5((colour >> 1) & 15u);
        c[3] = 15;
    }
    else
    {
        // A translucent colour keeps 3 alpha bits, the upper bits of a 4-bit alpha ending in 0.
        c[3] = static_cast<std::int16_t>(((colour >> 12) & 7u) << 1);
        c[0] = widen4To5((colour >> 8) & 15u);
        c[1] = widen4To5((colour >> 4) & 15u);
        c[2] = widen3To5((colour >> 1) & 7u);
    }
    // Colour B: the upper half-word.
    if ((colour & 0x80000000u) != 0)
    {
        c[4] = static_cast<std::int16_t>((colour >> 26) & 31u);
        c[5] = static_cast<std::int16_t>((colour >> 21) & 31u);
        c[6] = static_cast<std::int16_t>((colour >> 16) & 31u);
        c[7] = 15;
    }
    else
    {
        c[7] = static_cast<std::int16_t>(((colour >> 28) & 7u) << 1);
        c[4] = widen4To5((colour >> 24) & 15u);
        c[5] = widen4To5((colour >> 20) & 15u);
        c[6] = widen4To5((colour >> 16) & 15u);
    }
    c[3] = static_cast<std::int16_t>(c[3] * 2);
    c[7] = static_cast<std::int16_t>(c[7] * 2);
}

// Decodes the 64-bit block at `p` (modulation word, then colour word); a null `p` is a missing
// block, which reads as both words zero: transparent black at weight 0.
void decodeBlock(const std::uint8_t* p, bool twoBit, SBlock& block)
{
    std::uint32_t modulation = p != nullptr ? readLE32(p) : 0;
    const std::uint32_t colour = p != nullptr ? readLE32(p + 4) : 0;
    decodeColours(colour, block.colours);
    block.averaged = false;
    const bool modeFlag = (colour & 1u) != 0;
    std::uint8_t* weights = block.weights;
    if (!twoBit)
    {
        const std::uint8_t(*table)[4] = modeFlag ? WeightTables.punchThrough : WeightTables.standard;
        for (int row = 0; row < 4; ++row)
            std::memcpy(weights + 4 * row, table[(modulation >> (8 * row)) & 255u], 4);
        return;
    }
    if (!modeFlag)
    {
        for (int row = 0; row < 4; ++row)
            std::memcpy(weights + 8 * row, WeightTables.direct[(modulation >> (8 * row)) & 255u], 8);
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
    block.averaged = true;
    const std::uint8_t marker = static_cast<std::uint8_t>(Averaged | mode);
    for (int y = 0; y < 4; ++y)
    {
        // Row y holds its four stored values in one byte of the modulation word.
        const std::uint8_t* stored = WeightTables.chequered[y & 1][(modulation >> (8 * y)) & 255u];
        for (int x = 0; x < 8; ++x)
            weights[y * 8 + x] = static_cast<std::uint8_t>(stored[x] | (((x ^ y) & 1) != 0 ? marker : 0));
    }
}

// Decodes the image one filter area at a time: the block-width × 4 pixels between the centres of
// four neighbouring blocks, whose end colours are filtered bilinearly from those four blocks alone.
// Areas are walked row by row; each area's right-hand blocks become the next one's left-hand
// blocks. The texture wraps, as the hardware does for repeating textures.
template <int BlockWidth>
class CAreaDecoder
{
public:
    // log2 of the filter's total weight, 4 × block width.
    static const int Shift = BlockWidth == 8 ? 5 : 4;
    // Areas per strip (their decoded blocks live on the stack).
    static const int Strip = 16;

    CAreaDecoder(const std::uint8_t* data, std::size_t dataSize, std::uint32_t blocksX, std::uint32_t blocksY,
                 std::uint32_t width, std::uint32_t height, std::uint8_t* output)
        : m_data(data), m_dataSize(dataSize), m_blocksX(blocksX), m_blocksY(blocksY), m_width(width),
          m_height(height), m_output(output)
    {
        const unsigned bitsX = log2RoundedUp(blocksX);
        const unsigned bitsY = log2RoundedUp(blocksY);
        m_sharedBits = bitsX < bitsY ? bitsX : bitsY;
        m_xLonger = bitsX > bitsY;
    }

    bool run()
    {
        // Area row -1 holds the pixel rows above the first block centres, the wrapped half of the
        // last area row; area column -1 likewise. Areas are taken in strips of up to `Strip`
        // columns; within a strip the blocks of one block row are decoded once and serve the area
        // row below them as well as the one above.
        const std::int64_t width = m_width;
        const std::int64_t height = m_height;
        const std::int64_t blocksX = m_blocksX;
        for (std::int64_t stripX = -1; stripX < blocksX && stripX * BlockWidth + BlockWidth / 2 < width;
             stripX += Strip)
        {
            int areas = 0;
            while (areas < Strip && stripX + areas < blocksX &&
                   (stripX + areas) * BlockWidth + BlockWidth / 2 < width)
                ++areas;
            // Block column of strip column c: the area's left block column, wrapping.
            auto blockColumn = [&](int c)
            { return static_cast<std::uint32_t>((stripX + c + blocksX) % blocksX); };
            SBlock rows[2][Strip + 1];
            int top = 0;
            for (int c = 0; c <= areas; ++c)
                fetch(blockColumn(c), m_blocksY - 1, rows[top][c]);
            for (std::int64_t ay = -1; ay < static_cast<std::int64_t>(m_blocksY); ++ay)
            {
                const std::int64_t y0 = ay * 4 + 2;
                if (y0 >= height)
                    break;
                const std::uint32_t bottomRow = static_cast<std::uint32_t>(ay + 1 == m_blocksY ? 0 : ay + 1);
                const int bottom = top ^ 1;
                for (int c = 0; c <= areas; ++c)
                    fetch(blockColumn(c), bottomRow, rows[bottom][c]);
                const std::uint32_t firstRow = ay < 0 ? 2 : 0;
                const std::uint32_t endRow = static_cast<std::uint32_t>(y0 + 4 <= height ? 4 : height - y0);
                for (int c = 0; c < areas; ++c)
                {
                    const std::int64_t ax = stripX + c;
                    const std::int64_t x0 = ax * BlockWidth + BlockWidth / 2;
                    const std::uint32_t firstColumn = ax < 0 ? BlockWidth / 2 : 0;
                    const std::uint32_t endColumn =
                        static_cast<std::uint32_t>(x0 + BlockWidth <= width ? BlockWidth : width - x0);
                    decodeArea(rows[top][c], rows[top][c + 1], rows[bottom][c], rows[bottom][c + 1], x0, y0,
                               firstColumn, endColumn, firstRow, endRow);
                }
                top = bottom;
            }
        }
        return m_complete;
    }

private:
    void fetch(std::uint32_t bx, std::uint32_t by, SBlock& block)
    {
        // Twiddled order: the low bits of both coordinates interleaved (y lowest), then the
        // remaining high bits of the longer side.
        const std::uint32_t mask = (std::uint32_t(1) << m_sharedBits) - 1;
        const std::uint64_t index =
            (spreadBits(by & mask) | (spreadBits(bx & mask) << 1)) |
            (static_cast<std::uint64_t>((m_xLonger ? bx : by) >> m_sharedBits) << (2 * m_sharedBits));
        const std::uint64_t offset = index * 8;
        const std::uint8_t* p = nullptr;
        if (offset <= m_dataSize && m_dataSize - offset >= 8)
            p = m_data + offset;
        else
            m_complete = false;
        decodeBlock(p, BlockWidth == 8, block);
    }

    // The weights of the area's pixels; averaged 2 bpp weights become the rounded mean of their
    // stored neighbours, which always lie within the area's four blocks.
    void areaWeights(const SBlock& tl, const SBlock& tr, const SBlock& bl, const SBlock& br,
                     std::uint8_t (&out)[4][BlockWidth])
    {
        const int half = BlockWidth / 2;
        if (!(tl.averaged || tr.averaged || bl.averaged || br.averaged))
        {
            for (int y = 0; y < 4; ++y)
            {
                const SBlock& l = y < 2 ? tl : bl;
                const SBlock& r = y < 2 ? tr : br;
                const int row = (y + 2) & 3;
                std::memcpy(&out[y][0], &l.weights[row * BlockWidth + half], half);
                std::memcpy(&out[y][half], &r.weights[row * BlockWidth], half);
            }
            return;
        }
        // The four blocks side by side: 2 block widths × 8 rows.
        std::uint8_t grid[8][2 * BlockWidth];
        for (int y = 0; y < 4; ++y)
        {
            std::memcpy(&grid[y][0], &tl.weights[y * BlockWidth], BlockWidth);
            std::memcpy(&grid[y][BlockWidth], &tr.weights[y * BlockWidth], BlockWidth);
            std::memcpy(&grid[y + 4][0], &bl.weights[y * BlockWidth], BlockWidth);
            std::memcpy(&grid[y + 4][BlockWidth], &br.weights[y * BlockWidth], BlockWidth);
        }
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < BlockWidth; ++x)
            {
                const int gy = y + 2;
                const int gx = x + half;
                const std::uint8_t v = grid[gy][gx];
                if ((v & Averaged) == 0)
                {
                    out[y][x] = v;
                    continue;
                }
                const std::uint32_t horizontal = grid[gy][gx - 1] + grid[gy][gx + 1];
                const std::uint32_t vertical = grid[gy - 1][gx] + grid[gy + 1][gx];
                switch (v & 3u)
                {
                case AverageHorizontal:
                    out[y][x] = static_cast<std::uint8_t>((horizontal + 1) / 2);
                    break;
                case AverageVertical:
                    out[y][x] = static_cast<std::uint8_t>((vertical + 1) / 2);
                    break;
                default:
                    out[y][x] = static_cast<std::uint8_t>((horizontal + vertical + 2) / 4);
                    break;
                }
            }
    }

    void decodeArea(const SBlock& tl, const SBlock& tr, const SBlock& bl, const SBlock& br, std::int64_t x0,
                    std::int64_t y0, std::uint32_t firstColumn, std::uint32_t endColumn,
                    std::uint32_t firstRow, std::uint32_t endRow)
    {
        std::uint8_t weights[4][BlockWidth];
        areaWeights(tl, tr, bl, br, weights);
        std::uint8_t* out = m_output + (static_cast<std::size_t>(y0 + firstRow) * m_width +
                                        static_cast<std::size_t>(x0 + firstColumn)) *
                                           4;
        const std::size_t pitch = static_cast<std::size_t>(m_width) * 4;
#if defined(__SSE2__)
        // The vertical half of the filter, exact in integers: the left and right block columns
        // weighted (4 − fy) for the top block and fy for the bottom one.
        const __m128i top[2] = {load(tl.colours), load(tr.colours)};
        const __m128i down[2] = {_mm_sub_epi16(load(bl.colours), top[0]),
                                 _mm_sub_epi16(load(br.colours), top[1])};
        const __m128i rows = _mm_set1_epi16(static_cast<short>(firstRow));
        __m128i left = _mm_add_epi16(_mm_slli_epi16(top[0], 2), _mm_mullo_epi16(down[0], rows));
        __m128i right = _mm_add_epi16(_mm_slli_epi16(top[1], 2), _mm_mullo_epi16(down[1], rows));
        const __m128i columns = _mm_set1_epi16(static_cast<short>(firstColumn));
        const __m128i replicate = _mm_setr_epi16(2048, 2048, 2048, 4096, 2048, 2048, 2048, 4096);
        for (std::uint32_t fy = firstRow; fy < endRow; ++fy, out += pitch)
        {
            // Pixel fx sums (block width − fx) × left + fx × right, with 4 × block width
            // fraction bits.
            const __m128i step = _mm_sub_epi16(right, left);
            __m128i sum = _mm_add_epi16(_mm_slli_epi16(left, Shift - 2), _mm_mullo_epi16(step, columns));
            left = _mm_add_epi16(left, down[0]);
            right = _mm_add_epi16(right, down[1]);
            const std::uint8_t* rowWeights = weights[fy];
            // Whole rows get a loop of fixed length, which the compiler unrolls.
            const std::uint32_t fx = firstColumn + ((endColumn - firstColumn) & ~1u);
            if (firstColumn == 0 && endColumn == BlockWidth)
                blendPairs(sum, step, replicate, rowWeights, 0, BlockWidth, out);
            else
                blendPairs(sum, step, replicate, rowWeights, firstColumn, fx, out);
            std::uint8_t* pixel = out + (fx - firstColumn) * 4;
            if (fx < endColumn)
            {
                const __m128i v = narrowTo8Bits(sum, replicate);
                const std::uint8_t weight = rowWeights[fx];
                const __m128i blended = _mm_add_epi16(
                    v, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi64(v, v), v),
                                                      load(BlendWeights[weight & 0x0F])),
                                      3));
                const std::uint32_t rgba =
                    static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(blended, blended)));
                std::memcpy(pixel, &rgba, 4);
                if ((weight & PunchThrough) != 0)
                    pixel[3] = 0;
            }
        }
#else
        for (std::uint32_t fy = firstRow; fy < endRow; ++fy, out += pitch)
        {
            std::int16_t sum[Lanes];
            std::int16_t step[Lanes];
            for (int k = 0; k < Lanes; ++k)
            {
                const int left =
                    (4 - static_cast<int>(fy)) * tl.colours[k] + static_cast<int>(fy) * bl.colours[k];
                const int right =
                    (4 - static_cast<int>(fy)) * tr.colours[k] + static_cast<int>(fy) * br.colours[k];
                step[k] = static_cast<std::int16_t>(right - left);
                sum[k] =
                    static_cast<std::int16_t>(BlockWidth * left + static_cast<int>(firstColumn) * step[k]);
            }
            std::uint8_t* pixel = out;
            for (std::uint32_t fx = firstColumn; fx < endColumn; ++fx, pixel += 4)
            {
                std::int16_t v[Lanes];
                for (int k = 0; k < Lanes; ++k)
                {
                    const int t = sum[k] >> (Shift - 3);
                    v[k] = static_cast<std::int16_t>(t + (t >> ((k & 3) == 3 ? 4 : 5)));
                    sum[k] = static_cast<std::int16_t>(sum[k] + step[k]);
                }
                const std::uint8_t weight = weights[fy][fx];
                const int m = weight & 0x0F;
                for (int c = 0; c < 4; ++c)
                    pixel[c] = static_cast<std::uint8_t>(v[c] + (((v[4 + c] - v[c]) * m) >> 3));
                if ((weight & PunchThrough) != 0)
                    pixel[3] = 0;
            }
        }
#endif
    }

#if defined(__SSE2__)
    static __m128i load(const std::int16_t* lanes)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
    }

    // Pixels first..end (an even count) of an area row into `out`, two at a time: their A lanes side
    // by side, then their B lanes. Each channel is A + ((B − A) × m >> 3), which equals
    // floor((A × (8 − m) + B × m) / 8).
    static inline void blendPairs(__m128i& sum, __m128i step, __m128i replicate, const std::uint8_t* weights,
                                  std::uint32_t first, std::uint32_t end, std::uint8_t* out)
    {
        for (std::uint32_t fx = first; fx < end; fx += 2, out += 8)
        {
            const __m128i v0 = narrowTo8Bits(sum, replicate);
            sum = _mm_add_epi16(sum, step);
            const __m128i v1 = narrowTo8Bits(sum, replicate);
            sum = _mm_add_epi16(sum, step);
            const std::uint8_t w0 = weights[fx];
            const std::uint8_t w1 = weights[fx + 1];
            const __m128i a = _mm_unpacklo_epi64(v0, v1);
            const __m128i m =
                _mm_unpacklo_epi64(load(BlendWeights[w0 & 0x0F]), load(BlendWeights[w1 & 0x0F]));
            const __m128i blended = _mm_add_epi16(
                a, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi64(v0, v1), a), m), 3));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(blended, blended));
            if (((w0 | w1) & PunchThrough) != 0)
            {
                if ((w0 & PunchThrough) != 0)
                    out[3] = 0;
                if ((w1 & PunchThrough) != 0)
                    out[7] = 0;
            }
        }
    }

    // The filtered sums (4 × block width fraction bits) as 8-bit values, by replicating their top
    // bits with the fraction truncated: t + t / 32 for 5-bit colours, t + t / 16 for the (doubled)
    // 4-bit alpha. Lanes 0-3 become the blend's colour A, lanes 4-7 colour B.
    static __m128i narrowTo8Bits(__m128i sum, __m128i replicate)
    {
        const __m128i t = _mm_srai_epi16(sum, Shift - 3);
        return _mm_add_epi16(t, _mm_mulhi_epu16(t, replicate));
    }
#endif

    const std::uint8_t* m_data;
    std::size_t m_dataSize;
    std::uint32_t m_blocksX;
    std::uint32_t m_blocksY;
    std::uint32_t m_width;
    std::uint32_t m_height;
    std::uint8_t* m_output;
    unsigned m_sharedBits = 0;
    bool m_xLonger = false;
    bool m_complete = true;
};

} // namespace

std::size_t PVRTCBlockOffset(std::uint32_t blockX, std::uint32_t blockY, std::uint32_t blocksX,
                             std::uint32_t blocksY)
{
    const unsigned bitsX = log2RoundedUp(blocksX);
    const unsigned bitsY = log2RoundedUp(blocksY);
    const unsigned shared = bitsX < bitsY ? bitsX : bitsY;
    const std::uint32_t mask = (std::uint32_t(1) << shared) - 1;
    const std::uint64_t index =
        spreadBits(blockY & mask) | (spreadBits(blockX & mask) << 1) |
        (static_cast<std::uint64_t>((bitsX > bitsY ? blockX : blockY) >> shared) << (2 * shared));
    return static_cast<std::size_t>(index * 8);
}

bool PVRTCDecompress(const void* data, std::size_t dataSize, bool twoBitMode, std::uint32_t width,
                     std::uint32_t height, std::uint8_t* output)
{
    if (width == 0 || height == 0)
        return true;
    const std::uint32_t blockWidth = twoBitMode ? 8u : 4u;
    std::uint32_t blocksX = width / blockWidth + (width % blockWidth != 0 ? 1 : 0);
    std::uint32_t blocksY = height / 4 + (height % 4 != 0 ? 1 : 0);
    if (blocksX < 2)
        blocksX = 2;
    if (blocksY < 2)
        blocksY = 2;
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes == nullptr)
        dataSize = 0;
    if (twoBitMode)
        return CAreaDecoder<8>(bytes, dataSize, blocksX, blocksY, width, height, output).run();
    return CAreaDecoder<4>(bytes, dataSize, blocksX, blocksY, width, height, output).run();
}

} // namespace platform
