// The game's sound as the objects and the presentation below the sound library reach it.
#include "game/sound/SoundServices.h"

#include "engine/io/CMemoryStream.h"
#include "game/objects/ISoundServices.h"
#include "game/sound/EnemySoundsManager.h"
#include "game/sound/QoroSoundManager.h"
#include "game/sound/SoundStateManager.h"

namespace
{

// Read anew on each call, so the services follow the manager as it comes and goes; null means
// there is none.
QoroSoundManager* manager()
{
    return QoroSoundManager::Singleton;
}

/// Forwards to the manager while there is one; without it nothing plays and nothing is saved.
class CSoundServices : public ISoundServices
{
public:
    // Withdraws the registration only if it still points here, so services installed later by
    // someone else stay in place.
    ~CSoundServices() override
    {
        if (ISoundServices::Get() == this)
            ISoundServices::Set(nullptr);
    }

    void SetListenerPos(const vitrel::core::vector3d<float>& position,
                        const vitrel::core::vector3d<float>& front,
                        const vitrel::core::vector3d<float>& up) override
    {
        if (manager())
            manager()->SetListenerPos(position, front, up);
    }

    // From here until the cinematic is skipped or stopped, the manager records the labels started
    // through Play. Sounds started through PlayEvent are played by uid and are not recorded, so a
    // skip does not stop them.
    void OnStartCinematic() override
    {
        if (manager())
            manager()->OnStartCinematic();
    }
    void OnSkipCinematic() override
    {
        if (manager())
            manager()->OnSkipCinematic();
    }
    // Treats the recorded labels just as a skip does, then empties the list.
    void OnStopCinematic() override
    {
        if (manager())
            manager()->OnStopCinematic();
    }

    // Returns the emitter id that the ByHandleId methods take. The -1 given without a manager is
    // the same value the manager returns for an unknown label or a sound that is not ready.
    long long Play(const char* label, const vitrel::core::vector3d<float>& position, int fadeInMs,
                   bool duckMusic) override
    {
        return manager() ? manager()->Play(label, position, fadeInMs, duckMusic) : -1;
    }
    long long PlayEvent(const char* name, const vitrel::core::vector3d<float>& position,
                        int fadeInMs) override
    {
        return manager() ? manager()->PlayEvent(name, position, fadeInMs) : -1;
    }
    void StopByHandleId(const char* label, long long emitterId, int fadeOutMs) override
    {
        if (manager())
            manager()->StopByHandleId(label, emitterId, fadeOutMs);
    }
    void Stop(const char* label, int fadeOutMs) override
    {
        if (manager())
            manager()->Stop(label, fadeOutMs);
    }
    bool IsPlaying(const char* label) override { return manager() && manager()->IsPlaying(label); }
    // True only for a sound placed in the world; one positioned relative to the listener counts as
    // not 3D.
    bool SoundIs3D(const char* label) override { return manager() && manager()->SoundIs3D(label); }
    // The id -1 selects all emitters of the label, so each of them gets the volume.
    void SetVolume(const char* label, float volume) override
    {
        if (manager())
            manager()->SetVolumeByHandleId(label, -1, volume);
    }
    bool IsPlayingByHandleId(const char* label, long long emitterId) override
    {
        return manager() && manager()->IsPlayingByHandleId(label, emitterId);
    }
    void SetSoundPositionByHandleId(const char* label, long long emitterId,
                                    const vitrel::core::vector3d<float>& position) override
    {
        if (manager())
            manager()->SetSoundPositionByHandleId(label, emitterId, position);
    }
    void SetPitchByHandleId(const char* label, long long emitterId, float pitch) override
    {
        if (manager())
            manager()->SetPitchByHandleId(label, emitterId, pitch);
    }
    void SetGroupPitch(float pitch, const char* maskName) override
    {
        if (manager())
            manager()->SetGroupPitch(pitch, maskName);
    }
    void StopMusic(float fadeMs) override
    {
        if (manager())
            manager()->StopMusic(fadeMs);
    }
    // The -1 given without a manager matches the manager's own answer when no emitter is selected.
    float GetPlayCursorByHandleId(const char* label, long long emitterId) override
    {
        return manager() ? manager()->GetPlayCursorByHandleId(label, emitterId) : -1.0f;
    }
    void SetPlayCursorByHandleId(const char* label, long long emitterId, float seconds) override
    {
        if (manager())
            manager()->SetPlayCursorByHandleId(label, emitterId, seconds);
    }
    void SetVolumeByHandleId(const char* label, long long emitterId, float gain) override
    {
        if (manager())
            manager()->SetVolumeByHandleId(label, emitterId, gain);
    }
    // This fade, like the one of StopMusic, is named in milliseconds, while the three volume
    // setters below name theirs in seconds. Nothing is converted here, so callers must pass the
    // right unit.
    void SetMusicVolume(float volume, float fadeMs) override
    {
        if (manager())
            manager()->SetMusicVolume(volume, fadeMs);
    }
    void SetSFXVolume(float volume, float fadeSeconds) override
    {
        if (manager())
            manager()->SetSFXVolume(volume, fadeSeconds);
    }
    void SetVFXVolume(float volume, float fadeSeconds) override
    {
        if (manager())
            manager()->SetVFXVolume(volume, fadeSeconds);
    }
    void SetMasterVolume(float volume, float fadeSeconds) override
    {
        if (manager())
            manager()->SetMasterVolume(volume, fadeSeconds);
    }
    void SetInteractiveMusicState(const char* label, const char* state) override
    {
        if (manager())
            manager()->SetInteractiveMusicState(label, state);
    }

    // This call and the next three go straight to the enemy sounds manager without testing for a
    // sound manager, so they are forwarded even when there is none.
    void PlayWeaponVoice(int group, const vitrel::core::vector3d<float>& position) override
    {
        EnemySoundsManager::GetInstance()->PlayWeaponSound(group, position);
    }
    // A remote player's lines: its index is the speaker, it has no object here and never ducks.
    void PlayTalkSound(int group, const vitrel::core::vector3d<float>& position, int speaker) override
    {
        EnemySoundsManager::GetInstance()->PlayTalkSound(group, position, speaker, nullptr, false);
    }
    void PlaySupportSound(int group, const vitrel::core::vector3d<float>& position) override
    {
        EnemySoundsManager::GetInstance()->PlaySupportSound(group, position);
    }
    int GetRandomHelpSoundIndex(int group) override
    {
        return EnemySoundsManager::GetInstance()->GetRandomHelpSoundIndex(group);
    }

    void Update(int step) override
    {
        if (manager())
            manager()->Update(step);
    }
    void StopAllSounds(int fadeOutMs) override
    {
        if (manager())
            manager()->StopAllSounds(fadeOutMs);
    }
    void PauseAllSounds() override
    {
        if (manager())
            manager()->PauseAllSounds();
    }
    // Does nothing while the sounds are already marked as resumed. Load pauses everything and
    // clears that mark, so the first resume after loading a checkpoint gets through.
    void ResumeAllSounds() override
    {
        if (manager() && !manager()->soundsResumed)
            manager()->ResumeAllSounds();
    }
    // Without a manager the end marker alone is written. That is a valid empty block, which Load
    // reads as zero records and reports as whole, so the data saved after it stays in step.
    void Save(CMemoryStream& stream) override
    {
        if (manager())
            manager()->Save(stream);
        else
            stream.WriteInt(QoroSoundManager::kSavedSoundsEnd);
    }
    // True means the block was read up to its end marker, with or without a manager. With one, the
    // sounds are restarted and then paused, so they are not heard until ResumeAllSounds is called.
    bool Load(CMemoryStream& stream) override
    {
        // Load replaces what is playing: it resets the sound states and stops all sounds before
        // the saved ones start, even if the block turned out damaged.
        if (manager())
            return manager()->Load(stream);
        // Without a manager the block is still read past.
        return QoroSoundManager::SkipSavedSounds(stream);
    }

    // Reaches the state keeper directly, so the switch is passed on even while no sound manager
    // exists.
    void EnableActionState(bool on) override { SoundStateManager::GetInstance()->EnableActionState(on); }
};

// The single instance, which lives until the program ends. Constructing it registers nothing; that
// takes a call to SOUND_InstallServices.
CSoundServices s_soundServices;

} // namespace

// Gives the same object whether or not it is installed. It is a static, so callers must not delete
// it.
ISoundServices* SOUND_GetSoundServices()
{
    return &s_soundServices;
}

// Must run before game code looks for sound through ISoundServices::Get. It replaces whatever was
// set before, and calling it again just sets the same pointer.
void SOUND_InstallServices()
{
    ISoundServices::Set(&s_soundServices);
}
