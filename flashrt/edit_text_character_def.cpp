/*
 * Holds the shared, parsed form of an edit text field and makes the on-screen instances from it.
 * The loader reads a field's id, has the definition read the rest of the tag, and registers it
 * with the movie under that id. Reading stores just the font's id; the font itself is looked up
 * when an instance is first created and then kept for later instances. A second constructor builds
 * a definition from a pixel size, with no movie behind it.
 */
#include "flashrt/edit_text_character_def.h"

#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/font.h"
#include "flashrt/movie_definition.h"
#include "flashrt/stream.h"
#include "flashrt/text_character_def.h"

#include <cstring>

namespace flashrt
{

// These defaults survive `read` for each optional part whose flag is clear, so a tag without a
// font keeps id -1 and a height of 240 twips (12 pixels).
edit_text_character_def::edit_text_character_def(player* owner, movie_definition_sub* root_def)
    : character_def(owner), m_root_def(root_def), m_word_wrap(false), m_multiline(false), m_password(false),
      m_readonly(false), m_auto_size(false), m_no_select(false), m_border(false), m_html(false),
      m_use_outlines(false), m_font_id(-1), m_text_height(240.0f), m_color(0, 0, 0, 255), m_max_length(0),
      m_alignment(ALIGN_LEFT), m_left_margin(0.0f), m_right_margin(0.0f), m_indent(0.0f), m_leading(0.0f),
      m_use_flash_type(false), m_grid_fit(0), m_thickness(0.0f), m_sharpness(0.0f)
{
}

edit_text_character_def::edit_text_character_def(player* owner, int width, int height)
    : edit_text_character_def(owner, nullptr)
{
    // Pixels become twips at 20 to one: a width of 100 gives a right edge of 2000.
    m_rect = rect(0.0f, static_cast<float>(width) * 20.0f, 0.0f, static_cast<float>(height) * 20.0f);
    // Having a font already makes `create_character_instance` skip its lookup, which would have no
    // movie to ask here.
    m_font = new (swf::MEMHINT_DEFAULT) font(owner);
}

edit_text_character_def::~edit_text_character_def() = default;

character* edit_text_character_def::create_character_instance(character* parent, int id)
{
    // A failed lookup leaves `m_font` null, so creation still goes on, and the next instance tries
    // and logs again.
    if (m_font == nullptr && m_root_def != nullptr)
    {
        // Only the font id names the font: a field that gives just a font class has none.
        m_font = m_root_def->get_font(m_font_id);
        if (m_font == nullptr)
        {
            log_error("error: text style with undefined font; font_id = %d\n", m_font_id);
        }
    }
    player* owner = get_player();
    if (owner != nullptr)
    {
        return owner->create_edit_text_character(this, parent, id);
    }
    return new (swf::MEMHINT_DEFAULT) edit_text_character(nullptr, parent, this, id);
}

void edit_text_character_def::read(stream* in, int, movie_definition_sub*)
{
    m_rect.read(in);
    // The rectangle is bit-packed, so the flags start at the next byte boundary. The sixteen flags
    // fill two whole bytes, which leaves the reads after them aligned.
    in->align();
    const bool has_text = in->read_bool();
    m_word_wrap = in->read_bool();
    m_multiline = in->read_bool();
    m_password = in->read_bool();
    m_readonly = in->read_bool();
    const bool has_color = in->read_bool();
    const bool has_max_length = in->read_bool();
    const bool has_font = in->read_bool();
    const bool has_font_class = in->read_bool();
    m_auto_size = in->read_bool();
    const bool has_layout = in->read_bool();
    m_no_select = in->read_bool();
    m_border = in->read_bool();
    // The bit must be consumed though its value is dropped, or the two flags after it would shift
    // by one.
    in->read_bool(); // was static
    m_html = in->read_bool();
    m_use_outlines = in->read_bool();

    // A tag that names its font by class carries the class string after the (absent) id and the
    // height after both. The class does not choose a font; it is read only so that every later
    // field is read from its own bytes.
    if (has_font)
    {
        m_font_id = in->read_u16();
    }
    if (has_font_class)
    {
        rt_string font_class;
        in->read_string(&font_class);
    }
    if (has_font || has_font_class)
    {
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
        // Margins are unsigned, while indent and leading may be negative: bytes FF FF mean 65535
        // in a margin but -1 in the leading.
        m_left_margin = static_cast<float>(in->read_u16());
        m_right_margin = static_cast<float>(in->read_u16());
        m_indent = static_cast<float>(in->read_s16());
        m_leading = static_cast<float>(in->read_s16());
    }
    // The variable name has no flag and is read every time, ahead of the optional text.
    in->read_string(&m_variable_name);
    if (has_text)
    {
        in->read_string(&m_default_text);
        // Runs whether or not `m_html` is set.
        removeHTML(m_default_text);
    }
}

void edit_text_character_def::csm_textsetting(stream* in, int)
{
    read_csm_textsetting(in, &m_use_flash_type, &m_grid_fit, &m_thickness, &m_sharpness);
}

// Keeps just the innermost text before the first closing tag: "<p><b>Hi</b></p>" finds "</" at
// offset 8, walks back to offset 6 and leaves "Hi". Anything outside that span is dropped, and
// text without a "</" stays as it is.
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
    // Assigned last, because `open` and `close` point into the old buffer of `text`.
    text = result;
}

void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* movie)
{
    const int id = in->read_u16();
    smart_ptr<edit_text_character_def> def =
        new (swf::MEMHINT_DEFAULT) edit_text_character_def(movie->get_player(), movie);
    // Reading comes before registering, so the movie receives a filled definition.
    def->read(in, tag_type, movie);
    movie->add_character(id, def.get_ptr());
}

} // namespace flashrt
