/*
 * Runs assembled bytecode against a small clip tree, m_root with m_child under it, and checks what
 * the instructions ask of the clips. The clips record the requests they get, such as frames,
 * labels, drags and removals, and the tests compare those lists with the expected order. Other
 * output is caught by the script log or by a registered fscommand handler. Several tests also
 * expect an empty stack, since an instruction must take its operands even when it ignores them.
 */
#include "ActionTestSupport.h"

#include <string>
#include <vector>

using action_test::ActionAssembler;
using action_test::PushItem;
using flashrt::as_value;
using flashrt::character;
using flashrt::rt_stringi;

namespace
{

class ActionClipTest : public action_test::action_fixture
{
protected:
    // The handler is registered outside the fixture object, so it is removed here, which happens
    // even if an ASSERT ends a test early.
    ~ActionClipTest() override { flashrt::register_fscommand_callback(nullptr); }

    struct fscommand
    {
        flashrt::character* target;
        std::string command;
        std::string arguments;
    };
    static std::vector<fscommand>& commands()
    {
        // The handler is a plain function pointer with no room for a test object, so its records
        // go into a static list. The list outlives each test and has to be cleared before use.
        static std::vector<fscommand> s_commands;
        return s_commands;
    }
    static void record(flashrt::character* target, const char* command, const char* arguments)
    {
        commands().push_back({target, command, arguments});
    }
};

PushItem s(const std::string& text)
{
    return PushItem::str(text);
}

PushItem n(double value)
{
    return PushItem::f64(value);
}

TEST_F(ActionClipTest, TimelineInstructionsActOnTheTarget)
{
    // The absolute goto replaces this 4 with 2; one step forward and two back then ask for 3, 2
    // and 1.
    m_child->current = 4;
    run(ActionAssembler()
            .setTarget("child")
            .gotoFrame(2)
            .op(0x04)
            .op(0x05)
            .op(0x05)
            .op(0x06)
            .op(0x07)
            .gotoLabel("intro")
            .push({n(3)})
            .record(0x9E, {})
            .push({s("label")})
            .record(0x9E, {}));
    EXPECT_EQ(m_child->frames, (std::vector<int>{2, 3, 2, 1}));
    EXPECT_EQ(m_child->states, (std::vector<character::play_state>{character::PLAY, character::STOP}));
    EXPECT_EQ(m_child->labels, std::vector<std::string>{"intro"});
    EXPECT_EQ(m_child->called, (std::vector<std::string>{"3", "label"}));
    EXPECT_TRUE(m_root->frames.empty());
    EXPECT_EQ(m_env.stack_size(), 0);
}

TEST_F(ActionClipTest, GotoFrameExpressionTakesLabelsNumbersAndTheFlagByte)
{
    struct goto_case
    {
        const char* what;
        PushItem frame;
        std::uint8_t flags;
        std::vector<int> frames;
        std::vector<std::string> labels;
        std::vector<character::play_state> states;
    };
    // Flags 1 and 2 both start the clip and 0 stops it. The fraction of 3.9 is cut off, giving
    // frame 3, and the string 5 is tried as a label before it is used as a frame number.
    const std::vector<goto_case> cases = {
        {"a number with flag 2 plays", n(3), 2, {3}, {}, {character::PLAY}},
        {"a number with flag 0 stops", n(3.9), 0, {3}, {}, {character::STOP}},
        {"a known label", s("intro"), 1, {}, {"intro"}, {character::PLAY}},
        {"an unknown numeric label goes to that index", s("5"), 0, {5}, {"5"}, {character::STOP}},
        {"an unknown label does nothing", s("nowhere"), 1, {}, {"nowhere"}, {}},
        {"NaN does nothing", n(std::numeric_limits<double>::quiet_NaN()), 1, {}, {}, {}},
        {"undefined does nothing", PushItem::undef(), 1, {}, {}, {}},
        {"a boolean does nothing", PushItem::boolean(true), 1, {}, {}, {}},
    };
    for (const goto_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_root->frames.clear();
        m_root->labels.clear();
        m_root->states.clear();
        m_env.set_stack_size(0);
        run(ActionAssembler().push({c.frame}).gotoFrameExp(c.flags));
        EXPECT_EQ(m_root->frames, c.frames);
        EXPECT_EQ(m_root->labels, c.labels);
        EXPECT_EQ(m_root->states, c.states);
        EXPECT_EQ(m_env.stack_size(), 0);
    }
}

TEST_F(ActionClipTest, FsCommandUrlsReachTheHandlerWithTheirCaseIntact)
{
    commands().clear();
    // Without a handler, fscommands are dropped.
    run(ActionAssembler().getUrl("FSCommand:quit", "1"));
    EXPECT_TRUE(commands().empty());

    flashrt::register_fscommand_callback(&ActionClipTest::record);
    // Although child is the current target, the handler is given m_root. The text after the colon
    // is the command, and the number 2, popped as the second operand, reaches the handler as the
    // string 2.
    run(ActionAssembler()
            .setTarget("child")
            .getUrl("FSCommand:quit", "1")
            .push({s("FSCommand:play"), n(2)})
            .getUrl2(0x40));
    ASSERT_EQ(commands().size(), 2u);
    EXPECT_EQ(commands()[0].target, m_root.get_ptr());
    EXPECT_EQ(commands()[0].command, "quit");
    EXPECT_EQ(commands()[0].arguments, "1");
    EXPECT_EQ(commands()[1].command, "play");
    EXPECT_EQ(commands()[1].arguments, "2");

    // Any other URL, a lower-case "fscommand:" included, is a load request on the target.
    script_test::log_capture::lines().clear();
    // The run above leaves child as the target; with m_root back in force, the name child is
    // looked up from there again.
    m_env.set_target(m_root.get_ptr());
    get_player()->set_workdir("movies/");
    run(ActionAssembler().getUrl("fscommand:quit", "child").push({s("x.swf"), s("child")}).getUrl2(0));
    EXPECT_EQ(commands().size(), 2u);
    // No texture source answers the image quietly; the movie needs a file opener.
    EXPECT_EQ(log(), (std::vector<std::string>{"error: no file opener function; can't create movie.\tSee "
                                               "flashrt::register_file_opener_callback\n"}));
    // An empty URL unloads the target clip.
    run(ActionAssembler().getUrl("", "child"));
    EXPECT_EQ(m_root->removed, std::vector<character*>{m_child.get_ptr()});
}

TEST_F(ActionClipTest, PropertiesAreReadAndWrittenByNumber)
{
    // Opcode 0x23 takes target, number and value and leaves nothing; 0x22 takes target and number
    // and leaves a result. That puts three values on the stack: 50 from number 2, and undefined
    // both for the missing clip and for number 22.
    run(ActionAssembler()
            .push({s("child"), n(13), s("renamed?")})
            .op(0x23)
            .push({s("child"), n(2), n(50)})
            .op(0x23)
            .push({s("child"), n(2)})
            .op(0x22)
            .push({s("child"), n(19), s("odd")})
            .op(0x23)
            .push({s("missing"), n(0)})
            .op(0x22)
            .push({s("child"), n(22)})
            .op(0x22)
            .push({s("child"), n(-1), n(1)})
            .op(0x23));
    EXPECT_EQ(stack_texts(), (std::vector<std::string>{"50", "undefined", "undefined"}));
    EXPECT_EQ(script_test::text_of(script_test::member(m_child.get_ptr(), "_xscale")), "50");
    EXPECT_EQ(script_test::text_of(script_test::member(m_child.get_ptr(), "@@ mystery")), "odd");
    EXPECT_EQ(log(), (std::vector<std::string>{"error: invalid property query, property number 22\n",
                                               "error: invalid set_property, property number -1\n"}));
}

TEST_F(ActionClipTest, DragCloneRemoveAndTrace)
{
    // The operands lie in reverse: target on top, two flags under it, then the four bounds. The
    // second record pushes no bounds because its flags are false, and the empty stack below shows
    // that none were taken.
    run(ActionAssembler()
            .push({n(1), n(2), n(3), n(4), PushItem::boolean(true), PushItem::boolean(true), s("child")})
            .op(0x27)
            .push({PushItem::boolean(false), PushItem::boolean(false), s("ghost")})
            .op(0x27)
            .op(0x28));
    ASSERT_EQ(m_root->drags.size(), 1u);
    const character::drag_state& drag = m_root->drags[0];
    EXPECT_EQ(m_root->dragged, std::vector<character*>{m_child.get_ptr()});
    EXPECT_TRUE(drag.m_lock_center);
    EXPECT_TRUE(drag.m_bound);
    EXPECT_EQ(drag.m_bound_x0, 1.0f);
    EXPECT_EQ(drag.m_bound_y0, 2.0f);
    EXPECT_EQ(drag.m_bound_x1, 3.0f);
    EXPECT_EQ(drag.m_bound_y1, 4.0f);
    EXPECT_EQ(m_root->drag_stops, 1);
    EXPECT_EQ(log(), std::vector<std::string>{"error: start_drag of invalid target 'ghost'.\n"});
    EXPECT_EQ(m_env.stack_size(), 0);

    // Clones: by object or by the variable of that name; the depth is an integer.
    m_root->set_member(rt_stringi("other"), as_value(m_child.get_ptr()));
    // The first clone takes the object itself, the second the string other, found as a variable on
    // m_root. Depth 7.5 becomes 7 and the number 2 becomes the name 2; for nobody, the three
    // operands are dropped and nothing is cloned.
    run(ActionAssembler()
            .push({s("child")})
            .op(0x1C)
            .push({s("copy"), n(7.5)})
            .op(0x24)
            .push({s("other"), n(2), n(-16384)})
            .op(0x24)
            .push({s("nobody"), s("x"), n(1)})
            .op(0x24)
            .push({s("child")})
            .op(0x25)
            .push({s("root_has_no_parent")})
            .op(0x25));
    EXPECT_EQ(m_child->clones, (std::vector<std::pair<std::string, int>>{{"copy", 7}, {"2", -16384}}));
    EXPECT_EQ(m_root->removed, std::vector<character*>{m_child.get_ptr()});
    EXPECT_EQ(m_env.stack_size(), 0);

    script_test::log_capture::lines().clear();
    // Trace pops from the top, so 1.25 comes out before t.
    run(ActionAssembler().push({s("t"), n(1.25)}).op(0x26).op(0x26).push({PushItem::undef()}).op(0x26));
    EXPECT_EQ(log(), (std::vector<std::string>{"1.25\n", "t\n", "undefined\n"}));
}

} // namespace
