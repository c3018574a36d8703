/*
 * Manages what a clip contains and how it appears: placing, replacing, cloning and removing
 * children, the drawing canvas, hit tests, bounds and drawing. Timeline tags and script calls both
 * end in m_display_list, which holds the children by depth. New characters are held in a smart
 * pointer until the list has them, and the raw pointers returned give the caller no ownership.
 * Points and bounds go through the clip's own matrix, so each level speaks to its children in its
 * own coordinates and to its parent in the parent's. Dragging, mouse state, background and frame
 * rate are shared by the whole movie and are forwarded to m_root.
 */
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_math.h"
#include "flashrt/as_transform.h"
#include "flashrt/canvas.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/place_object_2.h"
#include "flashrt/point.h"
#include "flashrt/rect.h"
#include "flashrt/render_handler.h"
#include "flashrt/root.h"
#include "flashrt/sprite_definition.h"
#include "flashrt/sprite_instance.h"

#include <cfloat>

namespace flashrt
{

namespace
{

// An inverted rectangle, with minima at the largest float and maxima at the lowest, so the first
// merge() replaces all four sides. Left unmerged, its width and height are negative.
rect empty_bound()
{
    return rect(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

// Grows `into` to cover both rectangles: 0..10 merged with 5..20 gives 0..20 on that axis.
void merge(rect* into, const rect& r)
{
    into->m_x_min = r.m_x_min < into->m_x_min ? r.m_x_min : into->m_x_min;
    into->m_x_max = r.m_x_max > into->m_x_max ? r.m_x_max : into->m_x_max;
    into->m_y_min = r.m_y_min < into->m_y_min ? r.m_y_min : into->m_y_min;
    into->m_y_max = r.m_y_max > into->m_y_max ? r.m_y_max : into->m_y_max;
}

/// The character's bound in world coordinates, through its parent's world matrix.
rect world_bound(character* ch)
{
    // get_bound() already answers in the parent's coordinates, so only the parent's world matrix
    // is applied; applying the character's own would count it twice.
    rect bound = empty_bound();
    ch->get_bound(&bound);
    if (character* parent = ch->get_parent())
    {
        parent->get_world_matrix().transform(&bound);
    }
    return bound;
}

} // namespace

// Places a new child for a timeline tag. Null does not always mean failure: it is also the answer
// when a matching child was already there and has only been moved.
character* sprite_instance::add_display_object(std::uint16_t character_id, const rt_string& name,
                                               const array<swf_event*>& events, int depth, bool replace,
                                               const cxform* cx, const matrix* mat, const effect* eff,
                                               float ratio, std::uint16_t clip_depth)
{
    character_def* def = m_def != nullptr ? m_def->get_character_def(character_id) : nullptr;
    if (def == nullptr)
    {
        log_error("sprite::add_display_object(): unknown cid = %d\n", character_id);
        return nullptr;
    }
    character* existing = m_display_list.get_character_at_depth(depth);
    // The same id and name at the same depth means that the timeline placed this child before, for
    // instance when it loops. Moving it keeps its playhead and variables. The address comparison
    // just saves comparing the text.
    if (existing != nullptr && existing->get_id() == character_id &&
        (&existing->get_name() == &name || existing->get_name() == name))
    {
        move_display_object(depth, cx, mat, eff, ratio, clip_depth);
        return nullptr;
    }
    if (character_nesting_refused(this, def, character_id))
    {
        return nullptr;
    }
    smart_ptr<character> ch = def->create_character_instance(this, character_id);
    if (ch == nullptr)
    {
        return nullptr;
    }
    // Name and handlers are set before the child joins the list and before the construct event is
    // sent, so the event finds its handler in place.
    ch->set_name(name);
    for (int i = 0; i < events.size(); ++i)
    {
        ch->set_member(events[i]->m_event.get_function_name(), events[i]->m_method);
    }
    m_display_list.add_display_object(ch.get_ptr(), depth, replace, cx, mat, eff, ratio, clip_depth);
    ch->on_event(event_id(event_id::CONSTRUCT));
    return ch.get_ptr();
}

void sprite_instance::move_display_object(int depth, const cxform* cx, const matrix* mat, const effect* eff,
                                          float ratio, std::uint16_t clip_depth)
{
    m_display_list.move_display_object(depth, cx, mat, eff, ratio, clip_depth);
}

// Unlike add_display_object(), this form sets no event handlers and sends no construct event.
void sprite_instance::replace_display_object(std::uint16_t character_id, const char* name, int depth,
                                             const cxform* cx, const matrix* mat, const effect* eff,
                                             float ratio, std::uint16_t clip_depth)
{
    character_def* def = m_def != nullptr ? m_def->get_character_def(character_id) : nullptr;
    if (def == nullptr)
    {
        log_error("sprite::replace_display_object(): unknown cid = %d\n", character_id);
        return;
    }
    if (character_nesting_refused(this, def, character_id))
    {
        return;
    }
    smart_ptr<character> ch = def->create_character_instance(this, character_id);
    if (ch == nullptr)
    {
        return;
    }
    // A null or empty name leaves the new character with the name it was created with.
    if (name != nullptr && name[0] != 0)
    {
        ch->set_name(rt_string(name));
    }
    m_display_list.replace_display_object(ch.get_ptr(), depth, cx, mat, eff, ratio, clip_depth);
}

void sprite_instance::replace_display_object(character* ch, const char* name, int depth, const cxform* cx,
                                             const matrix* mat, const effect* eff, float ratio,
                                             std::uint16_t clip_depth)
{
    // Keeps the character alive through the call even if the caller has only a raw pointer to it.
    smart_ptr<character> hold(ch);
    if (name != nullptr && name[0] != 0)
    {
        ch->set_name(rt_string(name));
    }
    m_display_list.replace_display_object(ch, depth, cx, mat, eff, ratio, clip_depth);
}

void sprite_instance::remove_display_object(int depth, int id)
{
    m_display_list.remove_display_object(depth, id);
}

void sprite_instance::remove_display_object(character* ch)
{
    m_display_list.remove_display_object(ch);
}

void sprite_instance::remove_display_object(const rt_string& name)
{
    // The name is resolved to a depth and an id first; an unknown name changes nothing.
    if (character* ch = m_display_list.get_character_by_name(name))
    {
        m_display_list.remove_display_object(ch->get_depth(), ch->get_id());
    }
}

void sprite_instance::clear_display_objects()
{
    m_display_list.clear();
}

character* sprite_instance::attach_movie(const rt_string& export_name, const rt_string& new_name, int depth)
{
    // The lookup climbs through the parents, so a clip can attach symbols that an enclosing movie
    // exports. Anything other than a sprite definition is refused, which the cast below relies on.
    character_def* def = find_exported_resource(export_name);
    if (def == nullptr || !def->is(AS_SPRITE_DEFINITION))
    {
        return nullptr;
    }
    movie_definition_sub* sprite_def = static_cast<movie_definition_sub*>(def);
    player* owner = get_player();
    // With a player, clips come from its factory; without one they are created directly.
    smart_ptr<character> clip = owner != nullptr ? owner->create_sprite_instance(sprite_def, m_root, this, -1)
                                                 : new (swf::MEMHINT_DEFAULT)
                                                       sprite_instance(nullptr, sprite_def, m_root, this, -1);
    clip->set_name(new_name);
    m_display_list.add_display_object(clip.get_ptr(), depth, true, nullptr, nullptr, nullptr, 0.0f, 0);
    // The new clip starts with copies of this clip's transforms, in its own block: this clip's
    // storage may change or go while the new clip lives.
    clip->set_cxform(get_cxform());
    clip->set_matrix(get_matrix());
    clip->set_effect(get_effect());
    // Advanced at once, so the clip is constructed, has had its load event and has run its first
    // actions before the caller gets it.
    clip->advance(1.0f);
    return clip.get_ptr();
}

character* sprite_instance::add_empty_movieclip(const char* name, int depth)
{
    player* owner = get_player();
    // The definition is made for this one clip, which keeps it alive through its own smart pointer
    // after the local one is gone.
    smart_ptr<sprite_definition> def = new (swf::MEMHINT_DEFAULT) sprite_definition(owner, nullptr);
    smart_ptr<character> clip = owner != nullptr
                                    ? owner->create_sprite_instance(def.get_ptr(), m_root, this, 0)
                                    : new (swf::MEMHINT_DEFAULT)
                                          sprite_instance(nullptr, def.get_ptr(), m_root, this, 0);
    clip->set_name(rt_string(name != nullptr ? name : ""));
    m_display_list.add_display_object(clip.get_ptr(), depth, true, nullptr, nullptr, nullptr, 0.0f, 0);
    return clip.get_ptr();
}

character* sprite_instance::create_text_field(const char* name, int depth, int x, int y, int width,
                                              int height)
{
    player* owner = get_player();
    smart_ptr<edit_text_character_def> def =
        new (swf::MEMHINT_DEFAULT) edit_text_character_def(owner, width, height);
    smart_ptr<character> field = owner != nullptr ? owner->create_edit_text_character(def.get_ptr(), this, 0)
                                                  : new (swf::MEMHINT_DEFAULT)
                                                        edit_text_character(nullptr, this, def.get_ptr(), 0);
    field->set_name(rt_string(name != nullptr ? name : ""));
    m_display_list.add_display_object(field.get_ptr(), depth, true, nullptr, nullptr, nullptr, 0.0f, 0);
    matrix m;
    // Positions are stored in twips, twenty to a pixel: x = 15 becomes 300. Converting to float
    // before multiplying avoids integer overflow for large values. The width and height go to the
    // definition unscaled.
    m.m_[0][2] = infinite_to_zero(static_cast<float>(x) * 20.0f);
    m.m_[1][2] = infinite_to_zero(static_cast<float>(y) * 20.0f);
    field->set_matrix(m);
    return field.get_ptr();
}

character* sprite_instance::clone_display_object(const rt_string& new_name, int depth)
{
    // The clone becomes a sibling, placed in the parent's display list, so a clip without a sprite
    // as its parent cannot be cloned.
    character* parent = get_parent();
    if (parent == nullptr || !parent->is(AS_SPRITE))
    {
        log_error("can't clone _root\n");
        return nullptr;
    }
    sprite_instance* parent_clip = static_cast<sprite_instance*>(parent);
    // A clip with id -1 whose definition is not a movie's is duplicated with its own definition,
    // as clips of other ids are.
    const int id = m_id == -1 && m_def != nullptr && m_def->is(AS_MOVIE_DEF_IMPL) ? -1 : 0;
    player* owner = get_player();
    smart_ptr<character> clip = owner != nullptr
                                    ? owner->create_sprite_instance(m_def.get_ptr(), m_root, parent, id)
                                    : new (swf::MEMHINT_DEFAULT)
                                          sprite_instance(nullptr, m_def.get_ptr(), m_root, parent, id);
    clip->set_name(new_name);
    // m_canvas is tested directly because get_canvas() would create an empty canvas for a clip
    // that has drawn nothing. The drawing is copied into a canvas of the clone's own.
    if (m_id != -1 && m_canvas != nullptr)
    {
        canvas* own = get_canvas();
        canvas* copy = own != nullptr ? static_cast<sprite_instance*>(clip.get_ptr())->get_canvas() : nullptr;
        if (copy != nullptr)
        {
            copy->copy_from(*own);
        }
    }
    // Ratio and clip depth are handed over with the placement; the transforms are passed as null
    // here and set on the clone just below.
    parent_clip->m_display_list.add_display_object(clip.get_ptr(), depth, true, nullptr, nullptr, nullptr,
                                                   m_ratio, m_clip_depth);
    clip->set_cxform(get_cxform());
    clip->set_matrix(get_matrix());
    clip->set_effect(get_effect());
    copy_to(clip.get_ptr());
    return clip.get_ptr();
}

// The answer is the canvas definition that receives the drawing commands, while m_canvas is the
// child character that shows it. The child is made once and is referenced by both this field and
// the display list.
canvas* sprite_instance::get_canvas()
{
    if (m_canvas == nullptr)
    {
        smart_ptr<canvas> def = new (swf::MEMHINT_DEFAULT) canvas(get_player());
        smart_ptr<character> ch = def->create_character_instance(this, -1);
        if (ch == nullptr)
        {
            return nullptr;
        }
        m_canvas = ch;
        m_display_list.add_display_object(ch.get_ptr(), get_highest_depth(), true, nullptr, nullptr, nullptr,
                                          0.0f, 0);
    }
    // Checked on each call, so a drawing child with some other kind of definition gives null
    // rather than a bad cast.
    character_def* def = m_canvas->get_character_def();
    return def != nullptr && def->is(AS_CANVAS) ? static_cast<canvas*>(def) : nullptr;
}

void sprite_instance::clear_canvas()
{
    if (m_canvas == nullptr)
    {
        return;
    }
    // The local reference keeps the character alive until it has left the list. The field is
    // cleared first, so a later get_canvas() makes a new one.
    smart_ptr<character> drawing = m_canvas;
    m_canvas = nullptr;
    remove_display_object(drawing.get_ptr());
}

// Puts an instance of `def` in this clip's place in the parent, under the same name, depth, ratio
// and clip depth. A clip without a parent has no such place and is refused.
character* sprite_instance::replace_me(character_def* def)
{
    character* parent = get_parent();
    if (parent == nullptr || def == nullptr)
    {
        log_error("character can't replace _root\n");
        return nullptr;
    }
    smart_ptr<character> ch = def->create_character_instance(parent, 0);
    if (ch == nullptr)
    {
        return nullptr;
    }
    ch->set_parent(parent);
    // The parent's display list may hold the last reference to this clip, so no member is read
    // after this call.
    parent->replace_display_object(ch.get_ptr(), get_name().c_str(), m_depth, nullptr, nullptr, nullptr,
                                   m_ratio, m_clip_depth);
    return ch.get_ptr();
}

// Replaces this clip with a whole movie. Inside a parent, the movie becomes a clip with id -1 at
// the same depth; without a parent, a new root is made and its root movie is the answer.
character* sprite_instance::replace_me(movie_definition* def)
{
    if (def == nullptr || !def->is(AS_MOVIE_DEF_IMPL))
    {
        log_error("replace_me: not a movie definition; nothing replaced\n");
        return nullptr;
    }
    movie_def_impl* movie = static_cast<movie_def_impl*>(def);
    character* parent = get_parent();
    player* owner = get_player();
    if (parent != nullptr)
    {
        smart_ptr<character> clip =
            owner != nullptr ? owner->create_sprite_instance(movie, m_root, parent, -1)
                             : new (swf::MEMHINT_DEFAULT) sprite_instance(nullptr, movie, m_root, parent, -1);
        parent->replace_display_object(clip.get_ptr(), get_name().c_str(), m_depth, nullptr, nullptr, nullptr,
                                       m_ratio, m_clip_depth);
        return clip.get_ptr();
    }
    smart_ptr<root> new_root = movie->create_instance();
    if (owner != nullptr)
    {
        // Nothing else holds the new root: the player keeps it, or it would die on return.
        owner->adopt_root(new_root.get_ptr());
    }
    return new_root != nullptr ? new_root->get_root_movie() : nullptr;
}

// Returns a used clip to the state the constructor gives it, while m_def and m_root stay as they
// are. A field added to the constructor with per-instance state needs a reset here too, or the
// next use would inherit the old value.
void sprite_instance::recycle(character* parent, int id)
{
    character::recycle(parent, id);
    m_play_state = PLAY;
    m_current_frame = 0;
    m_on_event_enterframe = false;
    m_enabled = true;
    m_constructed = false;
    m_advanced_once = false;
    // Built anew so that the done flags start at false and the init tags run again for the new
    // use.
    destruct(m_init_actions);
    m_init_actions = nullptr;
    if (m_def != nullptr && m_def->has_init_actions())
    {
        m_init_actions = new (swf::MEMHINT_DEFAULT) init_actions();
        m_init_actions->m_done.resize(m_def->get_frame_count());
        for (int i = 0; i < m_init_actions->m_done.size(); ++i)
        {
            m_init_actions->m_done[i] = false;
        }
    }
    // Dropping the environment keeps one use's script state from reaching the next;
    // get_environment() makes a fresh one on demand.
    destruct(m_as_environment);
    m_as_environment = nullptr;
    m_action_list.resize(0);
    m_goto_frame_action_list.resize(0);
    m_canvas = nullptr;
    m_transform = nullptr;
    release_frame_scripts();
    m_frame_script = nullptr;
}

// Finds which character should get the mouse at a point given in the parent's coordinates. The
// point is taken through the inverse matrix before the children see it.
character* sprite_instance::get_topmost_mouse_entity(float x, float y)
{
    if (!m_visible)
    {
        return nullptr;
    }
    point local;
    get_matrix().transform_by_inverse(&local, point(x, y));
    bool hit = false;
    character* result = nullptr;
    character* handler = nullptr;
    // Runs from the end of the list, where the topmost child is, down to the bottom.
    for (int i = m_display_list.size() - 1; i >= 0; --i)
    {
        character* ch = m_display_list.get_character(i);
        if (!ch->get_visible())
        {
            continue;
        }
        result = ch->get_topmost_mouse_entity(local.m_x, local.m_y);
        if (result != nullptr)
        {
            hit = true;
            // A hit on something that cannot handle the mouse does not end the search: a lower
            // child that can handle it may still be found.
            if (result->can_handle_mouse_event())
            {
                handler = result;
                break;
            }
        }
        else if (ch->get_name() == "hitzone")
        {
            break;
        }
    }
    if (!hit)
    {
        return nullptr;
    }
    // A clip that handles mouse events itself takes them in place of its children, but only if one
    // of them was hit.
    if (can_handle_mouse_event())
    {
        return this;
    }
    return handler != nullptr ? handler : result;
}

// Tests the actual children, not the bounding box, so a point in a gap between them misses. One
// hit is enough and the order does not matter.
bool sprite_instance::hit_test(float x, float y)
{
    if (!m_visible)
    {
        return false;
    }
    point local;
    get_matrix().transform_by_inverse(&local, point(x, y));
    for (int i = 0; i < m_display_list.size(); ++i)
    {
        character* ch = m_display_list.get_character(i);
        if (ch->get_visible() && ch->hit_test(local.m_x, local.m_y))
        {
            return true;
        }
    }
    return false;
}

bool sprite_instance::hit_test(float x, float y, bool shape_flag)
{
    if (shape_flag)
    {
        return hit_test(x, y);
    }
    // The box test works in world coordinates and counts the edges as inside.
    const rect bound = world_bound(this);
    return x >= bound.m_x_min && x <= bound.m_x_max && y >= bound.m_y_min && y <= bound.m_y_max;
}

bool sprite_instance::hit_test(character* other)
{
    if (other == nullptr)
    {
        return false;
    }
    const rect a = world_bound(this);
    const rect b = world_bound(other);
    // The boxes overlap when they overlap on both axes. Touching counts: 0..10 and 10..20 meet at
    // 10.
    return a.m_x_min <= b.m_x_max && b.m_x_min <= a.m_x_max && a.m_y_min <= b.m_y_max &&
           b.m_y_min <= a.m_y_max;
}

// The children's bounds are in this clip's coordinates, so its matrix carries each one into the
// parent's before merging. Without a child that has an area, the result stays the inverted empty
// rectangle.
void sprite_instance::get_bound(rect* bound)
{
    *bound = empty_bound();
    for (int i = 0; i < m_display_list.size(); ++i)
    {
        rect child = empty_bound();
        m_display_list.get_character(i)->get_bound(&child);
        // Leaves out children with no width or no height, and with them the inverted rectangles of
        // empty clips, which must not go through the matrix.
        if (child.m_x_max - child.m_x_min > 0.0f && child.m_y_max - child.m_y_min > 0.0f)
        {
            get_matrix().transform(&child);
            merge(bound, child);
        }
    }
}

void sprite_instance::display()
{
    if (!m_visible)
    {
        return;
    }
    // The parent's display list (or the root) holds the clip while it draws.
    if (m_world_matrix_dirty)
    {
        update_world_matrix();
    }
    if (m_world_cxform_dirty)
    {
        update_world_cxform();
    }
    // A clip can be drawn before its first advance, for example when it was placed without one.
    // Advancing it here constructs it and runs its first actions before it shows.
    if (!m_advanced_once)
    {
        advance(1.0f);
    }
    if (m_display_list.size() > 0)
    {
        const int mode = get_effect().m_blend_mode;
        // The player is fetched only for a mode other than normal, so ordinary clips skip the
        // blend stack altogether.
        player* owner = mode != blend_mode::BLEND_NORMAL ? get_player() : nullptr;
        // Only the outermost blended clip sets a mode. A blended clip inside it finds the stack in
        // use and draws under the outer mode.
        if (owner != nullptr && owner->get_blend_mode_stack().size() == 0)
        {
            owner->get_blend_mode_stack().push_back(mode);
            if (s_render_handler != nullptr)
            {
                s_render_handler->set_blend_mode(static_cast<blend_mode::id>(mode));
            }
            m_display_list.display();
            owner->get_blend_mode_stack().pop_back();
            if (s_render_handler != nullptr)
            {
                // Going back to normal is right because the stack was empty when this clip set its
                // mode.
                s_render_handler->set_blend_mode(blend_mode::BLEND_NORMAL);
            }
        }
        else
        {
            m_display_list.display();
        }
    }
    // Called after the children, so what the callback draws lands on top of them.
    if (has_display_callback())
    {
        do_display_callback();
    }
}

void sprite_instance::update_world_matrix()
{
    // The clip's own matrix comes first, because the children's world matrices build on it. The
    // color transform below follows the same order.
    character::update_world_matrix();
    for (int i = 0; i < m_display_list.size(); ++i)
    {
        m_display_list.get_character(i)->update_world_matrix();
    }
}

void sprite_instance::update_world_cxform()
{
    character::update_world_cxform();
    for (int i = 0; i < m_display_list.size(); ++i)
    {
        m_display_list.get_character(i)->update_world_cxform();
    }
}

void sprite_instance::attach_display_callback(const char* path, display_callback callback, void* user)
{
    if (path == nullptr)
    {
        return;
    }
    const array<with_stack_entry> empty;
    // The path is resolved as a script variable in this clip's environment, so it can name a
    // character elsewhere in the movie. If it does not lead to a character, nothing is attached.
    const as_value target = get_environment()->get_variable(rt_string(path), empty);
    as_object* object = target.to_object();
    if (object != nullptr && object->is(AS_CHARACTER))
    {
        static_cast<character*>(object)->set_display_callback(callback, user);
    }
}

void sprite_instance::get_drag_state(drag_state* state)
{
    // Without a root `state` is left as it was, so the caller should fill it with defaults
    // beforehand.
    if (m_root != nullptr)
    {
        *state = m_root->get_drag_state();
    }
}

void sprite_instance::set_drag_state(const drag_state& state)
{
    if (m_root == nullptr)
    {
        return;
    }
    m_root->set_drag_state(state);
    // The drag is carried out in the character's advance(), so a sleeping character has to be
    // woken to follow the mouse.
    set_needs_advance_up(state.m_character);
}

void sprite_instance::stop_drag()
{
    if (m_root != nullptr)
    {
        m_root->stop_drag();
    }
}

// Looks in this clip's definition if that is a movie, then asks the parent, so the nearest
// enclosing movie wins. Null means that no level exports the name.
character_def* sprite_instance::find_exported_resource(const rt_string& name)
{
    if (m_def != nullptr && m_def->is(AS_MOVIE_DEF_IMPL))
    {
        if (character_def* def = m_def->get_exported_resource(name))
        {
            return def;
        }
    }
    character* parent = get_parent();
    return parent != nullptr ? parent->find_exported_resource(name) : nullptr;
}

void sprite_instance::get_mouse_state(int* x, int* y, int* buttons)
{
    // As with get_drag_state(), the outputs are not written when there is no root.
    if (m_root != nullptr)
    {
        m_root->get_mouse_state(x, y, buttons);
    }
}

float sprite_instance::get_pixel_scale() const
{
    return m_root != nullptr ? m_root->get_pixel_scale() : 1.0f;
}

character* sprite_instance::get_root_movie()
{
    return m_root != nullptr ? m_root->get_root_movie() : nullptr;
}

float sprite_instance::get_background_alpha() const
{
    // Turns the 0 to 255 alpha into 0.0 to 1.0: 51 gives 0.2. Without a root the background counts
    // as opaque.
    return m_root != nullptr ? m_root->get_background_color().m_a / 255.0f : 1.0f;
}

void sprite_instance::set_background_color(const rgba& color)
{
    if (m_root != nullptr)
    {
        m_root->set_background_color(color);
    }
}

void sprite_instance::set_fps(float fps)
{
    if (m_root != nullptr)
    {
        m_root->set_frame_rate(fps);
    }
}

int sprite_instance::get_file_bytes() const
{
    // Only movie definitions have a file size, so clips made from a plain sprite definition answer
    // 0.
    return m_def != nullptr && m_def->is(AS_MOVIE_DEF_IMPL)
               ? static_cast<int>(static_cast<movie_def_impl*>(m_def.get_ptr())->get_file_bytes())
               : 0;
}

int sprite_instance::get_loaded_bytes() const
{
    return m_def != nullptr && m_def->is(AS_MOVIE_DEF_IMPL)
               ? static_cast<movie_def_impl*>(m_def.get_ptr())->get_loaded_bytes()
               : 0;
}

} // namespace flashrt
