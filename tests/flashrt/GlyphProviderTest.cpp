/*
 * Compares the glyph provider, its texture cache and the fonts built on it with glyphs that
 * FreeType renders independently. A host callback maps font names to files and counts its calls,
 * so a test can tell a remembered face from a new lookup. The fixture installs a render handler
 * that records bitmaps in memory and counts flushes, which lets tests read cached texels back one
 * by one. Some tests ask the provider or its cache directly, while others go through a font and
 * the provider held by the shared context.
 */
#include "MovieTestSupport.h"

#include "flashrt/edit_text_character.h"
#include "flashrt/font.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/shape_character_def.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using flashrt::face_entity;
using flashrt::glyph_provider;
using flashrt::glyph_texture_cache;
using flashrt::rect;
using flashrt::rt_string;

namespace
{

// The expected units per em and the reference renderings all come from this file, so it must exist
// on the machine that runs the tests.
const char* const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::map<std::string, std::string> s_font_files;
int s_lookups = 0;

// Tries the styled key first and falls back to the plain name: bold "Sans" looks for "SansB",
// finds no entry and gets the file of "Sans". False means that the host knows no such font.
bool lookup_font(const char* name, bool bold, bool italic, char* buffer, int size)
{
    // Counted before the search, so failed lookups are included.
    ++s_lookups;
    std::string key = std::string(name) + (bold ? "B" : "") + (italic ? "I" : "");
    auto it = s_font_files.find(key);
    if (it == s_font_files.end())
    {
        it = s_font_files.find(name);
    }
    if (it == s_font_files.end())
    {
        return false;
    }
    std::strncpy(buffer, it->second.c_str(), static_cast<std::size_t>(size) - 1);
    return true;
}

/// FreeType's own rendering of one glyph, for comparison.
struct reference_glyph
{
    // Bytes from one row to the next, which may exceed the width; pixels must be indexed with it.
    int pitch = 0;
    int width = 0;
    int rows = 0;
    // In FreeType's 26.6 format, that is in 64ths of a pixel.
    long advance = 0;
    std::vector<unsigned char> pixels;
};

// Opens its own library and face, so nothing the provider caches can influence the reference.
reference_glyph render_reference(const char* path, unsigned code, int size)
{
    reference_glyph r;
    FT_Library library;
    FT_Face face;
    // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function that
    // returns void.
    EXPECT_EQ(0, FT_Init_FreeType(&library));
    EXPECT_EQ(0, FT_New_Face(library, path, 0, &face));
    // A width of 0 tells FreeType to use the height for both directions.
    FT_Set_Pixel_Sizes(face, 0, size);
    EXPECT_EQ(0, FT_Load_Char(face, code, FT_LOAD_RENDER));
    const FT_Bitmap& b = face->glyph->bitmap;
    r.pitch = b.pitch;
    r.width = static_cast<int>(b.width);
    r.rows = static_cast<int>(b.rows);
    r.advance = face->glyph->metrics.horiAdvance;
    // The bitmap belongs to the face's glyph slot, so its bytes are copied out before the face is
    // released.
    r.pixels.assign(b.buffer, b.buffer + b.pitch * b.rows);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return r;
}

// Rounds up to a multiple of 16 and gives at least 16, the grid on which the cache hands out
// regions: 3 gives 16, 16 stays 16, and 17 gives (17 + 15) / 16 * 16 = 32.
int round16(int v)
{
    return v < 16 ? 16 : (v + 15) / 16 * 16;
}

/// Counts the flushes the glyph cache asks for.
class flush_counting_handler : public render_test::recording_render_handler
{
public:
    void flush() override { ++flushes; }
    int flushes = 0;
};

class GlyphProviderTest : public movie_test::movie_fixture
{
protected:
    GlyphProviderTest()
    {
        // Must be in place before a provider is made, since texel() relies on the cache texture
        // being one of this handler's recorded bitmaps.
        flashrt::s_render_handler = &m_counting;
        s_font_files.clear();
        s_font_files["Sans"] = SANS;
        // A second name for the same file, used to show that faces are shared by file and not by
        // name.
        s_font_files["Alias"] = SANS;
        s_font_files["Broken"] = "/nonexistent/font.ttf";
        s_lookups = 0;
        flashrt::register_fontfile_callback(&lookup_font);
    }
    // Releases the provider while the render handler is still installed, and clears the global
    // pointer before the handler, a member of this fixture, is destroyed.
    ~GlyphProviderTest() override
    {
        flashrt::register_fontfile_callback(nullptr);
        m_provider.reset();
        flashrt::s_render_handler = nullptr;
    }

    glyph_provider* make(int width, int height)
    {
        // Replaces any earlier provider. Tests pass 0 by 0 to get a separate bitmap for each
        // glyph, and a real size to get the shared cache texture.
        m_provider.reset(new glyph_provider(width, height, true, 1.0f));
        return m_provider.get();
    }

    /// The texel (x, y) of the cache texture.
    unsigned char texel(int x, int y) const
    {
        auto* bi = static_cast<render_test::recorded_bitmap*>(m_provider->m_glyph_cache->m_texture.get_ptr());
        // One byte per texel, stored row by row.
        return bi->m_pixels[static_cast<std::size_t>(y) * bi->m_width + x];
    }

    flush_counting_handler m_counting;
    std::unique_ptr<glyph_provider> m_provider;
};

TEST_F(GlyphProviderTest, FacesAreKeyedSharedAndMissesRemembered)
{
    glyph_provider* p = make(0, 0);
    face_entity* bold = p->get_face_entity("Sans", true, false);
    ASSERT_NE(nullptr, bold);
    EXPECT_EQ(bold, p->get_face_entity("Sans", true, false));
    // The repeated request was answered from m_faces without asking the host again.
    EXPECT_EQ(1, s_lookups);
    flashrt::smart_ptr<face_entity> found;
    EXPECT_TRUE(p->m_faces.get("SansB", &found));
    // Another key and another name with the same file share the face.
    EXPECT_EQ(bold, p->get_face_entity("Sans", true, true));
    EXPECT_TRUE(p->m_faces.get("SansBI", &found));
    EXPECT_EQ(bold, p->get_face_entity("Alias", false, false));
    EXPECT_EQ(3, s_lookups);
    EXPECT_EQ(2048.0f, bold->get_units_per_em());

    // No file: logged once, remembered.
    EXPECT_EQ(nullptr, p->get_face_entity("Nothing", false, false));
    EXPECT_EQ(nullptr, p->get_face_entity("Nothing", false, false));
    EXPECT_EQ(1, count_logged("can't find font file 'Nothing'\n"));
    // Two requests added one lookup, because the miss itself is remembered.
    EXPECT_EQ(4, s_lookups);
    // A file that does not open: logged and tried again each time.
    EXPECT_EQ(nullptr, p->get_face_entity("Broken", false, false));
    EXPECT_EQ(nullptr, p->get_face_entity("Broken", false, false));
    EXPECT_EQ(2, count_logged("some error opening font '/nonexistent/font.ttf'\n"));
    // Unlike a name without a file, a file that fails to open costs a lookup on every request: 4 +
    // 2 = 6.
    EXPECT_EQ(6, s_lookups);
    // Names are the host's to map to files, whatever characters they hold (the game's host keeps
    // them inside its folder): each is asked for, and this host knows none of them.
    for (const char* name : {"../Sans", "fonts/Sans", "fonts\\Sans", "a..b"})
    {
        EXPECT_EQ(nullptr, p->get_face_entity(name, false, false)) << name;
        EXPECT_EQ(1, count_logged(std::string("can't find font file '") + name + "'\n")) << name;
    }
    // Four names, each asked for once: 6 + 4 = 10.
    EXPECT_EQ(10, s_lookups);
    // A failed search must leave the caller's path as it was.
    rt_string path("unchanged");
    EXPECT_FALSE(flashrt::get_fontfile(nullptr, path, false, false));
    EXPECT_STREQ("unchanged", path.c_str());
}

TEST_F(GlyphProviderTest, AdvancesAndOwnBitmapsFollowFreeType)
{
    glyph_provider* p = make(0, 0);
    const reference_glyph ref = render_reference(SANS, 'A', 20);
    rect bounds;
    float advance = 0.0f;
    flashrt::bitmap_info* image = p->get_char_image('A', "Sans", false, false, 20, &bounds, &advance);
    ASSERT_NE(nullptr, image);
    // Converts 64ths of a pixel to 1024ths of the em: dividing by 64 and by the size and
    // multiplying by 1024 leaves 16 / size. At 20 pixels an advance of 20 pixels is 1280 in
    // FreeType's units and becomes 1024.
    EXPECT_FLOAT_EQ(16.0f / 20.0f * static_cast<float>(ref.advance), advance);
    // Sides are powers of two, at least 4 wide; the glyph's rows are copied at the top left.
    auto* bi = static_cast<render_test::recorded_bitmap*>(image);
    // The width is derived from the pitch, not from the visible width. A pitch of 13 doubles 4 to
    // 8 and then to 16.
    int w = 4;
    while (w < ref.pitch)
    {
        w *= 2;
    }
    int h = 1;
    while (h < ref.rows)
    {
        h *= 2;
    }
    EXPECT_EQ(w, bi->m_width);
    EXPECT_EQ(h, bi->m_height);
    for (int r = 0; r < ref.rows; ++r)
    {
        // Stops at the visible width, so padding bytes at the end of a row are not compared.
        for (int c = 0; c < ref.width; ++c)
        {
            ASSERT_EQ(ref.pixels[r * ref.pitch + c], bi->m_pixels[r * w + c]) << r << "," << c;
        }
    }
    // The bounds are fractions of the padded image: a glyph 14 pixels wide in a 16 pixel image
    // ends at 0.875.
    EXPECT_FLOAT_EQ(static_cast<float>(ref.width) / w, bounds.m_x_max);
    EXPECT_FLOAT_EQ(static_cast<float>(ref.rows) / h, bounds.m_y_max);

    // A size below one pixel is rendered at one pixel.
    const reference_glyph one = render_reference(SANS, 'A', 1);
    ASSERT_NE(nullptr, p->get_char_image('A', "Sans", false, false, 0, &bounds, &advance));
    // The divisor is 1 although the requested size was 0, so the advance is scaled by the size
    // actually rendered.
    EXPECT_FLOAT_EQ(16.0f * static_cast<float>(one.advance), advance);
}

TEST_F(GlyphProviderTest, CachedTexelsEqualFreeTypeRendering)
{
    glyph_provider* p = make(512, 512);
    const reference_glyph ref = render_reference(SANS, 'g', 24);
    rect bounds;
    float advance = 0.0f;
    // With a cache the returned image is the shared texture itself, not a bitmap of this glyph.
    EXPECT_EQ(p->m_glyph_cache->m_texture.get_ptr(),
              p->get_char_image('g', "Sans", false, false, 24, &bounds, &advance));
    face_entity* face = p->get_face_entity("Sans", false, false);
    glyph_texture_cache::filter_info plain{0, 0, 0};
    // Starts at -1 so that a region the cache did not fill in can be recognised.
    rect region(-1, -1, -1, -1);
    p->m_glyph_cache->get_glyph_region('g', face, 24, plain, region);
    // One texel of margin on each side adds 2 before rounding: a pitch of 13 needs 15 and gets 16,
    // while 15 needs 17 and gets 32.
    EXPECT_EQ(static_cast<float>(round16(ref.pitch + 2)), region.m_x_max - region.m_x_min);
    EXPECT_EQ(static_cast<float>(round16(ref.rows + 2)), region.m_y_max - region.m_y_min);
    const int x = static_cast<int>(region.m_x_min);
    const int y = static_cast<int>(region.m_y_min);
    for (int r = 0; r < ref.rows; ++r)
    {
        for (int c = 0; c < ref.width; ++c)
        {
            // The offset of 1 in both directions skips the margin.
            ASSERT_EQ(ref.pixels[r * ref.pitch + c], texel(x + 1 + c, y + 1 + r)) << r << "," << c;
        }
    }
    // The corner lies in the margin, which must stay empty.
    EXPECT_EQ(0, texel(x, y));

    // Glow 3 and blur 2 (horizontal only) take regions sized from pitch and rows.
    struct filter_case
    {
        glyph_texture_cache::filter_info filter;
        int width;
        int height;
    };
    // A radius r adds 2r + 2 texels in its direction: 3 adds 8, 2 adds 6, and the vertical radius
    // of 0 in the blur case still adds 2.
    const filter_case cases[] = {
        {{3, 0, 0}, round16(ref.pitch + 2 + 8), round16(ref.rows + 2 + 8)},
        {{0, 2, 0}, round16(ref.pitch + 2 + 6), round16(ref.rows + 2 + 2)},
    };
    for (filter_case c : cases)
    {
        rect r(-1, -1, -1, -1);
        p->m_glyph_cache->get_glyph_region('g', face, 24, c.filter, r);
        EXPECT_EQ(static_cast<float>(c.width), r.m_x_max - r.m_x_min);
        EXPECT_EQ(static_cast<float>(c.height), r.m_y_max - r.m_y_min);
        // Packs the corner into one number. The texture is 512 wide, so x stays below 1000 and
        // different corners give different numbers. A filtered glyph must not reuse the plain
        // one's region.
        EXPECT_NE(region.m_x_min + region.m_y_min * 1000, r.m_x_min + r.m_y_min * 1000);
    }
    // Glow: the centre tap has weight 255, so every glyph pixel is kept at full strength at its
    // own place, moved by the radius.
    rect glow(-1, -1, -1, -1);
    glyph_texture_cache::filter_info g3{3, 0, 0};
    p->m_glyph_cache->get_glyph_region('g', face, 24, g3, glow);
    for (int r = 0; r < ref.rows; ++r)
    {
        for (int c = 0; c < ref.width; ++c)
        {
            // At least, not equal: neighbouring pixels may add to a texel. The offset is 1 for the
            // margin plus 3 for the radius.
            ASSERT_GE(
                texel(static_cast<int>(glow.m_x_min) + 1 + 3 + c, static_cast<int>(glow.m_y_min) + 1 + 3 + r),
                ref.pixels[r * ref.pitch + c]);
        }
    }
    // All the regions fit into 512 by 512, so nothing had to be replaced.
    EXPECT_EQ(0, m_counting.flushes);
}

TEST_F(GlyphProviderTest, SizesThatShareTheLowByteStayApart)
{
    glyph_provider* p = make(1024, 1024);
    rect b10;
    rect b266;
    float a10 = 0.0f;
    float a266 = 0.0f;
    ASSERT_NE(nullptr, p->get_char_image('A', "Sans", false, false, 10, &b10, &a10));
    // 266 is 256 + 10, so a key that kept only the low byte of the size would confuse the two.
    ASSERT_NE(nullptr, p->get_char_image('A', "Sans", false, false, 266, &b266, &a266));
    EXPECT_NE(b10.m_x_max, b266.m_x_max);
    face_entity* face = p->get_face_entity("Sans", false, false);
    glyph_texture_cache::filter_info plain{0, 0, 0};
    rect r10(-1, -1, -1, -1);
    rect r266(-1, -1, -1, -1);
    p->m_glyph_cache->get_glyph_region('A', face, 10, plain, r10);
    p->m_glyph_cache->get_glyph_region('A', face, 266, plain, r266);
    EXPECT_EQ(16.0f, r10.m_x_max - r10.m_x_min);
    EXPECT_GT(r266.m_x_max - r266.m_x_min, 100.0f);
    // Four requests for two sizes leave two regions, so the direct requests found those made by
    // get_char_image.
    EXPECT_EQ(2, p->m_glyph_cache->m_used_regions.size());
    // A size above the 16 bits a glyph keeps (65536 + 10) is not taken for size 10: its metrics
    // are FreeType's at the largest size, not those remembered for 10 pixels.
    rect b_huge;
    float a_huge = 0.0f;
    // 65546 has the same low 16 bits as 10.
    ASSERT_NE(nullptr, p->get_char_image('A', "Sans", false, false, 65536 + 10, &b_huge, &a_huge));
    EXPECT_NE(b10.m_x_max, b_huge.m_x_max);
    EXPECT_NE(a10, a_huge);
    // Asking for size 10 again finds its own region.
    rect again(-1, -1, -1, -1);
    p->m_glyph_cache->get_glyph_region('A', face, 10, plain, again);
    EXPECT_EQ(r10.m_x_min, again.m_x_min);
    EXPECT_EQ(r10.m_y_min, again.m_y_min);
    EXPECT_EQ(r10.m_x_max, again.m_x_max);
}

TEST_F(GlyphProviderTest, TooLargeGlyphIsRefusedWithoutFlushOrReset)
{
    glyph_provider* p = make(64, 64);
    face_entity* face = p->get_face_entity("Sans", false, false);
    glyph_texture_cache::filter_info plain{0, 0, 0};
    rect small(-1, -1, -1, -1);
    // A small glyph that fits goes in first, so an unwanted reset of the cache would show as a
    // lost region.
    p->m_glyph_cache->get_glyph_region('i', face, 10, plain, small);
    ASSERT_EQ(1, p->m_glyph_cache->m_used_regions.size());
    for (int i = 0; i < 3; ++i)
    {
        rect big(-1, -1, -1, -1);
        p->m_glyph_cache->get_glyph_region('W', face, 200, plain, big);
        // The region keeps its starting value, which is how a caller sees the refusal.
        EXPECT_EQ(-1.0f, big.m_x_min);
    }
    EXPECT_EQ(0, m_counting.flushes);
    EXPECT_EQ(1, p->m_glyph_cache->m_used_regions.size());
    int refusals = 0;
    for (const std::string& line : script_test::log_capture::lines())
    {
        refusals += line.find("more than the texture") != std::string::npos ? 1 : 0;
    }
    // Three attempts but one message: the refusal is remembered for this glyph, face and size.
    EXPECT_EQ(1, refusals);

    // Released faces take their regions and refusals along: a new face may get a freed one's
    // address, and must not inherit what was kept for it.
    p->clear_faces();
    EXPECT_EQ(0, p->m_glyph_cache->m_used_regions.size());
    face = p->get_face_entity("Sans", false, false);
    rect big(-1, -1, -1, -1);
    p->m_glyph_cache->get_glyph_region('W', face, 200, plain, big);
    // The log is not cleared, so this second count includes the earlier refusal and reaches 2 only
    // if the new face was really tried.
    refusals = 0;
    for (const std::string& line : script_test::log_capture::lines())
    {
        refusals += line.find("more than the texture") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(2, refusals) << "asked anew";
}

TEST_F(GlyphProviderTest, FullTextureReusesTheOldestRegionAfterAFlush)
{
    glyph_provider* p = make(32, 16); // two 16 × 16 regions
    face_entity* face = p->get_face_entity("Sans", false, false);
    glyph_texture_cache::filter_info plain{0, 0, 0};
    rect a(-1, -1, -1, -1);
    rect b(-1, -1, -1, -1);
    rect c(-1, -1, -1, -1);
    p->m_glyph_cache->get_glyph_region('a', face, 8, plain, a);
    p->m_glyph_cache->get_glyph_region('b', face, 8, plain, b);
    EXPECT_EQ(0, m_counting.flushes);
    // Both places are taken, so the third glyph has to displace one, and the cache asks for
    // exactly one flush.
    p->m_glyph_cache->get_glyph_region('c', face, 8, plain, c);
    EXPECT_EQ(1, m_counting.flushes);
    // The texture is a single row of regions, so x alone identifies the place, here that of the
    // glyph requested first.
    EXPECT_EQ(a.m_x_min, c.m_x_min);
    EXPECT_EQ(2, p->m_glyph_cache->m_used_regions.size());
}

TEST_F(GlyphProviderTest, MonoBitmapFontGivesOnlyZeroAndFull)
{
    const std::string path = ::testing::TempDir() + "glyph_provider_tiny.bdf";
    {
        // The inner scope closes the stream, so the whole font is on disk before FreeType opens
        // it.
        std::ofstream out(path);
        out << "STARTFONT 2.1\nFONT -test-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
               "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 5\nFONT_ASCENT 8\nFONT_DESCENT 0\nPIXEL_SIZE 8\n"
               "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 1\n"
               "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
               "18\n3C\n66\n7E\n66\n66\n66\n00\nENDCHAR\nENDFONT\n";
    }
    s_font_files["Tiny"] = path;
    glyph_provider* p = make(64, 64);
    rect bounds;
    float advance = 0.0f;
    ASSERT_NE(nullptr, p->get_char_image('A', "Tiny", false, false, 8, &bounds, &advance));
    face_entity* face = p->get_face_entity("Tiny", false, false);
    glyph_texture_cache::filter_info plain{0, 0, 0};
    rect region(-1, -1, -1, -1);
    p->m_glyph_cache->get_glyph_region('A', face, 8, plain, region);
    ASSERT_EQ(16.0f, region.m_x_max - region.m_x_min);
    // The same eight rows as in the font's BITMAP section, with the leftmost pixel in the highest
    // bit.
    const unsigned rows[8] = {0x18, 0x3C, 0x66, 0x7E, 0x66, 0x66, 0x66, 0x00};
    const int x = static_cast<int>(region.m_x_min);
    const int y = static_cast<int>(region.m_y_min);
    for (int r = 0; r < 8; ++r)
    {
        for (int c = 0; c < 8; ++c)
        {
            // Each single bit becomes a whole byte: row 0 is 0x18, binary 00011000, so columns 3
            // and 4 are 255 and the rest 0.
            const unsigned char expected = (rows[r] >> (7 - c) & 1) != 0 ? 255 : 0;
            EXPECT_EQ(expected, texel(x + 1 + c, y + 1 + r)) << r << "," << c;
        }
    }
    std::remove(path.c_str());
}

TEST_F(GlyphProviderTest, FontsAskTheDeviceProviderThenTheirCodeTable)
{
    // Set on the context rather than in m_provider, because the font finds its provider there.
    m_context.m_glyph_provider = new (swf::MEMHINT_DEFAULT) glyph_provider(256, 256, true, 1.0f);
    flashrt::smart_ptr<flashrt::font> f = new (swf::MEMHINT_DEFAULT) flashrt::font(get_player());
    f->m_name = "Sans";
    const reference_glyph ref = render_reference(SANS, 'A', 20);
    flashrt::glyph g;
    ASSERT_TRUE(f->get_glyph(&g, 'A', 20));
    // -1 marks a glyph that comes from the provider as a bitmap and not from the font's own
    // shapes.
    EXPECT_EQ(-1, g.m_glyph_index);
    EXPECT_FLOAT_EQ(16.0f / 20.0f * static_cast<float>(ref.advance), g.m_advance);
    EXPECT_EQ(m_context.m_glyph_provider->get_face_entity("Sans", false, false), g.m_fontentity);
    EXPECT_EQ(m_context.m_glyph_provider->m_glyph_cache->m_texture.get_ptr(), g.m_bitmap.get_ptr());
    EXPECT_EQ(2048.0f, f->get_units_per_em());
    FT_Library library;
    FT_Face face;
    FT_Init_FreeType(&library);
    FT_New_Face(library, SANS, 0, &face);
    // FreeType's descender is negative for parts below the baseline, so subtracting it adds the
    // depth to the height.
    EXPECT_EQ(static_cast<float>(face->ascender - face->descender), f->get_height());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Zone records scale provider advances by 20.
    f->m_zone_table.resize(1);
    ASSERT_TRUE(f->get_glyph(&g, 'A', 20));
    EXPECT_FLOAT_EQ(20.0f * 16.0f / 20.0f * static_cast<float>(ref.advance), g.m_advance);
    // Without a face the code table answers.
    f->m_name = "Nothing";
    f->m_zone_table.resize(0);
    // The code table maps 'A' to shape 0, so a shape with that index must exist.
    f->m_glyph_shapes.resize(1);
    f->m_code_table.add('A', 0);
    ASSERT_TRUE(f->get_glyph(&g, 'A', 20));
    EXPECT_EQ(0, g.m_glyph_index);
    // g still held the bitmap and face of the earlier calls, so null shows that the fallback
    // resets both.
    EXPECT_EQ(nullptr, g.m_bitmap.get_ptr());
    EXPECT_EQ(nullptr, g.m_fontentity);
}

} // namespace

namespace
{

TEST_F(GlyphProviderTest, PreloadingAHugeSizeLeavesSmallSizesAlone)
{
    m_context.m_glyph_provider = new (swf::MEMHINT_DEFAULT) glyph_provider(256, 256, true, 1.0f);
    flashrt::smart_ptr<flashrt::font> f = new (swf::MEMHINT_DEFAULT) flashrt::font(get_player());
    f->m_name = "Sans";
    // 65536 + 10 pixels: FreeType cannot render 'A' that large. Refusing it must not refuse (or
    // fill) the region of 'A' at 10 pixels, whose key shares the low 16 bits of the size.
    unsigned short codes[1] = {'A'};
    // The one code counts as handled even though its glyph cannot be rendered at this size.
    EXPECT_EQ(1, flashrt::edit_text_character::preload_glyph_codes(&m_context, codes, 1, f.get_ptr(),
                                                                   65536 + 10, nullptr));
    glyph_texture_cache* cache = m_context.m_glyph_provider->m_glyph_cache;
    face_entity* face = m_context.m_glyph_provider->get_face_entity("Sans", false, false);
    glyph_texture_cache::filter_info plain{0, 0, 0};
    rect r10(-1, -1, -1, -1);
    // Requested after the refusal, so a remembered refusal under a shortened size would leave the
    // region at -1 and its width at 0.
    cache->get_glyph_region('A', face, 10, plain, r10);
    EXPECT_EQ(16.0f, r10.m_x_max - r10.m_x_min);
    EXPECT_EQ(16.0f, r10.m_y_max - r10.m_y_min);
}

} // namespace
