/*
 * Builds small SWF movies in memory, loads them through movie_def_impl::read and checks what the
 * definition then holds: header fields, frame lists, labels, dictionaries, log messages and object
 * lifetimes. The fixture puts its own loaders into the global tag registry before a test and
 * clears the registry afterwards. Those loaders turn one payload byte into a recorded_tag, so
 * reading the bytes back shows which tags reached which frame, and in what order. A global count
 * of destroyed tags shows when the definition lets go of them.
 */
#include "ScriptTestSupport.h"

#include "flashrt/execute_tag.h"
#include "flashrt/font.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/render_handler.h"
#include "flashrt/stream.h"
#include "tests/support/swf/OwnedMemoryFile.h"
#include "tools/swf/SwfWriter.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using flashrt::execute_tag;
using flashrt::movie_def_impl;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using testsupport::SwfHeader;
using testsupport::SwfWriter;

namespace
{

const int TAG_RECORD = 150; // test tag: one byte, filed as a frame tag
const int TAG_INIT = 151;   // test tag: one byte, filed as an init action
const int TAG_LABEL = 43;   // FrameLabel: a string

// Raised by each recorded_tag destructor and set back to zero by the fixture's constructor, so a
// test sees just its own destructions.
int s_tags_destroyed = 0;

/// A frame tag that remembers the byte it was loaded from.
class recorded_tag : public execute_tag
{
public:
    explicit recorded_tag(int value) : m_value(value) {}
    ~recorded_tag() override { ++s_tags_destroyed; }
    int m_value;
};

// The tag is built in place in memory that the definition hands out, and nothing in this code
// deletes it. The destruction counts checked below rely on the definition running the destructor.
// Just one byte is read, however long the tag is.
void record_loader(flashrt::stream* in, int, flashrt::movie_definition_sub* m)
{
    m->add_execute_tag(new (m->allocate_tag(sizeof(recorded_tag))) recorded_tag(in->read_u8()));
}

// Builds the same recorded_tag type as record_loader but files it in the other list, so values()
// can read both lists.
void init_loader(flashrt::stream* in, int, flashrt::movie_definition_sub* m)
{
    m->add_init_action(0, new (m->allocate_tag(sizeof(recorded_tag))) recorded_tag(in->read_u8()));
}

// The loader passes no frame number. The definition ties the name to the frame it is loading at
// that moment, so the place of a label among the ShowFrame tags decides its frame.
void label_loader(flashrt::stream* in, int, flashrt::movie_definition_sub* m)
{
    rt_string name;
    in->read_string(&name);
    m->add_frame_name(name.c_str());
}

/// The End tag's loader reads nothing.
void end_loader(flashrt::stream*, int, flashrt::movie_definition_sub*) {}

// Serves as a second function address for the registry test, which compares pointers and does not
// run it. The -1 could not come from an unsigned byte.
void other_loader(flashrt::stream*, int, flashrt::movie_definition_sub* m)
{
    m->add_execute_tag(new (m->allocate_tag(sizeof(recorded_tag))) recorded_tag(-1));
}

class MovieDefTest : public script_test::player_test
{
protected:
    MovieDefTest()
    {
        // ShowFrame (type 1) gets no loader here. The tests still expect no message about a
        // missing one, so the load loop has to deal with it by itself.
        flashrt::register_tag_loader(0, &end_loader);
        flashrt::register_tag_loader(TAG_RECORD, &record_loader);
        flashrt::register_tag_loader(TAG_INIT, &init_loader);
        flashrt::register_tag_loader(TAG_LABEL, &label_loader);
        s_tags_destroyed = 0;
    }
    // The registry outlives the fixture, so loaders left in it would be visible to whichever test
    // runs next.
    ~MovieDefTest() override { flashrt::clears_tag_loaders(); }

    // Returns the definition whatever read() made of the bytes, so tests can also inspect one
    // whose file was rejected. When closes is given, it counts how often the memory file is
    // closed.
    smart_ptr<movie_def_impl> load(const std::vector<std::uint8_t>& file, int* closes = nullptr)
    {
        smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
        def->read(testsupport::makeOwnedMemoryFile(file, closes));
        return def;
    }

    static void record(SwfWriter& w, std::uint8_t value) { w.writeTag(TAG_RECORD, {value}); }
    static void show_frame(SwfWriter& w) { w.writeTag(1, {}); }
    static void end(SwfWriter& w) { w.writeTag(0, {}); }
    static void label(SwfWriter& w, const char* text)
    {
        w.beginTag(TAG_LABEL);
        w.writeString(text);
        w.endTag();
    }

    // The cast is unchecked, so the list may hold nothing but recorded_tag objects. That is true
    // here because the fixture's loaders are the ones filing tags.
    static std::vector<int> values(const flashrt::array<execute_tag*>& tags)
    {
        std::vector<int> out;
        for (int i = 0; i < tags.size(); ++i)
        {
            out.push_back(static_cast<recorded_tag*>(tags[i])->m_value);
        }
        return out;
    }

    // Cases looped over inside one test share this capture, so loops that compare its lines
    // exactly clear it before each load.
    script_test::log_capture log;
};

} // namespace

TEST_F(MovieDefTest, HeaderFieldsInBothSignatures)
{
    struct header_case
    {
        std::int32_t x_max;
        std::int32_t y_max;
        std::uint16_t rate;
        std::uint16_t frames;
        int width;
        int height;
        float fps;
        int frame_count;
    };
    // Bounds are in twips, 20 to the pixel, and partial pixels round up: 11000 / 20 = 550, but
    // 11001 / 20 = 550.05 gives 551, and 19 twips still give 1. The rate is 8.8 fixed point:
    // 0x1E80 = 7808, and 7808 / 256 = 30.5. A header with 0 frames counts as 1.
    const header_case cases[] = {
        {11000, 8000, 0x0C00, 3, 550, 400, 12.0f, 3},
        {11001, 8001, 0x1E80, 0, 551, 401, 30.5f, 1},
        {20, 19, 0x0100, 1, 1, 1, 1.0f, 1},
    };
    for (bool compressed : {false, true})
    {
        for (const header_case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.x_max) + (compressed ? " CWS" : " FWS"));
            SwfHeader h;
            h.version = 8;
            h.frameXMax = c.x_max;
            h.frameYMax = c.y_max;
            h.frameRate = c.rate;
            h.frameCount = c.frames;
            SwfWriter tags;
            // With an End tag and no ShowFrame in the body, the expected frame count can come from
            // the header alone.
            end(tags);
            smart_ptr<movie_def_impl> def = load(SwfWriter::makeMovie(h, tags.bytes(), compressed));
            EXPECT_EQ(def->get_version(), 8);
            EXPECT_EQ(def->get_width_pixels(), c.width);
            EXPECT_EQ(def->get_height_pixels(), c.height);
            EXPECT_FLOAT_EQ(def->get_frame_rate(), c.fps);
            EXPECT_EQ(def->get_frame_count(), c.frame_count);
            EXPECT_TRUE(def->get_playlist(c.frame_count - 1).size() == 0);
            // The log is not cleared between cases, so a message from an earlier case would fail
            // here as well.
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(MovieDefTest, PositionsCountFromTheFileOrFromTheInflatedBody)
{
    SwfHeader h;
    SwfWriter tags;
    record(tags, 1);
    end(tags);
    const std::vector<std::uint8_t> plain = SwfWriter::makeMovie(h, tags.bytes(), false);
    smart_ptr<movie_def_impl> fws = load(plain);
    EXPECT_EQ(fws->get_file_bytes(), static_cast<std::int64_t>(plain.size()));
    EXPECT_EQ(fws->get_loaded_bytes(), static_cast<int>(plain.size()));

    smart_ptr<movie_def_impl> cws = load(SwfWriter::makeMovie(h, tags.bytes(), true));
    // Positions in a compressed movie start at the inflated body. The 8 bytes in front of it
    // (signature, version and length) are not counted, so both figures are 8 below those of the
    // same movie stored plain.
    EXPECT_EQ(cws->get_file_bytes(), static_cast<std::int64_t>(plain.size() - 8));
    EXPECT_EQ(cws->get_loaded_bytes(), static_cast<int>(plain.size() - 8));
    EXPECT_EQ(values(cws->get_playlist(0)), std::vector<int>{1});
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MovieDefTest, TagLoopMessages)
{
    struct loop_case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*write)(SwfWriter&);
        std::vector<int> frame0;
        std::vector<std::string> messages;
        /// Bytes of the file after the last tag the loop counts as loaded.
        int unloaded_tail;
    };
    const loop_case cases[] = {
        {"unknown tag is skipped",
         [](SwfWriter& w)
         {
             // The three payload bytes must be stepped over by the tag's length. Otherwise the
             // loop would take them for the next tag header and the record after them would be
             // lost.
             w.writeTag(255, {9, 9, 9});
             record(w, 2);
             end(w);
         },
         {2},
         {"*** no tag loader for type 255\n"},
         0},
        {"end before the end of the file stops loading",
         [](SwfWriter& w)
         {
             record(w, 3);
             end(w);
             record(w, 4);
         },
         {3},
         {"warning: hit stream-end tag, but not at the end of the file yet; stopping for safety\n"},
         // The early End tag (2 bytes) is not counted, nor the record after it (2 + 1 bytes).
         5},
        {"a loader reading less than its tag still moves to the tag's end",
         [](SwfWriter& w)
         {
             // The loader takes the 5 and leaves three bytes unread. If the loop went on from
             // there, 0xAA and 0xBB would be read as a tag header, and the record holding 6 would
             // not load.
             w.writeTag(TAG_RECORD, {5, 0xAA, 0xBB, 0xCC}, true);
             record(w, 6);
             end(w);
         },
         {5, 6},
         {},
         0},
    };
    for (const loop_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.lines().clear();
        SwfWriter tags;
        c.write(tags);
        const std::vector<std::uint8_t> file = SwfWriter::makeMovie(SwfHeader(), tags.bytes(), false);
        smart_ptr<movie_def_impl> def = load(file);
        EXPECT_EQ(values(def->get_playlist(0)), c.frame0);
        EXPECT_EQ(log.lines(), c.messages);
        EXPECT_EQ(def->get_loaded_bytes(), static_cast<int>(file.size()) - c.unloaded_tail);
    }
}

TEST_F(MovieDefTest, FrameListsFollowShowFrameAndDropTagsBeyondTheHeaderCount)
{
    SwfHeader h;
    h.frameCount = 2;
    SwfWriter tags;
    record(tags, 10);
    tags.writeTag(TAG_INIT, {11});
    record(tags, 12);
    show_frame(tags);
    record(tags, 20);
    show_frame(tags);
    record(tags, 30); // a third frame the header does not have
    tags.writeTag(TAG_INIT, {31});
    show_frame(tags);
    record(tags, 40);
    end(tags);
    smart_ptr<movie_def_impl> def = load(SwfWriter::makeMovie(h, tags.bytes(), false));
    EXPECT_EQ(values(def->get_playlist(0)), (std::vector<int>{10, 12}));
    // Init actions are kept apart from the playlist, so 11 is absent from the list of frame 0
    // although its tag stood between 10 and 12.
    EXPECT_EQ(values(*def->get_init_actions(0)), std::vector<int>{11});
    EXPECT_EQ(values(def->get_playlist(1)), std::vector<int>{20});
    // Frame lists grow like any array: one tag gives room for 1, a second for 2 + 2/2 = 3.
    EXPECT_EQ(def->get_playlist(1).capacity(), 1);
    EXPECT_EQ(def->get_playlist(0).capacity(), 3);
    EXPECT_EQ(def->get_init_actions(1)->size(), 0);
    EXPECT_TRUE(def->has_init_actions());
    // With two frames the valid indexes are 0 and 1. An index outside them yields an empty list,
    // and the init action getter still returns a pointer that can be dereferenced.
    for (int outside : {-1, 2, 3, 1000})
    {
        EXPECT_EQ(def->get_playlist(outside).size(), 0);
        EXPECT_EQ(def->get_init_actions(outside)->size(), 0);
    }
    // The dropped tags are 30, 31 and 40. They are destroyed during loading, while the definition
    // is still alive.
    EXPECT_EQ(s_tags_destroyed, 3); // the dropped ones
    // Three tags were dropped but a single message is expected. The check is an ASSERT because the
    // next line indexes the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("dropped"), std::string::npos);

    // Gives up the last reference, so the four tags that were kept (10, 11, 12 and 20) are
    // destroyed too: 3 + 4 = 7.
    def = nullptr;
    EXPECT_EQ(s_tags_destroyed, 7);
}

TEST_F(MovieDefTest, LabelsAreFoundInAnyCaseAndTheLaterWins)
{
    SwfHeader h;
    h.frameCount = 6;
    SwfWriter tags;
    show_frame(tags);
    show_frame(tags);
    // Two ShowFrame tags come before this label, so it names frame 2, counted from 0. Three more
    // follow before "INTRO", which puts that one at 2 + 3 = 5 and replaces "Intro", since case is
    // ignored.
    label(tags, "Intro");
    label(tags, "menu");
    for (int i = 0; i < 3; ++i)
    {
        show_frame(tags);
    }
    label(tags, "INTRO");
    end(tags);
    smart_ptr<movie_def_impl> def = load(SwfWriter::makeMovie(h, tags.bytes(), false));
    struct label_case
    {
        const char* label;
        bool found;
        int frame;
    };
    const label_case cases[] = {
        {"intro", true, 5}, {"Intro", true, 5}, {"MENU", true, 2}, {"outro", false, -7}};
    for (const label_case& c : cases)
    {
        // The -7 is a marker: a failed lookup must leave the caller's variable untouched, as the
        // "outro" case expects.
        int frame = -7;
        EXPECT_EQ(def->get_labeled_frame(rt_stringi(c.label), &frame), c.found) << c.label;
        EXPECT_EQ(frame, c.frame) << c.label;
    }
}

TEST_F(MovieDefTest, BadSignatureClosesTheFileAndLeavesTheDefinitionEmpty)
{
    // The lower-case "cws" shows that the signature is matched with case, unlike labels and export
    // names.
    for (const char* signature : {"GWS", "FWT", "cws", "\0\0\0"})
    {
        SCOPED_TRACE(signature);
        log.lines().clear();
        std::vector<std::uint8_t> file = SwfWriter::makeMovie(SwfHeader(), {0, 0}, false);
        // Copies exactly three bytes by position, so zero bytes are written too and do not end the
        // copy early.
        std::copy(signature, signature + 3, file.begin());
        int closes = 0;
        smart_ptr<movie_def_impl> def = load(file, &closes);
        EXPECT_EQ(closes, 1);
        // A rejected file leaves 0 frames, whereas a readable header that states 0 frames yields
        // 1.
        EXPECT_EQ(def->get_frame_count(), 0);
        EXPECT_EQ(def->get_playlist(0).size(), 0);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0],
                  "flashrt::movie_def_impl::read() -- file does not start with a SWF header!\n");
    }
}

TEST_F(MovieDefTest, TheFileIsClosedAfterLoading)
{
    int closes = 0;
    SwfWriter tags;
    end(tags);
    smart_ptr<movie_def_impl> def = load(SwfWriter::makeMovie(SwfHeader(), tags.bytes(), true), &closes);
    // The definition is still alive here, so the close has to happen at the end of loading and not
    // when the definition is destroyed.
    EXPECT_EQ(closes, 1);
}

TEST_F(MovieDefTest, HostileLengthsEndTheLoopWithoutReadingPastTheData)
{
    struct length_case
    {
        const char* name;
        bool compressed;
        std::uint32_t header_length;
    };
    // The length field counts the 8 header bytes as well, so 3 and 0 are too small even for those.
    // Taking 8 from 3 in unsigned 32-bit arithmetic would wrap to 0xFFFFFFFB.
    const length_case cases[] = {
        {"CWS length below 8", true, 3},
        {"CWS length 0", true, 0},
        {"FWS length far beyond the file", false, 0xFFFFFFF0u},
        {"CWS length far beyond the body", true, 0xFFFFFFFFu},
    };
    for (const length_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SwfWriter tags;
        record(tags, 1);
        tags.writeRawTagHeader(TAG_RECORD, 0x7FFFFFF0u, true); // a long tag past everything
        std::vector<std::uint8_t> file = SwfWriter::makeMovie(SwfHeader(), tags.bytes(), c.compressed);
        // Overwrites the length at bytes 4 to 7, low byte first: 0xFFFFFFF0 becomes F0 FF FF FF.
        // These bytes lie outside the compressed part, so they can be changed after the movie is
        // built.
        for (int i = 0; i < 4; ++i)
        {
            file[4 + i] = static_cast<std::uint8_t>(c.header_length >> (8 * i));
        }
        smart_ptr<movie_def_impl> def = load(file);
        // The bounds are loose on purpose of the cases differing in how much gets loaded. At most
        // two tags can be filed: the real record and the one whose header claims 0x7FFFFFF0 bytes.
        EXPECT_GE(def->get_frame_count(), 1);
        EXPECT_LE(def->get_playlist(0).size(), 2);
    }
}

TEST_F(MovieDefTest, EveryPrefixAndRandomMutationsLoadWithoutFault)
{
    SwfHeader h;
    h.frameCount = 3;
    SwfWriter tags;
    label(tags, "start");
    record(tags, 1);
    tags.writeTag(TAG_INIT, {2});
    show_frame(tags);
    // A payload of 80 bytes is more than the 62 a short tag header can state, so cuts and
    // mutations also strike the long form.
    tags.writeTag(TAG_RECORD, std::vector<std::uint8_t>(80, 7), true);
    // The fixture registers no loader for type 77, which brings the skipping of unknown tags into
    // the test.
    tags.writeTag(77, {1, 2, 3});
    show_frame(tags);
    end(tags);
    for (bool compressed : {false, true})
    {
        const std::vector<std::uint8_t> movie = SwfWriter::makeMovie(h, tags.bytes(), compressed);
        // Cuts run from an empty file up to one byte short of the whole movie, so each possible
        // place for the data to end is tried.
        for (std::size_t cut = 0; cut < movie.size(); ++cut)
        {
            smart_ptr<movie_def_impl> def =
                load(std::vector<std::uint8_t>(movie.begin(), movie.begin() + static_cast<long>(cut)));
            // Frame 0 has a single record tag. The label and the init action are kept elsewhere,
            // so its playlist holds one entry at most.
            EXPECT_LE(def->get_playlist(0).size(), 1);
        }
        // Fixed seeds make a failing round repeatable, and the two forms of the movie get
        // different sequences.
        std::mt19937 random(compressed ? 7u : 11u);
        for (int round = 0; round < 300; ++round)
        {
            std::vector<std::uint8_t> mutated = movie;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
            {
                // The same position can be drawn twice, or a byte replaced by its own value, so a
                // round may change fewer bytes than flips says.
                mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
            }
            smart_ptr<movie_def_impl> def = load(mutated);
            // The frame count is a 16-bit header field, and mutations can hit it, so 65535 is the
            // largest value it can yield.
            EXPECT_LE(def->get_frame_count(), 65535);
        }
    }
}

namespace
{

class url_recorder : public flashrt::import_visitor
{
public:
    // Stores each URL as a std::string, so the list does not depend on how long the visited
    // pointer stays valid.
    void visit(const char* url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

/// Files `first`, then `second` under id 5, then 64 further ids so that the table grows many times
/// over: id 5 keeps finding the later definition, the earlier one is let go at once, and an id
/// never filed finds nothing.
template <typename T, typename Add, typename Get>
void expect_the_later_definition(const char* what, flashrt::player* owner, const smart_ptr<T>& first,
                                 const smart_ptr<T>& second, Add add, Get get)
{
    SCOPED_TRACE(what);
    add(5, first.get_ptr());
    add(5, second.get_ptr());
    EXPECT_EQ(get(5), second.get_ptr());
    EXPECT_EQ(get(6), nullptr);
    std::vector<smart_ptr<T>> others;
    for (int id = 100; id < 164; ++id)
    {
        // T must be constructible from the player alone, which both character_def and font are.
        // The vector holds a reference to each filler object until the function returns.
        others.push_back(new (swf::MEMHINT_DEFAULT) T(owner));
        add(id, others.back().get_ptr());
    }
    EXPECT_EQ(get(5), second.get_ptr());
    // The one reference left is the caller's own pointer, which shows that the table released the
    // replaced object.
    EXPECT_EQ(first->get_ref_count(), 1);
}

} // namespace

TEST_F(MovieDefTest, DictionariesExportsAndImports)
{
    // This definition never reads a file. The tables are filled by direct calls, so they have to
    // work without a load.
    smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
    EXPECT_EQ(def->get_character_def(5), nullptr);

    smart_ptr<flashrt::character_def> first = new (swf::MEMHINT_DEFAULT) flashrt::character_def(get_player());
    smart_ptr<flashrt::character_def> second =
        new (swf::MEMHINT_DEFAULT) flashrt::character_def(get_player());
    expect_the_later_definition(
        "characters", get_player(), first, second,
        [&](int id, flashrt::character_def* c) { def->add_character(id, c); },
        [&](int id) { return def->get_character_def(id); });
    smart_ptr<flashrt::font> first_font = new (swf::MEMHINT_DEFAULT) flashrt::font(get_player());
    smart_ptr<flashrt::font> second_font = new (swf::MEMHINT_DEFAULT) flashrt::font(get_player());
    expect_the_later_definition(
        "fonts", get_player(), first_font, second_font,
        [&](int id, flashrt::font* f) { def->add_font(id, f); }, [&](int id) { return def->get_font(id); });

    def->export_resource(rt_string("HudButton"), first.get_ptr());
    EXPECT_EQ(def->get_exported_resource(rt_string("HUDBUTTON")), first.get_ptr());
    def->export_resource(rt_string("hudbutton"), second.get_ptr());
    EXPECT_EQ(def->get_exported_resource(rt_string("HudButton")), second.get_ptr());
    EXPECT_EQ(def->get_exported_resource(rt_string("other")), nullptr);
    EXPECT_EQ(first->get_ref_count(), 1); // the replaced export let go of it

    // The first two URLs differ only in case and count as one movie. The visitor gets the first
    // spelling once, and the order of adding is kept.
    def->add_import(rt_string("lib.swf"), 3, rt_string("a"));
    def->add_import(rt_string("LIB.SWF"), 4, rt_string("b"));
    def->add_import(rt_string("fonts.swf"), 5, rt_string("c"));
    url_recorder visitor;
    def->visit_imported_movies(&visitor);
    EXPECT_EQ(visitor.urls, (std::vector<std::string>{"lib.swf", "fonts.swf"}));

    smart_ptr<flashrt::bitmap_info> bi = new (swf::MEMHINT_DEFAULT) flashrt::bitmap_info();
    def->add_bitmap_info(bi.get_ptr());
    EXPECT_EQ(def->get_bitmap_info_count(), 1);
    EXPECT_EQ(def->get_bitmap_info(0), bi.get_ptr());
    // An index past the end gives null, as does an id that was never filed in the dictionaries.
    EXPECT_EQ(def->get_bitmap_info(1), nullptr);

    def->add_symbol_class(0, rt_string("Main"));
    def->add_scene(0, rt_string("Scene 1"));
    def->add_frame_label(4, rt_string("loop"));
    rt_string text;
    EXPECT_TRUE(def->get_symbol_classes().get(0, &text));
    EXPECT_STREQ(text.c_str(), "Main");
    EXPECT_TRUE(def->get_scenes().get(0, &text));
    EXPECT_STREQ(text.c_str(), "Scene 1");
    EXPECT_TRUE(def->get_frame_labels().get(4, &text));
    EXPECT_STREQ(text.c_str(), "loop");

    EXPECT_TRUE(def->is(flashrt::AS_MOVIE_DEF_IMPL));
    EXPECT_TRUE(def->is(flashrt::AS_MOVIE_DEFINITION_SUB));
    EXPECT_TRUE(def->is(flashrt::AS_CHARACTER_DEF));
    EXPECT_FALSE(def->is(flashrt::AS_OBJECT));
}

TEST_F(MovieDefTest, DefinitionsTakeSequenceNumbersFromTheContext)
{
    // The counter lives in the context and may already have moved, so the test compares against
    // its current value and not against a fixed number.
    const int before = m_context.m_movie_definition_counter;
    smart_ptr<movie_def_impl> a = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
    smart_ptr<movie_def_impl> b = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
    EXPECT_EQ(a->get_sequence_number(), before);
    EXPECT_EQ(b->get_sequence_number(), before + 1);
    EXPECT_EQ(m_context.m_movie_definition_counter, before + 2);
    // No file has been read, so this is the rate a definition starts with.
    EXPECT_FLOAT_EQ(a->get_frame_rate(), 30.0f);
}

// Runs without the fixture, so it clears the global registry itself, both before its first check
// and at the end.
TEST(TagLoaders, RegistryFindsTheLaterRegistration)
{
    flashrt::clears_tag_loaders();
    EXPECT_FALSE(flashrt::is_tag_loaders_initialized());
    flashrt::loader_function found = nullptr;
    EXPECT_FALSE(flashrt::get_tag_loader(TAG_RECORD, &found));
    flashrt::register_tag_loader(TAG_RECORD, &record_loader);
    flashrt::register_tag_loader(TAG_RECORD, &other_loader);
    EXPECT_TRUE(flashrt::is_tag_loaders_initialized());
    EXPECT_TRUE(flashrt::get_tag_loader(TAG_RECORD, &found));
    EXPECT_EQ(found, &other_loader);
    // A null result pointer is allowed and turns the call into a plain test of whether a loader
    // exists.
    EXPECT_TRUE(flashrt::get_tag_loader(TAG_RECORD, nullptr));
    flashrt::clears_tag_loaders();
    EXPECT_FALSE(flashrt::get_tag_loader(TAG_RECORD, &found));
}
