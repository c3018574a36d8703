#include "flashrt/bitmap_glyph_provider.h"

namespace flashrt
{

bitmap_glyph_texture_cache::bitmap_glyph_texture_cache(int width, int height)
    : texture_cache(width, height, 4)
{
}

bitmap_glyph_provider::bitmap_glyph_provider(int cache_width, int cache_height, bool load_whole_files)
    : m_load_whole_files(load_whole_files), m_texture_cache(nullptr)
{
    if (cache_width > 0 && cache_height > 0)
    {
        m_texture_cache = new (swf::MEMHINT_DEFAULT) bitmap_glyph_texture_cache(cache_width, cache_height);
    }
}

bitmap_glyph_provider::~bitmap_glyph_provider()
{
    destruct(m_texture_cache);
    m_texture_cache = nullptr;
}

} // namespace flashrt
