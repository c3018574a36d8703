/*
 * Assembles SWF data in a growing byte vector. Bit fields collect in a one-byte buffer that
 * carries over between calls, and the whole-byte writers pad it out first, so bits and bytes can
 * follow each other in any order. A tag is opened by noting where its body begins and closed by
 * inserting a header there once the length is known, so each endTag needs an earlier beginTag and
 * closes the innermost open tag. Whole movies are made with two separate writers, one for the body
 * and one for the file around it.
 */
#include "tools/swf/SwfWriter.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace testsupport
{

void SwfWriter::writeUBits(std::uint32_t value, int bits)
{
    // Bits go out from the highest of the width down: 5 in 3 bits is 1, 0, 1, and a width of 0
    // writes nothing. Positions from 32 up yield zeros, because shifting a 32-bit value that far
    // is undefined.
    for (int i = bits - 1; i >= 0; --i)
    {
        const std::uint32_t bit = i < 32 ? (value >> i) & 1u : 0u;
        m_bitBuffer = static_cast<std::uint8_t>((m_bitBuffer << 1) | bit);
        if (++m_bitCount == 8)
        {
            m_bytes.push_back(m_bitBuffer);
            m_bitBuffer = 0;
            m_bitCount = 0;
        }
    }
}

void SwfWriter::writeSBits(std::int32_t value, int bits)
{
    // The low bits of the two's complement form are kept: -3 in 3 bits is 101.
    writeUBits(static_cast<std::uint32_t>(value), bits);
}

void SwfWriter::align()
{
    // With 3 bits pending, 5 zeros complete the byte and writeUBits pushes it. On a byte boundary
    // nothing is added, so repeated calls cost no bytes.
    if (m_bitCount > 0)
    {
        writeUBits(0, 8 - m_bitCount);
    }
}

void SwfWriter::writeU8(std::uint8_t value)
{
    align();
    m_bytes.push_back(value);
}

void SwfWriter::writeU16(std::uint16_t value)
{
    writeU8(static_cast<std::uint8_t>(value & 0xFF));
    writeU8(static_cast<std::uint8_t>(value >> 8));
}

void SwfWriter::writeU32(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        writeU8(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void SwfWriter::writeDouble(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 8; ++i)
    {
        writeU8(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
}

void SwfWriter::writeVU32(std::uint32_t value)
{
    // Seven bits go out per byte, lowest first, with the top bit set while more follow: 300
    // becomes 0xAC 0x02. Testing at the end lets 0 still produce one byte.
    do
    {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0)
        {
            byte |= 0x80;
        }
        writeU8(byte);
    } while (value != 0);
}

void SwfWriter::writeBytes(const void* bytes, std::size_t count)
{
    align();
    const std::uint8_t* p = static_cast<const std::uint8_t*>(bytes);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

void SwfWriter::writeString(const char* text)
{
    writeBytes(text, std::strlen(text) + 1);
}

void SwfWriter::writeStringWithLength(const char* text)
{
    const std::size_t length = std::strlen(text);
    writeU8(static_cast<std::uint8_t>(length));
    writeBytes(text, length);
}

int SwfWriter::ubitsNeeded(std::uint32_t value)
{
    int bits = 0;
    while (bits < 32 && (value >> bits) != 0)
    {
        ++bits;
    }
    return bits;
}

int SwfWriter::sbitsNeeded(std::int32_t value)
{
    if (value == 0)
    {
        return 0;
    }
    // A negative value needs the bits of its complement plus a sign bit: -4 becomes 3 and takes 3
    // bits in all, whereas 4 takes 4. The complement also handles the lowest 32-bit value, which
    // has no positive counterpart.
    const std::uint32_t magnitude =
        value < 0 ? ~static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    return ubitsNeeded(magnitude) + 1;
}

namespace
{

int widest(std::initializer_list<std::int32_t> values)
{
    int bits = 0;
    for (std::int32_t v : values)
    {
        bits = std::max(bits, SwfWriter::sbitsNeeded(v));
    }
    return bits;
}

} // namespace

void SwfWriter::writeRect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax,
                          int bits)
{
    align();
    // The widest of the four sets the shared width. The default movie frame, 0 to 11000 by 0 to
    // 8000, needs 15 bits, so the record is 5 + 60 bits, padded to 9 bytes.
    const int n = bits >= 0 ? bits : widest({xMin, xMax, yMin, yMax});
    writeUBits(n, 5);
    writeSBits(xMin, n);
    writeSBits(xMax, n);
    writeSBits(yMin, n);
    writeSBits(yMax, n);
    align();
}

void SwfWriter::writeMatrix(const SwfMatrixRecord& r)
{
    align();
    writeBool(r.hasScale);
    if (r.hasScale)
    {
        const int n = r.scaleBits >= 0 ? r.scaleBits : widest({r.scaleX, r.scaleY});
        writeUBits(n, 5);
        writeSBits(r.scaleX, n);
        writeSBits(r.scaleY, n);
    }
    writeBool(r.hasRotate);
    if (r.hasRotate)
    {
        const int n = r.rotateBits >= 0 ? r.rotateBits : widest({r.rotateSkew0, r.rotateSkew1});
        writeUBits(n, 5);
        writeSBits(r.rotateSkew0, n);
        writeSBits(r.rotateSkew1, n);
    }
    const int n = r.translateBits >= 0 ? r.translateBits : widest({r.translateX, r.translateY});
    // Translation has no presence flag, so its width is written even when 0. A default matrix is
    // thus seven zero bits, padded to one 0x00 byte.
    writeUBits(n, 5);
    if (n > 0)
    {
        writeSBits(r.translateX, n);
        writeSBits(r.translateY, n);
    }
    align();
}

void SwfWriter::writeCxform(const SwfCxformRecord& r, bool withAlpha)
{
    align();
    const int channels = withAlpha ? 4 : 3;
    int n = r.bits;
    // Only the groups and channels that will be written count towards the shared width; a
    // multiplier of 256 takes 10 bits.
    if (n < 0)
    {
        n = 0;
        for (int c = 0; c < channels; ++c)
        {
            if (r.hasMultipliers)
            {
                n = std::max(n, sbitsNeeded(r.multipliers[c]));
            }
            if (r.hasAddends)
            {
                n = std::max(n, sbitsNeeded(r.addends[c]));
            }
        }
    }
    // The flags go addends first, but the values below go multipliers first.
    writeBool(r.hasAddends);
    writeBool(r.hasMultipliers);
    writeUBits(n, 4);
    if (r.hasMultipliers)
    {
        for (int c = 0; c < channels; ++c)
        {
            writeSBits(r.multipliers[c], n);
        }
    }
    if (r.hasAddends)
    {
        for (int c = 0; c < channels; ++c)
        {
            writeSBits(r.addends[c], n);
        }
    }
    align();
}

void SwfWriter::writeRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    writeU8(r);
    writeU8(g);
    writeU8(b);
}

void SwfWriter::writeRgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    writeRgb(r, g, b);
    writeU8(a);
}

void SwfWriter::beginTag(int type, bool forceLong)
{
    align();
    m_openTags.push_back(OpenTag{type, forceLong, m_bytes.size()});
}

void SwfWriter::endTag()
{
    align();
    const OpenTag tag = m_openTags.back();
    m_openTags.pop_back();
    const std::uint32_t length = static_cast<std::uint32_t>(m_bytes.size() - tag.bodyStart);
    std::vector<std::uint8_t> header;
    // A length field of 63 marks the long form, so 62 is the longest short body. Type 74 with 12
    // bytes gives 0x128C, written as 8C 12.
    if (length < 63 && !tag.forceLong)
    {
        const std::uint16_t code = static_cast<std::uint16_t>((tag.type << 6) | length);
        header = {static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)};
    }
    else
    {
        const std::uint16_t code = static_cast<std::uint16_t>((tag.type << 6) | 0x3F);
        header = {static_cast<std::uint8_t>(code & 0xFF),   static_cast<std::uint8_t>(code >> 8),
                  static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8),
                  static_cast<std::uint8_t>(length >> 16),  static_cast<std::uint8_t>(length >> 24)};
    }
    // Inserting here moves only this tag's body. Enclosing tags began no later, so their stored
    // positions stay right and their lengths take in this header.
    m_bytes.insert(m_bytes.begin() + static_cast<std::ptrdiff_t>(tag.bodyStart), header.begin(),
                   header.end());
}

void SwfWriter::writeTag(int type, const std::vector<std::uint8_t>& body, bool forceLong)
{
    beginTag(type, forceLong);
    writeBytes(body.data(), body.size());
    endTag();
}

void SwfWriter::writeRawTagHeader(int type, std::uint32_t length, bool longHeader)
{
    if (longHeader)
    {
        writeU16(static_cast<std::uint16_t>((type << 6) | 0x3F));
        writeU32(length);
    }
    else
    {
        // No open tag is recorded, so no endTag belongs to this header. Six bits of the length are
        // kept: 70 is written as 6.
        writeU16(static_cast<std::uint16_t>((type << 6) | (length & 0x3F)));
    }
}

std::vector<std::uint8_t> SwfWriter::compress(const std::vector<std::uint8_t>& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> SwfWriter::makeMovie(const SwfHeader& header, const std::vector<std::uint8_t>& tags,
                                               bool compressed)
{
    SwfWriter body;
    body.writeRect(header.frameXMin, header.frameXMax, header.frameYMin, header.frameYMax);
    body.writeU16(header.frameRate);
    body.writeU16(header.frameCount);
    body.writeBytes(tags.data(), tags.size());

    SwfWriter file;
    file.writeBytes(compressed ? "CWS" : "FWS", 3);
    file.writeU8(header.version);
    // The 8 counts the signature, the version and this field itself. The size is taken before
    // compression: a default header with no tags gives 8 + 13 = 21.
    file.writeU32(static_cast<std::uint32_t>(8 + body.size()));
    if (compressed)
    {
        const std::vector<std::uint8_t> packed = compress(body.bytes());
        file.writeBytes(packed.data(), packed.size());
    }
    else
    {
        file.writeBytes(body.bytes().data(), body.size());
    }
    return file.bytes();
}

} // namespace testsupport
