#pragma once

#include "engine/core/vector3d.h"

#include <string>
#include <vector>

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

    /// Plays the sound-pack event `name` at `position` and returns its emitter id. The packs this
    /// manager has loaded hold no events yet, so every name is one it lacks: 0 and one log line.
    long long PlayEvent(const char* name, const vitrel::core::vector3d<float>& position, int flags);

    qoro::QoroEngine* GetEngine() const { return m_engine; }

private:
    qoro::QoroEngine* m_engine = nullptr;
    /// Capacity of every emitter-handle array the manager has the engine fill.
    int m_maxEmitters = 128;
    bool m_inCinematic = false;
    /// The labels played while in a cinematic, in order; filled by playing sounds by label.
    std::vector<std::string> m_cinematicLabels;
};
