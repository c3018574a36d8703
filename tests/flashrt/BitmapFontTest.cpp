/*
 * Writes bitmap font files to the temporary directory and checks how the glyph provider finds,
 * decodes, measures and caches their glyphs. Some tests go through the provider's name lookup,
 * which asks the callback registered by the fixture; others open an entity straight from a path. A
 * glyph is then read either as raw pixels with integer metrics, or as a texture with bounds and an
 * advance, and the texture form needs a provider made with a nonzero cache size. The last two
 * tests feed damaged files through the same calls.
 */
#include "MovieTestSupport.h"

#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/font.h"
#include "flashrt/glyph_provider.h"
#include "tools/swf/FntWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using flashrt::bitmap_font_entity;
using flashrt::bitmap_glyph_data;
using flashrt::bitmap_glyph_metrics;
using flashrt::default_bitmap_font_entity;
using flashrt::default_bitmap_glyph_provider;
using flashrt::rect;
using testsupport::FntFont;
using testsupport::FntGlyph;

namespace
{

// Maps a font name plus "B" and "I" suffixes to a path. It is static because the callback is a
// plain function without a context argument; the fixture empties it for each test.
std::map<std::string, std::string> s_files;
// Number of times the provider asked the host, which reveals whether an answer came from its own
// cache.
int s_lookups = 0;

// Plays the host's part. The match is case-sensitive, so ignoring case is left to the provider.
bool lookup(const char* name, bool bold, bool italic, char* buffer, int size)
{
    ++s_lookups;
    const std::string key = std::string(name) + (bold ? "B" : "") + (italic ? "I" : "");
    auto it = s_files.find(key);
    if (it == s_files.end())
    {
        return false;
    }
    std::strncpy(buffer, it->second.c_str(), static_cast<std::size_t>(size) - 1);
    return true;
}

// Copies bytes instead of shifting, so red is first in memory on any byte order and the value can
// be compared with texels copied the same way.
std::uint32_t px(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    const std::uint8_t bytes[4] = {r, g, b, a};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

/// A font of W × H cells, one glyph per code from `first`, each filled with one pixel value.
FntFont solid_font(int w, int h, int first, int count)
{
    FntFont f;
    f.width = static_cast<std::uint32_t>(w);
    f.height = static_cast<std::uint32_t>(h);
    // An 8 pixel cell gets its baseline at 6 and, below, columns 1 to 6 as its covered part.
    f.baseline = h - 2;
    f.firstCode = first;
    for (int i = 0; i < count; ++i)
    {
        FntGlyph g;
        g.left = 1;
        g.right = static_cast<std::uint16_t>(w - 2);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        for (std::size_t k = 0; k < pixels.size(); ++k)
        {
            // Red holds the glyph's position in the font and green the pixel's position in the
            // cell, so a texel found in the cache tells where it came from. Green stays unique up
            // to 256 pixels, which a 16 × 16 cell just reaches.
            pixels[k] = px(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(k), 7, 255);
        }
        g.coded = testsupport::encodeFntPixels(pixels);
        f.glyphs.push_back(g);
    }
    return f;
}

// Opens a file without the name lookup, so neither the callback nor the provider's font table is
// involved.
flashrt::smart_ptr<default_bitmap_font_entity> open_entity(flashrt::bitmap_glyph_provider* p,
                                                           const std::string& path)
{
    return new (swf::MEMHINT_DEFAULT) default_bitmap_font_entity(p, flashrt::rt_string(path.c_str()));
}

class BitmapFontTest : public movie_test::movie_fixture
{
protected:
    BitmapFontTest()
    {
        s_files.clear();
        s_lookups = 0;
        flashrt::register_fontfile_callback(&lookup);
    }
    ~BitmapFontTest() override
    {
        // The provider goes first, before the callback is withdrawn and the files its entities
        // were opened from are deleted.
        m_provider.reset();
        flashrt::register_fontfile_callback(nullptr);
        for (const std::string& p : m_written)
        {
            std::remove(p.c_str());
        }
    }

    // The stream closes on return, so the bytes are in the file before a caller opens it. Writing
    // a name again replaces the earlier content.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = ::testing::TempDir() + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        m_written.push_back(path);
        return path;
    }

    // Replaces the previous provider, which invalidates pointers obtained from it. Sizes of 0 give
    // a provider without a texture cache. Tests that run both values of `whole` expect the same
    // outcome from each.
    default_bitmap_glyph_provider* make(int w, int h, bool whole = true)
    {
        m_provider.reset(new default_bitmap_glyph_provider(w, h, whole));
        return m_provider.get();
    }

    std::unique_ptr<default_bitmap_glyph_provider> m_provider;
    std::vector<std::string> m_written;
};

TEST_F(BitmapFontTest, LookupKeysIgnoreCaseAndShareFiles)
{
    const std::string path = write("bitmap_lookup.fnt", testsupport::writeFnt(solid_font(8, 8, 32, 95)));
    // The host knows two spellings but not "TAHOMABI", so the third request below can only succeed
    // through the provider's own case-insensitive key.
    s_files["TahomaBI"] = path;
    s_files["tahomaBI"] = path;
    s_files["Other"] = path;
    s_files["Vector"] = "/fonts/Vector.ttf";
    default_bitmap_glyph_provider* p = make(0, 0);
    bitmap_font_entity* e = p->get_font_entity("Tahoma", true, true);
    ASSERT_NE(nullptr, e);
    flashrt::smart_ptr<bitmap_font_entity> found;
    EXPECT_TRUE(p->m_fonts.get(flashrt::rt_stringi("TahomaBI"), &found));
    EXPECT_EQ(e, p->get_font_entity("tahoma", true, true));
    EXPECT_EQ(e, p->get_font_entity("TAHOMA", true, true));
    EXPECT_EQ(1, s_lookups);
    // A new name costs a lookup, but the path it yields is already open and its entity is shared.
    EXPECT_EQ(e, p->get_font_entity("Other", false, false)); // the same file
    EXPECT_EQ(2, s_lookups);
    EXPECT_EQ(nullptr, p->get_font_entity("Vector", false, false));
    // The failure is remembered as well: two requests for this name add a single lookup.
    EXPECT_EQ(nullptr, p->get_font_entity("Vector", false, false));
    EXPECT_EQ(3, s_lookups);
    // Any name is the host's to map to a file (the game's host keeps it inside its folder).
    EXPECT_EQ(nullptr, p->get_font_entity("../Tahoma", true, true));
    EXPECT_EQ(4, s_lookups);
}

TEST_F(BitmapFontTest, CodesRunsAndMetrics)
{
    FntFont f = solid_font(8, 8, 32, 95);
    f.spacing = 1;
    // Glyph of code 33: left 2, right 9; a 3 × 2 cell decoded from a run of 4 and 2 literals.
    f.width = 3;
    f.height = 2;
    for (FntGlyph& g : f.glyphs)
    {
        g.coded = testsupport::encodeFntPixels(std::vector<std::uint32_t>(6, px(1, 1, 1, 1)));
    }
    const std::uint32_t a = px(10, 20, 30, 40);
    const std::uint32_t b = px(50, 60, 70, 80);
    const std::uint32_t c = px(90, 100, 110, 120);
    f.glyphs[1].left = 2;
    f.glyphs[1].right = 9;
    // A set top bit marks a run, and the low 7 bits hold the count less one: 0x83 repeats the next
    // pixel 3 + 1 = 4 times. In 0x01 the bit is clear, so 1 + 1 = 2 literal pixels follow.
    f.glyphs[1].coded = {0x83};
    f.glyphs[1].coded.insert(f.glyphs[1].coded.end(),
                             {10, 20, 30, 40, 0x01, 50, 60, 70, 80, 90, 100, 110, 120});
    // Position 2 is code 32 + 2 = 34, which lies inside the range but has no glyph.
    f.glyphs[2].present = false;
    for (bool whole : {true, false})
    {
        const std::string path =
            write(whole ? "codes_whole.fnt" : "codes_demand.fnt", testsupport::writeFnt(f));
        default_bitmap_glyph_provider* p = make(0, 0, whole);
        flashrt::smart_ptr<default_bitmap_font_entity> entity = open_entity(p, path);
        bitmap_glyph_data data{};
        bitmap_glyph_metrics metrics{};
        ASSERT_TRUE(entity->get_char_image(&data, 33, 20, &metrics)) << whole;
        ASSERT_EQ(3, data.width);
        ASSERT_EQ(2, data.height);
        // The pitch is in bytes: 3 pixels × 4.
        EXPECT_EQ(12, data.pitch);
        const std::vector<std::uint32_t> decoded(data.pixels, data.pixels + 6);
        EXPECT_EQ((std::vector<std::uint32_t>{a, a, a, a, b, c}), decoded);
        EXPECT_EQ(2, metrics.left);
        EXPECT_EQ(6, metrics.baseline); // from the header
        EXPECT_EQ(23, metrics.advance); // (1 + 9 - 2 + 1) * 1024 / 400 = 23.04
        struct code_case
        {
            int code;
            bool present;
        };
        // The font covers 32 to 32 + 95 - 1 = 126; the list takes both ends, their outer
        // neighbours and the absent 34.
        for (code_case cc : {code_case{31, false}, code_case{32, true}, code_case{34, false},
                             code_case{126, true}, code_case{127, false}})
        {
            EXPECT_EQ(cc.present,
                      entity->get_char_image(nullptr, static_cast<unsigned short>(cc.code), 20, nullptr))
                << cc.code;
        }
    }
}

TEST_F(BitmapFontTest, HugeSpacingClampsTheAdvance)
{
    // Glyphs of an 8 × 8 cell cover columns 1 to 6: advance = (spacing + 6) × 1024 / (20 × size),
    // clamped to ±107374182 (2147483647 / 20: the advance in twips still fits an int).
    struct spacing_case
    {
        std::int32_t spacing;
        int size;
        int advance;
    };
    const spacing_case cases[] = {
        {1 << 20, 20, 2684370},      // 1048582 × 1024 / 400 = 2684369.92, rounded to 2684370 as float
        {1 << 27, 1, 107374182},     // 134217734 × 51.2 = 6.87e9: past an int
        {0x7fffffff, 20, 107374182}, // 2147483653 × 2.56 = 5.5e9
        {INT32_MIN, 1, -107374182},  // -2147483642 × 51.2
    };
    default_bitmap_glyph_provider* p = make(64, 64);
    int index = 0;
    for (const spacing_case& c : cases)
    {
        // Only the spacing and the requested size vary; the covered width stays 6 - 1 + 1 = 6
        // columns.
        FntFont f = solid_font(8, 8, 65, 1);
        f.spacing = c.spacing;
        flashrt::smart_ptr<default_bitmap_font_entity> entity =
            open_entity(p, write("spacing" + std::to_string(index++) + ".fnt", testsupport::writeFnt(f)));
        bitmap_glyph_metrics metrics{};
        ASSERT_TRUE(entity->get_char_image(nullptr, 65, c.size, &metrics)) << c.spacing;
        EXPECT_EQ(c.advance, metrics.advance) << c.spacing;
    }
}

TEST_F(BitmapFontTest, GlyphsArePlacedInTheTextureCache)
{
    // A 15 × 15 cell fills a 16 × 16 region once its border column and row are added. The baseline
    // is 15 - 2 = 13.
    FntFont f = solid_font(15, 15, 65, 2);
    f.spacing = 1;
    f.glyphs[0].left = 2;
    f.glyphs[0].right = 9;
    f.nominalSize = 16;
    s_files["Cells"] = write("cells.fnt", testsupport::writeFnt(f));
    FntFont big = solid_font(16, 16, 65, 1);
    s_files["Big"] = write("big.fnt", testsupport::writeFnt(big));

    // Without a texture cache: logged, no glyph.
    {
        default_bitmap_glyph_provider* p = make(0, 0);
        rect bounds;
        float advance = 0.0f;
        EXPECT_EQ(nullptr,
                  p->get_font_entity("Cells", false, false)->get_char_image('A', 20, &bounds, &advance));
        EXPECT_TRUE(logged("bitmap texture cache not initialized\n"));
    }
    default_bitmap_glyph_provider* p = make(64, 64);
    bitmap_font_entity* e = p->get_font_entity("Cells", false, false);
    ASSERT_NE(nullptr, e);
    rect bounds;
    float advance = 0.0f;
    EXPECT_EQ(p->m_texture_cache->m_texture.get_ptr(), e->get_char_image('A', 20, &bounds, &advance));
    // (1 + 9 - 2 + 1) × 1024 / 400 = 23.04 is rounded to 23 first and then scaled by 20, giving
    // 460 rather than 460.8.
    EXPECT_EQ(460.0f, advance);
    // Bounds are pixels divided by the nominal size 16: the cell's width gives 15/16, its left
    // column 2/16 and its baseline 13/16.
    EXPECT_FLOAT_EQ(15.0f / 16.0f, bounds.m_x_max);
    EXPECT_FLOAT_EQ(15.0f / 16.0f * 2.0f / 15.0f, bounds.m_x_min);
    EXPECT_FLOAT_EQ(15.0f / 16.0f * 13.0f / 15.0f, bounds.m_y_min);

    // Starts with values that no real region has, so an untouched output would fail the checks.
    rect region(-1, -1, -1, -1);
    p->m_texture_cache->get_glyph_region('A', e, 20, region);
    EXPECT_EQ(rect(0, 16, 0, 16).m_x_max, region.m_x_max);
    EXPECT_EQ(16.0f, region.m_y_max - region.m_y_min);
    auto* bi = static_cast<render_test::recorded_bitmap*>(p->m_texture_cache->m_texture.get_ptr());
    std::uint32_t texel;
    // The texture is 64 texels wide with 4 bytes each, and this reads column 3 of row 2. With the
    // region at the origin that is cell pixel 2 × 15 + 3 = 33, the value expected in green.
    std::memcpy(&texel, &bi->m_pixels[(2 * 64 + 3) * 4], 4);
    EXPECT_EQ(px(0, static_cast<std::uint8_t>(2 * 15 + 3), 7, 255), texel);
    std::memcpy(&texel, &bi->m_pixels[(15 * 64 + 15) * 4], 4);
    EXPECT_EQ(0u, texel); // the border column and row stay clear
    // Region keys keep the low 8 bits of the size: 276 = 256 + 20 finds the region of size 20
    // (a bitmap font's pixels do not depend on the size), while 21 gets one of its own.
    const int used = p->m_texture_cache->m_used_regions.size();
    rect same(-1, -1, -1, -1);
    p->m_texture_cache->get_glyph_region('A', e, 276, same);
    EXPECT_EQ(region.m_x_min, same.m_x_min);
    EXPECT_EQ(region.m_y_min, same.m_y_min);
    EXPECT_EQ(used, p->m_texture_cache->m_used_regions.size());
    rect other(-1, -1, -1, -1);
    p->m_texture_cache->get_glyph_region('A', e, 21, other);
    EXPECT_EQ(used + 1, p->m_texture_cache->m_used_regions.size());

    // With its border a 16 pixel cell needs 17 texels, too many for a 16 region, so it takes 32 in
    // both directions.
    bitmap_font_entity* b = p->get_font_entity("Big", false, false);
    rect big_region(-1, -1, -1, -1);
    p->m_texture_cache->get_glyph_region('A', b, 20, big_region);
    EXPECT_EQ(32.0f, big_region.m_x_max - big_region.m_x_min);
    EXPECT_EQ(32.0f, big_region.m_y_max - big_region.m_y_min);

    // A font with a bitmap entity: 1024 units per em, height 51.2 × 20.
    m_context.m_bitmap_glyph_provider = m_provider.release();
    flashrt::smart_ptr<flashrt::font> fn = new (swf::MEMHINT_DEFAULT) flashrt::font(get_player());
    fn->m_name = "Cells";
    EXPECT_EQ(1024.0f, fn->get_units_per_em());
    EXPECT_FLOAT_EQ(1024.0f, fn->get_height());
    flashrt::glyph g;
    fn->m_zone_table.resize(1);
    ASSERT_TRUE(fn->get_glyph(&g, 'A', 20));
    // The glyph's advance is the entity's 460 multiplied by the requested size, 9200.
    EXPECT_EQ(460.0f * 20.0f, g.m_advance);
    EXPECT_EQ(e, g.m_fontentity);
}

TEST_F(BitmapFontTest, HostileFilesGiveNoGlyph)
{
    const FntFont good = solid_font(4, 4, 65, 3);
    const std::vector<std::uint8_t> base = testsupport::writeFnt(good);
    // Byte offset of the table of record offsets, which has one 4-byte entry per glyph and a final
    // one for the end. The entry of the next glyph thus also closes the record before it.
    const std::size_t table = 40;
    struct hostile_case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int code;
    };
    std::vector<hostile_case> cases;
    // Copies the good file and replaces one 32-bit word, so that a case differs from a valid font
    // in a single field.
    auto with = [&](std::size_t offset, std::uint32_t value)
    {
        std::vector<std::uint8_t> b = base;
        testsupport::putFntWord(b, offset, value);
        return b;
    };
    cases.push_back({"huge n", with(12, 0xffffffffu), 65});
    cases.push_back({"n beyond the file", with(12, 100000u), 65});
    cases.push_back({"offset before the table", with(table, 8u), 65});
    cases.push_back(
        {"offset past the end", with(table + 4, static_cast<std::uint32_t>(base.size() + 100)), 65});
    // The records start at (3 + 11) × 4 = 56, after ten header words and four table entries. Entry
    // 2 becomes 57, which is below the start of glyph 66, so that record would end before it
    // begins.
    cases.push_back({"descending offsets", with(table + 8, (3 + 11) * 4 + 1), 66});
    cases.push_back({"width 0", with(16, 0u), 65});
    cases.push_back({"cell too large", with(16, 100000u), 65});
    cases.push_back({"negative height", with(20, 0xfffffff0u), 65});
    cases.push_back({"nominal size 0", with(28, 0u), 65});
    {
        std::vector<std::uint8_t> cut = base;
        cut.resize(cut.size() - 3); // the last record loses its end
        // Moves the closing offset to the new file end. The table is consistent again, and the
        // only thing wrong is that the pixels of glyph 67 run out early.
        testsupport::putFntWord(cut, table + 12, static_cast<std::uint32_t>(cut.size()));
        cases.push_back({"cut record", cut, 67});
    }
    cases.push_back(
        {"shorter than the header", std::vector<std::uint8_t>(base.begin(), base.begin() + 20), 65});
    for (bool whole : {true, false})
    {
        default_bitmap_glyph_provider* p = make(64, 64, whole);
        int index = 0;
        for (const hostile_case& c : cases)
        {
            const std::string path = write("hostile" + std::to_string(index++) + ".fnt", c.bytes);
            flashrt::smart_ptr<default_bitmap_font_entity> entity = open_entity(p, path);
            bitmap_glyph_data data{};
            bitmap_glyph_metrics metrics{};
            EXPECT_FALSE(entity->get_char_image(&data, static_cast<unsigned short>(c.code), 20, &metrics))
                << c.what;
            rect bounds;
            float advance = 0.0f;
            // The texture form must fail too, and report it as null.
            EXPECT_EQ(nullptr,
                      entity->get_char_image(static_cast<unsigned short>(c.code), 20, &bounds, &advance))
                << c.what;
        }
    }
    // A run longer than the cell is cut at W × H pixels.
    FntFont runs = solid_font(2, 2, 65, 1);
    // 0xff asks for 127 + 1 = 128 copies, but a 2 × 2 cell holds 4, so index 3 is the last pixel
    // written.
    runs.glyphs[0].coded = {0xff, 1, 2, 3, 4};
    default_bitmap_glyph_provider* p = make(64, 64);
    flashrt::smart_ptr<default_bitmap_font_entity> entity =
        open_entity(p, write("runs.fnt", testsupport::writeFnt(runs)));
    bitmap_glyph_data data{};
    ASSERT_TRUE(entity->get_char_image(&data, 65, 20, nullptr));
    EXPECT_EQ(px(1, 2, 3, 4), data.pixels[3]);
}

TEST_F(BitmapFontTest, MutatedFilesNeverReadOutside)
{
    const std::vector<std::uint8_t> base = testsupport::writeFnt(solid_font(5, 3, 65, 4));
    default_bitmap_glyph_provider* p = make(64, 64);
    // A fixed seed repeats the same damage on every run, which makes a failing round reproducible.
    std::uint32_t seed = 99;
    for (int round = 0; round < 200; ++round)
    {
        std::vector<std::uint8_t> bytes = base;
        for (int k = 0; k < 3; ++k)
        {
            seed = seed * 1103515245u + 12345u;
            // The position comes from the bits above the lowest eight and the value from the top
            // eight. Two of the three changes may hit the same byte.
            bytes[(seed >> 8) % bytes.size()] = static_cast<std::uint8_t>(seed >> 24);
        }
        flashrt::smart_ptr<default_bitmap_font_entity> entity = open_entity(p, write("mutated.fnt", bytes));
        // The undamaged font has codes 65 to 68, so this also asks for one below and one above.
        for (unsigned short code = 64; code < 70; ++code)
        {
            rect bounds;
            float advance = 0.0f;
            if (entity->get_char_image(code, 20, &bounds, &advance) != nullptr)
            {
                rect region;
                // Copies the decoded pixels into the texture too, since a damaged cell size
                // matters there as well as in decoding.
                p->m_texture_cache->get_glyph_region(code, entity.get_ptr(), 20, region);
            }
        }
        // Clears the cache while this round's entity still exists, so the next round starts with
        // free regions.
        p->m_texture_cache->reset();
    }
    // No glyph result is checked, because damaged bytes may still form a valid font; the test
    // passes by getting through every round.
    SUCCEED();
}

} // namespace
