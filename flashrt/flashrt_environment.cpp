/*
 * Resolves variable names and target paths for running scripts, swaps clips for loaded movies or
 * images, and reports the objects it holds to reference cutting and collection. A name goes
 * through parse_path first: with a path it becomes a member of the object found there, without one
 * it is searched in the with-stack, the local frames and the target, and a read goes on to the
 * standard names and the global object. All local frames share one array, in which a slot with an
 * empty name separates them. The player link is weak, so code that needs the player must allow for
 * null.
 */
#include "flashrt/flashrt_environment.h"

#include "flashrt/bitmap_character.h"
#include "flashrt/character.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/rect.h"
#include "flashrt/render_handler.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/root.h"

#include <filesystem>
#include <cstring>

namespace flashrt
{

namespace
{

/// True for a path that names a place outside the process's current folder (the game's data
/// folder, from which the player opens relative names): resolved against it when relative, with
/// symbolic links followed as far as the path exists, so that neither ".." nor a link leads out,
/// and an absolute path that reaches the folder by another name is still inside it.
bool leaves_data_folder(const char* path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path current = fs::current_path(error);
    const fs::path base = error ? fs::path() : fs::weakly_canonical(current, error);
    // A folder that cannot be resolved counts as outside, so a failed lookup leads to refusal and
    // not to a load.
    if (error || base.empty())
    {
        return true;
    }
    const fs::path given(path);
    const fs::path resolved = fs::weakly_canonical(given.is_absolute() ? given : base / given, error);
    if (error)
    {
        return true;
    }
    // Whole path components are compared. With base /game, /game/a.swf gives "a.swf" and is
    // inside, and /x.swf gives "../x.swf" and is outside; a folder named "..art" still counts as
    // inside. The result is empty when no relative path exists, as between two drives.
    const fs::path inside = resolved.lexically_normal().lexically_relative(base);
    return inside.empty() || *inside.begin() == "..";
}

} // namespace

as_environment::as_environment(player* owner) : m_player(owner) {}

as_environment::~as_environment() {}

// The target may be any script object, so its class is checked before the downcast.
character* as_environment::get_target() const
{
    as_object* target = m_target.get_ptr();
    return target != nullptr && target->is(AS_CHARACTER) ? static_cast<character*>(target) : nullptr;
}

void as_environment::set_target(const as_value& target, character* home)
{
    if (target.is_string())
    {
        // Tested before the null check on the target, so an empty path brings the code back to its
        // home clip even when there is no current target.
        if (target.to_rt_string().length() == 0)
        {
            m_target = home;
            return;
        }
        if (m_target == nullptr)
        {
            return;
        }
        as_object* found = m_target->find_target(target.to_string());
        // A path that finds nothing, or something other than a character, leaves the old target in
        // place.
        if (found != nullptr && found->is(AS_CHARACTER))
        {
            m_target = found;
        }
    }
    else if (target.is_object())
    {
        // Resolved like a path, from the current target: without one nothing is found.
        as_object* found = find_target(target);
        if (found != nullptr && found->is(AS_CHARACTER))
        {
            m_target = found;
        }
    }
}

bool as_environment::get_member(const rt_stringi& name, as_value* out) const
{
    return m_target != nullptr && m_target->get_member(name, out);
}

void as_environment::set_member(const rt_stringi& name, const as_value& value)
{
    if (m_target != nullptr)
    {
        m_target->set_member(name, value);
    }
}

as_object* as_environment::find_target(const as_value& target) const
{
    return m_target != nullptr ? m_target->find_target(target) : nullptr;
}

// The last ':' wins over any '.', so "a.b:c" gives path "a.b" and variable "c", while "a.b.c" is
// split at its last dot into "a.b" and "c". When the answer is false, neither output has been
// written.
bool as_environment::parse_path(const rt_string& var_path, rt_string* path, rt_string* var)
{
    const char* text = var_path.c_str();
    const char* split = std::strrchr(text, ':');
    int path_length = 0;
    if (split != nullptr)
    {
        path_length = static_cast<int>(split - text);
        // "a/:x" names x of a; "/:x" keeps the root path "/".
        if (path_length >= 2 && text[path_length - 1] == '/')
        {
            --path_length;
        }
    }
    else
    {
        split = std::strrchr(text, '.');
        if (split == nullptr)
        {
            return false;
        }
        path_length = static_cast<int>(split - text);
    }
    *var = split + 1;
    rt_string head;
    head.resize(path_length);
    std::memcpy(head.get_buffer(), text, static_cast<std::size_t>(path_length));
    // The characters were copied straight into the buffer, behind the string's back, so a hash
    // kept from before must be dropped.
    head.invalidate_hashi();
    *path = head;
    return true;
}

as_object* as_environment::get_root_movie_object() const
{
    player* owner = get_player();
    root* r = owner != nullptr ? owner->get_root() : nullptr;
    return r != nullptr ? r->get_root_movie() : nullptr;
}

// A name with a path bypasses the with-stack and the locals, and `with_index` then stays as the
// caller set it. If neither the target nor the global object resolves the path, the result is
// undefined.
as_value as_environment::get_variable(const rt_string& name, const array<with_stack_entry>& with_stack,
                                      int* with_index) const
{
    rt_string path;
    rt_string var;
    if (!parse_path(name, &path, &var))
    {
        return get_variable_raw(name, with_stack, with_index);
    }
    as_object* found = m_target != nullptr ? m_target->find_target(path.c_str()) : nullptr;
    if (found == nullptr)
    {
        // A dotted read that the target cannot resolve is tried again from the global object.
        player* owner = get_player();
        as_object* global = owner != nullptr ? owner->get_global() : nullptr;
        found = global != nullptr ? global->find_target(path.c_str()) : nullptr;
    }
    as_value result;
    if (found != nullptr)
    {
        found->get_member(rt_stringi(var), &result);
    }
    return result;
}

// The first holder of the name wins, searched from the innermost with-object outwards, then
// locals, target, standard names and global object. `with_index` is written only on a with-stack
// hit, so a caller that reads it must preset it.
as_value as_environment::get_variable_raw(const rt_string& name, const array<with_stack_entry>& with_stack,
                                          int* with_index) const
{
    const rt_stringi member_name(name);
    as_value result;
    for (int i = with_stack.size() - 1; i >= 0; --i)
    {
        as_object* object = with_stack[i].m_object.get_ptr();
        if (object != nullptr && object->get_member(member_name, &result))
        {
            if (with_index != nullptr)
            {
                *with_index = i;
            }
            return result;
        }
    }
    // Barriers are ignored here, so a read also sees the locals of enclosing frames, the latest
    // slot of that name first.
    const int local = find_local(name, true);
    if (local >= 0)
    {
        return m_local_frames[local].m_value;
    }
    if (m_target != nullptr && m_target->get_member(member_name, &result))
    {
        return result;
    }
    player* owner = get_player();
    // Reached only after the scopes and the target have failed, so a member or local with one of
    // these names hides the built-in meaning.
    switch (get_standard_member(member_name))
    {
    case MTHIS:
        result.set_as_object(get_target());
        return result;
    case M_ROOT:
    case M_LEVEL0:
        if (owner != nullptr)
        {
            result.set_as_object(get_root_movie_object());
        }
        return result;
    case M_GLOBAL:
        if (owner != nullptr)
        {
            result.set_as_object(owner->get_global());
        }
        return result;
    case MSTAGE:
        if (owner != nullptr)
        {
            result.set_as_object(owner->get_stage());
        }
        return result;
    default:
        break;
    }
    as_object* global = owner != nullptr ? owner->get_global() : nullptr;
    if (global != nullptr)
    {
        global->get_member(member_name, &result);
    }
    return result;
}

void as_environment::set_variable(const rt_string& name, const as_value& value,
                                  const array<with_stack_entry>& with_stack)
{
    rt_string path;
    rt_string var;
    if (!parse_path(name, &path, &var))
    {
        set_variable_raw(name, value, with_stack);
        return;
    }
    // No fallback to the global object for writes.
    as_object* found = m_target != nullptr ? m_target->find_target(path.c_str()) : nullptr;
    // Only characters take writes through a path; for any other object, or a path that finds
    // nothing, the value is dropped silently.
    if (found != nullptr && found->is(AS_CHARACTER))
    {
        found->set_member(rt_stringi(var), value);
    }
}

// Searches in the same order as a plain read, but ends at the target, which takes the value even
// when it has no such member yet. Standard names and the global object are not consulted.
void as_environment::set_variable_raw(const rt_string& name, const as_value& value,
                                      const array<with_stack_entry>& with_stack)
{
    const rt_stringi member_name(name);
    for (int i = with_stack.size() - 1; i >= 0; --i)
    {
        as_object* object = with_stack[i].m_object.get_ptr();
        as_value existing;
        // A with-object is written only if it already has the member; otherwise the assignment
        // falls through to the next scope and does not create the member here.
        if (object != nullptr && object->get_member(member_name, &existing))
        {
            object->set_member(member_name, value);
            return;
        }
    }
    const int local = find_local(name, true);
    if (local >= 0)
    {
        m_local_frames[local].m_value = value;
        return;
    }
    if (m_target != nullptr)
    {
        m_target->set_member(member_name, value);
        return;
    }
    // Without a target, a new local in the innermost frame is the last place left to keep the
    // value.
    add_local(name, value);
}

// Searches from the newest slot back, so an inner local shadows an outer one of the same name.
// With slots x, barrier, y, a search for x answers 0 when barriers are ignored and -1 when they
// are not.
int as_environment::find_local(const rt_string& name, bool ignore_barrier) const
{
    for (int i = m_local_frames.size() - 1; i >= 0; --i)
    {
        const rt_string& slot_name = m_local_frames[i].m_name;
        if (slot_name.length() == 0)
        {
            // Barriers are tested before names are compared, so a search for the empty name cannot
            // return one.
            if (!ignore_barrier)
            {
                break;
            }
            continue;
        }
        if (slot_name == name)
        {
            return i;
        }
    }
    return -1;
}

void as_environment::add_local(const rt_string& name, const as_value& value)
{
    m_local_frames.push_back(frame_slot(name, value));
}

// Declaring a name again in the same frame keeps its value; a local of that name beyond the
// barrier does not count, and a new undefined slot shadows it.
void as_environment::declare_local(const rt_string& name)
{
    if (find_local(name, false) < 0)
    {
        add_local(name, as_value());
    }
}

// Stops at the nearest barrier, unlike set_variable_raw, so a caller's local of the same name is
// not overwritten.
void as_environment::set_local(const rt_string& name, const as_value& value)
{
    const int local = find_local(name, false);
    if (local >= 0)
    {
        m_local_frames[local].m_value = value;
    }
    else
    {
        add_local(name, value);
    }
}

rt_string as_environment::get_full_url(const rt_string& workdir, const char* url)
{
    // A drive prefix or a leading slash marks an absolute path, which stays as it is. The test of
    // the first character keeps an empty url from being read past its terminator.
    if ((url[0] != 0 && url[1] == ':') || url[0] == '/')
    {
        return rt_string(url);
    }
    rt_string full(workdir);
    // No separator is added: "data/" and "a.swf" give "data/a.swf", so `workdir` has to end with
    // its own.
    full += url;
    return full;
}

bool as_environment::is_outside_data_folder(const char* path)
{
    return leaves_data_folder(path);
}

as_environment::file_type as_environment::get_file_type(const char* path)
{
    const std::size_t length = std::strlen(path);
    // At least one character must stand before the four-character ending: "a.swf" is a movie, but
    // ".swf" alone falls to the image kind. So does "a.jpeg", whose last four characters are
    // "jpeg".
    if (length < 5)
    {
        return FILE_IMAGE;
    }
    const char* ending = path + length - 4;
    if (rt_string::stricmp(ending, ".swf") == 0)
    {
        return FILE_MOVIE;
    }
    if (rt_string::stricmp(ending, ".jpg") == 0)
    {
        return FILE_JPEG;
    }
    if (rt_string::stricmp(ending, ".3ds") == 0)
    {
        return FILE_3DS;
    }
    return FILE_IMAGE;
}

bool as_environment::load_file(const char* url, const as_value& target)
{
    if (m_target == nullptr)
    {
        return false;
    }
    as_object* found = m_target->find_target(target);
    if (found == nullptr || !found->is(AS_CHARACTER))
    {
        return false;
    }
    // A counted reference keeps the clip alive while it is taken out of its parent's display list
    // or replaced.
    const smart_ptr<character> ch = static_cast<character*>(found);
    // An empty url unloads: a clip with a parent is removed from it, and one without a parent
    // stays but loses its children. The answer is false because nothing was loaded.
    if (url == nullptr || url[0] == 0)
    {
        character* parent = ch->get_parent();
        if (parent != nullptr)
        {
            parent->remove_display_object(ch.get_ptr());
        }
        else
        {
            ch->clear_display_objects();
        }
        return false;
    }
    player* owner = get_player();
    if (owner == nullptr)
    {
        return false;
    }
    const rt_string full_url = get_full_url(rt_string(owner->get_workdir()), url);
    // The check runs on the joined path, before the kind is chosen, so it covers every loader
    // below.
    if (leaves_data_folder(full_url.c_str()))
    {
        log_error("load_file: refusing '%s', which lies outside the data folder\n", full_url.c_str());
        return false;
    }
    switch (get_file_type(full_url.c_str()))
    {
    case FILE_JPEG:
        log_error("flashrt is not linked to jpeglib -- can't load jpeg image data!\n");
        return false;
    case FILE_3DS:
        log_error("flashrt is not linked to lib3ds -- can't load 3DS file\n");
        return false;
    case FILE_MOVIE:
    {
        movie_def_impl* def = owner->create_movie(full_url.c_str());
        // True only if the definition was created and the clip was actually replaced by it.
        return def != nullptr && ch->replace_me(static_cast<movie_definition*>(def)) != nullptr;
    }
    case FILE_IMAGE:
    default:
        return replace_by_image(owner, ch.get_ptr(), full_url.c_str());
    }
}

bool as_environment::replace_by_image(player* owner, character* ch, const char* path)
{
    // The new image takes a place in the parent's display list, so a clip without a parent cannot
    // be replaced this way.
    const smart_ptr<character> parent = ch->get_parent();
    if (parent == nullptr)
    {
        log_error("character can't replace _root\n");
        return false;
    }
    int width = 0;
    int height = 0;
    vitrel::video::ITexture* texture = nullptr;
    if (texture_loader_callback loader = get_texture_loader_callback())
    {
        texture = loader(path, width, height);
    }
    engine_texture_callback engine = get_engine_texture_callback();
    // The engine is asked only when the host's loader is absent or returned no texture; width and
    // height come from whichever one delivers it.
    if (texture == nullptr && engine != nullptr)
    {
        void* driver = owner->get_context() != nullptr ? owner->get_context()->m_host_word[1] : nullptr;
        texture = engine(driver, path, width, height);
    }
    if (texture == nullptr)
    {
        return false;
    }
    smart_ptr<bitmap_info> bi = render::create_bitmap_info_texture(texture);
    if (bi == nullptr)
    {
        return false;
    }
    bi->set_texture(texture, width, height);
    smart_ptr<bitmap_character> def = new (swf::MEMHINT_DEFAULT) bitmap_character(owner, bi.get_ptr());
    // Bounds are in twips, 20 to a pixel: an image of 100 by 50 pixels gets 2000 by 1000.
    def->set_bound(rect(0.0f, static_cast<float>(width) * 20.0f, 0.0f, static_cast<float>(height) * 20.0f));
    const smart_ptr<character> image = owner->create_generic_character(def.get_ptr(), parent.get_ptr(), 0);
    image->set_parent(parent.get_ptr());
    const rt_string name = ch->get_name();
    // The image inherits the name, depth, ratio and clip depth of the old clip, so scripts find it
    // under the same name and it draws in the same layer.
    parent->replace_display_object(image.get_ptr(), name.c_str(), ch->get_depth(), nullptr, nullptr, nullptr,
                                   ch->get_ratio(), ch->get_clip_depth());
    return true;
}

// Expects `count` to exceed the current size, which ensure_stack checks. For count 3 and a stack
// of a, b it builds undefined, a, b, so the top stays the top.
void as_environment::deepen_stack(int count)
{
    const int missing = count - m_stack.size();
    array<as_value> deeper;
    deeper.reserve(count);
    for (int i = 0; i < missing; ++i)
    {
        deeper.push_back(as_value());
    }
    for (int i = 0; i < m_stack.size(); ++i)
    {
        deeper.push_back(m_stack[i]);
    }
    m_stack = deeper;
}

// Covers each member that can hold an object: target, local frames, operand stack, and both
// register sets. A new member holding values must be added here and in collect_alive_refs, or its
// references would be missed.
void as_environment::cut_own_refs(as_object* doomed, as_object_list* pending)
{
    if (m_target.get_ptr() == doomed)
    {
        m_target = nullptr;
    }
    for (int i = 0; i < m_local_frames.size(); ++i)
    {
        cut_value(&m_local_frames[i].m_value, doomed, pending);
    }
    for (int i = 0; i < m_stack.size(); ++i)
    {
        cut_value(&m_stack[i], doomed, pending);
    }
    for (int i = 0; i < GLOBAL_REGISTER_COUNT; ++i)
    {
        cut_value(&m_global_register[i], doomed, pending);
    }
    for (int i = 0; i < m_local_register.size(); ++i)
    {
        cut_value(&m_local_register[i], doomed, pending);
    }
}

// The environment's own references go first; the objects queued on the way are then handed to
// cut_references, which continues from that list with `visited` and `doomed`.
void as_environment::clear_refs(as_object_set* visited, as_object* doomed)
{
    as_object_list pending;
    cut_own_refs(doomed, &pending);
    as_object::cut_references(&pending, visited, doomed);
}

void as_environment::collect_alive_refs(int pass, array<as_object*>* pending) const
{
    as_object* target = m_target.get_ptr();
    // The target is queued but not stamped here, so an object also held elsewhere in the
    // environment may enter the list more than once.
    if (target != nullptr && target->get_gc_mark() != pass)
    {
        pending->push_back(target);
    }
    for (int i = 0; i < m_local_frames.size(); ++i)
    {
        push_unmarked(m_local_frames[i].m_value, pass, pending);
    }
    for (int i = 0; i < m_stack.size(); ++i)
    {
        push_unmarked(m_stack[i], pass, pending);
    }
    for (int i = 0; i < GLOBAL_REGISTER_COUNT; ++i)
    {
        push_unmarked(m_global_register[i], pass, pending);
    }
    for (int i = 0; i < m_local_register.size(); ++i)
    {
        push_unmarked(m_local_register[i], pass, pending);
    }
}

} // namespace flashrt
