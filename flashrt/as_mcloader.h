#pragma once

#include "flashrt/array.h"
#include "flashrt/flashrt_object.h"
#include "flashrt/listener.h"
#include "flashrt/smart_ptr.h"

namespace flashrt
{

class character;
class movie_def_impl;
struct fn_call;

/// Loads movies into clips for scripts and reports each load to its listeners: onLoadStart (or
/// onLoadError) when `loadClip` is called, then, at the loader's next advance, onLoadInit when the
/// target is replaced, onLoadProgress and, once all bytes are read, onLoadComplete.
class as_mcloader : public as_object
{
public:
    /// A load started by `loadClip` and not complete yet.
    struct loadable_movie
    {
        smart_ptr<movie_def_impl> m_movie;
        /// The clip to be replaced; reads null when it was no character or has died.
        weak_ptr<character> m_target;
        /// The clip that replaced the target; reads null until then and once it is gone.
        weak_ptr<character> m_instance;
        /// Set once the replacement was attempted, so that it happens once.
        bool m_initialized = false;
    };

    explicit as_mcloader(player* owner);

    bool is(int class_id) const override { return class_id == AS_MCLOADER || as_object::is(class_id); }
    /// One turn of every pending load; a loader with none leaves the root's advance list.
    void advance(float dt) override;

    listener& get_listeners() { return m_listeners; }
    int get_pending_count() const { return m_pending.size(); }
    /// Starts a load of the movie at `url` into `target`; false (onLoadError sent) when there is no
    /// movie there or the url resolves outside the data folder.
    bool load_clip(as_environment* env, const as_value& url, const as_value& target);

private:
    void send(int event, const array<as_value>& args);

    listener m_listeners;
    array<loadable_movie> m_pending;
};

/// new MovieClipLoader().
void as_global_mcloader_ctor(const fn_call& fn);
void as_mcloader_addlistener(const fn_call& fn);
void as_mcloader_removelistener(const fn_call& fn);
void as_mcloader_loadclip(const fn_call& fn);
void as_mcloader_unloadclip(const fn_call& fn);
void as_mcloader_getprogress(const fn_call& fn);

} // namespace flashrt
