/*
 * Lets scripts load movies into clips and hear about the progress through listeners. A call to
 * loadClip creates the movie, queues an entry in m_pending and announces the start; advance later
 * walks that queue, replaces each target once and reports bytes until the load is complete. The
 * loader gets its turns from the root's advance list, which it joins in addListener and leaves on
 * a turn that finds nothing pending. Listeners run in the middle of these steps and may call back
 * into the loader, so objects are held and entries are looked up by index around each event.
 */
#include "flashrt/as_mcloader.h"

#include "flashrt/character.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_as_sprite.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/root.h"
#include "flashrt/sprite_instance.h"

namespace flashrt
{

namespace
{

/// The loader a call was made on, else null.
as_mcloader* loader_of(const fn_call& fn)
{
    return fn.m_this_ptr != nullptr && fn.m_this_ptr->is(AS_MCLOADER)
               ? static_cast<as_mcloader*>(fn.m_this_ptr)
               : nullptr;
}

void set_result(const fn_call& fn, bool value)
{
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_bool(value);
    }
}

} // namespace

as_mcloader::as_mcloader(player* owner) : as_object(owner)
{
    // The table is shared by all loaders, but each loader gets function objects of its own,
    // created for its owner.
    static const struct
    {
        const char* name;
        as_c_function_ptr entry;
    } METHODS[] = {{"addListener", &as_mcloader_addlistener},
                   {"removeListener", &as_mcloader_removelistener},
                   {"loadClip", &as_mcloader_loadclip},
                   {"unloadClip", &as_mcloader_unloadclip},
                   {"getProgress", &as_mcloader_getprogress}};
    for (const auto& m : METHODS)
    {
        builtin_member(m.name, as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, m.entry)));
    }
}

void as_mcloader::send(int event, const array<as_value>& args)
{
    // The event carries the address of args, so the array must outlive the notify call; callers
    // keep it in a local variable.
    m_listeners.notify(event_id(static_cast<event_id::id_code>(event), 0, &args));
}

bool as_mcloader::load_clip(as_environment* env, const as_value& url, const as_value& target)
{
    array<as_value> args;
    // The first argument is an empty value, because no clip has been replaced yet. A failed load
    // adds the error text as the second.
    args.push_back(as_value());
    const char* text = url.to_string();
    player* owner = env != nullptr ? env->get_player() : nullptr;
    movie_def_impl* movie = nullptr;
    if (owner != nullptr)
    {
        // The url is resolved against the player's working folder before the check, so a relative
        // url is judged by the place it really leads to.
        const rt_string full_url = as_environment::get_full_url(rt_string(owner->get_workdir()), text);
        if (as_environment::is_outside_data_folder(full_url.c_str()))
        {
            log_error("loadClip: refusing '%s', which lies outside the data folder\n", full_url.c_str());
        }
        else
        {
            movie = owner->create_movie(full_url.c_str());
        }
    }
    // Three cases end here: no player, a refused url and a movie that could not be created.
    // Listeners get the same error for each.
    if (movie == nullptr)
    {
        args.push_back(as_value("URLNotFound"));
        send(event_id::LOAD_ERROR, args);
        return false;
    }
    loadable_movie entry;
    entry.m_movie = movie;
    // env cannot be null here, because a movie exists only if env supplied a player. A target that
    // is no character leaves m_target null; the load still runs and reports, but replaces nothing.
    as_object* found = env->find_target(target);
    if (found != nullptr && found->is(AS_CHARACTER))
    {
        entry.m_target = static_cast<character*>(found);
    }
    // The entry is queued before the event goes out, so a listener that asks for the pending count
    // already finds this load included.
    m_pending.push_back(entry);
    send(event_id::LOAD_START, args);
    return true;
}

void as_mcloader::advance(float /*dt*/)
{
    // A listener may drop the last reference to the loader.
    const smart_ptr<as_mcloader> hold(this);
    // The turn that finishes the last load does not leave the list; the next one, which starts
    // with an empty queue, does.
    if (m_pending.size() == 0)
    {
        root* r = get_root();
        if (r != nullptr)
        {
            r->get_advance_listeners().remove(this);
        }
        return;
    }
    // Listeners may start loads on this loader, which appends entries and may move the array:
    // nothing below keeps a reference into it across a listener call, and only this loop removes
    // entries, so index i stays the entry's place.
    int i = 0;
    while (i < m_pending.size())
    {
        array<as_value> args;
        args.push_back(as_value(static_cast<as_object*>(m_pending[i].m_instance.get_ptr())));
        // This reference keeps the movie usable for the whole turn, even if a listener call moves
        // the array.
        const smart_ptr<movie_def_impl> movie = m_pending[i].m_movie;
        if (movie->get_loading_frame() > 0 && !m_pending[i].m_initialized)
        {
            // The flag is set before the replacement and the event, and also when the target has
            // died, so onLoadInit goes out once per entry either way.
            m_pending[i].m_initialized = true;
            const smart_ptr<character> target = m_pending[i].m_target.get_ptr();
            if (target != nullptr)
            {
                character* instance = target->replace_me(static_cast<movie_definition*>(movie.get_ptr()));
                m_pending[i].m_instance = instance;
            }
            else
            {
                m_pending[i].m_target = nullptr;
            }
            send(event_id::LOAD_INIT, args);
        }
        const int loaded = movie->get_loaded_bytes();
        const double total = static_cast<double>(movie->get_file_bytes());
        args.push_back(as_value(loaded));
        args.push_back(as_value(total));
        send(event_id::LOAD_PROGRESS, args);
        // With 100 of 400 bytes read, listeners get a progress event and the entry waits for the
        // next turn. At 400 of 400 they get progress and then completion in the same turn.
        if (loaded < total)
        {
            ++i;
            continue;
        }
        send(event_id::LOAD_COMPLETE, args);
        // The index is not raised after a removal, because the following entry has moved into this
        // place.
        m_pending.remove(i);
    }
}

void as_global_mcloader_ctor(const fn_call& fn)
{
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    const smart_ptr<as_mcloader> loader = new (swf::MEMHINT_DEFAULT) as_mcloader(owner);
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(loader.get_ptr());
    }
}

namespace
{

/// addListener and removeListener: with exactly one argument, the listener joins or leaves and
/// the answer is true; the loader joins its root's advance list when a listener is added.
void change_listener(const fn_call& fn, bool add)
{
    as_mcloader* loader = loader_of(fn);
    if (loader == nullptr)
    {
        return;
    }
    // The answer depends on the argument count alone and is written before any list changes.
    set_result(fn, fn.m_nargs == 1);
    if (fn.m_nargs != 1)
    {
        return;
    }
    if (!add)
    {
        // Removing a listener does not take the loader off the advance list, so its pending loads
        // carry on.
        loader->get_listeners().remove(fn.arg(0).to_object());
        return;
    }
    loader->get_listeners().add(fn.arg(0).to_object());
    root* r = loader->get_root();
    if (r != nullptr)
    {
        r->get_advance_listeners().add(loader);
    }
    else
    {
        log_error("MovieClipLoader: no movie is playing; the loader is not advanced\n");
    }
}

} // namespace

void as_mcloader_addlistener(const fn_call& fn)
{
    change_listener(fn, true);
}

void as_mcloader_removelistener(const fn_call& fn)
{
    change_listener(fn, false);
}

void as_mcloader_loadclip(const fn_call& fn)
{
    as_mcloader* loader = loader_of(fn);
    if (loader == nullptr)
    {
        return;
    }
    // This is the answer for a wrong argument count; a call with two arguments overwrites it
    // below.
    set_result(fn, false);
    if (fn.m_nargs != 2)
    {
        return;
    }
    // Copies: the listeners called below may move the stack that holds the arguments.
    const as_value url(fn.arg(0));
    const as_value target(fn.arg(1));
    // A listener for the start or error event may drop the script's last reference to the loader
    // while load_clip is still running.
    const smart_ptr<as_mcloader> hold(loader);
    const bool started = loader->load_clip(fn.m_env, url, target);
    set_result(fn, started);
}

void as_mcloader_unloadclip(const fn_call& fn)
{
    if (loader_of(fn) == nullptr)
    {
        return;
    }
    if (fn.m_nargs != 1 || fn.m_env == nullptr)
    {
        set_result(fn, false);
        return;
    }
    const as_value target(fn.arg(0));
    // The request goes to the environment and not through m_pending. Its outcome is not examined,
    // so true means only that the request was made.
    fn.m_env->load_file("", target);
    set_result(fn, true);
}

void as_mcloader_getprogress(const fn_call& fn)
{
    if (loader_of(fn) == nullptr || fn.m_result == nullptr)
    {
        return;
    }
    // The numbers come from the sprite itself, not from m_pending, so any sprite can be asked
    // about, whether or not this loader filled it. Any other argument or count yields a null
    // object.
    const sprite_instance* sprite =
        fn.m_nargs == 1 ? cast_to<sprite_instance>(fn.arg(0).to_object()) : nullptr;
    if (sprite == nullptr)
    {
        fn.m_result->set_as_object(nullptr);
        return;
    }
    const smart_ptr<as_object> progress =
        new (swf::MEMHINT_DEFAULT) as_object(fn.m_env != nullptr ? fn.m_env->get_player() : nullptr);
    progress->set_member("bytesLoaded", as_value(sprite->get_loaded_bytes()));
    progress->set_member("bytesTotal", as_value(sprite->get_file_bytes()));
    fn.m_result->set_as_object(progress.get_ptr());
}

} // namespace flashrt
