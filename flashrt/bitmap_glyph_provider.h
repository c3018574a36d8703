#pragma once

#include "flashrt/array.h"
#include "flashrt/hash.h"
#include "flashrt/membuf.h"
#include "flashrt/rect.h"
#include "flashrt/ref_counted.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"
#include "flashrt/string_hash.h"
#include "flashrt/texture_cache.h"

#include <cstdint>

namespace flashrt
{

class bitmap_glyph_provider;
class rt_file;
struct glyph_entity;

/// One decoded glyph: rows of `width` 4-byte pixels.
struct bitmap_glyph_data
{
    int pitch;
    int width;
    int height;
    const std::uint32_t* pixels;
};

struct bitmap_glyph_metrics
{
    int left;
    int baseline;
    int width;
    int height;
    int advance;
};

/// One bitmap font file.
class bitmap_font_entity : public ref_counted
{
public:
    bitmap_font_entity(bitmap_glyph_provider* provider, const rt_string& name);
    ~bitmap_font_entity() override;

    /// Decodes one glyph at a pixel size; either output may be null. False when there is none.
    virtual bool get_char_image(bitmap_glyph_data* data, unsigned short code, int size,
                                bitmap_glyph_metrics* metrics) = 0;
    /// The provider's texture when the glyph exists (placed later by `get_glyph_region`), else null.
    bitmap_info* get_char_image(unsigned short code, int size, rect* bounds, float* advance);

    bitmap_glyph_provider* m_provider;
    rt_string m_name;
    /// Per code | size << 16.
    hash<int, glyph_entity*> m_glyphs;
    float m_height;
};

/// Reader of ".fnt" files: a 40-byte header, an offset table and run-length coded glyphs of 4-byte
/// pixels in a fixed cell.
class default_bitmap_font_entity : public bitmap_font_entity
{
public:
    /// Opens and reads the file.
    default_bitmap_font_entity(bitmap_glyph_provider* provider, const rt_string& path);
    ~default_bitmap_font_entity() override;

    bool get_char_image(bitmap_glyph_data* data, unsigned short code, int size,
                        bitmap_glyph_metrics* metrics) override;
    using bitmap_font_entity::get_char_image;

    /// Largest cell (W × H pixels) accepted.
    static constexpr std::int64_t MAX_CELL_PIXELS = 1024 * 1024;
    /// Largest glyph advance in pixels: its value in twips (× 20) still fits an int.
    static constexpr double MAX_ADVANCE = 2147483647.0 / 20.0;

    array<std::uint32_t> m_pixels;
    membuf m_read_buffer;
    membuf m_header;
    membuf* m_glyph_data;
    rt_file* m_file;

private:
    std::uint32_t header_word(int offset) const;
    /// Whether the header and offset table were read whole and are consistent with the file.
    bool m_valid;
    std::int64_t m_file_length;
};

/// The shared RGBA texture into which bitmap-font glyphs are decoded.
class bitmap_glyph_texture_cache : public texture_cache
{
public:
    bitmap_glyph_texture_cache(int width, int height);

    /// Places the glyph when missing and writes its region's texel rectangle; the rectangle is
    /// untouched when no region could be placed.
    void get_glyph_region(unsigned short code, void* entity, int size, rect& out);
    bool add_glyph_region(unsigned short code, void* entity, int size);

private:
    key make_key(unsigned short code, void* entity, int size) const;
};

/// Source of bitmap-font glyphs; one per player context. Subclasses make the font entities.
class bitmap_glyph_provider
{
public:
    /// Creates the texture cache when both sizes are positive.
    bitmap_glyph_provider(int cache_width, int cache_height, bool load_whole_files);
    virtual ~bitmap_glyph_provider();
    bitmap_glyph_provider(const bitmap_glyph_provider&) = delete;
    bitmap_glyph_provider& operator=(const bitmap_glyph_provider&) = delete;

    /// Creates the entity for a file path.
    virtual bitmap_font_entity* get_font_entity_impl(const rt_string& path) = 0;

    /// The entity for a name and style (not a new reference); null when there is none.
    bitmap_font_entity* get_font_entity(const rt_string& name, bool bold, bool italic);

    hash<rt_stringi, smart_ptr<bitmap_font_entity>, stringi_hash_functor<rt_stringi>> m_fonts;
    bool m_load_whole_files;
    /// Owned; null when the provider has none.
    bitmap_glyph_texture_cache* m_texture_cache;
};

/// The front end's provider: reads ".fnt" files.
class default_bitmap_glyph_provider : public bitmap_glyph_provider
{
public:
    using bitmap_glyph_provider::bitmap_glyph_provider;
    bitmap_font_entity* get_font_entity_impl(const rt_string& path) override;
};

} // namespace flashrt
