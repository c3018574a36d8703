/*
 * Implements the text field: its text, script properties, key editing, hit testing and drawing.
 * New text goes through assign_text, which stores and limits it, and then format_text, which lays
 * it out. set_text_value also writes the text to the variable named by the definition, and
 * to_string reads that variable back, so field and variable follow each other. Format changes and
 * cursor moves end in format_text as well. Drawing goes over the glyph records once for each
 * filter that applies and then, unless a blur took its place, once plain.
 */
#include "flashrt/edit_text_character.h"

#include "flashrt/as_textformat.h"
#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/effect.h"
#include "flashrt/filter_engine.h"
#include "flashrt/utf8.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_math.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/point.h"
#include "flashrt/render_handler.h"
#include "flashrt/root.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace flashrt
{

EditTextCache edit_text_character::m_SharedCachePool;

EditTextCache::~EditTextCache() = default;

// A disabled cache or a miss leaves `*text` untouched, so the caller must supply its own text when
// the answer is false.
bool EditTextCache::find(const rt_string& name, rt_string* text)
{
    if (!m_enabled)
    {
        return false;
    }
    m_last_found = m_map.find(name);
    if (m_last_found == m_map.end())
    {
        return false;
    }
    *text = m_last_found->second;
    return true;
}

void EditTextCache::clear()
{
    m_map.clear();
    // Emptying the map invalidates the remembered iterator, so it is reset to the end.
    m_last_found = m_map.end();
}

namespace
{

/// Bytes of the UTF-8 character that starts at `text[i]` (at least 1, never past `length`).
int char_length_at(const char* text, int length, int i)
{
    // Continuation bytes have the form 10xxxxxx, which is what the 0xC0 mask tests. For the bytes
    // C3 A9 the second gives A9 & C0 = 80, so the character is 2 bytes long.
    int n = 1;
    while (i + n < length && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
    {
        ++n;
    }
    return n;
}

/// Start of the UTF-8 character that ends just before `text[i]`.
int char_start_before(const char* text, int i)
{
    // Steps back over continuation bytes. In 61 C3 A9 with i = 3 it passes A9 at 2 and stops at
    // C3, giving 1. With i = 0 the start would be -1 and 0 is returned.
    int j = i - 1;
    while (j > 0 && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80)
    {
        --j;
    }
    return j < 0 ? 0 : j;
}

// Returns a copy with `remove` bytes at `at` replaced by `insert`. The range is not checked: `at`
// and `remove` must not be negative and their sum must not pass the length. "abcd" with at 1,
// remove 2 and insert "X" gets 4 - 2 + 1 = 3 bytes and becomes "aXd".
rt_string splice(const rt_string& text, int at, int remove, const rt_string& insert)
{
    rt_string out;
    const int length = text.length();
    out.resize(length - remove + insert.length());
    char* b = out.get_buffer();
    std::memcpy(b, text.c_str(), static_cast<std::size_t>(at));
    std::memcpy(b + at, insert.c_str(), static_cast<std::size_t>(insert.length()));
    std::memcpy(b + at + insert.length(), text.c_str() + at + remove,
                static_cast<std::size_t>(length - at - remove));
    // The bytes were written straight into the buffer, so a hash kept from before must not be used
    // for them.
    out.invalidate_hashi();
    return out;
}

std::uint8_t to_byte(float v)
{
    // Written as a negated comparison so that NaN also ends here instead of reaching the
    // conversion. Other values are cut, not rounded: 12.7 gives 12.
    if (!(v > 0.0f))
    {
        return 0;
    }
    return v >= 255.0f ? 255 : static_cast<std::uint8_t>(v);
}

/// `twips` within the floats that convert to a 32-bit integer without overflow.
double fclamp_twips(double twips)
{
    // Floats just below 2^31 lie 128 apart, so a limit of 2147483647 would round up to 2^31 when
    // stored in a float. NaN passes both comparisons unchanged and has to be filtered by the
    // caller.
    const double largest = 2147483520.0; // 2^31 - 128, the largest float below 2^31
    return twips > largest ? largest : (twips < -largest ? -largest : twips);
}

// Takes the low 24 bits as red, green and blue and makes the result opaque: 16744448 (FF8000)
// gives 255, 128, 0. Going through a signed 64-bit integer lets negative numbers wrap, so -1 gives
// white. Infinite and NaN input gives black.
rgba color_from_number(double number)
{
    const double n = std::isfinite(number) ? number : 0.0;
    const std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(n));
    return rgba(static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
                static_cast<std::uint8_t>(bits), 255);
}

/// The fields whose bound variable is being written, innermost last. Only compared, never
/// dereferenced, so a field that a script frees during the write leaves nothing dangling to use.
std::vector<const void*> s_variable_writers;

bool writing_variable(const void* field)
{
    return std::find(s_variable_writers.begin(), s_variable_writers.end(), field) != s_variable_writers.end();
}

// Marks a field as writing for the length of a scope. Scopes nest, so the last entry is the one to
// pop; copying is ruled out because a copy would pop a second time.
struct variable_write
{
    explicit variable_write(const void* field) { s_variable_writers.push_back(field); }
    ~variable_write() { s_variable_writers.pop_back(); }
    variable_write(const variable_write&) = delete;
    variable_write& operator=(const variable_write&) = delete;
};

} // namespace

edit_text_character::edit_text_character(player* owner, character* parent, edit_text_character_def* def,
                                         int id)
    : character(owner, parent, id, KIND_EDIT_TEXT), m_def(def), m_has_focus(false), m_image_width_only(false),
      m_cursor(0), m_xcursor(0.0f), m_ycursor(0.0f), m_pen_x(0.0f), m_pen_y(0.0f), m_line_start_record(0),
      m_break_record(0), m_break_glyph(-1), m_color(255, 255, 255, 255), m_text_height(0.0f), m_alignment(0),
      m_left_margin(0.0f), m_right_margin(0.0f), m_indent(0.0f), m_leading(0.0f), m_letter_spacing(0.0f),
      m_background_color(255, 255, 255, 255), m_resized(false), m_layout_cursor(0)
{
    init(parent, true);
}

edit_text_character::~edit_text_character() = default;

// Puts a new or recycled field into its starting state. Without a definition only the cursor,
// focus and layout marks are reset, and the text is left alone.
void edit_text_character::init(const character* parent, bool first_time)
{
    m_pen_x = 0.0f;
    m_pen_y = 0.0f;
    m_xcursor = 0.0f;
    m_ycursor = 0.0f;
    m_cursor = 0;
    m_has_focus = false;
    m_image_width_only = false;
    m_line_start_record = 0;
    m_break_record = 0;
    m_break_glyph = -1;
    if (m_def == nullptr)
    {
        return;
    }
    m_color = m_def->m_color;
    m_font = m_def->m_font;
    m_alignment = m_def->m_alignment;
    m_left_margin = m_def->m_left_margin;
    m_right_margin = m_def->m_right_margin;
    m_indent = m_def->m_indent;
    m_leading = m_def->m_leading;
    if (m_letter_spacing > 0.0f)
    {
        m_letter_spacing = 0.0f;
    }
    m_background_color = rgba(255, 255, 255, 255);

    rt_string text;
    bool cached = false;
    if (parent != nullptr && m_SharedCachePool.is_enabled())
    {
        // The cache is keyed by the parent's name, so a recycled field under a parent of the same
        // name can get its earlier text back instead of the definition's default.
        cached = m_SharedCachePool.find(parent->get_name(), &text);
    }
    // Only a recycled field whose text came from the cache keeps its present height and its
    // m_resized mark.
    if (first_time || !cached)
    {
        // A height taken afresh from the definition has not been resized yet (a recycled field
        // would otherwise ignore the front end's resize and show the definition's size).
        m_text_height = m_def->m_text_height;
        m_resized = false;
    }
    if (!cached)
    {
        text = m_def->m_default_text;
    }
    if (!(text == m_text))
    {
        assign_text(text);
        format_text(false);
    }
    // to_string lets an existing value of the bound variable win over the text just chosen, and
    // set_text_value then publishes the outcome to that variable. The string is copied because
    // to_string returns a pointer into m_text.
    rt_string current(to_string());
    set_text_value(current, false);
    // Only a field with a bound variable has something to poll, which is all that advance does.
    set_needs_advance(m_def->m_variable_name.length() > 0);
}

void edit_text_character::recycle(character* parent, int id)
{
    // The base takes the new parent first, since init resolves the bound variable through
    // get_parent().
    character::recycle(parent, id);
    init(parent, false);
}

// Answers whether m_text was assigned and a new layout is due. The comparison is made with the
// uncut text, so an overlong string can answer true even though the cut leaves the same text as
// before.
bool edit_text_character::assign_text(const rt_string& text)
{
    if (&text == &m_text ||
        (text.length() == m_text.length() &&
         std::memcmp(text.c_str(), m_text.c_str(), static_cast<std::size_t>(text.length())) == 0))
    {
        return false;
    }
    // The limit counts bytes, and 0 or less means no limit. With a limit of 4, the five bytes 61
    // 62 63 C3 A9 are cut to 3, because a cut at 4 would split the last character.
    const int max_length = m_def != nullptr ? m_def->m_max_length : 0;
    if (max_length > 0 && text.length() > max_length)
    {
        // Cut at the last character boundary within the limit.
        const int cut = utf8_char_start(text.c_str(), text.length(), max_length);
        rt_string cut_text;
        cut_text.resize(cut);
        std::memcpy(cut_text.get_buffer(), text.c_str(), static_cast<std::size_t>(cut));
        cut_text.invalidate_hashi();
        m_text = cut_text;
    }
    else
    {
        m_text = text;
    }
    return true;
}

// Changes the field without writing the bound variable; to_string uses it for text that has just
// come from there.
void edit_text_character::set_text(const rt_string& text, bool html)
{
    if (assign_text(text))
    {
        format_text(html);
    }
}

// Answers the object that holds the bound variable and puts the member's name in `*name`. A name
// that parse_path does not split is a member of the parent itself; otherwise the path is resolved
// starting at the parent, which may find nothing. Without a variable name or a parent the answer
// is null.
as_object* edit_text_character::find_variable(rt_string* name)
{
    if (m_def == nullptr || m_def->m_variable_name.length() == 0)
    {
        return nullptr;
    }
    character* parent = get_parent();
    if (parent == nullptr)
    {
        return nullptr;
    }
    rt_string path;
    if (!as_environment::parse_path(m_def->m_variable_name, &path, name))
    {
        *name = m_def->m_variable_name;
        return parent;
    }
    return parent->find_target(path.c_str());
}

void edit_text_character::set_text_value(const rt_string& text, bool html)
{
    const rt_string given = text; // `text` may be `m_text` itself
    if (assign_text(given))
    {
        format_text(html);
    }
    rt_string name;
    as_object* target = find_variable(&name);
    // The variable is written even when the text did not change; that is how init publishes the
    // default text.
    if (target != nullptr && !writing_variable(this))
    {
        // A variable may lead back to this field (its own "text", or another field bound to this
        // one's): while its write is under way the field does not write it again.
        variable_write write(this);
        as_value value;
        value.set_rt_string(given);
        target->set_member(rt_stringi(name.c_str()), value);
    }
}

// More than a getter: a bound variable is read first, and if its text differs the field takes it
// over and lays it out again. The returned pointer leads into m_text and holds only until the text
// changes.
const char* edit_text_character::to_string()
{
    rt_string name;
    as_object* target = find_variable(&name);
    if (target != nullptr)
    {
        as_value value;
        // A variable that holds this very field is not used as its text, since converting it to a
        // string could lead straight back here.
        if (target->get_member(rt_stringi(name.c_str()), &value) && value.to_object() != this)
        {
            rt_string buffer;
            const rt_string text = value.to_string(buffer);
            if (!(text == m_text))
            {
                // Not set_text_value, which would write the value back to the variable it was read
                // from.
                set_text(text, false);
            }
        }
    }
    return m_text.c_str();
}

void edit_text_character::advance(float)
{
    // Called for its side effect: it picks up a value that a script gave the bound variable since
    // the last step.
    to_string();
}

// Takes effect once until init clears the mark: a height of 240 with factor 1.5 becomes 360, and a
// second call leaves it at 360. No layout is run here.
void edit_text_character::Resize(const float& factor)
{
    if (!m_resized)
    {
        m_text_height *= factor;
        m_resized = true;
    }
}

root* edit_text_character::get_root() const
{
    character* parent = get_parent();
    return parent != nullptr ? parent->get_root() : nullptr;
}

// Properties.

bool edit_text_character::get_member(const rt_stringi& name, as_value* out)
{
    as_value value;
    bool known = true;
    switch (get_standard_member(name))
    {
    case M_TEXT:
    case M_HTMLTEXT:
        value.set_rt_string(m_text);
        break;
    case M_TEXTWIDTH:
        // Bounds are kept in twips, 20 to a pixel: a width of 2400 is reported as 120.
        value.set_double((m_text_bound.m_x_max - m_text_bound.m_x_min) * 0.05);
        break;
    case M_TEXTHEIGHT:
        value.set_double((m_text_bound.m_y_max - m_text_bound.m_y_min) * 0.05);
        break;
    case M_TEXTCOLOR:
        // Packs the channels as RRGGBB and leaves alpha out: 255, 128, 0 gives 16711680 + 32768 =
        // 16744448.
        value.set_double(m_color.m_r * 65536.0 + m_color.m_g * 256.0 + m_color.m_b);
        break;
    case M_BORDER:
        value.set_bool(m_def != nullptr && m_def->m_border);
        break;
    case M_MULTILINE:
        value.set_bool(m_def != nullptr && m_def->m_multiline);
        break;
    case M_WORDWRAP:
        value.set_bool(m_def != nullptr && m_def->m_word_wrap);
        break;
    case M_TYPE:
        // A field without a definition reports "input", since only a definition can mark it
        // read-only.
        value.set_string(m_def != nullptr && m_def->m_readonly ? "dynamic" : "input");
        break;
    case M_BACKGROUNDCOLOR:
        value.set_double(m_background_color.m_r * 65536.0 + m_background_color.m_g * 256.0 +
                         m_background_color.m_b);
        break;
    default:
        known = false;
        break;
    }
    if (known && out != nullptr)
    {
        *out = value;
    }
    if (get_builtin(BUILTIN_TEXTFIELD_METHOD, name, out))
    {
        return true;
    }
    // Own members come first in the base: a member left by an assignment wins over the value
    // written above.
    const bool found = character::get_member(name, out);
    return found;
}

bool edit_text_character::set_member(const rt_stringi& name, const as_value& value)
{
    rt_string buffer;
    switch (get_standard_member(name))
    {
    case M_TEXT:
        // Assigned text also reaches the bound variable. The two text members differ only in the
        // flag that tells the layout whether to read the text as HTML.
        set_text_value(value.to_string(buffer), false);
        break;
    case M_HTMLTEXT:
        set_text_value(value.to_string(buffer), true);
        break;
    case M_TEXTCOLOR:
        m_color = color_from_number(value.to_number());
        format_text(false);
        break;
    case M_BACKGROUNDCOLOR:
        m_background_color = color_from_number(value.to_number());
        format_text(false);
        break;
    case M_BORDER:
    case M_MULTILINE:
    case M_WORDWRAP:
        if (m_def != nullptr)
        {
            const int which = get_standard_member(name);
            // These flags live in the definition, so other fields sharing it see the change too,
            // though only this one is laid out again here.
            bool& flag = which == M_BORDER ? m_def->m_border
                                           : (which == M_MULTILINE ? m_def->m_multiline : m_def->m_word_wrap);
            flag = value.to_bool();
        }
        format_text(false);
        break;
    case M_TYPE:
        if (m_def != nullptr)
        {
            // Compared without case; any other string leaves the mode as it was. The mode decides
            // whether on_event accepts focus and keys and whether the field takes mouse events.
            const char* type = value.to_string();
            if (rt_string::stricmp(type, "input") == 0)
            {
                m_def->m_readonly = false;
            }
            else if (rt_string::stricmp(type, "dynamic") == 0)
            {
                m_def->m_readonly = true;
            }
        }
        break;
    default:
        break;
    }
    // The base gets the assignment too, whichever case ran, and this stored member is the one that
    // get_member prefers later.
    return character::set_member(name, value);
}

// TextField, getTextFormat and setTextFormat.

void as_global_textfield_ctor(const fn_call& fn)
{
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    // A field made by a script gets a definition of its own, so changing its border or type does
    // not affect other fields. It starts without a parent and so has neither a bound variable nor
    // a root.
    smart_ptr<edit_text_character_def> def = new (swf::MEMHINT_DEFAULT) edit_text_character_def(owner, 0, 0);
    smart_ptr<edit_text_character> field =
        new (swf::MEMHINT_DEFAULT) edit_text_character(owner, nullptr, def.get_ptr(), 0);
    field->init(nullptr, true);
    fn.m_result->set_as_object(field.get_ptr());
}

void get_textformat(const fn_call& fn)
{
    if (fn.m_this_ptr == nullptr || !fn.m_this_ptr->is(AS_EDIT_TEXT))
    {
        return;
    }
    edit_text_character* field = static_cast<edit_text_character*>(fn.m_this_ptr);
    // Runs the TextFormat constructor on the same call record, which leaves the new object in
    // fn.m_result to be filled below.
    as_global_textformat_ctor(fn);
    as_object* format = fn.m_result->to_object();
    if (format == nullptr)
    {
        return;
    }
    // Lengths are kept in twips and handed out in pixels, hence the factor 1/20; reset_format
    // multiplies by 20 on the way back.
    format->set_member("leftMargin", as_value(field->m_left_margin * 0.05));
    format->set_member("indent", as_value(field->m_indent * 0.05));
    format->set_member("rightMargin", as_value(field->m_right_margin * 0.05));
    format->set_member("leading", as_value(field->m_leading * 0.05));
    format->set_member("letterSpacing", as_value(field->m_letter_spacing * 0.05));
    format->set_member("size", as_value(field->m_text_height * 0.05));
    const rgba& c = field->m_color;
    // Alpha goes in the top byte and the result is read as a signed number, so opaque red FFFF0000
    // comes out as -65536. color_from_number uses only the low 24 bits, so handing this value back
    // gives the same red.
    const std::uint32_t bits = (static_cast<std::uint32_t>(c.m_a) << 24) |
                               (static_cast<std::uint32_t>(c.m_r) << 16) |
                               (static_cast<std::uint32_t>(c.m_g) << 8) | c.m_b;
    format->set_member("color", as_value(static_cast<double>(static_cast<std::int32_t>(bits))));
    // The order follows the alignment codes that reset_format stores: 0 left, 1 right, 2 center, 3
    // justify. A code outside the table reads as left.
    static const char* const ALIGN[4] = {"left", "right", "center", "justify"};
    const int align = field->m_alignment >= 0 && field->m_alignment < 4 ? field->m_alignment : 0;
    format->set_member("align", as_value(ALIGN[align]));
    font* f = field->m_font.get_ptr();
    format->set_member("font", as_value(f != nullptr ? f->m_name.c_str() : ""));
    format->set_member("bold", as_value(f != nullptr && f->m_bold));
    format->set_member("italic", as_value(f != nullptr && f->m_italic));
    format->set_member("imageWrapping", as_value(field->m_image_width_only ? "widthOnly" : "normal"));
}

void set_textformat(const fn_call& fn)
{
    // Anything but a single TextFormat argument is ignored silently.
    if (fn.m_this_ptr == nullptr || !fn.m_this_ptr->is(AS_EDIT_TEXT) || fn.m_nargs != 1)
    {
        return;
    }
    as_object* format = fn.arg(0).to_object();
    if (format == nullptr || !format->is(AS_TEXTFORMAT))
    {
        return;
    }
    static_cast<edit_text_character*>(fn.m_this_ptr)->reset_format(format);
}

// Applies the members the format has and leaves the rest of the field's format alone, then lays
// the text out once at the end.
void edit_text_character::reset_format(as_object* format)
{
    struct twips_member
    {
        const char* name;
        float* field;
    };
    // Pairs each length with its field so that one loop converts them all from pixels to twips; a
    // size of 12 is stored as 240.
    const twips_member numbers[] = {{"leftMargin", &m_left_margin},       {"indent", &m_indent},
                                    {"rightMargin", &m_right_margin},     {"leading", &m_leading},
                                    {"letterSpacing", &m_letter_spacing}, {"size", &m_text_height}};
    as_value value;
    rt_string buffer;
    for (const twips_member& n : numbers)
    {
        if (format->get_member(rt_stringi(n.name), &value))
        {
            // A number that is not finite leaves the value alone; the size is laid out as a whole
            // number of twips, so it stays within the 32-bit range.
            const double twips = value.to_number() * 20.0;
            if (std::isfinite(twips))
            {
                *n.field = n.field == &m_text_height ? static_cast<float>(fclamp_twips(twips))
                                                     : static_cast<float>(twips);
            }
        }
    }
    if (format->get_member(rt_stringi("color"), &value))
    {
        m_color = color_from_number(value.to_number());
    }
    if (format->get_member(rt_stringi("align"), &value))
    {
        // An unknown word leaves the alignment as it was.
        const rt_string align = value.to_string(buffer);
        if (align == "left")
        {
            m_alignment = 0;
        }
        else if (align == "center")
        {
            m_alignment = 2;
        }
        else if (align == "right")
        {
            m_alignment = 1;
        }
        else if (align == "justify")
        {
            m_alignment = 3;
        }
    }
    // Starts from the present font, so a format that gives only "bold" keeps the name and the
    // italic flag.
    font* current = m_font.get_ptr();
    rt_string name = current != nullptr ? current->m_name : rt_string();
    bool bold = current != nullptr && current->m_bold;
    bool italic = current != nullptr && current->m_italic;
    if (format->get_member(rt_stringi("font"), &value))
    {
        name = value.to_string(buffer);
    }
    if (format->get_member(rt_stringi("bold"), &value))
    {
        bold = value.to_bool();
    }
    if (format->get_member(rt_stringi("italic"), &value))
    {
        italic = value.to_bool();
    }
    if (format->get_member(rt_stringi("imageWrapping"), &value))
    {
        m_image_width_only = value.to_string(buffer) == "widthOnly";
    }
    // When name and style are unchanged the present font object stays and no look-up is made.
    const bool same = current != nullptr && current->m_bold == bold && current->m_italic == italic &&
                      current->m_name == name;
    if (!same)
    {
        // The name is looked up among the exported resources first; if it does not lead to a font,
        // a new font object is made to carry the name and style.
        character_def* exported = find_exported_resource(name);
        if (exported != nullptr && exported->is(AS_FONT))
        {
            m_font = static_cast<font*>(exported);
        }
        else
        {
            m_font = new (swf::MEMHINT_DEFAULT) font(get_player());
        }
        m_font->m_bold = bold;
        m_font->m_italic = italic;
        m_font->m_name = name;
    }
    format_text(false);
}

// Focus and keys.

void edit_text_character::call_handler(const char* name)
{
    as_value method;
    // The base version is called by name to bypass this class's own get_member, which would also
    // answer for text properties and built-in methods. A field without such a handler is left
    // alone.
    if (!as_object::get_member(rt_stringi(name), &method))
    {
        return;
    }
    as_environment env(get_player());
    // The handler gets one argument, a default value, pushed here and dropped after the call so
    // that the stack is balanced.
    env.push(as_value());
    flashrt::call_method(method, &env, as_value(this), 1, env.get_top_index(), name);
    env.drop(1);
}

bool edit_text_character::on_event(const event_id& id)
{
    // Read-only fields, and those without a definition, take part in neither focus nor key events.
    if (m_def == nullptr || m_def->m_readonly)
    {
        return false;
    }
    // The focus handlers are scripts and may remove this field; the reference keeps it alive until
    // the method returns.
    smart_ptr<edit_text_character> hold(this);
    if (id.m_id == event_id::SETFOCUS)
    {
        root* r = get_root();
        if (r == nullptr)
        {
            return false; // a field without a parent has no root to register with
        }
        r->set_active_entity(this);
        // Focus given twice renews the active entity but runs the handler and registers the key
        // listener only once.
        if (m_has_focus)
        {
            return true;
        }
        call_handler("onSetFocus");
        r->add_keypress_listener(this);
        m_has_focus = true;
        // The cursor is a byte offset into m_text and starts behind the last character.
        m_cursor = m_text.length();
        format_text(false);
        return true;
    }
    if (id.m_id == event_id::KILLFOCUS)
    {
        root* r = get_root();
        if (r == nullptr)
        {
            return false;
        }
        // Without focus there is nothing to undo, so the handler is not run for the KILLFOCUS that
        // a display list sends to any child it removes.
        if (!m_has_focus)
        {
            return true;
        }
        call_handler("onKillFocus");
        m_has_focus = false;
        r->remove_keypress_listener(this);
        format_text(false);
        return true;
    }
    if (id.m_id == event_id::KEY_PRESS)
    {
        // Focus is not tested here; the branches above add and remove the key listener along with
        // it. Unlike a focus change, a key press answers false.
        on_key(id.m_key_code);
    }
    return false;
}

// Edits at the cursor according to the key code: 8 removes the character before it, 46 the one
// after it, 37 and 39 step one character back and forward, two groups of codes jump to the end or
// the start, and any other code is inserted as a character.
void edit_text_character::on_key(int key_code)
{
    const int length = m_text.length();
    // A script or the bound variable may have shortened the text since the last key, so the cursor
    // is brought back into range first.
    if (m_cursor > length)
    {
        m_cursor = length;
    }
    if (m_cursor < 0)
    {
        m_cursor = 0;
    }
    // Keep the cursor on a character boundary whatever moved it.
    m_cursor = utf8_char_start(m_text.c_str(), length, m_cursor);
    // Points into m_text, so it must not be used once set_text_value has run.
    const char* chars = m_text.c_str();
    switch (key_code)
    {
    case 8:
        if (m_cursor > 0)
        {
            // In 61 C3 A9 with the cursor at 3 the start is 1, so two bytes go and the cursor ends
            // at 1.
            const int start = char_start_before(chars, m_cursor);
            const rt_string edited = splice(m_text, start, m_cursor - start, rt_string());
            // Set before the text changes, so that the layout started by set_text_value already
            // finds the new cursor position.
            m_cursor = start;
            set_text_value(edited, false);
        }
        break;
    case 46:
        if (m_cursor < length)
        {
            // The cursor stays where it is, as the following text moves up to it.
            const rt_string edited =
                splice(m_text, m_cursor, char_length_at(chars, length, m_cursor), rt_string());
            set_text_value(edited, false);
        }
        break;
    case 37:
        if (m_cursor > 0)
        {
            m_cursor = char_start_before(chars, m_cursor);
        }
        // The text is the same, but the cursor's drawing position is not worked out here, so the
        // layout has to run again.
        format_text(false);
        break;
    case 39:
        if (m_cursor < length)
        {
            m_cursor += char_length_at(chars, length, m_cursor);
        }
        format_text(false);
        break;
    case 33:
    case 35:
    case 40:
        m_cursor = length;
        format_text(false);
        break;
    case 34:
    case 36:
    case 38:
        m_cursor = 0;
        format_text(false);
        break;
    default:
    {
        rt_string inserted;
        inserted.append_wide_char(static_cast<unsigned int>(key_code));
        if (inserted.length() == 0)
        {
            break; // code 0 inserts nothing
        }
        const rt_string edited = splice(m_text, m_cursor, 0, inserted);
        // Advances by the bytes inserted and not by one: code 233 takes two bytes in UTF-8.
        m_cursor += inserted.length();
        set_text_value(edited, false);
        if (m_cursor > m_text.length())
        {
            m_cursor = m_text.length(); // the maximum length cut the insertion
        }
        break;
    }
    }
}

// Hit testing.

character* edit_text_character::get_topmost_mouse_entity(float x, float y)
{
    if (!get_visible() || m_def == nullptr)
    {
        return nullptr;
    }
    // The point is given in the coordinates around the field, so it is taken through the inverse
    // of the field's own matrix and compared with the definition's rectangle. Edges count as
    // inside, and whether a glyph lies under the point plays no part.
    matrix inverse;
    inverse.set_inverse(get_matrix());
    point local;
    inverse.transform(&local, point(x, y));
    const rect& box = m_def->m_rect;
    if (local.m_x >= box.m_x_min && local.m_x <= box.m_x_max && local.m_y >= box.m_y_min &&
        local.m_y <= box.m_y_max)
    {
        return this;
    }
    return nullptr;
}

bool edit_text_character::hit_test(float x, float y)
{
    return get_topmost_mouse_entity(x, y) == this;
}

bool edit_text_character::can_handle_mouse_event()
{
    // Only editable fields take mouse events; read-only ones let them pass.
    return m_def != nullptr && !m_def->m_readonly;
}

// Drawing.

void edit_text_character::show_cursor()
{
    render_handler* rh = s_render_handler;
    if (rh == nullptr)
    {
        return;
    }
    // Two points, one text height apart, make an upright line at the cursor. The width of 40 twips
    // is 2 pixels before scaling.
    const float line[4] = {m_xcursor, m_ycursor, m_xcursor, m_ycursor + m_text_height};
    rh->set_matrix(get_world_matrix());
    rh->line_style_color(rgba(255, 0, 0, 255));
    rh->line_style_width(40.0f);
    rh->draw_line_strip(line, 2);
}

void edit_text_character::display()
{
    // The world transforms are brought up to date first, as the drawing below depends on them.
    if (m_world_matrix_dirty)
    {
        update_world_matrix();
    }
    if (m_world_cxform_dirty)
    {
        update_world_cxform();
    }
    render_handler* rh = s_render_handler;
    if (rh != nullptr && m_def != nullptr)
    {
        const rect& box = m_def->m_rect;
        if (m_def->m_border)
        {
            // Corners in strip order (top left, top right, bottom left, bottom right) make two
            // triangles that fill the box. The outline goes around instead and repeats its first
            // corner to close, hence five points. The background is drawn only for a field with a
            // border.
            const float quad[8] = {box.m_x_min, box.m_y_min, box.m_x_max, box.m_y_min,
                                   box.m_x_min, box.m_y_max, box.m_x_max, box.m_y_max};
            const float outline[10] = {box.m_x_min, box.m_y_min, box.m_x_max, box.m_y_min, box.m_x_max,
                                       box.m_y_max, box.m_x_min, box.m_y_max, box.m_x_min, box.m_y_min};
            rh->set_matrix(get_world_matrix());
            rh->fill_style_color(0, m_background_color);
            rh->draw_mesh_strip(quad, 4);
            rh->line_style_color(rgba(0, 0, 0, 255));
            rh->line_style_width(0.0f);
            rh->draw_line_strip(outline, 5);
        }
        player* owner = get_player();
        player_context* context = owner != nullptr ? owner->get_context() : nullptr;
        const glyph_provider* provider = context != nullptr ? context->m_glyph_provider : nullptr;
        // Glyphs are snapped to pixels only when the provider works at a scale of exactly 1 and
        // the definition asks for grid fitting.
        rh->snap_to_pixels = provider != nullptr && provider->m_scale == 1.0f && m_def->m_grid_fit != 0;

        movie_definition_sub* root_def = m_def->m_root_def;
        bool blurred = false;
        // Filters are drawn here, glyph by glyph, only when no filter engine exists; otherwise
        // this method draws just the plain text.
        if (filter_engine::s_instance == nullptr)
        {
            const effect* eff = &get_effect();
            character* holder = this;
            // Uses the nearest effect that has filters, starting with the field's own and going up
            // through its parents. When none has any, the last one examined is empty and the loop
            // below does nothing.
            while (eff->m_filters.size() == 0)
            {
                holder = holder->get_parent();
                if (holder == nullptr)
                {
                    break;
                }
                eff = &holder->get_effect();
            }
            // Runs from the last filter to the first, so the first one ends up on top of the
            // others.
            for (int i = eff->m_filters.size() - 1; i >= 0; --i)
            {
                const filter& f = eff->m_filters[i];
                // The colour is packed with alpha in the top byte: 80FF0000 gives red 255 and
                // alpha 128.
                const rgba color(
                    static_cast<std::uint8_t>(f.m_color >> 16), static_cast<std::uint8_t>(f.m_color >> 8),
                    static_cast<std::uint8_t>(f.m_color), static_cast<std::uint8_t>(f.m_color >> 24));
                if (f.m_kind == filter::GLOW)
                {
                    rgba glow = color;
                    // The glow level (the whole part of the file's 8.8 strength) in tenths; the
                    // stored strength is only the fraction byte, 0 for whole strengths.
                    glow.m_a = to_byte(static_cast<float>(f.m_glow_level) * 0.1f * color.m_a);
                    // A glow without any alpha would not show, so its pass is left out. For
                    // comparison, level 5 at alpha 255 gives 127.5, cut to 127.
                    if (glow.m_a == 0)
                    {
                        continue;
                    }
                    // Shifts left and up by the blur radius, cut to whole pixels and turned into
                    // twips: a blur of 4.6 gives -80.
                    const point offset(
                        -static_cast<float>(static_cast<int>(fclamp(f.m_blur_x, 0.0f, 255.0f))) * 20.0f,
                        -static_cast<float>(static_cast<int>(fclamp(f.m_blur_y, 0.0f, 255.0f))) * 20.0f);
                    const std::uint8_t size = to_byte(f.m_blur_x > f.m_blur_y ? f.m_blur_x : f.m_blur_y);
                    display_glyph_records(this, m_text_glyph_records, root_def, offset, &glow, size, 0, 0);
                }
                else if (f.m_kind == filter::DROP_SHADOW)
                {
                    // The blur shift as for a glow, plus the shadow's own offset along its angle.
                    // Blur 4, distance 5 and angle 0 give (-4 + 5) * 20 = 20 across and -80 down.
                    const point offset(
                        (-static_cast<float>(static_cast<int>(fclamp(f.m_blur_x, 0.0f, 255.0f))) +
                         std::cos(f.m_angle) * f.m_distance) *
                            20.0f,
                        (-static_cast<float>(static_cast<int>(fclamp(f.m_blur_y, 0.0f, 255.0f))) +
                         std::sin(f.m_angle) * f.m_distance) *
                            20.0f);
                    rgba shadow = color;
                    display_glyph_records(this, m_text_glyph_records, root_def, offset, &shadow, 0,
                                          to_byte(f.m_blur_x), to_byte(f.m_blur_y));
                }
                else if (f.m_kind == filter::BLUR)
                {
                    const std::uint8_t bx = to_byte(f.m_blur_x);
                    const std::uint8_t by = to_byte(f.m_blur_y);
                    // A blur that comes to 0 both ways is passed over without setting `blurred`,
                    // so the text is still drawn plainly below.
                    if (bx != 0 || by != 0)
                    {
                        display_glyph_records(this, m_text_glyph_records, root_def,
                                              point(-bx * 20.0f, -by * 20.0f), nullptr, 0, bx, by);
                        blurred = true;
                    }
                }
            }
        }
        // Comes after the filters, so the text lies over its glow and shadow. A blurred copy
        // replaces the plain text, which would otherwise show sharp on top of it.
        if (!blurred && m_text_glyph_records.size() > 0)
        {
            display_glyph_records(this, m_text_glyph_records, root_def, point(0.0f, 0.0f), nullptr, 0, 0, 0);
        }
        if (m_has_focus)
        {
            show_cursor();
        }
    }
    // Stands outside the drawing block, so the callback runs even without a render handler or a
    // definition.
    if (has_display_callback())
    {
        do_display_callback();
    }
}

// Preloading.

void edit_text_character::preload_glyphs()
{
    // Has glyphs prepared before they are drawn: once for each of the field's own filters and
    // then, with null, for the plain text. Filters of a parent are not considered here.
    const effect& eff = get_effect();
    for (int i = 0; i < eff.m_filters.size(); ++i)
    {
        preload_glyphs(&eff.m_filters[i]);
    }
    preload_glyphs(nullptr);
}

void edit_text_character::preload_glyphs(const filter* f)
{
    player* owner = get_player();
    if (owner == nullptr)
    {
        return;
    }
    array<unsigned short> codes;
    for (int r = 0; r < m_text_glyph_records.size(); ++r)
    {
        text_glyph_record& rec = m_text_glyph_records[r];
        // Without this test an empty record would make &codes[0] below refer to an element that
        // does not exist.
        if (rec.m_glyphs.size() == 0 || rec.m_font == nullptr)
        {
            continue;
        }
        codes.resize(rec.m_glyphs.size());
        for (int i = 0; i < rec.m_glyphs.size(); ++i)
        {
            codes[i] = rec.m_glyphs[i].m_code;
        }
        // The height in twips becomes a whole pixel size: 240 gives 12.
        preload_glyph_codes(owner->get_context(), &codes[0], codes.size(), rec.m_font.get_ptr(),
                            static_cast<int>(rec.m_text_height * 0.05f), f);
    }
}

// Answers the number of codes it was given, not the number of glyphs cached; only a count of 0 or
// less gives 0. A missing context or font is no error and merely prepares nothing.
int edit_text_character::preload_glyph_codes(player_context* context, unsigned short* codes, int count,
                                             font* f, int size, const filter* filt)
{
    if (count <= 0)
    {
        return 0;
    }
    if (context == nullptr || f == nullptr)
    {
        return count;
    }
    glyph_texture_cache* device_cache =
        context->m_glyph_provider != nullptr ? context->m_glyph_provider->m_glyph_cache : nullptr;
    bitmap_glyph_texture_cache* bitmap_cache = context->m_bitmap_glyph_provider != nullptr
                                                   ? context->m_bitmap_glyph_provider->m_texture_cache
                                                   : nullptr;
    for (int i = 0; i < count; ++i)
    {
        glyph g;
        // A code the font has no glyph for is skipped, and so is any code when neither cache
        // exists.
        if (!f->get_glyph(&g, codes[i], size) || (device_cache == nullptr && bitmap_cache == nullptr))
        {
            continue;
        }
        rect region;
        // The glyph's bitmap tells which cache it belongs to: it is the texture of that cache.
        if (device_cache != nullptr && g.m_bitmap.get_ptr() == device_cache->m_texture.get_ptr())
        {
            // The sizes are derived as in display, the larger blur for a glow and both blurs for a
            // shadow or blur, so that the entry prepared here fits the later request.
            glyph_texture_cache::filter_info info = {0, 0, 0};
            if (filt != nullptr && filt->m_kind == filter::GLOW)
            {
                info.glow = to_byte(filt->m_blur_x > filt->m_blur_y ? filt->m_blur_x : filt->m_blur_y);
            }
            else if (filt != nullptr && (filt->m_kind == filter::DROP_SHADOW || filt->m_kind == filter::BLUR))
            {
                info.blur_x = to_byte(filt->m_blur_x);
                info.blur_y = to_byte(filt->m_blur_y);
            }
            // The region itself is not used; the call is made for what it leaves in the cache.
            device_cache->get_glyph_region(codes[i], g.m_fontentity, size, info, region);
        }
        else if (bitmap_cache != nullptr && g.m_bitmap.get_ptr() == bitmap_cache->m_texture.get_ptr())
        {
            // Only glyphs of the bitmap-font cache: any other glyph's entity is not one of its own.
            bitmap_cache->get_glyph_region(codes[i], g.m_fontentity, size, region);
        }
    }
    return count;
}

} // namespace flashrt
