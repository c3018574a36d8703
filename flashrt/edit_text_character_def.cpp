#include "flashrt/edit_text_character_def.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/movie_definition.h"
#include "flashrt/stream.h"
#include "flashrt/text_character_def.h"

#include <cstring>

namespace flashrt
{

edit_text_character_def::edit_text_character_def(player* owner, movie_definition_sub* root_def)
    : character_def(owner), m_root_def(root_def), m_word_wrap(false), m_multiline(false), m_password(false),
      m_readonly(false), m_auto_size(false), m_no_select(false), m_border(false), m_html(false),
      m_use_outlines(false), m_font_id(-1), m_font(nullptr), m_text_height(240.0f), m_color(0, 0, 0, 255),
      m_max_length(0), m_alignment(ALIGN_LEFT), m_left_margin(0.0f), m_right_margin(0.0f), m_indent(0.0f),
      m_leading(0.0f), m_use_flash_type(false), m_grid_fit(0), m_thickness(0.0f), m_sharpness(0.0f)
{
}

void edit_text_character_def::read(stream* in, int, movie_definition_sub*)
{
    m_rect.read(in);
    in->align();
    const bool has_text = in->read_bool();
    m_word_wrap = in->read_bool();
    m_multiline = in->read_bool();
    m_password = in->read_bool();
    m_readonly = in->read_bool();
    const bool has_color = in->read_bool();
    const bool has_max_length = in->read_bool();
    const bool has_font = in->read_bool();
    in->read_bool(); // has font class: no class name is read
    m_auto_size = in->read_bool();
    const bool has_layout = in->read_bool();
    m_no_select = in->read_bool();
    m_border = in->read_bool();
    in->read_bool(); // was static
    m_html = in->read_bool();
    m_use_outlines = in->read_bool();

    if (has_font)
    {
        m_font_id = in->read_u16();
        m_text_height = static_cast<float>(in->read_u16());
    }
    if (has_color)
    {
        m_color.read_rgba(in);
    }
    if (has_max_length)
    {
        m_max_length = in->read_u16();
    }
    if (has_layout)
    {
        // Values 4 to 255 are kept as read; the layout treats any unknown value as left.
        m_alignment = static_cast<alignment>(in->read_u8());
        m_left_margin = static_cast<float>(in->read_u16());
        m_right_margin = static_cast<float>(in->read_u16());
        m_indent = static_cast<float>(in->read_s16());
        m_leading = static_cast<float>(in->read_s16());
    }
    in->read_string(&m_variable_name);
    if (has_text)
    {
        in->read_string(&m_default_text);
        removeHTML(m_default_text);
    }
}

void edit_text_character_def::csm_textsetting(stream* in, int)
{
    read_csm_textsetting(in, &m_use_flash_type, &m_grid_fit, &m_thickness, &m_sharpness);
}

void removeHTML(rt_string& text)
{
    const char* chars = text.c_str();
    const char* close = std::strstr(chars, "</");
    if (close == nullptr)
    {
        return;
    }
    const char* open = close;
    while (open > chars && open[-1] != '>')
    {
        --open;
    }
    if (open == chars)
    {
        return; // no '>' before the "</"
    }
    // The kept part is copied whole, however long.
    rt_string result;
    result.resize(static_cast<int>(close - open));
    std::memcpy(result.get_buffer(), open, static_cast<std::size_t>(close - open));
    result.invalidate_hashi();
    text = result;
}

void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* movie)
{
    const int id = in->read_u16();
    smart_ptr<edit_text_character_def> def =
        new (swf::MEMHINT_DEFAULT) edit_text_character_def(movie->get_player(), movie);
    def->read(in, tag_type, movie);
    movie->add_character(id, def.get_ptr());
}

} // namespace flashrt
