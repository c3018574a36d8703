/*
 * Serialises shapes and morph shapes as bit-packed SWF tags: bounds, style lists, then a run of
 * edge and style-change records. The tag type handed down through the style writers picks the
 * layout, such as colours with or without alpha. Style index widths normally come from the list
 * sizes and go to writeShapeRecords, which switches to new widths when a record brings its own
 * lists. Morph shapes run that record writer twice, for the start and the end edges, and collect
 * everything up to the end edges in a side buffer to learn its length.
 */
#include "tools/swf/SwfShapeWriter.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport
{

namespace
{

// Tags up to 22 store three colour bytes, so alpha is dropped for them; later ones store four.
void writeColor(SwfWriter& w, int tagType, const SwfColor& c)
{
    if (tagType <= 22)
    {
        w.writeRgb(c.r, c.g, c.b);
    }
    else
    {
        w.writeRgba(c.r, c.g, c.b, c.a);
    }
}

// Counts from 255 up take a marker byte and 16 bits, so 300 becomes FF 2C 01. 255 itself needs the
// long form, as a plain FF would be read as the marker. Without `extended`, a list can hold at
// most 255 entries.
void writeCount(SwfWriter& w, std::size_t count, bool extended)
{
    if (extended && count >= 0xFF)
    {
        w.writeU8(0xFF);
        w.writeU16(static_cast<std::uint16_t>(count));
    }
    else
    {
        w.writeU8(static_cast<std::uint8_t>(count));
    }
}

// Finds one signed width that fits all the values. It is at least 2 because edge records store the
// width minus 2, in four bits; the widest edge is therefore 17 bits, or -65536 to 65535.
int edgeBits(std::initializer_list<std::int32_t> values)
{
    int bits = 2;
    for (std::int32_t v : values)
    {
        bits = std::max(bits, SwfWriter::sbitsNeeded(v));
    }
    return bits;
}

// Start and end values alternate field by field, and colours carry alpha for both morph tags. The
// type comes from the start style alone, so the end style has to be of the same kind.
void writeMorphFillStyle(SwfWriter& w, const SwfMorphFillStyle& f)
{
    w.writeU8(f.start.type);
    if (f.start.type == 0x00)
    {
        w.writeRgba(f.start.color.r, f.start.color.g, f.start.color.b, f.start.color.a);
        w.writeRgba(f.end.color.r, f.end.color.g, f.end.color.b, f.end.color.a);
    }
    else if (f.start.type == 0x10 || f.start.type == 0x12)
    {
        w.writeMatrix(f.start.matrix);
        w.writeMatrix(f.end.matrix);
        w.writeU8(static_cast<std::uint8_t>(f.start.gradient.size()));
        for (std::size_t i = 0; i < f.start.gradient.size(); ++i)
        {
            const SwfGradientStop& a = f.start.gradient[i];
            // There is one stop count for both ends, taken from the start. A shorter end list is
            // filled up with the start's stop at the same index, and surplus end stops are
            // ignored.
            const SwfGradientStop& b = i < f.end.gradient.size() ? f.end.gradient[i] : a;
            w.writeU8(a.ratio);
            w.writeRgba(a.color.r, a.color.g, a.color.b, a.color.a);
            w.writeU8(b.ratio);
            w.writeRgba(b.color.r, b.color.g, b.color.b, b.color.a);
        }
    }
    else if (f.start.type >= 0x40 && f.start.type <= 0x43)
    {
        w.writeU16(f.start.bitmapId);
        w.writeMatrix(f.start.matrix);
        w.writeMatrix(f.end.matrix);
    }
}

} // namespace

SwfShapeRecord SwfShapeRecord::move(std::int32_t x, std::int32_t y)
{
    SwfShapeRecord r;
    r.moveTo = true;
    r.moveX = x;
    r.moveY = y;
    return r;
}

// A negative index leaves that style as it is, while 0 is written and selects no style: styles(1,
// -1, 0) sets fill 0 to 1, keeps fill 1 and turns the line off. The clamp keeps negative values
// out of the unsigned fields.
SwfShapeRecord SwfShapeRecord::styles(int fill0, int fill1, int line)
{
    SwfShapeRecord r;
    r.hasFill0 = fill0 >= 0;
    r.fill0 = static_cast<std::uint32_t>(std::max(fill0, 0));
    r.hasFill1 = fill1 >= 0;
    r.fill1 = static_cast<std::uint32_t>(std::max(fill1, 0));
    r.hasLine = line >= 0;
    r.line = static_cast<std::uint32_t>(std::max(line, 0));
    return r;
}

SwfShapeRecord SwfShapeRecord::straight(std::int32_t dx, std::int32_t dy)
{
    SwfShapeRecord r;
    r.kind = Straight;
    r.dx = dx;
    r.dy = dy;
    return r;
}

// The control point is relative to the pen and the anchor is relative to the control point. A
// curve from (0, 0) by way of (10, 0) to (10, 10) is curve(10, 0, 0, 10).
SwfShapeRecord SwfShapeRecord::curve(std::int32_t cdx, std::int32_t cdy, std::int32_t adx, std::int32_t ady)
{
    SwfShapeRecord r;
    r.kind = Curve;
    r.dx = cdx;
    r.dy = cdy;
    r.ax = adx;
    r.ay = ady;
    return r;
}

void writeFillStyle(SwfWriter& w, int tagType, const SwfFillStyle& f)
{
    w.writeU8(f.type);
    if (f.type == 0x00)
    {
        writeColor(w, tagType, f.color);
    }
    else if (f.type == 0x10 || f.type == 0x12 || f.type == 0x13)
    {
        w.writeMatrix(f.matrix);
        // The upper four bits hold `gradientHighBits` and the lower four the stop count, so three
        // stops with high bits 1 give 0x13. The loop writes every stop, so count and data agree
        // only up to 15 stops.
        w.writeU8(static_cast<std::uint8_t>((f.gradientHighBits << 4) | (f.gradient.size() & 0x0F)));
        for (const SwfGradientStop& stop : f.gradient)
        {
            w.writeU8(stop.ratio);
            writeColor(w, tagType, stop.color);
        }
        if (f.type == 0x13)
        {
            w.writeU16(static_cast<std::uint16_t>(f.focalPoint));
        }
    }
    else if (f.type >= 0x40 && f.type <= 0x43)
    {
        w.writeU16(f.bitmapId);
        w.writeMatrix(f.matrix);
    }
}

void writeLineStyle(SwfWriter& w, int tagType, const SwfLineStyle& l)
{
    w.writeU16(l.width);
    if (tagType != 83)
    {
        writeColor(w, tagType, l.color);
        return;
    }
    // The flags up to the end cap fill exactly two bytes, 2+2+1+1+1+1 and 5+1+2 bits, so the
    // fields behind them start on a byte boundary.
    w.writeUBits(l.startCap, 2);
    w.writeUBits(l.join, 2);
    w.writeBool(l.hasFill);
    w.writeBool(l.noHScale);
    w.writeBool(l.noVScale);
    w.writeBool(l.pixelHinting);
    w.writeUBits(0, 5);
    w.writeBool(l.noClose);
    w.writeUBits(l.endCap, 2);
    if (l.join == 2)
    {
        w.writeU16(l.miterLimit);
    }
    // A stroke has either a fill or a plain colour; the flag written above tells a reader which
    // one comes here.
    if (l.hasFill)
    {
        writeFillStyle(w, 83, l.fill);
    }
    else
    {
        w.writeRgba(l.color.r, l.color.g, l.color.b, l.color.a);
    }
}

void writeFillStyles(SwfWriter& w, int tagType, const std::vector<SwfFillStyle>& fills)
{
    // New style lists can start in the middle of a record's bits, but their count is a whole byte.
    w.align();
    writeCount(w, fills.size(), tagType > 2);
    for (const SwfFillStyle& f : fills)
    {
        writeFillStyle(w, tagType, f);
    }
}

void writeLineStyles(SwfWriter& w, int tagType, const std::vector<SwfLineStyle>& lines)
{
    w.align();
    writeCount(w, lines.size(), true);
    for (const SwfLineStyle& l : lines)
    {
        writeLineStyle(w, tagType, l);
    }
}

// `fillBits` and `lineBits` are the index widths in force at each point, and change inside the
// loop when a record replaces the styles. Each must fit in four bits and be wide enough for the
// largest index used.
void writeShapeRecords(SwfWriter& w, int tagType, int fillBits, int lineBits,
                       const std::vector<SwfShapeRecord>& records)
{
    w.writeUBits(static_cast<std::uint32_t>(fillBits), 4);
    w.writeUBits(static_cast<std::uint32_t>(lineBits), 4);
    for (const SwfShapeRecord& r : records)
    {
        if (r.kind == SwfShapeRecord::StyleChange)
        {
            // A style change is a zero bit and five flags. At least one flag has to be set,
            // because six zero bits are the end record and would stop a reader there.
            w.writeBool(false);
            w.writeBool(r.newStyles);
            w.writeBool(r.hasLine);
            w.writeBool(r.hasFill1);
            w.writeBool(r.hasFill0);
            w.writeBool(r.moveTo);
            // The values follow in the reverse order of their flags: move, fill 0, fill 1, line,
            // and new styles last.
            if (r.moveTo)
            {
                // A move stores its width unchanged in five bits, without the minus 2 used for
                // edges, so it can reach farther than one edge.
                const int bits = std::max(SwfWriter::sbitsNeeded(r.moveX), SwfWriter::sbitsNeeded(r.moveY));
                w.writeUBits(static_cast<std::uint32_t>(bits), 5);
                w.writeSBits(r.moveX, bits);
                w.writeSBits(r.moveY, bits);
            }
            if (r.hasFill0)
            {
                w.writeUBits(r.fill0, fillBits);
            }
            if (r.hasFill1)
            {
                w.writeUBits(r.fill1, fillBits);
            }
            if (r.hasLine)
            {
                w.writeUBits(r.line, lineBits);
            }
            if (r.newStyles)
            {
                writeFillStyles(w, tagType, r.newFills);
                writeLineStyles(w, tagType, r.newLines);
                // This record's own indices were written with the old widths, and the new ones
                // apply from the next record on. Three new fills need 2 bits, for the indices 0 to
                // 3. Changing the widths any earlier would garble the indices above.
                fillBits = SwfWriter::ubitsNeeded(static_cast<std::uint32_t>(r.newFills.size()));
                lineBits = SwfWriter::ubitsNeeded(static_cast<std::uint32_t>(r.newLines.size()));
                w.writeUBits(static_cast<std::uint32_t>(fillBits), 4);
                w.writeUBits(static_cast<std::uint32_t>(lineBits), 4);
            }
            continue;
        }
        w.writeBool(true);
        if (r.kind == SwfShapeRecord::Curve)
        {
            // The largest of the four deltas sets the width for all: 100 needs 8 signed bits, so 6
            // is stored.
            const int bits = edgeBits({r.dx, r.dy, r.ax, r.ay});
            w.writeBool(false);
            w.writeUBits(static_cast<std::uint32_t>(bits - 2), 4);
            w.writeSBits(r.dx, bits);
            w.writeSBits(r.dy, bits);
            w.writeSBits(r.ax, bits);
            w.writeSBits(r.ay, bits);
            continue;
        }
        const int bits = edgeBits({r.dx, r.dy});
        w.writeBool(true);
        w.writeUBits(static_cast<std::uint32_t>(bits - 2), 4);
        // A slanted line stores both deltas. Otherwise one more bit tells vertical from horizontal
        // and a single delta follows: (0, -20) stores true and -20. A line of zero length counts
        // as vertical with delta 0.
        if (r.dx != 0 && r.dy != 0)
        {
            w.writeBool(true);
            w.writeSBits(r.dx, bits);
            w.writeSBits(r.dy, bits);
        }
        else
        {
            w.writeBool(false);
            w.writeBool(r.dx == 0);
            w.writeSBits(r.dx == 0 ? r.dy : r.dx, bits);
        }
    }
    // End record.
    w.writeUBits(0, 6);
    // Padding to a full byte lets whole-byte data follow and makes the size of a side buffer
    // exact, which the morph offset depends on.
    w.align();
}

void writeDefineShape(SwfWriter& w, int tagType, std::uint16_t id, const SwfShape& shape)
{
    w.beginTag(tagType, true);
    w.writeU16(id);
    w.writeRect(shape.bounds[0], shape.bounds[1], shape.bounds[2], shape.bounds[3]);
    if (tagType == 83)
    {
        w.writeRect(shape.edgeBounds[0], shape.edgeBounds[1], shape.edgeBounds[2], shape.edgeBounds[3]);
        w.writeU8(shape.shape4Flags);
    }
    writeFillStyles(w, tagType, shape.fills);
    writeLineStyles(w, tagType, shape.lines);
    // A non-negative override is used as given. Otherwise the list size is also the highest index,
    // as indices count from 1 and 0 means no style; four fills thus need 3 bits.
    const int fillBits = shape.fillBits >= 0
                             ? shape.fillBits
                             : SwfWriter::ubitsNeeded(static_cast<std::uint32_t>(shape.fills.size()));
    const int lineBits = shape.lineBits >= 0
                             ? shape.lineBits
                             : SwfWriter::ubitsNeeded(static_cast<std::uint32_t>(shape.lines.size()));
    writeShapeRecords(w, tagType, fillBits, lineBits, shape.records);
    w.endTag();
}

void writeDefineMorphShape(SwfWriter& w, int tagType, std::uint16_t id, const SwfMorphShape& morph)
{
    w.beginTag(tagType, true);
    w.writeU16(id);
    w.writeRect(morph.startBounds[0], morph.startBounds[1], morph.startBounds[2], morph.startBounds[3]);
    w.writeRect(morph.endBounds[0], morph.endBounds[1], morph.endBounds[2], morph.endBounds[3]);
    if (tagType == 84)
    {
        // The edge bounds of tag 84 repeat the shape bounds. Six zero bits and the two stroke
        // flags then fill one byte.
        w.writeRect(morph.startBounds[0], morph.startBounds[1], morph.startBounds[2], morph.startBounds[3]);
        w.writeRect(morph.endBounds[0], morph.endBounds[1], morph.endBounds[2], morph.endBounds[3]);
        w.writeUBits(0, 6);
        w.writeBool(morph.usesNonScalingStrokes);
        w.writeBool(morph.usesScalingStrokes);
    }
    // The offset from here to the end edges is known only once the styles and start edges are out.
    SwfWriter rest;
    writeCount(rest, morph.fills.size(), true);
    for (const SwfMorphFillStyle& f : morph.fills)
    {
        writeMorphFillStyle(rest, f);
    }
    writeCount(rest, morph.lines.size(), true);
    for (const SwfMorphLineStyle& l : morph.lines)
    {
        rest.writeU16(l.start.width);
        rest.writeU16(l.end.width);
        if (tagType == 84)
        {
            // Caps, join and flags are stored once for both ends and come from the start style;
            // those of the end style are ignored.
            rest.writeUBits(l.start.startCap, 2);
            rest.writeUBits(l.start.join, 2);
            rest.writeBool(l.start.hasFill);
            rest.writeBool(l.start.noHScale);
            rest.writeBool(l.start.noVScale);
            rest.writeBool(l.start.pixelHinting);
            rest.writeUBits(0, 5);
            rest.writeBool(l.start.noClose);
            rest.writeUBits(l.start.endCap, 2);
            if (l.start.join == 2)
            {
                rest.writeU16(l.start.miterLimit);
            }
            if (l.start.hasFill)
            {
                // The fill stands in place of both colours, so the loop must skip the colour pair
                // below.
                writeMorphFillStyle(rest, l.fill);
                continue;
            }
        }
        rest.writeRgba(l.start.color.r, l.start.color.g, l.start.color.b, l.start.color.a);
        rest.writeRgba(l.end.color.r, l.end.color.g, l.end.color.b, l.end.color.a);
    }
    const int fillBits = SwfWriter::ubitsNeeded(static_cast<std::uint32_t>(morph.fills.size()));
    const int lineBits = SwfWriter::ubitsNeeded(static_cast<std::uint32_t>(morph.lines.size()));
    writeShapeRecords(rest, tagType, fillBits, lineBits, morph.startRecords);
    // Counted from just behind the 32-bit field itself, so it equals the buffer size: with 40
    // bytes of styles and start edges, 40 is stored.
    const std::uint32_t offset = static_cast<std::uint32_t>(rest.size());
    w.writeU32(offset);
    w.writeBytes(rest.bytes().data(), rest.size());
    // The end edges carry no style indices of their own.
    writeShapeRecords(w, tagType, 0, 0, morph.endRecords);
    w.endTag();
}

} // namespace testsupport
