/*
 * Provides a clip that records timeline requests instead of carrying them out, and a fixture that
 * runs assembled bytecode against it. A test builds a program, hands it to the fixture's run
 * helper, then compares the captured log, the value stack and the clips' recorded calls. The
 * stack, the log and the recordings carry over from one run to the next, so a test with several
 * runs clears what it compares in between.
 */
#pragma once

#include "ScriptTestSupport.h"

#include "flashrt/as_array.h"
#include "tools/swf/ActionAssembler.h"

#include <string>
#include <vector>

namespace action_test
{

using testsupport::ActionAssembler;
using testsupport::PushItem;

/// A clip with a timeline: records what the interpreter asks of it.
class timeline_clip : public script_test::test_clip
{
public:
    timeline_clip(flashrt::player* owner, timeline_clip* parent, const char* name)
        : script_test::test_clip(owner, parent, name)
    {
    }

    // Answers yes for the sprite class on top of whatever the base clip already claims.
    bool is(int class_id) const override
    {
        return class_id == flashrt::AS_SPRITE || script_test::test_clip::is(class_id);
    }
    // Accepts any frame without a range check, so after goto_frame(3) the current frame reads 3.
    bool goto_frame(int frame) override
    {
        frames.push_back(frame);
        current = frame;
        return true;
    }
    int get_current_frame() const override { return current; }
    void set_play_state(play_state state) override { states.push_back(state); }
    // Every label is recorded, but only "intro" counts as found; neither outcome moves the current
    // frame.
    bool goto_labeled_frame(const flashrt::rt_stringi& label) override
    {
        labels.push_back(label.c_str());
        return label == "intro";
    }
    void call_frame_actions(const flashrt::as_value& frame) override
    {
        called.push_back(script_test::text_of(frame));
    }
    flashrt::character* clone_display_object(const flashrt::rt_string& name, int depth) override
    {
        // Only the request is noted: the null result means that no clone exists afterwards.
        clones.emplace_back(name.c_str(), depth);
        return nullptr;
    }
    void set_drag_state(const drag_state& state) override
    {
        drags.push_back(state);
        dragged.push_back(state.m_character);
    }
    void stop_drag() override { ++drag_stops; }

    int current = 0;
    std::vector<int> frames;
    std::vector<play_state> states;
    std::vector<std::string> labels;
    std::vector<std::string> called;
    std::vector<std::pair<std::string, int>> clones;
    std::vector<drag_state> drags;
    std::vector<flashrt::character*> dragged;
    int drag_stops = 0;
};

/// A player with a main clip "root" and a child clip "child", an environment targeting the main
/// clip, and a log capture.
class action_fixture : public script_test::player_test
{
protected:
    action_fixture() : m_env(get_player())
    {
        // The root clip has to exist first, because the child takes it as its parent.
        m_root = new (swf::MEMHINT_DEFAULT) timeline_clip(get_player(), nullptr, "root");
        m_child = new (swf::MEMHINT_DEFAULT) timeline_clip(get_player(), m_root.get_ptr(), "child");
        m_root_holder = new (swf::MEMHINT_DEFAULT) script_test::test_root(get_player(), 640, 480);
        m_root_holder->set_root_movie(m_root.get_ptr());
        m_env.set_target(m_root.get_ptr());
    }
    ~action_fixture() override
    {
        // The budget is static and outlives the fixture, so a test that lowered it would otherwise
        // limit the tests after it.
        flashrt::action_buffer::set_operation_budget(flashrt::action_buffer::DEFAULT_OPERATION_BUDGET);
        flashrt::clear_shared_libs();
    }

    /// A buffer holding exactly `code`.
    static flashrt::action_buffer make_buffer(const std::vector<std::uint8_t>& code)
    {
        flashrt::action_buffer buffer;
        if (!code.empty())
        {
            buffer.get_buffer().append(code.data(), static_cast<int>(code.size()));
        }
        return buffer;
    }

    /// Runs the whole program once in the fixture's environment, closing it with an end record
    /// unless `close` is false.
    void run(const ActionAssembler& program, bool close = true)
    {
        std::vector<std::uint8_t> code = program.bytes();
        if (close)
        {
            code.push_back(0);
        }
        // The buffer is kept in a member so that a test can execute it again or inspect it after
        // the run.
        m_buffer = make_buffer(code);
        m_buffer.execute(&m_env);
    }

    /// The texts of the stack, bottom first.
    std::vector<std::string> stack_texts()
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_env.stack_size(); ++i)
        {
            out.push_back(script_test::text_of(m_env.bottom(i)));
        }
        return out;
    }

    const std::vector<std::string>& log() const { return script_test::log_capture::lines(); }
    // Compares whole lines, so the text must include the trailing newline, as in "fresh\n".
    bool logged(const std::string& line) const
    {
        for (const std::string& l : log())
        {
            if (l == line)
            {
                return true;
            }
        }
        return false;
    }

    script_test::log_capture m_capture;
    flashrt::smart_ptr<timeline_clip> m_root;
    flashrt::smart_ptr<timeline_clip> m_child;
    flashrt::smart_ptr<script_test::test_root> m_root_holder;
    // Declared after the clips, so it is destroyed before the fixture's pointers release them.
    flashrt::as_environment m_env;
    flashrt::action_buffer m_buffer;
};

} // namespace action_test
