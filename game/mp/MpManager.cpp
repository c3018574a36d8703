/*
 * Holds the match rules and bookkeeping that need no message traffic: experience thresholds,
 * participant lookups, the 12 player slots, team choice and the reset between matches. A slot is
 * first reserved with a player index and team, then bound to a device when somebody connects; most
 * queries count only bound slots. A slot's player index leads to the participant record in
 * `m_players`, which carries the live object, team and death state. The reset returns every slot
 * to empty, so slots must be reserved again before a device can be bound.
 */
#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "game/mp/Comms.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/UDPPacket.h"
#include "game/objects/CGameObject.h"

#include <cstring>
#include <limits>

MpManager* MpManager::Singleton = nullptr;
bool (*MpManager::s_isMenuBackgroundLevel)() = nullptr;

// Must stay in ascending order: the level is found by counting thresholds reached, and that count
// is then used as an index for the span around it.
const int MpManager::PLAYER_LEVEL_REQUIREMENT[PLAYER_LEVELS_NUM] = {
    80,     200,    400,    600,    800,    1100,   1400,   1700,   2000,   2400,   2800,   3200,
    3600,   4000,   5600,   7200,   9200,   11200,  11800,  12400,  13400,  14400,  15800,  17200,
    19000,  20800,  23400,  26000,  27200,  28400,  30000,  31600,  33600,  35600,  38400,  41200,
    44400,  47600,  49400,  51200,  53400,  55600,  58200,  60800,  64200,  67600,  71800,  76000,
    78600,  81200,  85000,  88800,  93800,  98800,  105200, 111600, 124400, 137200, 150000, 169200,
    188400, 198000, 226800, 255600, 298800, 342000, 363600, 428400, 493200, 558000, 655200};

// Fills columns 1 to 8 of each row, so that every map shares the ambient tracks and only the intro
// in column 0 and the outro in column 9 differ.
#define MP_AMBIENT_TRACKS                                                                                    \
    "m_mp_ambiant_1", "m_mp_ambiant_2", "m_mp_ambiant_3", "m_mp_ambiant_4", "m_mp_ambiant_5",                \
        "m_mp_ambiant_6", "m_mp_ambiant_7", "m_mp_ambiant_8"

const char* const MpManager::MP_MUSIC[MUSIC_MAPS][MUSIC_ENTRIES] = {
    {"m_mp_suburbs_intro", MP_AMBIENT_TRACKS, "m_mp_suburbs_outro"},
    {"m_mp_train_depot_intro", MP_AMBIENT_TRACKS, "m_mp_train_depot_outro"},
    {"m_mp_latin_barrio_intro", MP_AMBIENT_TRACKS, "m_mp_latin_barrio_outro"},
    {"m_mp_jail_intro", MP_AMBIENT_TRACKS, "m_mp_jail_outro"}};

#undef MP_AMBIENT_TRACKS

namespace
{

// `format` must hold exactly one integer conversion, since `value` is the only argument passed on.
void logWarning(const char* format, int value)
{
    vitrel::os::Printer::logf(vitrel::ELL_WARNING, format, value);
}

} // namespace

// The newest instance becomes the singleton, replacing any earlier pointer without deleting that
// object.
MpManager::MpManager()
{
    Singleton = this;
    for (int& counter : m_syncCounter)
        counter = -1;
    MP_ResetGameDetails();
}

MpManager::~MpManager()
{
    delete m_comms;
    m_comms = nullptr;
    // Cleared only when it still points here, so destroying an older instance leaves a newer one
    // reachable. The participants in `m_players` are not deleted, as the level owns them.
    if (Singleton == this)
        Singleton = nullptr;
}

// -------------------------------------------------------------------------------------------------
// Levels

int MpManager::MP_GetPlayerLevel(int experience)
{
    int level = 1;
    // Counts over the whole table, starting from level 1: 79 points give 1, 80 give 2, 250 pass
    // two thresholds and give 3, and 655200 pass all 71 and give 72.
    for (int threshold : PLAYER_LEVEL_REQUIREMENT)
        if (threshold <= experience)
            ++level;
    return level;
}

bool MpManager::MP_CheckLevelUp(int before, int gain)
{
    // Summed wide: a hostile or corrupt total near the int limit must not overflow.
    const long long after = static_cast<long long>(before) + gain;
    const int clamped = after > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
                        : after < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                                  : static_cast<int>(after);
    // From 190 points a gain of 20 crosses 200, so level 2 becomes 3 and the answer is true. A
    // gain that crosses several levels still gives a single true, and a negative gain gives false.
    return MP_GetPlayerLevel(clamped) > MP_GetPlayerLevel(before);
}

int MpManager::GetXpNeededToLevelUp(int level, int experience)
{
    if (level < 1)
        return 80 - experience;
    // `level` is taken as given and not checked against `experience`. Level 3 with 250 points
    // reads entry 2, 400, and needs 150 more; a level too low for the points gives a negative
    // result.
    if (level <= PLAYER_LEVELS_NUM)
        return PLAYER_LEVEL_REQUIREMENT[level - 1] - experience;
    return TOP_LEVEL_XP_SPAN;
}

void MpManager::MP_GetLevelCap(int experience, int& low, int& high)
{
    const int level = MP_GetPlayerLevel(experience);
    if (level <= 1)
    {
        low = 0;
        high = PLAYER_LEVEL_REQUIREMENT[0];
    }
    else if (level <= PLAYER_LEVELS_NUM)
    {
        // Level L starts at entry L - 2 and ends at entry L - 1: 250 points are level 3, with a
        // span of 200 to 400. Level 1 has no entry below it and is handled above.
        low = PLAYER_LEVEL_REQUIREMENT[level - 2];
        high = PLAYER_LEVEL_REQUIREMENT[level - 1];
    }
    else
    {
        // The table has no threshold above the top level; the online experience bar needs one,
        // and fills from 655200 to TOP_LEVEL_CAP there.
        low = PLAYER_LEVEL_REQUIREMENT[PLAYER_LEVELS_NUM - 1];
        high = TOP_LEVEL_CAP;
    }
}

// -------------------------------------------------------------------------------------------------
// Queries

bool MpManager::IsMultiplayerGame() const
{
    // The hook is tested before it is called, so without one the transport alone decides.
    return m_comms != nullptr && !(s_isMenuBackgroundLevel && s_isMenuBackgroundLevel());
}

bool MpManager::InMultiplayerGame()
{
    return Singleton != nullptr && Singleton->IsMultiplayerGame();
}

bool MpManager::IsServer() const
{
    return m_comms != nullptr && m_comms->IsServer();
}

bool MpManager::IsLocal() const
{
    return m_comms != nullptr && m_comms->IsLocal();
}

void MpManager::SetComms(Comms* comms)
{
    // Setting the same transport again must do nothing; otherwise the delete below would leave
    // `m_comms` pointing at a destroyed object. Passing null destroys the current transport and
    // leaves none.
    if (comms == m_comms)
        return;
    delete m_comms;
    m_comms = comms;
}

MpPlayer* MpManager::GetMpPlayer(const CGameObject* object) const
{
    if (object == nullptr)
        return nullptr;
    for (MpPlayer* player : m_players)
    {
        if (player != nullptr && player->m_object == object)
            return player;
    }
    return nullptr;
}

MpPlayer* MpManager::GetMpPlayerByIndex(int id) const
{
    // The list can be shorter than the 12 slots or hold null entries, so an index inside the range
    // may still yield null. The reset value -1 of the local index is refused here too.
    if (id < 0 || id >= static_cast<int>(m_players.size()))
        return nullptr;
    return m_players[id];
}

MpPlayer* MpManager::GetLocalMpPlayer() const
{
    return GetMpPlayerByIndex(m_localPlayerIndex);
}

bool MpManager::MP_IsPlayerAssigned(int id) const
{
    for (const PlayerDetails& slot : m_playerDetails)
    {
        if (slot.playerId == id && slot.device != -1)
            return true;
    }
    return false;
}

void MpManager::MP_GetNumberOfPlayersPerTeam(int& team1, int& team2) const
{
    // Zeroed before the early return, so the caller gets defined counts outside team games as
    // well.
    team1 = 0;
    team2 = 0;
    if (!IsTeamGame())
        return;
    for (const PlayerDetails& slot : m_playerDetails)
    {
        if (slot.device == -1)
            continue;
        if (slot.team == 1)
            ++team1;
        else if (slot.team == 2)
            ++team2;
    }
}

void MpManager::MP_GetClosestEnemyAndFriendDistTo(int team, const vector3df& point, float& friendDistance,
                                                  float& enemyDistance) const
{
    friendDistance = std::numeric_limits<float>::max();
    enemyDistance = std::numeric_limits<float>::max();
    for (const PlayerDetails& slot : m_playerDetails)
    {
        if (slot.device == -1)
            continue;
        const MpPlayer* player = GetMpPlayerByIndex(slot.playerId);
        // A bound slot is not enough: the participant may have no record or object yet, or be
        // disabled or dead, and then has no position worth measuring.
        if (player == nullptr || player->m_object == nullptr || !player->m_object->IsEnabled() ||
            player->m_dead)
            continue;
        const float distance = static_cast<float>(player->m_object->GetPosition().getDistanceFrom(point));
        // Outside team games everybody counts as an enemy, so the friend distance keeps its
        // starting maximum.
        bool enemy = true;
        if (IsTeamGame())
        {
            // A team 2 player is an enemy of team 1; a team 1 player of any other team value.
            enemy = team == 1 ? player->m_team == 2 : player->m_team == 1;
            // Drops players on neither side, for example one of team 0 when `team` is 1. Nobody is
            // left out for being the caller's own player: a friend standing exactly at `point`
            // gives distance 0.
            if (player->m_team != team && !enemy)
                continue;
        }
        float& nearest = enemy ? enemyDistance : friendDistance;
        if (distance < nearest)
            nearest = distance;
    }
}

// -------------------------------------------------------------------------------------------------
// Player slots

MpManager::PlayerDetails* MpManager::MP_GetPlayerDetailsForPlayerId(int playerId)
{
    for (PlayerDetails& slot : m_playerDetails)
    {
        if (slot.playerId == playerId)
            return &slot;
    }
    logWarning("MpManager: MP_GetPlayerDetailsForPlayerId no playerDetails for playerId %d!", playerId);
    // The result is never null, so a caller cannot tell a miss from a hit by testing the pointer,
    // and writing through it after a miss changes slot 0.
    return &m_playerDetails[0];
}

const char* MpManager::MP_GetPlayerNameForIndex(int playerId) const
{
    for (const PlayerDetails& slot : m_playerDetails)
    {
        // Empty slots hold player index -1, so without the sign test a lookup of -1 would match
        // one and return its blank name instead of reporting a miss.
        if (playerId >= 0 && slot.playerId == playerId)
            return slot.nickname;
    }
    logWarning("MpManager: MP_GetPlayerNameForIndex no playerDetails for playerId %d!", playerId);
    return nullptr;
}

const char* MpManager::MP_GetPlayerNameForDevice(int device) const
{
    for (const PlayerDetails& slot : m_playerDetails)
    {
        if (device >= 0 && slot.device == device)
            return slot.nickname;
    }
    logWarning("MpManager: MP_GetPlayerNameForDevice no playerDetails for device %d!", device);
    return nullptr;
}

bool MpManager::MP_DeviceHasPlayer(int device)
{
    for (const PlayerDetails& slot : m_playerDetails)
        if (device >= 0 && slot.device == device)
            return true;
    return false;
}

int MpManager::MP_GetPlayerIndexForDevice(int device)
{
    for (const PlayerDetails& slot : m_playerDetails)
    {
        // Slots that nobody plays hold device -1; the sign test keeps an invalid device from
        // matching them. The cast turns a stored index of -1 into 255, the same value a miss
        // returns.
        if (device >= 0 && slot.device == device)
            return static_cast<std::uint8_t>(slot.playerId);
    }
    logWarning("MpManager: MP_GetPlayerIndexForDevice no playerDetails for device %d!", device);
    return 255;
}

// The caller must keep player indices unique: duplicates are not detected, and lookups stop at the
// first match. The ping is left as it was, 255 after a reset.
void MpManager::MP_AddPlayerDetails(const char* name, int device, int playerId, int team, int reserved)
{
    for (PlayerDetails& slot : m_playerDetails)
    {
        if (slot.state != 0)
            continue;
        slot.state = 1;
        std::memset(slot.nickname, 0, sizeof slot.nickname);
        // `strnlen` bounds the copy to the 20-byte field. A shorter name keeps the zeros written
        // before as padding, while a longer one is cut and leaves no terminator.
        if (name != nullptr)
            std::memcpy(slot.nickname, name, strnlen(name, sizeof slot.nickname));
        slot.device = static_cast<std::int8_t>(device);
        slot.playerId = static_cast<std::int8_t>(playerId);
        slot.team = static_cast<std::int8_t>(team);
        slot.reserved = static_cast<std::int8_t>(reserved);
        return;
    }
    vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                              "MpManager: MP_AddPlayerDetails failed - no empty slot for %s!",
                              name ? name : "");
}

int MpManager::MP_GetInitialTeam(int index)
{
    // Six slots for each team, ordered so that the first two, four, six and so on are evenly
    // split. Indices outside the table give 0, no team.
    static const int kTeams[PLAYER_DETAILS_SLOTS] = {1, 2, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
    return index >= 0 && index < PLAYER_DETAILS_SLOTS ? kTeams[index] : 0;
}

// Makes three passes, from best match to last resort: the slot this device already holds, a free
// reserved slot of the team that should grow, then any free reserved slot. The slot's player index
// and team are kept, so the slot taken decides the side the player joins.
void MpManager::MP_ModifyPlayerDetailsWithDevice(const char* name, int device)
{
    auto take = [&](PlayerDetails& slot)
    {
        slot.device = static_cast<std::int8_t>(device);
        // The old nickname is wiped before the copy, so `name` must not point into this slot.
        std::memset(slot.nickname, 0, sizeof slot.nickname);
        if (name != nullptr)
            std::memcpy(slot.nickname, name, strnlen(name, sizeof slot.nickname));
    };
    for (PlayerDetails& slot : m_playerDetails)
    {
        if (slot.device == device)
        {
            take(slot);
            return;
        }
    }
    const int team = MP_GetPlayerDefaultTeam(-1);
    for (PlayerDetails& slot : m_playerDetails)
    {
        if (slot.state == 1 && slot.device == -1 && slot.team == team)
        {
            take(slot);
            return;
        }
    }
    // Reached when the preferred team has no free slot; joining the other side is better than
    // leaving the device without a player.
    for (PlayerDetails& slot : m_playerDetails)
    {
        if (slot.state == 1 && slot.device == -1)
        {
            take(slot);
            return;
        }
    }
    vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                              "MpManager: MP_AddPlayerDetails failed - no empty slot for %s!",
                              name ? name : "");
}

int MpManager::MP_GetPlayerDefaultTeam(int id) const
{
    if (!IsTeamGame())
        return 0;
    int count[2] = {0, 0};
    for (const PlayerDetails& slot : m_playerDetails)
    {
        if (slot.device == -1 || (slot.team != 1 && slot.team != 2))
            continue;
        // Leaves out a player who is being reassigned, so that its present team does not count it.
        // Only indices above 0 are left out; -1 counts everybody.
        if (id > 0 && slot.playerId == id)
            continue;
        ++count[slot.team - 1];
    }
    // The smaller team gets the player, and on equal numbers the team with the lower score. Team 2
    // wins a full tie: 3 against 3 at 10 to 7 or 7 to 7 gives 2, at 7 to 10 gives 1.
    if (count[1] < count[0] || (count[1] == count[0] && m_teamScore[0] >= m_teamScore[1]))
        return 2;
    return 1;
}

// Also run by the constructor. The transport and the participant list are left alone, as are the
// statistics and normal-end flags and the disconnect reason, which can still be read afterwards.
void MpManager::MP_ResetGameDetails()
{
    m_localPlayerIndex = -1;
    m_map = -1;
    m_gameType = 0;
    m_timeLimit = 0;
    m_scoreLimit = 0;
    m_maxPlayers = -1;
    m_aimAssist = 1;
    m_friendlyFire = false;
    m_teamScore[0] = m_teamScore[1] = 0;
    m_bAlone = true;
    m_countdown = 0;
    m_countdownStage = 0;
    m_musicState = MUSIC_NOT_STARTED;
    m_currentTrack = -1;
    m_musicTimer = 0;
    m_endGameCounter = -1;
    m_badConnectivityCountdown = -1;
    m_lowConnectivity = false;
    m_badConnectivity = false;
    m_bKickedByServer = false;
    m_bEndOfGame = false;
    m_clientSyncState = 0;
    // With a zero of 0, match time equals `MP_GetTime()` until a new zero is set.
    m_matchClockZero = 0;
    m_startDelay = 0;
    for (int d = 0; d < MAX_DEVICES; ++d)
    {
        m_deviceSynced[d] = false;
        m_clientReady[d] = false;
        m_syncCounter[d] = -1;
    }
    for (PlayerDetails& slot : m_playerDetails)
    {
        slot.state = 0;
        std::memset(slot.nickname, 0, sizeof slot.nickname);
        // -1 marks the slot as unbound, which the counting and binding loops test for; 0 would be
        // a valid device.
        slot.device = -1;
        slot.ping = 255;
        slot.playerId = -1;
        slot.team = -1;
        slot.reserved = -1;
    }
}

int MpManager::MP_GetMatchTime() const
{
    // The clock wraps like the shell's 32-bit clock; a zero set from a peer cannot overflow it.
    return static_cast<int>(static_cast<unsigned>(MP_GetTime()) - static_cast<unsigned>(m_matchClockZero));
}
