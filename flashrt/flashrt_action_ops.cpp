/*
 * Carries out the stack instructions for arithmetic, comparison, text, variables, clip control and
 * URL requests. run_operator switches on the instruction code, does the short ones in place and
 * hands the longer ones to helpers that work on the same run_state. Operands sit on the
 * environment's stack with the last one pushed on top, and results mostly go back through replace,
 * which pops the operands and pushes the value. Operands that are still needed after a drop are
 * copied first, because dropping ends the entries they live in. Instructions with inline data read
 * it from the record, starting at m_pc + 3.
 */
#include "flashrt/as_global.h"
#include "flashrt/character.h"
#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/rt_random.h"
#include "flashrt/rt_timer.h"
#include "flashrt/sound.h"

#include <cmath>
#include <cstring>

namespace flashrt
{
namespace action_run
{

// NaN and out-of-range values are answered before the cast because C++ leaves such a cast
// undefined. For example 3000000000 gives 2147483647, and -2.7 gives -2.
std::int32_t s32(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= 2147483647.0)
    {
        return 2147483647;
    }
    if (value <= -2147483648.0)
    {
        // The lowest value is written as a subtraction because 2147483648 by itself does not fit a
        // 32-bit int.
        return static_cast<std::int32_t>(-2147483647 - 1);
    }
    return static_cast<std::int32_t>(value);
}

// A negative number becomes 0 instead of wrapping round: -1 gives 0 here, while s32 keeps it as
// -1.
std::uint32_t u32(double value)
{
    if (std::isnan(value) || value <= 0)
    {
        return 0;
    }
    if (value >= 4294967295.0)
    {
        return 4294967295u;
    }
    return static_cast<std::uint32_t>(value);
}

namespace
{

/// Byte-wise comparison of the two texts as unsigned values.
int compare_text(const rt_string& a, const rt_string& b)
{
    // The comparison ends at the first zero byte and knows nothing of letter case, so "Z" sorts
    // before "a".
    return std::strcmp(a.c_str(), b.c_str());
}

/// `first` followed by `second`, or `first` alone (logged) when the result would be too long.
as_value join_texts(const rt_string& first, const rt_string& second)
{
    // A result of exactly MAX_STRING_LENGTH bytes is still built; one byte more is refused.
    if (first.length() + second.length() > MAX_STRING_LENGTH)
    {
        log_error("error: a string of %d bytes would be too long; it is left at %d bytes\n",
                  first.length() + second.length(), first.length());
        return as_value(first);
    }
    // Both lengths are charged because both texts are copied below. A loop that keeps appending
    // therefore uses up its budget in proportion to the bytes it moves.
    charge_bytes(first.length() + second.length());
    rt_string joined(first);
    joined += second;
    return as_value(joined.c_str());
}

/// Binary operations on two numbers, A converted first.
bool run_arithmetic(run_state& r, int code)
{
    r.need(2);
    const double a = r.top(0).to_number();
    const double b = r.top(1).to_number();
    double value = 0;
    switch (code)
    {
    case 0x0A:
        value = b + a;
        break;
    case 0x0B:
        value = b - a;
        break;
    case 0x0C:
        value = b * a;
        break;
    case 0x0D:
        // Zero is not tested for: floating-point division gives an infinity, or NaN for 0 / 0, and
        // that is pushed as an ordinary number.
        value = b / a;
        break;
    case 0x3F: // mod
        // A zero divisor gives undefined instead of a number. It returns here because the shared
        // replace at the end would push a number.
        if (a == 0)
        {
            r.replace(2, as_value());
            return true;
        }
        // The result takes the sign of B and keeps fractions: -7 mod 3 gives -1, and 5.5 mod 2
        // gives 1.5.
        value = std::fmod(b, a);
        break;
    case 0x60:
        // The bit operations work on saturated 32-bit values, so 4294967295 enters as 2147483647
        // and not as -1.
        value = s32(b) & s32(a);
        break;
    case 0x61:
        value = s32(b) | s32(a);
        break;
    case 0x62:
        value = s32(b) ^ s32(a);
        break;
    case 0x63: // shl
    {
        // Only the low 8 bits of the count matter: 256 shifts by 0, and -1 becomes 255. Counts of
        // 32 and more are handled apart in all three shifts, since C++ leaves them undefined for a
        // 32-bit value.
        const int n = s32(a) & 0xFF;
        // The shift is done unsigned so that bits may move into the sign position without signed
        // overflow; 1 shifted by 31 gives -2147483648.
        value = n >= 32 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(s32(b)) << n);
        break;
    }
    case 0x64: // asr
    {
        const int n = s32(a) & 0xFF;
        const std::int32_t x = s32(b);
        // A long shift leaves only copies of the sign bit, hence -1 for negative values and 0 for
        // the rest.
        value = n >= 32 ? (x < 0 ? -1 : 0) : (x >> n);
        break;
    }
    case 0x65: // lsr
    {
        const int n = s32(a) & 0xFF;
        // B is read with u32, so the upper half of the unsigned range survives: 4294967295 shifted
        // by 28 gives 15.
        value = n >= 32 ? 0 : static_cast<std::int32_t>(u32(b) >> n);
        break;
    }
    case 0x0F: // lt
        // The result is a boolean, so it is pushed here and not as a number at the end. With NaN
        // on either side it is false.
        r.replace(2, as_value(b < a));
        return true;
    default:
        return false;
    }
    r.replace(2, as_value(value));
    return true;
}

// Each case only computes a boolean, and the replace at the end pushes it. The references a and b
// point into the stack, so they must not be used after that replace.
bool run_comparison(run_state& r, int code)
{
    r.need(2);
    as_value& a = r.top(0);
    as_value& b = r.top(1);
    bool result = false;
    switch (code)
    {
    case 0x0E:
    case 0x49:
    case 0x66:
        result = b == a;
        break;
    case 0x10:
        // The second operand is converted only if the first does not settle the answer, and the
        // result is a boolean, not one of the operands.
        result = b.to_bool() && a.to_bool();
        break;
    case 0x11:
        result = b.to_bool() || a.to_bool();
        break;
    case 0x13:
        // When both operands yield the very same string object, they are equal without comparing
        // any bytes.
        result =
            &b.to_rt_string() == &a.to_rt_string() || compare_text(b.to_rt_string(), a.to_rt_string()) == 0;
        break;
    case 0x29:
        result = compare_text(b.to_rt_string(), a.to_rt_string()) < 0;
        break;
    case 0x68:
        result = compare_text(b.to_rt_string(), a.to_rt_string()) > 0;
        break;
    case 0x48: // lt_t
        // The type of B alone picks the kind of comparison. With B "10" and A 9 the texts are
        // compared and the result is true, since "1" sorts before "9"; with B 10 and A "9" the
        // numbers are compared and it is false.
        if (b.is_string())
        {
            result = compare_text(b.to_rt_string(), a.to_rt_string()) < 0;
        }
        else
        {
            // A is converted before B here, the reverse of gt_t below.
            const double x = a.to_number();
            result = b.to_number() < x;
        }
        break;
    case 0x67: // gt_t: B is converted first
        if (b.is_string())
        {
            result = compare_text(b.to_rt_string(), a.to_rt_string()) > 0;
        }
        else
        {
            const double y = b.to_number();
            result = y > r.top(0).to_number();
        }
        break;
    default:
        return false;
    }
    r.replace(2, as_value(result));
    return true;
}

// Joins texts if either operand is a string and adds numbers otherwise: B "1" and A 2 give "12",
// while B 1 and A 2 give 3.
void run_add_t(run_state& r)
{
    r.need(2);
    const as_value a = r.top(0);
    const as_value b = r.top(1);
    if (a.is_string() || b.is_string())
    {
        // to_string returns a reference that may point into the buffer it is given, so both
        // buffers have to live until join_texts is done.
        rt_string a_buffer;
        rt_string b_buffer;
        const rt_string& a_text = a.to_string(a_buffer);
        r.replace(2, join_texts(b.to_string(b_buffer), a_text));
        return;
    }
    const double x = a.to_number();
    const double y = b.to_number();
    r.replace(2, as_value(y + x));
}

// Takes the text from C, a start counted from 1 from B and a length from A, all in bytes. For
// "hello", 2, 3 the start becomes 1, the remaining 4 bytes are cut to 3, and the result is "ell".
void run_substr(run_state& r)
{
    r.need(3);
    const int count = s32(r.top(0).to_number());
    const int index = s32(r.top(1).to_number());
    const rt_string text = r.top(2).to_rt_string();
    const int length = text.length();
    // Zero and negative positions mean the first byte. The test comes before the subtraction,
    // which therefore cannot overflow.
    int start = index < 1 ? 0 : index - 1;
    // A start past the end is moved to the end, which leaves 0 bytes and so an empty result.
    if (start > length)
    {
        start = length;
    }
    int n = length - start;
    if (count < n)
    {
        n = count;
    }
    // A negative count has passed the test above and gives an empty text here. Left negative, it
    // would become a huge size in memcpy.
    if (n < 0)
    {
        n = 0;
    }
    rt_string part;
    part.resize(n);
    std::memcpy(part.get_buffer(), text.c_str() + start, n);
    r.replace(3, as_value(part.c_str()));
}

// Moves the target clip to a frame computed by the script, then plays or stops it. The play state
// changes only if a goto was issued, so an unknown label or a NaN leaves the clip as it was.
void run_goto_frame_exp(run_state& r)
{
    as_environment* env = r.m_env;
    // The first payload byte is the play flag. The range test keeps a record with an empty payload
    // from reading the next record's byte; such a record means stop.
    const bool play = r.m_pc + 3 < r.m_next_pc && r.m_code[r.m_pc + 3] != 0;
    const as_value frame = env->pop();
    const smart_ptr<character> target = env->get_target();
    if (target == nullptr)
    {
        return;
    }
    bool moved = false;
    if (frame.is_string())
    {
        // Text is tried as a label first and as a number second, so "12" goes to a frame labelled
        // "12" if there is one and to frame number 12 if not.
        if (target->goto_labeled_frame(rt_stringi(frame.to_rt_string())))
        {
            moved = true;
        }
        else
        {
            double number = 0;
            if (string_to_number(&number, frame.to_string()))
            {
                target->goto_frame(s32(number));
                moved = true;
            }
        }
    }
    else if (frame.is_number() && !std::isnan(frame.to_number()))
    {
        target->goto_frame(s32(frame.to_number()));
        moved = true;
    }
    if (moved)
    {
        target->set_play_state(play ? character::PLAY : character::STOP);
    }
}

/// A get-URL request: an "FSCommand:" URL goes to the host's handler, any other is a load.
void get_url(run_state& r, const char* url, const char* target_text, const as_value& target)
{
    as_environment* env = r.m_env;
    // The prefix is matched with exact case. Its 10 characters are skipped, so "FSCommand:quit"
    // reaches the handler as "quit". With no handler set the request is dropped and is not tried
    // as a load.
    if (std::strncmp(url, "FSCommand:", 10) == 0)
    {
        fscommand_callback handler = get_fscommand_callback();
        if (handler != nullptr)
        {
            character* ch = env->get_target();
            handler(ch != nullptr ? ch->get_root_movie() : nullptr, url + 10, target_text);
        }
        return;
    }
    env->load_file(url, target);
}

// A is the clip, B the lock flag and C the bounds flag; if C is true, four more operands lie
// below, with x0 deepest. The operands are consumed even when the clip is not found, which keeps
// the stack balanced for the next instruction.
void run_start_drag(run_state& r)
{
    as_environment* env = r.m_env;
    r.need(3);
    character::drag_state state;
    const smart_ptr<character> target = env->get_target();
    character* dragged = cast_to<character>(env->find_target(r.top(0)));
    if (dragged == nullptr)
    {
        log_error("error: start_drag of invalid target '%s'.\n", r.top(0).to_string());
    }
    state.m_character = dragged;
    state.m_lock_center = r.top(1).to_bool();
    state.m_bound = r.top(2).to_bool();
    if (state.m_bound)
    {
        // Only after C has been read is it known that seven operands are needed.
        r.need(7);
        state.m_bound_x0 = static_cast<float>(r.top(6).to_number());
        state.m_bound_y0 = static_cast<float>(r.top(5).to_number());
        state.m_bound_x1 = static_cast<float>(r.top(4).to_number());
        state.m_bound_y1 = static_cast<float>(r.top(3).to_number());
        // The bounds lie below the three operands.
        const as_value a = r.top(0);
        const as_value b = r.top(1);
        const as_value c = r.top(2);
        // All seven are dropped and the three are pushed back in reverse order, leaving A on top
        // again. The drop of 3 below then serves both paths, for a total of 7 or 3.
        env->drop(7);
        env->push(c);
        env->push(b);
        env->push(a);
    }
    env->drop(3);
    character* root_movie = target != nullptr ? target->get_root_movie() : nullptr;
    if (root_movie != nullptr && state.m_character != nullptr)
    {
        root_movie->set_drag_state(state);
    }
}

// C is the source, B the new name and A the depth. The depth goes to clone_display_object as it
// is, whereas sprite_duplicate_movieclip adds its depth offset first.
void run_dup_sprite(run_state& r)
{
    as_environment* env = r.m_env;
    r.need(3);
    smart_ptr<character> source = cast_to<character>(r.top(2).to_object());
    rt_string buffer;
    // If C is not itself a clip, its text is looked up as a variable that may hold one.
    if (source == nullptr)
    {
        const as_value named = env->get_variable(r.top(2).to_string(buffer), r.scopes());
        source = cast_to<character>(named.to_object());
    }
    if (source != nullptr)
    {
        rt_string name_buffer;
        // The name is copied because the reference from to_string may point into an entry that the
        // drop below removes.
        const rt_string name(r.top(1).to_string(name_buffer));
        const int depth = s32(r.top(0).to_number());
        env->drop(3);
        source->clone_display_object(name, depth);
        return;
    }
    env->drop(3);
}

void run_rem_sprite(run_state& r)
{
    as_environment* env = r.m_env;
    r.need(1);
    // The smart pointer keeps the clip alive after its operand is dropped and while its parent
    // takes it off the list.
    const smart_ptr<character> ch = cast_to<character>(env->find_target(r.top(0)));
    env->drop(1);
    if (ch == nullptr)
    {
        return;
    }
    const smart_ptr<character> parent = ch->get_parent();
    // Only a clip parent can remove it, so a character without a parent stays where it is.
    if (parent != nullptr && parent->is(AS_SPRITE))
    {
        parent->remove_display_object(ch.get_ptr());
    }
}

} // namespace

// True means that the code belongs to this group, not that it had an effect: a missing target or a
// malformed record also returns true. A code added to one of the two grouped lists needs its case
// in the helper as well, or the helper returns false.
bool run_operator(run_state& r, int code)
{
    as_environment* env = r.m_env;
    switch (code)
    {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0F:
    case 0x3F:
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x63:
    case 0x64:
    case 0x65:
        return run_arithmetic(r, code);
    case 0x0E:
    case 0x10:
    case 0x11:
    case 0x13:
    case 0x29:
    case 0x48:
    case 0x49:
    case 0x66:
    case 0x67:
    case 0x68:
        return run_comparison(r, code);
    case 0x12: // not
        r.need(1);
        r.replace(1, as_value(!r.top(0).to_bool()));
        return true;
    case 0x50: // inc
    case 0x51: // dec
        r.need(1);
        r.replace(1, as_value(r.top(0).to_number() + (code == 0x50 ? 1 : -1)));
        return true;
    case 0x18: // floor
        r.need(1);
        // The result passes through s32, so it stays within 32 bits and NaN becomes 0; -1.5 gives
        // -2.
        r.replace(1, as_value(static_cast<double>(s32(std::floor(r.top(0).to_number())))));
        return true;
    case 0x4A: // number
        r.need(1);
        r.replace(1, as_value(r.top(0).to_number()));
        return true;
    case 0x4B: // string
    {
        r.need(1);
        rt_string buffer;
        const rt_string& text = r.top(0).to_string(buffer);
        r.replace(1, as_value(text));
        return true;
    }
    case 0x44: // type_of
    {
        r.need(1);
        const char* name = r.top(0)._typeof();
        r.replace(1, as_value(name != nullptr ? name : ""));
        return true;
    }
    case 0x21: // str_cat
    {
        r.need(2);
        // Both operands are always taken as text, so 1 and 2 give "12" here where add_t gives 3.
        r.replace(2, join_texts(r.top(1).to_rt_string(), r.top(0).to_rt_string()));
        return true;
    }
    case 0x47:
        run_add_t(r);
        return true;
    case 0x14: // str_len
    {
        r.need(1);
        const rt_string& text = r.top(0).to_rt_string();
        // The length counts UTF-8 characters, while run_substr counts bytes; a two-byte letter
        // counts as 1 here.
        r.replace(1, as_value(rt_string::utf8_char_count(text.c_str(), text.length())));
        return true;
    }
    case 0x15:
        run_substr(r);
        return true;
    case 0x32: // ord
    {
        r.need(1);
        rt_string buffer;
        const rt_string& text = r.top(0).to_string(buffer);
        // The first byte is read as signed whatever the platform's char is, so 0xE9 gives -23. An
        // empty text gives 0, its terminator.
        r.replace(1, as_value(static_cast<int>(static_cast<std::int8_t>(text.c_str()[0]))));
        return true;
    }
    case 0x33: // chr
    {
        r.need(1);
        // Only the low 8 bits count: 321 gives 65, the text "A". A zero byte gives an empty text.
        const char text[2] = {static_cast<char>(s32(r.top(0).to_number()) & 0xFF), 0};
        r.replace(1, as_value(text));
        return true;
    }
    case 0x17: // pop
        env->pop();
        return true;
    case 0x4C: // dup
        r.need(1);
        // Only an owned string is charged for here, by its length in bytes.
        if (r.top(0).get_type() == as_value::OWNED_STRING)
        {
            charge_bytes(r.top(0).to_rt_string().length());
        }
        // A temporary is pushed, not a reference to the entry, so the argument stays valid even if
        // push moves the stack's storage.
        env->push(as_value(r.top(0)));
        return true;
    case 0x4D: // swap
    {
        r.need(2);
        const as_value a = r.top(0);
        r.top(0) = r.top(1);
        r.top(1) = a;
        return true;
    }
    case 0x1C: // get_var
    {
        r.need(1);
        const rt_string name(r.top(0).to_rt_string());
        r.replace(1, env->get_variable(name, r.scopes()));
        return true;
    }
    case 0x1D: // set_var
    {
        r.need(2);
        // A is the value and B the name. Both are copied and dropped before the assignment, so
        // whatever the assignment runs finds a stack without them.
        const as_value value = r.top(0);
        const rt_string name(r.top(1).to_rt_string());
        env->drop(2);
        env->set_variable(name, value, r.scopes());
        return true;
    }
    case 0x3C: // set_local
    {
        r.need(2);
        const as_value value = r.top(0);
        const rt_string name(r.top(1).to_rt_string());
        env->drop(2);
        env->set_local(name, value);
        return true;
    }
    case 0x41: // decl_local
    {
        const rt_string name(env->pop().to_rt_string());
        env->declare_local(name);
        return true;
    }
    case 0x20: // set_target_exp
    {
        const as_value target = env->pop();
        env->set_target(target, r.home());
        return true;
    }
    case 0x22: // get_prop
    {
        r.need(2);
        const int n = s32(r.top(0).to_number());
        const smart_ptr<character> t = cast_to<character>(env->find_target(r.top(1)));
        r.replace(2, t != nullptr ? get_property(t.get_ptr(), n) : as_value());
        return true;
    }
    case 0x23: // set_prop
    {
        r.need(3);
        const as_value value = r.top(0);
        const int n = s32(r.top(1).to_number());
        // The clip is looked up while its operand is still on the stack, then held until the
        // property has been set.
        const smart_ptr<character> t = cast_to<character>(env->find_target(r.top(2)));
        env->drop(3);
        if (t != nullptr)
        {
            set_property(t.get_ptr(), n, value);
        }
        return true;
    }
    case 0x24:
        run_dup_sprite(r);
        return true;
    case 0x25:
        run_rem_sprite(r);
        return true;
    case 0x26: // trace
    {
        r.need(1);
        const as_value no_this;
        // The operand stays on the stack during the call because fn refers to it by its stack
        // index. It is dropped only afterwards.
        fn_call fn(&r.top(0), nullptr, &no_this, env, 1, env->get_top_index(), "trace");
        as_global_trace(fn);
        env->drop(1);
        return true;
    }
    case 0x27:
        run_start_drag(r);
        return true;
    case 0x28: // stop_drag
    {
        character* target = env->get_target();
        character* root_movie = target != nullptr ? target->get_root_movie() : nullptr;
        if (root_movie != nullptr)
        {
            root_movie->stop_drag();
        }
        return true;
    }
    case 0x30: // random
    {
        r.need(1);
        std::int32_t m = s32(r.top(0).to_number());
        // Raising the limit to 1 avoids a remainder by zero and makes the result 0 for such input.
        // A limit of 6 gives 0 to 5.
        if (m < 1)
        {
            m = 1;
        }
        r.replace(1, as_value(static_cast<double>(rt_random::next_random() % static_cast<std::uint32_t>(m))));
        return true;
    }
    case 0x34: // get_timer
    {
        player* owner = env->get_player();
        // Without a player there is no start time: the time since the epoch is pushed.
        const std::uint64_t start =
            owner != nullptr ? static_cast<std::uint64_t>(owner->get_start_time()) : 0;
        env->push(as_value(static_cast<double>(rt_timer::get_ticks() - start)));
        return true;
    }
    case 0x09: // stop_sounds: without a sound handler nothing happens
        if (sound_handler* sounds = get_sound_handler())
        {
            sounds->stop_all_sounds();
        }
        return true;
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    {
        character* target = env->get_target();
        if (target != nullptr)
        {
            if (code == 0x04 || code == 0x05)
            {
                target->goto_frame(target->get_current_frame() + (code == 0x04 ? 1 : -1));
            }
            else
            {
                target->set_play_state(code == 0x06 ? character::PLAY : character::STOP);
            }
        }
        return true;
    }
    case 0x81: // goto_frame
    {
        int frame = 0;
        character* target = env->get_target();
        // The payload is read before the target is tested, so a malformed record ends the run even
        // when there is no clip to move.
        if (r.payload_u16(r.m_pc + 3, &frame) && target != nullptr)
        {
            target->goto_frame(frame);
        }
        return true;
    }
    case 0x8C: // goto_frame_lbl
    {
        int after = 0;
        const char* label = r.payload_string(r.m_pc + 3, &after);
        character* target = env->get_target();
        if (label != nullptr && target != nullptr)
        {
            target->goto_labeled_frame(rt_stringi(label));
        }
        return true;
    }
    case 0x9F:
        run_goto_frame_exp(r);
        return true;
    case 0x9E: // call_frame
    {
        const as_value frame = env->pop();
        const smart_ptr<character> target = env->get_target();
        if (target != nullptr)
        {
            target->call_frame_actions(frame);
        }
        return true;
    }
    case 0x83: // get_url
    {
        int after = 0;
        const char* url = r.payload_string(r.m_pc + 3, &after);
        // The second text begins where the first one ended, and it is read only if the first was
        // complete.
        const char* target = url != nullptr ? r.payload_string(after, &after) : nullptr;
        if (target != nullptr)
        {
            get_url(r, url, target, as_value(target));
        }
        return true;
    }
    case 0x9A: // get_url2
    {
        r.need(2);
        const as_value target = r.top(0);
        rt_string url_buffer;
        rt_string target_buffer;
        // The URL and the target text are copied before the drop. An FSCommand handler gets the
        // target as text, while a load gets the original value, which may be a clip.
        const rt_string url(r.top(1).to_string(url_buffer));
        const rt_string target_text(target.to_string(target_buffer));
        env->drop(2);
        get_url(r, url.c_str(), target_text.c_str(), target);
        return true;
    }
    default:
        return false;
    }
}

} // namespace action_run
} // namespace flashrt
