/*
 * Picks a random voice line for a group of characters and plays it through the sound services,
 * while a few shared timers and slots decide whether it may be heard now. `InitSounds` builds the
 * label lists, and the play methods check the group, its list and, for some kinds, a timer before
 * they pick. Talk, support and help lines share one timer, and hurt lines have their own. Kill and
 * sorrow lines are tied together by a pending slot and a queue slot, which only `Update` empties,
 * so `Update` must run regularly for the timers to open and queued lines to be heard.
 */
#include "game/sound/EnemySoundsManager.h"

#include "game/level/CLevel.h"
#include "game/objects/GameRandom.h"
#include "game/objects/ISoundServices.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

EnemySoundsManager* EnemySoundsManager::m_instance = nullptr;

namespace
{

using Labels = std::vector<std::string>;

// Joins the prefix and the plain decimal number without padding, so 3 gives
// "vfx_misc_latinogangster1_3". It appends, so two calls on one list add up, and a number given
// twice is stored twice.
void AddNumbered(Labels& list, const char* prefix, std::initializer_list<int> numbers)
{
    for (int number : numbers)
        list.push_back(prefix + std::to_string(number));
}

// Both ends are included: 86 to 93 adds eight labels.
void AddRange(Labels& list, const char* prefix, int first, int last)
{
    for (int number = first; number <= last; ++number)
        list.push_back(prefix + std::to_string(number));
}

/// A uniformly chosen index into a list of `count` labels (`count` > 0).
int PickIndex(std::size_t count)
{
    // An empty list would ask for the range 0 to −1, so callers must rule that out first.
    return getRand(0, static_cast<int>(count) - 1);
}

/// The level on which the Mexican gangs speak with their jungle voices.
constexpr const char* kJungleLevel = "mexico_jungle.lvc";

// Used for talk lines only; the other kinds keep the group they were given. Group 7 becomes 8,
// whose talk list is empty, so that group says no talk lines on the jungle level.
int JungleGroup(int group)
{
    switch (group)
    {
    case 0:
        return 3;
    case 1:
        return 4;
    case 2:
        return 5;
    case 7:
        return 8;
    default:
        return group;
    }
}

/// The timers run for the whole process: they stop at the int range instead of wrapping.
int AddSaturated(int value, int step)
{
    // The sum is made in 64 bits, so it cannot overflow before it is clamped: the int maximum plus
    // 16 stays at the maximum. A wrapped timer would turn negative and keep its interval closed
    // for a very long time.
    const long long sum = static_cast<long long>(value) + step;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

EnemySoundsManager* EnemySoundsManager::GetInstance()
{
    if (m_instance == nullptr)
        m_instance = new EnemySoundsManager();
    return m_instance;
}

void EnemySoundsManager::InitSounds()
{
    // The lists below are only appended to, so emptying them first keeps a second call from
    // doubling the labels and shifting the indices.
    for (EnemySoundGroup& group : groups)
        group = EnemySoundGroup();

    // The three gangs of the Mexican levels; 3, 4 and 5 are the same voices with fewer talk lines.
    for (int group : {0, 3})
    {
        EnemySoundGroup& g = groups[group];
        AddNumbered(g.hurtSounds, "vfx_misc_latino_gangster_01_", {161, 162, 163, 164});
        AddNumbered(g.dieSounds, "vfx_misc_latino_gangster_01_", {165, 166, 167});
        if (group == 0)
            AddNumbered(g.talkSounds, "vfx_misc_latinogangster1_",
                        {3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 37, 38});
        else
            AddNumbered(g.talkSounds, "vfx_misc_latinogangster1_",
                        {6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 38});
        AddNumbered(g.killSounds, "vfx_misc_latinogangster1_", {18, 21, 30});
        AddNumbered(g.sorrowSounds, "vfx_misc_latinogangster1_", {6, 9, 24});
    }
    for (int group : {1, 4})
    {
        EnemySoundGroup& g = groups[group];
        AddNumbered(g.hurtSounds, "vfx_misc_latino_gangster_02_", {169, 170, 171, 172});
        AddNumbered(g.dieSounds, "vfx_misc_latino_gangster_02_", {173, 174, 175});
        AddNumbered(g.talkSounds, "vfx_misc_latinogangster2_", {4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34});
        if (group == 1)
            AddNumbered(g.talkSounds, "vfx_misc_latinogangster2_", {39});
        AddNumbered(g.killSounds, "vfx_misc_latinogangster2_", {4, 13, 16, 28, 31});
        AddNumbered(g.sorrowSounds, "vfx_misc_latinogangster2_", {13, 25});
    }
    for (int group : {2, 5})
    {
        EnemySoundGroup& g = groups[group];
        AddNumbered(g.hurtSounds, "vfx_misc_latino_gangster_03_", {177, 178, 179, 180});
        AddNumbered(g.dieSounds, "vfx_misc_latino_gangster_03_", {181, 182, 183});
        AddNumbered(g.talkSounds, "vfx_misc_latinogangster3_", {5, 8, 11, 14, 17, 20, 23, 26, 32});
        if (group == 2)
            AddNumbered(g.talkSounds, "vfx_misc_latinogangster3_", {35});
        AddNumbered(g.killSounds, "vfx_misc_latinogangster3_", {8, 14, 20, 26});
        g.sorrowSounds.push_back("vfx_misc_latinogangster3_23");
    }

    AddNumbered(groups[6].hurtSounds, "vfx_misc_zavizuv_", {149, 150, 151, 152});
    groups[6].dieSounds.push_back("vfx_misc_zavizuv_153");
    AddRange(groups[6].talkSounds, "vfx_misc_blackgangster_", 86, 93);

    // The list has 17 entries: 41, 43, 45 and 47 to 50 come twice, so each of those has a chance
    // of 2 in 17, while 42, 44 and 46 have 1 in 17.
    AddNumbered(groups[7].talkSounds, "vfx_misc_junkie_",
                {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 41, 43, 45, 47, 48, 49, 50});
    for (int group : {7, 8})
    {
        AddNumbered(groups[group].killSounds, "vfx_misc_junkie_", {47, 48, 49, 50});
        AddNumbered(groups[group].helpSounds, "vfx_misc_junkie_", {43, 45});
    }

    AddRange(groups[9].talkSounds, "vfx_misc_swatcop_", 278, 283);

    EnemySoundGroup& vazeri = groups[10];
    AddNumbered(vazeri.talkSounds, "vfx_misc_vazeri_", {261, 262, 263, 264});
    // 257 and 259 come twice among the eight entries, so each is picked 2 times in 8 on average.
    AddNumbered(vazeri.killSounds, "vfx_misc_vazeri_", {257, 259, 257, 258, 259, 261, 262, 263});
    AddNumbered(vazeri.supportSounds, "vfx_misc_vazeri_", {185, 196, 204});
    vazeri.sorrowSounds.push_back("vfx_misc_vazeri_187");
    // Help lines are named between peers by their position in this list (index 2 is 204 here), so
    // the order must be the same for all peers.
    AddNumbered(vazeri.helpSounds, "vfx_misc_vazeri_", {73, 74, 204});
    AddRange(vazeri.weaponSounds, "vfx_misc_vazeri_", 318, 323);

    EnemySoundGroup& zavizuv = groups[11];
    AddRange(zavizuv.talkSounds, "vfx_misc_zavizuv_", 247, 255);
    AddNumbered(zavizuv.killSounds, "vfx_misc_zavizuv_", {247, 248, 250, 251, 252, 254, 255});
    AddNumbered(zavizuv.supportSounds, "vfx_misc_zavizuv_", {191, 192});
    zavizuv.sorrowSounds.push_back("vfx_misc_zavizuv_188");
    AddNumbered(zavizuv.weaponSounds, "vfx_misc_zavizuv_", {324, 325, 326});

    EnemySoundGroup& rirodad = groups[12];
    AddNumbered(rirodad.talkSounds, "vfx_misc_rirodad_", {275, 266, 267, 268, 269, 270, 271, 272, 273, 274});
    AddNumbered(rirodad.killSounds, "vfx_misc_rirodad_", {267, 268, 271, 272});
    AddNumbered(rirodad.supportSounds, "vfx_misc_rirodad_", {193, 195});
    AddNumbered(rirodad.helpSounds, "vfx_misc_rirodad_", {75, 205});
    AddNumbered(rirodad.weaponSounds, "vfx_misc_rirodad_", {327, 328, 329, 330});

    groups[13].sorrowSounds.push_back("vfx_misc_rizoder_190");

    AddNumbered(groups[14].talkSounds, "vfx_level12_eldiablo_",
                {3, 5, 7, 9, 10, 12, 13, 14, 15, 16, 17, 19, 20, 22, 26, 27, 28, 29, 30, 31, 32, 33, 34});
    AddNumbered(groups[14].killSounds, "vfx_level12_eldiablo_", {10, 11, 20, 21, 22});
    AddNumbered(groups[15].talkSounds, "vfx_level12_eldiablo_", {3, 5, 7, 9, 10, 12, 13, 14, 15, 16, 17, 19});
    AddNumbered(groups[16].talkSounds, "vfx_level12_eldiablo_", {20, 22});
    // Groups 15, 16 and 17 speak subsets of group 14's talk lines. Group 18 gets no labels at all,
    // so requests for it stay silent.
    AddNumbered(groups[17].talkSounds, "vfx_level12_eldiablo_", {26, 27, 29, 31, 33, 34});
}

// The question is asked by label, not by emitter, so another playback of the same label counts
// too. Without sound services nothing plays, and a waiting kill line is not held back.
bool EnemySoundsManager::IsPlaying(const std::string& label)
{
    ISoundServices* sound = ISoundServices::Get();
    return sound != nullptr && sound->IsPlaying(label.c_str());
}

// Without sound services the result is −1, the same value the emitter id holds before the first
// talk line.
std::int64_t EnemySoundsManager::Play(const std::string& label, const vitrel::core::vector3d<float>& position,
                                      bool duckMusic)
{
    ISoundServices* sound = ISoundServices::Get();
    return sound != nullptr ? sound->Play(label.c_str(), position, 0, duckMusic) : -1;
}

void EnemySoundsManager::PlayTalkSound(int group, const vitrel::core::vector3d<float>& position, int talkerId,
                                       CGameObject* talker, bool duckMusic)
{
    lastTalkerObject = talker;
    const CLevel* level = CLevel::GetLevel();
    if (level != nullptr && level->GetFileName() == kJungleLevel)
        group = JungleGroup(group);
    if (!IsGroup(group))
        return;
    const Labels& lines = groups[group].talkSounds;
    // The elapsed time starts at 0, so even the first line has to wait: at 4999 ms the request is
    // dropped, at 5000 ms it passes. Dropped requests are not queued.
    if (lines.empty() || talkElapsedMs < talkIntervalMs)
        return;
    talkElapsedMs = 0;
    const int index = PickIndex(lines.size());
    // A speaker without an id leaves this slot as it was, so it can still describe an earlier
    // speaker. The label and emitter id below are replaced in both cases.
    if (talkerId != -1)
    {
        currentTalkerId = talkerId;
        currentTalkGroup = group;
        currentTalkIndex = index;
    }
    currentTalkLabel = lines[index];
    currentTalkEmitterId = Play(currentTalkLabel, position, duckMusic);
}

void EnemySoundsManager::PlayHurtSound(int group, const vitrel::core::vector3d<float>& position)
{
    if (!IsGroup(group))
        return;
    const Labels& lines = groups[group].hurtSounds;
    // This timer is separate from the talk timer, so a hurt cry neither waits for a talk line nor
    // delays one.
    if (lines.empty() || hurtElapsedMs < hurtIntervalMs)
        return;
    hurtElapsedMs = 0;
    Play(lines[PickIndex(lines.size())], position, false);
}

void EnemySoundsManager::PlayDieSound(int group, const vitrel::core::vector3d<float>& position,
                                      CGameObject* dying)
{
    if (!IsGroup(group))
        return;
    // The dying speaker's talk line is cut short; a null object names no speaker.
    if (dying != nullptr && dying == lastTalkerObject)
    {
        // Label and emitter id are passed together to pick out that one playback. This happens
        // before the death list is looked at, so the line is cut even when the group has no death
        // cry.
        if (ISoundServices* sound = ISoundServices::Get())
            sound->StopByHandleId(currentTalkLabel.c_str(), currentTalkEmitterId, 5);
    }
    const Labels& lines = groups[group].dieSounds;
    if (!lines.empty())
        Play(lines[PickIndex(lines.size())], position, false);
}

void EnemySoundsManager::PlayKillSound(int group, const vitrel::core::vector3d<float>& position, int killerId)
{
    if (!IsGroup(group))
        return;
    const Labels& lines = groups[group].killSounds;
    if (lines.empty())
        return;
    // The killer is still talking. A killer id of −1 names no speaker, and an empty talk slot
    // (−1) is never used as an index.
    if (killerId != -1 && killerId == currentTalkerId && IsGroup(currentTalkGroup))
    {
        const Labels& talk = groups[currentTalkGroup].talkSounds;
        if (currentTalkIndex >= 0 && currentTalkIndex < static_cast<int>(talk.size()) &&
            IsPlaying(talk[currentTalkIndex]))
            return;
    }
    const int index = PickIndex(lines.size());
    // The pending index stays set after the sorrow line has ended, until `Update` clears it. The
    // first kill line after a sorrow line is therefore queued in any case and starts from a later
    // `Update`. There is one queue slot, so a newer kill line replaces a waiting one.
    if (pendingSorrowIndex >= 0)
    {
        queuedKillIndex = index;
        queuedKillGroup = group;
        queuedKillPosition = position;
        return;
    }
    Play(lines[index], position, false);
}

void EnemySoundsManager::PlaySorrowSound(int group, const vitrel::core::vector3d<float>& position)
{
    if (!IsGroup(group))
        return;
    const Labels& lines = groups[group].sorrowSounds;
    if (lines.empty())
        return;
    const int index = PickIndex(lines.size());
    // A second sorrow line overwrites the first, and a queued kill line then waits for the newer
    // one.
    pendingSorrowIndex = index;
    pendingSorrowGroup = group;
    Play(lines[index], position, false);
}

void EnemySoundsManager::PlaySupportSound(int group, const vitrel::core::vector3d<float>& position)
{
    if (!IsGroup(group))
        return;
    const Labels& lines = groups[group].supportSounds;
    // Support lines use the talk timer, so playing one also blocks talk and help lines for the
    // next 5000 ms.
    if (lines.empty() || talkElapsedMs < talkIntervalMs)
        return;
    talkElapsedMs = 0;
    Play(lines[PickIndex(lines.size())], position, false);
}

void EnemySoundsManager::PlayWeaponSound(int group, const vitrel::core::vector3d<float>& position)
{
    if (!IsGroup(group))
        return;
    const Labels& lines = groups[group].weaponSounds;
    if (!lines.empty())
        Play(lines[PickIndex(lines.size())], position, false);
}

// Only picks: it neither plays nor touches the timer, so the same index can be given to
// `PlayHelpSound` on several peers.
int EnemySoundsManager::GetRandomHelpSoundIndex(int group)
{
    if (!IsGroup(group) || groups[group].helpSounds.empty())
        return -1;
    return PickIndex(groups[group].helpSounds.size());
}

void EnemySoundsManager::PlayHelpSound(int group, int index, const vitrel::core::vector3d<float>& position)
{
    // Both numbers come from a peer's message.
    if (!IsGroup(group))
        return;
    const Labels& lines = groups[group].helpSounds;
    if (index < 0 || index >= static_cast<int>(lines.size()) || talkElapsedMs < talkIntervalMs)
        return;
    talkElapsedMs = 0;
    Play(lines[index], position, false);
}

void EnemySoundsManager::StopCurrentTalkSound(int talkerId)
{
    // An empty slot also holds −1, so without the first test a caller with no id would match it.
    if (talkerId == -1 || talkerId != currentTalkerId)
        return;
    if (IsGroup(currentTalkGroup))
    {
        const Labels& talk = groups[currentTalkGroup].talkSounds;
        if (currentTalkIndex >= 0 && currentTalkIndex < static_cast<int>(talk.size()))
            if (ISoundServices* sound = ISoundServices::Get())
                sound->Stop(talk[currentTalkIndex].c_str(), 0);
    }
    // Clearing the slot keeps a later kill line of this speaker from being checked against a talk
    // line that was stopped.
    currentTalkerId = -1;
    currentTalkIndex = -1;
    currentTalkGroup = -1;
}

void EnemySoundsManager::Update(int elapsedMs)
{
    // Both timers advance before the early returns, so a waiting kill line does not hold up the
    // intervals.
    talkElapsedMs = AddSaturated(talkElapsedMs, elapsedMs);
    hurtElapsedMs = AddSaturated(hurtElapsedMs, elapsedMs);
    if (queuedKillIndex < 0)
        return;
    if (IsGroup(pendingSorrowGroup))
    {
        const Labels& sorrow = groups[pendingSorrowGroup].sorrowSounds;
        if (pendingSorrowIndex >= 0 && pendingSorrowIndex < static_cast<int>(sorrow.size()) &&
            IsPlaying(sorrow[pendingSorrowIndex]))
            return;
    }
    // The queued group needs no range check here: `PlayKillSound` stores it together with the
    // index, after checking it.
    const Labels& kills = groups[queuedKillGroup].killSounds;
    if (queuedKillIndex < static_cast<int>(kills.size()))
        Play(kills[queuedKillIndex], queuedKillPosition, false);
    // Clearing both indices ends the wait, so the next kill line plays at once unless a new sorrow
    // line comes first.
    queuedKillIndex = -1;
    pendingSorrowIndex = -1;
}
