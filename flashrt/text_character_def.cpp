/*
 * Parses static text tags into runs of glyphs that share one style, and draws such runs for any
 * character instance. The loader creates a definition, lets it read its records from the stream
 * and registers it with the movie under its id. Drawing walks the records with a pen position that
 * carries over from glyph to glyph and from record to record, and draws each glyph as a textured
 * quad, a vector shape or a placeholder box. Fonts and texture quads are looked up on first use
 * and kept in the records, so drawing modifies the record array it is given.
 */
#include "flashrt/text_character_def.h"

#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/character.h"
#include "flashrt/fill_style.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_math.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/movie_definition.h"
#include "flashrt/point.h"
#include "flashrt/shape_character_def.h"
#include "flashrt/stream.h"

#include <cstdint>

namespace flashrt
{

text_character_def::text_character_def(player* owner, movie_definition_sub* root_def)
    : character_def(owner), m_root_def(root_def), m_use_flash_type(false), m_grid_fit(0), m_thickness(0.0f),
      m_sharpness(0.0f)
{
}

// Style records and glyph records alternate: `last_was_style` alone decides how the next non-zero
// byte is understood, as style flags or as a glyph count. Reading stops at a zero byte in either
// state, or at a glyph count that does not fit in the tag.
void text_character_def::read(stream* in, int tag_type, movie_definition_sub*)
{
    m_rect.read(in);
    m_matrix.read(in);
    // Both bit widths are given once and apply to every glyph record of the tag.
    const int glyph_bits = in->read_u8();
    const int advance_bits = in->read_u8();

    // Lives outside the loop because font, colour and height stay in force until a later style
    // record replaces them.
    text_glyph_record style;
    bool last_was_style = false;
    for (;;)
    {
        const int first = in->read_u8();
        if (first == 0)
        {
            break;
        }
        if (!last_was_style)
        {
            const bool has_font = (first & 0x08) != 0;
            const bool has_color = (first & 0x04) != 0;
            const bool has_y = (first & 0x02) != 0;
            const bool has_x = (first & 0x01) != 0;
            if (has_font)
            {
                style.m_font_id = in->read_u16();
            }
            if (has_color)
            {
                // Tag type 11 stores colours without alpha; other types carry four components.
                if (tag_type == 11)
                {
                    style.m_color.read_rgb(in);
                }
                else
                {
                    style.m_color.read_rgba(in);
                }
            }
            // Unlike font and colour, offsets do not carry over. A record without one clears the
            // flag, and drawing then continues from where the pen stands.
            style.m_has_x_offset = has_x;
            style.m_x_offset = has_x ? static_cast<float>(in->read_s16()) : 0.0f;
            style.m_has_y_offset = has_y;
            style.m_y_offset = has_y ? static_cast<float>(in->read_s16()) : 0.0f;
            // The flag is tested a second time because the height follows the offsets in the
            // stream, while the font id precedes the colour. Merging the two tests would read the
            // fields out of order.
            if (has_font)
            {
                style.m_text_height = static_cast<float>(in->read_u16());
            }
            last_was_style = true;
            continue;
        }

        // A glyph record: the count byte leaves the stream on a byte boundary, so the bits left
        // are whole bytes. A count the tag cannot hold means a cut or corrupt tag.
        const std::int64_t bits_needed = static_cast<std::int64_t>(first) * (glyph_bits + advance_bits);
        const std::int64_t bits_left =
            (static_cast<std::int64_t>(in->get_tag_end_position()) - in->get_position()) * 8;
        // Checked before anything is stored, so a corrupt count adds no half-filled record, and
        // the records already read are kept. For example, 10 glyphs of 7 + 9 bits need 160 bits,
        // which a tag with 12 bytes (96 bits) left cannot hold.
        if (bits_needed > bits_left)
        {
            log_error("define_text: %d glyphs need %lld bits but the tag has %lld left\n", first,
                      static_cast<long long>(bits_needed), static_cast<long long>(bits_left));
            break;
        }
        // Pushes a copy and fills the glyphs into that copy, so `style` itself never gains glyphs
        // and can serve the next record.
        m_text_glyph_records.push_back(style);
        text_glyph_record& record = m_text_glyph_records.back();
        record.m_glyphs.resize(first);
        for (int i = 0; i < first; ++i)
        {
            glyph& g = record.m_glyphs[i];
            // The narrowing makes a 16-bit index of 65535 into -1, the value that drawing takes
            // for a missing glyph.
            g.m_glyph_index = static_cast<std::int16_t>(in->read_uint(glyph_bits));
            // Advances are signed, so a glyph may move the pen backwards.
            g.m_advance = static_cast<float>(in->read_sint(advance_bits));
        }
        last_was_style = false;
    }
}

void read_csm_textsetting(stream* in, bool* use_flash_type, int* grid_fit, float* thickness, float* sharpness)
{
    *use_flash_type = in->read_uint(2) != 0;
    *grid_fit = static_cast<int>(in->read_uint(3));
    // Completes the first byte (2 + 3 + 3 bits); the value is not used, but the two fixed-point
    // numbers start after it.
    in->read_uint(3);
    *thickness = in->read_fixed();
    *sharpness = in->read_fixed();
    in->read_u8();
}

void text_character_def::csm_textsetting(stream* in, int)
{
    read_csm_textsetting(in, &m_use_flash_type, &m_grid_fit, &m_thickness, &m_sharpness);
}

void text_character_def::display(character* inst)
{
    // Plain text has no offset, colour override, glow or blur. The records belong to the
    // definition, so fonts and quads found while drawing one instance are reused by the others.
    display_glyph_records(inst, m_text_glyph_records, m_root_def, point(0.0f, 0.0f), nullptr, 0, 0, 0);
}

namespace
{

/// `m` with its four linear terms multiplied by `s`; the translation is kept.
matrix scaled(const matrix& m, float s)
{
    matrix out = m;
    out.m_[0][0] = infinite_to_zero(m.m_[0][0] * s);
    out.m_[0][1] = infinite_to_zero(m.m_[0][1] * s);
    out.m_[1][0] = infinite_to_zero(m.m_[1][0] * s);
    out.m_[1][1] = infinite_to_zero(m.m_[1][1] * s);
    return out;
}

/// `m` translated by (x, y) in its own coordinates.
matrix translated(const matrix& m, float x, float y)
{
    matrix out = m;
    // The shift goes through the linear terms: with a horizontal scale of 2, no skew and a
    // translation of 5, x = 10 gives 25.
    out.m_[0][2] = infinite_to_zero(m.m_[0][2] + m.m_[0][0] * x + m.m_[0][1] * y);
    out.m_[1][2] = infinite_to_zero(m.m_[1][2] + m.m_[1][0] * x + m.m_[1][1] * y);
    return out;
}

/// The box drawn for a glyph the font lacks, in font units of a 1024 em.
const float MISSING_GLYPH_BOX[10] = {32, 32, 480, 32, 480, -656, 32, -656, 32, 32};

/// The quad of a font glyph drawn from its texture: `d` in glyph units, `t` in texture fractions.
/// False when the glyph has no usable region (nothing is drawn). A quad computed from a cache is
/// remembered in the glyph until the cache gives regions up or the filter changes.
bool glyph_quad(const glyph& g, glyph_quad_memo& memo, const font* f, glyph_texture_cache* device_cache,
                bitmap_glyph_texture_cache* bitmap_cache, unsigned char glow_size, unsigned char blur_x,
                unsigned char blur_y, float ps, rect* d, rect* t)
{
    const rect& b = g.m_bounds;
    float w = 0.0f;
    float h = 0.0f;
    // The caller must have checked that the glyph has a bitmap, as `bi` is used below without a
    // null test.
    bitmap_info* bi = g.m_bitmap.get_ptr();
    const texture_cache* cache = nullptr;
    std::uint32_t filter_key = 0;
    const bool in_device_cache = device_cache != nullptr && device_cache->m_texture.get_ptr() == bi;
    const bool in_bitmap_cache = bitmap_cache != nullptr && bitmap_cache->m_texture.get_ptr() == bi;
    // A glyph with its own image (a provider without a cache, or a cache since replaced) is drawn
    // as without any cache: a cache asked for it would take its font entity for one of its own.
    if (!in_device_cache && !in_bitmap_cache)
    {
        *d = rect(-b.m_x_min, b.m_x_max - b.m_x_min, -b.m_y_min, b.m_y_max - b.m_y_min);
        *t = rect(0.0f, b.m_x_max, 0.0f, b.m_y_max);
        w = static_cast<float>(bi->get_width());
        h = static_cast<float>(bi->get_height());
    }
    else
    {
        cache = in_device_cache ? static_cast<const texture_cache*>(device_cache) : bitmap_cache;
        // Packs the filter into one comparable number: glow in the low byte, blur x and blur y in
        // the next two. Glow 3 with blur 4 and 5 gives 0x01050403. The bitmap cache is looked up
        // without a filter, so its key is constant.
        filter_key = in_device_cache ? (1u << 24) | glow_size | (blur_x << 8) | (blur_y << 16) : (1u << 24);
        if (cache != nullptr && memo.m_cache == cache && memo.m_generation == cache->get_generation() &&
            memo.m_filter == filter_key && cache->m_texture.get_ptr() == bi)
        {
            *d = memo.m_coords;
            *t = memo.m_uv;
            return true;
        }
        *d = rect(-b.m_x_min, b.m_x_max - b.m_x_min, -b.m_y_min, b.m_y_max - b.m_y_min);
        rect r;
        if (in_device_cache)
        {
            // The unfiltered cell is looked up even when a filter is on, because its width and
            // height give the scale for the quad.
            glyph_texture_cache::filter_info plain = {0, 0, 0};
            device_cache->get_glyph_region(g.m_code, g.m_fontentity, g.m_size, plain, r);
        }
        else if (bitmap_cache != nullptr)
        {
            bitmap_cache->get_glyph_region(g.m_code, g.m_fontentity, g.m_size, r);
        }
        w = r.m_x_max - r.m_x_min;
        h = r.m_y_max - r.m_y_min;
        // A glyph that no cache could place has no cell to draw from.
        if (w <= 0.0f || h <= 0.0f)
        {
            // Returning here leaves the memo untouched, so the lookup is tried again at the next
            // draw.
            return false;
        }
        const float pad_glow = glow_size * 2.0f * ps;
        const float pad_x = blur_x * 2.0f * ps;
        const float pad_y = blur_y * 2.0f * ps;
        // Blur takes precedence: when either blur is set, the glow image is not requested.
        if (in_device_cache && (blur_x != 0 || blur_y != 0))
        {
            glyph_texture_cache::filter_info blur = {0, blur_x, blur_y};
            rect fr(0.0f, 0.0f, 0.0f, 0.0f);
            device_cache->get_glyph_region(g.m_code, g.m_fontentity, g.m_size, blur, fr);
            if (fr.m_x_max <= fr.m_x_min || fr.m_y_max <= fr.m_y_min)
            {
                return false; // no filtered image: the plain cell widened by the pad is not it
            }
            *t = rect(fr.m_x_min, fr.m_x_min + w * b.m_x_max + pad_x, fr.m_y_min,
                      fr.m_y_min + h * b.m_y_max + pad_y);
            // `d` is still in fractions of the cell here, so the pad is divided by the cell width.
            // With w = 32, a used width of 0.5 and a pad of 8, `t` covers 16 + 8 = 24 texels and
            // `d` grows by 0.25, which is again 8 texels once scaled.
            d->m_x_max += pad_x / w;
            d->m_y_max += pad_y / h;
        }
        else if (in_device_cache && glow_size != 0)
        {
            glyph_texture_cache::filter_info glow = {glow_size, 0, 0};
            rect fr(0.0f, 0.0f, 0.0f, 0.0f);
            device_cache->get_glyph_region(g.m_code, g.m_fontentity, g.m_size, glow, fr);
            if (fr.m_x_max <= fr.m_x_min || fr.m_y_max <= fr.m_y_min)
            {
                return false; // no filtered image: the plain cell widened by the pad is not it
            }
            *t = rect(fr.m_x_min, fr.m_x_min + w * b.m_x_max + pad_glow, fr.m_y_min,
                      fr.m_y_min + h * b.m_y_max + pad_glow);
            d->m_x_max += pad_glow / w;
            d->m_y_max += pad_glow / h;
        }
        else
        {
            *t = rect(r.m_x_min, r.m_x_min + w * b.m_x_max, r.m_y_min, r.m_y_min + h * b.m_y_max);
        }
        const float tw = static_cast<float>(bi->get_width());
        const float th = static_cast<float>(bi->get_height());
        if (tw <= 0.0f || th <= 0.0f)
        {
            return false;
        }
        // Turns texels into texture fractions; 24 texels of a 256 wide texture become 0.09375.
        t->m_x_min /= tw;
        t->m_x_max /= tw;
        t->m_y_min /= th;
        t->m_y_max /= th;
    }
    // A size of 0 (a glyph no layout sized) is drawn as size 1 rather than divided by.
    const float size = g.m_size > 0 ? static_cast<float>(g.m_size) : 1.0f;
    // Must stay the inverse of the 0.05 that display_glyph_records applies to fonts with a zone
    // table; the two cancel out.
    const float zones = f != nullptr && f->m_zone_table.size() > 0 ? 20.0f : 1.0f;
    // Converts cell fractions to units of a 1024 em. At size 32 with a 32 texel cell the factor is
    // 1024, so an edge at 0.5 lands at 512.
    const float sx = 1024.0f / size * w * zones;
    const float sy = 1024.0f / size * h * zones;
    d->m_x_min *= sx;
    d->m_x_max *= sx;
    d->m_y_min *= sy;
    d->m_y_max *= sy;
    if (cache != nullptr)
    {
        // The lookups above may have given regions up: the generation read now is the one the
        // quad belongs to.
        memo.m_cache = cache;
        memo.m_generation = cache->get_generation();
        memo.m_filter = filter_key;
        memo.m_coords = *d;
        memo.m_uv = *t;
    }
    return true;
}

} // namespace

// `records` is written to: missing fonts are resolved and the quad memos are filled. Without a
// render handler or an instance nothing is drawn.
void display_glyph_records(character* inst, array<text_glyph_record>& records, movie_definition_sub* root_def,
                           const point& offset, const rgba* color_override, unsigned char glow_size,
                           unsigned char blur_x, unsigned char blur_y)
{
    render_handler* rh = s_render_handler;
    if (rh == nullptr || inst == nullptr)
    {
        return;
    }
    player* owner = inst->get_player();
    player_context* context = owner != nullptr ? owner->get_context() : nullptr;
    // These defaults remain when the player has no context or providers: scale 1 and no caches, so
    // glyph_quad takes a glyph's own image.
    float ps = 1.0f;
    glyph_texture_cache* device_cache = nullptr;
    bitmap_glyph_texture_cache* bitmap_cache = nullptr;
    if (context != nullptr && context->m_glyph_provider != nullptr)
    {
        ps = context->m_glyph_provider->m_scale;
        device_cache = context->m_glyph_provider->m_glyph_cache;
    }
    if (context != nullptr && context->m_bitmap_glyph_provider != nullptr)
    {
        bitmap_cache = context->m_bitmap_glyph_provider->m_texture_cache;
    }

    array<fill_style> fills;
    fills.resize(1);
    array<line_style> lines;
    lines.resize(1);

    const matrix base = translated(inst->get_world_matrix(), offset.m_x, offset.m_y);
    const cxform& cx = inst->get_world_cxform();
    const float pixel_scale = inst->get_pixel_scale();

    // The pen is in text coordinates, before the font scale `s`, and is declared outside the loop
    // so that a record without offsets continues the previous one.
    float x = 0.0f;
    float y = 0.0f;
    for (int r = 0; r < records.size(); ++r)
    {
        text_glyph_record& rec = records[r];
        if (rec.m_font == nullptr && rec.m_has_font)
        {
            if (root_def != nullptr)
            {
                rec.m_font = root_def->get_font(rec.m_font_id);
            }
            // A record whose font cannot be found is skipped whole: its offsets and advances do
            // not move the pen, and the lookup is repeated at the next draw.
            if (rec.m_font == nullptr)
            {
                log_error("error: text style with undefined font; font_id = %d\n", rec.m_font_id);
                continue;
            }
        }
        const font* f = rec.m_font.get_ptr();
        // Maps 1024 em units to text units; a height of 240 at provider scale 1 gives 0.234375.
        float s = rec.m_text_height / (1024.0f * ps);
        if (f != nullptr && f->m_zone_table.size() > 0)
        {
            s *= 0.05f;
        }
        if (rec.m_has_x_offset)
        {
            x = rec.m_x_offset;
        }
        if (rec.m_has_y_offset)
        {
            y = rec.m_y_offset;
        }
        fills[0].m_color = rec.m_color;
        const rgba color = cx.transform(color_override != nullptr ? *color_override : rec.m_color);
        // Scaling leaves the translation alone: the record's linear terms are computed once and
        // each glyph only moves the origin.
        matrix m = scaled(base, s);
        // `m_quads` runs parallel to `m_glyphs` and is indexed with the same `i` below, so the
        // sizes must match before the loop.
        if (rec.m_quads.size() != rec.m_glyphs.size())
        {
            rec.m_quads.resize(rec.m_glyphs.size());
        }

        for (int i = 0; i < rec.m_glyphs.size(); ++i)
        {
            const glyph& g = rec.m_glyphs[i];
            // Uses the terms of `base`, not the scaled ones in `m`, since the pen is not in glyph
            // units. With a base scale of 2 and s = 0.25, x = 100 moves the origin by 200, not 50.
            m.m_[0][2] = infinite_to_zero(base.m_[0][2] + base.m_[0][0] * x + base.m_[0][1] * y);
            m.m_[1][2] = infinite_to_zero(base.m_[1][2] + base.m_[1][0] * x + base.m_[1][1] * y);
            if (g.m_glyph_index == -1 && g.m_bitmap == nullptr)
            {
                rh->set_matrix(m);
                rh->line_style_color(color);
                rh->draw_line_strip(MISSING_GLYPH_BOX, 5);
            }
            else
            {
                if (rec.m_underline && s != 0.0f)
                {
                    // `m` multiplies by `s`, so dividing the advance by it makes the line exactly
                    // one advance long: 100 at s = 0.25 becomes 400 glyph units. Neighbouring
                    // segments therefore meet.
                    const float underline[4] = {0.0f, 60.0f, g.m_advance / s, 60.0f};
                    rh->set_matrix(m);
                    rh->line_style_color(color);
                    rh->draw_line_strip(underline, 2);
                }
                if (g.m_bitmap != nullptr)
                {
                    rect d;
                    rect t;
                    if (g.m_kind == 2)
                    {
                        // This kind uses its whole image and takes its bounds directly as glyph
                        // units, with the bottom edge at y = 0, bypassing glyph_quad and its memo.
                        t = rect(0.0f, 1.0f, 0.0f, 1.0f);
                        d = rect(0.0f, g.m_bounds.m_x_max, -g.m_bounds.m_y_max, 0.0f);
                        rh->draw_bitmap(m, g.m_bitmap.get_ptr(), d, t, color);
                    }
                    else if (g.m_bounds.m_x_max > 0.0f && g.m_bounds.m_y_max > 0.0f &&
                             glyph_quad(g, rec.m_quads[i], f, device_cache, bitmap_cache, glow_size, blur_x,
                                        blur_y, ps, &d, &t))
                    {
                        rh->draw_bitmap(m, g.m_bitmap.get_ptr(), d, t, color);
                    }
                }
                else if (g.m_glyph_index >= 0 && f != nullptr)
                {
                    shape_character_def* shape = f->get_glyph_by_index(g.m_glyph_index);
                    if (shape != nullptr)
                    {
                        shape->display(m, cx, pixel_scale, fills, lines);
                    }
                }
            }
            // Runs for every glyph of the record, including those for which nothing was drawn, so
            // blank or unavailable glyphs still take up their space.
            x += g.m_advance;
        }
    }
}

// The id precedes the body that `read` parses. The definition is registered even if `read` stopped
// early, with the records it had gathered by then.
void define_text_loader(stream* in, int tag_type, movie_definition_sub* movie)
{
    const int id = in->read_u16();
    smart_ptr<text_character_def> text =
        new (swf::MEMHINT_DEFAULT) text_character_def(movie->get_player(), movie);
    text->read(in, tag_type, movie);
    movie->add_character(id, text.get_ptr());
}

} // namespace flashrt
