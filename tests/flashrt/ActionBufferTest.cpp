/*
 * Checks how action_buffer takes bytecode out of a SWF tag and how C++ code calls script functions
 * by name. The reading tests build a tag in memory, open it through a stream and compare the
 * copied bytes. The calling tests put functions on m_root and leave a "keep" marker on the stack
 * of m_env, so that a call which pushes or pops too much shows up. The last two tests cover class
 * casts and the cache of plugin names.
 */
#include "ActionTestSupport.h"

#include "flashrt/stream.h"
#include "tests/support/swf/MemoryFile.h"

#include <cstdarg>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

using action_test::ActionAssembler;
using action_test::PushItem;
using flashrt::action_buffer;
using flashrt::as_value;
using flashrt::fn_call;
using flashrt::rt_stringi;
using testsupport::MemoryFile;

namespace
{

class ActionBufferTest : public action_test::action_fixture
{
protected:
    /// Reads the body of one tag (code 12, a short header) holding `body`, followed by `after`.
    action_buffer read_tag(const std::vector<std::uint8_t>& body, const std::vector<std::uint8_t>& after = {},
                           int prefix = 0)
    {
        std::vector<std::uint8_t> bytes(prefix, 0xEE);
        // The tag code sits above six length bits, so a three-byte body gives 0x303, stored as 03
        // 03. A length of 0x3F announces the long header instead, so the body must stay below 63
        // bytes here.
        const unsigned header = (12u << 6) | static_cast<unsigned>(body.size());
        bytes.push_back(static_cast<std::uint8_t>(header & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(header >> 8));
        bytes.insert(bytes.end(), body.begin(), body.end());
        bytes.insert(bytes.end(), after.begin(), after.end());
        MemoryFile file(bytes);
        flashrt::stream in(file.file(), false);
        in.set_position(prefix);
        EXPECT_EQ(in.open_tag(), 12);
        action_buffer buffer;
        buffer.read(&in);
        in.close_tag();
        return buffer;
    }

    static std::vector<std::uint8_t> contents(const action_buffer& buffer)
    {
        return std::vector<std::uint8_t>(buffer.get_buffer().data(),
                                         buffer.get_buffer().data() + buffer.get_length());
    }
};

TEST_F(ActionBufferTest, ReadCopiesRecordsUpToTheEndCodeAndTheTagsEnd)
{
    EXPECT_EQ(contents(read_tag({0x06, 0x07, 0x00})), (std::vector<std::uint8_t>{0x06, 0x07, 0x00}));
    EXPECT_EQ(contents(read_tag({0x96, 0x00, 0x00, 0x00})),
              (std::vector<std::uint8_t>{0x96, 0x00, 0x00, 0x00}));
    // Payload bytes that look like end codes are copied; the start offset is the body's position.
    const action_buffer pushed = read_tag({0x96, 0x02, 0x00, 0x05, 0x00, 0x00}, {}, 4);
    EXPECT_EQ(contents(pushed), (std::vector<std::uint8_t>{0x96, 0x02, 0x00, 0x05, 0x00, 0x00}));
    // Four prefix bytes and the two-byte header come before the body: 4 + 2 = 6.
    EXPECT_EQ(pushed.get_start_offset(), 6);
    EXPECT_TRUE(log().empty());

    // Without an end code, reading stops at the tag's end and closes the buffer with one; the
    // next tag's bytes are not taken. A record longer than the tag is cut at the tag's end.
    EXPECT_EQ(contents(read_tag({0x06, 0x07}, {0x06, 0x00})), (std::vector<std::uint8_t>{0x06, 0x07, 0x00}));
    // The record claims nine payload bytes but the tag holds one, so 03 is kept and the end code
    // is added after it.
    EXPECT_EQ(contents(read_tag({0x96, 0x09, 0x00, 0x03}, {0x06, 0x00})),
              (std::vector<std::uint8_t>{0x96, 0x09, 0x00, 0x03, 0x00}));
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(ActionBufferTest, ATagLongerThanItsFileReservesNoMoreThanARecord)
{
    // A DoAction claiming almost 2 GiB in a file of a few bytes: the claim reaches past the end of
    // the stream, and the records read are all there is.
    const std::vector<std::uint8_t> body = {0x06, 0x07, 0x00};
    // The low six bits are 0x3F, so the length follows as four bytes, low byte first: 0x7FFFFFF0,
    // or 2147483632.
    std::vector<std::uint8_t> bytes = {
        (12u << 6 | 0x3F) & 0xFF, (12u << 6 | 0x3F) >> 8, 0xF0, 0xFF, 0xFF, 0x7F};
    bytes.insert(bytes.end(), body.begin(), body.end());
    MemoryFile file(bytes);
    flashrt::stream in(file.file(), false);
    ASSERT_EQ(in.open_tag(), 12);
    action_buffer buffer;
    buffer.read(&in);
    EXPECT_EQ(contents(buffer), body);
    // The largest record is 3 + 65535 = 65538 bytes, which fits under this limit of 131072; a
    // reservation made from the claimed length would not.
    EXPECT_LE(buffer.get_buffer().get_capacity(), 0x20000);
}

TEST_F(ActionBufferTest, CallMethodByNameLeavesTheStackAsFound)
{
    // function join(a, b) { return a + "-" + b; } and function five() { return 5; }
    ActionAssembler joinBody;
    // Reads a, adds the dash, then reads b and adds it, so the arguments 1 and 2 give the string
    // 1-2.
    joinBody.push({PushItem::str("a")})
        .op(0x1C)
        .push({PushItem::str("-")})
        .op(0x47)
        .push({PushItem::str("b")})
        .op(0x1C)
        .op(0x47)
        .op(0x3E);
    run(ActionAssembler()
            .defineFunction("join", {"a", "b"}, joinBody)
            .defineFunction("five", {}, ActionAssembler().push({PushItem::f64(5)}).op(0x3E)));
    m_env.push(as_value("keep"));
    const as_value args[2] = {as_value(1), as_value(2)};
    EXPECT_STREQ(flashrt::call_method(&m_env, m_root.get_ptr(), "join", args, 2).c_str(), "1-2");
    // The function returns the number 5, yet the caller gets empty text, unlike join, whose result
    // is a string.
    EXPECT_STREQ(flashrt::call_method(&m_env, m_root.get_ptr(), "five", nullptr, 0).c_str(), "");
    EXPECT_STREQ(flashrt::call_method(&m_env, nullptr, "absent", args, 2).c_str(), "");
    EXPECT_EQ(stack_texts(), std::vector<std::string>{"keep"});
}

const char* parsed(flashrt::as_environment* env, flashrt::as_object* self, const char* name,
                   const char* format, ...)
{
    // The argument types must match the format, a double for %f and a wide string for %ls, since
    // nothing converts them on the way.
    va_list args;
    va_start(args, format);
    const char* result = flashrt::call_method_parsed(env, self, name, format, args);
    va_end(args);
    return result;
}

void describe_args(const fn_call& fn)
{
    std::string text;
    for (int i = 0; i < fn.m_nargs; ++i)
    {
        // Type and text are both written out so that the number 7 and the string 7 can be told
        // apart; a bar goes before every argument but the first.
        text += std::string(i > 0 ? "|" : "") + fn.arg(i)._typeof() + ":" + script_test::text_of(fn.arg(i));
    }
    fn.m_result->set_string(text.c_str());
}

TEST_F(ActionBufferTest, CallMethodParsedPushesTheFormatsItems)
{
    m_root->set_member(rt_stringi("describe"), as_value(make_native(&describe_args).get_ptr()));
    m_env.push(as_value("keep"));
    EXPECT_STREQ(parsed(&m_env, m_root.get_ptr(), "describe", "%d, %s", 7, "x"), "number:7|string:x");
    // The tab separates items as the comma and space did above, and the wide character U+00E9
    // arrives as the two UTF-8 bytes C3 A9.
    EXPECT_STREQ(parsed(&m_env, m_root.get_ptr(), "describe", "%f\t%ls", 0.5, L"\u00e9"),
                 "number:0.5|string:\xC3\xA9");
    EXPECT_TRUE(log().empty());
    // Bad items are logged and skipped without using up an argument, so the 3 still reaches %d.
    EXPECT_STREQ(parsed(&m_env, m_root.get_ptr(), "describe", "x%q%lz%d", 3), "number:3");
    EXPECT_EQ(log(),
              (std::vector<std::string>{"call_method_parsed('describe','x%q%lz%d') -- invalid char 'x'\n",
                                        "call_method_parsed('describe','x%q%lz%d') -- invalid fmt '%q'\n",
                                        "call_method_parsed('describe','x%q%lz%d') -- invalid fmt '%lz'\n"}));
    EXPECT_STREQ(parsed(&m_env, m_root.get_ptr(), "absent", "%d", 1), "");
    EXPECT_EQ(stack_texts(), std::vector<std::string>{"keep"});
}

TEST_F(ActionBufferTest, CastsTestTheClass)
{
    const auto native = make_native(&describe_args);
    const auto plain = make_object();
    EXPECT_EQ(flashrt::cast_to<flashrt::character>(m_child.get_ptr()), m_child.get_ptr());
    // A cast to a class the object does not have gives null, and a null pointer stays null.
    EXPECT_EQ(flashrt::cast_to<flashrt::character>(plain.get_ptr()), nullptr);
    EXPECT_EQ(flashrt::cast_to<flashrt::as_c_function>(native.get_ptr()), native.get_ptr());
    EXPECT_EQ(flashrt::cast_to<flashrt::as_s_function>(native.get_ptr()), nullptr);
    EXPECT_EQ(flashrt::cast_to<flashrt::as_c_function>(nullptr), nullptr);
}

TEST_F(ActionBufferTest, PluginsAreNeverFoundButRemembered)
{
    flashrt::array<as_value> args;
    EXPECT_EQ(action_buffer::load_as_plugin(get_player(), "Widget", args), nullptr);
    // Asking again for the same name adds no second entry, so the cache size stays 1.
    EXPECT_EQ(action_buffer::load_as_plugin(get_player(), "Widget", args), nullptr);
    EXPECT_EQ(flashrt::get_shared_libs().size(), 1);
    flashrt::clear_shared_libs();
    EXPECT_EQ(flashrt::get_shared_libs().size(), 0);

    // A script naming ever new classes fills the cache only up to its bound.
    for (int i = 0; i < action_buffer::MAX_SHARED_LIBS + 10; ++i)
    {
        const std::string name = "Class" + std::to_string(i);
        EXPECT_EQ(action_buffer::load_as_plugin(get_player(), name.c_str(), args), nullptr);
    }
    EXPECT_EQ(flashrt::get_shared_libs().size(), action_buffer::MAX_SHARED_LIBS);
    flashrt::clear_shared_libs();
}

} // namespace
