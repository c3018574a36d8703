#pragma once

#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_value.h"

namespace flashrt
{

class matrix;
class sprite_instance;
struct fn_call;

/// `object` when it is a MovieClip, else null.
template <>
sprite_instance* cast_to<sprite_instance>(as_object* object);

/// The clip a MovieClip native works on: the call's this object when it is a MovieClip, else the
/// calling environment's target when that is one, else null.
sprite_instance* sprite_getptr(const fn_call& fn);

/// Rewrites the "x" and "y" members (pixels; a missing one counts as 0) of `point` through `m`,
/// whose translation is in twips. A null point is left alone.
void transform_point(as_object* point, const matrix& m);

/// The global "MovieClip" constructor: a new empty clip of the current root's main timeline,
/// placed in no display list. Without a player or a current root the result stays undefined.
void as_global_movieclip_ctor(const fn_call& fn);

/// One native method of a built-in class: its script name and its function.
struct native_method
{
    const char* m_name;
    as_c_function_ptr m_func;
};

/// The MovieClip methods in the order the MovieClip method map adds them.
constexpr int SPRITE_METHOD_COUNT = 34;
extern const native_method SPRITE_METHODS[SPRITE_METHOD_COUNT];

void sprite_play(const fn_call& fn);
void sprite_stop(const fn_call& fn);
void sprite_goto_and_stop(const fn_call& fn);
void sprite_goto_and_play(const fn_call& fn);
void sprite_next_frame(const fn_call& fn);
void sprite_prev_frame(const fn_call& fn);
void sprite_get_bytes_loaded(const fn_call& fn);
void sprite_get_bytes_total(const fn_call& fn);
void sprite_swap_depths(const fn_call& fn);
void sprite_duplicate_movieclip(const fn_call& fn);
void sprite_get_depth(const fn_call& fn);
void sprite_create_empty_movieclip(const fn_call& fn);
void sprite_remove_movieclip(const fn_call& fn);
void sprite_hit_test(const fn_call& fn);
void sprite_get_bounds(const fn_call& fn);
void sprite_local_global(const fn_call& fn);
void sprite_global_local(const fn_call& fn);
void sprite_start_drag(const fn_call& fn);
void sprite_stop_drag(const fn_call& fn);
void sprite_loadmovie(const fn_call& fn);
void sprite_unloadmovie(const fn_call& fn);
void sprite_getnexthighestdepth(const fn_call& fn);
void sprite_instance_at_depth(const fn_call& fn);
void sprite_create_text_field(const fn_call& fn);
void sprite_attach_movie(const fn_call& fn);
void sprite_begin_fill(const fn_call& fn);
void sprite_end_fill(const fn_call& fn);
void sprite_line_to(const fn_call& fn);
void sprite_move_to(const fn_call& fn);
void sprite_curve_to(const fn_call& fn);
void sprite_clear(const fn_call& fn);
void sprite_line_style(const fn_call& fn);
void sprite_set_fps(const fn_call& fn);
void sprite_add_script(const fn_call& fn);

} // namespace flashrt
