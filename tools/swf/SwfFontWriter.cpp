/*
 * Writes font tags: glyph outlines with their offset tables, and the code, alignment and name tags
 * that refer to a font by its id. Glyph shapes are first encoded into separate buffers, because
 * the offset table precedes the shapes and needs their sizes. Both outline writers add up those
 * sizes, starting from the size of the table itself, and then copy the buffers in after it.
 */
#include "tools/swf/SwfFontWriter.h"

namespace testsupport
{

namespace
{

// Encodes one glyph in a writer of its own, so that it starts on a byte boundary and its length
// can be read off the buffer. With one fill bit and no line bits, records can pick fill 0 or 1 but
// no line. `shapeTag` matters only for records that bring new styles, where it sets the count and
// colour layout.
std::vector<std::uint8_t> glyphShape(int shapeTag, const std::vector<SwfShapeRecord>& records)
{
    SwfWriter shape;
    writeShapeRecords(shape, shapeTag, 1, 0, records);
    shape.align();
    return shape.bytes();
}

} // namespace

void writeDefineFont(SwfWriter& w, std::uint16_t id, const std::vector<std::vector<SwfShapeRecord>>& glyphs)
{
    std::vector<std::vector<std::uint8_t>> shapes;
    for (const auto& g : glyphs)
    {
        shapes.push_back(glyphShape(2, g));
    }
    w.beginTag(10, true);
    w.writeU16(id);
    // Offsets count from the start of the table, so the first shape lies just behind it: two
    // glyphs of 10 and 12 bytes get 4 and 14. Entries are 16 bits wide, which limits the total
    // size.
    std::uint32_t offset = static_cast<std::uint32_t>(glyphs.size() * 2);
    for (const auto& s : shapes)
    {
        w.writeU16(static_cast<std::uint16_t>(offset));
        offset += static_cast<std::uint32_t>(s.size());
    }
    for (const auto& s : shapes)
    {
        w.writeBytes(s.data(), s.size());
    }
    w.endTag();
}

void writeDefineFont2(SwfWriter& w, int tagType, const SwfFont& font)
{
    std::vector<std::vector<std::uint8_t>> shapes;
    for (const auto& g : font.glyphs)
    {
        shapes.push_back(glyphShape(22, g));
    }
    const std::size_t count = font.glyphs.size();
    const std::uint32_t offsetBytes = font.wideOffsets ? 4 : 2;
    std::vector<std::uint32_t> offsets;
    // The table has one entry per glyph plus one for the code table, hence the extra one. With
    // narrow offsets, two glyphs of 10 and 12 bytes start at 6 and 16, and the loop leaves
    // `offset` at 28, where the code table begins.
    std::uint32_t offset = static_cast<std::uint32_t>((count + 1) * offsetBytes);
    for (const auto& s : shapes)
    {
        offsets.push_back(offset);
        offset += static_cast<std::uint32_t>(s.size());
    }
    // Replaces the whole list, not single entries. The code table offset still comes from the real
    // shape sizes unless it is overridden as well.
    if (!font.glyphOffsets.empty())
    {
        offsets = font.glyphOffsets;
    }
    const std::uint32_t codeTableOffset =
        font.codeTableOffset >= 0 ? static_cast<std::uint32_t>(font.codeTableOffset) : offset;

    w.beginTag(tagType, true);
    w.writeU16(font.id);
    w.writeBool(font.hasLayout);
    w.writeBool(font.shiftJis);
    w.writeBool(font.smallText);
    w.writeBool(font.ansi);
    w.writeBool(font.wideOffsets);
    w.writeBool(font.wideCodes);
    w.writeBool(font.italic);
    w.writeBool(font.bold);
    w.writeU8(font.language);
    w.writeStringWithLength(font.name.c_str());
    // The override changes the stored count alone; the shapes and the layout bounds below still
    // follow the real glyph list.
    w.writeU16(static_cast<std::uint16_t>(font.glyphCountOverride >= 0 ? font.glyphCountOverride : count));
    auto writeOffset = [&](std::uint32_t value)
    {
        if (font.wideOffsets)
        {
            w.writeU32(value);
        }
        else
        {
            w.writeU16(static_cast<std::uint16_t>(value));
        }
    };
    for (std::uint32_t o : offsets)
    {
        writeOffset(o);
    }
    writeOffset(codeTableOffset);
    for (const auto& s : shapes)
    {
        w.writeBytes(s.data(), s.size());
    }
    // Codes, like the advances further down, are not matched against the glyphs, so a well-formed
    // tag needs the caller to give one per glyph in glyph order.
    for (std::uint16_t code : font.codes)
    {
        if (font.wideCodes)
        {
            w.writeU16(code);
        }
        else
        {
            w.writeU8(static_cast<std::uint8_t>(code));
        }
    }
    if (font.hasLayout)
    {
        w.writeU16(static_cast<std::uint16_t>(font.ascent));
        w.writeU16(static_cast<std::uint16_t>(font.descent));
        w.writeU16(static_cast<std::uint16_t>(font.leading));
        for (std::int16_t a : font.advances)
        {
            w.writeU16(static_cast<std::uint16_t>(a));
        }
        // Empty bounds still have to be there for each glyph, or a reader would look for the
        // kerning count in the wrong place.
        for (std::size_t i = 0; i < count; ++i)
        {
            w.writeRect(0, 0, 0, 0);
        }
        w.writeU16(static_cast<std::uint16_t>(font.kerning.size()));
        for (const SwfKerningRecord& k : font.kerning)
        {
            // Kerning pairs hold character codes, so they use the same width as the code table.
            if (font.wideCodes)
            {
                w.writeU16(k.first);
                w.writeU16(k.second);
            }
            else
            {
                w.writeU8(static_cast<std::uint8_t>(k.first));
                w.writeU8(static_cast<std::uint8_t>(k.second));
            }
            w.writeU16(static_cast<std::uint16_t>(k.adjustment));
        }
    }
    w.endTag();
}

void writeDefineFontInfo(SwfWriter& w, int tagType, std::uint16_t id, const std::string& name,
                         std::uint8_t flags, const std::vector<std::uint16_t>& codes)
{
    w.beginTag(tagType, true);
    w.writeU16(id);
    w.writeStringWithLength(name.c_str());
    w.writeU8(flags);
    if (tagType == 62)
    {
        w.writeU8(1); // language code
    }
    for (std::uint16_t code : codes)
    {
        // The stored flags also choose the width here, which keeps the table in step with what a
        // reader expects from bit 0.
        if ((flags & 1) != 0)
        {
            w.writeU16(code);
        }
        else
        {
            w.writeU8(static_cast<std::uint8_t>(code));
        }
    }
    w.endTag();
}

void writeDefineFontAlignZones(SwfWriter& w, std::uint16_t id, int csmHint,
                               const std::vector<std::vector<std::pair<std::uint16_t, std::uint16_t>>>& zones)
{
    w.beginTag(73, true);
    w.writeU16(id);
    // Two hint bits and six zero bits make one full byte, so the zone records start aligned.
    w.writeUBits(static_cast<std::uint32_t>(csmHint), 2);
    w.writeUBits(0, 6);
    for (const auto& glyph : zones)
    {
        w.writeU8(static_cast<std::uint8_t>(glyph.size()));
        for (const auto& z : glyph)
        {
            w.writeU16(z.first);
            w.writeU16(z.second);
        }
        w.writeU8(3);
    }
    w.endTag();
}

void writeDefineFontName(SwfWriter& w, std::uint16_t id, const std::string& name,
                         const std::string& copyright)
{
    w.beginTag(88, true);
    w.writeU16(id);
    w.writeString(name.c_str());
    w.writeString(copyright.c_str());
    w.endTag();
}

} // namespace testsupport
