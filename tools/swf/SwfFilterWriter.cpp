/*
 * Appends single filter records to a writer, each opening with its type byte and followed by its
 * fields in the order the SWF format expects. The count byte that starts a filter list is not
 * written here, so the caller puts it down first and then calls one function per filter. Drop
 * shadow, blur and glow take all their values from the caller, while the others fill in constants.
 */
#include "tools/swf/SwfFilterWriter.h"

namespace testsupport
{
namespace swf_filters
{

void writeDropShadow(SwfWriter& w, const std::uint8_t rgba[4], std::int32_t blurX, std::int32_t blurY,
                     std::int32_t angle, std::int32_t distance, std::uint16_t strength, std::uint8_t flags)
{
    w.writeU8(0);
    w.writeRgba(rgba[0], rgba[1], rgba[2], rgba[3]);
    w.writeFixed(blurX);
    w.writeFixed(blurY);
    w.writeFixed(angle);
    w.writeFixed(distance);
    w.writeU16(strength);
    w.writeU8(flags);
}

void writeBlur(SwfWriter& w, std::int32_t blurX, std::int32_t blurY, std::uint8_t passesByte)
{
    w.writeU8(1);
    w.writeFixed(blurX);
    w.writeFixed(blurY);
    w.writeU8(passesByte);
}

void writeGlow(SwfWriter& w, const std::uint8_t rgba[4], std::int32_t blurX, std::int32_t blurY,
               std::uint16_t strength, std::uint8_t flags)
{
    w.writeU8(2);
    w.writeRgba(rgba[0], rgba[1], rgba[2], rgba[3]);
    w.writeFixed(blurX);
    w.writeFixed(blurY);
    w.writeU16(strength);
    w.writeU8(flags);
}

// In 16.16 both blurs are 2.0 and the distance is 4.0; the 8.8 strength is 1.0.
void writeBevel(SwfWriter& w)
{
    w.writeU8(3);
    w.writeRgba(1, 2, 3, 4);
    w.writeRgba(5, 6, 7, 8);
    w.writeFixed(0x20000);
    w.writeFixed(0x20000);
    w.writeFixed(0);
    w.writeFixed(0x40000);
    w.writeU16(0x0100);
    w.writeU8(0x01);
}

void writeGradientFilter(SwfWriter& w, int kind, int colors)
{
    w.writeU8(static_cast<std::uint8_t>(kind));
    w.writeU8(static_cast<std::uint8_t>(colors));
    for (int i = 0; i < colors; ++i)
    {
        w.writeRgba(0xff, 0x10, 0x20, 0x30);
    }
    for (int i = 0; i < colors; ++i)
    {
        // Spreads the ratios evenly from 0 to 255, so three colours get 0, 127 and 255. The inner
        // test avoids a division by zero for a single colour, which gets 0.
        w.writeU8(static_cast<std::uint8_t>(i * 255 / (colors > 1 ? colors - 1 : 1)));
    }
    w.writeFixed(0x10000);
    w.writeFixed(0x10000);
    w.writeFixed(0);
    w.writeFixed(0x20000);
    w.writeU16(0x0100);
    w.writeU8(0x01);
}

void writeConvolution(SwfWriter& w, int matrixX, int matrixY)
{
    w.writeU8(5);
    w.writeU8(static_cast<std::uint8_t>(matrixX));
    w.writeU8(static_cast<std::uint8_t>(matrixY));
    w.writeU32(0x3f800000); // divisor 1.0
    w.writeU32(0);          // bias 0.0
    for (int i = 0; i < matrixX * matrixY; ++i)
    {
        w.writeU32(0x3f800000);
    }
    w.writeRgba(0, 0, 0, 0);
    w.writeU8(0x02);
}

void writeColorMatrix(SwfWriter& w)
{
    w.writeU8(6);
    for (int i = 0; i < 20; ++i)
    {
        // In a matrix of four rows by five columns, entries 0, 6, 12 and 18 form the diagonal;
        // setting them to the float 1.0 gives the identity.
        w.writeU32(i % 6 == 0 ? 0x3f800000 : 0);
    }
}

} // namespace swf_filters
} // namespace testsupport
