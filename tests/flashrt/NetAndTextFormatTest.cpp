/*
 * Scripts assembled in memory construct NetConnection, NetStream and TextFormat objects, and the
 * tests compare the lines those scripts trace; the global constructors, Sound among them, are
 * checked natively. A script test queues its steps in an ActionAssembler with set, trace and
 * trace_names, runs them with a single play call and gets back one flat list of lines. Position in
 * that list ties a line to its step, so adding a trace shifts the expectations after it. Once play
 * has returned, variable fetches what the script stored, for checks on the native type.
 */
#include "ClassScriptSupport.h"

#include "flashrt/as_netconnection.h"
#include "flashrt/as_netstream.h"
#include "flashrt/as_sound.h"
#include "flashrt/as_textformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using flashrt::as_value;
using testsupport::ActionAssembler;

namespace
{

using namespace class_script;

class NetAndTextFormatTest : public script_fixture
{
protected:
    // Takes the list by value, so the caller's order stays as it was. Both sides of a comparison
    // go through it where the order of a for-in is not part of what is checked.
    static std::vector<std::string> sorted(std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
};

// Each global must wrap exactly the native given here, so replacing a constructor function means
// changing this list too.
TEST_F(NetAndTextFormatTest, TheGlobalsHoldTheirConstructors)
{
    flashrt::as_object* global = get_player()->get_global();
    expect_native(global, "Sound", &flashrt::as_global_sound_ctor);
    expect_native(global, "TextFormat", &flashrt::as_global_textformat_ctor);
    expect_native(global, "NetStream", &flashrt::as_global_netstream_ctor);
    expect_native(global, "NetConnection", &flashrt::as_global_netconnection_ctor);
}

TEST_F(NetAndTextFormatTest, ConnectAcceptsOnlyOneNullArgument)
{
    ActionAssembler a;
    set(a, "nc", make("NetConnection", {str("ignored")}));
    // The one call on nc that answers true. The five after it cover a string, undefined, no
    // argument, two nulls and an object: undefined does not pass for null, and a second null
    // spoils the first.
    trace(a, call(var("nc"), "connect", {null_value()}));
    trace(a, call(var("nc"), "connect", {str("rtmp://media.example/app")}));
    trace(a, call(var("nc"), "connect", {undefined_value()}));
    trace(a, call(var("nc"), "connect"));
    trace(a, call(var("nc"), "connect", {null_value(), null_value()}));
    trace(a, call(var("nc"), "connect", {make("Object")}));
    // Detached onto a plain object, the method answers the same.
    set(a, "plain", make("Object"));
    set(a, var("plain"), "c", get(var("nc"), "connect"));
    trace(a, call(var("plain"), "c", {null_value()}));
    trace(a, call(var("plain"), "c", {str("x")}));
    // "connect" is an ordinary member: a for-in lists it.
    trace_names(a, var("nc"), "names");
    // Nine lines come back: six from nc, two from the detached method and one member name.
    const std::vector<std::string> got = play(a);
    EXPECT_EQ(got, lines({"true", "false", "false", "false", "false", "false", "true", "false", "connect"}));
    flashrt::as_object* nc = variable("nc").to_object();
    ASSERT_NE(nc, nullptr);
    EXPECT_TRUE(nc->is(flashrt::AS_NETCONNECTION));
}

// Both constructions log the FFMPEG message and yield undefined, with or without a connection
// argument. The message precedes its "undefined" because the constructor runs while the operand of
// typeof is being worked out, before the trace prints.
TEST_F(NetAndTextFormatTest, NetStreamIsNeverMade)
{
    ActionAssembler a;
    set(a, "ns", make("NetStream", {make("NetConnection")}));
    trace(a, type_of(var("ns")));
    trace(a, type_of(make("NetStream")));
    const std::vector<std::string> got = play(a);
    EXPECT_EQ(got, lines({"video requires FFMPEG library", "undefined", "video requires FFMPEG library",
                          "undefined"}));
}

TEST_F(NetAndTextFormatTest, TextFormatStoresItsArgumentsUnderTheTableNames)
{
    ActionAssembler a;
    // No arguments: no members.
    trace_names(a, make("TextFormat"), "none");
    // Marks where the name listing ends. An empty TextFormat lists nothing, so this separator is
    // the very first line of the output.
    trace(a, str("--"));
    // Three arguments: font, size and colour, nothing else.
    set(a, "three", make("TextFormat", {str("Arial"), num(12), num(16711680)}));
    trace_names(a, var("three"), "three");
    trace(a, str("--"));
    trace(a, get(var("three"), "font"));
    // The member was stored as "size"; reading it as "SIZE" shows that case does not matter.
    trace(a, get(var("three"), "SIZE"));
    trace(a, get(var("three"), "color"));
    // An undefined argument still makes its member; values are not converted.
    set(a, "holes", make("TextFormat", {str("Arial"), undefined_value(), str("255"), null_value()}));
    // typeof gives "undefined" for a missing member as well, so hasOwnProperty is what proves that
    // the undefined argument made one. The fifth name, "italic", got no argument and must be
    // absent.
    trace(a, call(var("holes"), "hasOwnProperty", {str("size")}));
    trace(a, type_of(get(var("holes"), "size")));
    trace(a, type_of(get(var("holes"), "color")));
    trace(a, get(var("holes"), "bold"));
    trace(a, call(var("holes"), "hasOwnProperty", {str("italic")}));
    // Called without new it makes one too.
    trace(a, get(call("TextFormat", {str("Verdana")}), "font"));
    const std::vector<std::string> got = play(a);
    // Fourteen lines: a separator, three names and ten more from the second separator on. The
    // assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got[0], "--\n");
    EXPECT_EQ(sorted({got[1], got[2], got[3]}), sorted(lines({"font", "size", "color"})));
    EXPECT_EQ(
        std::vector<std::string>(got.begin() + 4, got.end()),
        lines({"--", "Arial", "12", "16711680", "true", "undefined", "string", "null", "false", "Verdana"}));
}

TEST_F(NetAndTextFormatTest, ThirteenArgumentsFillTheTableAndAFourteenthIsIgnored)
{
    const std::vector<std::string> names = {"font",        "size",   "color",  "bold",  "italic",
                                            "underline",   "url",    "target", "align", "leftMargin",
                                            "rightMargin", "indent", "leading"};
    for (int count : {13, 14})
    {
        SCOPED_TRACE(count);
        std::vector<expr> args;
        for (int i = 1; i <= count; ++i)
        {
            // Each argument equals its one-based position, so a value read back tells which slot
            // filled the member: "font" gives 1 and "leading" gives 13.
            args.push_back(num(i));
        }
        ActionAssembler a;
        set(a, "tf", make("TextFormat", args));
        trace_names(a, var("tf"), "names");
        trace(a, str("--"));
        for (const std::string& name : names)
        {
            trace(a, get(var("tf"), name));
        }
        const std::vector<std::string> got = play(a);
        // Thirteen names, the separator and thirteen values make 27 for both counts. A member made
        // from the fourteenth argument would add a line.
        ASSERT_EQ(got.size(), 27u);
        std::vector<std::string> expected_names;
        for (const std::string& name : names)
        {
            expected_names.push_back(name + "\n");
        }
        EXPECT_EQ(sorted(std::vector<std::string>(got.begin(), got.begin() + 13)), sorted(expected_names));
        std::vector<std::string> values;
        for (int i = 1; i <= 13; ++i)
        {
            values.push_back(std::to_string(i) + "\n");
        }
        // Skips the 13 names and the separator. The values were traced in table order, so they are
        // compared unsorted.
        EXPECT_EQ(std::vector<std::string>(got.begin() + 14, got.end()), values);
        flashrt::as_object* tf = variable("tf").to_object();
        ASSERT_TRUE(tf != nullptr && tf->is(flashrt::AS_TEXTFORMAT));
    }
    // The native table is compared entry by entry as well, since its order decides which argument
    // goes to which member.
    const flashrt::rt_stringi* table = flashrt::as_global_textformat_ctor_paramnames();
    ASSERT_EQ(flashrt::TEXTFORMAT_PARAM_COUNT, 13);
    for (int i = 0; i < flashrt::TEXTFORMAT_PARAM_COUNT; ++i)
    {
        EXPECT_EQ(std::string(table[i].c_str()), names[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(flashrt::as_global_textformat_ctor_paramnames(), table) << "built once";
}

} // namespace
