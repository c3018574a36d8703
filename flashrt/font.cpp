/*
 * Builds fonts from a movie's font tags and answers glyph, kerning and metric queries on them.
 * Each loader at the end reads the font id and passes the rest of the tag on; the info, alignment
 * and name tags look the font up by id, so its definition has to come first. The glyph count set
 * by read also decides how many codes and alignment zones later tags supply. Queries ask the
 * player context's bitmap provider, then its device provider, and get_glyph finally uses the
 * movie's own code and advance tables.
 */
#include "flashrt/font.h"

#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/movie_definition.h"
#include "flashrt/shape_character_def.h"
#include "flashrt/stream.h"

namespace flashrt
{

namespace
{

/// Bytes the stream may still read in the open tag.
std::int64_t bytes_left(stream* in)
{
    // Kept in 64 bits for comparison with count times record size; negative once the stream is
    // past the tag's end.
    return static_cast<std::int64_t>(in->get_tag_end_position()) - in->get_position();
}

player_context* context_of(const font* f)
{
    player* p = f->get_player();
    return p != nullptr ? p->get_context() : nullptr;
}

} // namespace

// Tag 10 carries no name, so such a font keeps this default until an info or name tag replaces it.
font::font(player* owner)
    : character_def(owner), m_name("Times New Roman"), m_owning_movie(nullptr), m_small_text(false),
      m_shift_jis(false), m_ansi(true), m_italic(false), m_bold(false), m_wide_codes(false), m_ascent(0.0f),
      m_descent(0.0f), m_leading(0.0f), m_csm_table_hint(0)
{
}

font::~font() = default;

void font::resize_glyphs(int count)
{
    m_glyph_shapes.resize(count);
}

void font::read_glyph_shapes(stream* in, int table_base, const array<std::uint32_t>& offsets, int shape_tag,
                             movie_definition_sub* m)
{
    const std::int64_t tag_end = in->get_tag_end_position();
    player* owner = m != nullptr ? m->get_player() : nullptr;
    for (int i = 0; i < offsets.size(); ++i)
    {
        // Offsets count from table_base, not from the start of the tag. The sum is taken in 64
        // bits because a 32-bit offset could overflow an int.
        const std::int64_t position = static_cast<std::int64_t>(table_base) + offsets[i];
        if (position >= tag_end)
        {
            log_error("font: glyph %d lies outside its tag (offset %u); it has no shape\n", i,
                      static_cast<unsigned>(offsets[i]));
            continue;
        }
        in->set_position(static_cast<int>(position));
        if (in->get_position() != position)
        {
            continue;
        }
        smart_ptr<shape_character_def> shape = new (swf::MEMHINT_DEFAULT) shape_character_def(owner);
        shape->read(in, shape_tag, false, m);
        // Stored by index, not appended, so that a skipped glyph does not shift the ones after it:
        // the code and advance tables use the same numbering.
        m_glyph_shapes[i] = shape;
    }
}

void font::read(stream* in, int tag_type, movie_definition_sub* m)
{
    if (tag_type != 10 && tag_type != 48 && tag_type != 75)
    {
        return;
    }
    m_owning_movie = m;
    if (tag_type == 10)
    {
        const int table_base = in->get_position();
        const std::uint32_t first = in->read_u16();
        // The first offset is also the table's size in bytes, as the shapes follow the table
        // directly. At two bytes an entry, half of it is the glyph count: 6 means three glyphs.
        int count = static_cast<int>(first >> 1);
        // Every offset takes two bytes of the tag: a count the tag cannot hold is cut to what it can.
        const std::int64_t room = bytes_left(in) / 2 + 1;
        // The 1 added to room stands for the first offset, already read: with 8 bytes left the tag
        // holds 4 + 1 = 5 offsets.
        if (count > room)
        {
            log_error("font: DefineFont claims %d glyphs, its tag holds at most %lld offsets\n", count,
                      static_cast<long long>(room));
            count = static_cast<int>(room);
        }
        array<std::uint32_t> offsets;
        if (count > 0)
        {
            offsets.push_back(first);
            for (int i = 1; i < count; ++i)
            {
                offsets.push_back(in->read_u16());
            }
        }
        // Sized even when no shapes are read, because a later info tag takes its number of codes
        // from here.
        resize_glyphs(count);
        if (m != nullptr && m->get_create_font_shapes() == 0 && count > 0)
        {
            read_glyph_shapes(in, table_base, offsets, 2, m);
        }
        return;
    }

    const bool has_layout = in->read_bool();
    m_shift_jis = in->read_bool();
    m_small_text = in->read_bool();
    m_ansi = in->read_bool();
    const bool wide_offsets = in->read_bool();
    m_wide_codes = in->read_bool();
    m_italic = in->read_bool();
    m_bold = in->read_bool();
    in->read_u8(); // language code
    in->read_string_with_length(&m_name);
    int glyph_count = in->read_u16();
    const int table_base = in->get_position();
    const int offset_bytes = wide_offsets ? 4 : 2;
    // The table has one entry more than there are glyphs, since the code table's own offset closes
    // it: 100 glyphs with wide offsets need 101 × 4 = 404 bytes. A larger claim leaves the font
    // with its name and flags but no glyphs.
    if (static_cast<std::int64_t>(glyph_count + 1) * offset_bytes > bytes_left(in))
    {
        log_error("font: '%s' claims %d glyphs, more than its tag holds\n", m_name.c_str(), glyph_count);
        glyph_count = 0;
        resize_glyphs(0);
        return;
    }
    array<std::uint32_t> offsets;
    offsets.reserve(glyph_count);
    for (int i = 0; i < glyph_count; ++i)
    {
        offsets.push_back(wide_offsets ? in->read_u32() : in->read_u16());
    }
    const std::uint32_t code_table_offset = wide_offsets ? in->read_u32() : in->read_u16();
    const std::int64_t code_table_position = static_cast<std::int64_t>(table_base) + code_table_offset;
    resize_glyphs(glyph_count);

    if (m == nullptr || m->get_create_font_shapes() != 0)
    {
        if (code_table_position >= in->get_tag_end_position())
        {
            return;
        }
        in->set_position(static_cast<int>(code_table_position));
    }
    else
    {
        read_glyph_shapes(in, table_base, offsets, 22, m);
        // The codes follow the last shape without a gap. If reading the shapes ended elsewhere,
        // for instance because the last one was skipped, the font keeps its shapes but gets no
        // codes or layout.
        if (in->get_position() != code_table_position)
        {
            return;
        }
    }
    read_code_table(in);
    if (!has_layout)
    {
        return;
    }
    m_ascent = in->read_s16();
    m_descent = in->read_s16();
    m_leading = in->read_s16();
    // Advances take two bytes each. If they are cut off, the font has no advance table and
    // get_glyph uses its default advance.
    if (static_cast<std::int64_t>(glyph_count) * 2 > bytes_left(in))
    {
        log_error("font: '%s' advance table is cut off\n", m_name.c_str());
        return;
    }
    m_advance_table.resize(glyph_count);
    for (int i = 0; i < glyph_count; ++i)
    {
        m_advance_table[i] = in->read_s16();
    }
    // The bounds are not kept, but have to be parsed because their length varies and the kerning
    // data comes after them.
    for (int i = 0; i < glyph_count && !in->is_at_end(); ++i)
    {
        rect bounds;
        bounds.read(in);
    }
    const int kerning_count = in->read_u16();
    // Two codes plus a 16-bit adjustment: 2 + 2 + 2 bytes with wide codes, 1 + 1 + 2 without.
    const int record_bytes = m_wide_codes ? 6 : 4;
    if (static_cast<std::int64_t>(kerning_count) * record_bytes > bytes_left(in))
    {
        log_error("font: '%s' claims %d kerning pairs, more than its tag holds\n", m_name.c_str(),
                  kerning_count);
        return;
    }
    for (int i = 0; i < kerning_count; ++i)
    {
        kerning_pair pair{};
        pair.first = m_wide_codes ? in->read_u16() : in->read_u8();
        pair.second = m_wide_codes ? in->read_u16() : in->read_u8();
        const float adjustment = in->read_s16();
        m_kerning_pairs.set(pair, adjustment);
    }
}

void font::read_code_table(stream* in)
{
    // The table carries no count of its own, so the glyph array must have been sized before. For
    // an info tag that size comes from the font definition read earlier.
    const int count = m_glyph_shapes.size();
    const int code_bytes = m_wide_codes ? 2 : 1;
    if (static_cast<std::int64_t>(count) * code_bytes > bytes_left(in))
    {
        log_error("font: '%s' code table is cut off (%d codes)\n", m_name.c_str(), count);
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        if (m_wide_codes)
        {
            m_code_table.set(in->read_u16(), static_cast<std::int16_t>(i));
        }
        else
        {
            m_code_table.add(in->read_u8(), static_cast<std::int16_t>(i));
        }
    }
}

void font::read_font_info(stream* in, int tag_type)
{
    in->read_string_with_length(&m_name);
    // The low bit, wide codes, has to be set before read_code_table chooses between one and two
    // bytes a code.
    const int flags = in->read_u8();
    m_small_text = (flags & 0x20) != 0;
    m_shift_jis = (flags & 0x10) != 0;
    m_ansi = (flags & 0x08) != 0;
    m_italic = (flags & 0x04) != 0;
    m_bold = (flags & 0x02) != 0;
    m_wide_codes = (flags & 0x01) != 0;
    // Tag 13 has no language byte; reading one there would shift all codes by a byte.
    if (tag_type == 62)
    {
        in->read_u8(); // language code
    }
    read_code_table(in);
}

void font::read_font_alignzones(stream* in, int)
{
    m_csm_table_hint = static_cast<std::uint8_t>(in->read_uint(2));
    in->read_uint(6);
    const int count = m_glyph_shapes.size();
    m_zone_table.resize(count);
    for (int i = 0; i < count; ++i)
    {
        zone_record& zone = m_zone_table[i];
        // Emptied first, so that a second tag for the same font replaces the zones instead of
        // appending to them.
        zone.m_zone_data.resize(0);
        if (bytes_left(in) < 2)
        {
            log_error("font: '%s' alignment zones stop at glyph %d of %d\n", m_name.c_str(), i, count);
            break;
        }
        const int zones = in->read_u8();
        // Each zone is two 16-bit floats, and a mask byte follows the last: 2 zones need 2 × 4 + 1
        // = 9 bytes.
        if (static_cast<std::int64_t>(zones) * 4 + 1 > bytes_left(in))
        {
            log_error("font: '%s' alignment zones stop at glyph %d of %d\n", m_name.c_str(), i, count);
            break;
        }
        for (int z = 0; z < zones; ++z)
        {
            zone.m_zone_data.push_back(in->read_float16());
            zone.m_zone_data.push_back(in->read_float16());
        }
        const int mask = in->read_u8();
        zone.m_zone_mask_x = (mask & 1) != 0;
        zone.m_zone_mask_y = (mask & 2) != 0;
    }
}

bool font::get_glyph(glyph* g, unsigned short code, int size) const
{
    g->m_advance = 512.0f;
    g->m_glyph_index = -1;
    // With alignment zones present, provider and default advances are multiplied by 20, so 600
    // becomes 12000. Values from the font's own advance table are returned unscaled.
    const float zone_scale = m_zone_table.size() > 0 ? 20.0f : 1.0f;
    if (player_context* context = context_of(this))
    {
        if (bitmap_glyph_provider* bitmaps = context->m_bitmap_glyph_provider)
        {
            g->m_kind = 0;
            bitmap_font_entity* entity = bitmaps->get_font_entity(m_name, m_bold, m_italic);
            g->m_fontentity = entity;
            if (entity != nullptr)
            {
                g->m_bitmap = entity->get_char_image(code, size, &g->m_bounds, &g->m_advance);
                if (g->m_bitmap != nullptr)
                {
                    g->m_advance *= zone_scale;
                    return true;
                }
            }
        }
        if (glyph_provider* device = context->m_glyph_provider)
        {
            g->m_kind = 0;
            g->m_bitmap =
                device->get_char_image(code, m_name, m_bold, m_italic, size, &g->m_bounds, &g->m_advance);
            g->m_fontentity = device->get_face_entity(m_name, m_bold, m_italic);
            if (g->m_bitmap != nullptr)
            {
                g->m_advance *= zone_scale;
                return true;
            }
        }
    }
    std::int16_t index = -1;
    if (!m_code_table.get(code, &index))
    {
        return false;
    }
    g->m_glyph_index = index;
    // Fonts without layout data have an empty advance table and take the default below.
    if (index >= 0 && index < m_advance_table.size())
    {
        g->m_advance = m_advance_table[index];
        return true;
    }
    g->m_advance = 512.0f * zone_scale;
    return true;
}

shape_character_def* font::get_glyph_by_index(int index) const
{
    if (index < 0 || index >= m_glyph_shapes.size())
    {
        return nullptr;
    }
    return m_glyph_shapes[index].get_ptr();
}

float font::get_kerning_adjustment(int first, int second) const
{
    kerning_pair pair{};
    // The pair is ordered, so swapping the two codes asks for a different entry. Codes are cut to
    // the 16 bits the table stores.
    pair.first = static_cast<std::uint16_t>(first);
    pair.second = static_cast<std::uint16_t>(second);
    float adjustment = 0.0f;
    return m_kerning_pairs.get(pair, &adjustment) ? adjustment : 0.0f;
}

float font::get_units_per_em() const
{
    if (player_context* context = context_of(this))
    {
        if (context->m_bitmap_glyph_provider != nullptr &&
            context->m_bitmap_glyph_provider->get_font_entity(m_name, m_bold, m_italic) != nullptr)
        {
            return 1024.0f;
        }
        if (context->m_glyph_provider != nullptr)
        {
            if (face_entity* face = context->m_glyph_provider->get_face_entity(m_name, m_bold, m_italic))
            {
                return face->get_units_per_em();
            }
        }
    }
    // A nonzero fallback, so that dividing by the em stays defined when no provider has the font.
    return 1.0f;
}

float font::get_height() const
{
    if (player_context* context = context_of(this))
    {
        if (context->m_bitmap_glyph_provider != nullptr)
        {
            if (bitmap_font_entity* entity =
                    context->m_bitmap_glyph_provider->get_font_entity(m_name, m_bold, m_italic))
            {
                return entity->m_height * 20.0f;
            }
        }
        if (context->m_glyph_provider != nullptr)
        {
            if (face_entity* face = context->m_glyph_provider->get_face_entity(m_name, m_bold, m_italic))
            {
                return face->get_height();
            }
        }
    }
    return 0.0f;
}

void font::copy_from(font* other)
{
    if (other == nullptr || other == this)
    {
        return;
    }
    // Glyph shapes, code table, advances, kerning and zones are not copied; this font keeps its
    // own.
    m_name = other->m_name;
    m_small_text = other->m_small_text;
    m_shift_jis = other->m_shift_jis;
    m_ansi = other->m_ansi;
    m_italic = other->m_italic;
    m_bold = other->m_bold;
    m_wide_codes = other->m_wide_codes;
    m_ascent = other->m_ascent;
    m_descent = other->m_descent;
    m_leading = other->m_leading;
    m_csm_table_hint = other->m_csm_table_hint;
}

void define_font_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    const int id = in->read_u16();
    // The local reference ends with this function, so the font lives on only through what add_font
    // keeps. A font whose tag was cut short is registered too, and later tags can still find it.
    smart_ptr<font> f = new (swf::MEMHINT_DEFAULT) font(m->get_player());
    f->read(in, tag_type, m);
    m->add_font(id, f.get_ptr());
}

void define_font_info_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    const int id = in->read_u16();
    font* f = m->get_font(id);
    if (f == nullptr)
    {
        log_error("define_font_info_loader: can't find font w/ id %d\n", id);
        return;
    }
    f->read_font_info(in, tag_type);
}

void define_font_alignzones(stream* in, int tag_type, movie_definition_sub* m)
{
    const int id = in->read_u16();
    font* f = m->get_font(id);
    if (f == nullptr)
    {
        log_error("define_font_alignzones: can't find font w/ id %d\n", id);
        return;
    }
    f->read_font_alignzones(in, tag_type);
}

void define_font_name_loader(stream* in, int, movie_definition_sub* m)
{
    const int id = in->read_u16();
    rt_string name;
    in->read_string(&name);
    rt_string copyright;
    in->read_string(&copyright);
    if (font* f = m->get_font(id))
    {
        // The style flags are cleared along with the new name, so the providers are then asked for
        // exactly that name in its plain style.
        f->m_name = name;
        f->m_bold = false;
        f->m_italic = false;
    }
}

} // namespace flashrt
