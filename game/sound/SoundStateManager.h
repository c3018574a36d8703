#pragma once

#include <string>
#include <utility>
#include <vector>

/// Keeps the last state ("action", "idle", "inside", …) set on each interactive music track, so
/// that checkpoints can save it, and switches the level's known tracks into and out of their
/// action arrangement when combat starts and ends. Created on the first `GetInstance` and kept for
/// the process. Game thread only.
class SoundStateManager
{
public:
    /// One known music track: its label, its action state and the state it returns to.
    struct SSound
    {
        const char* label;
        const char* action;
        std::string normal;
    };

    static SoundStateManager* GetInstance();

    /// Turns the action state on (the playing known tracks take their action state) or off (they
    /// go back to their normal state when they have one, and "m_urban_parking" fades out over
    /// 2500 ms).
    void EnableActionState(bool on);
    bool IsActionStateOn() const { return m_actionState; }
    /// Told before a track's state is sent to the engine: a state other than the track's action
    /// state becomes the one it returns to, and the label's state is recorded.
    void OnInteractiveMusicStateChange(const std::string& label, const std::string& state);
    /// The state last recorded for `label`; empty when none.
    std::string GetInteractiveMusicState(const std::string& label) const;
    /// Forgets the recorded states (a checkpoint load).
    void Reset() { m_states.clear(); }

    const std::vector<SSound>& GetSounds() const { return m_sounds; }

private:
    SoundStateManager();

    bool m_actionState = false;
    std::vector<std::pair<std::string, std::string>> m_states;
    /// The known tracks; their normal states change at run time.
    std::vector<SSound> m_sounds;
};
