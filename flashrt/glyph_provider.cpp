#include "flashrt/glyph_provider.h"

namespace flashrt
{

glyph_texture_cache::glyph_texture_cache(int width, int height, glyph_provider* provider)
    : texture_cache(width, height, 1), m_provider(provider)
{
}

glyph_provider::glyph_provider(int cache_width, int cache_height, bool load_into_memory, float scale)
    : m_scale(scale), m_load_into_memory(load_into_memory), m_glyph_cache(nullptr)
{
    if (cache_width > 0 && cache_height > 0)
    {
        m_glyph_cache = new (swf::MEMHINT_DEFAULT) glyph_texture_cache(cache_width, cache_height, this);
    }
}

glyph_provider::~glyph_provider()
{
    if (m_glyph_cache != nullptr)
    {
        m_glyph_cache->reset();
        destruct(m_glyph_cache);
        m_glyph_cache = nullptr;
    }
}

} // namespace flashrt
