#pragma once

#include "flashrt/flashrt_object.h"
#include "flashrt/smart_ptr.h"

namespace flashrt
{

class character;
struct fn_call;

/// A script Sound: one handle of the host's sound handler, either a sound exported from a movie's
/// library or a sound file the object loaded itself. A loaded sound belongs to the object, which
/// deletes it in the handler when it replaces it or is destroyed; a library sound is never deleted
/// here. Every request needs an installed sound handler (the game installs none).
class as_sound : public as_object
{
public:
    /// A Sound without a sound or a target, with its methods and "position" as built-in members.
    explicit as_sound(player* owner);
    ~as_sound() override;

    bool is(int class_id) const override { return class_id == AS_SOUND || as_object::is(class_id); }

    /// Makes `handle` the current sound; a loaded sound held so far is deleted in the handler first.
    void replace_sound(int handle, bool loaded);

    /// The handler's handle of the current sound; -1 for none.
    int m_sound_handle = -1;
    /// True when the current sound came from `loadSound` and belongs to this object.
    bool m_loaded = false;
    /// The clip whose library `attachSound` searches; null when none was given or it died.
    weak_ptr<character> m_target;
};

/// The script constructor "Sound": a new Sound, bound to the clip its optional first argument
/// names (a path or a clip).
void as_global_sound_ctor(const fn_call& fn);

/// attachSound(name): takes the handle of the sound the target's library exports under `name`.
void sound_attach(const fn_call& fn);
/// start([offset, loops]): plays the sound, `loops` more times (the offset is not used).
void sound_start(const fn_call& fn);
/// stop(): stops the sound.
void sound_stop(const fn_call& fn);
/// setVolume(volume): 0 to 100 (truncated); other values are ignored.
void sound_volume(const fn_call& fn);
/// loadSound(url, streaming): loads a sound file relative to the working directory; on success it
/// becomes the object's own current sound.
void sound_load(const fn_call& fn);
/// Getter of "position": the handler's playing position of the sound.
void get_position(const fn_call& fn);

} // namespace flashrt
