/*
 * Implements the methods that scripts call on movie clips, from playback and depths to hit tests,
 * dragging, loading and drawing. The table at the end pairs each script name with a function,
 * which finds its clip through sprite_getptr, checks its arguments and stores any result through
 * set_result. Scripts count coordinates in pixels and the clips in twips, 20 to a pixel, so values
 * are scaled on the way in and out. Script depths are likewise shifted by DEPTH_OFFSET against the
 * display list. Functions that move, remove or create clips hold their own clip in a smart pointer
 * meanwhile.
 */
#include "flashrt/flashrt_as_sprite.h"

#include "flashrt/canvas.h"
#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_math.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/matrix.h"
#include "flashrt/point.h"
#include "flashrt/rect.h"
#include "flashrt/rgba.h"
#include "flashrt/root.h"
#include "flashrt/sprite_definition.h"
#include "flashrt/sprite_instance.h"

#include <cstdint>

namespace flashrt
{

namespace
{

/// ActionScript depths count from this display-list depth.
constexpr int DEPTH_OFFSET = 16384;

// The conversion goes through s32 because a direct cast of NaN or of a number out of range is
// undefined; NaN gives 0 and large values saturate.
int to_int(const as_value& v)
{
    return action_run::s32(v.to_number());
}

/// The display-list depth of the script depth `v`. Display-list depths are 16 bits: a depth
/// outside them would wrap onto another slot, so it is refused with a log line.
bool internal_depth(const as_value& v, const char* method, int* out)
{
    // The sum is made in 64 bits because to_int can return 2147483647, to which the offset could
    // not be added in an int. Script depth 0 becomes 16384, and 49151 becomes 65535, the last one
    // allowed.
    const long long depth = static_cast<long long>(to_int(v)) + DEPTH_OFFSET;
    if (depth < 0 || depth > 65535)
    {
        log_error("%s: depth %lld is outside the display list (-16384 to 49151)\n", method,
                  depth - DEPTH_OFFSET);
        // The output is not written on failure, so callers must test the result before they use
        // the depth.
        return false;
    }
    *out = static_cast<int>(depth);
    return true;
}

/// `v` clamped to lo..hi, where NaN gives hi.
float clamp_nan_high(float v, float lo, float hi)
{
    // The test is negated because every comparison with NaN is false: NaN fails v < hi and so
    // gives hi.
    if (!(v < hi))
    {
        return hi;
    }
    return v > lo ? v : lo;
}

// Converts a script's pixels to twips: 2.5 gives 50.
float twips(const as_value& v)
{
    return static_cast<float>(v.to_number()) * 20.0f;
}

void set_result(const fn_call& fn, const as_value& value)
{
    // Without a place for the result the value is dropped, and the call counts only for its
    // effects.
    if (fn.m_result != nullptr)
    {
        *fn.m_result = value;
    }
}

void set_null_result(const fn_call& fn)
{
    // The cast selects the object form of as_value, so the script receives a null object and not
    // undefined.
    set_result(fn, as_value(static_cast<as_object*>(nullptr)));
}

/// The clip's parent as a MovieClip; a dead parent link is cleared on the way.
sprite_instance* parent_clip(sprite_instance* clip)
{
    return cast_to<sprite_instance>(clip->get_parent());
}

/// gotoAndStop and gotoAndPlay: true when the argument was one they act on (`reached` tells
/// whether the frame was found).
bool goto_by_argument(const fn_call& fn, sprite_instance* clip, const char* message, bool* reached)
{
    if (fn.m_nargs < 1)
    {
        log_error("%s", message);
        return false;
    }
    const as_value& target = fn.arg(0);
    // A number that differs from itself is NaN. It is refused like any other unsuitable argument,
    // but without a log line.
    const bool number = target.is_number() && target.to_number() == target.to_number();
    if (!target.is_string() && !number)
    {
        // Returning false leaves `reached` untouched and tells the caller to leave the play state
        // alone.
        return false;
    }
    // Numbers are turned into text as well, so one goto_frame call handles both labels and frame
    // numbers.
    rt_string buffer;
    *reached = clip->goto_frame(target.to_string(buffer));
    return true;
}

} // namespace

// The static_cast is valid only because is(AS_SPRITE) has confirmed the kind of object; null and
// objects of other kinds give null.
template <>
sprite_instance* cast_to<sprite_instance>(as_object* object)
{
    return object != nullptr && object->is(AS_SPRITE) ? static_cast<sprite_instance*>(object) : nullptr;
}

// The object the method was called on comes first. If it is not a clip, the environment's current
// target is used, so a bare play() acts on the clip whose script is running. Null means there is
// neither, and the callers then do nothing.
sprite_instance* sprite_getptr(const fn_call& fn)
{
    if (sprite_instance* clip = cast_to<sprite_instance>(fn.m_this_ptr))
    {
        return clip;
    }
    return fn.m_env != nullptr ? cast_to<sprite_instance>(fn.m_env->get_target()) : nullptr;
}

// Reads x and y from a script object, applies the matrix and writes the result back into the same
// object. A member that get_member does not fill in counts as 0. With a matrix that only moves by
// 100 twips in x, an x of 10 becomes 200, then 300, and is stored as 15.
void transform_point(as_object* point, const matrix& m)
{
    if (point == nullptr)
    {
        return;
    }
    // Held because members are read and written several times, and the caller passes only a raw
    // pointer.
    smart_ptr<as_object> hold(point);
    as_value x(0.0);
    as_value y(0.0);
    point->get_member(rt_stringi("x"), &x);
    point->get_member(rt_stringi("y"), &y);
    const float px = twips(x);
    const float py = twips(y);
    // Column 2 of each row is the translation in twips; the factor 0.05 turns the sum back into
    // pixels.
    const float gx = (m.m_[0][2] + px * m.m_[0][0] + py * m.m_[0][1]) * 0.05f;
    const float gy = (m.m_[1][2] + px * m.m_[1][0] + py * m.m_[1][1]) * 0.05f;
    point->set_member(rt_stringi("x"), as_value(static_cast<double>(gx)));
    point->set_member(rt_stringi("y"), as_value(static_cast<double>(gy)));
}

// Makes a clip from a fresh, empty definition. It needs a player with a root, and without one no
// result is stored. The smart pointers keep both objects alive until the result has taken the
// clip.
void as_global_movieclip_ctor(const fn_call& fn)
{
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    root* r = owner != nullptr ? owner->get_root() : nullptr;
    if (r == nullptr)
    {
        return;
    }
    smart_ptr<sprite_definition> def = new (swf::MEMHINT_DEFAULT) sprite_definition(owner, nullptr);
    smart_ptr<sprite_instance> clip =
        new (swf::MEMHINT_DEFAULT) sprite_instance(owner, def.get_ptr(), r, r->get_root_movie(), 0);
    set_result(fn, as_value(clip.get_ptr()));
}

// Playback.

void sprite_play(const fn_call& fn)
{
    if (sprite_instance* clip = sprite_getptr(fn))
    {
        clip->set_play_state(character::PLAY);
    }
}

void sprite_stop(const fn_call& fn)
{
    if (sprite_instance* clip = sprite_getptr(fn))
    {
        clip->set_play_state(character::STOP);
    }
}

// Whether the frame was found does not matter here: the clip stops in either case. Only a missing
// or unsuitable argument leaves it running.
void sprite_goto_and_stop(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    // The clip is held so that it is still there for set_play_state, whatever the goto releases.
    smart_ptr<sprite_instance> hold(clip);
    bool reached = false;
    if (goto_by_argument(fn, clip, "error: sprite_goto_and_stop needs one arg\n", &reached))
    {
        clip->set_play_state(character::STOP);
    }
}

void sprite_goto_and_play(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    bool reached = false;
    if (goto_by_argument(fn, clip, "error: sprite_goto_and_play needs one arg\n", &reached))
    {
        // A missing frame number is stopped by the goto itself; a missing label stops the same way.
        clip->set_play_state(reached ? character::PLAY : character::STOP);
    }
}

void sprite_next_frame(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    const int frame = clip->get_current_frame();
    if (frame < clip->get_frame_count())
    {
        clip->goto_frame(frame + 1);
    }
    // The clip stops whether or not it has moved.
    clip->set_play_state(character::STOP);
}

void sprite_prev_frame(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    const int frame = clip->get_current_frame();
    // Frame 0 has no predecessor, so there the call only stops the clip.
    if (frame > 0)
    {
        clip->goto_frame(frame - 1);
    }
    clip->set_play_state(character::STOP);
}

void sprite_get_bytes_loaded(const fn_call& fn)
{
    if (sprite_instance* clip = sprite_getptr(fn))
    {
        set_result(fn, as_value(clip->get_loaded_bytes()));
    }
}

void sprite_get_bytes_total(const fn_call& fn)
{
    if (sprite_instance* clip = sprite_getptr(fn))
    {
        set_result(fn, as_value(clip->get_file_bytes()));
    }
}

// Depths and the display list.

void sprite_swap_depths(const fn_call& fn)
{
    // Takes either a depth or another clip. A free depth simply receives the clip; otherwise the
    // clip trades places with its partner, which must be a clip with the same parent.
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    if (fn.m_nargs != 1)
    {
        log_error("swapDepths needs one arg\n");
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    const as_value& arg = fn.arg(0);
    sprite_instance* partner = nullptr;
    // NaN fails this test and is then refused below as an invalid argument, because it is not an
    // object.
    if (arg.is_number() && arg.to_number() == arg.to_number())
    {
        int depth = 0;
        // The depth is compared only after internal_depth has filled it in. Asking for the clip's
        // present depth does nothing, which also keeps the clip from being swapped with itself.
        if (!internal_depth(arg, "swapDepths", &depth) || depth == clip->get_depth())
        {
            return;
        }
        sprite_instance* parent = parent_clip(clip);
        if (parent == nullptr)
        {
            log_error("can't do _root.swapDepths\n");
            return;
        }
        character* occupant = parent->get_display_list().get_character_at_depth(depth);
        if (occupant == nullptr)
        {
            // Nothing occupies the depth, so the list moves the clip and no partner is needed.
            parent->get_display_list().change_character_depth(clip, depth);
            return;
        }
        // An occupant that is not a clip gives null here, and the swap is refused below.
        partner = cast_to<sprite_instance>(occupant);
    }
    else
    {
        if (!arg.is_object())
        {
            log_error("swapDepths has received invalid arg\n");
            return;
        }
        partner = cast_to<sprite_instance>(arg.to_object());
    }
    if (partner == nullptr)
    {
        log_error("It is impossible to swap NULL character\n");
        return;
    }
    character* parent = clip->get_parent();
    sprite_instance* parent_sprite = cast_to<sprite_instance>(parent);
    // A partner found by depth is on the parent's list already; this check matters for a clip
    // passed as the argument, which may live anywhere. It also refuses a clip whose parent is not
    // a clip.
    if (parent_sprite == nullptr || partner->get_parent() != parent)
    {
        log_error("MovieClips should have the same parent\n");
        return;
    }
    // The clip's own depth is saved before it is overwritten. Both depths and the list entries
    // have to change together, or the depth a clip reports would no longer match its place in the
    // list.
    const std::uint16_t own_depth = clip->get_depth();
    clip->set_depth(partner->get_depth());
    partner->set_depth(own_depth);
    parent_sprite->get_display_list().swap_characters(clip, partner);
}

void sprite_duplicate_movieclip(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    if (fn.m_nargs < 2)
    {
        log_error("duplicateMovieClip needs 2 or 3 args\n");
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    int depth = 0;
    // A refused depth gives the script a null object, while too few arguments, above, leave the
    // result unset.
    if (!internal_depth(fn.arg(1), "duplicateMovieClip", &depth))
    {
        set_null_result(fn);
        return;
    }
    // A name that is not a string is not converted; the copy gets an empty name.
    const rt_string name = fn.arg(0).is_string() ? fn.arg(0).to_rt_string() : rt_string();
    smart_ptr<character> copy = clip->clone_display_object(name, depth);
    // The third argument is used only when exactly three are passed. Its members are copied onto
    // the finished copy, so they override what the clone brought along.
    if (copy != nullptr && fn.m_nargs == 3)
    {
        if (as_object* init = fn.arg(2).to_object())
        {
            init->copy_to(copy.get_ptr());
        }
    }
    set_result(fn, as_value(copy.get_ptr()));
}

void sprite_get_depth(const fn_call& fn)
{
    if (sprite_instance* clip = sprite_getptr(fn))
    {
        // This undoes the shift of internal_depth: list depth 16384 is reported as 0, and list
        // depth 0 as -16384.
        set_result(fn, as_value(static_cast<int>(clip->get_depth()) - DEPTH_OFFSET));
    }
}

void sprite_create_empty_movieclip(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    if (fn.m_nargs != 2)
    {
        log_error("createEmptyMovieClip needs 2 args\n");
        return;
    }
    int depth = 0;
    // A refused depth returns without storing a result, unlike duplicateMovieClip and attachMovie,
    // which store null.
    if (!internal_depth(fn.arg(1), "createEmptyMovieClip", &depth))
    {
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    set_result(fn, as_value(clip->add_empty_movieclip(fn.arg(0).to_string(), depth)));
}

void sprite_remove_movieclip(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    // The parent's list may own the last reference, so the clip is held until the removal has
    // finished.
    smart_ptr<sprite_instance> hold(clip);
    if (sprite_instance* parent = parent_clip(clip))
    {
        parent->remove_display_object(clip);
    }
}

void sprite_getnexthighestdepth(const fn_call& fn)
{
    if (sprite_instance* clip = sprite_getptr(fn))
    {
        // The clip answers in display-list depths, so the offset is taken off before the script
        // sees the number.
        set_result(fn, as_value(clip->get_highest_depth() - DEPTH_OFFSET));
    }
}

void sprite_instance_at_depth(const fn_call& fn)
{
    // Null is stored first, so each early return below already has its answer.
    set_null_result(fn);
    sprite_instance* clip = sprite_getptr(fn);
    int depth = 0;
    if (clip == nullptr || fn.m_nargs < 1 || !internal_depth(fn.arg(0), "getInstanceAtDepth", &depth))
    {
        return;
    }
    // Any kind of character at that depth is returned, not only clips.
    if (character* ch = clip->get_display_list().get_character_at_depth(depth))
    {
        set_result(fn, as_value(ch));
    }
}

void sprite_create_text_field(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    // From here on each refusal leaves null as the result; only a call without a clip stores
    // nothing.
    set_null_result(fn);
    if (fn.m_nargs != 6)
    {
        log_error("createTextField: the number of arguments must be 6\n");
        return;
    }
    int depth = 0;
    if (!internal_depth(fn.arg(1), "createTextField", &depth))
    {
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    // Position and size are cut to whole numbers, so 10.7 becomes 10, and they are passed on
    // without scaling to twips here.
    set_result(fn,
               as_value(clip->create_text_field(fn.arg(0).to_string(), depth, to_int(fn.arg(2)),
                                                to_int(fn.arg(3)), to_int(fn.arg(4)), to_int(fn.arg(5)))));
}

void sprite_attach_movie(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    if (fn.m_nargs < 3)
    {
        log_error("attachMovie needs 3 or 4 args\n");
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    int depth = 0;
    if (!internal_depth(fn.arg(2), "attachMovie", &depth))
    {
        set_null_result(fn);
        return;
    }
    // The arguments are the exported symbol's id, the new clip's name and its depth, in that
    // order.
    smart_ptr<character> attached =
        clip->attach_movie(fn.arg(0).to_rt_string(), fn.arg(1).to_rt_string(), depth);
    // Members of the fourth argument are copied only after the clip has been attached, and only if
    // that succeeded. Further arguments do no harm here, whereas duplicateMovieClip wants exactly
    // three.
    if (attached != nullptr && fn.m_nargs > 3)
    {
        if (as_object* init = fn.arg(3).to_object())
        {
            init->copy_to(attached.get_ptr());
        }
    }
    set_result(fn, as_value(attached.get_ptr()));
}

// Hit tests and coordinates.

void sprite_hit_test(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    // False is stored first, so a missing target or a wrong call reads as no hit.
    set_result(fn, as_value(false));
    smart_ptr<sprite_instance> hold(clip);
    // One argument names another character to test against; two or more give a point.
    if (fn.m_nargs == 1)
    {
        character* target =
            fn.m_env != nullptr ? cast_to<character>(fn.m_env->find_target(fn.arg(0))) : nullptr;
        if (target == nullptr)
        {
            log_error("hitTest: can't find target\n");
            return;
        }
        set_result(fn, as_value(clip->hit_test(target)));
        return;
    }
    if (fn.m_nargs == 0)
    {
        log_error("hitTest() wrong parameters\n");
        return;
    }
    const as_value& ax = fn.arg(0);
    const as_value& ay = fn.arg(1);
    // A coordinate that is not a number, or is NaN, counts as 0. Even the text "10" counts as 0
    // because only real numbers are taken.
    const float x = ax.is_number() && ax.to_number() == ax.to_number() ? twips(ax) : 0.0f;
    const float y = ay.is_number() && ay.to_number() == ay.to_number() ? twips(ay) : 0.0f;
    // The shape flag is read only with exactly three arguments; otherwise the test runs with it
    // false.
    const bool shape_flag = fn.m_nargs == 3 && fn.arg(2).to_bool();
    set_result(fn, as_value(clip->hit_test(x, y, shape_flag)));
}

void sprite_get_bounds(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr)
    {
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    // A single argument that is not a character names no space: the clip's own is used.
    character* space = fn.m_nargs == 1 ? cast_to<character>(fn.arg(0).to_object()) : nullptr;
    if (space == nullptr)
    {
        space = clip;
    }
    // The space may come from the script's argument, so it is held as well until its matrix has
    // been used.
    smart_ptr<character> hold_space(space);
    rect bound;
    clip->get_bound(&bound);
    // The bounds are in the parent's coordinates, so the parent's world matrix takes them to world
    // space. A clip without a parent has its bounds taken as world coordinates already.
    if (character* parent = clip->get_parent())
    {
        parent->get_world_matrix().transform(&bound);
    }
    matrix to_space;
    // The inverse of the chosen space's world matrix takes the bounds from world space into that
    // space. If the space is the clip itself, this gives its local bounds.
    to_space.set_inverse(space->get_world_matrix());
    to_space.transform(&bound);
    smart_ptr<as_object> result = new (swf::MEMHINT_DEFAULT) as_object(clip->get_player());
    // The factor 0.05 turns twips into pixels, so an edge at 300 is reported as 15.
    result->set_member(rt_stringi("xMin"), as_value(static_cast<double>(bound.m_x_min * 0.05f)));
    result->set_member(rt_stringi("yMin"), as_value(static_cast<double>(bound.m_y_min * 0.05f)));
    result->set_member(rt_stringi("xMax"), as_value(static_cast<double>(bound.m_x_max * 0.05f)));
    result->set_member(rt_stringi("yMax"), as_value(static_cast<double>(bound.m_y_max * 0.05f)));
    set_result(fn, as_value(result.get_ptr()));
}

void sprite_local_global(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr || fn.m_nargs != 1)
    {
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    // The matrix is copied before the point is touched, so setting the point's members cannot
    // change it halfway through.
    const matrix world = clip->get_world_matrix();
    transform_point(fn.arg(0).to_object(), world);
}

void sprite_global_local(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip == nullptr || fn.m_nargs != 1)
    {
        return;
    }
    smart_ptr<sprite_instance> hold(clip);
    matrix inverse;
    // The inverse world matrix makes this the opposite of localToGlobal: a point passed through
    // both comes back to its place, apart from rounding.
    inverse.set_inverse(clip->get_world_matrix());
    transform_point(fn.arg(0).to_object(), inverse);
}

// Dragging.

void sprite_start_drag(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    root* r = owner != nullptr ? owner->get_root() : nullptr;
    if (clip == nullptr || r == nullptr)
    {
        return;
    }
    // Without an argument the clip is not locked to the pointer.
    const bool lock_center = fn.m_nargs >= 1 && fn.arg(0).to_bool();
    rect bounds;
    const bool bounded = fn.m_nargs >= 2;
    if (bounded)
    {
        bounds.m_x_min = static_cast<float>(fn.arg(1).to_number());
        // Bounds apply as soon as a left edge is given. Each side that is left out gets a distant
        // limit in its own direction, so the sides that were given still work alone.
        bounds.m_y_min = fn.m_nargs >= 3 ? static_cast<float>(fn.arg(2).to_number()) : -199980.0f;
        bounds.m_x_max = fn.m_nargs >= 4 ? static_cast<float>(fn.arg(3).to_number()) : 199980.0f;
        bounds.m_y_max = fn.m_nargs >= 5 ? static_cast<float>(fn.arg(4).to_number()) : 199980.0f;
    }
    r->start_drag(clip, lock_center, bounded, bounds);
}

void sprite_stop_drag(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    root* r = owner != nullptr ? owner->get_root() : nullptr;
    // Only the clip that is being dragged can end the drag here. The stop_drag instruction, by
    // contrast, ends whichever drag is active.
    if (clip != nullptr && r != nullptr && r->get_drag_state().m_character == clip)
    {
        r->stop_drag();
    }
}

// Loading.

void sprite_loadmovie(const fn_call& fn)
{
    if (sprite_getptr(fn) == nullptr || fn.m_env == nullptr || fn.m_nargs < 1)
    {
        return;
    }
    fn.m_env->load_file(fn.arg(0).to_string(), as_value(fn.m_this_ptr));
}

void sprite_unloadmovie(const fn_call& fn)
{
    if (sprite_getptr(fn) == nullptr || fn.m_env == nullptr)
    {
        return;
    }
    // Unloading goes through the same load_file call as loadMovie, with the called object as the
    // target.
    fn.m_env->load_file("", as_value(fn.m_this_ptr));
}

// Drawing.

void sprite_begin_fill(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    canvas* c = clip != nullptr ? clip->get_canvas() : nullptr;
    if (c == nullptr)
    {
        return;
    }
    // Opaque black is the colour when the script passes none.
    rgba color(0, 0, 0, 255);
    if (fn.m_nargs >= 1)
    {
        // The colour is packed as 0xRRGGBB, and each cast keeps the low 8 bits: 0xFF8000 gives
        // 255, 128 and 0.
        const std::uint32_t rgb = static_cast<std::uint32_t>(to_int(fn.arg(0)));
        color.m_r = static_cast<std::uint8_t>(rgb >> 16);
        color.m_g = static_cast<std::uint8_t>(rgb >> 8);
        color.m_b = static_cast<std::uint8_t>(rgb);
    }
    if (fn.m_nargs >= 2)
    {
        int alpha = to_int(fn.arg(1));
        // Alpha is a percentage, limited to 0..100 so that the scaled value fits a byte. 50 gives
        // 12750 / 100, which is cut to 127.
        alpha = alpha < 0 ? 0 : (alpha > 100 ? 100 : alpha);
        color.m_a = static_cast<std::uint8_t>(alpha * 255 / 100);
    }
    c->begin_fill(color);
}

void sprite_end_fill(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (canvas* c = clip != nullptr ? clip->get_canvas() : nullptr)
    {
        c->end_fill();
    }
}

void sprite_line_to(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    canvas* c = clip != nullptr ? clip->get_canvas() : nullptr;
    // A call with fewer than two arguments is ignored, so no half-given point reaches the canvas.
    if (c != nullptr && fn.m_nargs >= 2)
    {
        c->line_to(twips(fn.arg(0)), twips(fn.arg(1)));
    }
}

void sprite_move_to(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    canvas* c = clip != nullptr ? clip->get_canvas() : nullptr;
    if (c != nullptr && fn.m_nargs >= 2)
    {
        c->move_to(twips(fn.arg(0)), twips(fn.arg(1)));
    }
}

void sprite_curve_to(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    canvas* c = clip != nullptr ? clip->get_canvas() : nullptr;
    if (c != nullptr && fn.m_nargs >= 4)
    {
        // The four values keep the script's order: the control point first, then the end point.
        c->curve_to(twips(fn.arg(0)), twips(fn.arg(1)), twips(fn.arg(2)), twips(fn.arg(3)));
    }
}

void sprite_clear(const fn_call& fn)
{
    if (sprite_instance* clip = sprite_getptr(fn))
    {
        clip->clear_canvas();
    }
}

void sprite_line_style(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    canvas* c = clip != nullptr ? clip->get_canvas() : nullptr;
    if (c == nullptr)
    {
        return;
    }
    // A call without arguments sets no style: it resets the current line to 0 and then adds a
    // path, so that path starts with the reset value.
    if (fn.m_nargs == 0)
    {
        c->m_current_line = 0;
        c->add_path(false);
        return;
    }
    // Thickness is limited to 0..255 pixels, and NaN gives 255. The upper limit also makes the
    // conversion below fit: 255 * 20 is 5100, well within 16 bits.
    const float thickness = clamp_nan_high(static_cast<float>(fn.arg(0).to_number()), 0.0f, 255.0f);
    rgba color(0, 0, 0, 255);
    if (fn.m_nargs >= 2)
    {
        // The number passes through a float, which holds whole numbers exactly up to 16777216, so
        // every colour up to 0xFFFFFF survives unchanged.
        const double rgb_number = static_cast<float>(fn.arg(1).to_number());
        const std::uint32_t rgb = static_cast<std::uint32_t>(action_run::s32(rgb_number));
        color.m_r = static_cast<std::uint8_t>(rgb >> 16);
        color.m_g = static_cast<std::uint8_t>(rgb >> 8);
        color.m_b = static_cast<std::uint8_t>(rgb);
    }
    if (fn.m_nargs >= 3)
    {
        const float alpha = clamp_nan_high(static_cast<float>(fn.arg(2).to_number()), 0.0f, 100.0f);
        // The percentage is scaled to a byte and cut: 50 gives 127. A NaN has become 100 above, so
        // the cast never meets one.
        color.m_a = static_cast<std::uint8_t>(alpha * 2.55f);
    }
    // The width is handed over in whole twips, so 1.5 pixels become 30.
    c->set_line_style(static_cast<std::uint16_t>(thickness * 20.0f), color);
}

// Other methods.

void sprite_set_fps(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    // Exactly one argument is accepted; any other number leaves the rate unchanged without a log
    // line.
    if (clip != nullptr && fn.m_nargs == 1)
    {
        clip->set_fps(static_cast<float>(fn.arg(0).to_number()));
    }
}

void sprite_add_script(const fn_call& fn)
{
    sprite_instance* clip = sprite_getptr(fn);
    if (clip != nullptr && fn.m_nargs == 2)
    {
        // The first argument is the frame and the second the function for it. The frame number is
        // passed on without a range check here.
        clip->add_script(to_int(fn.arg(0)), fn.arg(1).to_function());
    }
}

// The array size comes from SPRITE_METHOD_COUNT, so a new method needs that count raised too. With
// too many rows the table does not compile; with too few, the rows left over at the end are filled
// with nulls.
const native_method SPRITE_METHODS[SPRITE_METHOD_COUNT] = {
    {"play", &sprite_play},
    {"stop", &sprite_stop},
    {"gotoAndStop", &sprite_goto_and_stop},
    {"gotoAndPlay", &sprite_goto_and_play},
    {"nextFrame", &sprite_next_frame},
    {"prevFrame", &sprite_prev_frame},
    {"getBytesLoaded", &sprite_get_bytes_loaded},
    {"getBytesTotal", &sprite_get_bytes_total},
    {"swapDepths", &sprite_swap_depths},
    {"duplicateMovieClip", &sprite_duplicate_movieclip},
    {"getDepth", &sprite_get_depth},
    {"createEmptyMovieClip", &sprite_create_empty_movieclip},
    {"removeMovieClip", &sprite_remove_movieclip},
    {"hitTest", &sprite_hit_test},
    {"getBounds", &sprite_get_bounds},
    {"localToGlobal", &sprite_local_global},
    {"globalToLocal", &sprite_global_local},
    {"startDrag", &sprite_start_drag},
    {"stopDrag", &sprite_stop_drag},
    {"loadMovie", &sprite_loadmovie},
    {"unloadMovie", &sprite_unloadmovie},
    {"getNextHighestDepth", &sprite_getnexthighestdepth},
    {"getInstanceAtDepth", &sprite_instance_at_depth},
    {"createTextField", &sprite_create_text_field},
    {"attachMovie", &sprite_attach_movie},
    {"beginFill", &sprite_begin_fill},
    {"endFill", &sprite_end_fill},
    {"lineTo", &sprite_line_to},
    {"moveTo", &sprite_move_to},
    {"curveTo", &sprite_curve_to},
    {"clear", &sprite_clear},
    {"lineStyle", &sprite_line_style},
    {"setFPS", &sprite_set_fps},
    {"addFrameScript", &sprite_add_script},
};

} // namespace flashrt
