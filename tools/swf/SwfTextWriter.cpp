/*
 * Turns text descriptions into tags on the SwfWriter passed in, each function producing one
 * complete tag between beginTag and endTag. Static text becomes a header that states two bit
 * widths, then records of packed glyphs; editable text becomes a run of flags, then the fields
 * they announce. Nothing is kept between calls, and the caller's flags, not the field values,
 * decide which optional fields are written.
 */
#include "tools/swf/SwfTextWriter.h"

#include <algorithm>

namespace testsupport
{

void writeDefineText(SwfWriter& w, int tagType, std::uint16_t id, const SwfText& text)
{
    int glyphBits = text.glyphBits;
    int advanceBits = text.advanceBits;
    // A negative width asks for the smallest that fits every glyph of every record, as both widths
    // are stated once for the whole tag. Indices up to 5 and an advance of 200 give 3 and 9 bits,
    // the ninth for the sign. A width the caller set is kept.
    if (glyphBits < 0 || advanceBits < 0)
    {
        int g = 0;
        int a = 0;
        for (const SwfTextRecord& r : text.records)
        {
            for (const SwfTextGlyph& glyph : r.glyphs)
            {
                g = std::max(g, SwfWriter::ubitsNeeded(glyph.index));
                a = std::max(a, SwfWriter::sbitsNeeded(glyph.advance));
            }
        }
        glyphBits = glyphBits < 0 ? g : glyphBits;
        advanceBits = advanceBits < 0 ? a : advanceBits;
    }

    w.beginTag(tagType);
    w.writeU16(id);
    w.writeRect(text.bounds[0], text.bounds[1], text.bounds[2], text.bounds[3]);
    w.writeMatrix(text.matrix);
    w.writeU8(static_cast<std::uint8_t>(glyphBits));
    w.writeU8(static_cast<std::uint8_t>(advanceBits));
    for (const SwfTextRecord& r : text.records)
    {
        // The top bit is set in every style byte, so a record can't be mistaken for the zero byte
        // that ends the list.
        w.writeU8(static_cast<std::uint8_t>(0x80 | (r.hasFont ? 0x08 : 0) | (r.hasColor ? 0x04 : 0) |
                                            (r.hasY ? 0x02 : 0) | (r.hasX ? 0x01 : 0)));
        if (r.hasFont)
        {
            w.writeU16(r.fontId);
        }
        if (r.hasColor)
        {
            if (tagType == 11)
            {
                w.writeRgb(r.color.r, r.color.g, r.color.b);
            }
            else
            {
                w.writeRgba(r.color.r, r.color.g, r.color.b, r.color.a);
            }
        }
        if (r.hasX)
        {
            w.writeU16(static_cast<std::uint16_t>(r.x));
        }
        if (r.hasY)
        {
            w.writeU16(static_cast<std::uint16_t>(r.y));
        }
        // The height depends on the font flag but follows the offsets, so this test can't be
        // merged with the one above.
        if (r.hasFont)
        {
            w.writeU16(r.height);
        }
        w.writeU8(static_cast<std::uint8_t>(r.glyphs.size()));
        for (const SwfTextGlyph& glyph : r.glyphs)
        {
            w.writeUBits(glyph.index, glyphBits);
            w.writeSBits(glyph.advance, advanceBits);
        }
        w.align();
    }
    w.writeU8(0);
    w.endTag();
}

void writeDefineEditText(SwfWriter& w, std::uint16_t id, const SwfEditText& t)
{
    w.beginTag(37);
    w.writeU16(id);
    w.writeRect(t.bounds[0], t.bounds[1], t.bounds[2], t.bounds[3]);
    w.align();
    // Sixteen one-bit flags fill exactly two bytes, the first in the top bit: hasText alone gives
    // 0x80 0x00. The order of this list is the file layout.
    for (bool flag :
         {t.hasText, t.wordWrap, t.multiline, t.password, t.readOnly, t.hasColor, t.hasMaxLength, t.hasFont,
          t.hasFontClass, t.autoSize, t.hasLayout, t.noSelect, t.border, t.wasStatic, t.html, t.useOutlines})
    {
        w.writeBool(flag);
    }
    if (t.hasFont)
    {
        w.writeU16(t.fontId);
    }
    if (t.hasFontClass)
    {
        w.writeString(t.fontClass.c_str());
    }
    if (t.hasFont || t.hasFontClass)
    {
        w.writeU16(t.fontHeight);
    }
    if (t.hasColor)
    {
        w.writeRgba(t.color.r, t.color.g, t.color.b, t.color.a);
    }
    if (t.hasMaxLength)
    {
        w.writeU16(t.maxLength);
    }
    if (t.hasLayout)
    {
        w.writeU8(t.align);
        w.writeU16(t.leftMargin);
        w.writeU16(t.rightMargin);
        w.writeU16(static_cast<std::uint16_t>(t.indent));
        w.writeU16(static_cast<std::uint16_t>(t.leading));
    }
    w.writeString(t.variableName.c_str());
    if (t.hasText)
    {
        w.writeString(t.initialText.c_str());
    }
    w.endTag();
}

void writeCsmTextSettings(SwfWriter& w, std::uint16_t id, std::uint8_t useFlashType, std::uint8_t gridFit,
                          std::int32_t thickness, std::int32_t sharpness)
{
    w.beginTag(74);
    w.writeU16(id);
    // Widths 2, 3 and 3 make one byte: useFlashType 1 with gridFit 2 gives 01 010 000, or 0x50.
    w.writeUBits(useFlashType, 2);
    w.writeUBits(gridFit, 3);
    w.writeUBits(0, 3);
    w.writeFixed(thickness);
    w.writeFixed(sharpness);
    w.writeU8(0);
    w.endTag();
}

} // namespace testsupport
