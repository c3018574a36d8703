#pragma once

#include "engine/core/vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class CGameObject;

/// The voice lines of the characters other than the player, by voice group (one group per kind of
/// character): talk, hurt and death cries, kill taunts, sorrow for a fallen comrade, support and
/// help calls and weapon remarks. It picks a line of a group with the game's generator, plays it
/// through the installed sound services and keeps the shared rules that stop the characters from
/// talking over each other: one talk, support or help line per 5000 ms and one hurt line per
/// 1500 ms among all speakers, and a kill line held back while the last sorrow line still plays.
/// A singleton made on first use and kept for the process. Game thread only.
class EnemySoundsManager
{
public:
    static constexpr int kGroupCount = 19;
    static constexpr int kTalkIntervalMs = 5000;
    static constexpr int kHurtIntervalMs = 1500;

    /// The labels of one voice group's lines, by kind. A label may come more than once in a list,
    /// which weighs the random choice.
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

    /// A manager with a filled table, both intervals closed and every slot empty. The game uses the
    /// one of `GetInstance`; tests may make their own.
    EnemySoundsManager() { InitSounds(); }

    static EnemySoundsManager* GetInstance();

    /// Fills the voice table (312 labels over 19 groups); run once by the constructor.
    void InitSounds();

    // Every line plays at `position` with no fade-in, ducking the music only where said. A group
    // outside 0..18 plays nothing and changes nothing; so does a list without labels.

    /// A talk line of `group` for the speaker `talkerId` (a player index, or −1 for none) whose
    /// object is `talker`, when the talk interval is open. `talker` is remembered even when nothing
    /// plays; on the level "mexico_jungle.lvc" groups 0, 1, 2 and 7 speak as 3, 4, 5 and 8.
    void PlayTalkSound(int group, const vitrel::core::vector3d<float>& position, int talkerId,
                       CGameObject* talker, bool duckMusic);
    /// A hurt cry, when the hurt interval is open.
    void PlayHurtSound(int group, const vitrel::core::vector3d<float>& position);
    /// A death cry; when `dying` made the last talk request, its talk line is cut first (5 ms fade).
    void PlayDieSound(int group, const vitrel::core::vector3d<float>& position, CGameObject* dying);
    /// A kill taunt of the killer `killerId`, unless that killer's talk line still plays; held back
    /// until the last sorrow line has ended when one was played.
    void PlayKillSound(int group, const vitrel::core::vector3d<float>& position, int killerId);
    /// A line of sorrow; kill lines wait for it to end.
    void PlaySorrowSound(int group, const vitrel::core::vector3d<float>& position);
    /// A support line, when the talk interval is open.
    void PlaySupportSound(int group, const vitrel::core::vector3d<float>& position);
    /// A weapon remark.
    void PlayWeaponSound(int group, const vitrel::core::vector3d<float>& position);
    /// A random index into `group`'s help lines, or −1 when it has none (or is not a group).
    int GetRandomHelpSoundIndex(int group);
    /// The help line `index` of `group` (an index from a peer), when the talk interval is open; an
    /// index outside the list plays nothing and leaves the interval as it was.
    void PlayHelpSound(int group, int index, const vitrel::core::vector3d<float>& position);
    /// Stops the current talk line when `talkerId` said it; −1 names no speaker.
    void StopCurrentTalkSound(int talkerId);
    /// Advances both intervals and plays a held-back kill line once its sorrow line is silent.
    void Update(int elapsedMs);

    /// The voice group `group` (0..18).
    const EnemySoundGroup& GetGroup(int group) const { return groups[group]; }

private:
    static bool IsGroup(int group) { return group >= 0 && group < kGroupCount; }
    static bool IsPlaying(const std::string& label);
    static std::int64_t Play(const std::string& label, const vitrel::core::vector3d<float>& position,
                             bool duckMusic);

    EnemySoundGroup groups[kGroupCount];
    int talkIntervalMs = kTalkIntervalMs;
    int talkElapsedMs = 0;
    int hurtIntervalMs = kHurtIntervalMs;
    int hurtElapsedMs = 0;
    /// The last sorrow line played, as its index in its group's sorrow list.
    int pendingSorrowIndex = -1;
    int pendingSorrowGroup = -1;
    /// A kill line waiting for that sorrow line to end.
    int queuedKillIndex = -1;
    int queuedKillGroup = -1;
    vitrel::core::vector3d<float> queuedKillPosition{0.0f, 0.0f, 0.0f};
    /// The last talk line played for a speaker with an id.
    int currentTalkIndex = -1;
    int currentTalkGroup = -1;
    int currentTalkerId = -1;
    /// The object of the last talk request, played or not; only compared, never followed.
    CGameObject* lastTalkerObject = nullptr;
    std::int64_t currentTalkEmitterId = -1;
    std::string currentTalkLabel;

    static EnemySoundsManager* m_instance;
};
