/*
 * Builds small movies in memory, advances them and checks how clips gain, lose and replace
 * children. Most tests go through one helper that loads a movie with a known bitmap and sprite,
 * runs its first frame and returns the root clip; the test then calls the clip's methods directly.
 * Results are read from the display list, from the notes left by frame actions, from captured log
 * lines and from the calls recorded by the render handler. The nesting tests load movies of their
 * own, to see where the creation of children stops.
 */
#include "MovieTestSupport.h"

#include "flashrt/sprite_definition.h"

#include <gtest/gtest.h>

#include <functional>

#include <cfloat>
#include <string>
#include <vector>

using flashrt::as_value;
using flashrt::character;
using flashrt::movie_def_impl;
using flashrt::root;
using flashrt::rt_string;
using flashrt::rt_stringi;
using flashrt::smart_ptr;
using flashrt::sprite_instance;
using movie_test::note_actions;
using movie_test::notes;
using movie_test::place;
using testsupport::SwfWriter;

namespace
{

// The clip returned by start() is a bare pointer into the loaded movie; the two members keep the
// definition and the root alive while a test uses it.
class SpriteChildrenTest : public movie_test::movie_fixture
{
protected:
    /// Bitmap 1 (10 × 10 pixels), sprite 5 (frame 0 notes "attached") exported as "sym", bitmap
    /// exported as "pic", and `frame` as the root's first frame.
    sprite_instance* start(const std::function<void(SwfWriter&)>& frame = nullptr)
    {
        // The action leaves a note when frame 0 runs, which is how a test can tell that a new clip
        // has executed.
        SwfWriter sprite;
        testsupport::writeDoAction(sprite, note_actions("attached"));
        testsupport::writeShowFrame(sprite);
        testsupport::writeEnd(sprite);
        SwfWriter w;
        movie_test::write_bitmap(w, 1, 10, 10);
        testsupport::writeDefineSprite(w, 5, 1, sprite.bytes());
        testsupport::writeExportAssets(w, {{5, "sym"}, {1, "pic"}});
        // The extra tags go before the show-frame tag, so they belong to the first frame, and
        // after the definitions, so they may place characters 1 and 5.
        if (frame)
        {
            frame(w);
        }
        testsupport::writeShowFrame(w);
        m_def = load(w);
        m_root = m_def->create_instance();
        sprite_instance* movie = static_cast<sprite_instance*>(m_root->get_root_movie());
        // One advance plays the first frame. Notes made by it are then cleared, so a test sees
        // only those it causes itself.
        movie->advance(1.0f);
        notes().clear();
        return movie;
    }

    smart_ptr<movie_def_impl> m_def;
    smart_ptr<root> m_root;
};

TEST_F(SpriteChildrenTest, AttachEmptyAndRefusedAttachments)
{
    sprite_instance* movie = start();
    // The movie is shifted before attaching, because the new clip begins with a copy of its
    // parent's matrix: the 80 turns up again below.
    flashrt::matrix shifted;
    shifted.m_[0][2] = 80.0f;
    movie->set_matrix(shifted);
    // The symbol is exported as "sym", so finding "SYM" shows that export names are matched
    // without regard to case.
    character* attached = movie->attach_movie(rt_string("SYM"), rt_string("a"), 16385);
    ASSERT_NE(attached, nullptr);
    // Frame 0 of the attached clip ran during the call itself; nothing has been advanced in
    // between.
    EXPECT_EQ(notes(), (std::vector<std::string>{"attached"}));
    EXPECT_EQ(attached->get_id(), -1);
    EXPECT_EQ(attached->get_depth(), 16385);
    // Its transforms are copies in its own block.
    ASSERT_NE(attached->get_custom(), nullptr);
    EXPECT_EQ(attached->get_matrix_pointer(), &attached->get_custom()->m_matrix);
    EXPECT_EQ(attached->get_matrix().m_[0][2], 80.0f);
    // A bitmap cannot be attached as a clip, even though its name is exported. An unknown name
    // gives null as well.
    EXPECT_EQ(movie->attach_movie(rt_string("pic"), rt_string("b"), 16386), nullptr);
    EXPECT_EQ(movie->attach_movie(rt_string("none"), rt_string("b"), 16386), nullptr);

    notes().clear();
    character* empty = movie->add_empty_movieclip("e", 16390);
    ASSERT_NE(empty, nullptr);
    // An empty clip has id 0, while one attached from the library has -1.
    EXPECT_EQ(empty->get_id(), 0);
    // Unlike the attached clip, an empty one has not been advanced when it is returned, though it
    // counts one frame.
    EXPECT_FALSE(static_cast<sprite_instance*>(empty)->has_advanced_once());
    EXPECT_EQ(empty->get_frame_count(), 1);
    EXPECT_EQ(movie->get_display_list().get_character_by_name_i(rt_stringi("E")), empty);
}

TEST_F(SpriteChildrenTest, DuplicatesCopyVariablesTransformsRatioAndClipDepth)
{
    sprite_instance* movie = start(
        [](SwfWriter& w)
        {
            testsupport::SwfPlaceRecord r;
            r.depth = 3;
            r.hasCharacter = true;
            r.characterId = 5;
            r.hasName = true;
            r.name = "orig";
            r.hasRatio = true;
            // The largest 16-bit ratio, which the clip reports as 1.0.
            r.ratio = 65535;
            r.hasClipDepth = true;
            r.clipDepth = 9;
            testsupport::writePlaceObject2(w, r);
        });
    sprite_instance* orig =
        static_cast<sprite_instance*>(movie->get_display_list().get_character_at_depth(3));
    ASSERT_NE(orig, nullptr);
    // The variable and the matrix are changed after placement, so the duplicate has to copy the
    // live state and not the placement record.
    orig->set_member(rt_stringi("score"), as_value(42.0));
    flashrt::matrix m;
    m.m_[1][2] = 60.0f;
    orig->set_matrix(m);
    character* dup = orig->clone_display_object(rt_string("copy"), 16400);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->get_id(), 0);
    // The duplicate becomes a sibling of the original at the new depth, not its child.
    EXPECT_EQ(dup->get_parent(), movie);
    EXPECT_EQ(script_test::text_of(script_test::member(dup, "score")), "42");
    EXPECT_EQ(dup->get_matrix().m_[1][2], 60.0f);
    // The values are equal but the storage is separate, so moving one clip leaves the other where
    // it is.
    EXPECT_NE(dup->get_matrix_pointer(), orig->get_matrix_pointer());
    EXPECT_EQ(dup->get_ratio(), 1.0f);
    EXPECT_EQ(dup->get_clip_depth(), 9);
    // Script frame numbers begin at 1, so the duplicate stands on its first frame.
    EXPECT_EQ(script_test::text_of(script_test::member(dup, "_currentframe")), "1");
    EXPECT_EQ(movie->get_display_list().get_character_at_depth(16400), dup);

    // An attached clip (id -1) of a sprite, not a movie, is duplicated with its own definition.
    character* attached = movie->attach_movie(rt_string("sym"), rt_string("att"), 16410);
    ASSERT_NE(attached, nullptr);
    character* second = attached->clone_display_object(rt_string("att2"), 16411);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->get_id(), 0);
    EXPECT_EQ(second->get_character_def(), attached->get_character_def());

    // The root has no parent to hold a copy, so the call gives null and logs the reason.
    EXPECT_EQ(movie->clone_display_object(rt_string("x"), 16401), nullptr);
    EXPECT_TRUE(logged("can't clone _root\n"));
}

TEST_F(SpriteChildrenTest, PickingWithHitZonesAndHandlers)
{
    sprite_instance* movie = start(
        [](SwfWriter& w)
        {
            testsupport::writeDefineSprite(w, 6, 1,
                                           []
                                           {
                                               SwfWriter inner;
                                               place(inner, 1, 1, "pic");
                                               // Placed 10000 twips away both ways, while the
                                               // picture covers only 0 to 200, so a point on the
                                               // picture misses the zone.
                                               place(inner, 1, 2, "hitzone", 10000, 10000);
                                               testsupport::writeShowFrame(inner);
                                               testsupport::writeEnd(inner);
                                               return inner.bytes();
                                           }());
            place(w, 6, 1, "zoned");
            testsupport::writeDefineSprite(w, 7, 1,
                                           []
                                           {
                                               SwfWriter inner;
                                               place(inner, 1, 1, "pic");
                                               testsupport::writeShowFrame(inner);
                                               testsupport::writeEnd(inner);
                                               return inner.bytes();
                                           }());
            // Shifted by 4000, so this clip's picture covers x from 4000 to 4200 in the movie.
            place(w, 7, 2, "plain", 4000, 0);
        });
    movie->advance(1.0f);
    sprite_instance* zoned =
        static_cast<sprite_instance*>(movie->get_display_list().get_character_at_depth(1));
    sprite_instance* plain =
        static_cast<sprite_instance*>(movie->get_display_list().get_character_at_depth(2));
    // The hit zone above the picture is not hit: what lies beneath it is hidden from the mouse.
    EXPECT_EQ(zoned->get_topmost_mouse_entity(100.0f, 100.0f), nullptr);
    // Without handlers the answer is the last child tested.
    character* pic = plain->get_display_list().get_character_at_depth(1);
    // Points are given in the parent's coordinates: 4100 - 4000 = 100, which is inside the
    // picture.
    EXPECT_EQ(plain->get_topmost_mouse_entity(4100.0f, 100.0f), pic);
    // With a mouse handler the clip answers for its children, whether it is asked directly or
    // through the movie.
    plain->set_member(rt_stringi("onPress"), as_value(m_note.get_ptr()));
    EXPECT_EQ(plain->get_topmost_mouse_entity(4100.0f, 100.0f), plain);
    EXPECT_EQ(movie->get_topmost_mouse_entity(4100.0f, 100.0f), plain);
    // Here 100 - 4000 = -3900 lies left of the picture, so even a clip with a handler gives null.
    EXPECT_EQ(plain->get_topmost_mouse_entity(100.0f, 100.0f), nullptr);
    EXPECT_TRUE(plain->hit_test(4100.0f, 100.0f));
    EXPECT_FALSE(plain->hit_test(100.0f, 100.0f));
    // The point is the far corner of the clip's bound, and it still counts as a hit.
    EXPECT_TRUE(plain->hit_test(4200.0f, 200.0f, false));
    // The other picture spans x from 0 to 200 and this clip begins at 4000, so the two do not
    // touch.
    EXPECT_TRUE(plain->hit_test(zoned->get_display_list().get_character_at_depth(1)) == false);

    flashrt::rect bound;
    plain->get_bound(&bound);
    EXPECT_EQ(bound.m_x_min, 4000.0f);
    EXPECT_EQ(bound.m_x_max, 4200.0f);
    character* empty = movie->add_empty_movieclip("e", 16390);
    empty->get_bound(&bound);
    // Without children the bound is inside out, its minimum above its maximum, so callers must not
    // take max - min as a width. The old 4000 and 4200 are gone, which shows that a reused
    // rectangle is reset.
    EXPECT_EQ(bound.m_x_min, FLT_MAX);
    EXPECT_EQ(bound.m_x_max, -FLT_MAX);
}

TEST_F(SpriteChildrenTest, NestedBlendModesDrawWithTheOuterOne)
{
    sprite_instance* movie = start(
        [](SwfWriter& w)
        {
            testsupport::writeDefineSprite(w, 6, 1,
                                           []
                                           {
                                               SwfWriter inner;
                                               testsupport::SwfPlaceRecord r;
                                               // Tag 70 is PlaceObject3, the placement tag that can
                                               // carry a blend mode.
                                               r.tagType = 70;
                                               r.depth = 1;
                                               r.hasCharacter = true;
                                               r.characterId = 1;
                                               r.hasBlendMode = true;
                                               r.blendMode = 3; // multiply
                                               testsupport::writePlaceObject2(inner, r);
                                               testsupport::writeShowFrame(inner);
                                               testsupport::writeEnd(inner);
                                               return inner.bytes();
                                           }());
            testsupport::SwfPlaceRecord outer;
            outer.tagType = 70;
            outer.depth = 1;
            outer.hasCharacter = true;
            outer.characterId = 6;
            outer.hasBlendMode = true;
            outer.blendMode = 8; // add
            testsupport::writePlaceObject2(w, outer);
        });
    // Calls recorded while the movie was loaded and advanced are dropped, so that only the drawing
    // is compared.
    m_handler.handler.calls.clear();
    movie->display();
    // The inner mode 3 never reaches the renderer: mode 8 is set once for the outer clip, the
    // bitmap is drawn under it, and 0 restores the normal mode.
    EXPECT_EQ(m_handler.handler.calls,
              (std::vector<std::string>{"set_blend_mode 8", "draw_bitmap", "set_blend_mode 0"}));
    // Each mode pushed while drawing must be popped again, or it would carry over into the next
    // frame.
    EXPECT_EQ(get_player()->get_blend_mode_stack().size(), 0);
}

TEST_F(SpriteChildrenTest, ReplacingAClip)
{
    sprite_instance* movie = start([](SwfWriter& w) { place(w, 5, 4, "target", 200, 0); });
    sprite_instance* target =
        static_cast<sprite_instance*>(movie->get_display_list().get_character_at_depth(4));
    ASSERT_NE(target, nullptr);
    // The replacement takes over the clip's depth, matrix and name, so scripts and later
    // placements find it where the clip was.
    character* image = target->replace_me(m_def->get_character_def(1));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(movie->get_display_list().get_character_at_depth(4), image);
    EXPECT_EQ(image->get_matrix().m_[0][2], 200.0f);
    EXPECT_EQ(image->get_name(), rt_string("target"));
    EXPECT_EQ(movie->replace_me(m_def->get_character_def(1)), nullptr);
    EXPECT_TRUE(logged("character can't replace _root\n"));
    // The cast picks the overload taking a movie definition. Sprite 5 is not a whole movie, so the
    // call is refused with a message of its own, although the receiver is the root.
    EXPECT_EQ(movie->replace_me(static_cast<flashrt::movie_definition*>(
                  static_cast<flashrt::movie_definition_sub*>(m_def->get_character_def(5)))),
              nullptr);
    EXPECT_TRUE(logged("replace_me: not a movie definition; nothing replaced\n"));
}

TEST_F(SpriteChildrenTest, OnlyUnheldClipsArePooledAndWeakPointersToThemDie)
{
    sprite_instance* movie = start(
        [](SwfWriter& w)
        {
            place(w, 5, 1, "free");
            place(w, 5, 2, "held");
        });
    // A weak pointer watches the first clip without holding it, while the smart pointer below
    // holds the second. That difference decides which of them may be pooled.
    flashrt::weak_ptr<character> free_weak = movie->get_display_list().get_character_at_depth(1);
    smart_ptr<character> held = movie->get_display_list().get_character_at_depth(2);
    // The bare address is kept to recognise the clip when it is used again; between removal and
    // reuse it is only compared, not followed.
    character* free_clip = free_weak.get_ptr();
    ASSERT_NE(free_clip, nullptr);
    free_clip->set_member(rt_stringi("x"), as_value(1.0));
    movie->remove_display_object(1, 5);
    movie->remove_display_object(2, 5);
    // Only the clip nobody holds goes into the pool. The other must not be reused while a pointer
    // still leads to it.
    EXPECT_EQ(get_player()->get_sprite_pool_size(), 1);
    EXPECT_TRUE(get_player()->has_unused_instances());
    // The memory lives on in the pool, yet the weak pointer reads null, so old references cannot
    // end up at the clip's next use.
    EXPECT_EQ(free_weak.get_ptr(), nullptr);
    EXPECT_EQ(held->get_depth(), 0);

    // The pooled clip comes back, made new, for the next instance.
    character* again = movie->attach_movie(rt_string("sym"), rt_string("again"), 16384);
    EXPECT_EQ(again, free_clip);
    EXPECT_EQ(get_player()->get_sprite_pool_size(), 0);
    // The variable set before removal is gone; without this reset, a new clip would inherit the
    // state of an old one.
    EXPECT_FALSE(script_test::member(again, "x").is_number());
    EXPECT_EQ(again->get_name(), rt_string("again"));
}

} // namespace

namespace
{

TEST_F(SpriteChildrenTest, KeyPressHandlersJoinTheRootsListenersWhilePlaced)
{
    sprite_instance* movie = start(
        [](SwfWriter& w)
        {
            // Flag 0x20000 together with a key code makes this a key-press handler, the kind that
            // is listed at the root.
            testsupport::SwfClipActionRecord key;
            key.flags = 0x20000;
            key.keyCode = 65;
            key.actions = note_actions("key");
            place(w, 5, 6, "keys", 0, 0, false, testsupport::makeClipActions(10, {key}));
            testsupport::writeSetBackgroundColor(w, 10, 20, 30);
        });
    // Placing the clip was enough to register it, and removing it takes it off the list, so no key
    // event goes to a clip that has left.
    EXPECT_EQ(m_root->get_keypress_listeners().size(), 1);
    movie->remove_display_object(6, 5);
    EXPECT_EQ(m_root->get_keypress_listeners().size(), 0);
    // The background colour keeps the alpha the root has.
    EXPECT_EQ(m_root->get_background_color(), flashrt::rgba(10, 20, 30, 255));
    m_root->set_background_color(flashrt::rgba(0, 0, 0, 128));
    // Runs the colour tag a second time by hand. It is the last entry of frame 0 because it is
    // written last; a tag added after it would be picked instead.
    m_def->get_playlist(0)[m_def->get_playlist(0).size() - 1]->execute(movie);
    EXPECT_EQ(m_root->get_background_color(), flashrt::rgba(10, 20, 30, 128));
}

} // namespace

namespace
{

/// The chain of clips placed at depth 1, one inside the other, below `movie`.
int depth_one_chain(sprite_instance* movie)
{
    // The movie itself is not counted, so an empty depth 1 gives 0.
    int n = 0;
    character* ch = movie->get_display_list().get_character_at_depth(1);
    // The kind is checked before the cast, so the walk ends at a button as well as at an empty
    // depth.
    while (ch != nullptr && ch->get_kind() == character::KIND_SPRITE)
    {
        ++n;
        ch = static_cast<sprite_instance*>(ch)->get_display_list().get_character_at_depth(1);
    }
    return n;
}

class NestingTest : public movie_test::movie_fixture
{
};

// Sprites and buttons that contain themselves, directly or through others, would create children
// without end; every other placement is made.
TEST_F(NestingTest, CharactersContainingThemselvesAreNotCreated)
{
    // One row of the table: `placed` is the character put on the root, `line` the message expected
    // `times` times, and `chain` the number of nested clips that must still exist.
    struct nesting_case
    {
        const char* name;
        std::function<void(SwfWriter&)> define;
        std::uint16_t placed;
        const char* line;
        int times;
        int chain;
    };
    // The ids go to depths 1, 2 and so on in the order given, so the first one is what
    // depth_one_chain follows.
    const auto sprite_placing = [](SwfWriter& w, std::uint16_t id, std::vector<std::uint16_t> ids)
    {
        SwfWriter tags;
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            place(tags, ids[i], static_cast<std::uint16_t>(i + 1));
        }
        testsupport::writeShowFrame(tags);
        testsupport::writeEnd(tags);
        testsupport::writeDefineSprite(w, id, 1, tags.bytes());
    };
    // A button with a single record, which is enough to close a circle through it.
    const auto button_of = [](SwfWriter& w, std::uint16_t id, std::uint16_t record)
    {
        testsupport::SwfButtonRecord r;
        r.characterId = record;
        testsupport::writeDefineButton2(w, id, false, {r}, {});
    };
    const std::vector<nesting_case> cases = {
        {"sprite placing itself", [&](SwfWriter& w) { sprite_placing(w, 5, {5}); }, 5,
         "character 5 contains itself; not created\n", 1, 1},
        {"two sprites placing each other twice",
         [&](SwfWriter& w)
         {
             // Placing 5 creates two clips of 6, and each of those tries to place 5 twice: 2 * 2 =
             // 4 refusals. The chain that remains is 5, then 6, so 2.
             sprite_placing(w, 5, {6, 6});
             sprite_placing(w, 6, {5, 5});
         },
         5, "character 5 contains itself; not created\n", 4, 2},
        {"button showing itself", [&](SwfWriter& w) { button_of(w, 9, 9); }, 9,
         "character 9 contains itself; not created\n", 1, 0},
        {"button showing a sprite placing the button",
         [&](SwfWriter& w)
         {
             sprite_placing(w, 5, {9});
             button_of(w, 9, 5);
         },
         9, "character 9 contains itself; not created\n", 1, 0},
        {"sprites nested 20000 deep",
         [&](SwfWriter& w)
         {
             // Each sprite places the next id, which is defined after it. Clips 1 to 255 are
             // created and 256 is refused; since nothing below it is tried, the message appears
             // once and not thousands of times.
             for (std::uint16_t id = 1; id <= 20000; ++id)
             {
                 sprite_placing(w, id, {static_cast<std::uint16_t>(id + 1)});
             }
         },
         1, "character 256 is nested deeper than 256 characters; not created\n", 1, 255},
    };
    for (const nesting_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The captured log is shared by all rows, so it is emptied to count only this row's
        // messages.
        script_test::log_capture::lines().clear();
        SwfWriter w;
        c.define(w);
        place(w, c.placed, 1);
        testsupport::writeShowFrame(w);
        smart_ptr<movie_def_impl> def = load(w);
        smart_ptr<root> r = def->create_instance();
        sprite_instance* movie = static_cast<sprite_instance*>(r->get_root_movie());
        movie->advance(1.0f);
        // The outermost character must be created even when it contains itself. The chain cannot
        // show this for buttons, because it is 0 for them either way.
        ASSERT_NE(movie->get_display_list().get_character_at_depth(1), nullptr);
        EXPECT_EQ(count_logged(c.line), c.times);
        EXPECT_EQ(depth_one_chain(movie), c.chain);
    }
}

// A circle that spans frames is no endless creation: a new clip starts on its empty frame 0, so it
// places nothing until it is advanced itself.
TEST_F(NestingTest, ASpritePlacingItselfInALaterFrameGrowsALevelAFrame)
{
    // Sprite 5: frame 0 empty, frame 1 places sprite 5 at depth 1.
    SwfWriter tags;
    testsupport::writeShowFrame(tags);
    place(tags, 5, 1);
    testsupport::writeShowFrame(tags);
    testsupport::writeEnd(tags);
    SwfWriter w;
    testsupport::writeDefineSprite(w, 5, 2, tags.bytes());
    place(w, 5, 1);
    testsupport::writeShowFrame(w);
    smart_ptr<movie_def_impl> def = load(w);
    smart_ptr<root> r = def->create_instance();
    sprite_instance* movie = static_cast<sprite_instance*>(r->get_root_movie());
    movie->advance(1.0f);
    // After one advance the placed clip stands on frame 0, so it has no child yet.
    EXPECT_EQ(depth_one_chain(movie), 1);
    // The placed clip reaches frame 1 and places a clip of its own kind, which is made.
    movie->advance(1.0f);
    EXPECT_EQ(depth_one_chain(movie), 2);
    // The refusal of the test above must not occur here, although the inner clip has the same id
    // as the clip around it.
    EXPECT_EQ(count_logged("character 5 contains itself; not created\n"), 0);
}

} // namespace
