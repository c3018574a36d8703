/*
 * Turns the text and inline images of an edit field into positioned glyph records. format_text
 * clears the old records and the pen, then lays the text out as masked, HTML or plain text.
 * append_text adds a run of glyphs and wraps it at the right limit, and append_image adds one
 * picture as a record of its own. Runs join through m_pen_x and m_pen_y, while
 * m_line_start_record, m_break_record and m_break_glyph describe the line still open. A line must
 * be stored before align_line shifts it, and m_line_start_record may move on only after that.
 */
#include "flashrt/bitmap_character.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/html_reader.h"
#include "flashrt/render_handler.h"

#include <cmath>

namespace flashrt
{

namespace
{

/// Missing-glyph messages left in the life of the process.
int s_missing_glyph_messages = 10;

// Without a player, context or glyph provider the scale is 1, which leaves the factor in
// append_text unchanged.
float provider_scale(const player* owner)
{
    const player_context* context = owner != nullptr ? owner->get_context() : nullptr;
    return context != nullptr && context->m_glyph_provider != nullptr ? context->m_glyph_provider->m_scale
                                                                      : 1.0f;
}

/// A new record in the style of the last laid-out one (new-record defaults when there is none).
text_glyph_record style_of_last(const array<text_glyph_record>& records)
{
    // The fields are copied one by one so that the new record starts without the glyphs of the
    // last one.
    text_glyph_record style;
    if (records.size() > 0)
    {
        const text_glyph_record& last = records.back();
        style.m_font_id = last.m_font_id;
        style.m_font = last.m_font;
        style.m_color = last.m_color;
        style.m_underline = last.m_underline;
        style.m_x_offset = last.m_x_offset;
        style.m_y_offset = last.m_y_offset;
        style.m_text_height = last.m_text_height;
        style.m_has_x_offset = last.m_has_x_offset;
        style.m_has_y_offset = last.m_has_y_offset;
        style.m_has_font = last.m_has_font;
    }
    return style;
}

/// Moves the baseline of the current line down to `y` when `y` is lower: every record from the
/// last backwards that still sits on the old baseline.
void drop_line(array<text_glyph_record>& records, float y)
{
    if (records.size() == 0)
    {
        return;
    }
    const float old = records.back().m_y_offset;
    if (!(y > old))
    {
        return;
    }
    // The exact comparison of floats works because records of one line were given the same value.
    // With baselines 300, 600, 600 and y = 700 the walk stops at 300 and leaves 300, 700, 700.
    for (int i = records.size() - 1; i >= 0 && records[i].m_y_offset == old; --i)
    {
        records[i].m_y_offset = y;
    }
}

/// Names that could steer the host's texture loader outside its folder: absolute paths, drive
/// letters and parent steps.
bool unsafe_image_name(const rt_string& name)
{
    const char* n = name.c_str();
    // n[1] is read only when n[0] is not the terminator, so an empty name is not read past its
    // end.
    if (n[0] == '/' || n[0] == '\\' || (n[0] != 0 && n[1] == ':'))
    {
        return true;
    }
    // A name whose length differs from strlen holds a zero byte, and the loader would see just the
    // part before it. The test for ".." also refuses names such as "a..b".
    return std::strstr(n, "..") != nullptr || static_cast<int>(std::strlen(n)) != name.length();
}

/// Room for the glyphs of a new line: as many as the line before held (a first line: up to 64),
/// never more than the bytes left, so that a line grows without reallocating at every glyph.
void reserve_line(text_glyph_record& rec, int previous_line, std::ptrdiff_t bytes_left)
{
    // After a line of 20 glyphs with 100 bytes left this asks for 24 places, with 10 bytes left
    // for 10. An empty previous line counts as none and asks for 64 again. It is a hint: the array
    // still grows if more glyphs arrive.
    const std::ptrdiff_t wanted = previous_line > 0 ? previous_line + 4 : 64;
    const int n = static_cast<int>(wanted < bytes_left ? wanted : bytes_left);
    if (n > rec.m_glyphs.capacity())
    {
        rec.m_glyphs.reserve(n);
    }
}

/// Appends `rec` to `records`, moving its glyphs rather than copying them; `rec` is left without
/// glyphs.
void append_record(array<text_glyph_record>& records, text_glyph_record& rec)
{
    array<glyph> glyphs;
    // The glyphs are taken out first, so push_back copies a record with an empty list; the second
    // swap puts them into the stored copy.
    glyphs.swap(rec.m_glyphs);
    records.push_back(rec);
    records.back().m_glyphs.swap(glyphs);
}

} // namespace

// `extra` is the free width of the line: with 100 left, right alignment shifts by 100 and centring
// by 50. The shift covers the records from m_line_start_record to the end, so a record not yet
// appended would stay behind.
void edit_text_character::align_line(float extra)
{
    float shift = 0.0f;
    switch (m_alignment)
    {
    case edit_text_character_def::ALIGN_RIGHT:
        shift = extra;
        break;
    case edit_text_character_def::ALIGN_CENTER:
        shift = extra * 0.5f;
        break;
    default:
        return; // left, justify and unknown values leave the line where it is
    }
    for (int i = m_line_start_record; i < m_text_glyph_records.size(); ++i)
    {
        if (m_text_glyph_records[i].m_has_x_offset)
        {
            m_text_glyph_records[i].m_x_offset += shift;
        }
    }
    m_xcursor += shift;
}

// Rebuilds the whole layout from the text, so it can be called again after a change of text, font
// or cursor. Without a font or definition the result is an empty layout, since the reset comes
// before that test.
void edit_text_character::format_text(bool html)
{
    m_text_glyph_records.resize(0);
    m_text_bound = rect();
    m_pen_x = 0.0f;
    m_pen_y = 0.0f;
    m_line_start_record = 0;
    m_break_record = 0;
    m_break_glyph = -1;
    if (m_font == nullptr || m_def == nullptr)
    {
        return;
    }
    if (m_def->m_password)
    {
        // One '*' per character; the text keeps what was typed and the cursor counts characters.
        const int characters = rt_string::utf8_char_count(m_text.c_str(), m_text.length());
        rt_string stars;
        stars.resize(characters);
        std::memset(stars.get_buffer(), '*', static_cast<std::size_t>(characters));
        stars.invalidate_hashi();
        // The stars take one byte each, so the byte cursor must become a character count. For "éa"
        // in UTF-8 with the cursor at byte 2, after the "é", the layout cursor is 1.
        m_layout_cursor = rt_string::utf8_char_count(m_text.c_str(), m_cursor);
        text_attributes attributes;
        attributes.m_font = m_font;
        attributes.m_size = static_cast<int>(m_text_height);
        attributes.m_color = m_color;
        append_text(stars, attributes, false);
    }
    else if (html)
    {
        m_layout_cursor = m_cursor;
        html_reader<edit_text_character> reader;
        reader.parse(this);
    }
    else
    {
        m_layout_cursor = m_cursor;
        text_attributes attributes;
        attributes.m_font = m_font;
        attributes.m_size = static_cast<int>(m_text_height);
        attributes.m_color = m_color;
        append_text(m_text, attributes, false);
    }

    const float width = m_def->m_rect.m_x_max - m_def->m_rect.m_x_min;
    // append_text aligns a line when a break or a wrap ends it, so the last line is still open
    // here and is aligned now. The 80 is the same allowance that append_text subtracts from its
    // limit.
    align_line(width - m_right_margin - m_pen_x - 80.0f);

    // A single-line field with several records is shifted vertically as a block. If the first
    // record has offset 240 and height 240 and the lowest offset is also 240, the shift is 240 -
    // 120 - 120 = 0. A lowest offset of 520 gives 240 - 120 - 260 = -140, so offsets 240 and 520
    // become 100 and 380.
    if (!m_def->m_multiline && m_text_glyph_records.size() > 1)
    {
        const float y0 = m_text_glyph_records[0].m_y_offset;
        const float h0 = m_text_glyph_records[0].m_text_height;
        float lowest = 0.0f;
        for (int i = 0; i < m_text_glyph_records.size(); ++i)
        {
            if (m_text_glyph_records[i].m_has_y_offset && m_text_glyph_records[i].m_y_offset > lowest)
            {
                lowest = m_text_glyph_records[i].m_y_offset;
            }
        }
        const float shift = y0 - h0 / 2.0f - lowest / 2.0f;
        for (int i = 0; i < m_text_glyph_records.size(); ++i)
        {
            if (m_text_glyph_records[i].m_has_y_offset)
            {
                m_text_glyph_records[i].m_y_offset += shift;
            }
        }
    }
}

// Lays out one run in a single style, starting at the pen, with a new record for each line it
// reaches. Without a font or definition nothing changes. `html` does no more here than turn
// "&nbsp;" into a space glyph; tags are not interpreted.
void edit_text_character::append_text(const rt_string& text, text_attributes& attr, bool html)
{
    font* f = attr.m_font.get_ptr();
    if (f == nullptr || m_def == nullptr)
    {
        return;
    }
    const float size = static_cast<float>(attr.m_size);
    // Factor from font units to layout units. At size 240 and provider scale 1 it is 240 / 1024 =
    // 0.234375, so an advance of 512 becomes 120. Fonts with a zone table use units 20 times
    // finer, hence the extra 0.05.
    float a = size / (1024.0f * provider_scale(get_player()));
    if (f->m_zone_table.size() > 0)
    {
        a *= 0.05f;
    }
    const float units_per_em = f->get_units_per_em();
    // Line height in layout units: a font height of 1200 with 1000 units per em at size 240 gives
    // 288. A zero or non-finite result would stack lines on each other or spoil later positions,
    // so the size replaces it.
    float h = units_per_em != 0.0f ? f->get_height() / units_per_em * size : 0.0f;
    if (h == 0.0f || !std::isfinite(h))
    {
        h = size;
    }
    const float limit = m_def->m_rect.m_x_max - m_def->m_rect.m_x_min - m_right_margin - 80.0f;
    // A negative indent can cancel the left margin but not push the line out of the box: indent
    // -100 with margin 40 gives 0.
    const float first_margin = std::fmax(0.0f, m_indent + m_left_margin);

    float y = size + m_pen_y + a * (f->m_leading - f->m_descent);
    if (m_text_glyph_records.size() > 0 && !(y > m_text_glyph_records.back().m_y_offset))
    {
        y = m_text_glyph_records.back().m_y_offset; // the run stays on the line's baseline
    }
    // A run that needs a lower baseline takes the line's earlier records down with it: text at 240
    // followed by a run at 480 ends up wholly at 480.
    drop_line(m_text_glyph_records, y);
    const float first_y = y;

    text_glyph_record style = style_of_last(m_text_glyph_records);
    style.m_font = attr.m_font;
    style.m_color = attr.m_color;
    style.m_underline = attr.m_underline;
    style.m_text_height = size;
    style.m_has_font = true;
    style.m_has_x_offset = true;
    style.m_has_y_offset = true;

    const float start_x = m_pen_x + first_margin;
    text_glyph_record rec = style;
    reserve_line(rec, 0, static_cast<std::ptrdiff_t>(text.length()));
    rec.m_x_offset = start_x;
    rec.m_y_offset = y;
    // The cursor starts in front of the run and follows the glyphs in the loop; it stays here when
    // no glyph ends at or before m_layout_cursor.
    m_xcursor = start_x;
    m_ycursor = y;

    float x = start_x;
    // Twenty layout units make one pixel, so size 240 asks the font for glyphs of 12 pixels.
    const int glyph_size = static_cast<int>(size * 0.05f);
    const char* chars = text.c_str();
    const char* cursor = chars;
    const char* end = chars + text.length();
    // No character precedes the run, so a line feed at its start is not mistaken for the second
    // half of a CR LF pair.
    int previous = -1;
    const bool has_kerning = f->m_kerning_pairs.size() > 0;
    while (cursor < end)
    {
        const unsigned int decoded = decode_next_unicode_character(&cursor);
        // A decoded zero ends the run even if bytes remain; what was laid out so far is still
        // stored below.
        if (decoded == 0)
        {
            break;
        }
        // Glyph codes have 16 bits, so characters above U+FFFF are shown as the replacement
        // character U+FFFD.
        const int c = decoded > 0xFFFF ? 0xFFFD : static_cast<int>(decoded);
        const int last = previous;
        previous = c;
        if (has_kerning)
        {
            x += f->get_kerning_adjustment(last, c) * a;
        }
        const float next_y = y + m_leading + a * f->m_leading + h;

        if (c == 10 || c == 13)
        {
            // CR LF counts as one break: the CR has already ended the line, so the LF is dropped.
            // LF followed by CR gives two breaks.
            if (c == 10 && last == 13)
            {
                continue;
            }
            const int line_glyphs = rec.m_glyphs.size();
            append_record(m_text_glyph_records, rec);
            // With a limit of 1880 and the line ending at 880, 1000 units are free, and a centred
            // line moves by 500.
            align_line(limit - x);
            rec = style;
            reserve_line(rec, line_glyphs, end - cursor);
            rec.m_x_offset = first_margin;
            rec.m_y_offset = next_y;
            // `rec` is not stored yet, so the present size is the index it will get. The new line
            // has no break point of its own, and a stale one would make the next wrap cut the
            // wrong line.
            m_line_start_record = m_break_record = m_text_glyph_records.size();
            m_break_glyph = -1;
            x = first_margin;
            y = next_y;
            continue;
        }
        if (c == 8)
        {
            // A backspace keeps the glyph but takes away its width, so the next glyph is placed
            // over it. A second backspace finds a width of 0 and moves nothing.
            if (rec.m_glyphs.size() > 0)
            {
                glyph& g = rec.m_glyphs.back();
                x -= g.m_advance;
                g.m_advance = 0.0f;
            }
            continue;
        }

        int code = c;
        float factor = 1.0f;
        // Both a space and '|' open a break point. The '|' becomes a space glyph of zero width, so
        // it permits a break without showing. The record index is again the size, as `rec` is
        // still outside the array.
        if (c == 32 || c == 124)
        {
            code = 32;
            factor = c == 124 ? 0.0f : 1.0f;
            m_break_glyph = rec.m_glyphs.size();
            m_break_record = m_text_glyph_records.size();
        }
        else if (c == 160)
        {
            code = 32;
        }
        else if (html && c == '&' && end - cursor >= 5 && std::memcmp(cursor, "nbsp;", 5) == 0)
        {
            code = 32;
            cursor += 5;
        }

        rec.m_glyphs.resize(rec.m_glyphs.size() + 1);
        glyph& g = rec.m_glyphs.back();
        // The lookup stands first in the condition so that it runs even when the message quota is
        // used up. A glyph that is not found keeps its entry and goes through the same advance and
        // wrap steps.
        if (!f->get_glyph(&g, static_cast<unsigned short>(code), glyph_size) && s_missing_glyph_messages > 0)
        {
            --s_missing_glyph_messages;
            log_error("edit_text_character::display() -- missing glyph for char %d -- make sure character "
                      "shapes for font %s are being exported into your SWF file!\n",
                      c, f->m_name.c_str());
        }
        g.m_code = static_cast<std::uint16_t>(code);
        g.m_size =
            static_cast<std::uint16_t>(glyph_size < 0 ? 0 : (glyph_size > 0xFFFF ? 0xFFFF : glyph_size));
        // Letter spacing is added before scaling, so it is in font units and grows with the text
        // size.
        g.m_advance = a * (m_letter_spacing + g.m_advance) * factor;

        const float next_x = x + g.m_advance;
        // A glyph that just touches the limit wraps too. The line is stored first, including that
        // glyph, because the break point may lie in a record of an earlier run and both are then
        // reached by index.
        if (next_x >= limit)
        {
            append_record(m_text_glyph_records, rec);
            const int r_index = m_text_glyph_records.size() - 1;
            text_glyph_record& finished = m_text_glyph_records[r_index];
            rec = style;
            reserve_line(rec, finished.m_glyphs.size(), end - cursor + 1);
            // A wrapped line starts at the plain left margin; the indent applies after an explicit
            // line break and at the start of the text.
            rec.m_x_offset = m_left_margin;
            rec.m_y_offset = next_y;
            float width = next_x;
            float pen = m_left_margin;
            const int b = m_break_record;
            const int k = m_break_glyph;
            if (k < 0 || b > r_index || k >= m_text_glyph_records[b].m_glyphs.size())
            {
                // No break point on the line: the glyph that crossed moves on.
                const glyph moved = finished.m_glyphs.back();
                // A single glyph wider than the box also moves on. It leaves an empty record
                // behind, but the loop cannot stall, because its character has already been
                // consumed.
                finished.m_glyphs.pop_back();
                width -= moved.m_advance;
                pen += moved.m_advance;
                rec.m_glyphs.push_back(moved);
            }
            else
            {
                // The break glyph vanishes and what follows it moves down. For "ab cd" with
                // advances of 100, limit 450 and no margin, 'd' reaches 500: width becomes 500 -
                // 100 - 200 = 200 and pen 200, so "ab" stays and "cd" opens the next line.
                width -= m_text_glyph_records[b].m_glyphs[k].m_advance;
                // A break inside the finished record moves just the glyphs behind it; a break in
                // an earlier record moves the finished record's glyphs in full.
                const int from = b == r_index ? k + 1 : 0;
                for (int i = from; i < finished.m_glyphs.size(); ++i)
                {
                    width -= finished.m_glyphs[i].m_advance;
                    pen += finished.m_glyphs[i].m_advance;
                    rec.m_glyphs.push_back(finished.m_glyphs[i]);
                }
                if (b == r_index)
                {
                    finished.m_glyphs.resize(k);
                }
                else
                {
                    finished.m_glyphs.resize(0);
                    m_text_glyph_records[b].m_glyphs.remove(k);
                }
            }
            align_line(limit - width);
            m_line_start_record = m_break_record = m_text_glyph_records.size();
            m_break_glyph = -1;
            x = pen;
            y = next_y;
        }
        else
        {
            x = next_x;
        }

        // The cursor is a byte index: it stands after every character that ends at or before it.
        if (cursor - chars <= m_layout_cursor)
        {
            m_xcursor = x;
            m_ycursor = y;
        }
        const float bottom = y + a * f->m_descent;
        m_text_bound.m_x_min = std::fmin(m_text_bound.m_x_min, x);
        m_text_bound.m_x_max = std::fmax(m_text_bound.m_x_max, x);
        m_text_bound.m_y_min = std::fmin(m_text_bound.m_y_min, bottom);
        m_text_bound.m_y_max = std::fmax(m_text_bound.m_y_max, bottom);
    }

    m_xcursor += a * f->m_leading;
    // Reverses the baseline formula from the start of the run, turning the cursor's baseline into
    // the top of its line. For a first line that was not lowered this gives back m_pen_y.
    m_ycursor = m_ycursor - size + a * (f->m_descent - f->m_leading);
    // Stored without alignment, because the next run may continue this line.
    append_record(m_text_glyph_records, rec);
    // The pen holds distances without the margin, since the next run adds the margin again. From
    // pen 500 and margin 40 a run starts at 540; if it wraps and ends at 240, the pen becomes 500
    // + 240 - 540 = 200 and the next run starts at 240.
    m_pen_x += x - start_x;
    m_pen_y += y - first_y;
}

// Places a picture at the pen as a record with one glyph. A bitmap exported under the name comes
// first, then the host's texture loader. Each early return leaves records and pen as they were.
void edit_text_character::append_image(const rt_string& name, int width, int height)
{
    smart_ptr<bitmap_info> bi;
    character_def* exported = find_exported_resource(name);
    if (exported != nullptr && exported->is(AS_BITMAP_CHARACTER))
    {
        bi = static_cast<bitmap_character_def*>(exported)->get_bitmap_info();
    }
    else
    {
        texture_loader_callback loader = get_texture_loader_callback();
        if (loader == nullptr)
        {
            return;
        }
        if (unsafe_image_name(name))
        {
            log_error("edit_text_character: image name '%s' refused: not a plain texture name\n",
                      name.c_str());
            return;
        }
        vitrel::video::ITexture* texture = loader(name.c_str(), width, height);
        if (texture == nullptr)
        {
            return;
        }
        bi = render::create_bitmap_info_texture(texture);
    }
    if (bi == nullptr)
    {
        return;
    }
    // A size of zero or less takes the bitmap's own. The loader has by then been called with the
    // size as requested.
    if (width <= 0)
    {
        width = bi->get_width();
    }
    if (height <= 0)
    {
        height = bi->get_height();
    }
    // Pixels become layout units: a picture 32 pixels wide advances the pen by 640.
    const float w = static_cast<float>(width) * 20.0f;
    const float hgt = static_cast<float>(height) * 20.0f;
    const float baseline = m_pen_y + hgt;
    // The picture's lower edge sits on the baseline, so a tall one pushes the text beside it down,
    // unless just its width is to count.
    if (!m_image_width_only)
    {
        drop_line(m_text_glyph_records, baseline);
    }
    text_glyph_record rec = style_of_last(m_text_glyph_records);
    rec.m_x_offset = m_pen_x + std::fmax(0.0f, m_indent + m_left_margin);
    rec.m_y_offset = baseline;
    rec.m_has_font = false;
    rec.m_font = nullptr;
    rec.m_text_height = 1024.0f;
    rec.m_color = rgba(255, 255, 255, 255);
    rec.m_underline = false;
    rec.m_has_x_offset = true;
    rec.m_has_y_offset = true;
    glyph g;
    g.m_kind = 2;
    g.m_bitmap = bi;
    g.m_advance = w;
    g.m_bounds = rect(0.0f, w, 0.0f, hgt);
    g.m_size = 1024;
    g.m_glyph_index = -1;
    g.m_code = 0xFFFF;
    rec.m_glyphs.push_back(g);
    m_text_glyph_records.push_back(rec);
    // The picture itself is not tested against the right limit; text that follows starts from this
    // pen and wraps as usual.
    m_pen_x += w;
}

} // namespace flashrt
