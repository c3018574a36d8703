#pragma once

#include "tools/swf/SwfShapeWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

struct SwfKerningRecord
{
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::int16_t adjustment = 0;
};

/// The body of DefineFont2 (48) or DefineFont3 (75). Glyph shapes are SHAPE records (one fill
/// bit, no line bits); codes, advances and kerning as given. `codeTableOffset` and `glyphOffsets`
/// override the computed values when set (for hostile tags).
struct SwfFont
{
    std::uint16_t id = 1;
    std::string name = "Sans";
    bool hasLayout = false;
    bool shiftJis = false;
    bool smallText = false;
    bool ansi = false;
    bool wideOffsets = false;
    bool wideCodes = false;
    bool italic = false;
    bool bold = false;
    std::uint8_t language = 0;
    std::vector<std::vector<SwfShapeRecord>> glyphs;
    std::vector<std::uint16_t> codes;
    std::int16_t ascent = 0;
    std::int16_t descent = 0;
    std::int16_t leading = 0;
    std::vector<std::int16_t> advances;
    std::vector<SwfKerningRecord> kerning;
    /// Written as the glyph count when >= 0 (a lie for hostile tags); else glyphs.size().
    int glyphCountOverride = -1;
    std::vector<std::uint32_t> glyphOffsets;
    long long codeTableOffset = -1;
};

/// DefineFont (10): an offset table and one shape per glyph.
void writeDefineFont(SwfWriter& w, std::uint16_t id, const std::vector<std::vector<SwfShapeRecord>>& glyphs);
/// DefineFont2 (48) or DefineFont3 (75).
void writeDefineFont2(SwfWriter& w, int tagType, const SwfFont& font);
/// DefineFontInfo (13) or DefineFontInfo2 (62); `flags` as stored (bit 0 wide codes).
void writeDefineFontInfo(SwfWriter& w, int tagType, std::uint16_t id, const std::string& name,
                         std::uint8_t flags, const std::vector<std::uint16_t>& codes);
/// DefineFontAlignZones (73): per glyph a list of (coordinate, range) half-float bit patterns.
void writeDefineFontAlignZones(
    SwfWriter& w, std::uint16_t id, int csmHint,
    const std::vector<std::vector<std::pair<std::uint16_t, std::uint16_t>>>& zones);
/// DefineFontName (88).
void writeDefineFontName(SwfWriter& w, std::uint16_t id, const std::string& name,
                         const std::string& copyright);

} // namespace testsupport
