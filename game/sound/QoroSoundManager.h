#pragma once

#include "engine/core/vector3d.h"
#include "extern/qoro/src/Handle.h"
#include "extern/qoro/src/QoroSoundPackXML.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CMemoryStream;

namespace qoro
{
class QoroEngine;
}

/// The emitter handles the manager keeps, alone or in arrays; constructed empty (id −1). Same
/// layout as its base, so an array of them can be filled by the engine.
class CustomEmitterHandle : public qoro::EmitterHandle
{
public:
    CustomEmitterHandle() = default;
    CustomEmitterHandle(const qoro::EmitterHandle& other) : qoro::EmitterHandle(other) {}
    CustomEmitterHandle& operator=(const qoro::EmitterHandle& other)
    {
        qoro::EmitterHandle::operator=(other);
        return *this;
    }
};

/// The game's one sound object, reached through `QoroSoundManager::Singleton`. Turns a sound
/// label into a sound-pack uid, loads the sound's data once and caches it, creates and starts
/// emitters with the pack's set-up, and controls the emitters of a sound by label, optionally
/// narrowed to one emitter by the 64-bit id `Play` returned. Owns the group volumes, the music
/// duck, the listener, engine suspension, the cinematic record and the checkpoint's saved sounds.
/// Game thread only. A label that is null or not in the pack, or data that is not loaded and
/// ready, makes every call do nothing and answer −1, false or −1.0.
class QoroSoundManager
{
public:
    // ---- Construction and set-up (QoroSoundManager.cpp) ----

    /// Becomes the singleton; obtains the audio engine and initialises it.
    QoroSoundManager();
    /// Stops being the singleton and destroys the engine (its threads joined), then empties the
    /// cinematic labels, the data cache and the pack.
    ~QoroSoundManager();
    QoroSoundManager(const QoroSoundManager&) = delete;
    QoroSoundManager& operator=(const QoroSoundManager&) = delete;

    /// The manager, or null.
    static QoroSoundManager* Singleton;

    /// Pushes the data folder's absolute path on the audio file system's directory stack, mounts
    /// "sounds_hi.qvza" and loads the sound pack and its priority banks.
    void Init();
    /// Loads "COP_STORY_QORO_SDD.xml" into the pack; 1 in every case (an unreadable file leaves
    /// the pack empty and the game silent).
    int InitSoundPack();
    /// Hands banks 1 to n − 1 of the pack to the engine; 0 at the first bank that cannot be read.
    int InitBanks();
    /// The data of the sound `uid`: the cached handle, else loaded as the pack describes and
    /// cached. 0 when the pack has no such sound. A file that fails to load is cached too (its
    /// handle is never ready).
    int GetDataHandle(qoro::DataHandle& out, int uid);
    /// Loads the data of the sound `uid` as the pack describes it; 0 when the pack has no such sound.
    int LoadDataSourceFromUID(qoro::DataHandle& out, int uid);

    // ---- Playing (QoroSoundManager_Play.cpp) ----

    /// Plays the labelled sound at `position`, fading in over `fadeInMs`; ducks the music for its
    /// length when `duckMusic`. The emitter's id, also when its priority bank refused it; −1 when
    /// no emitter was made. Recorded while a cinematic runs.
    std::int64_t Play(const char* label, const vitrel::core::vector3d<float>& position, int fadeInMs,
                      bool duckMusic);
    /// The same by the sound's uid; −1 for a uid the pack lacks or whose group it does not define.
    std::int64_t Play(int uid, const vitrel::core::vector3d<float>& position, int fadeInMs, bool duckMusic);
    /// Plays the sound the pack's event `eventName` picks, without duck and unrecorded; −1 when the
    /// pack has no such event or it picks nothing.
    std::int64_t PlayEvent(const char* eventName, const vitrel::core::vector3d<float>& position,
                           int fadeInMs);
    /// True when the labelled sound's data is ready and its group places it in the world (3D type
    /// 1); relative to the listener answers false.
    bool SoundIs3D(const char* label);

    // ---- The emitters of a sound (QoroSoundManager_Emitters.cpp) ----
    // Each acts on the emitters that play the label's data (at most 128, oldest first): every one
    // for a negative `id`, else the one whose id `Play` returned.

    /// Stops the selected emitters, fading out over `fadeOutMs` milliseconds.
    void StopByHandleId(const char* label, std::int64_t id, int fadeOutMs);
    void Stop(const char* label, int fadeOutMs) { StopByHandleId(label, -1, fadeOutMs); }
    /// True when a selected emitter plays.
    bool IsPlayingByHandleId(const char* label, std::int64_t id);
    bool IsPlaying(const char* label) { return IsPlayingByHandleId(label, -1); }
    /// True when an emitter of the sound `uid` plays.
    bool IsPlaying(int uid);
    /// Play position in seconds of the first selected emitter; −1.0 when there is none.
    float GetPlayCursorByHandleId(const char* label, std::int64_t id);
    float GetPlayCursor(const char* label) { return GetPlayCursorByHandleId(label, -1); }
    /// Moves the first selected emitter to `seconds`.
    void SetPlayCursorByHandleId(const char* label, std::int64_t id, float seconds);
    void SetPlayCursor(const char* label, float seconds) { SetPlayCursorByHandleId(label, -1, seconds); }
    /// Moves the selected emitters that play to `position`.
    void SetSoundPositionByHandleId(const char* label, std::int64_t id,
                                    const vitrel::core::vector3d<float>& position);
    /// Sets the gain of the selected emitters at once.
    void SetVolumeByHandleId(const char* label, std::int64_t id, float gain);
    /// Sets the pitch of the selected emitters at once.
    void SetPitchByHandleId(const char* label, std::int64_t id, float pitch);
    /// Sets at once the pitch of every live emitter (at most 128) whose group belongs to the
    /// pack's group mask `maskName` and whose pitch differs; a mask the pack lacks changes nothing.
    void SetGroupPitch(float pitch, const char* maskName);
    /// Tells the music-state keeper, then switches every emitter (at most 128) of the labelled
    /// interactive music to `state`; the keeper is told even when nothing plays.
    void SetInteractiveMusicState(const char* label, const char* state);

    // ---- Volumes, bulk control and the duck (QoroSoundManager_Volumes.cpp) ----

    /// Gain of the "MUSIC" groups, faded over `fadeMs` milliseconds.
    void SetMusicVolume(float volume, float fadeMs);
    /// Gain of the "SFX" groups, faded over `fadeSeconds`.
    void SetSFXVolume(float volume, float fadeSeconds);
    /// Gain of the "VFX" groups, faded over `fadeSeconds`.
    void SetVFXVolume(float volume, float fadeSeconds);
    /// The engine's master gain, faded over `fadeSeconds`.
    void SetMasterVolume(float volume, float fadeSeconds);
    /// Stops every emitter of the "MUSIC" groups, fading out over `fadeMs` milliseconds.
    void StopMusic(float fadeMs);
    /// Stops every emitter over `fadeMs` milliseconds and empties the data cache.
    void StopAllSounds(int fadeMs);
    /// Pauses every emitter (0.1 s fade).
    void PauseAllSounds();
    /// Resumes every emitter (0.1 s fade) and sets `soundsResumed`.
    void ResumeAllSounds();
    /// Once per frame: counts the duck down and restores the music volume when it runs out.
    void Update(int elapsedMs);

    // ---- Engine and listener (QoroSoundManager.cpp) ----

    void SuspendEngine();
    void ResumeEngine();
    /// True without an engine.
    bool IsEngineSuspended();
    /// Places the 3D listener at `position`, facing `at`, with `up` as its up axis.
    void SetListenerPos(const vitrel::core::vector3d<float>& position,
                        const vitrel::core::vector3d<float>& at, const vitrel::core::vector3d<float>& up);

    // ---- Cinematics and checkpoints (QoroSoundManager_Cinematic.cpp) ----

    /// Empties the cinematic labels and starts recording the labels played.
    void OnStartCinematic();
    /// Stops recording; stops, keeps or replaces each recorded sound. The labels are kept.
    void OnSkipCinematic();
    /// `OnSkipCinematic`, then empties the cinematic labels.
    void OnStopCinematic();
    bool IsInCinematic() const { return m_inCinematic; }
    /// The labels recorded while in a cinematic, in play order.
    const std::vector<std::string>& GetCinematicLabels() const { return m_cinematicLabels; }

    /// The saved-sounds block: one record per saved sound (int uid, float x, y, z, float play
    /// position, the music state as text ending in a 0 byte), then the int −1.
    void Save(CMemoryStream& stream);
    /// Reads a saved-sounds block and restarts its sounds, paused; `soundsResumed` false afterwards.
    /// False when the block is cut off or has too many records.
    bool Load(CMemoryStream& stream);
    /// Reads a saved-sounds block up to its end marker without restarting anything; false when it
    /// is cut off or has more than 128 records (logged).
    static bool SkipSavedSounds(CMemoryStream& stream);
    static constexpr int kSavedSoundsEnd = -1;
    static constexpr int kMaxSavedSounds = 128;

    // ---- Access ----

    qoro::QoroEngine* GetEngine() const { return m_engine; }
    /// The loaded sound pack.
    qoro::QoroSoundPackXML& GetSoundPack() { return m_pack; }
    /// Milliseconds until the ducked music is restored (counts down on every `Update`).
    int GetDuckRemainingMs() const { return m_duckRemainingMs; }
    /// False while a duck waits to be restored.
    bool IsDuckRestored() const { return m_duckRestored; }

    /// The pack file `InitSoundPack` loads and the audio archive `Init` mounts.
    static constexpr const char* kSoundPackFile = "COP_STORY_QORO_SDD.xml";
    static constexpr const char* kArchiveFile = "sounds_hi.qvza";

    /// True after `ResumeAllSounds`, false after a checkpoint `Load`; the level's respawn reads it.
    bool soundsResumed = false;

private:
    /// The largest number of emitters one call looks at.
    static constexpr int kEmitterSlots = 128;
    /// Fills `out` (`kEmitterSlots` slots) with the emitters that play the data of sound `uid`;
    /// their number, 0 when the sound's data cannot be had or is not ready.
    int GetEmittersOfUid(int uid, CustomEmitterHandle* out);
    /// The same for a label; 0 for a null label or one the pack lacks.
    int GetEmittersOfLabel(const char* label, CustomEmitterHandle* out);
    /// The uid of a label; −1 for null or a label the pack lacks.
    int UidOf(const char* label);
    /// The pack's group mask `name`; 0 when it has none.
    unsigned MaskOf(const char* name);
    /// The duck after a ducking `Play` of the sound with `baseGain` and data `data`.
    void Duck(float baseGain, qoro::DataHandle& data);
    /// The 3D set-up, group, pitch, gain and bus of a new emitter from `info`, then its start.
    void StartEmitter(qoro::EmitterHandle& emitter, const qoro::EmitterInfoXML& info,
                      const vitrel::core::vector3d<float>& position, int fadeInMs);

    qoro::QoroEngine* m_engine = nullptr;
    qoro::QoroSoundPackXML m_pack;
    /// Capacity of every emitter-handle array the manager has the engine fill.
    int m_maxEmitters = 128;
    /// Data sources already loaded, by sound uid.
    std::map<int, qoro::DataHandle> m_dataHandles;
    bool m_inCinematic = false;
    /// The labels played while in a cinematic, in order, duplicates kept.
    std::vector<std::string> m_cinematicLabels;
    /// Fade of the music duck and of its restore, in milliseconds.
    int m_duckFadeMs = 25;
    /// The ducked music volume is this factor of the VFX volume.
    float m_duckFactor = 0.3f;
    int m_duckRemainingMs = 0;
    bool m_duckRestored = true;
};
