#pragma once

#include "tools/swf/SwfShapeWriter.h"
#include "tools/swf/SwfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

struct SwfTextGlyph
{
    std::uint32_t index = 0;
    std::int32_t advance = 0;
};

/// One TEXTRECORD: a style record with the fields whose flags are set, then its glyphs.
struct SwfTextRecord
{
    bool hasFont = false;
    bool hasColor = false;
    bool hasX = false;
    bool hasY = false;
    std::uint16_t fontId = 0;
    SwfColor color;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t height = 0;
    std::vector<SwfTextGlyph> glyphs;
};

struct SwfText
{
    std::int32_t bounds[4] = {0, 0, 0, 0}; // x min, x max, y min, y max
    SwfMatrixRecord matrix;
    /// Widths of glyph indices and advances; -1: the smallest that holds every value.
    int glyphBits = -1;
    int advanceBits = -1;
    std::vector<SwfTextRecord> records;
};

/// DefineEditText fields; the flags say which optional fields are written.
struct SwfEditText
{
    std::int32_t bounds[4] = {0, 0, 0, 0};
    bool hasText = false;
    bool wordWrap = false;
    bool multiline = false;
    bool password = false;
    bool readOnly = false;
    bool hasColor = false;
    bool hasMaxLength = false;
    bool hasFont = false;
    bool hasFontClass = false;
    bool autoSize = false;
    bool hasLayout = false;
    bool noSelect = false;
    bool border = false;
    bool wasStatic = false;
    bool html = false;
    bool useOutlines = false;
    std::uint16_t fontId = 0;
    std::string fontClass;
    std::uint16_t fontHeight = 0;
    SwfColor color;
    std::uint16_t maxLength = 0;
    std::uint8_t align = 0;
    std::uint16_t leftMargin = 0;
    std::uint16_t rightMargin = 0;
    std::int16_t indent = 0;
    std::int16_t leading = 0;
    std::string variableName;
    std::string initialText;
};

/// DefineText (11, RGB colours) or DefineText2 (33, RGBA colours), ending with the zero byte.
void writeDefineText(SwfWriter& w, int tagType, std::uint16_t id, const SwfText& text);
/// DefineEditText (37).
void writeDefineEditText(SwfWriter& w, std::uint16_t id, const SwfEditText& text);
/// CSMTextSettings (74) for the text with `id`.
void writeCsmTextSettings(SwfWriter& w, std::uint16_t id, std::uint8_t useFlashType, std::uint8_t gridFit,
                          std::int32_t thickness, std::int32_t sharpness);

} // namespace testsupport
