#pragma once

#include "tools/swf/SwfFontWriter.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace demodata::menus
{

/// The name the movies give the menu font, and so the base name of its font file.
extern const char* const kMenuFontName;

/// A font of 5 × 7 pixel glyphs: per character code the seven rows from the top, five bits each
/// (16 = leftmost pixel).
struct SPixelFont
{
    static constexpr int kRows = 7;
    static constexpr int kColumns = 5;
    std::map<int, std::array<int, kRows>> glyphs;
};

/// One run of lit pixels of a glyph: columns `first` to `last` of `row` (0 = top row).
struct SPixelRun
{
    int row;
    int first;
    int last;
};

/// The runs of lit pixels of one glyph's rows, row by row from the top, each left to right.
std::vector<SPixelRun> PixelRuns(const std::array<int, SPixelFont::kRows>& rows);

/// Reads a pixel font list (see inputs/menus/font_5x7.txt). Lower-case letters the list leaves
/// out share the upper-case glyph. False, with the file and line in `error`, for a malformed line
/// or a character given twice.
bool ParsePixelFont(const std::string& content, const std::string& fileName, SPixelFont& font,
                    std::string& error);

/// The pixel font as an embedded SWF font (DefineFont2): the lit pixels as filled squares on a
/// 1024-unit em, 128 units a pixel, seven rows above the baseline, an advance of six pixels.
testsupport::SwfFont MakeSwfFont(const SPixelFont& font);

/// The pixel font as a TrueType file of the same metrics (its squares as outlines), which the
/// runtime's device-font provider reads for the font name.
std::string MakeTrueTypeFont(const SPixelFont& font, const std::string& familyName);

/// The menu font from the committed list; false with a logged line when it cannot be read.
bool LoadMenuFont(SPixelFont& font);

} // namespace demodata::menus
