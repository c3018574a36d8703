#pragma once

#include "engine/core/vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

/// The voice lines of the characters other than the player, by voice group: it picks a line of a
/// group at random and plays it through the sound manager. This form holds the weapon remarks
/// (said when a weapon is picked up); the other kinds of line come with their callers. A
/// singleton made on first use and kept for the process. Game thread only.
class EnemySoundsManager
{
public:
    static constexpr int kGroupCount = 19;

    /// The labels of one voice group's lines, by kind.
    struct EnemySoundGroup
    {
        std::vector<std::string> hurtSounds;
        std::vector<std::string> dieSounds;
        std::vector<std::string> talkSounds;
        std::vector<std::string> killSounds;
        std::vector<std::string> supportSounds;
        std::vector<std::string> sorrowSounds;
        std::vector<std::string> helpSounds;
        std::vector<std::string> weaponSounds;
    };

    static EnemySoundsManager* GetInstance();

    /// Fills the voice table; run once by the constructor.
    void InitSounds();
    /// A weapon remark of `group` at `position`, chosen with `getRand(0, n − 1)`; nothing for a
    /// group outside 0..18 or without remarks.
    void PlayWeaponSound(int group, const vitrel::core::vector3d<float>& position);

    /// A talk line of `group` said by `speaker` at `position`, chosen with `getRand(0, n − 1)`,
    /// unless the talk line played last still plays (one talk line at a time); nothing for a group
    /// outside 0..18 or without talk lines.
    void PlayTalkSound(int group, const vitrel::core::vector3d<float>& position, int speaker);

    /// The voice group `group` (0..18).
    const EnemySoundGroup& GetGroup(int group) const { return groups[group]; }

private:
    EnemySoundsManager() { InitSounds(); }

    EnemySoundGroup groups[kGroupCount];
    /// The label and emitter of the talk line played last; −1 before the first.
    std::string lastTalkLabel;
    std::int64_t lastTalkHandle = -1;

    static EnemySoundsManager* m_instance;
};
