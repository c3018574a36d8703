/*
 * Checks how a clip instance runs its timeline: playing, looping, gotos, frame scripts, clip
 * events, members and the variables a host reads. The tests build small movies from tags, start
 * them and advance the clip by hand, one call at a time. Scripts inside the movies append short
 * texts to a shared notes list, so a test sees which actions ran and in what order; it clears that
 * list between phases. Display lists are compared as text through snapshot(), and errors through
 * the captured log. Gotos and added scripts only queue actions, so many tests check the notes both
 * before and after the next advance.
 */
#include "MovieTestSupport.h"

#include "flashrt/sprite_definition.h"
#include "tests/support/swf/HandMadeSwf.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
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
using testsupport::SwfClipActionRecord;
using testsupport::SwfWriter;

namespace
{

// Event bits for the flags of a clip action record. ON_CONSTRUCT is 0x40000, which does not fit in
// 16 bits, so the flags have to stay 32 bits wide.
const std::uint32_t ON_LOAD = 1u << 0;
const std::uint32_t ON_ENTER_FRAME = 1u << 1;
const std::uint32_t ON_CONSTRUCT = 1u << 18;

// Makes one record per pair, in the order given. Each handler notes its own text, so the notes
// list shows which events fired and when.
std::vector<std::uint8_t> clip_events(const std::vector<std::pair<std::uint32_t, std::string>>& events)
{
    std::vector<SwfClipActionRecord> records;
    for (const auto& e : events)
    {
        SwfClipActionRecord r;
        r.flags = e.first;
        r.actions = note_actions(e.second);
        records.push_back(r);
    }
    return testsupport::makeClipActions(10, records);
}

/// The children of a clip as "id@depth(tx,ty)".
std::string snapshot(sprite_instance* clip)
{
    std::ostringstream out;
    flashrt::display_list& list = clip->get_display_list();
    for (int i = 0; i < list.size(); ++i)
    {
        character* ch = list.get_character(i);
        // Column 2 of the matrix is the translation: character 2 placed at depth 2 with 100, 20
        // prints as "2@2(100,20) ". The trailing space belongs to the expected texts, and a clip
        // without children gives an empty string.
        out << ch->get_id() << "@" << ch->get_depth() << "(" << ch->get_matrix().m_[0][2] << ","
            << ch->get_matrix().m_[1][2] << ") ";
    }
    return out.str();
}

class SpriteInstanceTest : public movie_test::movie_fixture
{
protected:
    /// A root of `def` with its first frame built.
    sprite_instance* start(movie_def_impl* def)
    {
        m_root = def->create_instance();
        return static_cast<sprite_instance*>(m_root->get_root_movie());
    }
    // Advances the clip directly rather than through its root. The first advance after start()
    // stays on frame 0 and runs its actions; while the clip plays, each later one goes a frame
    // further, so step(movie, a + 1) ends on frame a.
    static void step(character* clip, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            clip->advance(1.0f / 30.0f);
        }
    }
    // Null when the depth is empty. The cast is unchecked, so this is for depths known to hold a
    // clip; tests that look for bitmaps ask the display list itself.
    static sprite_instance* child(sprite_instance* clip, int depth)
    {
        return static_cast<sprite_instance*>(clip->get_display_list().get_character_at_depth(depth));
    }

    // Keeps the running movie alive. The clip pointers handed out by start() and child() are raw,
    // and another start() replaces this root, so pointers from the earlier one must not be used
    // afterwards.
    smart_ptr<root> m_root;
};

// The root places sprite 6, which places sprite 5. Handlers and the inner frame script note their
// names, so the lists below are the exact order across the two levels.
TEST_F(SpriteInstanceTest, ParentsLoadBeforeChildrenAndEnterFrameStartsOnTheSecondAdvance)
{
    SwfWriter inner;
    testsupport::writeDoAction(inner, note_actions("inner frame"));
    testsupport::writeShowFrame(inner);
    SwfWriter outer;
    place(outer, 5, 1, "inner", 0, 0, false,
          clip_events(
              {{ON_LOAD, "inner load"}, {ON_ENTER_FRAME, "inner enter"}, {ON_CONSTRUCT, "inner construct"}}));
    testsupport::writeShowFrame(outer);
    SwfWriter w;
    testsupport::writeDefineSprite(w, 5, 1,
                                   [&]
                                   {
                                       // End goes on a copy, which is turned into the bytes of the
                                       // sprite's tag.
                                       SwfWriter t = inner;
                                       testsupport::writeEnd(t);
                                       return t.bytes();
                                   }());
    testsupport::writeDefineSprite(w, 6, 1,
                                   [&]
                                   {
                                       SwfWriter t = outer;
                                       testsupport::writeEnd(t);
                                       return t.bytes();
                                   }());
    place(w, 6, 1, "outer", 0, 0, false, clip_events({{ON_LOAD, "outer load"}}));
    testsupport::writeShowFrame(w);
    smart_ptr<movie_def_impl> def = load(w);
    sprite_instance* movie = start(def.get_ptr());
    // Placing runs the child's first frame; "onConstruct" follows it.
    EXPECT_EQ(notes(), (std::vector<std::string>{"inner construct"}));
    notes().clear();
    // The first advance fires load from the outside in and then runs the inner frame's actions. No
    // enter-frame event is due yet.
    step(movie, 1);
    EXPECT_EQ(notes(), (std::vector<std::string>{"outer load", "inner load", "inner frame"}));
    notes().clear();
    // Two advances give two enter-frame events. The inner clip has a single frame, and its frame
    // actions do not run again.
    step(movie, 2);
    EXPECT_EQ(notes(), (std::vector<std::string>{"inner enter", "inner enter"}));
}

TEST_F(SpriteInstanceTest, LoopingKeepsTheChildrenFrameZeroPlaces)
{
    SwfWriter nested;
    // Five frames, more than the root's three, so the nested clip does not wrap when the root does
    // and its frame number shows whether it was reset.
    for (int i = 0; i < 5; ++i)
    {
        testsupport::writeShowFrame(nested);
    }
    testsupport::writeEnd(nested);
    SwfWriter w;
    movie_test::write_bitmap(w, 1);
    testsupport::writeDefineSprite(w, 5, 5, nested.bytes());
    place(w, 5, 3, "a");
    testsupport::writeShowFrame(w);
    place(w, 1, 4);
    testsupport::writeShowFrame(w);
    testsupport::writeShowFrame(w);
    // The last argument is the movie's frame count and matches the three ShowFrame tags above.
    smart_ptr<movie_def_impl> def = load(w, false, 3);
    sprite_instance* movie = start(def.get_ptr());
    sprite_instance* a = child(movie, 3);
    ASSERT_NE(a, nullptr);
    step(movie, 3);
    EXPECT_EQ(movie->get_current_frame(), 2);
    ASSERT_NE(movie->get_display_list().get_character_at_depth(4), nullptr);
    // The fourth advance wraps from frame 2 to frame 0. Depth 3, placed by frame 0, keeps the very
    // same instance, while depth 4, placed by frame 1, is removed. The nested clip has then had
    // four advances, hence its frame 3.
    step(movie, 1);
    EXPECT_EQ(movie->get_current_frame(), 0);
    EXPECT_EQ(child(movie, 3), a);
    EXPECT_EQ(movie->get_display_list().get_character_at_depth(4), nullptr);
    // The nested clip kept playing: its frame was not reset by the loop.
    EXPECT_EQ(a->get_current_frame(), 3);
}

TEST_F(SpriteInstanceTest, LoopingCountsDepth65535OfTagsThatPlaceNothing)
{
    using hand_swf::bytes;
    using hand_swf::join;
    using hand_swf::tag;
    // Sprite 1: one empty frame. Frame 1 of the root places it at depths 65535 and 5 (PlaceObject2,
    // flags 0x02: a character). Frame 0 holds either a DoAction (an empty action list), a tag that
    // places nothing and so gives depth 65535, or no tag at all.
    const bytes sprite = tag(hand_swf::DEFINE_SPRITE, {0x01, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00});
    // After the flags come the depth and the character id, both 16-bit with the low byte first:
    // 0xFF 0xFF is depth 65535, 0x05 0x00 is depth 5, and both place id 1.
    const bytes frame1 =
        join({tag(hand_swf::PLACE_OBJECT_2, {0x02, 0xFF, 0xFF, 0x01, 0x00}),
              tag(hand_swf::PLACE_OBJECT_2, {0x02, 0x05, 0x00, 0x01, 0x00}), tag(hand_swf::SHOW_FRAME, {})});
    struct Case
    {
        const char* name;
        bytes frame0;
        // Whether the character at depth 65535 outlives the loop: yes if frame 0 has a tag that
        // answers this depth, although that tag places nothing.
        bool keeps_65535;
    };
    const Case cases[] = {
        {"actions only", tag(hand_swf::DO_ACTION, {0x00}), true},
        {"no tags", {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Frame 1 brings its own ShowFrame, so both cases have two frames, the count handed to
        // hand_swf::movie below.
        const bytes tags = join({sprite, c.frame0, tag(hand_swf::SHOW_FRAME, {}), frame1});
        smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
        def->read(testsupport::makeOwnedMemoryFile(hand_swf::movie(tags, 2)));
        sprite_instance* movie = start(def.get_ptr());
        step(movie, 2);
        ASSERT_EQ(movie->get_current_frame(), 1);
        // Held so that the check after the loop can tell the surviving instance from a newly
        // placed one.
        character* top = movie->get_display_list().get_character_at_depth(65535);
        ASSERT_NE(top, nullptr);
        ASSERT_NE(movie->get_display_list().get_character_at_depth(5), nullptr);
        step(movie, 1);
        EXPECT_EQ(movie->get_current_frame(), 0);
        // Depth 5 is the control: no tag of frame 0 answers it, so it goes in both cases.
        EXPECT_EQ(movie->get_display_list().get_character_at_depth(5), nullptr);
        EXPECT_EQ(movie->get_display_list().get_character_at_depth(65535), c.keeps_65535 ? top : nullptr);
    }
}

/// Six frames that place, move, replace and remove characters at five depths. A timeline goes
/// back over a remove or a replace by placing the depth again as its last place tag did, so no
/// depth here moves between its place and a later remove or replace.
SwfWriter six_frames()
{
    SwfWriter w;
    movie_test::write_bitmap(w, 1);
    movie_test::write_bitmap(w, 2, 2, 2);
    place(w, 1, 1);
    place(w, 2, 2, "", 100, 20);
    testsupport::writeShowFrame(w);
    // Character 0 with the move flag set shifts what is already at depth 2; the id stays 2. Going
    // back to frame 0 has to return it to (100,20).
    place(w, 0, 2, "", 300, 0, true);
    place(w, 1, 3, "", 60, 60);
    testsupport::writeShowFrame(w);
    // Depth 3 lives in frame 1 alone, so a goto from here or later back to frame 1 has to place it
    // again at (60,60).
    testsupport::writeRemoveObject(w, 28, 3);
    testsupport::writeShowFrame(w);
    // Move together with a character replaces what is at the depth: id 1 becomes id 2 at depth 1.
    // The record sets no position and the snapshot stays at (0,0). Going back over this frame has
    // to bring id 1 back.
    testsupport::SwfPlaceRecord r;
    r.depth = 1;
    r.move = true;
    r.hasCharacter = true;
    r.characterId = 2;
    testsupport::writePlaceObject2(w, r);
    testsupport::writeShowFrame(w);
    place(w, 1, 4, "", 500, 0);
    // This move comes after the replace at depth 1, which keeps to the rule above. Going back to
    // frame 3 has to undo it to (0,0).
    place(w, 0, 1, "", 200, 0, true);
    testsupport::writeShowFrame(w);
    place(w, 0, 4, "", 500, 80, true);
    place(w, 2, 5, "", 10, 10);
    testsupport::writeShowFrame(w);
    return w;
}

// Plays the movie once to record the display list of each frame, then checks that a goto from any
// frame to any other gives the same list.
TEST_F(SpriteInstanceTest, GotoEitherWayGivesTheListOfPlayingThere)
{
    smart_ptr<movie_def_impl> def = load(six_frames(), false, 6);
    std::vector<std::string> played;
    {
        sprite_instance* movie = start(def.get_ptr());
        // Taken outside the loop because the first advance stays on frame 0.
        step(movie, 1);
        played.push_back(snapshot(movie));
        for (int f = 1; f < 6; ++f)
        {
            step(movie, 1);
            ASSERT_EQ(movie->get_current_frame(), f);
            played.push_back(snapshot(movie));
        }
    }
    EXPECT_EQ(played[0], "1@1(0,0) 2@2(100,20) ");
    EXPECT_EQ(played[1], "1@1(0,0) 2@2(300,0) 1@3(60,60) ");
    EXPECT_EQ(played[2], "1@1(0,0) 2@2(300,0) ");
    EXPECT_EQ(played[3], "2@1(0,0) 2@2(300,0) ");
    EXPECT_EQ(played[4], "2@1(200,0) 2@2(300,0) 1@4(500,0) ");
    EXPECT_EQ(played[5], "2@1(200,0) 2@2(300,0) 1@4(500,80) 2@5(10,10) ");
    // All 36 ordered pairs, each on a new root, so no run inherits the display list of the one
    // before.
    for (int a = 0; a < 6; ++a)
    {
        for (int b = 0; b < 6; ++b)
        {
            SCOPED_TRACE(std::to_string(a) + " -> " + std::to_string(b));
            sprite_instance* movie = start(def.get_ptr());
            step(movie, a + 1);
            ASSERT_EQ(movie->get_current_frame(), a);
            // A goto to the frame the clip is on answers false and leaves the list alone, yet the
            // clip must be stopped afterwards as in the other pairs.
            EXPECT_EQ(movie->goto_frame(b), a != b);
            EXPECT_EQ(movie->get_play_state(), character::STOP);
            EXPECT_EQ(snapshot(movie), played[b]);
        }
    }
}

TEST_F(SpriteInstanceTest, GotoRunsTheTargetFramesActionsAtTheNextAdvance)
{
    SwfWriter w;
    for (int f = 0; f < 4; ++f)
    {
        testsupport::writeDoAction(w, note_actions("f" + std::to_string(f)));
        testsupport::writeShowFrame(w);
    }
    smart_ptr<movie_def_impl> def = load(w, false, 4);
    sprite_instance* movie = start(def.get_ptr());
    step(movie, 1);
    EXPECT_EQ(notes(), (std::vector<std::string>{"f0"}));

    struct Case
    {
        std::vector<int> gotos;
        std::vector<std::string> expected;
        bool result;
    };
    // The cases share one clip, so their order matters. The second leaves it on frame 1, which is
    // what makes {1} the current frame in the third. The two refused gotos leave it there, and the
    // last case starts from frame 1 as well.
    const std::vector<Case> cases = {
        {{3}, {"f3"}, true},    // forward: frames 1 and 2 state only
        {{1}, {"f1"}, true},    // backward
        {{1}, {}, false},       // the current frame
        {{4}, {}, false},       // the frame count
        {{-1}, {}, false},      // negative
        {{3, 2}, {"f2"}, true}, // the second goto replaces the queue
    };
    for (const Case& c : cases)
    {
        notes().clear();
        bool result = false;
        for (int g : c.gotos)
        {
            result = movie->goto_frame(g);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(movie->get_play_state(), character::STOP);
        // The goto has changed the frame but run nothing; the target's actions wait for the
        // advance below. After a refused goto that advance adds no note, since the clip is stopped
        // and nothing is queued.
        EXPECT_TRUE(notes().empty());
        step(movie, 1);
        EXPECT_EQ(notes(), c.expected);
    }
    notes().clear();
    // A frame given as text counts from 1, so "1" is index 0, whereas the integer overload takes
    // the index itself.
    EXPECT_TRUE(movie->goto_frame(rt_string("1")));
    EXPECT_EQ(movie->get_current_frame(), 0);
    // Runs the frame's actions at once, with no advance. A number counts from 1, so 3.0 runs frame
    // 2.
    movie->call_frame_actions(as_value(3.0));
    EXPECT_EQ(notes(), (std::vector<std::string>{"f2"}));
    notes().clear();
    // The text "3" is taken as the index and runs frame 3, unlike the number 3.0 above.
    movie->call_frame_actions(as_value("3"));
    EXPECT_EQ(notes(), (std::vector<std::string>{"f3"}));
    movie->call_frame_actions(as_value(9.0));
    EXPECT_TRUE(logged("error: call_frame('9') -- unknown frame\n"));
}

TEST_F(SpriteInstanceTest, ScriptFrameNumbersOutsideIntAreFramesOutsideTheTimeline)
{
    SwfWriter w;
    for (int f = 0; f < 3; ++f)
    {
        testsupport::writeDoAction(w, note_actions("f" + std::to_string(f)));
        testsupport::writeShowFrame(w);
    }
    smart_ptr<movie_def_impl> def = load(w, false, 3);
    sprite_instance* movie = start(def.get_ptr());
    step(movie, 1);
    // Frame 1 is neither the first nor the last of the three, so a bad number clamped to either
    // end would change the current frame. The advance that follows uses up the queued actions
    // before the notes are cleared.
    ASSERT_TRUE(movie->goto_frame(1));
    step(movie, 1);
    notes().clear();
    const double inf = std::numeric_limits<double>::infinity();
    // Texts read as numbers by the goto: each stops the clip where it is and answers false.
    for (const char* text : {"nan", "inf", "-inf", "1e20", "-1e20", "2147483649", "-2147483648"})
    {
        SCOPED_TRACE(text);
        // Set anew for each text, so that the STOP checked below comes from this goto and not from
        // the previous one.
        movie->set_play_state(character::PLAY);
        // Texts count from 1, so "2147483649" means index 2147483648, one above the largest int,
        // and "-2147483648" means an index one below the smallest. Converting such values from
        // double to int is undefined in C++, so the range has to be tested first.
        EXPECT_FALSE(movie->goto_frame(rt_string(text)));
        EXPECT_EQ(movie->get_play_state(), character::STOP);
        EXPECT_EQ(movie->get_current_frame(), 1);
    }
    // Frame calls with such numbers (and such texts, which name no label) are unknown frames.
    struct Case
    {
        as_value spec;
        const char* message;
    };
    // The number -2147483648.0 fits an int, but the index one below it does not. Numbers appear in
    // the message as script prints them (1e+20), texts as they were given (-1e20).
    const Case cases[] = {
        {as_value(std::numeric_limits<double>::quiet_NaN()), "error: call_frame('NaN') -- unknown frame\n"},
        {as_value(inf), "error: call_frame('inf') -- unknown frame\n"},
        {as_value(-inf), "error: call_frame('-inf') -- unknown frame\n"},
        {as_value(1e20), "error: call_frame('1e+20') -- unknown frame\n"},
        {as_value(-2147483648.0), "error: call_frame('-2147483648') -- unknown frame\n"},
        {as_value("nan"), "error: call_frame('nan') -- unknown frame\n"},
        {as_value("-1e20"), "error: call_frame('-1e20') -- unknown frame\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        script_test::log_capture::lines().clear();
        movie->call_frame_actions(c.spec);
        EXPECT_TRUE(logged(c.message));
    }
    // Not one of the refused calls ran a frame's actions.
    EXPECT_TRUE(notes().empty());
}

TEST_F(SpriteInstanceTest, GotoLoopsStopAfterTwelvePasses)
{
    SwfWriter w;
    testsupport::ActionAssembler a0;
    // Opcode 0x06 is play. A goto stops the clip, so without it the clip would not step on once
    // the loop has been cut off. Frames 0 and 1 send the clip to each other without end.
    movie_test::note_call(a0, "f0").gotoFrame(1).op(0x06).end();
    testsupport::ActionAssembler a1;
    movie_test::note_call(a1, "f1").gotoFrame(0).op(0x06).end();
    testsupport::writeDoAction(w, a0.bytes());
    testsupport::writeShowFrame(w);
    testsupport::writeDoAction(w, a1.bytes());
    testsupport::writeShowFrame(w);
    smart_ptr<movie_def_impl> def = load(w, false, 2);
    sprite_instance* movie = start(def.get_ptr());
    // Frame 0 runs and queues frame 1. The queue waits for the next advance, so there is one note
    // and no loop message yet.
    step(movie, 1);
    EXPECT_EQ(notes(), (std::vector<std::string>{"f0"}));
    EXPECT_EQ(count_logged("stop recursive loop gotoAndPlay/gotoAndStop (more than 10)"), 0);
    notes().clear();
    // Twelve passes of goto-queued actions, then the frame the clip steps to runs its own.
    step(movie, 1);
    // 12 passes plus the frame stepped to make 13 notes. The test below leaves out play, so its
    // clip stays stopped and stops at 12.
    EXPECT_EQ(notes().size(), 13u);
    EXPECT_EQ(count_logged("stop recursive loop gotoAndPlay/gotoAndStop (more than 10)"), 1);
}

TEST_F(SpriteInstanceTest, TwelvePassesLogTheMessageEvenWhenTheLastQueuesNothing)
{
    // Frame 0 counts its runs in `n` and goes to frame 1 while n < 12; frame 1 goes back to frame 0.
    SwfWriter w;
    // The name n is pushed twice: the read (0x1C) takes one copy, and the other waits below the
    // sum as the target of the assignment (0x1D).
    testsupport::ActionAssembler a0;
    // n = n + 1; note("f0"); if (n < 12) gotoAndStop(2)
    a0.push({PushItem::str("n"), PushItem::str("n")}).op(0x1C).push({PushItem::i32(1)}).op(0x47).op(0x1D);
    movie_test::note_call(a0, "f0");
    // 0x48 tests n < 12 and 0x12 negates the answer, so the branch jumps over the goto as soon as
    // n has reached 12.
    a0.push({PushItem::str("n")}).op(0x1C).push({PushItem::i32(12)}).op(0x48).op(0x12).branchIfTrue("done");
    a0.gotoFrame(1).label("done").end();
    testsupport::ActionAssembler a1;
    movie_test::note_call(a1, "f1").gotoFrame(0).end();
    testsupport::writeDoAction(w, a0.bytes());
    testsupport::writeShowFrame(w);
    testsupport::writeDoAction(w, a1.bytes());
    testsupport::writeShowFrame(w);
    smart_ptr<movie_def_impl> def = load(w, false, 2);
    sprite_instance* movie = start(def.get_ptr());
    // Set before the first advance, so that frame 0's n + 1 starts from a number.
    movie->set_member(rt_stringi("n"), as_value(0.0));
    // The first advance runs frame 0 (n = 1), which queues frame 1 for the next advance.
    step(movie, 1);
    EXPECT_EQ(notes(), (std::vector<std::string>{"f0"}));
    notes().clear();
    // From n = 6 the passes are f1, f0 (n 7), f1, f0 (n 8), ..., f1, f0 (n 12): the twelfth pass
    // queues nothing, and the loop still ends with the message. The clip is stopped, so the
    // advance steps no frame after it.
    movie->set_member(rt_stringi("n"), as_value(6.0));
    step(movie, 1);
    EXPECT_EQ(notes().size(), 12u);
    EXPECT_EQ(notes().back(), "f0");
    EXPECT_EQ(count_logged("stop recursive loop gotoAndPlay/gotoAndStop (more than 10)"), 1);
}

namespace
{
/// Frame script that sends its clip to its second frame (which has a frame script of its own).
void goto_second_frame(const flashrt::fn_call& fn)
{
    movie_test::notes().push_back("goto");
    // The test puts a script on frame 1, so this goto makes a second frame script pending while
    // the first is still running.
    static_cast<sprite_instance*>(fn.m_this_ptr)->goto_frame(1);
}
/// Frame script that adds `note` as the script of its clip's current frame.
void add_script_here(const flashrt::fn_call& fn)
{
    movie_test::notes().push_back("add");
    sprite_instance* clip = static_cast<sprite_instance*>(fn.m_this_ptr);
    // A plain function has no access to the fixture's members, so it fetches the note function by
    // name from the player's global object.
    as_value note;
    clip->get_player()->get_global()->get_member(rt_stringi("note"), &note);
    clip->add_script(clip->get_current_frame(), note.to_function());
}
} // namespace

TEST_F(SpriteInstanceTest, AFrameScriptMadePendingByTheRunningOneIsDropped)
{
    SwfWriter w;
    testsupport::writeShowFrame(w);
    testsupport::writeShowFrame(w);
    smart_ptr<movie_def_impl> def = load(w, false, 2);
    for (flashrt::as_c_function_ptr script : {&goto_second_frame, &add_script_here})
    {
        notes().clear();
        smart_ptr<root> r = def->create_instance();
        sprite_instance* movie = static_cast<sprite_instance*>(r->get_root_movie());
        step(movie, 1);
        smart_ptr<flashrt::as_c_function> first = make_native(script);
        // The note function would leave "<call>" in the notes if it ever ran, through either
        // route.
        movie->add_script(1, m_note.get_ptr());
        movie->add_script(0, first.get_ptr());
        movie->do_actions();
        // The script the call made pending is cleared with the one that ran.
        movie->do_actions();
        // One entry after two do_actions() calls: the running script's own note, and no "<call>"
        // from the one it made pending.
        EXPECT_EQ(notes(), std::vector<std::string>{script == &goto_second_frame ? "goto" : "add"});
    }
}

TEST_F(SpriteInstanceTest, WhatCodeSetsOnAClipDuringItsOwnAdvanceKeepsItAdvancing)
{
    // A one-frame clip whose own frame action stores an enter-frame handler: the handler fires
    // from the next advance on.
    {
        SwfWriter inner;
        testsupport::ActionAssembler a;
        // Stores the function found under note as onEnterFrame: 0x1C reads the variable and 0x1D
        // assigns it, all within the clip's own first advance.
        a.push({PushItem::str("onEnterFrame"), PushItem::str("note")}).op(0x1C).op(0x1D).end();
        testsupport::writeDoAction(inner, a.bytes());
        testsupport::writeShowFrame(inner);
        testsupport::writeEnd(inner);
        SwfWriter w;
        testsupport::writeDefineSprite(w, 5, 1, inner.bytes());
        place(w, 5, 1, "kid");
        testsupport::writeShowFrame(w);
        smart_ptr<movie_def_impl> def = load(w);
        sprite_instance* movie = start(def.get_ptr());
        // The first advance runs the frame action that stores the handler; the second and third
        // fire it, hence two calls.
        step(movie, 3);
        EXPECT_EQ(notes(), (std::vector<std::string>{"<call>", "<call>"}));
        EXPECT_TRUE(child(movie, 1)->get_needs_advance());
    }
    // A parent stopped by its onLoad, whose one-frame child runs `stop(); _parent.play();`: the
    // parent plays on to its second frame.
    {
        notes().clear();
        SwfWriter kid;
        testsupport::ActionAssembler k;
        // The target is switched to the parent for play (0x06) alone; the empty target then
        // switches back to the clip itself.
        k.op(0x07).setTarget("_parent").op(0x06).setTarget("").end();
        testsupport::writeDoAction(kid, k.bytes());
        testsupport::writeShowFrame(kid);
        testsupport::writeEnd(kid);
        SwfWriter parent;
        place(parent, 5, 1, "kid");
        testsupport::writeShowFrame(parent);
        testsupport::writeDoAction(parent, note_actions("parent frame 1"));
        testsupport::writeShowFrame(parent);
        testsupport::writeEnd(parent);
        SwfWriter w;
        testsupport::writeDefineSprite(w, 5, 1, kid.bytes());
        testsupport::writeDefineSprite(w, 6, 2, parent.bytes());
        testsupport::SwfClipActionRecord stop;
        stop.flags = ON_LOAD;
        testsupport::ActionAssembler s;
        s.op(0x07).end();
        stop.actions = s.bytes();
        place(w, 6, 1, "p", 0, 0, false, testsupport::makeClipActions(10, {stop}));
        testsupport::writeShowFrame(w);
        smart_ptr<movie_def_impl> def = load(w);
        sprite_instance* movie = start(def.get_ptr());
        // In this one advance the parent's load handler stops it and the child's frame action then
        // sets it playing. A parent that had settled on resting before its child ran would stay on
        // frame 0.
        step(movie, 1);
        sprite_instance* p = child(movie, 1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->get_play_state(), character::PLAY);
        EXPECT_TRUE(p->get_needs_advance());
        step(movie, 1);
        EXPECT_EQ(p->get_current_frame(), 1);
        EXPECT_EQ(notes(), (std::vector<std::string>{"parent frame 1"}));
    }
}

// The check goes by name lookup, so a child clip that merely has the instance name onKeyPress
// counts as much as a stored function. The movie qualifies through such a child, and the plain
// clip through a member.
TEST_F(SpriteInstanceTest, AKeyPressHandlerIsFoundAsTheClipLooksNamesUp)
{
    SwfWriter w;
    testsupport::writeDefineSprite(w, 5, 1, {0x40, 0, 0, 0});
    place(w, 5, 1, "plain");
    place(w, 5, 2, "onKeyPress");
    testsupport::writeShowFrame(w);
    smart_ptr<movie_def_impl> def = load(w);
    sprite_instance* movie = start(def.get_ptr());
    sprite_instance* plain = child(movie, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->has_keypress_event());
    // A child of that instance name, and a member.
    EXPECT_TRUE(movie->has_keypress_event());
    plain->set_member(rt_stringi("onKeyPress"), as_value(m_note.get_ptr()));
    EXPECT_TRUE(plain->has_keypress_event());
}

TEST_F(SpriteInstanceTest, InitActionsRunOnce)
{
    SwfWriter w;
    // The tag names sprite 5, which this movie does not define; its actions run all the same.
    testsupport::writeDoInitAction(w, 5, note_actions("init"));
    testsupport::writeShowFrame(w);
    testsupport::writeShowFrame(w);
    smart_ptr<movie_def_impl> def = load(w, false, 2);
    sprite_instance* movie = start(def.get_ptr());
    m_root->advance(1.0f, false);
    EXPECT_EQ(notes(), (std::vector<std::string>{"init"}));
    notes().clear();
    // Leaving frame 0, coming back to it and asking for its init actions directly must not run
    // them a second time.
    movie->goto_frame(1);
    movie->goto_frame(0);
    movie->do_init_actions();
    step(movie, 3);
    EXPECT_TRUE(notes().empty());
}

TEST_F(SpriteInstanceTest, MembersFlagsAndEvents)
{
    SwfWriter w;
    testsupport::writeDefineSprite(w, 5, 1, {0x40, 0, 0, 0});
    place(w, 5, 1, "bar");
    testsupport::writeShowFrame(w);
    smart_ptr<movie_def_impl> def = load(w);
    sprite_instance* movie = start(def.get_ptr());
    step(movie, 2);
    sprite_instance* bar = child(movie, 1);
    ASSERT_NE(bar, nullptr);
    // The qualified call skips any override in the clip class and stores a plain member named like
    // the child. The lookup below still finds the child, so children come before members, and
    // "BAR" shows that case is ignored.
    movie->as_object::set_member(rt_stringi("bar"), as_value(7.0));
    as_value got;
    ASSERT_TRUE(movie->get_member(rt_stringi("BAR"), &got));
    EXPECT_EQ(got.to_object(), bar);
    // Script counts frames from 1, so a clip on index 0 answers 1.
    EXPECT_EQ(script_test::text_of(script_test::member(bar, "_currentframe")), "1");
    EXPECT_EQ(script_test::text_of(script_test::member(bar, "_totalframes")), "1");
    EXPECT_EQ(script_test::text_of(script_test::member(bar, "_framesloaded")), "1");

    // A stopped one-frame clip rests until "onEnterFrame" is stored on it.
    bar->set_play_state(character::STOP);
    step(movie, 2);
    // With nothing left to do the child rests, and so does the one-frame parent above it.
    EXPECT_FALSE(bar->get_needs_advance());
    EXPECT_FALSE(movie->get_needs_advance());
    // This name must match in case: "onenterframe" does not wake the clip, "onEnterFrame" does.
    // The parent wakes too, since the child gets its advances through it.
    bar->set_member(rt_stringi("onenterframe"), as_value(m_note.get_ptr()));
    EXPECT_FALSE(bar->get_needs_advance());
    bar->set_member(rt_stringi("onEnterFrame"), as_value(m_note.get_ptr()));
    EXPECT_TRUE(bar->get_needs_advance());
    EXPECT_TRUE(movie->get_needs_advance());

    EXPECT_FALSE(bar->has_mouse_handler());
    // Without the "on" prefix the member does not count as a handler. "onPRESS" does, whatever its
    // case, and even though the value 1.0 is no function.
    bar->set_member(rt_stringi("press"), as_value(1.0));
    EXPECT_FALSE(bar->has_mouse_handler());
    bar->set_member(rt_stringi("onPRESS"), as_value(1.0));
    EXPECT_TRUE(bar->has_mouse_handler());
    EXPECT_TRUE(bar->can_handle_mouse_event());
    // Disabling the parent disables the child, which then refuses mouse events although its
    // handler is still stored.
    movie->set_member(rt_stringi("enabled"), as_value(false));
    EXPECT_FALSE(bar->is_enabled());
    EXPECT_FALSE(bar->can_handle_mouse_event());
    movie->set_member(rt_stringi("enabled"), as_value(true));

    EXPECT_FALSE(bar->on_event(flashrt::event_id(flashrt::event_id::UNLOAD)));

    movie->set_variable("v", "one");
    const char* first = movie->get_variable("v");
    movie->set_variable("v", L"two");
    // Both calls answer the same address, so the text behind first changes with the second call. A
    // host that needs a value for longer has to copy it. The value was set as wide text and is
    // read back as narrow text.
    const char* second = movie->get_variable("v");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "two");
    movie->set_variable(nullptr, "x");
    EXPECT_TRUE(logged("error: NULL path_to_var passed to set_variable()\n"));
    // The cast selects the narrow overload; a bare nullptr would fit the wide one equally well and
    // not compile.
    movie->set_variable("v", static_cast<const char*>(nullptr));
    EXPECT_TRUE(logged("error: NULL passed to set_variable('v', NULL)\n"));
}

TEST_F(SpriteInstanceTest, HostVariablesAnswerTheScriptTextOfEveryValueKind)
{
    using hand_swf::bytes;
    using hand_swf::join;
    using hand_swf::tag;
    using hand_swf::text;
    // ActionPush (0x96, 16-bit length) of a name and a value, then ActionSetVariable (0x1D).
    const auto set = [](const char* name, const bytes& value)
    {
        // The leading 0x00 marks the name as a string; each value passed in brings its own type
        // byte.
        const bytes items = join({{0x00}, text(name), value});
        // The item length goes into the low byte and the high byte is fixed at 0, so a name and
        // its value together must stay under 256 bytes.
        return join({{0x96, static_cast<std::uint8_t>(items.size()), 0x00}, items, {0x1D}});
    };
    // Root: score = 10 (int32), flag = true, name = "x", half = 0.5 (a double is stored high word
    // first, each word little-endian), none = null; "missing" is never set.
    const bytes root_actions = join({set("score", {0x07, 0x0A, 0x00, 0x00, 0x00}),
                                     set("flag", {0x05, 0x01}),
                                     set("name", join({{0x00}, text("x")})),
                                     set("half", {0x06, 0x00, 0x00, 0xE0, 0x3F, 0x00, 0x00, 0x00, 0x00}),
                                     set("none", {0x02}),
                                     {0x00}});
    // The child's own frame: score = 3, flag = false.
    const bytes kid_actions =
        join({set("score", {0x07, 0x03, 0x00, 0x00, 0x00}), set("flag", {0x05, 0x00}), {0x00}});
    const bytes kid_timeline =
        join({tag(hand_swf::DO_ACTION, kid_actions), tag(hand_swf::SHOW_FRAME, {}), {0x00, 0x00}});
    const bytes tags = join({
        // DefineSprite id 1, one frame.
        tag(hand_swf::DEFINE_SPRITE, join({{0x01, 0x00, 0x01, 0x00}, kid_timeline})),
        // PlaceObject2 with a name and a character: flags 0x22, depth 1, id 1, name "kid".
        tag(hand_swf::PLACE_OBJECT_2, join({{0x22, 0x01, 0x00, 0x01, 0x00}, text("kid")})),
        tag(hand_swf::DO_ACTION, root_actions),
        tag(hand_swf::SHOW_FRAME, {}),
    });
    smart_ptr<movie_def_impl> def = new (swf::MEMHINT_DEFAULT) movie_def_impl(get_player(), 0, 1);
    def->read(testsupport::makeOwnedMemoryFile(hand_swf::movie(tags)));
    m_root = def->create_instance();
    // One advance runs the frame actions of both the root and the child, so all variables are set
    // before the first is read.
    m_root->advance(1.0f / 30.0f, false);
    sprite_instance* kid = child(static_cast<sprite_instance*>(m_root->get_root_movie()), 1);
    ASSERT_NE(kid, nullptr);

    struct Case
    {
        const character* where;
        const char* path;
        const char* text;
    };
    // The two clips hold different values for score and flag, so a lookup that reached the wrong
    // timeline would show.
    const Case cases[] = {
        {m_root->get_root_movie(), "score", "10"},
        {m_root->get_root_movie(), "flag", "true"},
        {m_root->get_root_movie(), "name", "x"},
        {m_root->get_root_movie(), "half", "0.5"},
        {m_root->get_root_movie(), "none", "null"},
        {m_root->get_root_movie(), "missing", "undefined"},
        {kid, "score", "3"},
        {kid, "flag", "false"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(c.where->get_variable(c.path), c.text);
    }
    // The root forwards to its main timeline.
    EXPECT_STREQ(m_root->get_variable("score"), "10");
    EXPECT_STREQ(m_root->get_variable("flag"), "true");
}

TEST_F(SpriteInstanceTest, InvisibleClipsStandStill)
{
    SwfWriter w;
    testsupport::writeDoAction(w, note_actions("f0"));
    testsupport::writeShowFrame(w);
    testsupport::writeDoAction(w, note_actions("f1"));
    testsupport::writeShowFrame(w);
    smart_ptr<movie_def_impl> def = load(w, false, 2);
    sprite_instance* movie = start(def.get_ptr());
    step(movie, 1);
    movie->set_visible(false);
    notes().clear();
    // A hidden clip neither changes frame nor runs actions. Once shown it goes on with the next
    // frame and does not catch up: one advance gives f1.
    step(movie, 3);
    EXPECT_EQ(movie->get_current_frame(), 0);
    EXPECT_TRUE(notes().empty());
    movie->set_visible(true);
    step(movie, 1);
    EXPECT_EQ(notes(), (std::vector<std::string>{"f1"}));
}

TEST_F(SpriteInstanceTest, AddedScriptsRunOnceAtTheNextActions)
{
    SwfWriter w;
    testsupport::writeShowFrame(w);
    smart_ptr<movie_def_impl> def = load(w);
    sprite_instance* movie = start(def.get_ptr());
    step(movie, 1);
    notes().clear();
    // Frame 5 lies outside the one-frame timeline, so this script never runs. The one for the
    // current frame 0 runs at the first do_actions() and is used up, so the second adds nothing.
    movie->add_script(5, m_note.get_ptr());
    movie->add_script(0, m_note.get_ptr());
    movie->do_actions();
    movie->do_actions();
    EXPECT_EQ(notes(), (std::vector<std::string>{"<call>"}));
}

} // namespace
