#pragma once

#include "flashrt/texture_cache.h"

namespace flashrt
{

class glyph_provider;

/// The shared alpha texture into which device-font glyphs are rendered.
class glyph_texture_cache : public texture_cache
{
public:
    glyph_texture_cache(int width, int height, glyph_provider* provider);

    /// Working image for glow and blur, grown as needed and kept.
    array<unsigned char> m_scratch;
    glyph_provider* m_provider;
};

/// Source of device-font glyph images and metrics; one per player context.
class glyph_provider
{
public:
    /// Creates the glyph cache when both sizes are positive.
    glyph_provider(int cache_width, int cache_height, bool load_into_memory, float scale);
    ~glyph_provider();
    glyph_provider(const glyph_provider&) = delete;
    glyph_provider& operator=(const glyph_provider&) = delete;

    float m_scale;
    bool m_load_into_memory;
    /// Owned; null when the provider was made without a texture size.
    glyph_texture_cache* m_glyph_cache;
};

} // namespace flashrt
