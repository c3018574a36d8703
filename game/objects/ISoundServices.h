#pragma once

#include "engine/core/vector3d.h"

class CMemoryStream;

/// What the game objects, the level and the presentation above them ask of the game's sound:
/// placing the 3D listener and following the level's cinematics. The sound library installs its
/// implementation at start-up; without one the calls do nothing.
class ISoundServices
{
public:
    virtual ~ISoundServices() = default;

    /// Places the 3D sound listener at `position`, looking along `front` with `up` as its up axis.
    virtual void SetListenerPos(const vitrel::core::vector3d<float>& position,
                                const vitrel::core::vector3d<float>& front,
                                const vitrel::core::vector3d<float>& up) = 0;

    /// A cinematic starts: the sounds it plays are recorded from now on.
    virtual void OnStartCinematic() = 0;
    /// The player skips the running cinematic: its recorded sounds are stopped or replaced.
    virtual void OnSkipCinematic() = 0;
    /// The cinematic ends: handled as a skip, then its record is emptied.
    virtual void OnStopCinematic() = 0;
    // Sounds by label (defaults: nothing plays).

    /// Plays the labelled sound at `position`; its emitter id, or −1 when nothing plays.
    virtual long long Play(const char* /*label*/, const vitrel::core::vector3d<float>& /*position*/,
                           int /*fadeInMs*/, bool /*duckMusic*/)
    {
        return -1;
    }
    /// Plays the labelled sound-pack event at `position`; its emitter id, or −1 when nothing plays.
    virtual long long PlayEvent(const char* /*label*/, const vitrel::core::vector3d<float>& /*position*/,
                                int /*fadeInMs*/)
    {
        return -1;
    }
    /// Stops the labelled sound's emitter `emitterId` over `fadeOutMs`; −1 stops all its emitters.
    virtual void StopByHandleId(const char* /*label*/, long long /*emitterId*/, int /*fadeOutMs*/) {}
    /// Stops every emitter of the labelled sound over `fadeOutMs`.
    virtual void Stop(const char* /*label*/, int /*fadeOutMs*/) {}
    virtual bool IsPlaying(const char* /*label*/) { return false; }
    /// True when the labelled sound is loaded and its group plays it positioned in 3D.
    virtual bool SoundIs3D(const char* /*label*/) { return false; }
    /// Sets the volume of every emitter of the labelled sound.
    virtual void SetVolume(const char* /*label*/, float /*volume*/) {}
    /// True when the labelled sound's emitter `emitterId` plays; −1 asks about all its emitters.
    virtual bool IsPlayingByHandleId(const char* /*label*/, long long /*emitterId*/) { return false; }
    /// Moves the labelled sound's emitter `emitterId` (−1 all of them) to `position` while it plays.
    virtual void SetSoundPositionByHandleId(const char* /*label*/, long long /*emitterId*/,
                                            const vitrel::core::vector3d<float>& /*position*/)
    {
    }
    /// Sets the pitch of the labelled sound's emitter `emitterId` (−1 all of them) at once.
    virtual void SetPitchByHandleId(const char* /*label*/, long long /*emitterId*/, float /*pitch*/) {}
    /// Sets the pitch of every live emitter whose group belongs to the group mask `maskName`
    /// ("SFX", "VFX", "MUSIC"); a mask the sound pack lacks changes nothing.
    virtual void SetGroupPitch(float /*pitch*/, const char* /*maskName*/) {}
    /// Stops the music over `fadeMs`.
    virtual void StopMusic(float /*fadeMs*/) {}
    /// Play position in seconds of the labelled sound's emitter `emitterId` (−1: its first
    /// emitter); −1.0 when it has none.
    virtual float GetPlayCursorByHandleId(const char* /*label*/, long long /*emitterId*/) { return -1.0f; }
    /// Moves the labelled sound's emitter `emitterId` (−1: its first emitter) to `seconds`.
    virtual void SetPlayCursorByHandleId(const char* /*label*/, long long /*emitterId*/, float /*seconds*/) {}
    /// Sets the gain of the labelled sound's emitter `emitterId` (−1 all of them) at once.
    virtual void SetVolumeByHandleId(const char* /*label*/, long long /*emitterId*/, float /*gain*/) {}
    /// Gain of the music groups, faded over `fadeMs` milliseconds.
    virtual void SetMusicVolume(float /*volume*/, float /*fadeMs*/) {}
    /// Gain of the effects ("SFX") and voice ("VFX") groups and the master gain, 0 to 1, faded over
    /// `fadeSeconds` seconds.
    virtual void SetSFXVolume(float /*volume*/, float /*fadeSeconds*/) {}
    virtual void SetVFXVolume(float /*volume*/, float /*fadeSeconds*/) {}
    virtual void SetMasterVolume(float /*volume*/, float /*fadeSeconds*/) {}
    /// Switches the labelled interactive music to the arrangement `state` (recorded also when it
    /// does not play).
    virtual void SetInteractiveMusicState(const char* /*label*/, const char* /*state*/) {}

    // Voice lines (default: nothing plays).

    /// A weapon remark of voice group `group` at `position`, when the group has any.
    virtual void PlayWeaponVoice(int /*group*/, const vitrel::core::vector3d<float>& /*position*/) {}

    // The level's frame, flow and checkpoint (defaults: nothing plays, nothing is saved).

    /// Advances the sounds by the scaled frame step.
    virtual void Update(int /*step*/) {}
    /// Stops every sound over `fadeOutMs`.
    virtual void StopAllSounds(int /*fadeOutMs*/) {}
    /// Pauses every sound.
    virtual void PauseAllSounds() {}
    /// Resumes every sound unless they are resumed already (a checkpoint load leaves them paused).
    virtual void ResumeAllSounds() {}
    /// The playing sounds' block of the level's checkpoint; `Load` false when it is cut off.
    virtual void Save(CMemoryStream& /*stream*/) {}
    virtual bool Load(CMemoryStream& /*stream*/) { return true; }

    // Music states (defaults: nothing).

    /// Turns the action music state on or off.
    virtual void EnableActionState(bool /*on*/) {}

    // Voice lines (defaults: no lines).
    /// A random help line of voice group `group`; −1 when the group has none.
    virtual int GetRandomHelpSoundIndex(int /*group*/) { return -1; }
    /// A talk line of voice group `group` said by participant `speaker` at `position`, and a
    /// support line; the enemy sounds manager decides whether it plays. Nothing by default.
    virtual void PlayTalkSound(int /*group*/, const vitrel::core::vector3d<float>& /*position*/,
                               int /*speaker*/)
    {
    }
    virtual void PlaySupportSound(int /*group*/, const vitrel::core::vector3d<float>& /*position*/) {}

    /// The installed sound services, or null.
    static ISoundServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(ISoundServices* services) { s_instance = services; }

private:
    inline static ISoundServices* s_instance = nullptr;
};
