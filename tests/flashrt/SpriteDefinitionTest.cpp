/*
 * Checks how a sprite's nested tags become a timeline: the tags kept per frame, the frame labels,
 * and the movie-level tags a sprite refuses with a log line. The loading tests write tags into a
 * SwfWriter, load them as a movie through the fixture and then question the sprite definition
 * taken from that movie. Other tests cover lookups passed on to the owning movie, a definition
 * built without an owner, and memory use under a huge declared frame count. Log lines collect in a
 * shared capture, which the table test empties before each load so that it can count them exactly.
 */
#include "MovieTestSupport.h"

#include "flashrt/bitmap_character.h"
#include "flashrt/sprite_definition.h"

#include <gtest/gtest.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's running total of allocated bytes.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using flashrt::movie_def_impl;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using flashrt::sprite_definition;
using testsupport::SwfWriter;

namespace
{

// Character id 5 ties the two helpers together: load_sprite writes the sprite under it and
// sprite() looks it up, so they have to change together.
class SpriteDefinitionTest : public movie_test::movie_fixture
{
protected:
    /// A movie with bitmap 1 and sprite 5 made of `inner` (End appended) with `frames` frames.
    smart_ptr<movie_def_impl> load_sprite(SwfWriter inner, std::uint16_t frames)
    {
        // The parameter is passed by value, so End goes to this function's own writer.
        testsupport::writeEnd(inner);
        SwfWriter w;
        // Written ahead of the sprite, so character 1 is already defined when the sprite's tags
        // are read.
        movie_test::write_bitmap(w, 1);
        testsupport::writeDefineSprite(w, 5, frames, inner.bytes());
        return load(w);
    }
    // Returns null, with a failed expectation, when character 5 is missing. gtest's ASSERT macros
    // need a void function, so this uses EXPECT and the callers assert the pointer themselves. The
    // cast checks nothing at run time; the is() test stands in for that.
    sprite_definition* sprite(movie_def_impl* def)
    {
        flashrt::character_def* c = def->get_character_def(5);
        EXPECT_NE(c, nullptr);
        EXPECT_TRUE(c != nullptr && c->is(flashrt::AS_SPRITE_DEFINITION));
        return static_cast<sprite_definition*>(c);
    }
};

TEST_F(SpriteDefinitionTest, TimelinesLabelsAndRefusedDefinitions)
{
    struct Case
    {
        const char* name;
        std::uint16_t frames;
        void (*write)(SwfWriter&);
        // One entry per frame the sprite must report, so the length is also the expected frame
        // count. A declared count of 0 still expects one empty frame.
        std::vector<int> playlist_sizes;
        std::vector<std::pair<const char*, int>> labels;
        // The complete expected log: the number of captured lines must match, and each message
        // must occur once.
        std::vector<const char*> messages;
    };
    const std::vector<Case> cases = {
        {"frame count 0", 0, [](SwfWriter&) {}, {0}, {}, {}},
        {"place, label, remove",
         2,
         [](SwfWriter& w)
         {
             movie_test::place(w, 1, 1);
             testsupport::writeShowFrame(w);
             // The first ShowFrame has closed frame 0, so the label and the remove belong to frame
             // 1. The label takes no playlist entry, which leaves 1 there rather than 2.
             testsupport::writeFrameLabel(w, "b");
             testsupport::writeRemoveObject(w, 28, 1);
             testsupport::writeShowFrame(w);
         },
         {1, 1},
         {{"b", 1}, {"B", 1}},
         {}},
        {"label twice",
         3,
         [](SwfWriter& w)
         {
             testsupport::writeFrameLabel(w, "intro");
             testsupport::writeShowFrame(w);
             testsupport::writeShowFrame(w);
             // Two ShowFrames precede this, so the frame is 2. The name matches "intro" from frame
             // 0 because case is ignored, and the later frame wins.
             testsupport::writeFrameLabel(w, "INTRO");
             testsupport::writeShowFrame(w);
         },
         {0, 0, 0},
         {{"Intro", 2}},
         {"add_frame_name(2, 'INTRO') -- frame name already assigned to frame 0; overriding\n"}},
        {"definitions refused",
         1,
         [](SwfWriter& w)
         {
             // Four tags that concern the whole movie. Each is refused with its own message and
             // leaves frame 0 empty, and ids 9 and 10 must not reach the movie's characters
             // either.
             movie_test::write_bitmap(w, 9);
             testsupport::writeDefineSprite(w, 10, 1, {0, 0});
             testsupport::writeDoInitAction(w, 5, {0});
             testsupport::writeExportAssets(w, {{1, "x"}});
             testsupport::writeShowFrame(w);
         },
         {0},
         {},
         {"add_bc appears in sprite tags!\n", "add_character tag appears in sprite tags!\n",
          "sprite_definition::add_init_action called!  Ignored.\n", "can't export from sprite\n"}},
        {"frame tags after the last frame",
         1,
         [](SwfWriter& w)
         {
             // This ends the single declared frame. The two places after it are dropped and share
             // one log line.
             testsupport::writeShowFrame(w);
             movie_test::place(w, 1, 1);
             movie_test::place(w, 1, 2);
         },
         {0},
         {},
         {"sprite_definition: frame tags beyond the sprite's 1 frames are dropped\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        script_test::log_capture::lines().clear();
        SwfWriter inner;
        c.write(inner);
        smart_ptr<movie_def_impl> def = load_sprite(inner, c.frames);
        sprite_definition* s = sprite(def.get_ptr());
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->get_frame_count(), static_cast<int>(c.playlist_sizes.size()));
        for (std::size_t f = 0; f < c.playlist_sizes.size(); ++f)
        {
            EXPECT_EQ(s->get_playlist(static_cast<int>(f)).size(), c.playlist_sizes[f]) << "frame " << f;
        }
        EXPECT_EQ(s->get_playlist(-1).size(), 0);
        // Past the end even for a declared count of 0: index 5 against one frame.
        EXPECT_EQ(s->get_playlist(c.frames + 5).size(), 0);
        for (const auto& label : c.labels)
        {
            int frame = -7;
            EXPECT_TRUE(s->get_labeled_frame(rt_stringi(label.first), &frame)) << label.first;
            EXPECT_EQ(frame, label.second);
        }
        // A failed lookup must leave the output as it was, which the odd start value makes
        // visible.
        int untouched = -7;
        EXPECT_FALSE(s->get_labeled_frame(rt_stringi("nothing"), &untouched));
        EXPECT_EQ(untouched, -7);
        EXPECT_EQ(script_test::log_capture::lines().size(), c.messages.size());
        for (const char* message : c.messages)
        {
            EXPECT_EQ(count_logged(message), 1) << message;
        }
        EXPECT_EQ(def->get_character_def(9), nullptr);
        EXPECT_EQ(def->get_character_def(10), nullptr);
    }
}

TEST_F(SpriteDefinitionTest, LookupsGoToTheOwningMovie)
{
    SwfWriter inner;
    movie_test::place(inner, 1, 3, "pic");
    testsupport::writeShowFrame(inner);
    smart_ptr<movie_def_impl> def = load_sprite(inner, 1);
    sprite_definition* s = sprite(def.get_ptr());
    EXPECT_EQ(s->get_character_def(1), def->get_character_def(1));
    EXPECT_EQ(s->get_bitmap_character(1), def->get_bitmap_character(1));
    EXPECT_EQ(s->get_version(), def->get_version());
    EXPECT_EQ(s->get_frame_rate(), def->get_frame_rate());
    EXPECT_EQ(s->get_init_actions(0), nullptr);
    EXPECT_FALSE(s->has_init_actions());

    // A place tag of the sprite finds the movie's bitmap when an instance runs its first frame.
    smart_ptr<flashrt::root> r = def->create_instance();
    smart_ptr<flashrt::character> clip = s->create_character_instance(r->get_root_movie(), 7);
    ASSERT_TRUE(clip->is(flashrt::AS_SPRITE));
    clip->execute_frame_tags(0, false);
    flashrt::sprite_instance* si = static_cast<flashrt::sprite_instance*>(clip.get_ptr());
    // The place tag carries just the id 1; finding the movie's own definition behind the child
    // shows that the id was resolved through the owner.
    ASSERT_NE(si->get_display_list().get_character_at_depth(3), nullptr);
    EXPECT_EQ(si->get_display_list().get_character_at_depth(3)->get_character_def(),
              def->get_character_def(1));
}

TEST_F(SpriteDefinitionTest, EmptyClipDefinitionAndForwardingWithoutOwner)
{
    // With no owning movie the definition must still be playable at once: one loaded frame holding
    // one tag that is not an action.
    smart_ptr<sprite_definition> s = new (swf::MEMHINT_DEFAULT) sprite_definition(get_player(), nullptr);
    EXPECT_EQ(s->get_frame_count(), 1);
    EXPECT_EQ(s->get_loading_frame(), 1);
    ASSERT_EQ(s->get_playlist(0).size(), 1);
    EXPECT_FALSE(s->get_playlist(0)[0]->is_action_tag());
    EXPECT_EQ(s->get_width_pixels(), 1);
    EXPECT_EQ(s->get_height_pixels(), 1);
    EXPECT_EQ(s->get_version(), 0);
    EXPECT_EQ(s->get_frame_rate(), 0.0f);
    // Without an owning movie the lookups answer null.
    EXPECT_EQ(s->get_character_def(1), nullptr);
    EXPECT_EQ(s->get_exported_resource(flashrt::rt_string("x")), nullptr);
    EXPECT_EQ(s->get_sound_sample(1), nullptr);
    EXPECT_EQ(s->get_bitmap_character(1), nullptr);
}

} // namespace

namespace
{

// A sprite may declare up to 65535 frames in a tag of a few bytes; the frames its bytes cannot
// reach hold nothing and must not cost memory each, while the declared count still plays.
TEST_F(SpriteDefinitionTest, DeclaredFrameCountDoesNotAllocatePerFrame)
{
#if defined(__SANITIZE_ADDRESS__)
    SwfWriter w;
    for (std::uint16_t id = 5; id < 21; ++id)
    {
        SwfWriter inner;
        // No bitmap 1 is defined here. No instance is created, so it is enough that the tag sits
        // in a playlist.
        movie_test::place(inner, 1, 1);
        testsupport::writeShowFrame(inner);
        testsupport::writeEnd(inner);
        testsupport::writeDefineSprite(w, id, 65535, inner.bytes());
    }
    // Taken after the tags are written, so that w's buffer stays out of the difference.
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    smart_ptr<movie_def_impl> def = load(w);
    // 16 sprites of 65535 frames make 1048560 frames, so even an 8-byte pointer for each would
    // take about 8 MB against the limit of 1048576 bytes.
    const std::size_t grown = __sanitizer_get_current_allocated_bytes() - before;
    // Sixteen sprites of under twenty bytes each: far below a megabyte (one list per declared
    // frame would take well over sixteen).
    EXPECT_LT(grown, std::size_t{1} << 20);
    sprite_definition* s = static_cast<sprite_definition*>(def->get_character_def(5));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_frame_count(), 65535);
    EXPECT_EQ(s->get_playlist(0).size(), 1);
    EXPECT_EQ(s->get_playlist(1).size(), 0);
    // The last valid index, which no ShowFrame in the sprite reaches.
    EXPECT_EQ(s->get_playlist(65534).size(), 0);
#else
    GTEST_SKIP() << "allocation totals need the address sanitizer";
#endif
}

} // namespace
