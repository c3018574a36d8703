/*
 * Builds small movies in memory, loads them and compares what the loader handed to the render
 * handler with exact expected values. Most tests write tags with SwfWriter, load the result into a
 * movie_def_impl and look a bitmap up by its id. The handler owned by the fixture records creation
 * calls and draws, and the bitmaps it makes keep their pixels, so decoding can be checked without
 * a graphics device. That record, like the captured log, outlives a single load, so loops that
 * compare either one clear it before the next case.
 */
#include "MovieTestSupport.h"

#include "flashrt/bitmap_character.h"
#include "flashrt/generic_character.h"
#include "flashrt/image.h"
#include "flashrt/sound.h"
#include "tests/support/swf/HandMadeSwf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using flashrt::bitmap_character_def;
using flashrt::movie_def_impl;
using flashrt::smart_ptr;
using render_test::recorded_bitmap;
using testsupport::SwfWriter;

namespace
{

class BitmapTest : public movie_test::movie_fixture
{
protected:
    /// The pixels the render handler received for bitmap `id` of `def`.
    std::vector<int> pixels(movie_def_impl* def, int id)
    {
        bitmap_character_def* bc = def->get_bitmap_character(id);
        // EXPECT rather than ASSERT, because googletest's fatal assertions work only in functions
        // returning void. The check below therefore has to leave by hand before the null pointer
        // is used.
        EXPECT_NE(bc, nullptr);
        if (bc == nullptr)
        {
            return {};
        }
        // The downcast is unchecked and relies on the bitmap having been made by the fixture's
        // recording handler. Copying into ints lets the result be compared directly with the
        // integer lists in the tables.
        const recorded_bitmap* bi = static_cast<const recorded_bitmap*>(bc->get_bitmap_info());
        return std::vector<int>(bi->m_pixels.begin(), bi->m_pixels.end());
    }
    std::string kind_made(int index) const
    {
        return index < static_cast<int>(m_handler.handler.calls.size()) ? m_handler.handler.calls[index] : "";
    }
};

struct LosslessCase
{
    const char* name;
    int tag;
    int format;
    int width;
    int height;
    // Entries in the colour map for format 3, and 0 for the formats that have no map.
    int colors;
    // For format 3 the colour map comes first and the index rows follow: two 3-byte colours take 6
    // bytes, then each row starts on a multiple of 4.
    std::vector<std::uint8_t> data;
    // Three values per pixel for tag 20 and four, with alpha last, for tag 36.
    std::vector<int> expected;
};

TEST_F(BitmapTest, LosslessFormatsDecodeAsTheTableSays)
{
    // In the 5-6-5 rows each channel is shifted up and its low bits stay zero: 0xF800 has red 31,
    // giving 31 * 8 = 248, and 0x07E0 has green 63, giving 63 * 4 = 252, so full intensity is
    // never 255. In the premultiplied row a colour is divided by its alpha and truncated: 64 * 255
    // / 128 = 127.5 gives 127. Alpha 0 gives all zeros whatever the colour bytes hold.
    const std::vector<LosslessCase> cases = {
        // 16-bit 5-6-5 values, little-endian, rows padded to 4 bytes (3 pixels = 6 + 2 bytes).
        {"565",
         20,
         4,
         3,
         1,
         0,
         {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0},
         {248, 0, 0, 0, 252, 0, 0, 0, 248}},
        // Colour map of two entries, 3 pixels wide: rows of 4 index bytes, the 4th unused.
        {"map3",
         20,
         3,
         3,
         2,
         2,
         {10, 20, 30, 40, 50, 60, 0, 1, 0, 9, 1, 1, 0, 9},
         {10, 20, 30, 40, 50, 60, 10, 20, 30, 40, 50, 60, 40, 50, 60, 10, 20, 30}},
        // 32-bit for tag 20: byte 0 dropped.
        {"xrgb", 20, 5, 1, 1, 0, {99, 1, 2, 3}, {1, 2, 3}},
        // Premultiplied ARGB: transparent, half, and a colour above its alpha keeps the low byte
        // of the quotient (200 * 255 / 100 = 510 = 0x1FE gives 254; 10 * 255 / 100 = 25).
        {"argb",
         36,
         5,
         3,
         1,
         0,
         {0, 9, 9, 9, 128, 64, 64, 64, 100, 200, 10, 10},
         {0, 0, 0, 0, 127, 127, 127, 128, 254, 25, 25, 100}},
        // RGBA map; index 200 of two colours is transparent black.
        {"map36", 36, 3, 2, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8, 1, 200, 0, 0}, {5, 6, 7, 8, 0, 0, 0, 0}},
        // 16-bit with tag 36 gets alpha 255.
        {"565a", 36, 4, 1, 1, 0, {0x00, 0xF8, 0, 0}, {248, 0, 0, 255}},
    };
    // The whole table runs for both file forms, since packing the movie must not change a decoded
    // pixel.
    for (const bool compressed : {false, true})
    {
        for (const LosslessCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (compressed ? " CWS" : " FWS"));
            SwfWriter w;
            testsupport::writeDefineBitsLossless(w, c.tag, 7, static_cast<std::uint8_t>(c.format),
                                                 static_cast<std::uint16_t>(c.width),
                                                 static_cast<std::uint16_t>(c.height), c.colors, c.data);
            smart_ptr<movie_def_impl> def = load(w, compressed);
            EXPECT_EQ(pixels(def.get_ptr(), 7), c.expected);
            EXPECT_EQ(def->get_bitmap_info_count(), 1);
        }
    }
}

TEST_F(BitmapTest, AnUnknownLosslessFormatKeepsTheDeclaredSizeAndReadsNoPixels)
{
    struct Case
    {
        int tag;
        int format;
        const char* made;
        /// Bytes of each blank pixel: black, or transparent black with alpha.
        int pixel_bytes;
    };
    const Case cases[] = {
        {20, 2, "create rgb 5x3", 3}, {20, 6, "create rgb 5x3", 3}, {36, 9, "create rgba 5x3", 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.tag) + " format " + std::to_string(c.format));
        // The comparison below is with the entire call list, so a creation left over from the
        // previous case would fail it.
        m_handler.handler.calls.clear();
        SwfWriter w;
        // The header alone, then a byte a pixel reader would have taken as data.
        w.beginTag(c.tag, true);
        w.writeU16(7);
        w.writeU8(static_cast<std::uint8_t>(c.format));
        w.writeU16(5);
        w.writeU16(3);
        w.writeU8(0x77);
        w.endTag();
        smart_ptr<movie_def_impl> def = load(w, false);
        // Comparing the full list also proves that one bitmap was created and no second,
        // placeholder one.
        EXPECT_EQ(m_handler.handler.calls, std::vector<std::string>{c.made});
        // 15 pixels make 45 zeros for tag 20 and 60 for tag 36. The 0x77 byte would show up here
        // if the loader had read on past the header.
        EXPECT_EQ(pixels(def.get_ptr(), 7),
                  std::vector<int>(static_cast<std::size_t>(5 * 3 * c.pixel_bytes), 0));
        flashrt::rect bound;
        def->get_bitmap_character(7)->get_bound(&bound);
        // 5 x 3 pixels are 100 x 60 twips.
        EXPECT_EQ(bound.m_x_max, 100.0f);
        EXPECT_EQ(bound.m_y_max, 60.0f);
    }
}

TEST_F(BitmapTest, EmptyAndJpegBitmapsAreEmptyWithTheirMessages)
{
    struct Case
    {
        const char* name;
        // Handed to load() as its last argument. With 1 even a well-formed lossless tag yields the
        // empty bitmap, and nothing is logged.
        int create_bitmaps;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*write)(SwfWriter&);
        // Null means that the load must log nothing at all, which the line count below enforces.
        const char* message;
    };
    const std::vector<Case> cases = {
        {"jpeg", 0,
         [](SwfWriter& w) {
             testsupport::writeDefineBitsJpeg(w, 6, 3, {1, 2, 3});
         },
         "flashrt is not linked to jpeglib -- can't load jpeg image data!\n"},
        {"jpeg2", 0,
         [](SwfWriter& w) {
             testsupport::writeDefineBitsJpeg(w, 21, 3, {1, 2, 3});
         },
         "flashrt is not linked to jpeglib -- can't load jpeg image data!\n"},
        {"jpeg3", 0,
         [](SwfWriter& w) {
             testsupport::writeDefineBitsJpeg(w, 35, 3, {1, 2, 3});
         },
         "flashrt is not linked to jpeglib/zlib -- can't load jpeg/zipped image data!\n"},
        {"no data", 0,
         [](SwfWriter& w)
         {
             // The tag ends right after its 7 header bytes. With no data at all the declared 4x4
             // is given up for the 2x2 placeholder, whereas data that is merely cut short keeps
             // its declared size, as the truncated zlib case of the next test shows.
             w.beginTag(36, true);
             w.writeU16(3);
             w.writeU8(5);
             w.writeU16(4);
             w.writeU16(4);
             w.endTag();
         },
         nullptr},
        {"not loading", 1, [](SwfWriter& w) { testsupport::writeDefineBitsJpeg(w, 6, 3, {1}); }, nullptr},
        {"not loading lossless", 1, [](SwfWriter& w) { movie_test::write_bitmap(w, 3, 2, 2); }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        script_test::log_capture::lines().clear();
        m_handler.handler.calls.clear();
        SwfWriter w;
        c.write(w);
        smart_ptr<movie_def_impl> def = load(w, false, 1, c.create_bitmaps);
        // The id must still resolve to a character although nothing was decoded.
        ASSERT_NE(def->get_bitmap_character(3), nullptr);
        EXPECT_EQ(m_handler.handler.calls, std::vector<std::string>{"create alpha 2x2"});
        EXPECT_EQ(script_test::log_capture::lines().size(), c.message != nullptr ? 1u : 0u);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(logged(c.message));
        }
    }
}

TEST_F(BitmapTest, HostileBitmapsGiveEmptyBitmapsWithoutLargeAllocations)
{
    struct Case
    {
        const char* name;
        void (*write)(SwfWriter&);
        // The first creation call the handler must have recorded.
        std::string made;
        // The 2x2 placeholder holds one alpha value per pixel, hence four numbers. An empty list
        // marks the truncated case, which is checked byte by byte instead.
        std::vector<int> pixels;
    };
    const std::vector<Case> cases = {
        {"65535 square",
         [](SwfWriter& w) { testsupport::writeDefineBitsLossless(w, 36, 3, 5, 65535, 65535, 0, {1}); },
         "create alpha 2x2",
         {255, 0, 0, 0}},
        {"truncated zlib",
         [](SwfWriter& w)
         {
             std::vector<std::uint8_t> data(4 * 4 * 4);
             // 73 is odd, so the 64 bytes all differ modulo 256 and deflate finds no repeats to
             // shorten. Dropping half of the packed bytes therefore loses real pixel data.
             for (std::size_t i = 0; i < data.size(); ++i)
             {
                 data[i] = static_cast<std::uint8_t>(i * 73 + 11);
             }
             std::vector<std::uint8_t> packed = SwfWriter::compress(data);
             packed.resize(packed.size() / 2);
             w.beginTag(20, true);
             w.writeU16(3);
             w.writeU8(5);
             w.writeU16(4);
             w.writeU16(4);
             w.writeBytes(packed.data(), packed.size());
             w.endTag();
         },
         "create rgb 4x4",
         {}},
        {"native past its tag",
         [](SwfWriter& w) {
             // The last argument is the size the tag declares: 1,048,576 bytes, against 4 really
             // present.
             testsupport::writeNativeImage(w, 3, 2, 2, false, {1, 2, 3, 4}, 1 << 20);
         },
         "create alpha 2x2",
         {255, 0, 0, 0}},
        {"native above the cap",
         [](SwfWriter& w) {
             testsupport::writeNativeImage(w, 3, 2, 2, true, {1, 2, 3, 4}, 0x7FFFFFFF);
         },
         "create alpha 2x2",
         {255, 0, 0, 0}},
        {"native compressed past what its data inflates to",
         [](SwfWriter& w) {
             // Declares 67,108,864 bytes for data that inflates to 4.
             testsupport::writeNativeImage(w, 3, 2, 2, true, {1, 2, 3, 4}, 64 * 1024 * 1024);
         },
         "create alpha 2x2",
         {255, 0, 0, 0}},
        {"native raw",
         [](SwfWriter& w) {
             testsupport::writeNativeImage(w, 3, 1, 1, false, {1, 2, 3, 4});
         },
         "create native 1x1",
         {1, 2, 3, 4}},
        {"native compressed",
         [](SwfWriter& w) {
             testsupport::writeNativeImage(w, 3, 1, 1, true, {5, 6, 7, 8});
         },
         "create native 1x1",
         {5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_handler.handler.calls.clear();
        SwfWriter w;
        c.write(w);
        smart_ptr<movie_def_impl> def = load(w);
        // Fatal, because indexing an empty vector on the next line would be undefined behaviour.
        ASSERT_FALSE(m_handler.handler.calls.empty());
        EXPECT_EQ(m_handler.handler.calls[0], c.made);
        if (!c.pixels.empty())
        {
            EXPECT_EQ(pixels(def.get_ptr(), 3), c.pixels);
        }
        else
        {
            // The damaged bitmap keeps the rows inflated before the cut and zeros after them.
            const std::vector<int> got = pixels(def.get_ptr(), 3);
            // 4 * 4 pixels of 3 bytes. Byte 0 of each 4-byte source pixel is dropped, so got[0]
            // comes from source byte 1 (73 + 11 = 84) and got[2] from source byte 3 (219 + 11 =
            // 230). The last value would come from source byte 63, which is 4610 modulo 256 = 2,
            // so a zero there proves that the cut was reached.
            ASSERT_EQ(got.size(), 48u);
            EXPECT_EQ(got[0], static_cast<std::uint8_t>(1 * 73 + 11));
            EXPECT_EQ(got[2], static_cast<std::uint8_t>(3 * 73 + 11));
            EXPECT_EQ(got.back(), 0);
        }
    }
}

TEST_F(BitmapTest, ATagClaimingTwoGibibytesIsCutAtTheBytesTheFileCanHold)
{
    // A native image (tag 200, long header) whose length field claims 2 GiB: id 3, 1 × 1, raw, a
    // declared size of 1 MiB, and only 4 bytes of pixels before the file ends. Cut at the end of
    // the file, the tag cannot hold the 1 MiB, so the loader makes the empty bitmap instead of
    // allocating by the claim.
    const hand_swf::bytes tag = {0x3F, 0x32, 0x00, 0x00, 0x00, 0x80, // 200 << 6 | 63, 0x80000000
                                 0x03, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
                                 0x00, 0x10, 0x00, 1,    2,    3,    4};
    // Wraps the tag into a complete uncompressed file, whose bytes the packed variant below
    // reuses.
    const hand_swf::bytes plain = hand_swf::movie(tag);
    // 21 header bytes, 6 + 11 + 4 of the tag, 2 of the End tag.
    ASSERT_EQ(plain.size(), 44u);
    // In a CWS file the first 8 bytes stay uncompressed: signature, version and the length of the
    // unpacked file, copied here from the plain one. Compression starts at offset 8.
    hand_swf::bytes packed = {'C', 'W', 'S', 8, plain[4], plain[5], plain[6], plain[7]};
    hand_swf::append(packed, SwfWriter::compress(hand_swf::bytes(plain.begin() + 8, plain.end())));
    struct Case
    {
        const char* name;
        const hand_swf::bytes* file;
        const char* message;
    };
    // The length is reported unsigned: 0x80000000 read as a signed 32-bit number would be negative
    // and could slip under a simple upper limit.
    const Case cases[] = {
        {"plain", &plain,
         "flashrt::stream::open_tag() -- tag type 200 at 21 has length 2147483648, which runs past 44\n"},
        // An inflated body can be at most 1032 times its compressed bytes: far below 1 MiB here.
        {"compressed", &packed, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        script_test::log_capture::lines().clear();
        m_handler.handler.calls.clear();
        smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
        def->read(testsupport::makeOwnedMemoryFile(*c.file));
        ASSERT_FALSE(m_handler.handler.calls.empty());
        EXPECT_EQ(m_handler.handler.calls[0], "create alpha 2x2");
        // The declared size is the little-endian 00 00 10 00 of the tag, 0x100000 = 1,048,576.
        // Both file forms must end in this refusal.
        EXPECT_TRUE(
            logged("define_native_image_loader: image 3 declares 1048576 bytes, more than its tag or the "
                   "limit holds; empty bitmap\n"));
        // A null message here leaves the stream's own log unchecked; it does not demand silence.
        if (c.message != nullptr)
        {
            EXPECT_TRUE(logged(c.message));
        }
    }
}

TEST_F(BitmapTest, BitmapCharacterBoundsHitsAndDraws)
{
    smart_ptr<flashrt::bitmap_info> bi = new (swf::MEMHINT_DEFAULT) recorded_bitmap(100, 50, nullptr);
    smart_ptr<flashrt::bitmap_character> bc =
        new (swf::MEMHINT_DEFAULT) flashrt::bitmap_character(get_player(), bi.get_ptr());
    flashrt::rect bound;
    bc->get_bound(&bound);
    // 20 twips to the pixel: 100 x 50 pixels become 2000 x 1000.
    EXPECT_EQ(bound.m_x_max, 2000.0f);
    EXPECT_EQ(bound.m_y_max, 1000.0f);
    // The far edges count as inside; half a twip beyond them does not.
    EXPECT_TRUE(bc->point_test_local(2000.0f, 1000.0f));
    EXPECT_TRUE(bc->point_test_local(0.0f, 0.0f));
    EXPECT_FALSE(bc->point_test_local(2000.5f, 10.0f));
    EXPECT_FALSE(bc->point_test_local(10.0f, -0.5f));

    smart_ptr<flashrt::character> instance = bc->create_character_instance(nullptr, 4);
    flashrt::cxform half;
    // Row 3 is alpha and column 0 its multiplier. The drawn alpha is 255 * 0.5 = 127.5, truncated
    // to 127, while red keeps 255.
    half.m_[3][0] = 0.5f;
    instance->set_cxform(half);
    instance->display();
    ASSERT_EQ(m_handler.handler.bitmaps.size(), 1u);
    const auto& drawn = m_handler.handler.bitmaps[0];
    EXPECT_EQ(drawn.bi, bi.get_ptr());
    EXPECT_EQ(drawn.coords.m_x_max, 2000.0f);
    // Texture coordinates run to 1 whatever the bitmap's size, so the whole image is drawn.
    EXPECT_EQ(drawn.uv.m_x_max, 1.0f);
    EXPECT_EQ(drawn.uv.m_y_max, 1.0f);
    EXPECT_EQ(drawn.color.m_a, 127);
    EXPECT_EQ(drawn.color.m_r, 255);
}

// Plays the host's texture lookup: null declines the name, and any other result replaces the
// bitmap's texture.
vitrel::video::ITexture* known_texture(const char* name, int& width, int& height)
{
    if (std::string(name) != "LOGO")
    {
        return nullptr;
    }
    // Both sizes are in-out. The width arrives as the bitmap's own, so 2 becomes 8, which proves
    // the value passed in; the height is simply overwritten.
    width *= 4;
    height = 33;
    // A made-up address with no texture behind it, good for comparing only.
    return reinterpret_cast<vitrel::video::ITexture*>(0x1234);
}

TEST_F(BitmapTest, ExportedBitmapsAreOfferedForTextureSubstitution)
{
    // Must be in place before the load, since the exports are offered while the movie is being
    // read.
    flashrt::register_texture_loader_callback(&known_texture);
    SwfWriter w;
    testsupport::writeDefineBitsLossless(w, 36, 3, 5, 2, 1, 0, {255, 1, 2, 3, 255, 1, 2, 3});
    testsupport::writeDefineBitsLossless(w, 36, 4, 5, 2, 1, 0, {255, 1, 2, 3, 255, 1, 2, 3});
    // Id 99 is defined nowhere and must produce the export error checked below.
    testsupport::writeExportAssets(w, {{3, "LOGO"}, {4, "other"}, {99, "missing"}});
    smart_ptr<movie_def_impl> def = load(w);
    // The registration is not tied to this movie or fixture, so leaving it set would reach the
    // tests that run later.
    flashrt::register_texture_loader_callback(nullptr);

    flashrt::bitmap_info* known = def->get_bitmap_character(3)->get_bitmap_info();
    flashrt::bitmap_info* unknown = def->get_bitmap_character(4)->get_bitmap_info();
    EXPECT_EQ(static_cast<recorded_bitmap*>(known)->m_texture,
              reinterpret_cast<vitrel::video::ITexture*>(0x1234));
    EXPECT_EQ(static_cast<recorded_bitmap*>(unknown)->m_texture, nullptr);
    EXPECT_EQ(known->get_width(), 8);
    EXPECT_EQ(known->get_height(), 33);
    EXPECT_EQ(unknown->get_width(), 2);
    EXPECT_EQ(unknown->get_height(), 1);
    // Exported as "LOGO" and found as "logo": the lookup ignores case.
    EXPECT_EQ(def->get_exported_resource(flashrt::rt_string("logo")), def->get_bitmap_character(3));
    EXPECT_TRUE(logged("export error: don't know how to export resource 'missing'\n"));
    // Substituted or not, each bitmap answers to its export name.
    EXPECT_STREQ(known->get_name().c_str(), "LOGO");
    EXPECT_STREQ(unknown->get_name().c_str(), "other");
    // The bounds keep the size the bitmap had when it was made.
    flashrt::rect bound;
    def->get_bitmap_character(3)->get_bound(&bound);
    // 2 pixels * 20 twips; the substituted width of 8 would have given 160.
    EXPECT_EQ(bound.m_x_max, 40.0f);
}

// The movie's bitmap list, which hosts walk to find the bitmaps they replace, gives each bitmap the
// name the movie exports it under.
TEST_F(BitmapTest, TheBitmapListNamesEachBitmapByItsExport)
{
    SwfWriter w;
    for (std::uint16_t id : {3, 4, 5})
    {
        testsupport::writeDefineBitsLossless(w, 36, id, 5, 1, 1, 0, {255, 1, 2, 3});
    }
    // 4 is never exported; 5 is exported twice, the later name standing.
    testsupport::writeExportAssets(w, {{3, "avatar"}, {5, "first"}});
    testsupport::writeExportAssets(w, {{5, "second"}});
    smart_ptr<movie_def_impl> def = load(w);

    ASSERT_EQ(def->get_bitmap_info_count(), 3);
    std::vector<std::string> names;
    // The expected names rely on the list keeping the order in which the bitmaps were defined.
    for (int i = 0; i < def->get_bitmap_info_count(); ++i)
    {
        names.push_back(def->get_bitmap_info(i)->get_name().c_str());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"avatar", "", "second"}));
}

TEST_F(BitmapTest, SoundTagsAreReadAndAddNothing)
{
    SwfWriter with;
    testsupport::writeDefineSound(with, 5, 3, 2, true, false, 100, std::vector<std::uint8_t>(40, 7));
    testsupport::writeSoundStreamHead(with, 18, 2, 3, 576);
    testsupport::writeSoundStreamHead(with, 45, 3, 1, 100);
    testsupport::writeStartSound(with, 5);
    testsupport::writeSoundStreamBlock(with, {1, 2, 3});
    // An ordinary bitmap and its placement follow the sound tags, showing that the reader is still
    // in step after them.
    movie_test::write_bitmap(with, 2);
    movie_test::place(with, 2, 1, "b");
    testsupport::writeShowFrame(with);
    smart_ptr<movie_def_impl> def = load(with, true);
    EXPECT_EQ(def->get_sound_sample(5), nullptr);
    // One entry, the placement: the sound tags before it add nothing to the frame.
    EXPECT_EQ(def->get_playlist(0).size(), 1);
    // The three stream fields must still hold their "no stream" values despite the two stream
    // heads.
    EXPECT_EQ(def->m_stream_sound_handle, -1);
    EXPECT_EQ(def->m_stream_sound_format, 0);
    EXPECT_EQ(def->m_stream_sound_start_frame, -1);
    EXPECT_TRUE(script_test::log_capture::lines().empty());
    EXPECT_EQ(flashrt::get_sound_handler(), nullptr);
    // The argument is an index into the format's rates, not a frequency.
    EXPECT_EQ(flashrt::get_sample_rate(0), 5512);
    EXPECT_EQ(flashrt::get_sample_rate(3), 44100);
}

TEST_F(BitmapTest, ImagesRefuseSizesAboveTheCap)
{
    // 65535 * 65535 pixels of 4 bytes come to about 17 GB, beyond what a 32-bit size can express.
    // The refusal is a null result, which callers have to check.
    flashrt::image_rgba* big = flashrt::create_rgba(65535, 65535);
    EXPECT_EQ(big, nullptr);
    flashrt::image_rgb* rgb = flashrt::create_rgb(3, 2);
    ASSERT_NE(rgb, nullptr);
    // Rows are padded to 4 bytes: 3 * 3 = 9 becomes 12. Two rows make 24 bytes, so index 23 below
    // is the last one and shows that the buffer is zeroed to its end.
    EXPECT_EQ(rgb->m_pitch, 12);
    EXPECT_EQ(flashrt::scanline(rgb, 1) - rgb->m_data, 12);
    EXPECT_EQ(rgb->m_data[23], 0);
    // The image is a raw pointer with no smart pointer around it, so it has to be released by
    // hand.
    flashrt::destruct(rgb);
}

} // namespace
