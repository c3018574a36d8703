#pragma once

#include <cstdint>
#include <vector>

namespace testsupport
{

/// A MATRIX record as raw field values: scales and skews in 16.16 fixed point, translation in twips.
/// A width of -1 means the smallest width that holds the fields.
struct SwfMatrixRecord
{
    bool hasScale = false;
    std::int32_t scaleX = 0x10000;
    std::int32_t scaleY = 0x10000;
    int scaleBits = -1;
    bool hasRotate = false;
    std::int32_t rotateSkew0 = 0;
    std::int32_t rotateSkew1 = 0;
    int rotateBits = -1;
    std::int32_t translateX = 0;
    std::int32_t translateY = 0;
    int translateBits = -1;
};

/// A CXFORM or CXFORMWITHALPHA record: multipliers in 8.8 fixed point, addends in colour units, in
/// the order red, green, blue, alpha (alpha is written only with alpha).
struct SwfCxformRecord
{
    bool hasMultipliers = false;
    std::int32_t multipliers[4] = {256, 256, 256, 256};
    bool hasAddends = false;
    std::int32_t addends[4] = {0, 0, 0, 0};
    int bits = -1;
};

/// The fields of a movie header that follow the signature, version and length.
struct SwfHeader
{
    std::uint8_t version = 10;
    std::int32_t frameXMin = 0;
    std::int32_t frameXMax = 11000;
    std::int32_t frameYMin = 0;
    std::int32_t frameYMax = 8000;
    std::uint16_t frameRate = 0x1E00; // 8.8 fixed point
    std::uint16_t frameCount = 1;
};

/// Writes SWF data for tests: bit fields (most significant bit first), little-endian numbers,
/// records, and tags with short or long headers that may nest.
class SwfWriter
{
public:
    void writeUBits(std::uint32_t value, int bits);
    void writeSBits(std::int32_t value, int bits);
    void writeBool(bool value) { writeUBits(value ? 1 : 0, 1); }
    /// Pads the current byte with zero bits.
    void align();

    void writeU8(std::uint8_t value);
    void writeU16(std::uint16_t value);
    void writeU32(std::uint32_t value);
    void writeFixed(std::int32_t raw) { writeU32(static_cast<std::uint32_t>(raw)); }
    void writeDouble(double value);
    void writeVU32(std::uint32_t value);
    void writeBytes(const void* bytes, std::size_t count);
    void writeString(const char* text);
    void writeStringWithLength(const char* text);

    void writeRect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax, int bits = -1);
    void writeMatrix(const SwfMatrixRecord& record);
    void writeCxform(const SwfCxformRecord& record, bool withAlpha);
    void writeRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void writeRgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

    /// Starts a tag; its header is written by `endTag`, short when the body is below 63 bytes and
    /// `forceLong` is false. Tags nest.
    void beginTag(int type, bool forceLong = false);
    void endTag();
    /// A whole tag with the given body.
    void writeTag(int type, const std::vector<std::uint8_t>& body, bool forceLong = false);
    /// A tag header with an arbitrary declared length and no body (for malformed data).
    void writeRawTagHeader(int type, std::uint32_t length, bool longHeader);

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }

    /// Smallest widths that hold the value as an unsigned or signed bit field (0 for 0).
    static int ubitsNeeded(std::uint32_t value);
    static int sbitsNeeded(std::int32_t value);

    /// A whole movie: "FWS" or "CWS" signature, version, total uncompressed length, then the header
    /// fields and `tags` (zlib-compressed after the first 8 bytes for "CWS").
    static std::vector<std::uint8_t> makeMovie(const SwfHeader& header, const std::vector<std::uint8_t>& tags,
                                               bool compressed);
    /// zlib-compresses `data` (for inflater tests).
    static std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& data);

private:
    struct OpenTag
    {
        int type;
        bool forceLong;
        std::size_t bodyStart;
    };

    std::vector<std::uint8_t> m_bytes;
    std::uint8_t m_bitBuffer = 0;
    int m_bitCount = 0;
    std::vector<OpenTag> m_openTags;
};

} // namespace testsupport
