#include "flashrt/text_character_def.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/movie_definition.h"
#include "flashrt/stream.h"

#include <cstdint>

namespace flashrt
{

text_character_def::text_character_def(player* owner, movie_definition_sub* root_def)
    : character_def(owner), m_root_def(root_def), m_use_flash_type(false), m_grid_fit(0), m_thickness(0.0f),
      m_sharpness(0.0f)
{
}

void text_character_def::read(stream* in, int tag_type, movie_definition_sub*)
{
    m_rect.read(in);
    m_matrix.read(in);
    const int glyph_bits = in->read_u8();
    const int advance_bits = in->read_u8();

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
                if (tag_type == 11)
                {
                    style.m_color.read_rgb(in);
                }
                else
                {
                    style.m_color.read_rgba(in);
                }
            }
            style.m_has_x_offset = has_x;
            style.m_x_offset = has_x ? static_cast<float>(in->read_s16()) : 0.0f;
            style.m_has_y_offset = has_y;
            style.m_y_offset = has_y ? static_cast<float>(in->read_s16()) : 0.0f;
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
        if (bits_needed > bits_left)
        {
            log_error("define_text: %d glyphs need %lld bits but the tag has %lld left\n", first,
                      static_cast<long long>(bits_needed), static_cast<long long>(bits_left));
            break;
        }
        m_text_glyph_records.push_back(style);
        text_glyph_record& record = m_text_glyph_records.back();
        record.m_glyphs.resize(first);
        for (int i = 0; i < first; ++i)
        {
            glyph& g = record.m_glyphs[i];
            g.m_glyph_index = static_cast<std::int16_t>(in->read_uint(glyph_bits));
            g.m_advance = static_cast<float>(in->read_sint(advance_bits));
        }
        last_was_style = false;
    }
}

void read_csm_textsetting(stream* in, bool* use_flash_type, int* grid_fit, float* thickness, float* sharpness)
{
    *use_flash_type = in->read_uint(2) != 0;
    *grid_fit = static_cast<int>(in->read_uint(3));
    in->read_uint(3);
    *thickness = in->read_fixed();
    *sharpness = in->read_fixed();
    in->read_u8();
}

void text_character_def::csm_textsetting(stream* in, int)
{
    read_csm_textsetting(in, &m_use_flash_type, &m_grid_fit, &m_thickness, &m_sharpness);
}

void define_text_loader(stream* in, int tag_type, movie_definition_sub* movie)
{
    const int id = in->read_u16();
    smart_ptr<text_character_def> text =
        new (swf::MEMHINT_DEFAULT) text_character_def(movie->get_player(), movie);
    text->read(in, tag_type, movie);
    movie->add_character(id, text.get_ptr());
}

} // namespace flashrt
