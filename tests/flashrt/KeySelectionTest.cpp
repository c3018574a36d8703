/*
 * Drives the Key and Selection script objects through movies built in memory. A test assembles a
 * script, plays its first frame, and then compares the traced log lines with the expected ones.
 * Key events enter at the root, which passes them to the Key object with its script listeners and
 * to the root's own key-press listeners. One test skips the script layer and calls the native Key
 * functions directly with a foreign object as this. A movie has to be playing before a key can be
 * sent, because the events go through m_root.
 */
#include "LibraryScriptSupport.h"

#include "flashrt/as_key.h"
#include "flashrt/as_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using flashrt::as_object;
using flashrt::as_value;
using flashrt::event_id;
using flashrt::smart_ptr;
using script_test::member;
using namespace library_test;

namespace
{

/// An object that records the events sent to it.
class event_recorder : public as_object
{
public:
    // Keeps each event as a pair of event id and key code, in order of arrival.
    explicit event_recorder(flashrt::player* owner) : as_object(owner) {}
    bool on_event(const event_id& id) override
    {
        events.emplace_back(id.m_id, id.m_key_code);
        return true;
    }
    std::vector<std::pair<int, int>> events;
};

class KeySelectionTest : public library_fixture
{
protected:
    // Needs m_root, so a movie must have been played first. The cast is unchecked, which lets
    // tests send codes outside the valid range, such as -1.
    void key(int code, bool down)
    {
        m_root->notify_key_event(get_player(), static_cast<flashrt::key::code>(code), down);
    }

    // The cast is unchecked and relies on the global Key member still being the built-in object.
    flashrt::as_key* key_object()
    {
        return static_cast<flashrt::as_key*>(member(get_player()->get_global(), "Key").to_object());
    }
};

TEST_F(KeySelectionTest, KeyEventsFromTheRootReachTheKeyObjectAndItsListeners)
{
    // These two scripts become handler bodies, so their traces show the key state as seen from
    // inside the event. A fractional code is truncated: 65.9 asks about key 65.
    ActionAssembler down;
    trace(down,
          cat({str("down "), call(var("Key"), "getCode"), str(" "), call(var("Key"), "isDown", {num(65)}),
               str(" "), call(var("Key"), "isDown", {num(65.9)}), str(" "), call(var("Key"), "getAscii")}));
    ActionAssembler up;
    trace(up,
          cat({str("up "), call(var("Key"), "getCode"), str(" "), call(var("Key"), "isDown", {num(65)})}));
    ActionAssembler a;
    set(a, "k", object());
    set(a, var("k"), "onKeyDown", function({}, down));
    set(a, var("k"), "onKeyUp", function({}, up));
    set(a, "silent", object());
    // k is added twice, with silent in between. The single "down" line per key press below shows
    // that the second add makes no second entry, and an object without handlers is passed over.
    run(a, call(var("Key"), "addListener", {var("k")}));
    run(a, call(var("Key"), "addListener", {var("silent")}));
    run(a, call(var("Key"), "addListener", {var("k")}));
    // No key has been pressed yet, hence undefined.
    trace(a, call(var("Key"), "getAscii"));
    // Codes outside the key range, here 300 and -5, answer false.
    trace(a, cat({call(var("Key"), "isDown", {num(300)}), str(" "), call(var("Key"), "isDown", {num(-5)}),
                  str(" "), call(var("Key"), "isToggled", {num(20)}), str(" "), get(var("Key"), "LEFT"),
                  str(" "), get(var("Key"), "pgdn"), str(" "), get(var("Key"), "DeleteKey")}));
    // Misuse is logged and changes nothing.
    run(a, call(var("Key"), "addListener"));
    run(a, call(var("Key"), "addListener", {null_value()}));
    run(a, call(var("Key"), "removeListener"));
    trace(a, call(var("Key"), "isDown"));
    ASSERT_NE(play_script(a), nullptr);
    EXPECT_EQ(traced(),
              (std::vector<std::string>{"undefined\n", "false false false 37 34 46\n",
                                        "key_add_listener needs one argument (the listener object)\n",
                                        "key_add_listener passed a NULL object; ignored\n",
                                        "key_remove_listener needs one argument (the listener object)\n",
                                        "key_is_down needs one argument (the key code)\n", "undefined\n"}));

    smart_ptr<event_recorder> pressed = new (swf::MEMHINT_DEFAULT) event_recorder(get_player());
    m_root->get_keypress_listeners().add(pressed.get_ptr());
    // Drops anything logged so far, so that the next comparison sees only the lines from the key
    // events.
    script_test::log_capture::lines().clear();
    // Code 65 is an ordinary key, while 223 and -1 probe the limits of what the Key object
    // accepts.
    key(65, true);
    key(65, false);
    key(223, true);
    key(-1, true);
    key(223, false);
    // The state changes before listeners are called: isDown is true inside onKeyDown and false
    // inside onKeyUp. Neither 223 nor -1 produces a line, and the last key stays 65. The key-press
    // listeners do get both, with -1 arriving as 255, its low eight bits.
    EXPECT_EQ(traced(), (std::vector<std::string>{"down 65 true true A\n", "up 65 false\n"}));
    EXPECT_EQ(key_object()->get_last_key_pressed(), 65);
    // The key-press event goes to the root's key listeners on every key that went down.
    EXPECT_EQ(pressed->events,
              (std::vector<std::pair<int, int>>{
                  {event_id::KEY_PRESS, 65}, {event_id::KEY_PRESS, 223}, {event_id::KEY_PRESS, 255}}));
    EXPECT_FALSE(key_object()->is_key_down(223));

    // Removed, the listener hears nothing more.
    ActionAssembler removal;
    run(removal, call(var("Key"), "removeListener", {var("k")}));
    removal.end();
    // The first frame has already run, so this script is executed by hand. The root movie as
    // target lets it find the variable k that the first script set there.
    flashrt::as_environment env(get_player());
    env.set_target(m_root->get_root_movie());
    flashrt::action_buffer buffer;
    // Held in a variable so that the pointer and the size passed on come from the same living
    // buffer.
    const std::vector<std::uint8_t> code = removal.bytes();
    buffer.get_buffer().append(code.data(), static_cast<int>(code.size()));
    buffer.execute(&env);
    script_test::log_capture::lines().clear();
    key(66, true);
    EXPECT_TRUE(traced().empty());
    // Key state is tracked whether or not anyone listens.
    EXPECT_TRUE(key_object()->is_key_down(66));
}

// Calls a native function with a chosen this object, as a script call would. Arguments are pushed
// last first, so the first one lies on top of the stack, where the index passed to fn_call points.
void invoke(as_object* self, flashrt::as_c_function_ptr entry, flashrt::player* owner,
            const std::vector<as_value>& args, as_value* result)
{
    flashrt::as_environment env(owner);
    for (auto it = args.rbegin(); it != args.rend(); ++it)
    {
        env.push(*it);
    }
    flashrt::fn_call fn(result, self, nullptr, &env, static_cast<int>(args.size()), env.get_top_index(),
                        "test");
    entry(fn);
}

TEST_F(KeySelectionTest, KeyMethodsOnAnotherObjectChangeNothing)
{
    // An empty script is enough here; it only provides the root that key() needs.
    ASSERT_NE(play_script(ActionAssembler()), nullptr);
    // With 65 held down, a real Key would answer true to isDown, so undefined can only mean that
    // the call was refused.
    key(65, true);
    smart_ptr<as_object> plain = make_object();
    smart_ptr<event_recorder> l = new (swf::MEMHINT_DEFAULT) event_recorder(get_player());
    const struct
    {
        const char* name;
        flashrt::as_c_function_ptr entry;
        std::vector<as_value> args;
    } calls[] = {{"addListener", &flashrt::key_add_listener, {as_value(l.get_ptr())}},
                 {"getAscii", &flashrt::key_get_ascii, {}},
                 {"getCode", &flashrt::key_get_code, {}},
                 {"isDown", &flashrt::key_is_down, {as_value(65)}},
                 {"isToggled", &flashrt::key_is_toggled, {as_value(65)}},
                 {"removeListener", &flashrt::key_remove_listener, {as_value(l.get_ptr())}}};
    for (const auto& c : calls)
    {
        as_value result;
        invoke(plain.get_ptr(), c.entry, get_player(), c.args, &result);
        EXPECT_TRUE(result.is_undefined()) << c.name;
    }
    // Had addListener taken effect, l would receive this release.
    key(65, false);
    EXPECT_TRUE(l->events.empty());
    EXPECT_EQ(key_object()->get_listeners().size(), 0);
}

TEST_F(KeySelectionTest, SetFocusSendsOnSetFocusToTheClipAPathNames)
{
    SwfWriter w;
    write_empty_sprite(w, 5);
    // The clip is placed ahead of the script in the same frame, so the name box already resolves
    // when the script runs.
    movie_test::place(w, 5, 1, "box");
    ActionAssembler focused;
    // Tracing the name through this proves that the handler runs on the clip itself.
    trace(focused, cat({str("focus "), get(var("this"), "_name")}));
    ActionAssembler a;
    set(a, var("box"), "onSetFocus", function({}, focused));
    // A path and the clip itself are both accepted, and focusing the same clip again sends the
    // event again. An unknown path, a plain object and a missing argument each return false
    // without an event.
    trace(a, call(var("Selection"), "setFocus", {str("box")}));
    trace(a, call(var("Selection"), "setFocus", {var("box")}));
    trace(a, call(var("Selection"), "setFocus", {str("nothing")}));
    trace(a, call(var("Selection"), "setFocus", {object()}));
    trace(a, call(var("Selection"), "setFocus"));
    // Another object's setFocus is refused.
    set(a, "o", object());
    set(a, var("o"), "f", get(var("Selection"), "setFocus"));
    trace(a, call(var("o"), "f", {str("box")}));
    a.end();
    testsupport::writeDoAction(w, a.bytes());
    ASSERT_NE(play(w), nullptr);
    // "focus box" comes before "true" because the handler runs inside setFocus, before it returns.
    EXPECT_EQ(traced(), (std::vector<std::string>{"focus box\n", "true\n", "focus box\n", "true\n", "false\n",
                                                  "false\n", "false\n", "false\n"}));
}

} // namespace
