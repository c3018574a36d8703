/*
 * Reads run-length coded bitmap fonts from disk and packs their glyphs into one texture shared by
 * all fonts of a provider. A provider resolves a name and style to a file path and keeps one
 * entity per path. Text layout asks the entity for a glyph's bounds and advance, which it
 * remembers per code and size. The pixels reach the texture separately, when a region is
 * requested: the cache calls back into the entity to decode them. Both paths must therefore
 * compute the same region size, since the bounds are fractions of that region.
 */
#include "flashrt/bitmap_glyph_provider.h"

#include "flashrt/flashrt_log.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/render_handler.h"
#include "flashrt/rt_file.h"

#include <algorithm>
#include <cstring>

namespace flashrt
{

namespace
{

// The offset table starts right after these bytes. The reader takes big-endian words from them:
// glyph count at 12, cell width at 16, cell height at 20, baseline at 24, nominal size at 28,
// spacing at 32 and first character code at 36.
constexpr int HEADER_BYTES = 40;

// Needs four readable bytes. Each byte is widened before its shift, because 128 or more shifted by
// 24 would not fit a signed int. Bytes 0, 0, 1, 2 give 258.
std::uint32_t read_be32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

int read_be16(const unsigned char* p)
{
    return p[0] << 8 | p[1];
}

} // namespace

bitmap_font_entity::bitmap_font_entity(bitmap_glyph_provider* provider, const rt_string& name)
    : m_provider(provider), m_name(name), m_height(1.0f)
{
}

bitmap_font_entity::~bitmap_font_entity()
{
    // The table holds plain pointers, so each entry has to be destroyed here before the table is
    // cleared.
    for (auto it = m_glyphs.begin(); it != m_glyphs.end(); ++it)
    {
        destruct(it->second);
    }
    m_glyphs.clear();
}

// Layout half of the glyph path: it records where the glyph will sit inside its region but copies
// nothing to the texture. A code that cannot be decoded is not remembered, so the next request
// tries again.
bitmap_info* bitmap_font_entity::get_char_image(unsigned short code, int size, rect* bounds, float* advance)
{
    if (size < 1)
    {
        size = 1;
    }
    // Code in the low 16 bits, size above them: code 65 at size 16 gives 16 * 65536 + 65 =
    // 1048641.
    const int key = static_cast<int>(code | static_cast<std::uint32_t>(size) << 16);
    glyph_entity* entity = nullptr;
    if (!m_glyphs.get(key, &entity))
    {
        bitmap_glyph_data data{};
        bitmap_glyph_metrics metrics{};
        // Pixels are requested although only the metrics are used, so a glyph with damaged pixel
        // data is refused here and not first when it is placed.
        if (!get_char_image(&data, code, size, &metrics))
        {
            return nullptr;
        }
        if (m_provider == nullptr || m_provider->m_texture_cache == nullptr)
        {
            log_error("bitmap texture cache not initialized\n");
            return nullptr;
        }
        // The extra column and row, and the call that may enlarge the size, must match
        // add_glyph_region; otherwise the fractions below would refer to a region of another size.
        int rw = metrics.width + 1;
        int rh = metrics.height + 1;
        texture_cache::get_region_size_requirement(rw, rh);
        entity = new (swf::MEMHINT_DEFAULT) glyph_entity();
        entity->m_bounds.m_x_max = static_cast<float>(metrics.width) / static_cast<float>(rw);
        entity->m_bounds.m_y_max = static_cast<float>(metrics.height) / static_cast<float>(rh);
        // Works out to left / rw. With a width of 24, a left of 4 and a region 32 wide, x_max is
        // 0.75 and x_min is 0.75 * 4 / 24 = 0.125. The vertical minimum uses the baseline in the
        // same way.
        entity->m_bounds.m_x_min =
            entity->m_bounds.m_x_max * metrics.left / static_cast<float>(metrics.width);
        entity->m_bounds.m_y_min =
            entity->m_bounds.m_y_max * metrics.baseline / static_cast<float>(metrics.height);
        // Kept in twips, 20 per unit; the reader clamps its advance so that this product still
        // fits an int.
        entity->m_advance = static_cast<float>(metrics.advance) * 20.0f;
        m_glyphs.add(key, entity);
    }
    if (bounds != nullptr)
    {
        *bounds = entity->m_bounds;
    }
    if (advance != nullptr)
    {
        *advance = entity->m_advance;
    }
    // Every glyph shares this one texture, so the result says which image to draw from, not where
    // the glyph is.
    return m_provider != nullptr && m_provider->m_texture_cache != nullptr
               ? m_provider->m_texture_cache->m_texture.get_ptr()
               : nullptr;
}

// Every early return leaves m_valid false. The entity then still exists and can be cached by the
// provider, but each glyph request on it fails.
default_bitmap_font_entity::default_bitmap_font_entity(bitmap_glyph_provider* provider, const rt_string& path)
    : bitmap_font_entity(provider, path), m_glyph_data(nullptr), m_file(nullptr), m_valid(false),
      m_file_length(0)
{
    rt_file* file = new (swf::MEMHINT_DEFAULT) rt_file(path.c_str(), "rb");
    if (file->get_error() != 0)
    {
        log_error("bitmap font '%s' cannot be opened\n", path.c_str());
        destruct(file);
        return;
    }
    file->go_to_end();
    m_file_length = file->get_position();
    file->set_position(0);
    unsigned char header[HEADER_BYTES];
    if (m_file_length < HEADER_BYTES || file->read_bytes(header, HEADER_BYTES) != HEADER_BYTES)
    {
        log_error("bitmap font '%s' is shorter than its header\n", path.c_str());
        destruct(file);
        return;
    }
    // Read from the local buffer because header_word works on m_header, which is not filled until
    // the table size is known.
    const std::uint32_t n = read_be32(header + 12);
    const std::uint32_t nominal = read_be32(header + 28);
    if (nominal != 0)
    {
        m_height = 1024.0f / (20.0f * static_cast<float>(nominal)) * static_cast<float>(nominal);
    }
    // Header and offset table together, counted in 64 bits: a huge count must not wrap.
    const std::int64_t table_bytes = (static_cast<std::int64_t>(n) + 11) * 4;
    if (table_bytes > m_file_length)
    {
        log_error("bitmap font '%s' claims %u glyphs, more than the file holds\n", path.c_str(), n);
        destruct(file);
        return;
    }
    // Rewound so that m_header also contains the header and can be indexed by file offset. The
    // read leaves the position at the end of the table, where the whole-file branch below
    // continues.
    file->set_position(0);
    m_header.resize(static_cast<int>(table_bytes));
    if (file->read_bytes(m_header.data(), static_cast<int>(table_bytes)) != table_bytes)
    {
        log_error("bitmap font '%s' offset table cannot be read\n", path.c_str());
        destruct(file);
        return;
    }
    const std::int32_t width = static_cast<std::int32_t>(header_word(16));
    const std::int32_t height = static_cast<std::int32_t>(header_word(20));
    // Multiplied in 64 bits, as two large positive sides could overflow an int. Passing this test
    // is what lets the decoder compute width * height as a plain int.
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > MAX_CELL_PIXELS)
    {
        log_error("bitmap font '%s' has a cell of %d x %d pixels; it gives no glyphs\n", path.c_str(), width,
                  height);
        destruct(file);
        return;
    }
    m_valid = true;
    // Either the rest of the file is loaded and the file closed, or the file stays open and each
    // glyph is read on demand. At most one of m_glyph_data and m_file is set, and get_char_image
    // picks its source by that.
    if (m_provider != nullptr && m_provider->m_load_whole_files)
    {
        const std::int64_t rest = m_file_length - table_bytes;
        m_glyph_data = new (swf::MEMHINT_DEFAULT) membuf();
        m_glyph_data->resize(static_cast<int>(rest));
        if (rest > 0 && file->read_bytes(m_glyph_data->data(), static_cast<int>(rest)) != rest)
        {
            log_error("bitmap font '%s' glyph data cannot be read\n", path.c_str());
            m_valid = false;
        }
        destruct(file);
    }
    else
    {
        m_file = file;
    }
}

default_bitmap_font_entity::~default_bitmap_font_entity()
{
    destruct(m_glyph_data);
    destruct(m_file);
}

// Valid only once the constructor has filled m_header; callers test m_valid first or run after
// that read.
std::uint32_t default_bitmap_font_entity::header_word(int offset) const
{
    return read_be32(m_header.data() + offset);
}

// Finds the glyph's record through the offset table, fetches it from memory or file, then expands
// it into m_pixels. The pixels handed out belong to this entity and are overwritten by its next
// decode, so callers must copy them before asking for another glyph.
bool default_bitmap_font_entity::get_char_image(bitmap_glyph_data* data, unsigned short code, int size,
                                                bitmap_glyph_metrics* metrics)
{
    if (!m_valid || header_word(28) == 0)
    {
        return false;
    }
    const std::int64_t n = header_word(12);
    // Table index relative to the font's first code: with a first code of 32, code 65 is entry 33.
    // The signed 64-bit difference turns codes below the first into negative values, which the
    // next test rejects.
    const std::int64_t i = static_cast<std::int64_t>(code) - static_cast<std::int32_t>(header_word(36));
    if (i < 0 || i >= n)
    {
        return false;
    }
    const std::int64_t table_bytes = (n + 11) * 4;
    const std::int64_t start = header_word(HEADER_BYTES + static_cast<int>(i) * 4);
    const std::int64_t end = header_word(HEADER_BYTES + static_cast<int>(i + 1) * 4);
    // Two equal offsets mark a code without a glyph, an ordinary case that is not logged.
    if (start == end)
    {
        return false;
    }
    // The record must lie after the table, inside the file, with its offsets in order.
    if (start < table_bytes || end < start || end > m_file_length || end - start < 4)
    {
        log_error("bitmap font '%s': glyph %u has offsets %lld..%lld outside its data\n", m_name.c_str(),
                  code, static_cast<long long>(start), static_cast<long long>(end));
        return false;
    }
    const int length = static_cast<int>(end - start);
    const unsigned char* record = nullptr;
    if (m_glyph_data != nullptr)
    {
        // Offsets count from the start of the file, while this buffer begins after the table, so
        // the table's size is subtracted.
        record = m_glyph_data->data() + (start - table_bytes);
    }
    else if (m_file != nullptr)
    {
        m_read_buffer.resize(length);
        m_file->set_position(static_cast<int>(start));
        // The position is read back to catch a seek that did not land on the record.
        if (m_file->get_position() != start || m_file->read_bytes(m_read_buffer.data(), length) != length)
        {
            log_error("bitmap font '%s': glyph %u cannot be read\n", m_name.c_str(), code);
            return false;
        }
        record = m_read_buffer.data();
    }
    else
    {
        return false;
    }
    const int width = static_cast<int>(header_word(16));
    const int height = static_cast<int>(header_word(20));
    // A record opens with two 16-bit values, the left and right edges used for the advance; the
    // length check above guarantees these four bytes. The coded pixels follow at offset 4.
    const int left = read_be16(record);
    const int right = read_be16(record + 2);
    if (data != nullptr)
    {
        const int count = width * height;
        // The buffer grows but never shrinks, so count, not its size, bounds the glyph.
        if (m_pixels.size() < count)
        {
            m_pixels.resize(count);
        }
        int written = 0;
        int at = 4;
        while (written < count)
        {
            if (at >= length)
            {
                log_error("bitmap font '%s': glyph %u is cut off after %d of %d pixels\n", m_name.c_str(),
                          code, written, count);
                return false;
            }
            const int k = record[at++];
            // The low 7 bits hold the length minus one, and the high bit selects a run. 0x83
            // repeats the next pixel 4 times, while 0x03 is followed by 4 separate pixels.
            const int repeat = (k & 127) + 1;
            if ((k & 128) != 0)
            {
                if (length - at < 4)
                {
                    log_error("bitmap font '%s': glyph %u is cut off\n", m_name.c_str(), code);
                    return false;
                }
                std::uint32_t pixel;
                // Copied bytewise because the record need not be aligned; unlike the header words,
                // pixels keep the file's byte order.
                std::memcpy(&pixel, record + at, 4);
                at += 4;
                // A run reaching past the cell is cut at count, so it cannot write beyond
                // m_pixels.
                for (int r = 0; r < repeat && written < count; ++r)
                {
                    m_pixels[written++] = pixel;
                }
            }
            else
            {
                if (static_cast<std::int64_t>(length - at) < static_cast<std::int64_t>(repeat) * 4)
                {
                    log_error("bitmap font '%s': glyph %u is cut off\n", m_name.c_str(), code);
                    return false;
                }
                for (int r = 0; r < repeat; ++r)
                {
                    if (written < count)
                    {
                        std::memcpy(&m_pixels[written++], record + at, 4);
                    }
                    at += 4;
                }
            }
        }
        data->pitch = width * 4;
        data->width = width;
        data->height = height;
        data->pixels = m_pixels.data();
    }
    if (metrics != nullptr)
    {
        // Keeps the division below away from zero when this overload is called directly with a
        // size under 1.
        const int pixel_size = size < 1 ? 1 : size;
        const float spacing = static_cast<float>(static_cast<std::int32_t>(header_word(32)));
        metrics->left = left;
        metrics->baseline = static_cast<std::int32_t>(header_word(24));
        metrics->width = width;
        metrics->height = height;
        // The spacing word is the font file's own: a large one would take the advance past what an
        // int holds. The float result is taken into a double and clamped so that the advance in
        // twips (20 per unit, as glyph entities keep it) still fits an int.
        const double advance = static_cast<double>((spacing + right - left + 1) * 1024.0f /
                                                   (20.0f * static_cast<float>(pixel_size)));
        metrics->advance = static_cast<int>(std::max(-MAX_ADVANCE, std::min(MAX_ADVANCE, advance)));
    }
    return true;
}

bitmap_glyph_texture_cache::bitmap_glyph_texture_cache(int width, int height)
    : texture_cache(width, height, 4)
{
}

texture_cache::key bitmap_glyph_texture_cache::make_key(unsigned short code, void* entity, int size) const
{
    key k{};
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(entity);
    k.words[0] = static_cast<std::uint32_t>(address);
    k.words[1] = static_cast<std::uint32_t>(address >> 32);
    // The pixels of a bitmap font do not depend on the size: the low 8 bits tell sizes apart enough.
    k.words[2] = code | (static_cast<std::uint32_t>(size) & 255) << 16;
    return k;
}

// On a miss the glyph is placed. If that fails, the cache is emptied and placing is tried once
// more, so regions obtained earlier may no longer hold their glyphs.
void bitmap_glyph_texture_cache::get_glyph_region(unsigned short code, void* entity, int size, rect& out)
{
    const key k = make_key(code, entity, size);
    region* r = nullptr;
    if (!m_used_regions.get(k, &r))
    {
        if (!add_glyph_region(code, entity, size))
        {
            if (s_render_handler != nullptr)
            {
                // Flushed before the reset, since drawing still pending may refer to regions that
                // are about to be reused.
                s_render_handler->flush();
            }
            reset();
            add_glyph_region(code, entity, size);
        }
        if (!m_used_regions.get(k, &r))
        {
            return;
        }
    }
    out.m_x_min = static_cast<float>(get_region_x(r));
    // Region sizes are counted in units of 16 texels: a width of 2 spans 32 texels.
    out.m_x_max = out.m_x_min + 16.0f * r->width;
    out.m_y_min = static_cast<float>(get_region_y(r));
    out.m_y_max = out.m_y_min + 16.0f * r->height;
}

bool bitmap_glyph_texture_cache::add_glyph_region(unsigned short code, void* entity, int size)
{
    if (m_texture == nullptr || m_grid.size() == 0 || entity == nullptr)
    {
        return false;
    }
    const int tex_width = m_texture->get_width();
    const int tex_height = m_texture->get_height();
    // The lock is taken once and kept for later placements. While no region is in use, the whole
    // texture is zeroed first.
    if (m_locked_pixels == nullptr)
    {
        m_locked_pixels = m_texture->lock();
        if (m_locked_pixels == nullptr)
        {
            return false;
        }
        if (m_used_regions.size() == 0)
        {
            std::memset(m_locked_pixels, 0, static_cast<std::size_t>(tex_width) * tex_height * 4);
        }
    }
    // The pointer arrives as void*, so callers must pass it as a bitmap_font_entity*, converted
    // from a derived type beforehand if needed.
    bitmap_font_entity* font_entity = static_cast<bitmap_font_entity*>(entity);
    bitmap_glyph_data data{};
    bitmap_glyph_metrics metrics{};
    // Decoded before a region is claimed, so a failure here leaves no region taken.
    if (!font_entity->get_char_image(&data, code, size, &metrics))
    {
        return false;
    }
    int rw = data.width + 1;
    int rh = data.height + 1;
    get_region_size_requirement(rw, rh);
    region* r = find_available_region(rw, rh);
    if (r == nullptr)
    {
        return false;
    }
    r->timestamp = m_clock++;
    // Registered under the key that get_glyph_region looks up again after this returns.
    m_used_regions.add(make_key(code, entity, size), r);
    const int x = get_region_x(r);
    const int y = get_region_y(r);
    const std::size_t row_bytes = static_cast<std::size_t>(tex_width) * 4;
    // The whole region is cleared, not just the glyph's cell, so that no pixels of an earlier
    // glyph remain in the spare column and row.
    for (int row = 0; row < rh; ++row)
    {
        std::memset(m_locked_pixels + (y + row) * row_bytes + static_cast<std::size_t>(x) * 4, 0,
                    static_cast<std::size_t>(rw) * 4);
    }
    for (int row = 0; row < data.height; ++row)
    {
        std::memcpy(m_locked_pixels + (y + row) * row_bytes + static_cast<std::size_t>(x) * 4,
                    data.pixels + static_cast<std::size_t>(row) * data.width,
                    static_cast<std::size_t>(data.width) * 4);
    }
    return true;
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
    // The map's references are dropped first, while the texture cache still exists.
    m_fonts.clear();
    if (m_texture_cache != nullptr)
    {
        m_texture_cache->reset();
        destruct(m_texture_cache);
        m_texture_cache = nullptr;
    }
}

bitmap_font_entity* bitmap_glyph_provider::get_font_entity(const rt_string& name, bool bold, bool italic)
{
    // The style becomes part of the key: "Arial" in bold italic is stored as "ArialBI".
    rt_stringi key(name);
    if (bold)
    {
        key += "B";
    }
    if (italic)
    {
        key += "I";
    }
    smart_ptr<bitmap_font_entity> found;
    // A stored null counts as a hit, so a font already found missing is not searched for again.
    if (m_fonts.get(key, &found))
    {
        return found.get_ptr();
    }
    rt_string path;
    if (!get_fontfile(name.c_str(), path, bold, italic) ||
        (std::strstr(path.c_str(), ".fnt") == nullptr && std::strstr(path.c_str(), ".FNT") == nullptr))
    {
        // Remembers the failure, either no file found or a path without a .fnt or .FNT part.
        m_fonts.add(key, smart_ptr<bitmap_font_entity>());
        return nullptr;
    }
    // Different names or styles may resolve to one file. An entity's m_name is its path, so
    // comparing it lets them share one entity and its decoded metrics. Adding during the walk is
    // fine because the loop is left at once.
    for (auto it = m_fonts.begin(); it != m_fonts.end(); ++it)
    {
        if (it->second != nullptr && std::strcmp(it->second->m_name.c_str(), path.c_str()) == 0)
        {
            bitmap_font_entity* shared = it->second.get_ptr();
            m_fonts.add(key, shared);
            return shared;
        }
    }
    bitmap_font_entity* entity = get_font_entity_impl(path);
    // The map's smart pointer keeps the entity alive; the caller receives a plain pointer and must
    // take its own reference to hold it longer.
    m_fonts.add(key, entity);
    return entity;
}

bitmap_font_entity* default_bitmap_glyph_provider::get_font_entity_impl(const rt_string& path)
{
    // Returns an object even when the file cannot be used; such an entity simply yields no glyphs.
    return new (swf::MEMHINT_DEFAULT) default_bitmap_font_entity(this, path);
}

} // namespace flashrt
