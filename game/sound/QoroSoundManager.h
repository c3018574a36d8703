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

/// The game's one sound object, reached through `QoroSoundManager::Singleton`. This form obtains
/// and starts the audio engine, places the 3D listener, keeps the cinematic state (the flag and
/// the labels recorded while it is set) and plays sounds of its pack by label; the other controls by
/// label, group volumes, the music duck and the stopping of a skipped cinematic's sounds come with
/// the sound manager's own work. Game thread only.
class QoroSoundManager
{
public:
    /// Becomes the singleton; obtains the audio engine and initialises it.
    QoroSoundManager();
    /// Stops being the singleton; the engine stays for the process.
    ~QoroSoundManager();
    QoroSoundManager(const QoroSoundManager&) = delete;
    QoroSoundManager& operator=(const QoroSoundManager&) = delete;

    /// The manager, or null.
    static QoroSoundManager* Singleton;

    /// Places the 3D listener at `position`, facing `at`, with `up` as its up axis. Nothing
    /// without an engine.
    void SetListenerPos(const vitrel::core::vector3d<float>& position,
                        const vitrel::core::vector3d<float>& at, const vitrel::core::vector3d<float>& up);

    /// Empties the cinematic labels and sets the in-cinematic flag.
    void OnStartCinematic();
    /// Clears the in-cinematic flag, so later plays are not recorded; the labels are kept.
    void OnSkipCinematic();
    /// `OnSkipCinematic`, then empties the cinematic labels.
    void OnStopCinematic();
    bool IsInCinematic() const { return m_inCinematic; }

    /// Plays the sound that the sound-pack event `name` picks at `position`, fading in over
    /// `fadeInMs`, and returns its emitter id; an event the pack lacks gives 0 and one log line, and
    /// an event whose chance picks nothing gives 0.
    long long PlayEvent(const char* name, const vitrel::core::vector3d<float>& position, int fadeInMs);

    qoro::QoroEngine* GetEngine() const { return m_engine; }

    /// Tells the music-state keeper, then switches every emitter (at most 128) of the labelled
    /// interactive music to the arrangement `state`; the keeper is told even when nothing plays.
    void SetInteractiveMusicState(const char* label, const char* state);

    /// True when the pack has the labelled sound and places it in the world in 3D (not on the
    /// listener, not relative to it).
    bool SoundIs3D(const char* label);
    /// Plays the sound of the pack with this label at `position`, fading in over `fadeInMs`: loads
    /// its data once (cached by uid), creates an emitter with the sound's priority, gives it the 3D
    /// set-up, group, bus, base pitch and base gain the pack assigns and starts it. Returns the
    /// emitter's id, or −1 when no emitter was made (a label the pack lacks is logged). While a
    /// cinematic runs the label is recorded first. `duckMusic` is taken for the callers; the music
    /// duck comes with the group volumes.
    std::int64_t Play(const char* label, const vitrel::core::vector3d<float>& position, int fadeInMs,
                      bool duckMusic);
    /// The same by the sound's uid in the pack; a uid the pack lacks, or whose group it does not
    /// define, gives −1.
    std::int64_t Play(int uid, const vitrel::core::vector3d<float>& position, int fadeInMs, bool duckMusic);
    /// The data of the sound `uid`: the cached handle, else loaded from the pack's file and cached.
    /// 0 when the pack has no such sound. A file that fails to load is cached too (never ready).
    int GetDataHandle(qoro::DataHandle& out, int uid);
    /// Loads the data of the sound `uid` as the pack describes it; 0 when the pack has no such sound.
    int LoadDataSourceFromUID(qoro::DataHandle& out, int uid);

    // Controlling the emitters of a sound by label. Each acts on the emitters that play the
    // label's data (at most 128, oldest first): every one for a negative `id`, else the one whose
    // id `Play` returned. A label the pack lacks, or whose data is not loaded and ready, does
    // nothing and answers false.

    /// Stops the selected emitters, fading out over `fadeOutMs`.
    void StopByHandleId(const char* label, std::int64_t id, int fadeOutMs);
    /// Stops every emitter of the sound, fading out over `fadeOutMs`.
    void Stop(const char* label, int fadeOutMs) { StopByHandleId(label, -1, fadeOutMs); }
    /// True when a selected emitter plays.
    bool IsPlayingByHandleId(const char* label, std::int64_t id);
    bool IsPlaying(const char* label) { return IsPlayingByHandleId(label, -1); }
    /// True when an emitter of the sound `uid` plays.
    bool IsPlaying(int uid);
    /// Moves the selected emitters that play to `position`.
    void SetSoundPositionByHandleId(const char* label, std::int64_t id,
                                    const vitrel::core::vector3d<float>& position);
    /// Sets the pitch of the selected emitters at once.
    void SetPitchByHandleId(const char* label, std::int64_t id, float pitch);
    /// Sets at once the pitch of every live emitter (at most 128) whose group belongs to the
    /// pack's group mask `maskName` and whose pitch differs; a mask the pack lacks changes nothing.
    void SetGroupPitch(float pitch, const char* maskName);
    /// Stops every emitter of the "MUSIC" groups, fading out over `fadeMs` milliseconds.
    void StopMusic(float fadeMs);

    /// The loaded sound pack.
    qoro::QoroSoundPackXML& GetSoundPack() { return m_pack; }
    /// The labels recorded while in a cinematic, in play order.
    const std::vector<std::string>& GetCinematicLabels() const { return m_cinematicLabels; }

    // Checkpoints.

    /// The saved-sounds block: one record per saved sound (int uid, float x, y, z, float play
    /// position, the music state as text ending in a 0 byte), then the int −1. No sound plays by
    /// label in this form, so the block is the end marker alone.
    void Save(CMemoryStream& stream) const;
    /// Reads a saved-sounds block up to its end marker (at most 128 records); the sounds it names
    /// cannot be restarted in this form and are skipped (logged). Afterwards the sounds count as
    /// paused (`soundsResumed` false). False when the block is cut off or has too many records.
    bool Load(CMemoryStream& stream);
    /// Reads a saved-sounds block up to its end marker without restarting anything; false when it
    /// is cut off or has more than 128 records (logged).
    static bool SkipSavedSounds(CMemoryStream& stream);
    static constexpr int kSavedSoundsEnd = -1;
    static constexpr int kMaxSavedSounds = 128;
    /// Every sound resumes; sets `soundsResumed`.
    void ResumeAllSounds();
    /// True after `ResumeAllSounds`, false after a checkpoint `Load`.
    bool soundsResumed = false;

private:
    /// The largest number of emitters one call looks at.
    static constexpr int kEmitterSlots = 128;
    /// Fills `out` (`kEmitterSlots` slots) with the emitters that play the data of sound `uid`;
    /// their number, 0 when the sound's data cannot be had or is not ready.
    int GetEmittersOfUid(int uid, qoro::EmitterHandle* out);
    /// The same for a label; 0 for a label the pack lacks.
    int GetEmittersOfLabel(const char* label, qoro::EmitterHandle* out);

    qoro::QoroEngine* m_engine = nullptr;
    qoro::QoroSoundPackXML m_pack;
    /// Data sources already loaded, by sound uid.
    std::map<int, qoro::DataHandle> m_dataHandles;
    /// Capacity of every emitter-handle array the manager has the engine fill.
    int m_maxEmitters = 128;
    bool m_inCinematic = false;
    /// The labels played while in a cinematic, in order; filled by playing sounds by label.
    std::vector<std::string> m_cinematicLabels;
};
