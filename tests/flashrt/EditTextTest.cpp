#include "MovieTestSupport.h"

#include "flashrt/as_textformat.h"
#include "flashrt/bitmap_character.h"
#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/point.h"
#include "flashrt/text_character_def.h"
#include "tests/support/swf/HandMadeSwf.h"
#include "tools/swf/FntWriter.h"
#include "tools/swf/SwfFontWriter.h"
#include "tools/swf/SwfTextWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

using flashrt::as_value;
using flashrt::edit_text_character;
using flashrt::edit_text_character_def;
using flashrt::event_id;
using flashrt::rect;
using flashrt::rgba;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using flashrt::text_glyph_record;
using testsupport::SwfEditText;
using testsupport::SwfFont;
using testsupport::SwfWriter;

namespace
{

/// Codes of the test font; '#' and '~' are missing. Every advance is 512 units of a 1024 em, so a
/// glyph at 240 twips advances 240 / 1024 × 512 = 120 twips.
const char* const FONT_CODES = " *ABCDHabcdefghlorwxyz0123456789\xE9";

SwfFont test_font(const std::string& name = "Mono")
{
    SwfFont f;
    f.id = 1;
    f.name = name;
    f.hasLayout = true;
    for (const char* c = FONT_CODES; *c != 0; ++c)
    {
        f.codes.push_back(static_cast<unsigned char>(*c));
        f.advances.push_back(512);
        // Glyph 0 (space) is empty; the others a 100-unit square.
        if (*c == ' ')
        {
            f.glyphs.push_back({});
        }
        else
        {
            f.glyphs.push_back(
                {testsupport::SwfShapeRecord::move(0, -100), testsupport::SwfShapeRecord::styles(0, 1, 0),
                 testsupport::SwfShapeRecord::straight(100, 0), testsupport::SwfShapeRecord::straight(0, 100),
                 testsupport::SwfShapeRecord::straight(-100, 0),
                 testsupport::SwfShapeRecord::straight(0, -100)});
        }
    }
    return f;
}

SwfEditText field_tag(int width, const std::string& text = "")
{
    SwfEditText e;
    e.bounds[1] = width;
    e.bounds[3] = 2000;
    e.hasFont = true;
    e.fontId = 1;
    e.fontHeight = 240;
    e.hasColor = true;
    e.color = {10, 20, 30, 255};
    e.multiline = true;
    e.hasText = !text.empty();
    e.initialText = text;
    return e;
}

std::string text_of(const rt_string& s)
{
    return std::string(s.c_str(), static_cast<std::size_t>(s.length()));
}

std::string glyph_codes(const text_glyph_record& r)
{
    std::string out;
    for (int i = 0; i < r.m_glyphs.size(); ++i)
    {
        out += static_cast<char>(r.m_glyphs[i].m_code);
    }
    return out;
}

vitrel::video::ITexture* const FAKE_TEXTURE = reinterpret_cast<vitrel::video::ITexture*>(0x1000);
std::vector<std::string> s_loaded_textures;

vitrel::video::ITexture* load_texture(const char* name, int& width, int& height)
{
    s_loaded_textures.push_back(name);
    if (std::strcmp(name, "pic") != 0)
    {
        return nullptr;
    }
    if (width <= 0)
    {
        width = 40;
    }
    if (height <= 0)
    {
        height = 20;
    }
    return FAKE_TEXTURE;
}

class EditTextTest : public movie_test::movie_fixture
{
protected:
    ~EditTextTest() override
    {
        flashrt::register_texture_loader_callback(nullptr);
        edit_text_character::m_SharedCachePool.clear();
        edit_text_character::m_SharedCachePool.enable(false);
        m_fields.clear();
        m_root = nullptr;
        m_def = nullptr;
    }

    /// A definition of `tags` whose fonts keep their glyph outlines.
    smart_ptr<flashrt::movie_def_impl> load_with_outlines(const SwfWriter& tags)
    {
        SwfWriter body = tags;
        testsupport::writeEnd(body);
        testsupport::SwfHeader header;
        smart_ptr<flashrt::movie_def_impl> def =
            new (swf::MEMHINT_DEFAULT) flashrt::movie_def_impl(get_player(), 0, 0);
        def->read(testsupport::makeOwnedMemoryFile(SwfWriter::makeMovie(header, body.bytes(), false)));
        return def;
    }

    /// Loads a movie holding the font (id 1) and the field tag (id 2) and makes its root.
    void load_movie(const SwfEditText& tag, const SwfFont& font = test_font())
    {
        SwfWriter w;
        testsupport::writeDefineFont2(w, 48, font);
        testsupport::writeDefineEditText(w, 2, tag);
        m_def = load_with_outlines(w);
        m_root = m_def->create_instance();
    }

    flashrt::sprite_instance* clip() const
    {
        return static_cast<flashrt::sprite_instance*>(m_root->get_root_movie());
    }

    edit_text_character_def* definition() const
    {
        return static_cast<edit_text_character_def*>(m_def->get_character_def(2));
    }

    /// A field of the loaded definition under `parent` (the root clip when null).
    edit_text_character* make_field(flashrt::character* parent = nullptr)
    {
        flashrt::character* ch =
            definition()->create_character_instance(parent != nullptr ? parent : clip(), 2);
        m_fields.push_back(ch);
        return static_cast<edit_text_character*>(ch);
    }

    edit_text_character* field_with(const SwfEditText& tag, const SwfFont& font = test_font())
    {
        load_movie(tag, font);
        return make_field();
    }

    /// The field tag (id 2) placed at depth 1 of the root by a PlaceObject3 laid out by hand that
    /// carries the filter list `filters`: flags 0x02 (a character) and 0x01 (a filter list),
    /// depth 1, id 2, then the list.
    edit_text_character* placed_with_filters(const SwfEditText& tag, const hand_swf::bytes& filters)
    {
        SwfWriter w;
        testsupport::writeDefineFont2(w, 48, test_font());
        testsupport::writeDefineEditText(w, 2, tag);
        const hand_swf::bytes place =
            hand_swf::join({hand_swf::tag(hand_swf::PLACE_OBJECT_3,
                                          hand_swf::join({{0x02, 0x01, 0x01, 0x00, 0x02, 0x00}, filters})),
                            hand_swf::tag(hand_swf::SHOW_FRAME, {})});
        w.writeBytes(place.data(), place.size());
        m_def = load_with_outlines(w);
        m_root = m_def->create_instance();
        flashrt::character* ch = clip()->get_display_list().get_character_at_depth(1);
        return ch != nullptr && ch->get_kind() == flashrt::character::KIND_EDIT_TEXT
                   ? static_cast<edit_text_character*>(ch)
                   : nullptr;
    }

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

    render_test::recording_render_handler& rh() { return m_handler.handler; }

    smart_ptr<flashrt::movie_def_impl> m_def;
    smart_ptr<flashrt::root> m_root;
    std::vector<smart_ptr<flashrt::character>> m_fields;
};

// Layout.

struct line_case
{
    const char* name;
    int width;
    const char* text;
    bool html;
    bool multiline;
    int align;
    int left_margin;
    int right_margin;
    int indent;
    /// Per record: glyph codes, x offset, y offset.
    std::vector<std::tuple<std::string, float, float>> records;
};

TEST_F(EditTextTest, LayoutBreaksAlignsAndPlacesRunsAsWorkedByHand)
{
    // Size 240: a = 240 / 1024, advance 120 twips per glyph, line height 240 (the font has no
    // metrics of its own), first baseline 240. A line may reach W - right margin - 80.
    const line_case cases[] = {
        // 'Hello wor' fits, 'Hello worl' does not (limit 1300 from x 160): 'Hello' stays, the space
        // is dropped, 'world' starts line 2 at the left margin without the indent.
        {"hello world",
         1380,
         "Hello world",
         false,
         true,
         0,
         100,
         0,
         60,
         {{"Hello", 160.0f, 240.0f}, {"world", 100.0f, 480.0f}}},
        // No break point: the line breaks before each glyph that would cross 400.
        {"long word",
         480,
         "abcdefgh",
         false,
         true,
         0,
         0,
         0,
         0,
         {{"abc", 0.0f, 240.0f}, {"def", 0.0f, 480.0f}, {"gh", 0.0f, 720.0f}}},
        // '|' is a glyph of advance 0 (a space code) and a break point.
        {"bar fits", 2000, "AB|CD", false, true, 0, 0, 0, 0, {{"AB CD", 0.0f, 240.0f}}},
        {"bar breaks", 380, "AB|CD", false, true, 0, 0, 0, 0, {{"AB", 0.0f, 240.0f}, {"CD", 0.0f, 480.0f}}},
        // CR LF is one line break.
        {"cr lf", 2000, "a\r\nb", false, true, 0, 0, 0, 0, {{"a", 0.0f, 240.0f}, {"b", 0.0f, 480.0f}}},
        // Right: shifted by W - right margin - pen - 80 = 2000 - 100 - 240 - 80.
        {"right", 2000, "ab", false, false, 1, 0, 100, 0, {{"ab", 1580.0f, 240.0f}}},
        {"center", 2000, "ab", false, false, 2, 0, 100, 0, {{"ab", 790.0f, 240.0f}}},
        {"justify", 2000, "ab", false, false, 3, 0, 100, 0, {{"ab", 0.0f, 240.0f}}},
        // Not multiline, two lines: both move by Y0 - H0/2 - M/2 = 240 - 120 - 240.
        {"single-line shift",
         480,
         "abcdef",
         false,
         false,
         0,
         0,
         0,
         0,
         {{"abc", 0.0f, 120.0f}, {"def", 0.0f, 360.0f}}},
        // A larger run in mid-line lowers the runs before it; a smaller one after it stays there.
        {"baseline drop",
         4000,
         "a<font size=\"24\">B</font>c",
         true,
         true,
         0,
         0,
         0,
         0,
         {{"a", 0.0f, 480.0f}, {"B", 120.0f, 480.0f}, {"c", 360.0f, 480.0f}}},
        // &nbsp; is one space glyph and no break point.
        {"nbsp", 2000, "a&nbsp;b", true, true, 0, 0, 0, 0, {{"a b", 0.0f, 240.0f}}},
    };
    for (const line_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SwfEditText tag = field_tag(c.width);
        tag.multiline = c.multiline;
        tag.hasLayout = true;
        tag.align = static_cast<std::uint8_t>(c.align);
        tag.leftMargin = static_cast<std::uint16_t>(c.left_margin);
        tag.rightMargin = static_cast<std::uint16_t>(c.right_margin);
        tag.indent = static_cast<std::int16_t>(c.indent);
        edit_text_character* f = field_with(tag);
        f->set_text_value(rt_string(c.text), c.html);
        ASSERT_EQ(f->m_text_glyph_records.size(), static_cast<int>(c.records.size()));
        for (std::size_t i = 0; i < c.records.size(); ++i)
        {
            SCOPED_TRACE(i);
            const text_glyph_record& r = f->m_text_glyph_records[static_cast<int>(i)];
            EXPECT_EQ(glyph_codes(r), std::get<0>(c.records[i]));
            EXPECT_FLOAT_EQ(r.m_x_offset, std::get<1>(c.records[i]));
            EXPECT_FLOAT_EQ(r.m_y_offset, std::get<2>(c.records[i]));
            EXPECT_TRUE(r.m_has_x_offset);
            EXPECT_TRUE(r.m_has_y_offset);
        }
    }
}

TEST_F(EditTextTest, GlyphAdvancesAndTheBarHaveTheWorkedWidths)
{
    edit_text_character* f = field_with(field_tag(4000));
    f->set_text_value(rt_string("A|B"), false);
    ASSERT_EQ(f->m_text_glyph_records.size(), 1);
    const text_glyph_record& r = f->m_text_glyph_records[0];
    ASSERT_EQ(r.m_glyphs.size(), 3);
    EXPECT_EQ(r.m_glyphs[0].m_advance, 120.0f);
    EXPECT_EQ(r.m_glyphs[1].m_advance, 0.0f);
    EXPECT_EQ(r.m_glyphs[1].m_code, 32);
    EXPECT_EQ(r.m_glyphs[2].m_size, 12); // 240 twips = 12 pixels
    // textWidth: pen positions 120 and 240 (0.05 pixels a twip).
    EXPECT_DOUBLE_EQ(script_test::member(f, "textWidth").to_number(), 12.0);
}

TEST_F(EditTextTest, CursorIsDrawnAfterTheThirdGlyphAsARedLine)
{
    edit_text_character* f = field_with(field_tag(4000, "abcdef"));
    ASSERT_TRUE(f->on_event(event_id(event_id::SETFOCUS)));
    EXPECT_EQ(m_root->get_active_entity(), f);
    EXPECT_EQ(f->m_cursor, 6);
    for (int i = 0; i < 3; ++i)
    {
        f->on_event(event_id(event_id::KEY_PRESS, 37));
    }
    EXPECT_EQ(f->m_cursor, 3);
    EXPECT_FLOAT_EQ(f->m_xcursor, 360.0f);
    EXPECT_FLOAT_EQ(f->m_ycursor, 0.0f); // baseline 240 less the height
    rh().strips.clear();
    f->display();
    ASSERT_FALSE(rh().strips.empty());
    const auto& cursor = rh().strips.back();
    EXPECT_TRUE(cursor.line);
    EXPECT_EQ(cursor.coords, (std::vector<float>{360.0f, 0.0f, 360.0f, 240.0f}));
    EXPECT_EQ(cursor.line_color, rgba(255, 0, 0, 255));
    EXPECT_EQ(cursor.line_width, 40.0f);

    // Losing focus stops the cursor.
    ASSERT_TRUE(f->on_event(event_id(event_id::KILLFOCUS)));
    rh().strips.clear();
    f->display();
    for (const auto& s : rh().strips)
    {
        EXPECT_FALSE(s.line && s.line_color == rgba(255, 0, 0, 255) && s.line_width == 40.0f);
    }
}

// Drawing.

TEST_F(EditTextTest, MissingGlyphBoxAndUnderlineInTheDrawColour)
{
    edit_text_character* f = field_with(field_tag(4000));
    script_test::log_capture::lines().clear();
    f->set_text_value(rt_string("<u>a#</u>"), true);
    EXPECT_TRUE(logged_containing("missing glyph for char 35"));
    ASSERT_EQ(f->m_text_glyph_records.size(), 1);
    rh().strips.clear();
    rh().calls.clear();
    f->display();

    // s = 240 / 1024; 'a' at x 0, '#' at x 120, both on baseline 240.
    const float s = 240.0f / 1024.0f;
    std::vector<const render_test::recording_render_handler::drawn_strip*> lines;
    for (const auto& strip : rh().strips)
    {
        if (strip.line)
        {
            lines.push_back(&strip);
        }
    }
    ASSERT_EQ(lines.size(), 2u);
    // The underline under 'a': (0, 60) to (advance / s, 60) = (512, 60).
    EXPECT_EQ(lines[0]->coords, (std::vector<float>{0.0f, 60.0f, 512.0f, 60.0f}));
    EXPECT_EQ(lines[0]->line_color, rgba(10, 20, 30, 255));
    EXPECT_FLOAT_EQ(lines[0]->m.m_[0][0], s);
    EXPECT_FLOAT_EQ(lines[0]->m.m_[1][2], 240.0f);
    // '#' has no glyph: the 5-point box, no underline, at x 120.
    EXPECT_EQ(lines[1]->coords, (std::vector<float>{32, 32, 480, 32, 480, -656, 32, -656, 32, 32}));
    EXPECT_EQ(lines[1]->line_color, rgba(10, 20, 30, 255));
    EXPECT_FLOAT_EQ(lines[1]->m.m_[0][2], 120.0f);
    EXPECT_FLOAT_EQ(lines[1]->m.m_[1][1], s);
    // The outline of 'a' is filled in the record colour.
    bool filled = false;
    for (const auto& strip : rh().strips)
    {
        filled = filled || (!strip.line && strip.fill_color == rgba(10, 20, 30, 255));
    }
    EXPECT_TRUE(filled);
}

TEST_F(EditTextTest, InlineImagesStandOnTheBaselineAndNeverLoadUnsafeNames)
{
    flashrt::register_texture_loader_callback(&load_texture);
    s_loaded_textures.clear();
    edit_text_character* f = field_with(field_tag(8000));
    f->set_text_value(rt_string("a<img src=\"pic\" width=\"40\" height=\"20\">b"), true);
    ASSERT_EQ(f->m_text_glyph_records.size(), 3);
    EXPECT_EQ(s_loaded_textures, std::vector<std::string>{"pic"});
    // The image lowers the line to the pen's top plus 400 twips and advances 800.
    const text_glyph_record& image = f->m_text_glyph_records[1];
    EXPECT_FALSE(image.m_has_font);
    EXPECT_EQ(image.m_x_offset, 120.0f);
    EXPECT_EQ(image.m_y_offset, 400.0f);
    EXPECT_EQ(f->m_text_glyph_records[0].m_y_offset, 400.0f);
    ASSERT_EQ(image.m_glyphs.size(), 1);
    EXPECT_EQ(image.m_glyphs[0].m_kind, 2);
    EXPECT_EQ(image.m_glyphs[0].m_advance, 800.0f);
    EXPECT_EQ(image.m_glyphs[0].m_code, 0xFFFF);
    EXPECT_EQ(f->m_text_glyph_records[2].m_x_offset, 920.0f);

    rh().bitmaps.clear();
    f->display();
    ASSERT_EQ(rh().bitmaps.size(), 1u);
    const auto& quad = rh().bitmaps[0];
    EXPECT_EQ(quad.coords.m_x_min, 0.0f);
    EXPECT_EQ(quad.coords.m_x_max, 800.0f);
    EXPECT_EQ(quad.coords.m_y_min, -400.0f);
    EXPECT_EQ(quad.coords.m_y_max, 0.0f);
    EXPECT_EQ(quad.uv.m_x_max, 1.0f);
    EXPECT_EQ(quad.uv.m_y_max, 1.0f);
    EXPECT_EQ(quad.m.m_[0][0], 1.0f); // height 1024: scale 1
    EXPECT_EQ(quad.m.m_[0][2], 120.0f);
    EXPECT_EQ(quad.m.m_[1][2], 400.0f);
    EXPECT_EQ(quad.color, rgba(255, 255, 255, 255));

    // "widthOnly" keeps the line's baseline.
    smart_ptr<flashrt::as_textformat> format =
        new (swf::MEMHINT_DEFAULT) flashrt::as_textformat(get_player());
    format->set_member("imageWrapping", as_value("widthOnly"));
    f->reset_format(format.get_ptr());
    f->format_text(true);
    EXPECT_EQ(f->m_text_glyph_records[0].m_y_offset, 240.0f);

    // Absolute names and parent steps are refused before the loader, and logged.
    for (const char* name : {"/etc/x", "..\\\\x", "a/../b", "\\\\server\\\\x", "C:x"})
    {
        SCOPED_TRACE(name);
        s_loaded_textures.clear();
        script_test::log_capture::lines().clear();
        f->set_text_value(rt_string((std::string("<img src=\"") + name + "\">").c_str()), true);
        EXPECT_TRUE(s_loaded_textures.empty());
        EXPECT_TRUE(logged_containing("refused"));
    }
}

std::map<std::string, std::string> s_font_files;

bool lookup_font(const char* name, bool bold, bool italic, char* buffer, int size)
{
    const std::string key = std::string(name) + (bold ? "B" : "") + (italic ? "I" : "");
    auto it = s_font_files.find(key);
    if (it == s_font_files.end())
    {
        return false;
    }
    std::strncpy(buffer, it->second.c_str(), static_cast<std::size_t>(size) - 1);
    return true;
}

TEST_F(EditTextTest, BitmapGlyphQuadsFromTheCacheAsWorkedByHand)
{
    // One 15 × 15 glyph 'A' whose columns run from 2 to 9 and whose baseline is row 13.
    testsupport::FntFont fnt;
    fnt.width = 15;
    fnt.height = 15;
    fnt.baseline = 13;
    fnt.firstCode = 'A';
    fnt.spacing = 1;
    testsupport::FntGlyph g;
    g.left = 2;
    g.right = 9;
    g.coded = testsupport::encodeFntPixels(std::vector<std::uint32_t>(225, 0xFFFFFFFFu));
    fnt.glyphs.push_back(g);
    const std::string path = ::testing::TempDir() + "edit_text_cells.fnt";
    {
        const std::vector<std::uint8_t> bytes = testsupport::writeFnt(fnt);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    s_font_files["Cells"] = path;
    flashrt::register_fontfile_callback(&lookup_font);
    m_context.m_bitmap_glyph_provider =
        new (swf::MEMHINT_DEFAULT) flashrt::default_bitmap_glyph_provider(64, 64, true);

    SwfEditText tag = field_tag(8000);
    tag.fontHeight = 400; // 20 pixels
    edit_text_character* f = field_with(tag, test_font("Cells"));
    f->set_text_value(rt_string("A"), false);
    ASSERT_EQ(f->m_text_glyph_records.size(), 1);
    const text_glyph_record& r = f->m_text_glyph_records[0];
    ASSERT_EQ(r.m_glyphs.size(), 1);
    // Advance 460 units (23 pixels × 20) at a = 400 / 1024.
    EXPECT_FLOAT_EQ(r.m_glyphs[0].m_advance, 460.0f * 400.0f / 1024.0f);
    EXPECT_EQ(r.m_y_offset, 400.0f);

    // Preloading places the glyph in the cache before any drawing.
    flashrt::bitmap_glyph_texture_cache* cache = m_context.m_bitmap_glyph_provider->m_texture_cache;
    EXPECT_EQ(cache->m_used_regions.size(), 0);
    f->preload_glyphs();
    EXPECT_EQ(cache->m_used_regions.size(), 1);
    unsigned short codes[2] = {'A', '#'};
    EXPECT_EQ(edit_text_character::preload_glyph_codes(&m_context, codes, 2, f->get_font(), 20, nullptr), 2);
    EXPECT_EQ(cache->m_used_regions.size(), 1); // 'A' at 20 pixels is there already; '#' has no glyph
    EXPECT_EQ(edit_text_character::preload_glyph_codes(&m_context, codes, 1, f->get_font(), 30, nullptr), 1);
    EXPECT_EQ(cache->m_used_regions.size(), 2);
    cache->reset();
    EXPECT_EQ(edit_text_character::preload_glyph_codes(&m_context, codes, 0, f->get_font(), 20, nullptr), 0);

    rh().bitmaps.clear();
    f->display();
    ASSERT_EQ(rh().bitmaps.size(), 1u);
    const auto& quad = rh().bitmaps[0];
    // Bounds are fractions of the 16-pixel cell: x 2/16 .. 15/16, y 13/16 .. 15/16. The region is
    // the first cell of the 64 × 64 texture, 16 pixels wide. d = (-x min, x max - x min, -y min,
    // y max - y min) × 1024 / 20 × 16.
    const float unit = 1024.0f / 20.0f * 16.0f;
    EXPECT_FLOAT_EQ(quad.coords.m_x_min, -0.125f * unit);
    EXPECT_FLOAT_EQ(quad.coords.m_x_max, 0.8125f * unit);
    EXPECT_FLOAT_EQ(quad.coords.m_y_min, -0.8125f * unit);
    EXPECT_FLOAT_EQ(quad.coords.m_y_max, 0.125f * unit);
    // t = (0, 16 × 15/16, 0, 16 × 15/16) / 64.
    EXPECT_FLOAT_EQ(quad.uv.m_x_min, 0.0f);
    EXPECT_FLOAT_EQ(quad.uv.m_x_max, 15.0f / 64.0f);
    EXPECT_FLOAT_EQ(quad.uv.m_y_min, 0.0f);
    EXPECT_FLOAT_EQ(quad.uv.m_y_max, 15.0f / 64.0f);
    EXPECT_FLOAT_EQ(quad.m.m_[0][0], 400.0f / 1024.0f);
    EXPECT_FLOAT_EQ(quad.m.m_[1][1], 400.0f / 1024.0f);
    EXPECT_FLOAT_EQ(quad.m.m_[1][2], 400.0f);
    EXPECT_EQ(quad.color, rgba(10, 20, 30, 255));
    EXPECT_EQ(quad.bi, m_context.m_bitmap_glyph_provider->m_texture_cache->m_texture.get_ptr());

    // Drawn again: the same quad. After the cache gave its regions up and placed another glyph in
    // the first cell, the glyph is looked up again and drawn from its new cell.
    const auto first = quad;
    f->display();
    ASSERT_EQ(rh().bitmaps.size(), 2u);
    EXPECT_EQ(rh().bitmaps[1].uv.m_x_max, first.uv.m_x_max);
    EXPECT_EQ(rh().bitmaps[1].coords.m_x_min, first.coords.m_x_min);
    cache->reset();
    rect other;
    cache->get_glyph_region('A', f->m_text_glyph_records[0].m_glyphs[0].m_fontentity, 30, other);
    EXPECT_EQ(other.m_x_min, 0.0f);
    f->display();
    ASSERT_EQ(rh().bitmaps.size(), 3u);
    EXPECT_FLOAT_EQ(rh().bitmaps[2].uv.m_x_min, 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(rh().bitmaps[2].uv.m_x_max, 31.0f / 64.0f);
    EXPECT_FLOAT_EQ(rh().bitmaps[2].coords.m_x_min, first.coords.m_x_min);

    flashrt::register_fontfile_callback(nullptr);
    std::remove(path.c_str());
}

/// A filter as the list reader stores it; `glow_level` only for glows.
flashrt::filter make_filter(int kind, std::uint32_t argb, int glow_level, float bx, float by)
{
    flashrt::filter f{};
    f.m_kind = kind;
    f.m_color = argb;
    if (kind == flashrt::filter::GLOW)
    {
        f.m_glow_level = glow_level;
    }
    f.m_blur_x = bx;
    f.m_blur_y = by;
    return f;
}

TEST_F(EditTextTest, FilteredPassWithoutItsImageDrawsNothingOutsideTheGlyphsCell)
{
    s_font_files["Sans"] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    flashrt::register_fontfile_callback(&lookup_font);
    m_context.m_glyph_provider = new (swf::MEMHINT_DEFAULT) flashrt::glyph_provider(64, 64, true, 1.0f);
    SwfEditText tag = field_tag(8000);
    tag.fontHeight = 400; // 20 pixels
    edit_text_character* f = field_with(tag, test_font("Sans"));
    f->set_text_value(rt_string("A"), false);
    ASSERT_EQ(f->m_text_glyph_records.size(), 1);
    ASSERT_EQ(f->m_text_glyph_records[0].m_glyphs.size(), 1);
    ASSERT_EQ(f->m_text_glyph_records[0].m_glyphs[0].m_bitmap.get_ptr(),
              m_context.m_glyph_provider->m_glyph_cache->m_texture.get_ptr());

    // The plain glyph fits the 64 x 64 texture and is drawn from its own cell.
    rh().bitmaps.clear();
    flashrt::display_glyph_records(f, f->m_text_glyph_records, nullptr, flashrt::point(0.0f, 0.0f), nullptr,
                                   0, 0, 0);
    ASSERT_EQ(rh().bitmaps.size(), 1u);
    const rect plain_uv = rh().bitmaps[0].uv;
    EXPECT_LE(plain_uv.m_x_max, 1.0f);

    // Glow 40 and blur 40 pad the glyph past the texture: their images are refused, and the pass
    // draws nothing rather than the plain cell widened by the pad into its neighbours' texels.
    struct pass
    {
        unsigned char glow;
        unsigned char blur;
    };
    for (const pass& p : {pass{40, 0}, pass{0, 40}})
    {
        SCOPED_TRACE(int(p.glow) * 1000 + p.blur);
        rh().bitmaps.clear();
        flashrt::display_glyph_records(f, f->m_text_glyph_records, nullptr, flashrt::point(0.0f, 0.0f),
                                       nullptr, p.glow, p.blur, p.blur);
        EXPECT_EQ(rh().bitmaps.size(), 0u);
    }
}

TEST_F(EditTextTest, DeviceGlyphWithItsOwnImageIsNeverLookedUpInTheBitmapFontCache)
{
    // A device provider without a texture cache gives each glyph its own image; the bitmap-font
    // cache beside it knows nothing of that glyph's font entity and is not asked for it.
    s_font_files["Sans"] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    flashrt::register_fontfile_callback(&lookup_font);
    m_context.m_glyph_provider = new (swf::MEMHINT_DEFAULT) flashrt::glyph_provider(0, 0, true, 1.0f);
    m_context.m_bitmap_glyph_provider =
        new (swf::MEMHINT_DEFAULT) flashrt::default_bitmap_glyph_provider(64, 64, true);
    SwfEditText tag = field_tag(8000);
    tag.fontHeight = 400; // 20 pixels
    edit_text_character* f = field_with(tag, test_font("Sans"));
    f->set_text_value(rt_string("A"), false);
    ASSERT_EQ(f->m_text_glyph_records.size(), 1);
    ASSERT_EQ(f->m_text_glyph_records[0].m_glyphs.size(), 1);
    const flashrt::glyph& g = f->m_text_glyph_records[0].m_glyphs[0];
    ASSERT_NE(g.m_bitmap.get_ptr(), nullptr);
    ASSERT_NE(g.m_bitmap.get_ptr(), m_context.m_bitmap_glyph_provider->m_texture_cache->m_texture.get_ptr());

    f->preload_glyphs();
    EXPECT_EQ(m_context.m_bitmap_glyph_provider->m_texture_cache->m_used_regions.size(), 0);
    rh().bitmaps.clear();
    f->display();
    ASSERT_EQ(rh().bitmaps.size(), 1u);
    // Drawn from its own image as without any cache: the texture rectangle is its bounds.
    EXPECT_EQ(rh().bitmaps[0].bi, g.m_bitmap.get_ptr());
    EXPECT_EQ(rh().bitmaps[0].uv.m_x_min, 0.0f);
    EXPECT_EQ(rh().bitmaps[0].uv.m_x_max, g.m_bounds.m_x_max);
    EXPECT_EQ(rh().bitmaps[0].uv.m_y_min, 0.0f);
    EXPECT_EQ(rh().bitmaps[0].uv.m_y_max, g.m_bounds.m_y_max);
}

TEST_F(EditTextTest, AGlowOfWholeStrengthFromThePlaceTagDrawsAtItsLevelInTenths)
{
    // One glow: colour 10, 11, 12 with alpha 200 (RGBA bytes), blur x 3.0 and blur y 4.0 (16.16),
    // strength 2.0 (8.8: fraction 0x00, then 0x02), flags 0x21 (composite source, one pass). The
    // pass draws at 2 × 0.1 × 200 = 40, offset (-3 × 20, -4 × 20).
    const hand_swf::bytes filters = {0x01, 0x02, 0x0A, 0x0B, 0x0C, 0xC8, 0x00, 0x00, 0x03,
                                     0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x21};
    edit_text_character* f = placed_with_filters(field_tag(4000, "#"), filters);
    ASSERT_NE(f, nullptr);
    rh().strips.clear();
    f->display();
    ASSERT_EQ(rh().strips.size(), 2u);
    EXPECT_EQ(rh().strips[0].line_color, rgba(10, 11, 12, 40));
    EXPECT_FLOAT_EQ(rh().strips[0].m.m_[0][2], -60.0f);
    EXPECT_FLOAT_EQ(rh().strips[0].m.m_[1][2], 240.0f - 80.0f);
    EXPECT_EQ(rh().strips[1].line_color, rgba(10, 20, 30, 255));
}

TEST_F(EditTextTest, FilterPassesRunLastFirstWithTheirColoursAndOffsets)
{
    // A missing glyph draws its box in the pass's draw colour, so each pass shows as one strip.
    // The list, laid out by hand (RGBA colours, 16.16 blurs, angle and distance, 8.8 strengths
    // read as fraction byte then flag byte):
    const hand_swf::bytes filters = {
        0x04,
        // Glow: 1, 2, 3 alpha 200, blurs 2 and 2, strength 0.0: level 0, no pass.
        0x02, 0x01, 0x02, 0x03, 0xC8, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x21,
        // Drop shadow: 4, 5, 6 alpha 128, blurs 1 and 2, angle 0, distance 3, strength 1.0, flag
        // byte 0.
        0x00, 0x04, 0x05, 0x06, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x03, 0x00, 0x00, 0x01, 0x00,
        // Glow: 10, 11, 12 alpha 200, blurs 3 and 4, strength 5.0: level 5.
        0x02, 0x0A, 0x0B, 0x0C, 0xC8, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x05, 0x21,
        // Blur with both blurs 0: ignored.
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
    edit_text_character* f = placed_with_filters(field_tag(4000, "#"), filters);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->get_effect().m_filters.size(), 4);
    rh().strips.clear();
    f->display();
    ASSERT_EQ(rh().strips.size(), 3u);
    // The glow of level 5: alpha 5 × 0.1 × 200 = 100, offset (-3 × 20, -4 × 20).
    EXPECT_EQ(rh().strips[0].line_color, rgba(10, 11, 12, 100));
    EXPECT_FLOAT_EQ(rh().strips[0].m.m_[0][2], -60.0f);
    EXPECT_FLOAT_EQ(rh().strips[0].m.m_[1][2], 240.0f - 80.0f);
    // The drop shadow: its own colour, offset ((-1 + cos 0 × 3) × 20, (-2 + sin 0 × 3) × 20).
    EXPECT_EQ(rh().strips[1].line_color, rgba(4, 5, 6, 128));
    EXPECT_FLOAT_EQ(rh().strips[1].m.m_[0][2], 40.0f);
    EXPECT_FLOAT_EQ(rh().strips[1].m.m_[1][2], 240.0f - 40.0f);
    // The glow of level 0 is skipped; the plain pass comes last in the field's colour.
    EXPECT_EQ(rh().strips[2].line_color, rgba(10, 20, 30, 255));
    EXPECT_FLOAT_EQ(rh().strips[2].m.m_[0][2], 0.0f);

    // A blur with a size replaces the plain pass: record colour, offset (-2 × 20, 0).
    flashrt::effect blurred;
    blurred.m_filters.push_back(make_filter(flashrt::filter::BLUR, 0, 0, 2, 0));
    f->set_effect(blurred);
    rh().strips.clear();
    f->display();
    ASSERT_EQ(rh().strips.size(), 1u);
    EXPECT_EQ(rh().strips[0].line_color, rgba(10, 20, 30, 255));
    EXPECT_FLOAT_EQ(rh().strips[0].m.m_[0][2], -40.0f);
}

TEST_F(EditTextTest, FieldWithoutFiltersTakesThoseOfTheNearestAncestor)
{
    load_movie(field_tag(4000, "#"));
    flashrt::character* parent = clip()->add_empty_movieclip("holder", 5);
    flashrt::effect e;
    e.m_filters.push_back(make_filter(flashrt::filter::GLOW, 0xFF000000u, 10, 1, 1));
    parent->set_effect(e);
    edit_text_character* f = make_field(parent);
    rh().strips.clear();
    f->display();
    ASSERT_EQ(rh().strips.size(), 2u);
    EXPECT_EQ(rh().strips[0].line_color, rgba(0, 0, 0, 255)); // 10 × 0.1 × 255
}

TEST_F(EditTextTest, BorderDrawsBackgroundAndOutline)
{
    SwfEditText tag = field_tag(1000);
    tag.bounds[0] = -20;
    tag.bounds[2] = -40;
    tag.bounds[3] = 600;
    tag.border = true;
    edit_text_character* f = field_with(tag);
    f->set_member("backgroundColor", as_value(0x102030));
    rh().strips.clear();
    f->display();
    ASSERT_EQ(rh().strips.size(), 2u);
    EXPECT_FALSE(rh().strips[0].line);
    EXPECT_EQ(rh().strips[0].fill_color, rgba(0x10, 0x20, 0x30, 255));
    EXPECT_EQ(rh().strips[0].coords, (std::vector<float>{-20, -40, 1000, -40, -20, 600, 1000, 600}));
    EXPECT_TRUE(rh().strips[1].line);
    EXPECT_EQ(rh().strips[1].line_color, rgba(0, 0, 0, 255));
    EXPECT_EQ(rh().strips[1].coords.size(), 10u);
}

// Text, keys and the variable.

TEST_F(EditTextTest, KeysWorkOnWholeUtf8Characters)
{
    load_movie(
        []
        {
            SwfEditText t = field_tag(8000, "abc");
            t.variableName = "typed";
            return t;
        }());
    edit_text_character* f = make_field();
    ASSERT_TRUE(f->on_event(event_id(event_id::SETFOCUS)));
    struct step
    {
        int key;
        const char* text;
        int cursor;
    };
    const step steps[] = {
        {8, "ab", 2},
        {37, "ab", 1},
        {65, "aAb", 2},
        {0xE9,
         "aA\xC3\xA9"
         "b",
         4}, // 'é' goes in as its two UTF-8 bytes
        {37,
         "aA\xC3\xA9"
         "b",
         2}, // and the cursor steps over both
        {39,
         "aA\xC3\xA9"
         "b",
         4},
        {8, "aAb", 2},
        {39, "aAb", 3},
        {0xE9, "aAb\xC3\xA9", 5},
        {37, "aAb\xC3\xA9", 3},
        {46, "aAb", 3}, // delete takes the whole character at the cursor
        {34, "aAb", 0},
        {33, "aAb", 3},
        {38, "aAb", 0},
        {46, "Ab", 0},
        {40, "Ab", 2},
        {39, "Ab", 2}, // not past the end
        {36, "Ab", 0},
        {37, "Ab", 0}, // not below 0
        {8, "Ab", 0},
    };
    for (const step& s : steps)
    {
        SCOPED_TRACE(s.key);
        EXPECT_FALSE(f->on_event(event_id(event_id::KEY_PRESS, static_cast<std::uint8_t>(s.key))));
        EXPECT_EQ(text_of(f->m_text), s.text);
        EXPECT_EQ(f->m_cursor, s.cursor);
        EXPECT_EQ(script_test::text_of(script_test::member(clip(), "typed")), s.text);
    }
}

TEST_F(EditTextTest, MaximumLengthCutsAtACharacterBoundary)
{
    SwfEditText tag = field_tag(8000);
    tag.hasMaxLength = true;
    tag.maxLength = 5;
    tag.variableName = "v";
    load_movie(tag);
    edit_text_character* f = make_field();
    f->set_text_value(rt_string("abcdefg"), false);
    EXPECT_EQ(text_of(f->m_text), "abcde");
    // The variable receives the text given, not the cut one.
    EXPECT_EQ(script_test::text_of(script_test::member(clip(), "v")), "abcdefg");
    // 'abcd' then 'é' (two bytes): the limit falls inside 'é', which is left out whole.
    f->set_text_value(rt_string("abcd\xC3\xA9"), false);
    EXPECT_EQ(text_of(f->m_text), "abcd");
    f->set_text_value(rt_string("ab"), false);
    ASSERT_TRUE(f->on_event(event_id(event_id::SETFOCUS)));
    f->on_event(event_id(event_id::KEY_PRESS, 0xE9));
    f->on_event(event_id(event_id::KEY_PRESS, 0xE9));
    EXPECT_EQ(text_of(f->m_text), "ab\xC3\xA9");
    EXPECT_EQ(f->m_cursor, 4);
}

TEST_F(EditTextTest, PasswordFieldsDrawOneStarPerCharacter)
{
    SwfEditText tag = field_tag(8000);
    tag.password = true;
    tag.variableName = "secret";
    load_movie(tag);
    edit_text_character* f = make_field();
    f->set_text_value(rt_string("a\xC3\xA9"
                                "b"),
                      false);
    ASSERT_EQ(f->m_text_glyph_records.size(), 1);
    EXPECT_EQ(glyph_codes(f->m_text_glyph_records[0]), "***");
    EXPECT_EQ(text_of(f->m_text), "a\xC3\xA9"
                                  "b");
    EXPECT_EQ(script_test::text_of(script_test::member(clip(), "secret")), "a\xC3\xA9"
                                                                           "b");
    EXPECT_EQ(script_test::text_of(script_test::member(f, "text")), "a\xC3\xA9"
                                                                    "b");
    // The cursor stands after the stars of the characters before it: 'é' ends at byte 3.
    ASSERT_TRUE(f->on_event(event_id(event_id::SETFOCUS)));
    f->on_event(event_id(event_id::KEY_PRESS, 37));
    EXPECT_EQ(f->m_cursor, 3);
    EXPECT_FLOAT_EQ(f->m_xcursor, 240.0f);
}

TEST_F(EditTextTest, VariableBindingPullsAndWrites)
{
    SwfEditText tag = field_tag(8000, "default");
    tag.variableName = "score";
    load_movie(tag);
    clip()->set_member("score", as_value(10));
    edit_text_character* f = make_field();
    EXPECT_EQ(text_of(f->m_text), "10");
    EXPECT_TRUE(f->get_needs_advance());
    clip()->set_member("score", as_value(11));
    f->advance(0.0f);
    EXPECT_EQ(text_of(f->m_text), "11");
    ASSERT_TRUE(f->on_event(event_id(event_id::SETFOCUS)));
    f->on_event(event_id(event_id::KEY_PRESS, '5'));
    EXPECT_EQ(script_test::text_of(script_test::member(clip(), "score")), "115");

    // A path names another clip's variable.
    load_movie(
        []
        {
            SwfEditText t = field_tag(8000, "x");
            t.variableName = "inner.count";
            return t;
        }());
    flashrt::character* inner = clip()->add_empty_movieclip("inner", 3);
    inner->set_member("count", as_value("7"));
    edit_text_character* g = make_field();
    EXPECT_EQ(text_of(g->m_text), "7");
}

TEST_F(EditTextTest, VariablesThatLeadBackToTheFieldEndTheirWrite)
{
    // A field bound to its own "text", and two fields bound to each other's: setting the text
    // writes each variable once instead of writing them back and forth without end.
    SwfEditText tag = field_tag(8000, "");
    tag.variableName = "me.text";
    load_movie(tag);
    edit_text_character* f = make_field();
    clip()->set_member("me", as_value(f));
    f->set_text_value(rt_string("own"), false);
    EXPECT_EQ(text_of(f->m_text), "own");

    SwfEditText a_tag = field_tag(8000, "");
    a_tag.variableName = "b.text";
    load_movie(a_tag);
    edit_text_character* a = make_field();
    smart_ptr<edit_text_character_def> b_def =
        new (swf::MEMHINT_DEFAULT) edit_text_character_def(*definition());
    b_def->m_variable_name = "a.text";
    edit_text_character* b = static_cast<edit_text_character*>(b_def->create_character_instance(clip(), 3));
    m_fields.push_back(b);
    clip()->set_member("a", as_value(a));
    clip()->set_member("b", as_value(b));
    a->set_text_value(rt_string("ping"), false);
    EXPECT_EQ(text_of(a->m_text), "ping");
    EXPECT_EQ(text_of(b->m_text), "ping");
    b->set_member("text", as_value("pong"));
    EXPECT_EQ(text_of(a->m_text), "pong");
    EXPECT_EQ(text_of(b->m_text), "pong");
}

TEST_F(EditTextTest, PropertiesAndTheMemberAnAssignmentLeaves)
{
    edit_text_character* f = field_with(field_tag(4000, "start"));
    edit_text_character* other = make_field();
    f->set_member("wordWrap", as_value(true));
    EXPECT_TRUE(script_test::member(other, "wordWrap").to_bool());
    EXPECT_EQ(script_test::text_of(script_test::member(f, "type")), "input");
    f->set_member("type", as_value("DYNAMIC"));
    EXPECT_EQ(script_test::text_of(script_test::member(other, "type")), "dynamic");
    EXPECT_FALSE(other->can_handle_mouse_event());
    EXPECT_FALSE(other->on_event(event_id(event_id::SETFOCUS)));
    f->set_member("type", as_value("other"));
    EXPECT_TRUE(definition()->m_readonly);
    f->set_member("type", as_value("Input"));
    EXPECT_FALSE(definition()->m_readonly);

    f->set_member("textColor", as_value(0x123456));
    EXPECT_EQ(f->m_color, rgba(0x12, 0x34, 0x56, 255));
    EXPECT_DOUBLE_EQ(script_test::member(f, "textColor").to_number(), 0x123456);

    // The script's assignment stays as an ordinary member; the game's later text shows.
    f->set_member("text", as_value("script"));
    f->set_text_value(rt_string("game"), false);
    EXPECT_EQ(script_test::text_of(script_test::member(f, "text")), "script");
    EXPECT_EQ(text_of(f->m_text), "game");
    EXPECT_EQ(glyph_codes(f->m_text_glyph_records[0]), "game");
    EXPECT_TRUE(script_test::member(f, "getTextFormat").is_function());

    // Resize applies once.
    f->Resize(0.5f);
    f->Resize(0.5f);
    EXPECT_EQ(f->m_text_height, 120.0f);
}

TEST_F(EditTextTest, GetTextFormatOfWhiteGivesMinusOneAndRestoresWhite)
{
    SwfEditText tag = field_tag(4000, "x");
    tag.color = {255, 255, 255, 255};
    tag.hasLayout = true;
    tag.align = 2;
    tag.leftMargin = 40;
    edit_text_character* f = field_with(tag);
    flashrt::as_environment env(get_player());
    as_value result;
    as_value this_value(f);
    flashrt::get_textformat(flashrt::fn_call(&result, f, &this_value, &env, 0, -1, "getTextFormat"));
    flashrt::as_object* format = result.to_object();
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(format->is(flashrt::AS_TEXTFORMAT));
    EXPECT_DOUBLE_EQ(script_test::member(format, "color").to_number(), -1.0);
    EXPECT_DOUBLE_EQ(script_test::member(format, "size").to_number(), 12.0);
    EXPECT_DOUBLE_EQ(script_test::member(format, "leftMargin").to_number(), 2.0);
    EXPECT_EQ(script_test::text_of(script_test::member(format, "align")), "center");
    EXPECT_EQ(script_test::text_of(script_test::member(format, "font")), "Mono");
    EXPECT_EQ(script_test::text_of(script_test::member(format, "imageWrapping")), "normal");

    f->set_member("textColor", as_value(0));
    EXPECT_EQ(f->m_color, rgba(0, 0, 0, 255));
    env.push(result);
    as_value ignored;
    flashrt::set_textformat(
        flashrt::fn_call(&ignored, f, &this_value, &env, 1, env.get_top_index(), "setTextFormat"));
    env.drop(1);
    EXPECT_EQ(f->m_color, rgba(255, 255, 255, 255));
    EXPECT_EQ(f->m_alignment, 2);
    EXPECT_EQ(f->m_left_margin, 40.0f);

    // A plain object is not a TextFormat: nothing changes.
    f->set_member("textColor", as_value(0));
    smart_ptr<flashrt::as_object> plain = make_object();
    plain->set_member("color", as_value(-1));
    env.push(as_value(plain.get_ptr()));
    flashrt::set_textformat(
        flashrt::fn_call(&ignored, f, &this_value, &env, 1, env.get_top_index(), "setTextFormat"));
    env.drop(1);
    EXPECT_EQ(f->m_color, rgba(0, 0, 0, 255));

    // A new font name that is not exported gives a new empty font with the wanted style.
    smart_ptr<flashrt::as_textformat> bold = new (swf::MEMHINT_DEFAULT) flashrt::as_textformat(get_player());
    bold->set_member("font", as_value("Other"));
    bold->set_member("bold", as_value(true));
    f->reset_format(bold.get_ptr());
    EXPECT_EQ(text_of(f->get_font()->m_name), "Other");
    EXPECT_TRUE(f->get_font()->m_bold);
    EXPECT_NE(f->get_font(), definition()->m_font.get_ptr());
}

TEST_F(EditTextTest, SetTextFormatIgnoresNumbersThatAreNotFiniteAndSaturatesHugeSizes)
{
    struct format_case
    {
        const char* member;
        double value;
        /// The size the field reads back afterwards, points.
        double size;
    };
    const double nan = std::nan("");
    const format_case cases[] = {
        {"size", nan, 12.0},
        {"size", HUGE_VAL, 12.0},
        {"size", -HUGE_VAL, 12.0},
        {"leftMargin", nan, 12.0},
        {"letterSpacing", HUGE_VAL, 12.0},
        // The largest float below 2^31 twips, in points.
        {"size", 1e12, 2147483520.0 / 20.0},
    };
    for (const format_case& c : cases)
    {
        SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.value));
        edit_text_character* f = field_with(field_tag(4000, "ab"));
        smart_ptr<flashrt::as_textformat> format =
            new (swf::MEMHINT_DEFAULT) flashrt::as_textformat(get_player());
        format->set_member(c.member, as_value(c.value));
        f->reset_format(format.get_ptr());
        EXPECT_TRUE(std::isfinite(f->m_left_margin));
        EXPECT_TRUE(std::isfinite(f->m_letter_spacing));
        EXPECT_FLOAT_EQ(f->m_text_height * 0.05f, static_cast<float>(c.size));
        ASSERT_GT(f->m_text_glyph_records.size(), 0);
        for (int r = 0; r < f->m_text_glyph_records.size(); ++r)
        {
            const text_glyph_record& rec = f->m_text_glyph_records[r];
            // A huge size lays out at the largest height rather than a wrapped-around negative one.
            EXPECT_GT(rec.m_text_height, 0.0f);
            EXPECT_TRUE(std::isfinite(rec.m_x_offset));
            for (int i = 0; i < rec.m_glyphs.size(); ++i)
            {
                EXPECT_TRUE(std::isfinite(rec.m_glyphs[i].m_advance));
            }
        }
    }
}

TEST_F(EditTextTest, SharedTextCacheGivesTheParentsTextFromTheFirstLayout)
{
    load_movie(field_tag(4000, "default"));
    flashrt::character* button = clip()->add_empty_movieclip("playBtn", 2);
    edit_text_character::m_SharedCachePool.set(rt_string("playBtn"), rt_string("Play"));
    edit_text_character* off = make_field(button);
    EXPECT_EQ(text_of(off->m_text), "default"); // disabled: no lookup
    edit_text_character::m_SharedCachePool.enable(true);
    edit_text_character* on = make_field(button);
    EXPECT_EQ(text_of(on->m_text), "Play");
    EXPECT_EQ(glyph_codes(on->m_text_glyph_records[0]), "Play");
    edit_text_character* other = make_field(clip()->add_empty_movieclip("playbtn", 3));
    EXPECT_EQ(text_of(other->m_text), "default"); // names match exactly
}

TEST_F(EditTextTest, PoolRecyclesFieldsAndCreateTextFieldPlacesThem)
{
    edit_text_character* f = field_with(field_tag(4000, "abc"));
    f->set_text_value(rt_string("typed"), false);
    smart_ptr<flashrt::character> held = f;
    m_fields.clear();
    get_player()->notify_unused_instance(f);
    EXPECT_EQ(get_player()->get_edit_text_pool_size(), 1);
    EXPECT_EQ(text_of(f->m_text), "");
    held = nullptr;
    edit_text_character* again = make_field();
    EXPECT_EQ(again, f);
    EXPECT_EQ(get_player()->get_edit_text_pool_size(), 0);
    EXPECT_EQ(text_of(again->m_text), "abc");

    flashrt::character* made = clip()->create_text_field("entry", 20, 10, 20, 100, 30);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->is(flashrt::AS_EDIT_TEXT));
    EXPECT_EQ(text_of(made->get_name()), "entry");
    EXPECT_EQ(made->get_matrix().m_[0][2], 200.0f);
    EXPECT_EQ(made->get_matrix().m_[1][2], 400.0f);
    edit_text_character* field = static_cast<edit_text_character*>(made);
    EXPECT_EQ(field->m_def->m_rect.m_x_max, 2000.0f);
    EXPECT_EQ(field->m_def->m_rect.m_y_max, 600.0f);
    EXPECT_EQ(script_test::text_of(script_test::member(made, "type")), "input");
    EXPECT_EQ(script_test::member(clip(), "entry").to_object(), made);
    // A point on the box's edge hits (the parent's coordinates: the field sits at 200, 400).
    EXPECT_TRUE(made->hit_test(2200.0f, 1000.0f));
    EXPECT_FALSE(made->hit_test(2201.0f, 1000.0f));
}

TEST_F(EditTextTest, RecycledFieldScalesItsHeightOnceMore)
{
    edit_text_character* f = field_with(field_tag(4000, "abc"));
    f->Resize(0.5f);
    f->Resize(0.5f);
    EXPECT_EQ(f->m_text_height, 120.0f);
    smart_ptr<flashrt::character> held = f;
    m_fields.clear();
    get_player()->notify_unused_instance(f);
    held = nullptr;
    edit_text_character* again = make_field();
    ASSERT_EQ(again, f);
    // The height came back from the definition: the front end's resize applies to it again, once.
    EXPECT_EQ(again->m_text_height, 240.0f);
    again->Resize(0.5f);
    again->Resize(0.5f);
    EXPECT_EQ(again->m_text_height, 120.0f);
}

TEST_F(EditTextTest, TextFieldConstructorMakesAParentlessField)
{
    flashrt::as_environment env(get_player());
    as_value result;
    flashrt::as_global_textfield_ctor(flashrt::fn_call(&result, nullptr, &result, &env, 0, -1, "TextField"));
    flashrt::as_object* o = result.to_object();
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->is(flashrt::AS_EDIT_TEXT));
    edit_text_character* f = static_cast<edit_text_character*>(o);
    EXPECT_EQ(f->m_text_height, 240.0f);
    EXPECT_EQ(f->m_color, rgba(0, 0, 0, 255));
    EXPECT_FALSE(f->on_event(event_id(event_id::SETFOCUS)));
    f->set_member("text", as_value("x"));
    EXPECT_EQ(text_of(f->m_text), "x");
}

TEST_F(EditTextTest, FontClassAloneGivesNoFontAndKeepsLaterFieldsInPlace)
{
    SwfWriter w;
    testsupport::writeDefineFont2(w, 48, test_font());
    // The class names an exported font, yet it does not make it the field's font.
    testsupport::writeExportAssets(w, {{1, "MonoClass"}});
    // DefineEditText laid out by hand: id 2; an empty box (5-bit field size 0, padded to a byte);
    // flags 0x84 (has text, has colour) and 0x80 (has font class); the class string; height 480;
    // RGBA 10 20 30 255; variable "after"; text "ab".
    const hand_swf::bytes field = hand_swf::tag(37, hand_swf::join({{0x02, 0x00, 0x00, 0x84, 0x80},
                                                                    hand_swf::text("MonoClass"),
                                                                    {0xE0, 0x01},
                                                                    {0x0A, 0x14, 0x1E, 0xFF},
                                                                    hand_swf::text("after"),
                                                                    hand_swf::text("ab")}));
    w.writeBytes(field.data(), field.size());
    m_def = load_with_outlines(w);
    m_root = m_def->create_instance();
    ASSERT_NE(definition(), nullptr);
    EXPECT_EQ(definition()->m_font_id, -1);
    EXPECT_EQ(definition()->m_text_height, 480.0f);
    EXPECT_EQ(definition()->m_color, rgba(10, 20, 30, 255));
    EXPECT_EQ(text_of(definition()->m_variable_name), "after");
    EXPECT_EQ(text_of(definition()->m_default_text), "ab");

    script_test::log_capture::lines().clear();
    edit_text_character* f = make_field();
    EXPECT_TRUE(logged("error: text style with undefined font; font_id = -1\n"));
    EXPECT_EQ(f->get_font(), nullptr);
    EXPECT_EQ(f->m_text_glyph_records.size(), 0);
    // Without a font the text, colour, height and variable binding still hold.
    EXPECT_EQ(text_of(f->m_text), "ab");
    EXPECT_EQ(f->m_color, rgba(10, 20, 30, 255));
    EXPECT_EQ(f->m_text_height, 480.0f);
    EXPECT_EQ(script_test::text_of(script_test::member(clip(), "after")), "ab");
}

TEST_F(EditTextTest, FontIdChoosesTheFontWhenAClassIsAlsoGiven)
{
    SwfWriter w;
    testsupport::writeDefineFont2(w, 48, test_font());
    SwfFont other = test_font("Other");
    other.id = 3;
    testsupport::writeDefineFont2(w, 48, other);
    testsupport::writeExportAssets(w, {{3, "OtherClass"}});
    SwfEditText tag = field_tag(4000, "ab");
    tag.hasFontClass = true;
    tag.fontClass = "OtherClass";
    tag.fontHeight = 480;
    tag.variableName = "after";
    testsupport::writeDefineEditText(w, 2, tag);
    m_def = load_with_outlines(w);
    m_root = m_def->create_instance();
    EXPECT_EQ(definition()->m_font_id, 1);
    EXPECT_EQ(definition()->m_text_height, 480.0f);
    EXPECT_EQ(definition()->m_color, rgba(10, 20, 30, 255));
    EXPECT_EQ(text_of(definition()->m_variable_name), "after");
    edit_text_character* f = make_field();
    ASSERT_NE(f->get_font(), nullptr);
    EXPECT_EQ(text_of(f->get_font()->m_name), "Mono");
    ASSERT_EQ(f->m_text_glyph_records.size(), 1);
    EXPECT_EQ(glyph_codes(f->m_text_glyph_records[0]), "ab");
}

// Static text.

TEST_F(EditTextTest, StaticTextDrawsItsRecordsWithTheirFonts)
{
    SwfWriter w;
    testsupport::writeDefineFont2(w, 48, test_font());
    testsupport::SwfText t;
    testsupport::SwfTextRecord missing;
    missing.hasFont = true;
    missing.fontId = 9;
    missing.height = 480;
    missing.glyphs = {{1, 100}};
    testsupport::SwfTextRecord box;
    box.hasFont = true;
    box.fontId = 1;
    box.height = 512;
    box.hasColor = true;
    box.color = {1, 2, 3, 255};
    box.hasX = true;
    box.x = 300;
    box.hasY = true;
    box.y = 700;
    box.glyphs = {{0xFFFF, 250}, {0xFFFF, 10}};
    t.records = {missing, box};
    t.glyphBits = 16;
    testsupport::writeDefineText(w, 11, 3, t);
    m_def = load_with_outlines(w);
    m_root = m_def->create_instance();
    flashrt::character* inst = m_def->get_character_def(3)->create_character_instance(clip(), 3);
    smart_ptr<flashrt::character> hold(inst);
    script_test::log_capture::lines().clear();
    rh().strips.clear();
    inst->display();
    EXPECT_TRUE(logged("error: text style with undefined font; font_id = 9\n"));
    ASSERT_EQ(rh().strips.size(), 2u);
    // s = 512 / 1024; the second box stands one advance (250 twips) further.
    EXPECT_EQ(rh().strips[0].line_color, rgba(1, 2, 3, 255));
    EXPECT_FLOAT_EQ(rh().strips[0].m.m_[0][0], 0.5f);
    EXPECT_FLOAT_EQ(rh().strips[0].m.m_[0][2], 300.0f);
    EXPECT_FLOAT_EQ(rh().strips[0].m.m_[1][2], 700.0f);
    EXPECT_FLOAT_EQ(rh().strips[1].m.m_[0][2], 550.0f);
}

// Sanitizer runs.

TEST_F(EditTextTest, RandomKeySequencesKeepTextAndCursorWhole)
{
    std::mt19937 rng(52);
    const int keys[] = {8, 46, 37, 39, 33, 34, 35, 36, 38, 40, 65, 0xE9, 0xFF, 0x80, 1, 32, 124, 13, 10};
    for (int round = 0; round < 60; ++round)
    {
        SwfEditText tag = field_tag(300 + static_cast<int>(rng() % 3000));
        tag.password = rng() % 3 == 0;
        tag.multiline = rng() % 2 == 0;
        tag.hasMaxLength = rng() % 2 == 0;
        tag.maxLength = static_cast<std::uint16_t>(rng() % 12);
        tag.variableName = "k";
        edit_text_character* f = field_with(tag);
        f->set_text_value(rt_string("\xC3\xA9"
                                    "a\xE2\x82\xAC"
                                    "b"),
                          rng() % 2 == 0);
        ASSERT_TRUE(f->on_event(event_id(event_id::SETFOCUS)));
        for (int i = 0; i < 80; ++i)
        {
            f->on_event(event_id(event_id::KEY_PRESS,
                                 static_cast<std::uint8_t>(keys[rng() % (sizeof(keys) / sizeof(keys[0]))])));
            const int length = f->m_text.length();
            ASSERT_GE(f->m_cursor, 0);
            ASSERT_LE(f->m_cursor, length);
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(f->m_text.c_str());
            ASSERT_TRUE(f->m_cursor == length || (bytes[f->m_cursor] & 0xC0) != 0x80);
            // Every character whole: the count of lead bytes equals the decoded count.
            int leads = 0;
            for (int k = 0; k < length; ++k)
            {
                leads += (bytes[k] & 0xC0) != 0x80 ? 1 : 0;
            }
            ASSERT_EQ(flashrt::rt_string::utf8_char_count(f->m_text.c_str(), length), leads);
            if (tag.hasMaxLength && tag.maxLength > 0)
            {
                ASSERT_LE(length, tag.maxLength);
            }
        }
        f->display();
    }
}

TEST_F(EditTextTest, MutatedEditTextTagsNeverReadOutside)
{
    SwfEditText tag = field_tag(3000, "<p>hello</p>");
    tag.hasLayout = true;
    tag.align = 1;
    tag.leftMargin = 20;
    tag.hasMaxLength = true;
    tag.maxLength = 40;
    tag.variableName = "v";
    tag.border = true;
    SwfWriter base;
    testsupport::writeDefineEditText(base, 2, tag);
    const std::vector<std::uint8_t> clean = base.bytes();
    // The tag header (short or long) stays, so the mutated bytes remain one tag.
    const std::size_t header = (clean[0] & 0x3F) == 0x3F ? 6 : 2;
    std::mt19937 rng(37);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<std::uint8_t> bytes = clean;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i)
        {
            bytes[header + rng() % (bytes.size() - header)] = static_cast<std::uint8_t>(rng());
        }
        if (rng() % 4 == 0)
        {
            bytes.resize(header + rng() % (bytes.size() - header));
        }
        SwfWriter w;
        testsupport::writeDefineFont2(w, 48, test_font());
        w.writeBytes(bytes.data(), bytes.size());
        m_def = load_with_outlines(w);
        m_root = m_def->create_instance();
        flashrt::character_def* def = m_def->get_character_def(2);
        if (def == nullptr)
        {
            continue;
        }
        flashrt::character* ch = def->create_character_instance(clip(), 2);
        smart_ptr<flashrt::character> hold(ch);
        edit_text_character* f = static_cast<edit_text_character*>(ch);
        f->set_text_value(rt_string("a b<b>c</b>\r\nd|e"), round % 2 == 0);
        f->on_event(event_id(event_id::SETFOCUS));
        f->on_event(event_id(event_id::KEY_PRESS, 0xE9));
        f->display();
        f->preload_glyphs();
    }
}

} // namespace
