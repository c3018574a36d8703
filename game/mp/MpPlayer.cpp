/*
 * Keeps the record of one player in a match: score, skill factors, armour, game object and
 * position histories. OnKill and OnDeath update the score, then pass the event to the game
 * services, skipping whatever is not available; the team mode and team scores come from
 * MpManager::Singleton. Received positions are inserted by MpManager, which finds the samples
 * around a render time with GetIndexOfPositionInTime. Rendered positions enter through
 * AddRenderedPosition, and the newest of them is what the position messages send.
 */
#include "game/mp/MpPlayer.h"

#include "game/mp/IMpGameServices.h"
#include "game/mp/MpManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/ILevelServices.h"

// Indexed by m_activeSkill. Each getter below checks its own range first, because the units
// differ: entries 10 to 12 are percent chances, while the others in use are multipliers. No getter
// reads 0 or 16 to 18.
const float MpPlayer::E_SKILL_VALUES[SKILL_COUNT] = {0.0f,  1.33f, 1.66f, 2.0f, 2.0f,  3.0f,  5.0f,
                                                     1.15f, 1.30f, 1.45f, 5.0f, 10.0f, 15.0f, 1.15f,
                                                     1.30f, 1.45f, 0.0f,  0.0f, 0.0f};

namespace
{

bool inRange(int skill, int first, int last)
{
    return skill >= first && skill <= last;
}

// The null test on the object comes first, so a player without one does not match when the level
// has no object 0 either.
bool isLevelPlayer(const CGameObject* object)
{
    ILevelServices* level = ILevelServices::Get();
    return object != nullptr && level != nullptr && level->FindObject(0) == object;
}

} // namespace

MpPlayer::MpPlayer(int index, int) : m_index(index)
{
    if (IMpGameServices* game = IMpGameServices::Get())
        m_armor = game->CreateArmorManager();
}

MpPlayer::~MpPlayer()
{
    // The services that made the armour manager release it; they live as long as the program.
    if (IMpGameServices* game = IMpGameServices::Get(); game != nullptr && m_armor != nullptr)
        game->DeleteArmorManager(m_armor);
    m_armor = nullptr;
    // The record owns its game object, so pointers taken from m_object end with the record.
    delete m_object;
    m_object = nullptr;
}

void MpPlayer::ResetStatistics()
{
    m_lastKiller = nullptr;
    m_lastVictim = nullptr;
    m_lastKillTime = 0;
    m_experience = 0;
    m_kills = 0;
    m_deaths = 0;
    m_killStreak = 0;
}

// Clears the match data but keeps the object, armour, team and skill. A zero m_lastRenderTime
// makes MP_GetVelocity return no movement until a new render time is set.
void MpPlayer::Reset()
{
    m_lastDamageTime = 0;
    m_lastRenderTime = 0;
    m_extrapolationCount = 0;
    m_disconnectCount = 0;
    m_connectivityWindowStart = 0;
    m_badSince = 0;
    // Swapping with an empty vector gives the memory back as well; clear() would keep the
    // capacity.
    std::vector<PlayerPosition>().swap(m_receivedPositions);
    std::vector<PlayerPosition>().swap(m_renderedPositions);
    ResetStatistics();
}

int MpPlayer::GetPlayerLevel() const
{
    return MpManager::MP_GetPlayerLevel(m_experience);
}

int MpPlayer::GetXPGain(int) const
{
    return 0;
}

float MpPlayer::GetHealthRegenFactor() const
{
    return inRange(m_activeSkill, 1, 3) ? E_SKILL_VALUES[m_activeSkill] : 1.0f;
}

float MpPlayer::GetReloadAnimScale() const
{
    return inRange(m_activeSkill, 4, 6) ? E_SKILL_VALUES[m_activeSkill] : 1.0f;
}

float MpPlayer::GetRunAnimFactor() const
{
    return inRange(m_activeSkill, 7, 9) ? E_SKILL_VALUES[m_activeSkill] : 1.0f;
}

// Skills 7 to 9 speed up running and sprinting alike, 13 to 15 sprinting alone.
float MpPlayer::GetSprintAnimFactor() const
{
    return inRange(m_activeSkill, 7, 9) || inRange(m_activeSkill, 13, 15) ? E_SKILL_VALUES[m_activeSkill]
                                                                          : 1.0f;
}

float MpPlayer::GetDamageFactor() const
{
    if (!inRange(m_activeSkill, 10, 12))
        return 1.0f;
    const int r = random(0, 100);
    return static_cast<float>(r) < E_SKILL_VALUES[m_activeSkill] ? 2.0f : 1.0f;
}

// A player's own death by his own hand changes nothing here. A null victim counts as an ordinary
// kill.
void MpPlayer::OnKill(MpPlayer* victim, int experienceGain, int killFlags)
{
    if (victim != nullptr && victim->m_index == m_index)
        return;
    MpManager* mp = MpManager::Singleton;
    const bool teamGame = mp != nullptr && mp->IsTeamGame();
    if (teamGame && victim != nullptr && victim->m_team == m_team)
    {
        // Killing a team mate costs a kill and the streak, and returns before experience, team
        // score or m_lastVictim are touched.
        --m_kills;
        m_killStreak = 0;
        return;
    }
    ++m_kills;
    m_experience += experienceGain;
    IMpGameServices* game = IMpGameServices::Get();
    if (game != nullptr && mp != nullptr && m_index == mp->m_localPlayerIndex)
        game->OnXpGained(experienceGain);
    // Teams 1 and 2 map to scores 0 and 1; another team number would index outside them. teamGame
    // already implies that mp is not null.
    if (teamGame && (m_team == 1 || m_team == 2))
        ++mp->m_teamScore[m_team - 1];
    // A kill without the streak flag ends the streak rather than starting a new one: 3 becomes 4
    // with the flag and 0 without it.
    m_killStreak = (killFlags & KILL_FLAG_STREAK) != 0 ? m_killStreak + 1 : 0;
    if (game != nullptr && isLevelPlayer(m_object))
    {
        if (mp != nullptr && mp->IsOnline() && !mp->m_friendsOnly)
            game->GiveRewardKill(false, true);
        game->OnMpKill((killFlags & KILL_FLAG_HEADSHOT) != 0);
    }
    m_lastVictim = victim;
}

// Killing oneself or dying to a team mate leaves the earlier m_lastKiller in place. The death is
// counted even when the player has no object; only the effects on the avatar need one.
void MpPlayer::OnDeath(MpPlayer* killer, int deathAnimation)
{
    m_lastKillTime = 0;
    ++m_deaths;
    MpManager* mp = MpManager::Singleton;
    const bool teamGame = mp != nullptr && mp->IsTeamGame();
    // A death without a killer leaves no killer on record either.
    if (killer == nullptr || (killer->m_index != m_index && !(teamGame && killer->m_team == m_team)))
        m_lastKiller = killer;
    if (m_object == nullptr)
        return;
    m_object->SetHealth(0.0f);
    IMpGameServices* game = IMpGameServices::Get();
    if (game == nullptr)
        return;
    // The death animation is started here just for avatars that carry the remote player component.
    if (GetRemotePlayerComponent() != nullptr)
        game->AvatarDie(m_object, deathAnimation);
    if (isLevelPlayer(m_object))
    {
        game->OnMpDeath();
        game->ShowArmorEquipped(4);
    }
}

IComponent* MpPlayer::GetRemotePlayerComponent() const
{
    return m_object != nullptr ? m_object->GetComponent(REMOTE_PLAYER_COMPONENT_TYPE) : nullptr;
}

void MpPlayer::AddRenderedPosition(const PlayerPosition& position)
{
    m_renderedPositions.push_back(position);
    // Trimming from the front after the push keeps the newest sample at back(), where the position
    // messages read it.
    if (m_renderedPositions.size() > kRenderedPositionsKept)
        m_renderedPositions.erase(m_renderedPositions.begin(),
                                  m_renderedPositions.end() -
                                      static_cast<std::ptrdiff_t>(kRenderedPositionsKept));
}

// Interpolates linearly between the two samples around the time, and extends the line of the
// nearest two when the time lies outside the history. With x 0 at 100 and x 10 at 200, time 150
// gives 5, 250 gives 15 and 50 gives -5.
vitrel::core::vector3d<float> MpPlayer::GetPositionInTime(const std::vector<PlayerPosition>& history,
                                                          int time) const
{
    using vector3df = vitrel::core::vector3d<float>;
    const int n = static_cast<int>(history.size());
    if (n < 2)
        return m_object != nullptr ? m_object->GetPosition() : vector3df(0.0f, 0.0f, 0.0f);
    // Stays 0 when every sample is later than the time, which selects the first two.
    int i = 0;
    for (int k = n - 1; k >= 0; --k)
    {
        if (history[k].time == time)
            return vector3df(history[k].x, history[k].y, history[k].z);
        if (history[k].time < time)
        {
            i = k;
            break;
        }
    }
    // When the newest sample is the match, the pair moves back by one so that i + 1 does not run
    // past the end; n is at least 2 here.
    const PlayerPosition& a = i == n - 1 ? history[i - 1] : history[i];
    const PlayerPosition& b = i == n - 1 ? history[i] : history[i + 1];
    // Two samples of one time (or out of order) span no time: the later sample stands, rather
    // than a division by zero flinging the position.
    if (b.time <= a.time)
        return vector3df(b.x, b.y, b.z);
    // Times come from peers: the differences are taken wide so that no int overflows.
    const float dt = static_cast<float>(static_cast<long long>(time) - a.time);
    const float inv = 1.0f / static_cast<float>(static_cast<long long>(b.time) - a.time);
    return vector3df(a.x + dt * (b.x - a.x) * inv, a.y + dt * (b.y - a.y) * inv,
                     a.z + dt * (b.z - a.z) * inv);
}

// Expects the time order that insertSorted keeps. For samples at 100, 200 and 300, time 250 gives
// 1 and 50 gives -1, as does an empty history. Time 300 gives the last index, so a caller that
// reads the next sample must first check that the time is before the newest.
int MpPlayer::GetIndexOfPositionInTime(const std::vector<PlayerPosition>& history, int time)
{
    for (int k = static_cast<int>(history.size()) - 1; k >= 0; --k)
    {
        if (history[k].time <= time)
            return k;
    }
    return -1;
}
