/*
 * Drives a display_list directly and checks its order, lookups, events and drawing. Small probe
 * characters stand in for real content: events and advances go to a log that the fixture owns,
 * reached through s_events, while draws go to the recording render handler, where they interleave
 * with the mask calls. Tests fill the list through add, act on it, and compare order(), draws() or
 * the log. The last test uses a real sprite instance instead, to check removal from within an
 * unload handler.
 */
#include "MovieTestSupport.h"

#include "flashrt/display_list.h"
#include "flashrt/sprite_definition.h"
#include "flashrt/sprite_instance.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

using flashrt::character;
using flashrt::display_list;
using flashrt::smart_ptr;

namespace
{

// Set by the fixture's constructor and null again after its destructor. Probes use it unchecked,
// so it must point to a log whenever one gets an event or advances.
std::vector<std::string>* s_events = nullptr;

/// A display object that records its events, draws and advances.
class probe : public character
{
public:
    probe(flashrt::player* owner, const char* tag, int id = 1)
        : character(owner, nullptr, id, KIND_BUTTON), m_tag(tag)
    {
    }
    bool on_event(const flashrt::event_id& id) override
    {
        s_events->push_back(m_tag + " " + id.get_function_name().c_str());
        return true;
    }
    // Records in the handler's own call list so that a draw keeps its place among the mask and
    // blend calls. The cast requires that an installed handler is the recording one.
    void display() override
    {
        if (flashrt::s_render_handler != nullptr)
        {
            static_cast<render_test::recording_render_handler*>(flashrt::s_render_handler)
                ->calls.push_back("draw " + m_tag);
        }
    }
    // Logs before the callback runs, so that events the callback causes come after this probe's
    // own entry.
    void advance(float) override
    {
        s_events->push_back(m_tag + " advance");
        if (m_on_advance)
        {
            m_on_advance();
        }
    }
    bool get_accept_anim_moves() const override { return m_accept_moves; }

    std::string m_tag;
    bool m_accept_moves = true;
    std::function<void()> m_on_advance;
};

class DisplayListTest : public movie_test::movie_fixture
{
protected:
    DisplayListTest() { s_events = &m_events; }
    // The list is emptied while s_events is still set, because removed probes report their unload
    // events to it. Left to the member destructors, those events would meet a null pointer.
    ~DisplayListTest() override
    {
        m_list.clear();
        s_events = nullptr;
    }

    // The returned pointer is borrowed: the list keeps the probe, so it is good while the probe
    // stays listed.
    probe* add(const char* tag, int depth, bool replace = false, std::uint16_t clip_depth = 0, int id = 1)
    {
        probe* p = new (swf::MEMHINT_DEFAULT) probe(get_player(), tag, id);
        m_list.add_display_object(p, depth, replace, nullptr, nullptr, nullptr, 0.0f, clip_depth);
        return p;
    }
    // Tags from index 0 upwards, the order of drawing. The cast holds only while all children are
    // probes.
    std::vector<std::string> order()
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_list.size(); ++i)
        {
            out.push_back(static_cast<probe*>(m_list.get_character(i))->m_tag);
        }
        return out;
    }
    std::vector<std::string> draws()
    {
        m_handler.handler.calls.clear();
        m_list.display();
        return m_handler.handler.calls;
    }

    std::vector<std::string> m_events;
    display_list m_list;
};

// Without `replace`, a child added at a taken depth goes in front of the one there in list order,
// and lookup by depth finds it first. With `replace`, just that first child is swapped out, so
// "old" survives at depth 4.
TEST_F(DisplayListTest, AddingAtOccupiedDepths)
{
    add("old", 4);
    add("new", 4);
    EXPECT_EQ(order(), (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(static_cast<probe*>(m_list.get_character_at_depth(4))->m_tag, "new");
    m_events.clear();
    add("replacer", 4, true);
    EXPECT_EQ(order(), (std::vector<std::string>{"replacer", "old"}));
    EXPECT_EQ(m_events, (std::vector<std::string>{"new onKillFocus", "new onUnload"}));
    EXPECT_EQ(m_list.get_character_at_depth(5), nullptr);
    EXPECT_EQ(m_list.get_display_index(4), 0);
    EXPECT_EQ(m_list.get_display_index(3), -1);
}

// The answer is one above the top child's depth but at least 16384: depth 16000 leaves it at
// 16384, while 20000 gives 20001.
TEST_F(DisplayListTest, HighestDepth)
{
    EXPECT_EQ(m_list.get_highest_depth(), 16384);
    add("a", 3);
    add("b", 16000);
    EXPECT_EQ(m_list.get_highest_depth(), 16384);
    add("c", 20000);
    EXPECT_EQ(m_list.get_highest_depth(), 20001);
}

TEST_F(DisplayListTest, MovesAndRemovalsThatFindNothing)
{
    const flashrt::matrix moved = []
    {
        flashrt::matrix m;
        m.m_[0][2] = 40.0f;
        return m;
    }();
    m_list.move_display_object(3, nullptr, &moved, nullptr, 0.5f, 0);
    EXPECT_TRUE(logged("error: move_display_object() -- no objects on display list\n"));
    probe* p = add("p", 3);
    m_list.move_display_object(4, nullptr, &moved, nullptr, 0.5f, 0);
    EXPECT_TRUE(logged("error: move_display_object() -- no object at depth 4\n"));
    p->m_accept_moves = false;
    m_list.move_display_object(3, nullptr, &moved, nullptr, 0.5f, 0);
    EXPECT_EQ(p->get_matrix_pointer(), &flashrt::matrix::identity);
    EXPECT_EQ(p->get_ratio(), 0.0f);
    p->m_accept_moves = true;
    // The move stores the address of `moved` instead of a copy, so the matrix must outlive its use
    // by the probe. The clip depth of 9 is ignored: a move leaves the clip depth at 0.
    m_list.move_display_object(3, nullptr, &moved, nullptr, 0.5f, 9);
    EXPECT_EQ(p->get_matrix_pointer(), &moved);
    EXPECT_EQ(p->get_ratio(), 0.5f);
    EXPECT_EQ(p->get_clip_depth(), 0);

    script_test::log_capture::lines().clear();
    // An occupied depth with the wrong id is logged and left alone, whereas the empty depth 8
    // below is passed over silently.
    m_list.remove_display_object(3, 77);
    EXPECT_TRUE(logged("remove_display_object: no character at depth 3 with id 77\n"));
    EXPECT_EQ(m_list.size(), 1);
    script_test::log_capture::lines().clear();
    m_list.remove_display_object(8, 1);
    EXPECT_TRUE(script_test::log_capture::lines().empty());
    m_list.remove_display_object(3, 1);
    EXPECT_EQ(m_list.size(), 0);
}

TEST_F(DisplayListTest, NameIndexKeepsTheFirstAndForgetsOnRemoval)
{
    probe* a = add("a", 1);
    a->set_name(flashrt::rt_string("a"));
    // A child needs its name before it is indexed. "a" and "A" share one key here, and the first
    // child keeps it.
    m_list.index_name(a);
    probe* upper = add("A", 2);
    upper->set_name(flashrt::rt_string("A"));
    m_list.index_name(upper);
    EXPECT_EQ(m_list.get_character_by_name_i(flashrt::rt_stringi("A")), a);
    // Removing "A" drops the shared key although it led to "a". The lookup that ignores case then
    // finds nothing, while the exact one still finds "a" in the list.
    m_list.remove_display_object(upper);
    EXPECT_EQ(m_list.get_character_by_name_i(flashrt::rt_stringi("a")), nullptr);
    EXPECT_EQ(m_list.get_character_by_name(flashrt::rt_string("a")), a);
    EXPECT_EQ(m_list.get_character_by_name(flashrt::rt_string("A")), nullptr);
}

TEST_F(DisplayListTest, MasksAsRecordedHandlerCalls)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> children; // depth, clip depth
        std::vector<std::string> calls;
        // Depth of the child to hide; like `transparent`, it is -1 when no child is meant, which
        // matches no depth used here.
        int hidden = -1;
        int transparent = -1;
    };
    // A clip depth is inclusive: 5 with clip depth 10 masks 6 and 10, and the mask ends before 11.
    // Masks do not nest: after 7 masks up to 8, child 9 is drawn unmasked although 5 reached to
    // 10. A mask that is invisible or has zero alpha is skipped, and its range is drawn unmasked.
    const std::vector<Case> cases = {
        {"one range",
         {{5, 10}, {6, 0}, {10, 0}, {11, 0}},
         {"begin_submit_mask", "draw 5", "end_submit_mask", "draw 6", "draw 10", "disable_mask", "draw 11"}},
        {"narrowed",
         {{5, 10}, {6, 0}, {7, 8}, {9, 0}},
         {"begin_submit_mask", "draw 5", "end_submit_mask", "draw 6", "begin_submit_mask", "draw 7",
          "end_submit_mask", "disable_mask", "draw 9"}},
        {"invisible mask", {{5, 10}, {6, 0}}, {"draw 6"}, 5},
        {"transparent mask", {{5, 10}, {6, 0}}, {"draw 6"}, -1, 5},
        {"mask at the end",
         {{1, 0}, {5, 10}},
         {"draw 1", "begin_submit_mask", "draw 5", "end_submit_mask", "disable_mask"}},
    };
    flashrt::cxform clear;
    clear.m_[3][0] = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_list.clear();
        for (const auto& child : c.children)
        {
            probe* p = add(std::to_string(child.first).c_str(), child.first, false,
                           static_cast<std::uint16_t>(child.second));
            p->set_visible(child.first != c.hidden);
            if (child.first == c.transparent)
            {
                p->set_cxform(clear);
            }
        }
        EXPECT_EQ(draws(), c.calls);
    }
}

TEST_F(DisplayListTest, MaskRestoresTheBlendModeOnTopOfThePlayersStack)
{
    add("m", 1, false, 3);
    add("x", 2);
    // The mode on top of the stack is set again once the mask is submitted, before "x" is drawn.
    // The mask cases above push nothing and expect no such call.
    get_player()->get_blend_mode_stack().push_back(flashrt::blend_mode::BLEND_ADD);
    EXPECT_EQ(draws(), (std::vector<std::string>{"begin_submit_mask", "draw m", "end_submit_mask",
                                                 "set_blend_mode 7", "draw x", "disable_mask"}));
    get_player()->get_blend_mode_stack().pop_back();
}

TEST_F(DisplayListTest, AdvanceWalksASnapshot)
{
    probe* first = add("first", 1);
    probe* second = add("second", 2);
    probe* third = add("third", 3);
    third->set_needs_advance(false);
    // Changes the list in the middle of the pass: "second" is removed before its turn, and "late"
    // goes in at a lower depth than the running child. The pass has to keep "second" alive until
    // it has advanced.
    first->m_on_advance = [this, second]
    {
        m_list.remove_display_object(second);
        add("late", 0);
    };
    m_events.clear();
    EXPECT_TRUE(m_list.advance(0.1f));
    // The removed child still advances in this pass; the added one waits; the idle one is skipped.
    EXPECT_EQ(m_events, (std::vector<std::string>{"first advance", "second onKillFocus", "second onUnload",
                                                  "second advance"}));
    // The pass must leave nothing behind on the player's advance stack.
    EXPECT_EQ(get_player()->get_advance_stack().size(), 0);
}

TEST_F(DisplayListTest, ClearUnaffectedDepthsChangesAndSwaps)
{
    add("1", 1);
    probe* three = add("3", 3);
    add("5", 5);
    probe* seven = add("7", 7);
    flashrt::array<int> keep;
    keep.push_back(3);
    keep.push_back(7);
    m_list.clear_unaffected(keep);
    EXPECT_EQ(order(), (std::vector<std::string>{"3", "7"}));
    add("x", 7);
    // Now all three children sit at depth 7, with the moved one ahead of "x". Swapping depths
    // alone could not change the order, so the swap below has to exchange list positions, and "x"
    // stays in the middle.
    m_list.change_character_depth(three, 7);
    EXPECT_EQ(order(), (std::vector<std::string>{"3", "x", "7"}));
    m_list.swap_characters(three, seven);
    EXPECT_EQ(order(), (std::vector<std::string>{"7", "x", "3"}));
    flashrt::array<int> none;
    // With no depth to keep, every child goes.
    m_list.clear_unaffected(none);
    EXPECT_EQ(m_list.size(), 0);
}

} // namespace

namespace
{

/// A clip whose unload handler removes it from the list again.
class self_removing_clip : public flashrt::sprite_instance
{
public:
    self_removing_clip(flashrt::player* owner, flashrt::movie_definition_sub* def, display_list* list)
        : sprite_instance(owner, def, nullptr, nullptr, 0), m_list(list)
    {
    }
    // Runs while the list is already removing this clip, so the call below re-enters the removal.
    // The base class handler is not called.
    bool on_event(const flashrt::event_id& id) override
    {
        if (id.m_id == flashrt::event_id::UNLOAD)
        {
            m_list->remove_display_object(this);
        }
        return true;
    }
    display_list* m_list;
};

TEST_F(DisplayListTest, AChildRemovedAgainByItsUnloadHandlerIsPooledOnce)
{
    smart_ptr<flashrt::sprite_definition> def =
        new (swf::MEMHINT_DEFAULT) flashrt::sprite_definition(get_player(), nullptr);
    self_removing_clip* clip =
        new (swf::MEMHINT_DEFAULT) self_removing_clip(get_player(), def.get_ptr(), &m_list);
    m_list.add_display_object(clip, 1, false, nullptr, nullptr, nullptr, 0.0f, 0);
    add("other", 2);
    // The unload handler asks for the same removal again. A count of one shows that the clip
    // entered the pool once, and "other" must not be taken out in its place.
    m_list.remove_display_object(1, -1);
    EXPECT_EQ(order(), (std::vector<std::string>{"other"}));
    EXPECT_EQ(get_player()->get_sprite_pool_size(), 1);
}

} // namespace
