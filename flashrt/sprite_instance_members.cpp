#include "flashrt/as_color_transform.h"
#include "flashrt/as_matrix.h"
#include "flashrt/as_transform.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/member_cache.h"
#include "flashrt/sprite_instance.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace flashrt
{

namespace
{

const char* const s_mouse_handler_names[] = {"onKeyPress", "onRelease",        "onDragOver", "onDragOut",
                                             "onPress",    "onReleaseOutside", "onRollout",  "onRollover"};

/// A frame counter as a script number; undefined when negative.
void frame_value(int value, as_value* out)
{
    if (value < 0)
    {
        *out = as_value();
    }
    else
    {
        out->set_double(value);
    }
}

} // namespace

bool sprite_instance::get_member(const rt_stringi& name, as_value* out)
{
    if (character* child = m_display_list.get_character_by_name_i(name))
    {
        if (out != nullptr)
        {
            out->set_as_object(child);
        }
        return true;
    }
    if (character::get_member(name, out))
    {
        return true;
    }
    if (get_builtin(BUILTIN_SPRITE_METHOD, name, out))
    {
        return true;
    }
    return get_clip_property(name, out);
}

bool sprite_instance::describe_member(const permanent_string& name, member_site* site)
{
    // The order of `get_member`: children by name (not remembered), the member tables, the
    // standard properties, the built-in MovieClip methods. The clip's own frame counters and
    // transform are not remembered either. A subclass is not described by this class.
    if (typeid(*this) != typeid(sprite_instance) || m_display_list.get_character_by_name_i(name) != nullptr)
    {
        return false;
    }
    switch (describe_table_member(name, site))
    {
    case IN_TABLE:
        // A store on a clip goes through its standard members and notification first.
        site->m_store = member_site::STORE_LOOKED_UP;
        return true;
    case UNKNOWN:
        return false;
    case ABSENT:
        break;
    }
    const int index = standard_member(name);
    as_value scratch;
    if (index >= 0 && get_standard_value(index, &scratch))
    {
        // `set_member` hands such a name to the standard property (enabled and transform, which
        // it handles itself, have no standard value).
        site->m_kind = member_site::STANDARD_PROPERTY;
        site->m_index = index;
        site->m_store = member_site::STORE_STANDARD;
        return true;
    }
    // A method the map holds: once found, the name remembers the entry it was found at, which
    // stays where it is while the maps are unchanged (a change of the maps changes the layout).
    if (get_builtin(BUILTIN_SPRITE_METHOD, name, nullptr) &&
        name.m_builtin_value_kind == BUILTIN_SPRITE_METHOD &&
        name.m_builtin_generation == permanent_string::s_builtin_generation &&
        !name.m_builtin_value->is_property())
    {
        site->m_kind = member_site::BUILTIN;
        site->m_builtin = name.m_builtin_value;
        site->m_store = member_site::STORE_LOOKED_UP;
        return true;
    }
    return false;
}

bool sprite_instance::get_clip_property(const rt_stringi& name, as_value* out)
{
    as_value scratch;
    as_value* result = out != nullptr ? out : &scratch;
    switch (standard_member(name))
    {
    case M_CURRENTFRAME:
        frame_value(m_current_frame + 1, result);
        return true;
    case M_TOTALFRAMES:
        frame_value(get_frame_count(), result);
        return true;
    case M_FRAMESLOADED:
        frame_value(get_loading_frame(), result);
        return true;
    case MENABLED:
        result->set_bool(m_enabled);
        return true;
    case MTRANSFORM:
    {
        as_transform* transform = get_transform();
        transform->init();
        result->set_as_object(transform);
        return true;
    }
    default:
        return false;
    }
}

bool sprite_instance::set_member(const rt_stringi& name, const as_value& value)
{
    const int index = standard_member(name);
    switch (index)
    {
    case MENABLED:
        m_enabled = value.to_bool();
        return true;
    case MTRANSFORM:
    {
        // Only a Transform is taken: its members become the clip's Transform's, which stays
        // bound to the clip, and its matrix and colour transform become the clip's own.
        as_object* given = value.to_object();
        if (given == nullptr || !given->is(AS_TRANSFORM))
        {
            return true;
        }
        smart_ptr<as_object> hold(given);
        as_transform* own = get_transform();
        if (given != own)
        {
            given->copy_to(own);
        }
        own->set_target(this);
        as_value part;
        if (given->get_member(rt_stringi("matrix"), &part) && part.to_object() != nullptr &&
            part.to_object()->is(AS_MATRIX))
        {
            set_matrix(static_cast<as_matrix*>(part.to_object())->m_matrix);
        }
        if (given->get_member(rt_stringi("colorTransform"), &part) && part.to_object() != nullptr &&
            part.to_object()->is(AS_COLOR_TRANSFORM))
        {
            set_cxform(static_cast<as_color_transform*>(part.to_object())->m_cxform);
        }
        return true;
    }
    default:
        return set_member_numbered(index, name, value);
    }
}

as_transform* sprite_instance::get_transform()
{
    if (m_transform == nullptr)
    {
        m_transform = new (swf::MEMHINT_DEFAULT) as_transform(get_player(), this);
    }
    return m_transform.get_ptr();
}

void sprite_instance::notify_set_member(const rt_stringi& name, const as_value& /*value*/)
{
    const char* text = name.c_str();
    if (std::strcmp(text, "onEnterFrame") == 0)
    {
        m_on_event_enterframe = true;
        set_needs_advance_up(this);
        return;
    }
    if (text[0] != 'o' || text[1] != 'n')
    {
        return;
    }
    for (const char* handler : s_mouse_handler_names)
    {
        if (rt_string::stricmp(text, handler) == 0)
        {
            m_has_mouse_handler = true;
            return;
        }
    }
}

bool sprite_instance::on_event(const event_id& id)
{
    smart_ptr<sprite_instance> hold(this);
    const rt_stringi& name = id.get_function_name();
    as_value method;
    if (!as_object::get_member(name, &method))
    {
        return false;
    }
    as_environment* env = get_environment();
    int nargs = 0;
    if (id.m_args != nullptr)
    {
        nargs = id.m_args->size();
        for (int i = nargs - 1; i >= 0; --i)
        {
            env->push((*id.m_args)[i]);
        }
    }
    flashrt::call_method(method, env, as_value(this), nargs, env->get_top_index(), name.c_str());
    env->drop(nargs);
    return true;
}

void sprite_instance::enumerate(as_environment* env)
{
    character::enumerate(env);
    for (int i = 0; i < m_display_list.size(); ++i)
    {
        const rt_string& name = m_display_list.get_character(i)->get_name();
        if (name.length() > 0)
        {
            as_value v;
            v.set_rt_string(name);
            env->push(v);
        }
    }
}

bool sprite_instance::has_keypress_event()
{
    // The clip's own lookup: a child of that instance name counts like a member.
    as_value found;
    return get_member(rt_stringi("onKeyPress"), &found);
}

bool sprite_instance::is_enabled() const
{
    if (!m_enabled)
    {
        return false;
    }
    character* parent = get_parent();
    return parent == nullptr || parent->is_enabled();
}

bool sprite_instance::can_handle_mouse_event()
{
    if (!is_enabled())
    {
        return false;
    }
    if (m_has_mouse_handler)
    {
        return true;
    }
    return sprite_can_handle_mouse_event(this);
}

const char* sprite_instance::get_variable(const char* path) const
{
    static as_value s_result;
    static rt_string s_text;
    as_environment* env = const_cast<sprite_instance*>(this)->get_environment();
    const array<with_stack_entry> empty;
    s_result = env->get_variable(rt_string(path != nullptr ? path : ""), empty);
    // The converting form: numbers, booleans, undefined and null answer their script text. An
    // object whose text is null leaves the buffer as it is, so it starts empty.
    s_text = "";
    return s_result.to_string(s_text).c_str();
}

void sprite_instance::set_variable(const char* path, const char* value)
{
    if (path == nullptr)
    {
        log_error("error: NULL path_to_var passed to set_variable()\n");
        return;
    }
    if (value == nullptr)
    {
        log_error("error: NULL passed to set_variable('%s', NULL)\n", path);
        return;
    }
    const array<with_stack_entry> empty;
    get_environment()->set_variable(rt_string(path), as_value(value), empty);
}

void sprite_instance::set_variable(const char* path, const wchar_t* value)
{
    if (path == nullptr)
    {
        log_error("error: NULL path_to_var passed to set_variable()\n");
        return;
    }
    if (value == nullptr)
    {
        log_error("error: NULL passed to set_variable('%s', NULL)\n", path);
        return;
    }
    const array<with_stack_entry> empty;
    get_environment()->set_variable(rt_string(path), as_value(value), empty);
}

rt_string sprite_instance::call_method(const char* name, as_value* args, int nargs)
{
    smart_ptr<sprite_instance> hold(this);
    return flashrt::call_method(get_environment(), this, name, args, nargs);
}

const char* sprite_instance::call_method_args(const char* name, const char* arg_format, va_list args)
{
    smart_ptr<sprite_instance> hold(this);
    return call_method_parsed(get_environment(), this, name, arg_format, args);
}

void sprite_instance::dump(rt_string& indent)
{
    indent += "  ";
    std::printf("%s*** movieclip 0x%p ***\n", indent.c_str(), static_cast<void*>(this));
    as_object::dump(indent);
    m_display_list.dump(indent);
    indent.resize(indent.length() - 2);
}

} // namespace flashrt
