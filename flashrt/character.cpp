/*
 * Holds the display state common to placed characters: name, transforms, colour, effect and the
 * link to the parent. The name, matrix, colour transform and effect are pointers to shared
 * defaults or outside values until a setter stores a private copy in m_custom. World values are
 * cached behind dirty flags and rebuilt from the topmost dirty ancestor. Questions such as the
 * movie or the mouse state go up the parent chain, and the display list methods here are empty
 * defaults for overriding.
 */
#include "flashrt/character.h"

#include "flashrt/character_def.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_math.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/point.h"
#include "flashrt/rect.h"
#include "flashrt/render_handler.h"
#include "flashrt/sprite_instance.h"

#include <cfloat>

namespace flashrt
{

character::character(player* owner, character* parent, int id, int kind)
    : as_object(owner), m_id(id), m_ratio(0.0f), m_depth(0), m_clip_depth(0),
      m_kind(static_cast<std::int8_t>(kind)), m_world_matrix_dirty(true), m_world_cxform_dirty(true),
      m_visible(true), m_has_mouse_handler(false), m_need_advance(true), m_cxform(&cxform::identity),
      m_effect(&effect::identity), m_parent(parent), m_name(&empty_name()), m_matrix(&matrix::identity),
      m_custom(nullptr)
{
}

character::~character()
{
    destruct(m_custom);
    m_custom = nullptr;
    m_parent = nullptr;
}

const rt_string& character::empty_name()
{
    static const permanent_string s_empty_name;
    return s_empty_name;
}

character::custom* character::ensure_custom()
{
    if (m_custom == nullptr)
    {
        m_custom = new (swf::MEMHINT_DEFAULT) custom();
    }
    return m_custom;
}

character* character::get_parent() const
{
    return m_parent.get_ptr();
}

void character::set_name(const rt_string& name)
{
    // The parent's name index points at the name string: it forgets the old name first.
    character* parent = get_parent();
    if (parent != nullptr)
    {
        parent->child_name_changing(this);
    }
    // A permanent string is pointed at directly, so it has to outlive the character; any other
    // name is copied into m_custom, since the caller's string may go away.
    if (name.is_permanent())
    {
        m_name = &name;
    }
    else
    {
        custom* c = ensure_custom();
        // The copy takes over the source's hash, computed on the source first.
        name.get_hashi();
        c->m_name = name;
        m_name = &c->m_name;
    }
    if (parent != nullptr)
    {
        parent->child_name_changed(this);
    }
}

void character::set_matrix(const matrix& m)
{
    custom* c = ensure_custom();
    c->m_matrix = m;
    m_matrix = &c->m_matrix;
    // Marks just this character; get_world_matrix() finds the flag when it climbs from a
    // descendant.
    m_world_matrix_dirty = true;
}

void character::set_cxform(const cxform& cx)
{
    custom* c = ensure_custom();
    c->m_cxform = cx;
    m_cxform = &c->m_cxform;
    m_world_cxform_dirty = true;
}

void character::set_effect(const effect& e)
{
    custom* c = ensure_custom();
    c->m_effect.m_blend_mode = e.m_blend_mode;
    c->m_effect.m_filters = e.m_filters;
    m_effect = &c->m_effect;
}

// Stores the pointer without copying, so the matrix must outlive its use here. Comparing addresses
// means that new values written into the same matrix do not set the dirty flag.
void character::point_at_matrix(const matrix* m)
{
    if (m != m_matrix)
    {
        m_matrix = m;
        m_world_matrix_dirty = true;
    }
}

void character::point_at_cxform(const cxform* cx)
{
    if (cx != m_cxform)
    {
        m_cxform = cx;
        m_world_cxform_dirty = true;
    }
}

void character::point_at_effect(const effect* e)
{
    m_effect = e;
}

void character::advance(float /*dt*/)
{
    m_need_advance = false;
}

// Points back at the shared defaults but keeps m_custom allocated, so the next setter reuses it.
// Both dirty flags are set because the new parent brings other world values.
void character::recycle(character* parent, int id)
{
    m_ratio = 0.0f;
    m_id = id;
    m_depth = 0;
    m_clip_depth = 0;
    m_parent = parent;
    m_name = &empty_name();
    m_matrix = &matrix::identity;
    m_cxform = &cxform::identity;
    m_effect = &effect::identity;
    m_has_mouse_handler = false;
    m_world_matrix_dirty = true;
    m_visible = true;
    m_need_advance = true;
    m_world_cxform_dirty = true;
}

character* character::get_topmost_mouse_entity(float /*x*/, float /*y*/)
{
    return nullptr;
}

bool character::hit_test(float /*x*/, float /*y*/)
{
    return false;
}

void character::get_mouse_state(int* x, int* y, int* buttons)
{
    if (character* parent = get_parent())
    {
        parent->get_mouse_state(x, y, buttons);
    }
}

movie_definition* character::get_movie_definition()
{
    character* parent = get_parent();
    return parent != nullptr ? parent->get_movie_definition() : nullptr;
}

character_def* character::find_exported_resource(const rt_string& symbol)
{
    character* parent = get_parent();
    return parent != nullptr ? parent->find_exported_resource(symbol) : nullptr;
}

character* character::get_root_movie()
{
    character* parent = get_parent();
    return parent != nullptr ? parent->get_root_movie() : nullptr;
}

const char* character::call_method(const char* name, const char* arg_format, ...)
{
    va_list args;
    va_start(args, arg_format);
    const char* result = call_method_args(name, arg_format, args);
    va_end(args);
    return result;
}

const char* character::call_method_args(const char* /*name*/, const char* /*arg_format*/, va_list /*args*/)
{
    return nullptr;
}

rt_string character::call_method(const char* /*name*/, as_value* /*args*/, int /*arg_count*/)
{
    return rt_string();
}

character* character::add_display_object(std::uint16_t, const rt_string&, const array<swf_event*>&, int, bool,
                                         const cxform*, const matrix*, const effect*, float, std::uint16_t)
{
    return nullptr;
}

void character::move_display_object(int, const cxform*, const matrix*, const effect*, float, std::uint16_t) {}

void character::replace_display_object(std::uint16_t, const char*, int, const cxform*, const matrix*,
                                       const effect*, float, std::uint16_t)
{
}

void character::replace_display_object(character*, const char*, int, const cxform*, const matrix*,
                                       const effect*, float, std::uint16_t)
{
}

void character::remove_display_object(int /*depth*/, int /*id*/) {}

void character::get_drag_state(drag_state* state)
{
    if (character* parent = get_parent())
    {
        parent->get_drag_state(state);
    }
}

void character::set_display_callback(display_callback callback, void* user)
{
    custom* c = ensure_custom();
    c->m_display_callback = callback;
    c->m_display_callback_user_ptr = user;
}

// The callback gets the cached world values as they are, so display() has to refresh them first.
// The begin and end calls must stay paired around it.
void character::do_display_callback()
{
    if (s_render_handler == nullptr || m_custom == nullptr || m_custom->m_display_callback == nullptr)
    {
        return;
    }
    s_render_handler->begin_display_callback();
    render_state state{this, m_world_matrix, m_world_cxform};
    m_custom->m_display_callback(state, m_custom->m_display_callback_user_ptr);
    s_render_handler->end_display_callback();
}

// Without a definition the caller's rectangle is transformed as it came in. The result is in the
// parent's space.
void character::get_bound(rect* bound)
{
    if (character_def* def = get_character_def())
    {
        def->get_bound(bound);
    }
    get_matrix().transform(bound);
}

float character::get_height()
{
    rect bound;
    get_bound(&bound);
    const float h = bound.m_y_max - bound.m_y_min;
    // An inverted rectangle gives a negative height, which becomes 0, as does a height below the
    // smallest normal float.
    return h >= FLT_MIN ? h : 0.0f;
}

float character::get_width()
{
    rect bound;
    get_bound(&bound);
    const float w = bound.m_x_max - bound.m_x_min;
    return w >= FLT_MIN ? w : 0.0f;
}

// The climb goes on to the root, so the last hit is the topmost dirty ancestor. If A holds B, B
// holds C, and A and C are dirty, the update starts at A. It is up to A's update_world_matrix() to
// pass the change down, as the base version refreshes one character alone.
const matrix& character::get_world_matrix()
{
    character* update_root = nullptr;
    for (character* ch = this; ch != nullptr; ch = ch->get_parent())
    {
        if (ch->m_world_matrix_dirty)
        {
            update_root = ch;
        }
    }
    if (update_root != nullptr)
    {
        update_root->update_world_matrix();
    }
    return m_world_matrix;
}

// Works as get_world_matrix() does, with a flag of its own, so a colour change does not rebuild
// matrices.
const cxform& character::get_world_cxform()
{
    character* update_root = nullptr;
    for (character* ch = this; ch != nullptr; ch = ch->get_parent())
    {
        if (ch->m_world_cxform_dirty)
        {
            update_root = ch;
        }
    }
    if (update_root != nullptr)
    {
        update_root->update_world_cxform();
    }
    return m_world_cxform;
}

void character::update_world_matrix()
{
    character* parent = get_parent();
    // Reads the parent's cached matrix without checking its flag, so the parent must be updated
    // first.
    matrix world = parent != nullptr ? parent->m_world_matrix : matrix::identity;
    world.concatenate(*m_matrix);
    m_world_matrix = world;
    m_world_matrix_dirty = false;
}

void character::update_world_cxform()
{
    character* parent = get_parent();
    cxform world = parent != nullptr ? parent->m_world_cxform : cxform::identity;
    if (m_cxform != &cxform::identity)
    {
        world.concatenate(*m_cxform);
    }
    m_world_cxform = world;
    m_world_cxform_dirty = false;
}

void character::do_mouse_drag()
{
    drag_state st;
    get_drag_state(&st);
    if (st.m_character != this)
    {
        return;
    }
    // Keeps the dragged character due for advancing, as the base advance() clears this flag.
    m_need_advance = true;

    // Start at 0 because get_mouse_state() leaves them untouched when no ancestor supplies a
    // position.
    int x = 0;
    int y = 0;
    int buttons = 0;
    if (character* root_movie = get_root_movie())
    {
        root_movie->get_mouse_state(&x, &y, &buttons);
    }
    // The factor 20 turns mouse pixels into the twips of the matrix translation; the drag bounds
    // get the same factor below.
    const point mouse(static_cast<float>(x) * 20.0f, static_cast<float>(y) * 20.0f);

    matrix local = get_matrix();
    if (st.m_lock_center)
    {
        character* parent = get_parent();
        const matrix& parent_world = parent != nullptr ? parent->get_world_matrix() : matrix::identity;
        point p;
        // The mouse is in root space while the translation is relative to the parent, so the point
        // is taken back through the parent's world matrix.
        parent_world.transform_by_inverse(&p, mouse);
        local.m_[0][2] = infinite_to_zero(p.m_x);
        local.m_[1][2] = infinite_to_zero(p.m_y);
    }
    else
    {
        // The first pass stores the grip offset, so the character does not jump to the pointer.
        // With the mouse at 2000 and the translation at 1500 the offset is 500; at 2200 the
        // translation becomes 1700. st is a local copy, so set_drag_state() is needed to keep the
        // offset.
        if (!st.m_origin_set)
        {
            st.m_origin_offset_x = mouse.m_x - local.m_[0][2];
            st.m_origin_offset_y = mouse.m_y - local.m_[1][2];
            st.m_origin_set = true;
            set_drag_state(st);
        }
        local.m_[0][2] = infinite_to_zero(mouse.m_x - st.m_origin_offset_x);
        local.m_[1][2] = infinite_to_zero(mouse.m_y - st.m_origin_offset_y);
    }
    if (st.m_bound)
    {
        local.m_[0][2] =
            infinite_to_zero(fclamp(local.m_[0][2], st.m_bound_x0 * 20.0f, st.m_bound_x1 * 20.0f));
        local.m_[1][2] =
            infinite_to_zero(fclamp(local.m_[1][2], st.m_bound_y0 * 20.0f, st.m_bound_y1 * 20.0f));
    }
    set_matrix(local);
}

// Call this before creating a child, with its intended parent. Definitions are compared by
// address, and the depth limit catches chains that do not repeat a definition still being built.
bool character_nesting_refused(character* parent, const character_def* def, int id)
{
    int depth = 0;
    for (character* c = parent; c != nullptr; c = c->get_parent())
    {
        // Only an ancestor still being built recurses: a clip runs its first frame when it is
        // placed and a button makes its records when it is made, before either advances. A clip
        // that places its own kind in a later frame grows one level a frame, like any timeline.
        const bool building = c->get_kind() != character::KIND_SPRITE ||
                              !static_cast<const sprite_instance*>(c)->has_advanced_once();
        if (c->get_character_def() == def && building)
        {
            log_error("character %d contains itself; not created\n", id);
            return true;
        }
        // The count includes the parent itself: with a limit of 4, a parent with three ancestors
        // refuses the child.
        if (++depth >= MAX_CHARACTER_NESTING)
        {
            log_error("character %d is nested deeper than %d characters; not created\n", id,
                      MAX_CHARACTER_NESTING);
            return true;
        }
    }
    return false;
}

} // namespace flashrt
