/*
 * Builds small SWF movies in memory, loads them through movie_def_impl and checks what the tag
 * loaders file in the definition or write to the log. Most tests write tag bodies with SwfWriter
 * and hand them to the fixture's load(), which completes the movie and reads it. The loader table
 * and the settings log pointer are global, so the fixture sets them up before a test and undoes
 * them after it. The inflate test skips the movie and opens a single tag on a stream, so it can
 * choose the bytes that follow the tag.
 */
#include "flashrt/font.h"
#include "ScriptTestSupport.h"

#include "flashrt/character_def.h"
#include "flashrt/do_action.h"
#include "flashrt/morph2_character_def.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/rt_file.h"
#include "flashrt/shape_character_def.h"
#include "flashrt/stream.h"
#include "flashrt/tag_loaders.h"
#include "tests/support/swf/MemoryFile.h"
#include "tests/support/swf/OwnedMemoryFile.h"
#include "tools/swf/SwfWriter.h"

#include <cstring>
#include <string>
#include <vector>

using flashrt::character_def;
using flashrt::movie_def_impl;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using testsupport::SwfHeader;
using testsupport::SwfWriter;

namespace
{

// A SWF tag header keeps ten bits for the code, so this must stay below 1024. It must also differ
// from the codes the tests use for real tags.
const int TAG_DEFINE = 150; // test tag: u16 id, files a plain definition

// Global because loaders are plain function pointers and cannot carry the fixture. It points at
// the running test's m_csm and is null between tests, so a text_def may take settings only while a
// fixture lives.
std::vector<std::string>* s_csm_log = nullptr;

/// A definition that notes the CSMTextSettings it is given.
class text_def : public character_def
{
public:
    explicit text_def(flashrt::player* owner) : character_def(owner) {}
    void csm_textsetting(flashrt::stream* in, int tag_type) override
    {
        // The byte read here shows where the loader left the stream. For the body 05 00 42 the id
        // has already been consumed, so the next byte is 0x42 and the entry is "csm 74 66".
        s_csm_log->push_back("csm " + std::to_string(tag_type) + " " + std::to_string(in->read_u8()));
    }
};

// Puts a real character under the id, so the export, text settings and debug id tests have
// something to look up without building a whole shape or font tag.
void define_loader(flashrt::stream* in, int, flashrt::movie_definition_sub* m)
{
    const int id = in->read_u16();
    m->add_character(id, new (swf::MEMHINT_DEFAULT) text_def(m->get_player()));
}

// Only its address matters: it stands in for a loader that can be told apart from the built-in one
// for tag 9.
void other_background_loader(flashrt::stream*, int, flashrt::movie_definition_sub*) {}

/// A clip with a background alpha that records the colours it is given.
class background_clip : public flashrt::character
{
public:
    explicit background_clip(flashrt::player* owner) : character(owner, nullptr, -1, KIND_SPRITE) {}
    float get_background_alpha() const override { return m_alpha; }
    void set_background_color(const flashrt::rgba& color) override { m_colors.push_back(color); }
    float m_alpha = 1.0f;
    // One entry per call, in call order. The background test relies on that order to match colours
    // with alphas.
    std::vector<flashrt::rgba> m_colors;
};

// Googletest builds a new fixture for each test, so changes one test makes to the loader table do
// not reach the next.
class TagLoaderTest : public script_test::player_test
{
protected:
    TagLoaderTest()
    {
        flashrt::ensure_loaders_registered();
        // Registered after the built-in loaders, so the test tag is added to a table that is
        // already filled.
        flashrt::register_tag_loader(TAG_DEFINE, &define_loader);
        s_csm_log = &m_csm;
    }
    ~TagLoaderTest() override
    {
        // Drops the test tag and any replaced loader, such as the one the first test puts on tag
        // 9. The next fixture's constructor fills the table again.
        flashrt::clears_tag_loaders();
        // m_csm is destroyed right after this body, so the pointer must not outlive it.
        s_csm_log = nullptr;
    }

    // Copies the tags, appends the end tag, wraps the result in a movie header with the given
    // frame count and reads it into a fresh definition. Callers therefore write only the tags
    // under test. Messages logged while reading are left in log.
    smart_ptr<movie_def_impl> load(const SwfWriter& tags, bool compressed = false, int frames = 1)
    {
        SwfWriter body;
        body.writeBytes(tags.bytes().data(), tags.size());
        // Code 0 with an empty body is the SWF end tag, which closes the tag list.
        body.writeTag(0, {});
        SwfHeader h;
        h.frameCount = static_cast<std::uint16_t>(frames);
        smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
        def->read(testsupport::makeOwnedMemoryFile(SwfWriter::makeMovie(h, body.bytes(), compressed)));
        return def;
    }

    static void define(SwfWriter& w, std::uint16_t id)
    {
        w.beginTag(TAG_DEFINE);
        w.writeU16(id);
        w.endTag();
    }

    script_test::log_capture log;
    std::vector<std::string> m_csm;
};

} // namespace

TEST_F(TagLoaderTest, RegisteringAgainChangesNothing)
{
    // Replaces the built-in loader for tag 9. The second ensure call must then leave the table
    // alone; if it registered everything again, the lookup below would find the built-in loader.
    flashrt::register_tag_loader(9, &other_background_loader);
    flashrt::ensure_loaders_registered();
    flashrt::loader_function found = nullptr;
    ASSERT_TRUE(flashrt::get_tag_loader(9, &found));
    EXPECT_EQ(found, &other_background_loader);
    EXPECT_FALSE(flashrt::get_verbose_parse());
    // Tags whose definitions are not loaded here have no loader yet.
    EXPECT_FALSE(flashrt::get_tag_loader(1, nullptr));
    EXPECT_FALSE(flashrt::get_tag_loader(23, nullptr));
    // A loader receives the tag code as its second argument, so one function can be registered
    // under several codes.
    for (int font_tag : {10, 48, 75})
    {
        ASSERT_TRUE(flashrt::get_tag_loader(font_tag, &found));
        EXPECT_EQ(found, &flashrt::define_font_loader);
    }
    for (int shape_tag : {2, 22, 32, 83})
    {
        ASSERT_TRUE(flashrt::get_tag_loader(shape_tag, &found));
        EXPECT_EQ(found, &flashrt::define_shape_loader);
    }
    for (int morph_tag : {46, 84})
    {
        ASSERT_TRUE(flashrt::get_tag_loader(morph_tag, &found));
        EXPECT_EQ(found, &flashrt::define_shape_morph_loader);
    }
    ASSERT_TRUE(flashrt::get_tag_loader(12, &found));
    EXPECT_EQ(found, &flashrt::do_action_loader);
    ASSERT_TRUE(flashrt::get_tag_loader(59, &found));
    EXPECT_EQ(found, &flashrt::do_init_action_loader);
}

// The tag stores only red, green and blue. Alpha is asked of the clip when the tag runs, so one
// loaded tag must give different colours as m_alpha changes.
TEST_F(TagLoaderTest, BackgroundColourTakesTheClipsAlpha)
{
    SwfWriter tags;
    tags.beginTag(9);
    tags.writeRgb(10, 20, 30);
    tags.endTag();
    smart_ptr<movie_def_impl> def = load(tags);
    ASSERT_EQ(def->get_playlist(0).size(), 1);
    flashrt::execute_tag* tag = def->get_playlist(0)[0];

    smart_ptr<background_clip> clip = new (swf::MEMHINT_DEFAULT) background_clip(get_player());
    // The expected values are alpha * 255 rounded to nearest: 0.5 gives 127.5 and so 128, where
    // truncation would give 127; 0.2 gives 51.
    const std::pair<float, int> alphas[] = {{0.5f, 128}, {1.0f, 255}, {0.0f, 0}, {0.2f, 51}};
    for (const auto& a : alphas)
    {
        clip->m_alpha = a.first;
        tag->execute(clip.get_ptr());
        // Both ways of running the tag must set the colour, which makes two entries per alpha and
        // 4 * 2 = 8 in all.
        tag->execute_state(clip.get_ptr());
    }
    ASSERT_EQ(clip->m_colors.size(), 8u);
    for (std::size_t i = 0; i < clip->m_colors.size(); ++i)
    {
        // Entries 0 and 1 belong to alphas[0], 2 and 3 to alphas[1], and so on, hence i / 2.
        EXPECT_EQ(clip->m_colors[i],
                  flashrt::rgba(10, 20, 30, static_cast<std::uint8_t>(alphas[i / 2].second)));
    }
}

TEST_F(TagLoaderTest, ExportsSymbolsScenesAndLabels)
{
    SwfWriter tags;
    define(tags, 3);
    define(tags, 4);
    tags.beginTag(56);
    // Four entries follow. Id 9 is never defined, so it must cost one log line while the two
    // entries after it are still exported.
    tags.writeU16(4);
    tags.writeU16(3);
    tags.writeString("Ship");
    tags.writeU16(9);
    tags.writeString("missing");
    tags.writeU16(4);
    tags.writeString("SHIP"); // replaces the first export
    tags.writeU16(4);
    tags.writeString("Other");
    tags.endTag();
    tags.beginTag(76);
    tags.writeU16(2);
    tags.writeU16(0);
    tags.writeString("Main");
    tags.writeU16(3);
    tags.writeString("ShipClass");
    tags.endTag();
    tags.beginTag(86);
    tags.writeVU32(1);
    tags.writeVU32(0);
    tags.writeString("Scene 1");
    tags.writeVU32(2);
    tags.writeVU32(0);
    tags.writeString("start");
    // 300 does not fit in the seven bits of one byte, so it is written as AC 02. It also lies past
    // the movie's single frame, and the label must be kept all the same.
    tags.writeVU32(300);
    tags.writeString("late");
    tags.endTag();
    tags.beginTag(43);
    tags.writeString("Menu");
    tags.endTag();

    smart_ptr<movie_def_impl> def = load(tags);
    // Names are matched without regard to case, so "Ship" and "SHIP" are one key; the later entry
    // moves it from character 3 to 4.
    EXPECT_EQ(def->get_exported_resource(rt_string("ship")), def->get_character_def(4));
    EXPECT_EQ(def->get_exported_resource(rt_string("other")), def->get_character_def(4));
    EXPECT_EQ(def->get_exported_resource(rt_string("missing")), nullptr);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"export error: don't know how to export resource 'missing'\n"});

    rt_string text;
    ASSERT_TRUE(def->get_symbol_classes().get(3, &text));
    EXPECT_STREQ(text.c_str(), "ShipClass");
    ASSERT_TRUE(def->get_symbol_classes().get(0, &text));
    EXPECT_STREQ(text.c_str(), "Main");
    ASSERT_TRUE(def->get_scenes().get(0, &text));
    EXPECT_STREQ(text.c_str(), "Scene 1");
    ASSERT_TRUE(def->get_frame_labels().get(300, &text));
    EXPECT_STREQ(text.c_str(), "late");
    // Starts at -1 so that the expected 0 can only come from the lookup.
    int frame = -1;
    EXPECT_TRUE(def->get_labeled_frame(rt_stringi("MENU"), &frame));
    EXPECT_EQ(frame, 0);
}

TEST_F(TagLoaderTest, DebugIdReadsTheBodyInBothSignatures)
{
    for (bool compressed : {false, true})
    {
        SwfWriter tags;
        tags.beginTag(63);
        // The sixteen bytes A0 to AF all differ, so a shifted or swapped byte shows up in the
        // comparison.
        for (int i = 0; i < 16; ++i)
        {
            tags.writeU8(static_cast<std::uint8_t>(0xA0 + i));
        }
        tags.endTag();
        define(tags, 7); // loading goes on after it
        smart_ptr<movie_def_impl> def = load(tags, compressed);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(def->get_debug_id()[i], 0xA0 + i) << compressed << " " << i;
        }
        EXPECT_NE(def->get_character_def(7), nullptr);
    }
}

TEST_F(TagLoaderTest, FileAttributesSetTheScriptAndMetadataFlags)
{
    // Bit 0x08 sets the script flag and 0x10 both metadata flags. The cases take each bit alone
    // and then both, to show that neither affects the other.
    const std::pair<std::uint8_t, bool> cases[][1] = {{{0x08, true}}, {{0x10, false}}, {{0x18, true}}};
    for (const auto& c : cases)
    {
        SwfWriter tags;
        tags.writeTag(69, {c[0].first, 0, 0, 0});
        smart_ptr<movie_def_impl> def = load(tags);
        EXPECT_EQ(def->m_is_as3, c[0].second);
        EXPECT_EQ(def->m_has_metadata, (c[0].first & 0x10) != 0);
        EXPECT_EQ(def->m_has_metadata2, (c[0].first & 0x10) != 0);
    }
}

TEST_F(TagLoaderTest, TextSettingsGoToTheirTextOrAreLogged)
{
    SwfWriter tags;
    define(tags, 5);
    tags.writeTag(74, {5, 0, 0x42});
    // No character has id 6: the tag must reach no text_def and leave one log line.
    tags.writeTag(74, {6, 0, 0x43});
    smart_ptr<movie_def_impl> def = load(tags);
    EXPECT_EQ(m_csm, std::vector<std::string>{"csm 74 66"});
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"define_csm_textsetting_loader: can't find text w/ id 6\n"});
}

TEST_F(TagLoaderTest, DroppedTagsLoadNothingAndLogNothing)
{
    SwfWriter tags;
    tags.writeTag(8, {1, 2, 3});
    tags.writeTag(24, {});
    tags.beginTag(58);
    tags.writeString("secret");
    tags.endTag();
    tags.beginTag(64);
    tags.writeU16(0);
    tags.writeString("secret");
    tags.endTag();
    tags.writeTag(60, {1, 0, 0, 0});
    tags.writeTag(61, {1, 0, 0, 0});
    tags.writeTag(66, {1, 0, 2, 0});
    tags.beginTag(77);
    tags.writeString("<rdf/>");
    tags.endTag();
    smart_ptr<movie_def_impl> def = load(tags);
    // Frame 0's list is where the background colour test finds its tag, so anything these tags
    // filed to run would show here.
    EXPECT_EQ(def->get_playlist(0).size(), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TagLoaderTest, InflateWrapperReadsTheZlibStreamWithinItsTag)
{
    // One stored block by hand: header 78 01 ((0x78 << 8 | 0x01) % 31 == 0), final block of type 0,
    // LEN 4 and NLEN 0xFFFB, the bytes 11 22 33 44, then their Adler-32 big-endian:
    // a = 1 + 0x11 + 0x22 + 0x33 + 0x44 = 0xAB, b = 18 + 52 + 103 + 171 = 0x158.
    const std::vector<std::uint8_t> zlib_stream = {0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0x11,
                                                   0x22, 0x33, 0x44, 0x01, 0x58, 0x00, 0xAB};
    // Shared by the three cases whose input runs out before the stream is complete.
    const std::string cut = "error: inflate_wrapper() -- the zlib data ends before the end of its stream\n";
    struct SCase
    {
        const char* what;
        std::vector<std::uint8_t> tag;   ///< the tag's body
        // In the cut cases these bytes continue the stream. A wrapper that read past its tag would
        // succeed and fill the buffer, so the failure expected there proves it stopped.
        std::vector<std::uint8_t> after; ///< the bytes after the tag
        // May be smaller than the 4 bytes really allocated, so that a write past the stated size
        // lands in a checked zero.
        int buffer_bytes;
        std::vector<std::uint8_t> out; ///< the 4-byte buffer afterwards (zeros before)
        std::string message;           ///< the one line logged, or none
    };
    // The stream is 2 bytes of zlib header, 5 of block header, 4 of data and 4 of check value.
    // prefix(9) thus ends after the data bytes 11 22, and prefix(13) after all the data and half
    // the check value.
    const auto prefix = [&](std::size_t n)
    { return std::vector<std::uint8_t>(zlib_stream.begin(), zlib_stream.begin() + static_cast<long>(n)); };
    const auto suffix = [&](std::size_t n)
    { return std::vector<std::uint8_t>(zlib_stream.begin() + static_cast<long>(n), zlib_stream.end()); };
    std::vector<std::uint8_t> with_extra = zlib_stream;
    with_extra.push_back(0x5A);
    std::vector<std::uint8_t> bad_check = zlib_stream;
    // The last byte of the Adler-32 should be AB. The check is compared only after the data is
    // out, so this case expects a full buffer together with an error.
    bad_check.back() = 0xAC;
    const SCase cases[] = {
        {"the whole stream, a byte after it", with_extra, {}, 4, {0x11, 0x22, 0x33, 0x44}, ""},
        // The rest of the stream lies after the tag: it belongs to the next tag and is not read.
        {"cut short by its tag", prefix(9), suffix(9), 4, {0x11, 0x22, 0, 0}, cut},
        {"the check value cut off", prefix(13), suffix(13), 4, {0x11, 0x22, 0x33, 0x44}, cut},
        // Two bytes fill the buffer; the third cannot go anywhere: Z_BUF_ERROR, nothing written past.
        {"more than the buffer holds",
         zlib_stream,
         {},
         2,
         {0x11, 0x22, 0, 0},
         "error: inflate_wrapper() inflate() returned -5\n"},
        // Block type 3 is reserved: Z_DATA_ERROR.
        {"a reserved block type",
         {0x78, 0x01, 0x07, 0x00},
         {},
         4,
         {0, 0, 0, 0},
         "error: inflate_wrapper() inflate() returned -3\n"},
        {"a wrong check value",
         bad_check,
         {},
         4,
         {0x11, 0x22, 0x33, 0x44},
         "error: inflate_wrapper() inflate() returned -3\n"},
        {"an empty tag", {}, zlib_stream, 4, {0, 0, 0, 0}, cut},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The capture lasts for the whole test, so lines from the previous case must go before
        // this one is judged.
        log.lines().clear();
        // A short tag header: code 20, the body's length.
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>((20 << 6 | c.tag.size()) & 0xFF),
                                           static_cast<std::uint8_t>((20 << 6 | c.tag.size()) >> 8)};
        // For a 16-byte body the header is 20 << 6 | 16 = 0x510, stored as 10 05. The short form
        // holds lengths up to 62; a longer body would need the long header and a different offset
        // below.
        bytes.insert(bytes.end(), c.tag.begin(), c.tag.end());
        bytes.insert(bytes.end(), c.after.begin(), c.after.end());
        testsupport::MemoryFile file(bytes);
        flashrt::stream in(file.file(), false);
        ASSERT_EQ(in.open_tag(), 20);
        std::vector<std::uint8_t> out(4, 0);
        flashrt::inflate_wrapper(&in, out.data(), c.buffer_bytes);
        EXPECT_EQ(out, c.out);
        // The header takes 2 bytes, so the tag ends at 2 + body size. Input fetched ahead for
        // inflate must not move the stream beyond that.
        EXPECT_LE(in.get_position(), 2 + static_cast<int>(c.tag.size()));
        EXPECT_TRUE(in.close_tag());
        if (c.message.empty())
        {
            EXPECT_TRUE(log.lines().empty());
        }
        else
        {
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.message});
        }
    }
}

// The least an entry can take is 3 bytes: a u16 id and the terminator of an empty name. Two empty
// names after the u16 count need 2 + 2 * 3 = 8 bytes, exactly the second case's length, so that
// count must still pass.
TEST_F(TagLoaderTest, SymbolClassCountsAreCheckedAgainstTheTag)
{
    struct SCase
    {
        const char* what;
        std::vector<std::uint8_t> tag; ///< the whole tag, header first
        // Zero when the count is refused, even if some entries are complete: in the last case 4
        // bytes follow the count where two entries need at least 6, and the whole entry "B" is not
        // filed either.
        int symbols;                   ///< entries filed
        bool logged;
    };
    // Header u16: code 76 << 6 | length.
    const SCase cases[] = {
        {"one symbol", {0x06, 0x13, 0x01, 0x00, 0x05, 0x00, 'A', 0x00}, 1, false},
        {"two empty names fill the tag exactly",
         {0x08, 0x13, 0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00},
         2,
         false},
        {"65535 claimed in a 3-byte tag", {0x03, 0x13, 0xFF, 0xFF, 0x00}, 0, true},
        {"two claimed, one held", {0x06, 0x13, 0x02, 0x00, 0x01, 0x00, 'B', 0x00}, 0, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.lines().clear();
        SwfWriter tags;
        // Written raw, header included, so a case controls both the stated length and the claimed
        // count.
        tags.writeBytes(c.tag.data(), c.tag.size());
        smart_ptr<movie_def_impl> def = load(tags);
        EXPECT_EQ(def->get_symbol_classes().size(), c.symbols);
        EXPECT_EQ(!log.lines().empty(), c.logged);
        // Tests for a line again because a failed EXPECT above does not stop the test, and
        // lines()[0] needs one to exist.
        if (c.logged && !log.lines().empty())
        {
            EXPECT_NE(log.lines()[0].find("SymbolClass"), std::string::npos);
        }
    }
}
