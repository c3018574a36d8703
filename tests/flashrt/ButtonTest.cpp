/*
 * Checks how button tags are read and how a placed button reacts to events, draws, reports bounds
 * and takes hits. Each test writes a small movie in memory, loads it through start() and works on
 * the button found at depth 1; definition() gives the parsed data behind it. The actions put into
 * the tags add a word to notes(), which shows what ran and in which order. Drawing is observed
 * through the bitmaps recorded by the test's render handler. Coordinates are in twips, 20 to a
 * pixel, so a 10 pixel bitmap is 200 units wide.
 */
#include "MovieTestSupport.h"

#include "flashrt/button.h"

#include <gtest/gtest.h>

#include <functional>

#include <cfloat>
#include <string>
#include <vector>

using flashrt::button_character_definition;
using flashrt::button_character_instance;
using flashrt::character;
using flashrt::event_id;
using flashrt::movie_def_impl;
using flashrt::root;
using flashrt::smart_ptr;
using flashrt::sprite_instance;
using movie_test::note_actions;
using movie_test::notes;
using testsupport::SwfButtonCondAction;
using testsupport::SwfButtonRecord;
using testsupport::SwfWriter;

namespace
{

// The flags say in which states the record is shown and whether it belongs to the hit area; one
// record may set several. tx moves it right in twips, so 400 is 20 pixels.
SwfButtonRecord record(bool up, bool over, bool down, bool hit, std::uint16_t id = 1, int tx = 0)
{
    SwfButtonRecord r;
    r.up = up;
    r.over = over;
    r.down = down;
    r.hitTest = hit;
    r.characterId = id;
    r.matrix.translateX = tx;
    return r;
}

// start() must run before anything else here is used. The fixture holds the definition and the
// root by smart pointers, while m_movie and the returned button are plain pointers into that root.
// A second start() replaces them all, so a button from an earlier call must not be used after it.
class ButtonTest : public movie_test::movie_fixture
{
protected:
    /// Bitmaps 1 (10 × 10 px) and 2, the button tags of `write` (id 9), the button placed at depth 1.
    button_character_instance* start(const std::function<void(SwfWriter&)>& write)
    {
        // Order matters: the bitmaps come before the button that refers to them, the button before
        // its placement, and the placement before the end of the frame.
        SwfWriter w;
        movie_test::write_bitmap(w, 1, 10, 10);
        movie_test::write_bitmap(w, 2, 10, 10);
        write(w);
        movie_test::place(w, 9, 1, "button");
        testsupport::writeShowFrame(w);
        m_def = load(w);
        m_root = m_def->create_instance();
        m_movie = static_cast<sprite_instance*>(m_root->get_root_movie());
        // An empty depth or a character of another kind gives null instead of a bad cast, and for
        // this reason the tests assert on the result first.
        character* ch = m_movie->get_display_list().get_character_at_depth(1);
        return ch != nullptr && ch->get_kind() == character::KIND_BUTTON
                   ? static_cast<button_character_instance*>(ch)
                   : nullptr;
    }
    // The cast is unchecked, so call this only after start() has returned a button, which shows
    // that id 9 is one.
    button_character_definition* definition() const
    {
        return static_cast<button_character_definition*>(m_def->get_character_def(9));
    }

    smart_ptr<movie_def_impl> m_def;
    smart_ptr<root> m_root;
    sprite_instance* m_movie = nullptr;
};

// A broken offset or size must cost only the actions it makes unreachable: the button still loads
// with its record, and the actions read before the break are kept.
TEST_F(ButtonTest, DefineButton2ActionLists)
{
    struct Case
    {
        const char* name;
        std::vector<SwfButtonCondAction> actions;
        // Written in place of the tag's action offset; the rows that test something else pass -1.
        int offset_override;
        std::vector<int> conditions;
        // The log line expected exactly once, or null for rows whose log is not checked.
        const char* message;
    };
    // Offsets and sizes count from the start of their own two-byte field. Offset 1 therefore
    // points into the offset itself, and size 2 points at the condition word that follows the
    // size, which is already read. A bad offset leaves no actions, whereas a bad size still keeps
    // the action that carries it, so 0x08 survives and 0x01 is lost. Zero is a regular end in both
    // places and needs no message.
    const std::vector<Case> cases = {
        {"offset 0", {{0x08, note_actions("a")}}, 0, {}, nullptr},
        {"two actions", {{0x08, note_actions("a")}, {0x01, note_actions("b")}}, -1, {0x08, 0x01}, nullptr},
        {"last size 0 ends the list",
         {{0x08, note_actions("a"), 0}, {0x01, note_actions("b")}},
         -1,
         {0x08},
         nullptr},
        {"offset backwards",
         {{0x08, note_actions("a")}},
         1,
         {},
         "button_character_definition: action offset 1 does not lead forward into the tag; no actions\n"},
        {"offset past the tag",
         {{0x08, note_actions("a")}},
         5000,
         {},
         "button_character_definition: action offset 5000 does not lead forward into the tag; no actions\n"},
        {"size past the tag",
         {{0x08, note_actions("a"), 4000}, {0x01, note_actions("b")}},
         -1,
         {0x08},
         "button_character_definition: action size 4000 does not lead forward into the tag; the actions end "
         "here\n"},
        {"size backwards",
         {{0x08, note_actions("a"), 2}, {0x01, note_actions("b")}},
         -1,
         {0x08},
         "button_character_definition: action size 2 does not lead forward into the tag; the actions end "
         "here\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a message from an earlier row would add to the count of this one.
        script_test::log_capture::lines().clear();
        button_character_instance* b = start(
            [&](SwfWriter& w)
            {
                testsupport::writeDefineButton2(w, 9, true, {record(true, false, false, true)}, c.actions,
                                                c.offset_override);
            });
        ASSERT_NE(b, nullptr);
        button_character_definition* def = definition();
        EXPECT_TRUE(def->m_menu);
        EXPECT_EQ(def->m_button_records.size(), 1);
        std::vector<int> conditions;
        for (int i = 0; i < def->m_button_actions.size(); ++i)
        {
            conditions.push_back(def->m_button_actions[i]->m_conditions);
        }
        // Comparing whole lists checks the order of the actions as well as their number.
        EXPECT_EQ(conditions, c.conditions);
        if (c.message != nullptr)
        {
            EXPECT_EQ(count_logged(c.message), 1);
        }
    }
}

// One button takes all the events in turn, so the state each row expects can depend on the rows
// before it.
TEST_F(ButtonTest, EventsSelectStatesAndActions)
{
    button_character_instance* b = start(
        [](SwfWriter& w)
        {
            // The low nine bits of a condition word are mouse transitions and the seven above them
            // a key code, hence the shift: 65 << 9 is 0x8200, which has no mouse bit set.
            testsupport::writeDefineButton2(w, 9, false, {record(true, false, false, true)},
                                            {{0x04, note_actions("press")},
                                             {0x08, note_actions("release")},
                                             {0x10, note_actions("drag out")},
                                             {65 << 9, note_actions("key A")},
                                             {16 << 9, note_actions("page up")},
                                             {7 << 9, note_actions("none")}});
        });
    ASSERT_NE(b, nullptr);
    struct Case
    {
        event_id ev;
        int state;
        std::vector<std::string> notes;
        bool result;
    };
    // The result is true just where an action ran: rolling out changes the state to UP but returns
    // false, as no action asks for it. Key events and LOAD leave the DOWN state set by DRAG_OVER
    // alone. Stored key code 65 answers key event 65 and stored code 16 answers key event 34,
    // while code 7 answers nothing, even for key event 7.
    const std::vector<Case> cases = {
        {event_id(event_id::PRESS), button_character_instance::DOWN, {"press"}, true},
        {event_id(event_id::RELEASE), button_character_instance::OVER, {"release"}, true},
        {event_id(event_id::DRAG_OUT), button_character_instance::OVER, {"drag out"}, true},
        {event_id(event_id::ROLL_OUT), button_character_instance::UP, {}, false},
        {event_id(event_id::DRAG_OVER), button_character_instance::DOWN, {}, false},
        {event_id(event_id::KEY_PRESS, 65), button_character_instance::DOWN, {"key A"}, true},
        {event_id(event_id::KEY_PRESS, 34), button_character_instance::DOWN, {"page up"}, true},
        {event_id(event_id::KEY_PRESS, 7), button_character_instance::DOWN, {}, false},
        {event_id(event_id::LOAD), button_character_instance::DOWN, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ev.get_function_name().c_str());
        notes().clear();
        EXPECT_EQ(b->on_event(c.ev), c.result);
        EXPECT_EQ(b->get_state(), c.state);
        EXPECT_EQ(notes(), c.notes);
    }
    EXPECT_TRUE(b->has_keypress_event());
    EXPECT_TRUE(b->can_handle_mouse_event());
}

// The older tag carries a single action list without conditions. It is stored as one action with
// condition 8, the release bit, so press and roll over find nothing to run.
TEST_F(ButtonTest, DefineButtonAnswersOnlyRelease)
{
    button_character_instance* b = start(
        [](SwfWriter& w) {
            testsupport::writeDefineButton(w, 9, {record(true, true, true, true)}, note_actions("released"));
        });
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(definition()->m_button_actions.size(), 1);
    EXPECT_EQ(definition()->m_button_actions[0]->m_conditions, 8);
    EXPECT_FALSE(b->on_event(event_id(event_id::PRESS)));
    EXPECT_FALSE(b->on_event(event_id(event_id::ROLL_OVER)));
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(b->on_event(event_id(event_id::RELEASE)));
    EXPECT_EQ(notes(), (std::vector<std::string>{"released"}));
    // The condition of 8 has no key bits, unlike the key actions in the test above.
    EXPECT_FALSE(b->has_keypress_event());
}

TEST_F(ButtonTest, StatesShowTheirRecordsAndHitRecordsAlwaysHit)
{
    button_character_instance* b = start(
        [](SwfWriter& w)
        {
            // Each record has its own place, so a position tells which one was used: up at 0, over
            // at 400, hit at 1000. The last one names character 77, which the movie does not
            // define.
            testsupport::writeDefineButton2(
                w, 9, false,
                {record(true, false, false, false, 1), record(false, true, false, false, 2, 400),
                 record(false, false, false, true, 1, 1000), record(true, false, false, false, 77)},
                {});
        });
    ASSERT_NE(b, nullptr);
    // The record whose character is not in the dictionary gets none.
    EXPECT_EQ(b->get_record_character(3), nullptr);
    b->on_event(event_id(event_id::ROLL_OVER));
    EXPECT_EQ(b->get_state(), button_character_instance::OVER);
    m_handler.handler.bitmaps.clear();
    b->display();
    // Just one bitmap at 400 means that the over record was drawn and that the up and hit records
    // were not.
    ASSERT_EQ(m_handler.handler.bitmaps.size(), 1u);
    EXPECT_EQ(m_handler.handler.bitmaps[0].m.m_[0][2], 400.0f);

    // Only the hit record counts, though no state shows it.
    EXPECT_EQ(b->get_topmost_mouse_entity(1100.0f, 100.0f), b);
    // The hit record covers 1000 to 1200 across and 0 to 200 down, so this point is its middle.
    // The point (100, 100) below lies where the up record would be and hits nothing.
    EXPECT_TRUE(b->hit_test(1100.0f, 100.0f));
    EXPECT_EQ(b->get_topmost_mouse_entity(100.0f, 100.0f), nullptr);
    EXPECT_EQ(m_movie->get_topmost_mouse_entity(1100.0f, 100.0f), b);

    flashrt::rect bound;
    // Bounds follow the shown state, not the hit area: the over record spans 400 to 600, and
    // counting the hit record would stretch the right edge to 1200.
    b->get_bound(&bound);
    EXPECT_EQ(bound.m_x_min, 400.0f);
    EXPECT_EQ(bound.m_x_max, 600.0f);
}

TEST_F(ButtonTest, RecordsAreDrawnWhereTheirButtonAndItsParentMoved)
{
    button_character_instance* b =
        start([](SwfWriter& w)
              { testsupport::writeDefineButton2(w, 9, false, {record(true, false, false, false, 1)}, {}); });
    ASSERT_NE(b, nullptr);
    // Returns the x translation of the one bitmap drawn, or -1 if there was none or more than one,
    // a value that no check below expects. Drawing starts at the movie rather than the button, so
    // that the parent's matrix takes part.
    const auto drawn_x = [&]
    {
        m_handler.handler.bitmaps.clear();
        m_movie->display();
        return m_handler.handler.bitmaps.size() == 1u ? m_handler.handler.bitmaps[0].m.m_[0][2] : -1.0f;
    };
    EXPECT_EQ(drawn_x(), 0.0f);
    flashrt::matrix moved;
    moved.m_[0][2] = 2000.0f;
    b->set_matrix(moved);
    EXPECT_EQ(drawn_x(), 2000.0f);
    flashrt::matrix parent;
    parent.m_[0][2] = 400.0f;
    m_movie->set_matrix(parent);
    // The two moves add up: 400 from the parent and 2000 from the button.
    EXPECT_EQ(drawn_x(), 2400.0f);
}

// Having no records and having none for the current state are different cases: the first leaves
// the caller's rectangle untouched, the second overwrites it with an empty one.
TEST_F(ButtonTest, BoundsWithoutRecordsOrActiveRecords)
{
    button_character_instance* empty =
        start([](SwfWriter& w) { testsupport::writeDefineButton2(w, 9, false, {}, {}); });
    ASSERT_NE(empty, nullptr);
    flashrt::rect bound(1.0f, 2.0f, 3.0f, 4.0f);
    empty->get_bound(&bound);
    EXPECT_EQ(bound.m_x_min, 1.0f);
    EXPECT_EQ(bound.m_y_max, 4.0f);

    // Its record is shown only when down, and the new button is up. The same rectangle is passed
    // again, so its old values must be replaced. The minimum ends above the maximum, which marks
    // it as empty and lets any later rectangle that is merged in set the edges.
    button_character_instance* hidden =
        start([](SwfWriter& w)
              { testsupport::writeDefineButton2(w, 9, false, {record(false, false, true, true)}, {}); });
    ASSERT_NE(hidden, nullptr);
    hidden->get_bound(&bound);
    EXPECT_EQ(bound.m_x_min, FLT_MAX);
    EXPECT_EQ(bound.m_x_max, -FLT_MAX);
}

TEST_F(ButtonTest, ButtonSoundsAreReadWithoutSamples)
{
    button_character_instance* b = start(
        [](SwfWriter& w)
        {
            testsupport::writeDefineButton2(w, 9, false, {record(true, false, false, true)}, {});
            // One entry for each of the four mouse transitions; 0 means no sound. No sound 12 or
            // 13 is defined in this movie, so the ids are kept while the sample stays null.
            const std::uint16_t sounds[4] = {0, 12, 0, 13};
            testsupport::writeDefineButtonSound(w, 9, sounds);
            // Id 1 is a bitmap, not a button. Loading has to get past this tag and leave the
            // sounds of button 9 as they were.
            testsupport::writeDefineButtonSound(w, 1, sounds);
        });
    ASSERT_NE(b, nullptr);
    button_character_definition* def = definition();
    ASSERT_NE(def->m_sound, nullptr);
    EXPECT_EQ(def->m_sound->m_button_sounds[1].m_sound_id, 12);
    EXPECT_EQ(def->m_sound->m_button_sounds[3].m_sound_id, 13);
    EXPECT_EQ(def->m_sound->m_button_sounds[1].m_sam, nullptr);
}

TEST_F(ButtonTest, ARemovedButtonsWeakLinksReadDeadAtOnce)
{
    button_character_instance* b =
        start([](SwfWriter& w)
              { testsupport::writeDefineButton2(w, 9, false, {record(true, false, false, true)}, {}); });
    ASSERT_NE(b, nullptr);
    flashrt::weak_ptr<character> link = b;
    // The player's heap still holds the button after its list lets it go; only the weak proxy's
    // detachment makes the link read null before a collection frees it.
    ASSERT_TRUE(b->is_in_heap());
    // From here on the test reads only the link and no longer follows b, since nothing in the test
    // itself keeps the button alive.
    m_movie->remove_display_object(1, -1);
    EXPECT_EQ(m_movie->get_display_list().get_character_at_depth(1), nullptr);
    EXPECT_EQ(link.get_ptr(), nullptr);
}

} // namespace
