#pragma once

#include "engine/core/vector3d.h"

#include <string>
#include <vector>

class CMemoryStream;

namespace qoro
{
class QoroEngine;
}

/// The game's one sound object, reached through `QoroSoundManager::Singleton`. This form obtains
/// and starts the audio engine, places the 3D listener and keeps the cinematic state (the flag and
/// the labels recorded while it is set); sounds by label, group volumes, the music duck and the
/// stopping of a skipped cinematic's sounds come with the sound manager's own work. Game thread
/// only.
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

    qoro::QoroEngine* GetEngine() const { return m_engine; }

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
    qoro::QoroEngine* m_engine = nullptr;
    /// Capacity of every emitter-handle array the manager has the engine fill.
    int m_maxEmitters = 128;
    bool m_inCinematic = false;
    /// The labels played while in a cinematic, in order; filled by playing sounds by label.
    std::vector<std::string> m_cinematicLabels;
};
