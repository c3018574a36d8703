/*
 * Finds font files, opens them as FreeType faces and turns characters into metrics and alpha
 * images. get_char_image keeps a glyph_entity per face, code and size. With a glyph_texture_cache
 * it only measures and returns the shared texture; the pixels are rendered later, when
 * get_glyph_region is asked for the glyph's place in it. Without that cache a glyph gets a bitmap
 * of its own. Texture keys contain face addresses, so faces and cached regions have to be dropped
 * together. A face's glyph slot holds just its latest glyph, so results must be taken before the
 * next load.
 */
#include "flashrt/glyph_provider.h"

#include "flashrt/effect.h"
#include "flashrt/filter_engine.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/image.h"
#include "flashrt/membuf.h"
#include "flashrt/render_handler.h"
#include "flashrt/rt_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace flashrt
{

namespace
{

fontfile_callback s_fontfile_callback = nullptr;

/// Entry i is the integer part of the square root of 255 × i.
struct sqrt_table_type
{
    unsigned char values[256];
    sqrt_table_type()
    {
        for (int i = 0; i < 256; ++i)
        {
            // Both ends map to themselves and values between are lifted, such as 64 to 127, so
            // every result fits a byte.
            values[i] = static_cast<unsigned char>(std::sqrt(255.0 * i));
        }
    }
};
const sqrt_table_type sqrt_table;

rt_string face_key(const rt_string& name, bool bold, bool italic)
{
    rt_string key = name;
    if (bold)
    {
        key += "B";
    }
    if (italic)
    {
        key += "I";
    }
    return key;
}

} // namespace

void register_fontfile_callback(fontfile_callback callback)
{
    s_fontfile_callback = callback;
}

fontfile_callback get_fontfile_callback()
{
    return s_fontfile_callback;
}

bool get_fontfile(const char* name, rt_string& path, bool bold, bool italic)
{
    if (name == nullptr)
    {
        return false;
    }
    if (s_fontfile_callback == nullptr)
    {
        return false;
    }
    char buffer[256];
    std::memset(buffer, 0, sizeof(buffer));
    if (!s_fontfile_callback(name, bold, italic, buffer, sizeof(buffer)))
    {
        return false;
    }
    // Ends the string even if the callback filled the whole buffer; the path is then cut to 255
    // characters.
    buffer[sizeof(buffer) - 1] = 0;
    path = buffer;
    return true;
}

face_entity::face_entity(const rt_string& path, membuf* bytes, FT_FaceRec_* face)
    : m_path(path), m_font_bytes(bytes), m_face(face)
{
}

face_entity::~face_entity()
{
    // The face goes first: one opened from memory reads m_font_bytes for as long as it lives, so
    // the bytes are freed last.
    if (m_face != nullptr)
    {
        FT_Done_Face(m_face);
    }
    for (auto it = m_glyphs.begin(); it != m_glyphs.end(); ++it)
    {
        destruct(it->second);
    }
    m_glyphs.clear();
    destruct(m_font_bytes);
}

float face_entity::get_units_per_em() const
{
    return static_cast<float>(m_face->units_per_EM);
}

float face_entity::get_height() const
{
    // FreeType's descender is normally negative, so subtracting it adds its depth: 800 and -200
    // give 1000 font units.
    return static_cast<float>(m_face->ascender - m_face->descender);
}

glyph_provider::glyph_provider(int cache_width, int cache_height, bool load_into_memory, float scale)
    : m_library(nullptr), m_scale(scale), m_load_into_memory(load_into_memory), m_glyph_cache(nullptr)
{
    const FT_Error error = FT_Init_FreeType(&m_library);
    if (error != 0)
    {
        std::fprintf(stderr, "can't init FreeType!  error = %d\n", error);
        std::exit(1);
    }
    if (cache_width > 0 && cache_height > 0)
    {
        m_glyph_cache = new (swf::MEMHINT_DEFAULT) glyph_texture_cache(cache_width, cache_height, this);
    }
}

glyph_provider::~glyph_provider()
{
    // Faces belong to the library, so they are released before FT_Done_FreeType destroys it.
    m_faces.clear();
    if (m_glyph_cache != nullptr)
    {
        m_glyph_cache->reset();
        destruct(m_glyph_cache);
        m_glyph_cache = nullptr;
    }
    const FT_Error error = FT_Done_FreeType(m_library);
    if (error != 0)
    {
        std::fprintf(stderr, "can't close FreeType!  error = %d\n", error);
    }
}

void glyph_provider::clear_faces()
{
    m_faces.clear();
    if (m_glyph_cache != nullptr)
    {
        // Regions are keyed by face address, and a face opened later may get the address of one
        // released here; it would then be shown the old face's glyphs.
        m_glyph_cache->forget_faces();
    }
}

int glyph_provider::scaled_size(int size) const
{
    const int scaled = static_cast<int>(static_cast<float>(size) * m_scale);
    // The product is truncated, then held at 1 or more: size 15 at scale 1.5 gives 22, size 1 at
    // scale 0.5 gives 1.
    return scaled < 1 ? 1 : scaled;
}

face_entity* glyph_provider::get_face_entity(const rt_string& name, bool bold, bool italic)
{
    const rt_string key = face_key(name, bold, italic);
    smart_ptr<face_entity> found;
    // A hit can be a null entry left by an earlier failed file search; it answers null without
    // searching or logging again.
    if (m_faces.get(key, &found))
    {
        return found.get_ptr();
    }
    rt_string path;
    if (!get_fontfile(name.c_str(), path, bold, italic))
    {
        log_error("can't find font file '%s'\n", name.c_str());
        m_faces.add(key, smart_ptr<face_entity>());
        return nullptr;
    }
    for (auto it = m_faces.begin(); it != m_faces.end(); ++it)
    {
        // Different names or styles may resolve to one file. They then share its face and glyph
        // metrics instead of opening it twice. The function returns right after the insertion, so
        // the iterator is not used on the changed map.
        if (it->second != nullptr && std::strcmp(it->second->m_path.c_str(), path.c_str()) == 0)
        {
            face_entity* shared = it->second.get_ptr();
            m_faces.add(key, shared);
            return shared;
        }
    }
    FT_Face face = nullptr;
    membuf* bytes = nullptr;
    if (m_load_into_memory)
    {
        rt_file file(path.c_str(), "rb");
        if (file.get_error() == 0)
        {
            file.go_to_end();
            const int length = file.get_position();
            file.set_position(0);
            if (length > 0)
            {
                bytes = new (swf::MEMHINT_DEFAULT) membuf();
                bytes->resize(length);
                // A short read skips the FreeType call. Once the face is open the buffer must not
                // be resized or freed, because FreeType reads from it without copying.
                if (file.read_bytes(bytes->data(), length) != length ||
                    FT_New_Memory_Face(m_library, bytes->data(), length, 0, &face) != 0)
                {
                    face = nullptr;
                }
            }
        }
    }
    else if (FT_New_Face(m_library, path.c_str(), 0, &face) != 0)
    {
        face = nullptr;
    }
    if (face == nullptr)
    {
        destruct(bytes);
        log_error("some error opening font '%s'\n", path.c_str());
        return nullptr;
    }
    face_entity* entity = new (swf::MEMHINT_DEFAULT) face_entity(path, bytes, face);
    m_faces.add(key, entity);
    return entity;
}

bitmap_info* glyph_provider::get_char_image(unsigned short code, const rt_string& name, bool bold,
                                            bool italic, int size, rect* bounds, float* advance)
{
    face_entity* face = get_face_entity(name, bold, italic);
    if (face == nullptr)
    {
        return nullptr;
    }
    // A size below one pixel is drawn at one pixel: the advance divides by it.
    if (size < 1)
    {
        size = 1;
    }
    // Glyphs keep their size in 16 bits and the metrics key holds it above the code: a larger size
    // (from a huge text height) is drawn at the largest one instead of sharing another size's key.
    if (size > 0xFFFF)
    {
        size = 0xFFFF;
    }
    // Code in the low 16 bits, size above: code 65 at size 12 gives 12 × 65536 + 65 = 786497. The
    // face is not part of the key because each face has its own map.
    const int key = static_cast<int>(code | static_cast<std::uint32_t>(size) << 16);
    glyph_entity* entity = nullptr;
    if (!face->m_glyphs.get(key, &entity))
    {
        // An earlier glyph may have left the face at another size, so it is set before the load.
        // Width 0 means the same as the height.
        FT_Set_Pixel_Sizes(face->m_face, 0, scaled_size(size));
        smart_ptr<bitmap_info> image;
        float x_max = 0.0f;
        float y_max = 0.0f;
        if (m_glyph_cache != nullptr)
        {
            if (FT_Load_Char(face->m_face, code, FT_LOAD_DEFAULT) != 0)
            {
                return nullptr;
            }
            const FT_Glyph_Metrics& m = face->m_face->glyph->metrics;
            // FreeType metrics are in 1/64 pixel, and the 2 adds a one-pixel border on both sides,
            // as add_glyph_region does. A width of 640 gives w = 12; if the region grows to 16,
            // x_max is 12 / 16 = 0.75, the used share of the region.
            int w = static_cast<int>(m.width / 64 + 2);
            int h = static_cast<int>(m.height / 64 + 2);
            texture_cache::get_region_size_requirement(w, h);
            x_max = static_cast<float>((m.width + 128) / 64) / static_cast<float>(w);
            y_max = static_cast<float>((m.height + 128) / 64) / static_cast<float>(h);
        }
        else
        {
            if (FT_Load_Char(face->m_face, code, FT_LOAD_RENDER) != 0)
            {
                return nullptr;
            }
            image_alpha* pixels = draw_bitmap(face->m_face->glyph->bitmap);
            if (pixels == nullptr)
            {
                return nullptr;
            }
            image = render::create_bitmap_info_alpha(pixels->m_width, pixels->m_height, pixels->m_data);
            destruct(pixels);
            // The slot still holds this glyph. Its bitmap was padded, so the bounds are the used
            // share: 10 pixels in a width of 16 give 0.625.
            const FT_Bitmap& b = face->m_face->glyph->bitmap;
            x_max = image->get_width() > 0 ? static_cast<float>(b.width) / image->get_width() : 0.0f;
            y_max = image->get_height() > 0 ? static_cast<float>(b.rows) / image->get_height() : 0.0f;
        }
        const FT_Glyph_Metrics& m = face->m_face->glyph->metrics;
        entity = new (swf::MEMHINT_DEFAULT) glyph_entity();
        entity->m_image = image;
        entity->m_bounds.m_x_max = x_max;
        entity->m_bounds.m_y_max = y_max;
        // The minimum holds the glyph's bearing, in the same fractions as the maximum, and not a
        // corner. With x_max 0.75, width 640 and bearing 128 it is -0.75 × 64 / 768 = -0.0625, one
        // pixel of 16. A glyph without width takes 0.
        entity->m_bounds.m_x_min =
            m.width > 0 ? -x_max * static_cast<float>(m.horiBearingX - 64) / static_cast<float>(m.width + 128)
                        : 0.0f;
        entity->m_bounds.m_y_min = m.height > 0 ? y_max * static_cast<float>(m.horiBearingY + 64) /
                                                      static_cast<float>(m.height + 128)
                                                : 0.0f;
        // Rescales to a 1024-unit em: dividing by 64 for pixels and multiplying by 1024 / size
        // leaves 16 / size. At size 32 and scale 1, an advance of 10 pixels is 640 and becomes
        // 320.
        entity->m_advance = 16.0f / static_cast<float>(size) * static_cast<float>(m.horiAdvance);
        face->m_glyphs.add(key, entity);
    }
    if (bounds != nullptr)
    {
        *bounds = entity->m_bounds;
    }
    if (advance != nullptr)
    {
        *advance = entity->m_advance;
    }
    // The pointer is borrowed in both cases: the texture belongs to the cache, the image to the
    // entity.
    return m_glyph_cache != nullptr ? m_glyph_cache->m_texture.get_ptr() : entity->m_image.get_ptr();
}

image_alpha* glyph_provider::draw_bitmap(const FT_Bitmap& bitmap)
{
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    // Sides are rounded up to powers of two: a pitch of 10 gives 16. With no rows the height is 1,
    // so an empty glyph still gets an image.
    int width = 4;
    while (width < pitch)
    {
        width *= 2;
    }
    int height = 1;
    while (height < static_cast<int>(bitmap.rows))
    {
        height *= 2;
    }
    image_alpha* image = create_alpha(width, height);
    if (image == nullptr)
    {
        return nullptr;
    }
    for (int y = 0; y < height; ++y)
    {
        std::memset(image->m_data + y * image->m_pitch, 0, static_cast<std::size_t>(width));
    }
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y)
    {
        std::memcpy(image->m_data + y * image->m_pitch, bitmap.buffer + y * pitch, bitmap.width);
    }
    return image;
}

glyph_texture_cache::glyph_texture_cache(int width, int height, glyph_provider* provider)
    : texture_cache(width, height, 1), m_provider(provider)
{
}

texture_cache::key glyph_texture_cache::make_key(unsigned short code, void* entity, int size,
                                                 const filter_info& filter) const
{
    // The entity's whole 8-byte address and the whole size (up to 16 bits) enter the key: sizes
    // that differ only above their low byte must not share a region.
    key k{};
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(entity);
    k.words[0] = static_cast<std::uint32_t>(address);
    k.words[1] = static_cast<std::uint32_t>(address >> 32);
    k.words[2] = code | (static_cast<std::uint32_t>(size) & 0xffff) << 16;
    // Filter sizes are packed side by side: glow 2, blur_y 3 and blur_x 4 give 0x040302.
    k.words[3] = filter.glow | static_cast<std::uint32_t>(filter.blur_y) << 8 |
                 static_cast<std::uint32_t>(filter.blur_x) << 16;
    return k;
}

void glyph_texture_cache::get_glyph_region(unsigned short code, void* entity, int size, filter_info& filter,
                                           rect& out)
{
    // Keys hold the size in 16 bits, as glyphs do: a size outside them would share another size's
    // region (or its refusal), so it is taken as the nearest size that fits.
    size = size < 0 ? 0 : (size > 0xFFFF ? 0xFFFF : size);
    const key k = make_key(code, entity, size, filter);
    region* r = nullptr;
    // Tried in order: the region already held, a free one, a used one taken over, and a free one
    // after reset. out is written only when one of these succeeds, so the caller must give it a
    // usable value beforehand.
    if (!m_used_regions.get(k, &r))
    {
        bool refused = false;
        if (m_refused.get(k, &refused))
        {
            return;
        }
        if (!add_glyph_region(code, entity, size, filter, false))
        {
            // A false result has two meanings. A refusal recorded in m_refused is final for this
            // key, and making space would not help; without one, taking over a used region is
            // worth trying.
            if (m_refused.get(k, &refused))
            {
                return;
            }
            if (s_render_handler != nullptr)
            {
                // Queued draws may still refer to a region about to be overwritten, so they are
                // sent out first.
                s_render_handler->flush();
            }
            if (!add_glyph_region(code, entity, size, filter, true))
            {
                reset();
                add_glyph_region(code, entity, size, filter, false);
            }
        }
        if (!m_used_regions.get(k, &r))
        {
            return;
        }
    }
    // Region sizes count 16-texel cells, while positions are in texels: a width of 2 spans 32
    // texels.
    out.m_x_min = static_cast<float>(get_region_x(r));
    out.m_x_max = out.m_x_min + 16.0f * r->width;
    out.m_y_min = static_cast<float>(get_region_y(r));
    out.m_y_max = out.m_y_min + 16.0f * r->height;
}

void glyph_texture_cache::forget_faces()
{
    reset();
    // Refusals are keyed by face address as well; if kept, they could block a new face at a reused
    // address.
    m_refused.clear();
}

int glyph_texture_cache::render(face_entity* face, unsigned short code, int size)
{
    FT_Set_Pixel_Sizes(face->m_face, 0, m_provider->scaled_size(size));
    return FT_Load_Char(face->m_face, code, FT_LOAD_RENDER);
}

bool glyph_texture_cache::add_glyph_region(unsigned short code, void* entity, int size, filter_info& filter,
                                           bool reuse)
{
    if (m_texture == nullptr || m_grid.size() == 0)
    {
        return false;
    }
    const int tex_width = m_texture->get_width();
    const int tex_height = m_texture->get_height();
    if (m_locked_pixels == nullptr)
    {
        m_locked_pixels = m_texture->lock();
        if (m_locked_pixels == nullptr)
        {
            return false;
        }
        if (m_used_regions.size() == 0)
        {
            std::memset(m_locked_pixels, 0, static_cast<std::size_t>(tex_width) * tex_height);
        }
    }
    const key k = make_key(code, entity, size, filter);
    face_entity* face = static_cast<face_entity*>(entity);
    if (face == nullptr || render(face, code, size) != 0)
    {
        log_error("glyph_texture_cache: glyph %u at size %d cannot be rendered; it is not drawn\n", code,
                  size);
        m_refused.set(k, true);
        return false;
    }
    FT_Bitmap* bitmap = &face->m_face->glyph->bitmap;
    FT_Bitmap converted;
    // Makes converted a valid empty bitmap, so FT_Bitmap_Done at the end works whether or not a
    // conversion took place.
    FT_Bitmap_New(&converted);
    if (bitmap->pixel_mode == FT_PIXEL_MODE_MONO)
    {
        FT_Bitmap_Convert(m_provider->m_library, bitmap, &converted, 1);
        const int pitch = converted.pitch < 0 ? -converted.pitch : converted.pitch;
        for (int i = 0; i < pitch * static_cast<int>(converted.rows); ++i)
        {
            // Converted mono pixels are 0 or 1. This maps 1 to 255 and keeps 0 as 256 % 256 = 0,
            // the full alpha range of a gray bitmap.
            converted.buffer[i] = static_cast<unsigned char>((256 - converted.buffer[i]) % 256);
        }
        bitmap = &converted;
    }
    bool placed = false;
    const int pitch = bitmap->pitch;
    if (pitch < 0)
    {
        log_error("glyph_texture_cache: glyph %u has a bottom-up bitmap; it is not drawn\n", code);
        m_refused.set(k, true);
    }
    else
    {
        const int rows = static_cast<int>(bitmap->rows);
        const int g = static_cast<std::uint8_t>(static_cast<unsigned>(filter.glow * m_provider->m_scale));
        const int bx = static_cast<std::uint8_t>(static_cast<unsigned>(filter.blur_x * m_provider->m_scale));
        const int by = static_cast<std::uint8_t>(static_cast<unsigned>(filter.blur_y * m_provider->m_scale));
        // One empty texel on each side, to which a filter adds its reach plus one: pitch 10 with g
        // = 2 gives 10 + 2 + 6 = 18 before rounding. Glow takes precedence when blur is set too.
        int w = pitch + 2;
        int h = rows + 2;
        if (g > 0)
        {
            w += 2 * (g + 1);
            h += 2 * (g + 1);
        }
        else if (bx != 0 || by != 0)
        {
            w += 2 * (bx + 1);
            h += 2 * (by + 1);
        }
        get_region_size_requirement(w, h);
        if (w > tex_width || h > tex_height)
        {
            log_error(
                "glyph_texture_cache: glyph %u at size %d needs %d x %d texels, more than the texture; it "
                "is not drawn\n",
                code, size, w, h);
            m_refused.set(k, true);
        }
        else if (region* r = reuse ? find_used_region(w, h) : find_available_region(w, h))
        {
            r->timestamp = m_clock++;
            m_used_regions.add(k, r);
            const int x = get_region_x(r);
            const int y = get_region_y(r);
            // A region taken over still holds its earlier glyph. Clearing the rounded area also
            // leaves the border empty around the new image.
            for (int row = 0; row < h; ++row)
            {
                std::memset(m_locked_pixels + static_cast<std::size_t>(y + row) * tex_width + x, 0,
                            static_cast<std::size_t>(w));
            }
            const unsigned char* image = bitmap->buffer;
            int image_width = static_cast<int>(bitmap->width);
            int image_rows = rows;
            int stride = pitch;
            if (g > 0)
            {
                m_scratch.resize(w * h);
                std::memset(m_scratch.data(), 0, static_cast<std::size_t>(w) * h);
                // Stamps the glyph once per offset, shifted by g so that indices start at 0. With
                // g = 2 and width 10 the last column is 9 + 3 + 2 = 14, inside a w of at least 18.
                for (int dy = -g; dy <= g + 1; ++dy)
                {
                    for (int dx = -g; dx <= g + 1; ++dx)
                    {
                        // With g = 2 the centre gets 255 and offset (1, 0) gets 63.75 × 3 = 191;
                        // the far corners come out negative and are clamped to 0.
                        int weight = static_cast<int>(
                            (255.0f / (2 * g)) * static_cast<float>(2 * g - std::abs(dx) - std::abs(dy)));
                        weight = weight < 0 ? 0 : (weight > 255 ? 255 : weight);
                        // Two square roots lift the weaker weights, so the glow fades slowly: 191
                        // goes to 220, then 236, a factor of about 0.93.
                        const float factor = sqrt_table.values[sqrt_table.values[weight]] / 255.0f;
                        for (int rr = 0; rr < rows; ++rr)
                        {
                            for (int c = 0; c < static_cast<int>(bitmap->width); ++c)
                            {
                                int v = static_cast<int>(factor * bitmap->buffer[rr * pitch + c]);
                                v = v > 255 ? 255 : v;
                                unsigned char& cell = m_scratch[(rr + dy + g) * w + (c + dx + g)];
                                // Keeps the strongest stamp instead of a sum, so overlapping
                                // stamps do not build up.
                                if (v > cell)
                                {
                                    cell = static_cast<unsigned char>(v);
                                }
                            }
                        }
                    }
                }
                image = m_scratch.data();
                // One less than the region, since the copy below starts one texel in; a full w
                // would run past its edge.
                image_width = w - 1;
                image_rows = h - 1;
                stride = w;
            }
            else if (bx != 0 || by != 0)
            {
                // Source and destination share one array, half each, sized before pointers into it
                // are taken because growing may move it. The glyph is placed bx and by in, so the
                // blur has room around it: with bx = 3 and pitch 10, w is at least 20 and the
                // glyph fills columns 3 to 12.
                const int half = (w + 2 * bx) * (h + 2 * by);
                m_scratch.resize(2 * half);
                std::memset(m_scratch.data(), 0, static_cast<std::size_t>(2) * half);
                filter_engine::raster src{bitmap->buffer, 0,     0, static_cast<int>(bitmap->width),
                                          rows,           pitch, 1, static_cast<std::size_t>(pitch) * rows};
                filter_engine::raster dst{m_scratch.data(),
                                          bx,
                                          by,
                                          static_cast<int>(bitmap->width),
                                          rows,
                                          w,
                                          1,
                                          static_cast<std::size_t>(half)};
                filter_engine::copy(src, dst);
                flashrt::filter blur{};
                blur.m_kind = flashrt::filter::BLUR;
                blur.m_blur_x = static_cast<float>(bx);
                blur.m_blur_y = static_cast<float>(by);
                blur.m_blur_passes = 1;
                filter_engine::params p{};
                p.m_filter = &blur;
                p.m_src = filter_engine::raster{
                    m_scratch.data(), 0, 0, w - 1, h - 1, w, 1, static_cast<std::size_t>(half)};
                p.m_dst = filter_engine::raster{m_scratch.data() + half,       0, 0, w - 1, h - 1, w, 1,
                                                static_cast<std::size_t>(half)};
                filter_engine::apply(p);
                image =
                    p.m_dst.m_data + p.m_dst.m_x + static_cast<std::size_t>(p.m_dst.m_y) * p.m_dst.m_pitch;
                image_width = p.m_dst.m_width;
                image_rows = p.m_dst.m_height;
                stride = p.m_dst.m_pitch;
            }
            // Starting at (x + 1, y + 1) keeps the border. Rows go one at a time because the
            // texture's row length differs from the image's stride.
            for (int row = 0; row < image_rows; ++row)
            {
                std::memcpy(m_locked_pixels + static_cast<std::size_t>(y + 1 + row) * tex_width + x + 1,
                            image + static_cast<std::size_t>(row) * stride,
                            static_cast<std::size_t>(image_width));
            }
            placed = true;
        }
    }
    // Done last, since bitmap may point at converted; refused glyphs pass through here too.
    FT_Bitmap_Done(m_provider->m_library, &converted);
    return placed;
}

} // namespace flashrt
