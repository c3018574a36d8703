/*
 * Runs array and string methods from the frame script of a movie that is assembled in memory,
 * loaded, instantiated and advanced by one frame. The script splits, sorts and joins a text, then
 * reads lengths and calls both constructors. Only the traced lines are compared.
 */
#include "MovieTestSupport.h"

#include "flashrt/movie_def_impl.h"
#include "tools/swf/ActionAssembler.h"

#include <string>
#include <vector>

using testsupport::ActionAssembler;
using testsupport::PushItem;
using testsupport::SwfWriter;

namespace
{

class ArrayStringMovieTest : public movie_test::movie_fixture
{
};

PushItem s(const std::string& text)
{
    return PushItem::str(text);
}

PushItem n(double value)
{
    return PushItem::f64(value);
}

// The frame script of a loaded movie reaches both classes through the global object and the
// method maps.
TEST_F(ArrayStringMovieTest, AFrameScriptSplitsSortsAndJoins)
{
    // a = "c,a,b".split(","); a.sort(); trace(a.join("-")); trace(a.length);
    // trace("ab€".length); trace(new Array(2).length); trace(String(12).charAt(1));
    ActionAssembler code;
    code.push({s("a"), s(","), n(1), s("c,a,b"), s("split")}).op(0x52).op(0x1D);
    code.push({n(0), s("a")}).op(0x1C).push({s("sort")}).op(0x52).op(0x17);
    code.push({s("-"), n(1), s("a")}).op(0x1C).push({s("join")}).op(0x52).op(0x26);
    code.push({s("a")}).op(0x1C).push({s("length")}).op(0x4E).op(0x26);
    // The length counts UTF-8 bytes: a and b take one each and the euro sign three, giving 5.
    code.push({s("ab\xE2\x82\xAC"), s("length")}).op(0x4E).op(0x26);
    code.push({n(2), n(1), s("Array")}).op(0x40).push({s("length")}).op(0x4E).op(0x26);
    // The first two numbers are the argument and count for charAt. They wait on the stack while
    // String(12) uses up the rest, and then charAt(1) of "12" is "2".
    code.push({n(1), n(1), n(12), n(1), s("String")}).op(0x3D).push({s("charAt")}).op(0x52).op(0x26);
    code.end();
    SwfWriter tags;
    testsupport::writeDoAction(tags, code.bytes());
    testsupport::writeShowFrame(tags);

    script_test::log_capture capture;
    const flashrt::smart_ptr<flashrt::movie_def_impl> def = load(tags);
    const flashrt::smart_ptr<flashrt::root> r = def->create_instance();
    ASSERT_NE(r, nullptr);
    r->advance(1.0f / 30.0f, false);
    EXPECT_EQ(script_test::log_capture::lines(),
              (std::vector<std::string>{"a-b-c\n", "3\n", "5\n", "2\n", "2\n"}));
}

} // namespace
