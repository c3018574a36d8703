#pragma once

#include "tools/swf/SwfWriter.h"

#include <cstdint>
#include <vector>

namespace testsupport
{

struct SwfColor
{
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
};

struct SwfGradientStop
{
    std::uint8_t ratio = 0;
    SwfColor color;
};

/// A FILLSTYLE: solid (0x00), linear (0x10), radial (0x12) or focal (0x13) gradient, or bitmap
/// (0x40 to 0x43). `gradientHighBits` fills the upper nibble of the gradient byte (spread and
/// interpolation modes).
struct SwfFillStyle
{
    std::uint8_t type = 0x00;
    SwfColor color;
    SwfMatrixRecord matrix;
    std::vector<SwfGradientStop> gradient;
    std::uint8_t gradientHighBits = 0;
    std::int16_t focalPoint = 0;
    std::uint16_t bitmapId = 0;
};

/// A LINESTYLE, or for DefineShape4 a LINESTYLE2 with its flag fields.
struct SwfLineStyle
{
    std::uint16_t width = 20;
    SwfColor color;
    std::uint8_t startCap = 0;
    std::uint8_t join = 0;
    bool hasFill = false;
    bool noHScale = false;
    bool noVScale = false;
    bool pixelHinting = false;
    bool noClose = false;
    std::uint8_t endCap = 0;
    std::uint16_t miterLimit = 0;
    SwfFillStyle fill;
};

/// One shape record. Deltas and positions are in twips.
struct SwfShapeRecord
{
    enum Kind
    {
        StyleChange,
        Straight,
        Curve
    };
    Kind kind = StyleChange;
    // Style change: which fields are present.
    bool moveTo = false;
    std::int32_t moveX = 0;
    std::int32_t moveY = 0;
    bool hasFill0 = false;
    std::uint32_t fill0 = 0;
    bool hasFill1 = false;
    std::uint32_t fill1 = 0;
    bool hasLine = false;
    std::uint32_t line = 0;
    bool newStyles = false;
    std::vector<SwfFillStyle> newFills;
    std::vector<SwfLineStyle> newLines;
    // Straight edge (dx, dy) or curve (control delta dx, dy, then anchor delta ax, ay).
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;

    static SwfShapeRecord move(std::int32_t x, std::int32_t y);
    static SwfShapeRecord styles(int fill0, int fill1, int line);
    static SwfShapeRecord straight(std::int32_t dx, std::int32_t dy);
    static SwfShapeRecord curve(std::int32_t cdx, std::int32_t cdy, std::int32_t adx, std::int32_t ady);
};

struct SwfShape
{
    std::int32_t bounds[4] = {0, 0, 0, 0}; // x min, x max, y min, y max
    std::int32_t edgeBounds[4] = {0, 0, 0, 0};
    std::uint8_t shape4Flags = 0;
    std::vector<SwfFillStyle> fills;
    std::vector<SwfLineStyle> lines;
    std::vector<SwfShapeRecord> records;
    /// Widths of the style indices; -1: the smallest that holds every style number.
    int fillBits = -1;
    int lineBits = -1;
};

/// A pair of fill styles of a morph shape (start and end share the type and bitmap id).
struct SwfMorphFillStyle
{
    SwfFillStyle start;
    SwfFillStyle end;
};

struct SwfMorphLineStyle
{
    SwfLineStyle start;
    SwfLineStyle end;
    SwfMorphFillStyle fill; // written when start.hasFill is set (DefineMorphShape2)
};

struct SwfMorphShape
{
    std::int32_t startBounds[4] = {0, 0, 0, 0};
    std::int32_t endBounds[4] = {0, 0, 0, 0};
    bool usesNonScalingStrokes = false;
    bool usesScalingStrokes = false;
    std::vector<SwfMorphFillStyle> fills;
    std::vector<SwfMorphLineStyle> lines;
    std::vector<SwfShapeRecord> startRecords;
    std::vector<SwfShapeRecord> endRecords;
};

/// FILLSTYLEARRAY and LINESTYLEARRAY: counts of 255 and above take the 0xFF escape and a 16-bit
/// count (fill styles only from DefineShape2 on; a DefineShape fill count must stay below 256).
void writeFillStyles(SwfWriter& w, int tagType, const std::vector<SwfFillStyle>& fills);
void writeLineStyles(SwfWriter& w, int tagType, const std::vector<SwfLineStyle>& lines);
void writeFillStyle(SwfWriter& w, int tagType, const SwfFillStyle& fill);
void writeLineStyle(SwfWriter& w, int tagType, const SwfLineStyle& line);
/// The style-index widths, then the records and the end record (a SHAPE without its styles).
void writeShapeRecords(SwfWriter& w, int tagType, int fillBits, int lineBits,
                       const std::vector<SwfShapeRecord>& records);
/// DefineShape (2), DefineShape2 (22), DefineShape3 (32) or DefineShape4 (83).
void writeDefineShape(SwfWriter& w, int tagType, std::uint16_t id, const SwfShape& shape);
/// DefineMorphShape (46) or DefineMorphShape2 (84); the end-edges offset is computed.
void writeDefineMorphShape(SwfWriter& w, int tagType, std::uint16_t id, const SwfMorphShape& morph);

} // namespace testsupport
