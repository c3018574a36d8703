#pragma once

#include "tools/swf/SwfFontWriter.h"

#include <string>

namespace demodata::menus
{

/// The name the movies give the menu font.
extern const char* const kMenuFontName;

/// Reads a pixel font list (see inputs/menus/font_5x7.txt) into an embedded SWF font whose glyphs
/// are the lit pixels as filled squares on a 1024-unit em: 128 units a pixel, seven rows above the
/// baseline, advance of six pixels. Lower-case letters the list leaves out share the upper-case
/// glyph. False, with the file and line in `error`, for a malformed line or a character given twice.
bool ParsePixelFont(const std::string& content, const std::string& fileName, testsupport::SwfFont& font,
                    std::string& error);

/// The menu font from the committed list; false with a logged line when it cannot be read.
bool LoadMenuFont(testsupport::SwfFont& font);

} // namespace demodata::menus
