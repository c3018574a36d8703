/*
 * Checks how font definition tags become font objects. A test writes tags into a SwfWriter, the
 * fixture wraps them into a complete in-memory movie and reads it through movie_def_impl, and the
 * test then fetches the font by its id and asks it for glyphs, advances, kerning and style flags.
 * Tags that refer to a font by id are written after the tag defining it, since they change a font
 * that has already been read. The later tests feed in wrong offsets, counts and random bytes, and
 * expect loading to carry on with whatever can be read.
 */
#include "MovieTestSupport.h"
#include "ShapeTestSupport.h"

#include "flashrt/font.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/shape_character_def.h"
#include "flashrt/sprite_definition.h"
#include "tools/swf/SwfFontWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using flashrt::font;
using flashrt::movie_def_impl;
using flashrt::smart_ptr;
using testsupport::SwfFont;
using testsupport::SwfWriter;

namespace
{

// Fixture that turns a list of tags into a loaded movie and supplies a small font to start from.
// Tests change the returned SwfFont before writing it, so one font description serves many
// variations.
class FontTest : public movie_test::movie_fixture
{
protected:
    /// A movie of `tags`, creating font glyph shapes when `shapes` is set.
    smart_ptr<movie_def_impl> load_fonts(const SwfWriter& tags, bool shapes)
    {
        // Works on a copy, so the End tag is added to this movie only and the caller's writer
        // stays open for more tags.
        SwfWriter body = tags;
        testsupport::writeEnd(body);
        testsupport::SwfHeader header;
        // The last constructor argument is inverted with respect to the parameter: 0 loads glyph
        // shapes, 1 leaves them out.
        smart_ptr<movie_def_impl> def =
            new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, shapes ? 0 : 1);
        def->read(testsupport::makeOwnedMemoryFile(SwfWriter::makeMovie(header, body.bytes(), false)));
        return def;
    }

    // Font 3 with three square glyphs on consecutive codes, so code 65 + i belongs to glyph i. The
    // squares get sizes 100, 101 and 102. Tests rely on this id and on 68 being the first code
    // past the table.
    static SwfFont abc_font()
    {
        SwfFont f;
        f.id = 3;
        f.name = "Serif";
        for (int i = 0; i < 3; ++i)
        {
            f.glyphs.push_back(shape_test::square_records(0, 0, 100 + i, 1, -1, -1));
        }
        f.codes = {65, 66, 67};
        return f;
    }

    // Holds the movie whose fonts are under test. The tests keep plain font pointers obtained from
    // it, so fetch the font again after assigning a new movie.
    smart_ptr<movie_def_impl> m_def;
};

// Shows which source wins for an advance. Without a layout the default is 512; with alignment
// zones it becomes 512 × 20 = 10240. Advances from the layout table are left unscaled even when
// zones are present, and they are signed, hence the -7.
TEST_F(FontTest, CodeTableAdvancesAndZones)
{
    struct advance_case
    {
        const char* what;
        bool layout;
        bool zones;
        std::vector<float> advances;
    };
    const advance_case cases[] = {
        {"no layout", false, false, {512.0f, 512.0f, 512.0f}},
        {"zones scale the default", false, true, {10240.0f, 10240.0f, 10240.0f}},
        {"table advances stay", true, true, {300.0f, -7.0f, 1000.0f}},
    };
    for (const advance_case& c : cases)
    {
        SwfFont f = abc_font();
        f.hasLayout = c.layout;
        // Filled in for the cases without layout too, which still expect the default. Only
        // hasLayout decides whether these numbers reach the font.
        f.advances = {300, -7, 1000};
        f.ascent = 900;
        f.descent = -200;
        SwfWriter w;
        testsupport::writeDefineFont2(w, 75, f);
        if (c.zones)
        {
            // Must follow the font tag, because it finds its font by id 3. The 2 is the table hint
            // checked below. Glyph 1 has no zones, and glyph 2 has two pairs, which are stored as
            // 4 separate values.
            testsupport::writeDefineFontAlignZones(w, 3, 2, {{{0x3c00, 0x0000}}, {}, {{1, 2}, {3, 4}}});
        }
        m_def = load_fonts(w, true);
        font* fn = m_def->get_font(3);
        ASSERT_NE(nullptr, fn) << c.what;
        EXPECT_STREQ("Serif", fn->m_name.c_str());
        for (int i = 0; i < 3; ++i)
        {
            flashrt::glyph g;
            ASSERT_TRUE(fn->get_glyph(&g, static_cast<unsigned short>(65 + i), 12)) << c.what;
            EXPECT_EQ(i, g.m_glyph_index) << c.what;
            EXPECT_EQ(c.advances[i], g.m_advance) << c.what << " " << i;
            EXPECT_NE(nullptr, fn->get_glyph_by_index(i));
        }
        // Code 68 is one past the last code. The failed lookup leaves index -1 and advance 512,
        // also in the zone cases, so the scaling applies to real glyphs and not to this fallback.
        flashrt::glyph missing;
        EXPECT_FALSE(fn->get_glyph(&missing, 68, 12));
        EXPECT_EQ(-1, missing.m_glyph_index);
        EXPECT_EQ(512.0f, missing.m_advance);
        EXPECT_EQ(nullptr, fn->get_glyph_by_index(3));
        EXPECT_EQ(nullptr, fn->get_glyph_by_index(-1));
        if (c.layout)
        {
            EXPECT_EQ(900.0f, fn->m_ascent);
            EXPECT_EQ(-200.0f, fn->m_descent);
        }
        if (c.zones)
        {
            EXPECT_EQ(3, fn->m_zone_table.size());
            EXPECT_EQ(2, fn->m_csm_table_hint);
            EXPECT_EQ(4, fn->m_zone_table[2].m_zone_data.size());
        }
        // No providers: the fallbacks of the metrics.
        EXPECT_EQ(1.0f, fn->get_units_per_em());
        EXPECT_EQ(0.0f, fn->get_height());
    }
}

// Skipping shapes must not shift the rest of the tag: the glyph count and code table are still
// read, so code 67 finds index 2 although there is no shape behind it.
TEST_F(FontTest, WithoutFontShapesGlyphsStayEmptyButCodesRead)
{
    SwfWriter w;
    testsupport::writeDefineFont2(w, 48, abc_font());
    m_def = load_fonts(w, false);
    font* fn = m_def->get_font(3);
    ASSERT_NE(nullptr, fn);
    EXPECT_EQ(3, fn->get_glyph_count());
    EXPECT_EQ(nullptr, fn->get_glyph_by_index(0));
    flashrt::glyph g;
    ASSERT_TRUE(fn->get_glyph(&g, 67, 10));
    EXPECT_EQ(2, g.m_glyph_index);
}

// This tag carries no glyph count. The first offset equals the size of the offset table, at two
// bytes per entry, so four glyphs give a first offset of 8 and 8 / 2 = 4.
TEST_F(FontTest, DefineFontCountsGlyphsFromTheFirstOffset)
{
    struct count_case
    {
        int glyphs;
        int expected;
    };
    for (const count_case& c : {count_case{4, 4}, count_case{1, 1}})
    {
        std::vector<std::vector<testsupport::SwfShapeRecord>> glyphs(
            c.glyphs, shape_test::square_records(0, 0, 50, 1, -1, -1));
        SwfWriter w;
        testsupport::writeDefineFont(w, 9, glyphs);
        m_def = load_fonts(w, true);
        font* fn = m_def->get_font(9);
        ASSERT_NE(nullptr, fn);
        EXPECT_EQ(c.expected, fn->get_glyph_count());
        for (int i = 0; i < c.expected; ++i)
        {
            ASSERT_NE(nullptr, fn->get_glyph_by_index(i));
            EXPECT_EQ(1, fn->get_glyph_by_index(i)->m_paths.size());
        }
    }
    // First offsets of 0 and 1 give no glyphs.
    for (std::uint8_t first : {0, 1})
    {
        SwfWriter w;
        // The body is the font id 9 in little-endian order, then the first offset, then two spare
        // bytes. An offset of 1 is half an entry and rounds down to zero glyphs.
        w.writeTag(10, {9, 0, first, 0, 0, 0});
        m_def = load_fonts(w, true);
        ASSERT_NE(nullptr, m_def->get_font(9));
        EXPECT_EQ(0, m_def->get_font(9)->get_glyph_count());
    }
}

// The font tag used here has neither name nor codes, so both come from the info tag. Tags 13 and
// 62 must give the same result.
TEST_F(FontTest, FontInfoReplacesNameFlagsAndCodes)
{
    std::vector<std::vector<testsupport::SwfShapeRecord>> glyphs(
        6, shape_test::square_records(0, 0, 50, 1, -1, -1));
    for (int tag : {13, 62})
    {
        SwfWriter w;
        testsupport::writeDefineFont(w, 4, glyphs);
        // Bits: small text, ANSI, italic, bold, wide codes; code 65 on glyphs 2 and 5.
        testsupport::writeDefineFontInfo(w, tag, 4, "Mono", 0x20 | 0x08 | 0x04 | 0x02 | 0x01,
                                         {300, 301, 65, 302, 303, 65});
        // No font 77 exists. The loader logs this and goes on, which the checks on font 4 confirm.
        testsupport::writeDefineFontInfo(w, tag, 77, "Nobody", 0, {});
        m_def = load_fonts(w, false);
        font* fn = m_def->get_font(4);
        ASSERT_NE(nullptr, fn);
        EXPECT_STREQ("Mono", fn->m_name.c_str());
        EXPECT_TRUE(fn->m_small_text && fn->m_ansi && fn->m_italic && fn->m_bold && fn->m_wide_codes);
        // 0x10 is the bit left out of the flags above, so this one must stay off while its
        // neighbours are set.
        EXPECT_FALSE(fn->m_shift_jis);
        flashrt::glyph g;
        ASSERT_TRUE(fn->get_glyph(&g, 65, 10));
        // Code 65 stands at positions 2 and 5 of the table, and the later one wins.
        EXPECT_EQ(5, g.m_glyph_index) << tag;
        ASSERT_TRUE(fn->get_glyph(&g, 303, 10));
        EXPECT_EQ(4, g.m_glyph_index) << tag;
        EXPECT_TRUE(logged("define_font_info_loader: can't find font w/ id 77\n"));
    }
}

// Pair (65, 86) is listed twice, and -40 replaces -20. The reversed pair has no record and gives
// 0. Code 86 is not in the font's code table, so kerning does not depend on a matching glyph.
TEST_F(FontTest, KerningKeepsTheLastRecordPerOrderedPair)
{
    SwfFont f = abc_font();
    f.hasLayout = true;
    f.advances = {1, 2, 3};
    f.kerning = {{65, 86, -20}, {65, 86, -40}, {66, 67, 5}};
    SwfWriter w;
    testsupport::writeDefineFont2(w, 48, f);
    m_def = load_fonts(w, true);
    font* fn = m_def->get_font(3);
    ASSERT_NE(nullptr, fn);
    EXPECT_EQ(-40.0f, fn->get_kerning_adjustment(65, 86));
    EXPECT_EQ(0.0f, fn->get_kerning_adjustment(86, 65));
    EXPECT_EQ(5.0f, fn->get_kerning_adjustment(66, 67));
    // Codes are taken as unsigned 16-bit.
    EXPECT_EQ(5.0f, fn->get_kerning_adjustment(66 + 65536, 67));
}

// Spells out the bytes so that the reader is checked independently of the tag writer. Offsets
// count from the start of the offset table: two glyph offsets and the code table offset take 6
// bytes, so the shapes start at 6 and 8, and the codes at 10.
TEST_F(FontTest, DefineFont2LaidOutByteByByte)
{
    // Font 5, laid out field by field: flags (has layout, italic), language, name, two glyphs
    // with 16-bit offsets from the offset table, two empty glyph shapes, 8-bit codes, layout
    // metrics, advances, two empty bounds and one kerning record.
    const std::vector<std::uint8_t> body = {
        5,    0,                // font id
        0x82,                   // has layout | italic
        0,                      // language code
        2,    'A',  'b',        // name
        2,    0,                // glyph count
        6,    0,    8,    0,    // glyph offsets
        10,   0,                // code table offset
        0x10, 0x00, 0x10, 0x00, // glyph shapes: one fill bit, no line bits, end record
        'X',  'Y',              // code table
        0x84, 0x03,             // ascent 900
        0x38, 0xFF,             // descent -200
        0x10, 0x00,             // leading 16
        0x2C, 0x01, 0xF9, 0xFF, // advances 300, -7
        0x00, 0x00,             // bounds: two RECTs of 0-bit fields
        1,    0,                // kerning count
        'X',  'Y',  0xEC, 0xFF, // (X, Y) -20
    };
    SwfWriter w;
    w.writeTag(48, body);
    m_def = load_fonts(w, true);
    font* fn = m_def->get_font(5);
    ASSERT_NE(nullptr, fn);
    EXPECT_STREQ("Ab", fn->m_name.c_str());
    EXPECT_TRUE(fn->m_italic);
    // Italic is 0x02 in this tag but 0x04 in the font info tag, so the two flag bytes cannot share
    // one decoder.
    EXPECT_FALSE(fn->m_bold || fn->m_ansi || fn->m_small_text || fn->m_shift_jis || fn->m_wide_codes);
    EXPECT_EQ(2, fn->get_glyph_count());
    // A shape with no edges still yields a glyph object; null is kept for glyphs that were not
    // loaded.
    EXPECT_NE(nullptr, fn->get_glyph_by_index(0));
    EXPECT_NE(nullptr, fn->get_glyph_by_index(1));
    EXPECT_EQ(900.0f, fn->m_ascent);
    EXPECT_EQ(-200.0f, fn->m_descent);
    EXPECT_EQ(16.0f, fn->m_leading);
    flashrt::glyph g;
    ASSERT_TRUE(fn->get_glyph(&g, 'X', 12));
    EXPECT_EQ(0, g.m_glyph_index);
    EXPECT_EQ(300.0f, g.m_advance);
    ASSERT_TRUE(fn->get_glyph(&g, 'Y', 12));
    EXPECT_EQ(1, g.m_glyph_index);
    EXPECT_EQ(-7.0f, g.m_advance);
    EXPECT_EQ(-20.0f, fn->get_kerning_adjustment('X', 'Y'));
    EXPECT_EQ(0.0f, fn->get_kerning_adjustment('Y', 'X'));
}

// Name, flags and metrics are copied, while glyphs and the code table stay behind, so the copy
// cannot resolve code 65.
TEST_F(FontTest, CopyFromTakesStyleOnly)
{
    SwfFont f = abc_font();
    f.hasLayout = true;
    f.advances = {1, 2, 3};
    f.ascent = 800;
    f.italic = true;
    f.smallText = true;
    SwfWriter w;
    testsupport::writeDefineFont2(w, 48, f);
    m_def = load_fonts(w, true);
    font* source = m_def->get_font(3);
    smart_ptr<font> copy = new (swf::MEMHINT_DEFAULT) font(get_player());
    // A new font starts with this name and the ANSI flag, which makes the name taken over from the
    // source visible below.
    EXPECT_STREQ("Times New Roman", copy->m_name.c_str());
    EXPECT_TRUE(copy->m_ansi);
    copy->copy_from(source);
    // Set after copying, to show that the two fonts do not share their flags.
    copy->m_bold = true;
    EXPECT_STREQ("Serif", copy->m_name.c_str());
    EXPECT_TRUE(copy->m_italic && copy->m_small_text && copy->m_bold);
    EXPECT_EQ(800.0f, copy->m_ascent);
    EXPECT_FALSE(source->m_bold);
    EXPECT_EQ(0, copy->get_glyph_count());
    flashrt::glyph g;
    EXPECT_FALSE(copy->get_glyph(&g, 65, 10));
    // Copying a font onto itself must not lose the name on the way.
    copy->copy_from(copy.get_ptr());
    EXPECT_STREQ("Serif", copy->m_name.c_str());
    EXPECT_TRUE(copy->is(flashrt::AS_FONT));
    EXPECT_TRUE(copy->is(flashrt::AS_CHARACTER_DEF));
    EXPECT_FALSE(copy->is(flashrt::AS_CANVAS));
}

// The name tag replaces the name, and the font ends up neither bold nor italic although its
// definition set both.
TEST_F(FontTest, FontNameExportAndSpriteDictionary)
{
    SwfFont f = abc_font();
    f.bold = true;
    f.italic = true;
    SwfWriter w;
    testsupport::writeDefineFont2(w, 48, f);
    testsupport::writeDefineFontName(w, 3, "Renamed", "(c) nobody");
    // Character 3 as well: the export finds the font first.
    testsupport::SwfShape s;
    s.fills.push_back(testsupport::SwfFillStyle());
    s.records = shape_test::square_records(0, 0, 100, 1, -1, -1);
    testsupport::writeDefineShape(w, 2, 3, s);
    // An export tag with one entry: the count, then character id 3 and its name.
    w.beginTag(56);
    w.writeU16(1);
    w.writeU16(3);
    w.writeString("exported");
    w.endTag();
    m_def = load_fonts(w, false);
    font* fn = m_def->get_font(3);
    ASSERT_NE(nullptr, fn);
    EXPECT_STREQ("Renamed", fn->m_name.c_str());
    EXPECT_FALSE(fn->m_bold);
    EXPECT_FALSE(fn->m_italic);
    EXPECT_EQ(static_cast<flashrt::character_def*>(fn), m_def->get_exported_resource("exported"));

    // A sprite answers font lookups from its movie. Adding a font through the sprite is only
    // logged, and the movie does not gain font 5.
    smart_ptr<flashrt::sprite_definition> sprite =
        new (swf::MEMHINT_DEFAULT) flashrt::sprite_definition(get_player(), m_def.get_ptr());
    EXPECT_EQ(fn, sprite->get_font(3));
    EXPECT_EQ(nullptr, sprite->get_font(4));
    sprite->add_font(5, new (swf::MEMHINT_DEFAULT) font(get_player()));
    EXPECT_TRUE(logged("add_font tag appears in sprite tags!\n"));
    EXPECT_EQ(nullptr, m_def->get_font(5));
}

TEST_F(FontTest, HostileFontTagsReadNothingOutside)
{
    // Glyph 1's offset points past the tag: it is skipped, the others are read.
    {
        SwfFont f = abc_font();
        // Three 16-bit glyph offsets and the code table offset take 8 bytes, so 8 is where the
        // first shape starts. Glyphs 0 and 2 both read that shape.
        f.glyphOffsets = {8, 5000, 8};
        f.codeTableOffset = 5000;
        SwfWriter w;
        testsupport::writeDefineFont2(w, 48, f);
        m_def = load_fonts(w, true);
        font* fn = m_def->get_font(3);
        ASSERT_NE(nullptr, fn);
        EXPECT_EQ(3, fn->get_glyph_count());
        EXPECT_NE(nullptr, fn->get_glyph_by_index(0));
        EXPECT_EQ(nullptr, fn->get_glyph_by_index(1));
        EXPECT_NE(nullptr, fn->get_glyph_by_index(2));
        flashrt::glyph g;
        EXPECT_FALSE(fn->get_glyph(&g, 65, 10)); // shapes did not end at the code table
    }
    // A glyph count far beyond the tag: nothing is allocated for it.
    {
        SwfFont f = abc_font();
        // With 4-byte offsets this count would need 65535 × 4 = 262140 bytes, far more than the
        // tag holds. The count drops to 0, but the name, which is stored before it, is kept.
        f.glyphCountOverride = 65535;
        f.wideOffsets = true;
        SwfWriter w;
        testsupport::writeDefineFont2(w, 48, f);
        m_def = load_fonts(w, true);
        font* fn = m_def->get_font(3);
        ASSERT_NE(nullptr, fn);
        EXPECT_EQ(0, fn->get_glyph_count());
        EXPECT_STREQ("Serif", fn->m_name.c_str());
    }
    // Alignment zones cut short stop at the tag end; the kerning count is checked likewise.
    {
        SwfFont f = abc_font();
        f.hasLayout = true;
        f.advances = {1, 2, 3};
        f.kerning = {{65, 66, 1}};
        SwfWriter w;
        testsupport::writeDefineFont2(w, 48, f);
        // Glyph 0 claims 200 zones with only two bytes left. The table still gets one entry per
        // glyph, but no zone values are stored. The kerning read earlier is unaffected.
        w.writeTag(73, {3, 0, 0x40, 200, 1, 2});
        m_def = load_fonts(w, true);
        font* fn = m_def->get_font(3);
        ASSERT_NE(nullptr, fn);
        EXPECT_EQ(3, fn->m_zone_table.size());
        EXPECT_EQ(0, fn->m_zone_table[0].m_zone_data.size());
        EXPECT_EQ(1.0f, fn->get_kerning_adjustment(65, 66));
    }
}

// Overwrites up to four bytes per round in a valid tag sequence, headers included, so tag codes
// and lengths can change as well as contents. Nothing is asserted about the result; the test
// passes if loading and one lookup finish.
TEST_F(FontTest, MutatedFontTagsNeverReadOutside)
{
    SwfFont f = abc_font();
    f.hasLayout = true;
    f.wideCodes = true;
    f.advances = {1, 2, 3};
    f.kerning = {{65, 66, 1}, {66, 67, 2}};
    SwfWriter tag;
    testsupport::writeDefineFont2(tag, 75, f);
    testsupport::writeDefineFontAlignZones(tag, 3, 1, {{{1, 2}}, {{3, 4}}, {}});
    testsupport::writeDefineFontInfo(tag, 62, 3, "Info", 1, {65, 66, 67});
    const std::vector<std::uint8_t> original = tag.bytes();
    std::uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round)
    {
        std::vector<std::uint8_t> bytes = original;
        for (int k = 0; k < 4; ++k)
        {
            // A fixed seed with wrapping 32-bit arithmetic repeats the same damage on each run, so
            // a failing round can be reproduced. The top byte gives the new value, and the bits
            // from 8 up give the position.
            seed = seed * 1103515245u + 12345u;
            bytes[(seed >> 8) % bytes.size()] = static_cast<std::uint8_t>(seed >> 24);
        }
        SwfWriter w;
        w.writeBytes(bytes.data(), bytes.size());
        // Even rounds load glyph shapes and odd rounds skip them, so both reading paths meet
        // damaged data.
        m_def = load_fonts(w, (round & 1) == 0);
        // The damage may hit the font id or the tag header, so font 3 need not exist.
        if (font* fn = m_def->get_font(3))
        {
            flashrt::glyph g;
            fn->get_glyph(&g, 65, 10);
        }
    }
    SUCCEED();
}

} // namespace
