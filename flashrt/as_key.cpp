/*
 * Keeps the keyboard state behind the script Key object and tells listeners about changes. The
 * host reports codes through set_key_down and set_key_up, which record the state and then notify;
 * scripts read it through the key_ functions. Those functions first check that they were called on
 * a Key object and otherwise return silently, before any argument is looked at. The down state is
 * one bit per code, packed into bytes.
 */
#include "flashrt/as_key.h"

#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"

namespace flashrt
{

namespace
{

/// The Key object a call was made on, else null.
as_key* key_of(const fn_call& fn)
{
    return fn.m_this_ptr != nullptr && fn.m_this_ptr->is(AS_KEY) ? static_cast<as_key*>(fn.m_this_ptr)
                                                                 : nullptr;
}

} // namespace

as_key::as_key(player* owner) : as_object(owner) {}

void as_key::set_key_down(int code)
{
    // in_range compares as unsigned, so a negative code becomes a huge value and fails the same
    // single test. It protects the array access below.
    if (!in_range(code))
    {
        return;
    }
    m_last_key_pressed = code;
    // The upper bits of the code pick the byte and the low three the bit: code 37 is byte 4, bit
    // 5. The highest code, 222, falls in byte 27, the last of the 28.
    m_keys_down[code >> 3] = static_cast<std::uint8_t>(m_keys_down[code >> 3] | (1u << (code & 7)));
    // Notified last, so a listener that asks for the code or the down state sees the new key. A
    // repeated report for a key already down notifies again.
    m_listeners.notify(event_id(event_id::KEY_DOWN));
}

void as_key::set_key_up(int code)
{
    if (!in_range(code))
    {
        return;
    }
    // A release counts too: after keys 65 and 66 go down and 65 comes up, the last code is 65.
    m_last_key_pressed = code;
    m_keys_down[code >> 3] = static_cast<std::uint8_t>(m_keys_down[code >> 3] & ~(1u << (code & 7)));
    m_listeners.notify(event_id(event_id::KEY_UP));
}

// The range test comes first and short-circuits, so a code outside the table is answered with
// false and never used as an index.
bool as_key::is_key_down(int code) const
{
    return in_range(code) && (m_keys_down[code >> 3] & (1u << (code & 7))) != 0;
}

as_object* key_init(player* owner)
{
    as_key* k = new (swf::MEMHINT_DEFAULT) as_key(owner);
    // Makes room ahead for the 18 constants and 6 methods added below.
    k->reserve_members(48);
    static const struct
    {
        const char* name;
        int code;
    } CONSTANTS[] = {{"BACKSPACE", key::BACKSPACE}, {"CAPSLOCK", key::CAPSLOCK}, {"CONTROL", key::CONTROL},
                     {"DELETEKEY", key::DELETEKEY}, {"DOWN", key::DOWN},         {"END", key::END},
                     {"ENTER", key::ENTER},         {"ESCAPE", key::ESCAPE},     {"HOME", key::HOME},
                     {"INSERT", key::INSERT},       {"LEFT", key::LEFT},         {"PGDN", key::PGDN},
                     {"PGUP", key::PGUP},           {"RIGHT", key::RIGHT},       {"SHIFT", key::SHIFT},
                     {"SPACE", key::SPACE},         {"TAB", key::TAB},           {"UP", key::UP}};
    for (const auto& c : CONSTANTS)
    {
        k->set_member(c.name, as_value(c.code));
    }
    static const struct
    {
        const char* name;
        as_c_function_ptr entry;
    } METHODS[] = {{"addListener", &key_add_listener}, {"getAscii", &key_get_ascii},
                   {"getCode", &key_get_code},         {"isDown", &key_is_down},
                   {"isToggled", &key_is_toggled},     {"removeListener", &key_remove_listener}};
    for (const auto& m : METHODS)
    {
        k->builtin_member(m.name, as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, m.entry)));
    }
    return k;
}

void key_add_listener(const fn_call& fn)
{
    as_key* k = key_of(fn);
    if (k == nullptr)
    {
        return;
    }
    if (fn.m_nargs < 1)
    {
        log_error("key_add_listener needs one argument (the listener object)\n");
        return;
    }
    as_object* l = fn.arg(0).to_object();
    // Rejected here so that a null never enters the listener list.
    if (l == nullptr)
    {
        log_error("key_add_listener passed a NULL object; ignored\n");
        return;
    }
    k->get_listeners().add(l);
}

void key_get_ascii(const fn_call& fn)
{
    as_key* k = key_of(fn);
    if (k == nullptr || fn.m_result == nullptr)
    {
        return;
    }
    fn.m_result->set_undefined();
    const int code = k->get_last_key_pressed();
    // The last code starts at 0, so the answer stays undefined until a key has been reported.
    if (code > 0)
    {
        // The key code itself is used as the character, with no regard to Shift: code 65 gives
        // "A". The second element ends the string.
        const char text[2] = {static_cast<char>(code & 0xFF), 0};
        fn.m_result->set_string(text);
    }
}

void key_get_code(const fn_call& fn)
{
    as_key* k = key_of(fn);
    if (k != nullptr && fn.m_result != nullptr)
    {
        fn.m_result->set_double(k->get_last_key_pressed());
    }
}

void key_is_down(const fn_call& fn)
{
    as_key* k = key_of(fn);
    if (k == nullptr)
    {
        return;
    }
    if (fn.m_nargs < 1)
    {
        log_error("key_is_down needs one argument (the key code)\n");
        return;
    }
    if (fn.m_result != nullptr)
    {
        // Any number may come from the script; is_key_down answers false for one outside the key
        // range.
        fn.m_result->set_bool(k->is_key_down(action_run::s32(fn.arg(0).to_number())));
    }
}

void key_is_toggled(const fn_call& fn)
{
    if (key_of(fn) != nullptr && fn.m_result != nullptr)
    {
        fn.m_result->set_bool(false);
    }
}

void key_remove_listener(const fn_call& fn)
{
    as_key* k = key_of(fn);
    if (k == nullptr)
    {
        return;
    }
    if (fn.m_nargs < 1)
    {
        log_error("key_remove_listener needs one argument (the listener object)\n");
        return;
    }
    k->get_listeners().remove(fn.arg(0).to_object());
}

} // namespace flashrt
