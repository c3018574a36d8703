#pragma once

#include "flashrt/flashrt_object.h"
#include "flashrt/listener.h"

#include <cstdint>

namespace flashrt
{

struct fn_call;
class player;

namespace key
{

/// Key codes as the host reports them; the script `Key` object names the ones below.
enum code : int
{
    INVALID = 0,
    BACKSPACE = 8,
    TAB = 9,
    ENTER = 13,
    SHIFT = 16,
    CONTROL = 17,
    CAPSLOCK = 20,
    ESCAPE = 27,
    SPACE = 32,
    PGUP = 33,
    PGDN = 34,
    END = 35,
    HOME = 36,
    LEFT = 37,
    UP = 38,
    RIGHT = 39,
    DOWN = 40,
    INSERT = 45,
    DELETEKEY = 46,
    /// One past the highest code the `Key` object keeps.
    KEYCOUNT = 223
};

} // namespace key

/// The global `Key` object: which keys are down as the host reported them, the last code that
/// went down or up, and the listeners told onKeyDown and onKeyUp.
class as_key : public as_object
{
public:
    explicit as_key(player* owner);

    bool is(int class_id) const override { return class_id == AS_KEY || as_object::is(class_id); }

    /// Host reports; a code outside 0–222 is ignored.
    void set_key_down(int code);
    void set_key_up(int code);
    /// True for a code 0–222 that is down.
    bool is_key_down(int code) const;
    int get_last_key_pressed() const { return m_last_key_pressed; }

    listener& get_listeners() { return m_listeners; }

private:
    static bool in_range(int code)
    {
        return static_cast<unsigned>(code) < static_cast<unsigned>(key::KEYCOUNT);
    }

    std::uint8_t m_keys_down[28] = {};
    int m_last_key_pressed = 0;
    listener m_listeners;
};

/// Builds the `Key` object of a player.
as_object* key_init(player* owner);

void key_add_listener(const fn_call& fn);
void key_get_ascii(const fn_call& fn);
void key_get_code(const fn_call& fn);
void key_is_down(const fn_call& fn);
void key_is_toggled(const fn_call& fn);
void key_remove_listener(const fn_call& fn);

} // namespace flashrt
