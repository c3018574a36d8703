#pragma once

#include "flashrt/rect.h"
#include "flashrt/render_handler.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

/// One glyph as a font answers it for a character code, and as a laid-out text keeps it.
struct glyph
{
    /// Horizontal advance: 1024-units-per-em space for provider glyphs, font units for glyphs of a
    /// movie font, twips in a laid-out text record.
    float m_advance = 512.0f;
    /// The texture holding the glyph's image; null for outline glyphs.
    smart_ptr<bitmap_info> m_bitmap;
    /// Placement within the texture region, as fractions of the region's cell.
    rect m_bounds;
    /// The face or bitmap-font entity the image came from (the glyph caches' key).
    void* m_fontentity = nullptr;
    /// Pixel size, set by the text layout.
    std::uint16_t m_size = 0;
    /// Index into the font's glyph shapes; -1 when none.
    std::int16_t m_glyph_index = -1;
    std::uint16_t m_code = 0;
    /// 0 a font glyph, 2 an inline image.
    std::uint8_t m_kind = 0;
};

} // namespace flashrt
