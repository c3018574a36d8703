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
    // Sounds by label.

    /// Plays the labelled sound at `position`; its emitter id, or −1 when nothing plays.
    virtual long long Play(const char* /*label*/, const vitrel::core::vector3d<float>& /*position*/,
                           int /*fadeInMs*/, bool /*duckMusic*/) = 0;
    /// Plays the labelled sound-pack event at `position`; its emitter id, or −1 when nothing plays.
    virtual long long PlayEvent(const char* /*label*/, const vitrel::core::vector3d<float>& /*position*/,
                                int /*fadeInMs*/) = 0;
    /// Stops the labelled sound's emitter `emitterId` over `fadeOutMs`; −1 stops all its emitters.
    virtual void StopByHandleId(const char* /*label*/, long long /*emitterId*/, int /*fadeOutMs*/) = 0;
    /// Stops every emitter of the labelled sound over `fadeOutMs`.
    virtual void Stop(const char* /*label*/, int /*fadeOutMs*/) = 0;
    virtual bool IsPlaying(const char* /*label*/) = 0;
    /// True when the labelled sound is loaded and its group plays it positioned in 3D.
    virtual bool SoundIs3D(const char* /*label*/) = 0;
    /// Sets the volume of every emitter of the labelled sound.
    virtual void SetVolume(const char* /*label*/, float /*volume*/) = 0;
    /// True when the labelled sound's emitter `emitterId` plays; −1 asks about all its emitters.
    virtual bool IsPlayingByHandleId(const char* /*label*/, long long /*emitterId*/) = 0;
    /// Moves the labelled sound's emitter `emitterId` (−1 all of them) to `position` while it plays.
    virtual void SetSoundPositionByHandleId(const char* /*label*/, long long /*emitterId*/,
                                            const vitrel::core::vector3d<float>& /*position*/) = 0;
    /// Sets the pitch of the labelled sound's emitter `emitterId` (−1 all of them) at once.
    virtual void SetPitchByHandleId(const char* /*label*/, long long /*emitterId*/, float /*pitch*/) = 0;
    /// Sets the pitch of every live emitter whose group belongs to the group mask `maskName`
    /// ("SFX", "VFX", "MUSIC"); a mask the sound pack lacks changes nothing.
    virtual void SetGroupPitch(float /*pitch*/, const char* /*maskName*/) = 0;
    /// Stops the music over `fadeMs`.
    virtual void StopMusic(float /*fadeMs*/) = 0;
    /// Play position in seconds of the labelled sound's emitter `emitterId` (−1: its first
    /// emitter); −1.0 when it has none.
    virtual float GetPlayCursorByHandleId(const char* /*label*/, long long /*emitterId*/) = 0;
    /// Moves the labelled sound's emitter `emitterId` (−1: its first emitter) to `seconds`.
    virtual void SetPlayCursorByHandleId(const char* /*label*/, long long /*emitterId*/,
                                         float /*seconds*/) = 0;
    /// Sets the gain of the labelled sound's emitter `emitterId` (−1 all of them) at once.
    virtual void SetVolumeByHandleId(const char* /*label*/, long long /*emitterId*/, float /*gain*/) = 0;
    /// Gain of the music groups, faded over `fadeMs` milliseconds.
    virtual void SetMusicVolume(float /*volume*/, float /*fadeMs*/) = 0;
    /// Gain of the effects ("SFX") and voice ("VFX") groups and the master gain, 0 to 1, faded over
    /// `fadeSeconds` seconds.
    virtual void SetSFXVolume(float /*volume*/, float /*fadeSeconds*/) = 0;
    virtual void SetVFXVolume(float /*volume*/, float /*fadeSeconds*/) = 0;
    virtual void SetMasterVolume(float /*volume*/, float /*fadeSeconds*/) = 0;
    /// Switches the labelled interactive music to the arrangement `state` (recorded also when it
    /// does not play).
    virtual void SetInteractiveMusicState(const char* /*label*/, const char* /*state*/) = 0;

    // Voice lines.

    /// A weapon remark of voice group `group` at `position`, when the group has any.
    virtual void PlayWeaponVoice(int /*group*/, const vitrel::core::vector3d<float>& /*position*/) = 0;

    // The level's frame, flow and checkpoint.

    /// Advances the sounds by the scaled frame step.
    virtual void Update(int /*step*/) = 0;
    /// Stops every sound over `fadeOutMs`.
    virtual void StopAllSounds(int /*fadeOutMs*/) = 0;
    /// Pauses every sound.
    virtual void PauseAllSounds() = 0;
    /// Resumes every sound unless they are resumed already (a checkpoint load leaves them paused).
    virtual void ResumeAllSounds() = 0;
    /// The playing sounds' block of the level's checkpoint; `Load` false when it is cut off.
    virtual void Save(CMemoryStream& /*stream*/) = 0;
    virtual bool Load(CMemoryStream& /*stream*/) = 0;

    // Music states.

    /// Turns the action music state on or off.
    virtual void EnableActionState(bool /*on*/) = 0;

    // Voice lines.
    /// A random help line of voice group `group`; −1 when the group has none.
    virtual int GetRandomHelpSoundIndex(int /*group*/) = 0;
    /// A talk line of voice group `group` said by participant `speaker` at `position`, and a
    /// support line; the enemy sounds manager decides whether it plays.
    virtual void PlayTalkSound(int /*group*/, const vitrel::core::vector3d<float>& /*position*/,
                               int /*speaker*/) = 0;
    virtual void PlaySupportSound(int /*group*/, const vitrel::core::vector3d<float>& /*position*/) = 0;

    /// The installed sound services, or null.
    static ISoundServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(ISoundServices* services) { s_instance = services; }

private:
    inline static ISoundServices* s_instance = nullptr;
};
