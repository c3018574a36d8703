#pragma once

#include "MovieTestSupport.h"
#include "ScriptExpressions.h"

#include <functional>
#include <string>
#include <vector>

/// Script fixtures for the class tests, over the shared expression builders.
namespace class_script
{

using namespace script_expr;

/// Expects member `name` of `holder` to be a native function running `entry`.
inline void expect_native(flashrt::as_object* holder, const char* name, flashrt::as_c_function_ptr entry)
{
    const flashrt::as_value v = script_test::member(holder, name);
    ASSERT_TRUE(v.to_object() != nullptr && v.to_object()->is(flashrt::AS_C_FUNCTION)) << name;
    EXPECT_EQ(static_cast<flashrt::as_c_function*>(v.to_object())->m_func, entry) << name;
}

/// A writer movie whose first frame runs one script, traced through the log callback.
class script_fixture : public movie_test::movie_fixture
{
protected:
    /// Builds the movie of `tags` followed by a frame running `script`, lets `prepare` change the
    /// loaded definition, then plays the frame. The answer is every log line of the frame.
    std::vector<std::string> play(const ActionAssembler& script, const testsupport::SwfWriter& tags = {},
                                  const std::function<void(flashrt::movie_def_impl*)>& prepare = {})
    {
        ActionAssembler closed = script;
        closed.end();
        testsupport::SwfWriter w = tags;
        testsupport::writeDoAction(w, closed.bytes());
        testsupport::writeShowFrame(w);
        m_def = load(w);
        if (prepare)
        {
            prepare(m_def.get_ptr());
        }
        m_root = m_def->create_instance();
        script_test::log_capture::lines().clear();
        m_root->get_root_movie()->advance(1.0f);
        return script_test::log_capture::lines();
    }

    /// A variable the script left on the main timeline.
    flashrt::as_value variable(const char* name) const
    {
        return script_test::member(m_root->get_root_movie(), name);
    }

    flashrt::smart_ptr<flashrt::movie_def_impl> m_def;
    flashrt::smart_ptr<flashrt::root> m_root;
};

/// Each text with the newline that trace ends its line with.
inline std::vector<std::string> lines(std::initializer_list<const char*> texts)
{
    std::vector<std::string> out;
    for (const char* t : texts)
    {
        out.push_back(std::string(t) + "\n");
    }
    return out;
}

} // namespace class_script
