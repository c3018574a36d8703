#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/rgba.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"
#include "flashrt/string_hash.h"

#include <cstring>

namespace flashrt
{

/// The mark-up helpers that do not depend on the text field.
namespace html
{

/// Splits one tag's text (between '<' and '>') into its name and quoted attributes. False for a
/// closing tag (the table is untouched) or a malformed attribute (those read before it stay).
bool parse_tag(stringi_hash<rt_string>& table, const char* text);

/// A "color" attribute: "#" and hexadecimal digits read from the last backwards, or a decimal
/// number; bits 16-23 red, 8-15 green, 0-7 blue, alpha 255.
rgba parse_color(const char* value);

/// A "size" attribute applied to `top` (twips): "N%", "+N", "-N" (pixels) or a plain N > 0
/// (pixels). Computed in 64 bits and saturated to the 32-bit range, so huge values cannot wrap.
int apply_size(int top, const char* value);

/// Leading decimal integer of `text` as `atoi` reads it, saturated to the 64-bit range.
long long read_integer(const char* text);

/// `value` clamped into the 32-bit signed range.
int saturate_int(long long value);

} // namespace html

/// Walks a text field's HTML text once and feeds the field plain runs, line breaks and images
/// through its own `append_text` and `append_image`, keeping a stack of text attributes for the
/// tags "p", "font", "b", "i", "u" and "img".
///
/// `Field` supplies: the types `text_attributes` (fields `m_font`, a `smart_ptr<font_type>`,
/// `m_size` in twips, `m_color`, `m_underline`) and `font_type` (constructible from a player,
/// with `copy_from` and the fields `m_name`, `m_bold` and `m_italic`, as `font` has them);
/// `get_text()`, `get_font()`,
/// `get_text_height()` (twips), `get_text_color()`, `get_player()`,
/// `append_text(const rt_string&, text_attributes&, bool)` and
/// `append_image(const rt_string&, int, int)`.
template <class Field>
class html_reader
{
public:
    typedef typename Field::text_attributes text_attributes;
    typedef typename Field::font_type font_type;

    /// Lays the field's text out through the field. An empty text leaves the stack untouched.
    void parse(Field* field);

    const array<text_attributes>& get_stack() const { return m_stack; }

private:
    /// A new font of the field's player copied from `base`.
    smart_ptr<font_type> derive_font(Field* field, font_type* base);
    void handle_tag(Field* field, const char* tag_text, int* paragraphs);

    array<text_attributes> m_stack;
};

template <class Field>
smart_ptr<typename html_reader<Field>::font_type> html_reader<Field>::derive_font(Field* field,
                                                                                  font_type* base)
{
    smart_ptr<font_type> f = new (swf::MEMHINT_DEFAULT) font_type(field->get_player());
    if (base != nullptr)
    {
        f->copy_from(base);
    }
    return f;
}

template <class Field>
void html_reader<Field>::handle_tag(Field* field, const char* tag_text, int* paragraphs)
{
    stringi_hash<rt_string> table;
    html::parse_tag(table, tag_text);
    text_attributes working = m_stack.back();
    rt_string name;
    if (!table.get(rt_stringi("name"), &name))
    {
        return;
    }
    rt_string value;
    if (name == "p")
    {
        if (*paragraphs != 0)
        {
            field->append_text(rt_string("\n"), m_stack.back(), true);
        }
        ++*paragraphs;
    }
    else if (name == "font")
    {
        if (table.get(rt_stringi("face"), &value))
        {
            working.m_font = derive_font(field, m_stack.back().m_font.get_ptr());
            working.m_font->m_name = value.c_str();
        }
        if (table.get(rt_stringi("color"), &value) && value.length() > 0)
        {
            working.m_color = html::parse_color(value.c_str());
        }
        if (table.get(rt_stringi("size"), &value))
        {
            working.m_size = html::apply_size(m_stack.back().m_size, value.c_str());
        }
        m_stack.push_back(working);
    }
    else if (name == "b" || name == "i")
    {
        working.m_font = derive_font(field, m_stack.back().m_font.get_ptr());
        if (name == "b")
        {
            working.m_font->m_bold = true;
        }
        else
        {
            working.m_font->m_italic = true;
        }
        m_stack.push_back(working);
    }
    else if (name == "u")
    {
        working.m_underline = true;
        m_stack.push_back(working);
    }
    else if (name == "img")
    {
        rt_string src;
        rt_string width;
        rt_string height;
        table.get(rt_stringi("src"), &src);
        table.get(rt_stringi("width"), &width);
        table.get(rt_stringi("height"), &height);
        field->append_image(src, html::saturate_int(html::read_integer(width.c_str())),
                            html::saturate_int(html::read_integer(height.c_str())));
    }
}

template <class Field>
void html_reader<Field>::parse(Field* field)
{
    const rt_string text = field->get_text();
    const int length = text.length();
    if (length == 0)
    {
        return;
    }
    const char* chars = text.c_str();
    text_attributes base;
    base.m_font = field->get_font();
    base.m_size = html::saturate_int(static_cast<long long>(field->get_text_height()));
    base.m_color = field->get_text_color();
    base.m_underline = false;
    m_stack.push_back(base);

    int paragraphs = 0;
    int p = 0;
    while (p < length)
    {
        if (chars[p] == '<')
        {
            const void* close = std::memchr(chars + p, '>', static_cast<std::size_t>(length - p));
            if (close == nullptr || p + 1 >= length)
            {
                return;
            }
            const int gt = static_cast<int>(static_cast<const char*>(close) - chars);
            if (chars[p + 1] == '/')
            {
                if (m_stack.size() > 1)
                {
                    m_stack.pop_back();
                }
            }
            else
            {
                // A tag holds at most 511 characters; the rest of a longer one is not looked at.
                char buffer[512] = {};
                int count = gt - p - 1;
                if (count > 511)
                {
                    count = 511;
                }
                std::memcpy(buffer, chars + p + 1, static_cast<std::size_t>(count));
                handle_tag(field, buffer, &paragraphs);
            }
            p = gt + 1;
        }
        else
        {
            const void* open = std::memchr(chars + p, '<', static_cast<std::size_t>(length - p));
            const int end =
                open != nullptr ? static_cast<int>(static_cast<const char*>(open) - chars) : length;
            rt_string run;
            run.resize(end - p);
            std::memcpy(run.get_buffer(), chars + p, static_cast<std::size_t>(end - p));
            run.invalidate_hashi();
            field->append_text(run, m_stack.back(), true);
            if (open == nullptr)
            {
                return;
            }
            p = end;
        }
    }
}

} // namespace flashrt
