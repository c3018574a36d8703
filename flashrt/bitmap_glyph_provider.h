#pragma once

#include "flashrt/texture_cache.h"

namespace flashrt
{

/// The shared RGBA texture into which bitmap-font glyphs are decoded.
class bitmap_glyph_texture_cache : public texture_cache
{
public:
    bitmap_glyph_texture_cache(int width, int height);
};

/// Source of bitmap-font glyphs; one per player context.
class bitmap_glyph_provider
{
public:
    /// Creates the texture cache when both sizes are positive.
    bitmap_glyph_provider(int cache_width, int cache_height, bool load_whole_files);
    virtual ~bitmap_glyph_provider();
    bitmap_glyph_provider(const bitmap_glyph_provider&) = delete;
    bitmap_glyph_provider& operator=(const bitmap_glyph_provider&) = delete;

    bool m_load_whole_files;
    /// Owned; null when the provider has none.
    bitmap_glyph_texture_cache* m_texture_cache;
};

} // namespace flashrt
