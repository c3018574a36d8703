/*
 * Builds small SWF movies in memory, loads them through the movie fixture and checks the static
 * and editable text definitions the parser makes from them. Most tests fill a writer struct or a
 * raw byte list, append it as a tag, and then read the parsed fields straight from the definition
 * found by character id. One test calls the mark-up stripper directly, without a movie. The last
 * test damages valid tags at random and checks that the parsed amounts stay within the size of the
 * input. The loaded movie is kept in the fixture, because the definitions are reached through
 * plain pointers.
 */
#include "MovieTestSupport.h"

#include "flashrt/edit_text_character_def.h"
#include "flashrt/text_character_def.h"
#include "tools/swf/SwfTextWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using flashrt::edit_text_character_def;
using flashrt::rgba;
using flashrt::rt_string;
using flashrt::smart_ptr;
using flashrt::text_character_def;
using flashrt::text_glyph_record;
using testsupport::SwfEditText;
using testsupport::SwfText;
using testsupport::SwfTextRecord;
using testsupport::SwfWriter;

namespace
{

class TextDefTest : public movie_test::movie_fixture
{
protected:
    // Loads the tags and returns character `id` as a T. The result is null when the id is unknown
    // or names another kind of character, so callers assert on it first. Each call replaces m_def,
    // so a pointer from an earlier call must not be used afterwards.
    template <class T>
    T* loaded(const SwfWriter& tags, int id = 1)
    {
        m_def = load(tags);
        return dynamic_cast<T*>(m_def->get_character_def(id));
    }

    // True when some captured log line contains `part`. The captured lines are shared by the whole
    // program, so a test that expects silence has to clear them before it loads.
    bool logged_containing(const std::string& part) const
    {
        for (const std::string& l : script_test::log_capture::lines())
        {
            if (l.find(part) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    // Holds the movie of the latest load, so that the plain definition pointers a test works with
    // stay usable until the next load.
    smart_ptr<flashrt::movie_def_impl> m_def;
};

/// Two runs: the first sets font, colour, both offsets and height; the second only a colour.
SwfText two_runs()
{
    SwfText t;
    // The order is x min, x max, y min, y max, as the bound checks of the reading test show.
    t.bounds[0] = -20;
    t.bounds[1] = 4000;
    t.bounds[2] = -300;
    t.bounds[3] = 60;
    t.matrix.translateX = 100;
    t.matrix.translateY = 200;
    SwfTextRecord first;
    first.hasFont = true;
    first.fontId = 5;
    first.height = 240;
    first.hasColor = true;
    first.color = {10, 20, 30, 128};
    first.hasX = true;
    first.x = -40;
    first.hasY = true;
    first.y = 300;
    // Each pair is a glyph index and its advance. The negative advance checks that the value is
    // read back with its sign.
    first.glyphs = {{3, 50}, {7, -20}};
    SwfTextRecord second;
    second.hasColor = true;
    second.color = {1, 2, 3, 4};
    second.glyphs = {{1, 30}};
    t.records = {first, second};
    return t;
}

// Loads the same two runs once per tag kind. What differs between the passes is the colour: an
// alpha of 128 written through tag 11 comes back as 255, while tag 33 keeps it.
TEST_F(TextDefTest, DefineTextReadsAlternatingStyleAndGlyphRecords)
{
    struct Case
    {
        int tag;
        rgba first_color;
        rgba second_color;
    };
    // DefineText reads RGB colours (opaque); DefineText2 reads RGBA, so its text can be translucent.
    const Case cases[] = {{11, rgba(10, 20, 30, 255), rgba(1, 2, 3, 255)},
                          {33, rgba(10, 20, 30, 128), rgba(1, 2, 3, 4)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        SwfWriter w;
        testsupport::writeDefineText(w, c.tag, 1, two_runs());
        text_character_def* text = loaded<text_character_def>(w);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->m_root_def, m_def.get_ptr());
        flashrt::rect bound;
        text->get_bound(&bound);
        EXPECT_EQ(bound.m_x_min, -20.0f);
        EXPECT_EQ(bound.m_x_max, 4000.0f);
        EXPECT_EQ(bound.m_y_min, -300.0f);
        EXPECT_EQ(bound.m_y_max, 60.0f);
        // The last column of the matrix holds the translation, x in row 0 and y in row 1, in the
        // units of the file.
        EXPECT_EQ(text->m_matrix.m_[0][2], 100.0f);
        EXPECT_EQ(text->m_matrix.m_[1][2], 200.0f);
        ASSERT_EQ(text->m_text_glyph_records.size(), 2);

        const text_glyph_record& a = text->m_text_glyph_records[0];
        EXPECT_EQ(a.m_font_id, 5);
        EXPECT_EQ(a.m_text_height, 240.0f);
        EXPECT_EQ(a.m_color, c.first_color);
        EXPECT_TRUE(a.m_has_x_offset);
        EXPECT_EQ(a.m_x_offset, -40.0f);
        EXPECT_TRUE(a.m_has_y_offset);
        EXPECT_EQ(a.m_y_offset, 300.0f);
        EXPECT_TRUE(a.m_has_font);
        EXPECT_FALSE(a.m_underline);
        ASSERT_EQ(a.m_glyphs.size(), 2);
        EXPECT_EQ(a.m_glyphs[0].m_glyph_index, 3);
        EXPECT_EQ(a.m_glyphs[0].m_advance, 50.0f);
        EXPECT_EQ(a.m_glyphs[1].m_glyph_index, 7);
        EXPECT_EQ(a.m_glyphs[1].m_advance, -20.0f);
        // The tag supplies an index and an advance for a glyph; the remaining glyph fields must
        // hold their empty values after loading.
        EXPECT_EQ(a.m_glyphs[1].m_bitmap, nullptr);
        EXPECT_EQ(a.m_glyphs[1].m_size, 0);
        EXPECT_EQ(a.m_glyphs[1].m_code, 0);
        EXPECT_EQ(a.m_glyphs[1].m_kind, 0);

        // The second style record keeps font and height but resets both offsets: the run
        // continues at the pen position.
        const text_glyph_record& b = text->m_text_glyph_records[1];
        EXPECT_EQ(b.m_font_id, 5);
        EXPECT_EQ(b.m_text_height, 240.0f);
        EXPECT_EQ(b.m_color, c.second_color);
        EXPECT_FALSE(b.m_has_x_offset);
        // The flag and the value are both checked: an offset of -40 left over from the first run
        // would shift the second one if later code read the value without the flag.
        EXPECT_EQ(b.m_x_offset, 0.0f);
        EXPECT_FALSE(b.m_has_y_offset);
        ASSERT_EQ(b.m_glyphs.size(), 1);
        EXPECT_EQ(b.m_glyphs[0].m_glyph_index, 1);
        EXPECT_EQ(b.m_glyphs[0].m_advance, 30.0f);
    }
}

/// A DefineText2 body by hand: id 1, an empty rect and matrix, 8-bit indices and advances, then
/// `records`.
SwfWriter hand_text(const std::vector<std::uint8_t>& records)
{
    SwfWriter w;
    w.beginTag(33);
    w.writeU16(1);
    // The empty rect and matrix are written before the two width bytes because the record list is
    // read after them, and its start has to be known for the bytes to line up.
    w.writeRect(0, 0, 0, 0);
    w.writeMatrix(testsupport::SwfMatrixRecord());
    // With 8 bits for the index and 8 for the advance, a glyph takes exactly two bytes. That makes
    // the byte lists of the cases readable: 1, 4, 5 is one glyph with index 4 and advance 5.
    w.writeU8(8);
    w.writeU8(8);
    w.writeBytes(records.data(), records.size());
    w.endTag();
    return w;
}

// Feeds handwritten record bytes to the parser and checks where it stops. A zero style byte or a
// zero count ends the list quietly. A count that needs more bytes than the tag has left drops that
// run with a log line and keeps the runs read before it.
TEST_F(TextDefTest, RecordsEndAtZeroOrWhereTheTagCannotHoldTheGlyphs)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> records;
        int runs;
        // Compared just when at least one run is expected, since an empty list has no last
        // element.
        int glyphs_of_last;
        bool logs;
    };
    // In "zero count", 0x81 is followed by the x offset 10, 0, the count 2 and the glyphs (1, 11)
    // and (2, 12). The next style record has offset 0 and count 0, so the trailing 1, 9, 9 is not
    // read as a run. In "cut count", 200 glyphs would need 400 bytes. In "cut style", the count
    // itself is read as zero, which is why nothing is logged.
    const Case cases[] = {
        // Style (x only), 2 glyphs, then a zero glyph count: ends like a zero style byte.
        {"zero count", {0x81, 10, 0, 2, 1, 11, 2, 12, 0x81, 0, 0, 0, 1, 9, 9}, 1, 2, false},
        // A style byte of 0 right after a run.
        {"zero style", {0x80, 1, 4, 5, 0, 0x80, 1, 6, 7}, 1, 1, false},
        // The second run claims 200 glyphs but 4 bytes remain: dropped, the first stays.
        {"cut count", {0x80, 1, 4, 5, 0x80, 200, 1, 2, 3, 4}, 1, 1, true},
        // 255 glyphs of two bytes need 510 bytes; the tag ends first.
        {"count past end", {0x80, 255, 1, 2}, 0, 0, true},
        // A tag that ends inside a style record reads zeros and stops.
        {"cut style", {0x8F, 5}, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a message from an earlier case would satisfy the check in a later one that
        // expects none.
        script_test::log_capture::lines().clear();
        text_character_def* text = loaded<text_character_def>(hand_text(c.records));
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->m_text_glyph_records.size(), c.runs);
        if (c.runs > 0)
        {
            EXPECT_EQ(text->m_text_glyph_records.back().m_glyphs.size(), c.glyphs_of_last);
        }
        EXPECT_EQ(logged_containing("define_text"), c.logs);
    }
}

// Settings arrive in a tag of their own and are attached by character id to a text defined
// earlier, for both static and editable text. Thickness and sharpness are written as 16.16 fixed
// point, so 0x18000 / 65536 gives 1.5 and -0x10000 gives -1.
TEST_F(TextDefTest, CsmTextSettingsAreStoredOnTheText)
{
    SwfWriter w;
    testsupport::writeDefineText(w, 11, 1, two_runs());
    SwfEditText e;
    testsupport::writeDefineEditText(w, 2, e);
    testsupport::writeCsmTextSettings(w, 1, 1, 2, 0x18000, -0x10000);
    testsupport::writeCsmTextSettings(w, 2, 0, 1, 0x8000, 0x30000);
    // Both characters come from one load; calling loaded() twice would replace the movie under the
    // first pointer.
    m_def = load(w);
    text_character_def* text = dynamic_cast<text_character_def*>(m_def->get_character_def(1));
    edit_text_character_def* edit = dynamic_cast<edit_text_character_def*>(m_def->get_character_def(2));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(text->m_use_flash_type);
    EXPECT_EQ(text->m_grid_fit, 2);
    EXPECT_EQ(text->m_thickness, 1.5f);
    EXPECT_EQ(text->m_sharpness, -1.0f);
    EXPECT_FALSE(edit->m_use_flash_type);
    EXPECT_EQ(edit->m_grid_fit, 1);
    EXPECT_EQ(edit->m_thickness, 0.5f);
    EXPECT_EQ(edit->m_sharpness, 3.0f);
}

// Sets the optional parts of the tag together. Since these fields follow one another in the tag, a
// field read with the wrong size or out of order would shift the values after it, up to the
// variable name and the initial text.
TEST_F(TextDefTest, DefineEditTextReadsEveryFlagAndField)
{
    SwfEditText e;
    e.bounds[1] = 2000;
    e.bounds[2] = -40;
    e.bounds[3] = 400;
    e.hasText = true;
    e.initialText = "<p align=left><font face=Arial>Hello</font></p>";
    e.wordWrap = true;
    e.multiline = true;
    e.password = true;
    e.readOnly = true;
    e.hasColor = true;
    e.color = {200, 100, 50, 25};
    e.hasMaxLength = true;
    e.maxLength = 12;
    e.hasFont = true;
    e.fontId = 7;
    e.fontHeight = 360;
    e.autoSize = true;
    e.hasLayout = true;
    e.align = 2;
    e.leftMargin = 40;
    e.rightMargin = 60;
    e.indent = -20;
    e.leading = -10;
    e.noSelect = true;
    e.border = true;
    e.wasStatic = true;
    e.html = true;
    e.useOutlines = true;
    e.variableName = "_root.score";
    SwfWriter w;
    testsupport::writeDefineEditText(w, 1, e);
    edit_text_character_def* d = loaded<edit_text_character_def>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_root_def, m_def.get_ptr());
    flashrt::rect bound;
    d->get_bound(&bound);
    EXPECT_EQ(bound.m_x_max, 2000.0f);
    EXPECT_EQ(bound.m_y_min, -40.0f);
    EXPECT_EQ(bound.m_y_max, 400.0f);
    EXPECT_TRUE(d->m_word_wrap && d->m_multiline && d->m_password && d->m_readonly && d->m_auto_size &&
                d->m_no_select && d->m_border && d->m_html && d->m_use_outlines);
    EXPECT_EQ(d->m_font_id, 7);
    // The movie defines no font 7, so the id is kept while the font pointer is still null.
    EXPECT_EQ(d->m_font, nullptr);
    EXPECT_EQ(d->m_text_height, 360.0f);
    EXPECT_EQ(d->m_color, rgba(200, 100, 50, 25));
    EXPECT_EQ(d->m_max_length, 12);
    EXPECT_EQ(d->m_alignment, edit_text_character_def::ALIGN_CENTER);
    EXPECT_EQ(d->m_left_margin, 40.0f);
    EXPECT_EQ(d->m_right_margin, 60.0f);
    EXPECT_EQ(d->m_indent, -20.0f);
    EXPECT_EQ(d->m_leading, -10.0f);
    EXPECT_STREQ(d->m_variable_name.c_str(), "_root.score");
    // The initial text loses its mark-up even in an HTML field.
    EXPECT_STREQ(d->m_default_text.c_str(), "Hello");
}

// With the optional parts absent, the definition must show its own defaults: font id -1, height
// 240, opaque black, left alignment and no maximum length. The variable name is still read.
TEST_F(TextDefTest, DefineEditTextWithoutOptionalFieldsKeepsDefaults)
{
    SwfEditText e;
    e.variableName = "v";
    SwfWriter w;
    testsupport::writeDefineEditText(w, 1, e);
    edit_text_character_def* d = loaded<edit_text_character_def>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->m_word_wrap || d->m_multiline || d->m_password || d->m_readonly || d->m_auto_size ||
                 d->m_no_select || d->m_border || d->m_html || d->m_use_outlines);
    EXPECT_EQ(d->m_font_id, -1);
    EXPECT_EQ(d->m_text_height, 240.0f);
    EXPECT_EQ(d->m_color, rgba(0, 0, 0, 255));
    EXPECT_EQ(d->m_max_length, 0);
    EXPECT_EQ(d->m_alignment, edit_text_character_def::ALIGN_LEFT);
    EXPECT_EQ(d->m_left_margin, 0.0f);
    EXPECT_EQ(d->m_leading, 0.0f);
    EXPECT_STREQ(d->m_variable_name.c_str(), "v");
    EXPECT_STREQ(d->m_default_text.c_str(), "");
}

// The expected text lies between the first "</" and the nearest '>' before it. In "a > b</i>" that
// is " b", even though the '>' belongs to no tag. Without a closing tag, or without a '>' before
// it, the string is unchanged. Text after the first closing tag is lost, so "B" is dropped in the
// second case.
TEST(RemoveHtmlTest, KeepsTheTextBeforeTheFirstClosingTag)
{
    const std::string long_text(2000, 'x');
    struct Case
    {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"<p align=left><font face=Arial>Hello</font></p>", "Hello"},
        {"<b>A</b><i>B</i>", "A"},
        {"<p><font>Hi</font></p>", "Hi"},
        {"plain text", "plain text"},
        {"no open</b>", "no open</b>"},
        {"<p></p>", ""},
        {"a > b</i>", " b"},
        {"", ""},
        // Longer than any fixed buffer: kept whole.
        {"<p>" + long_text + "</p>", long_text},
    };
    for (const Case& c : cases)
    {
        // Shortened so that a failure in the 2000-character case does not flood the output.
        SCOPED_TRACE(c.in.substr(0, 60));
        rt_string text(c.in.c_str());
        flashrt::removeHTML(text);
        EXPECT_EQ(std::string(text.c_str()), c.out);
        // Comparing through c_str() stops at the terminator, so the stored length is checked
        // separately.
        EXPECT_EQ(text.length(), static_cast<int>(c.out.size()));
    }
}

// Flips bits in three valid tags and loads the result 400 times. What the damaged tags should mean
// is not checked, just that loading returns and that the amount of parsed data could have come
// from the input.
TEST_F(TextDefTest, MutatedTextTagsNeitherCrashNorReadPastTheTag)
{
    SwfWriter base;
    testsupport::writeDefineText(base, 33, 1, two_runs());
    SwfEditText e;
    e.hasText = true;
    e.initialText = "<b>bold</b>";
    e.hasFont = true;
    e.fontId = 3;
    e.fontHeight = 200;
    e.hasColor = true;
    e.hasMaxLength = true;
    e.maxLength = 4;
    e.hasLayout = true;
    e.variableName = "name";
    testsupport::writeDefineEditText(base, 2, e);
    testsupport::writeCsmTextSettings(base, 1, 1, 1, 1, 1);
    // The seed is fixed so that a failing round can be repeated.
    std::mt19937 rng(5233);
    for (int round = 0; round < 400; ++round)
    {
        // Starts again from the undamaged bytes, so damage does not add up over the rounds and the
        // size used as a divisor below is not zero after a cut.
        std::vector<std::uint8_t> bytes = base.bytes();
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f)
        {
            bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        }
        if (rng() % 4 == 0)
        {
            bytes.resize(rng() % bytes.size()); // cut the movie short
        }
        SwfWriter tags;
        tags.writeBytes(bytes.data(), bytes.size());
        m_def = load(tags);
        // A flipped bit may land in a character id, so the whole 16-bit id range is searched
        // rather than just ids 1 and 2. For an unused id both casts give null.
        for (int id = 0; id < 65536; id += 1)
        {
            flashrt::character_def* def = m_def->get_character_def(id);
            if (text_character_def* text = dynamic_cast<text_character_def*>(def))
            {
                // Every glyph read takes at least one bit of the tag.
                int glyphs = 0;
                for (int r = 0; r < text->m_text_glyph_records.size(); ++r)
                {
                    glyphs += text->m_text_glyph_records[r].m_glyphs.size();
                }
                EXPECT_LE(static_cast<std::size_t>(glyphs), bytes.size() * 8);
            }
            else if (edit_text_character_def* edit = dynamic_cast<edit_text_character_def*>(def))
            {
                // The text is taken from the bytes of the tag and can just get shorter when
                // mark-up is removed.
                EXPECT_LE(static_cast<std::size_t>(edit->m_default_text.length()), bytes.size());
            }
        }
    }
}

} // namespace
