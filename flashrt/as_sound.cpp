/*
 * Connects script Sound objects to the sound handler, which does the playing and knows each sound
 * by an integer handle. A Sound gets its handle either from a sample exported by a clip's library
 * or from a file it loads itself; both ways go through replace_sound, which also records whether
 * the Sound owns the handle. Start, stop, volume and position then pass the stored handle on. The
 * handler is fetched anew at each use and may be null, in which case nothing is played or changed
 * there.
 */
#include "flashrt/as_sound.h"

#include "flashrt/character.h"
#include "flashrt/character_def.h"
#include "flashrt/flashrt_action_run.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/sound.h"

namespace flashrt
{

namespace
{

as_value native(player* owner, as_c_function_ptr func)
{
    return as_value(new (swf::MEMHINT_DEFAULT) as_c_function(owner, func));
}

/// The Sound a method was called on, or null when `this` is of another class.
as_sound* this_sound(const fn_call& fn)
{
    return fn.m_this_ptr != nullptr && fn.m_this_ptr->is(AS_SOUND) ? static_cast<as_sound*>(fn.m_this_ptr)
                                                                   : nullptr;
}

/// The text of a string argument; every other value gives the empty text.
const char* text_argument(const as_value& value)
{
    // Numbers and objects are not converted, so no script code runs here. A returned string
    // belongs to the value, which must outlive its use.
    return value.is_string() ? value.to_string() : "";
}

} // namespace

as_sound::as_sound(player* owner) : as_object(owner)
{
    builtin_member(rt_stringi("attachSound"), native(owner, &sound_attach));
    builtin_member(rt_stringi("start"), native(owner, &sound_start));
    builtin_member(rt_stringi("stop"), native(owner, &sound_stop));
    builtin_member(rt_stringi("setVolume"), native(owner, &sound_volume));
    builtin_member(rt_stringi("loadSound"), native(owner, &sound_load));
    // "position" can be read only: a property with a getter and no setter.
    const as_value getter = native(owner, &get_position);
    builtin_member(rt_stringi("position"),
                   as_value(new (swf::MEMHINT_DEFAULT) as_property(getter, as_value()), nullptr));
}

as_sound::~as_sound()
{
    sound_handler* handler = get_sound_handler();
    // Only a handle that came from loadSound is deleted. One from attachSound belongs to the
    // library's sample, which other Sounds may be using too.
    if (m_loaded && m_sound_handle >= 0 && handler != nullptr)
    {
        handler->delete_sound(m_sound_handle);
    }
}

void as_sound::replace_sound(int handle, bool loaded)
{
    sound_handler* handler = get_sound_handler();
    // The old flag decides about the old handle, so this test must run before both fields are
    // overwritten. If loadSound stored handle 5 and attachSound then brings 2, 5 is deleted and 2
    // is stored as not owned, so the destructor leaves it alone.
    if (m_loaded && m_sound_handle >= 0 && handler != nullptr)
    {
        handler->delete_sound(m_sound_handle);
    }
    m_sound_handle = handle;
    m_loaded = loaded;
}

void as_global_sound_ctor(const fn_call& fn)
{
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    smart_ptr<as_sound> sound = new (swf::MEMHINT_DEFAULT) as_sound(owner);
    if (fn.m_nargs >= 1 && fn.m_env != nullptr)
    {
        // A target that is not a display object is dropped without an error, and the script still
        // gets its Sound.
        as_object* target = fn.m_env->find_target(fn.arg(0));
        if (target != nullptr && target->is(AS_CHARACTER))
        {
            sound->m_target = static_cast<character*>(target);
        }
    }
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(sound.get_ptr());
    }
}

void sound_attach(const fn_call& fn)
{
    as_sound* sound = this_sound(fn);
    if (sound == nullptr)
    {
        return;
    }
    if (fn.m_nargs < 1)
    {
        log_error("attach sound needs one argument\n");
        return;
    }
    // The library searched is the target's; without a living target, the calling clip's.
    smart_ptr<character> clip = sound->m_target.get_ptr();
    // The target may have died since the Sound was made, so it is looked up at each call, and the
    // calling clip steps in for it.
    if (clip == nullptr && fn.m_env != nullptr)
    {
        clip = fn.m_env->get_target();
    }
    if (clip == nullptr)
    {
        return;
    }
    character_def* resource = clip->find_exported_resource(rt_string(text_argument(fn.arg(0))));
    if (resource == nullptr)
    {
        return;
    }
    // An export name can belong to other kinds of resource, so the class is tested before the
    // cast. The Sound keeps its previous handle on each of these early returns.
    if (!resource->is(AS_SOUND_SAMPLE))
    {
        log_error("sound sample is NULL\n");
        return;
    }
    sound->replace_sound(static_cast<sound_sample*>(resource)->m_sound_handler_id, false);
}

void sound_start(const fn_call& fn)
{
    sound_handler* handler = get_sound_handler();
    as_sound* sound = this_sound(fn);
    if (handler == nullptr || sound == nullptr)
    {
        return;
    }
    // The loop count is the second argument, so a call with one argument plays with 0 loops, just
    // as a call with none does; start(0, 3) passes 3.
    int loops = 0;
    if (fn.m_nargs >= 2)
    {
        // The offset is converted (a script's valueOf runs) but not used.
        fn.arg(0).to_number();
        loops = action_run::s32(fn.arg(1).to_number());
    }
    handler->play_sound(sound->m_sound_handle, loops);
}

void sound_stop(const fn_call& fn)
{
    sound_handler* handler = get_sound_handler();
    as_sound* sound = this_sound(fn);
    if (handler != nullptr && sound != nullptr)
    {
        handler->stop_sound(sound->m_sound_handle);
    }
}

void sound_volume(const fn_call& fn)
{
    as_sound* sound = this_sound(fn);
    if (sound == nullptr)
    {
        return;
    }
    if (fn.m_nargs < 1)
    {
        log_error("set volume of sound needs one argument\n");
        return;
    }
    // The fraction is cut off before the range test, so 100.9 counts as 100 and is accepted.
    const int volume = action_run::s32(fn.arg(0).to_number());
    sound_handler* handler = get_sound_handler();
    // Values outside the range are ignored, not clamped: after setVolume(150) the volume stays as
    // it was.
    if (volume >= 0 && volume <= 100 && handler != nullptr)
    {
        handler->set_volume(sound->m_sound_handle, volume);
    }
}

void sound_load(const fn_call& fn)
{
    sound_handler* handler = get_sound_handler();
    as_sound* sound = this_sound(fn);
    if (handler == nullptr || sound == nullptr || fn.m_nargs < 2)
    {
        return;
    }
    const rt_string url(text_argument(fn.arg(0)));
    // Without an environment the Sound's own player supplies the working folder.
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : sound->get_player();
    const rt_string workdir(owner != nullptr ? owner->get_workdir() : "");
    // The check below needs the resolved url, because a relative one does not show by itself where
    // it leads.
    const rt_string full_url = as_environment::get_full_url(workdir, url.c_str());
    // The url comes from a movie: like loadMovie, it may not name a place outside the data folder.
    if (as_environment::is_outside_data_folder(full_url.c_str()))
    {
        log_error("loadSound: refusing '%s', which lies outside the data folder\n", full_url.c_str());
        return;
    }
    // The new sound is loaded before the old one is given up, so a negative handle, meaning
    // failure, leaves the current sound in place.
    const int handle = handler->load_sound(full_url.c_str());
    if (handle >= 0)
    {
        sound->replace_sound(handle, true);
    }
}

void get_position(const fn_call& fn)
{
    sound_handler* handler = get_sound_handler();
    as_sound* sound = this_sound(fn);
    if (handler != nullptr && sound != nullptr && fn.m_result != nullptr)
    {
        // This runs as the getter of "position"; when a check above fails, the result stays as the
        // caller set it.
        fn.m_result->set_double(handler->get_position(sound->m_sound_handle));
    }
}

} // namespace flashrt
