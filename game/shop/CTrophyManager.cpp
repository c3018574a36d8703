/*
 * Holds the unlock flags and counters of the achievements and moves them between memory, the
 * progress stream, the checkpoint, the profile and a packed online copy. UnlockTrophy is the path
 * for an achievement earned in play: it sets the flag, extends the list, writes the file, then
 * pays, shows and reports it. Load and SyncValues write the flags directly, so they trigger none
 * of those effects. m_bFresh ties them together: Reset sets it, Load and SyncValues clear it, and
 * while it is set an unmerged sync lets the online copy replace the local flags.
 */
#include "game/shop/CTrophyManager.h"

#include "engine/io/CMemoryStream.h"
#include "engine/io/SaveFile.h"
#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Common/ZentraFilePath.h"
#include "game/mp/MpManager.h"
#include "game/mp/TrackingLog.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"
#include "game/shop/ShopShellServices.h"
#include "game/ui/Menus.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "raw blocks store ints as they lie in memory, which must be little-endian");

// Indexed by the game's own achievement number, and the two numberings part from index 9 on: 9
// maps to 36, 10 to 9, 13 to 37. Each id from 0 to 37 appears once, so an entry can be moved but
// not repeated.
const int CTrophyManager::TROPHY_IDS_QVLIVE[TROPHY_COUNT] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  36, 9,  10, 11, 37, 12, 13, 15, 14, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};

namespace
{

const char kAchievementsFile[] = "achievements.dat";
const int kAchievementEvent = 1955;

// Achievement bits of the online copy: i < 30 in the low int, i >= 30 at bit i - 14 of the high int.
const int kLowBits = 30;
const int kHighShift = 14;

// Returns a reference so that callers can both test the bit and set it with |=.
unsigned int& BitsOf(int index, unsigned int& high, unsigned int& low)
{
    return index < kLowBits ? low : high;
}

unsigned int BitOf(int index)
{
    // Index 29 is bit 29 of the low int, index 30 is bit 16 of the high int and index 37 is bit
    // 23. The other bits of both ints are never addressed.
    return 1u << (index < kLowBits ? index : index - kHighShift);
}

} // namespace

CTrophyManager::CTrophyManager()
{
    // The plain members have no initialisers in the class, so Reset must assign each of them; a
    // new counter has to be added there too.
    Reset();
}

void CTrophyManager::Reset()
{
    std::memset(m_unlocked, 0, sizeof m_unlocked);
    m_iType6Kills = 0;
    m_iHeadshotKills = 0;
    m_iObjectsDestroyed = 0;
    m_bPistolsOnly = false;
    m_bLevelFailed = false;
    m_iWinStreak = 0;
    m_iDodgedInBulletTime = 0;
    m_iBulletTimeKills = 0;
    m_bInterrogationClean = false;
    m_bLevel3Clean = false;
    m_iMatchKills = 0;
    m_iMpHeadshots = 0;
    m_iMatchesPlayed = 0;
    m_iWonGameTypes = 0;
    m_iMatchesWon = 0;
    m_iMpKills = 0;
    std::memset(m_levelStats, 0, sizeof m_levelStats);
    m_iBulletTimeStart = 0;
    m_achievementsThisLevel.clear();
    m_achievementsThisLevel.reserve(TROPHY_COUNT);
    m_bFresh = true;
}

bool CTrophyManager::IsTrophyUnlocked(int index) const
{
    return index >= 0 && index < TROPHY_COUNT && m_unlocked[index] != 0;
}

void CTrophyManager::UnlockIf(bool condition, int index)
{
    // The condition is an ordinary argument, evaluated before the call. An increment written
    // inside it therefore happens even when the achievement turns out to be unlocked, which is why
    // callers test the lock first when a counter should stop.
    if (condition && !IsTrophyUnlocked(index))
        UnlockTrophy(index);
}

void CTrophyManager::RecordEvent(int type, std::initializer_list<std::pair<int, int>> details)
{
    if (!TrackingLog::Singleton)
        return;
    // Thirteen slots let positions 1 to 12 be used as indexes directly; slot 0 is never passed on.
    // For {{8, 5}, {11, 200}} the entry gets 5 and 200 at those positions and -1 at the other ten.
    int d[13];
    for (int& value : d)
        value = -1;
    for (const auto& detail : details)
        if (detail.first >= 1 && detail.first <= 12)
            d[detail.first] = detail.second;
    TrackingLog::Singleton->AddEntry(type, d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11],
                                     d[12]);
}

int CTrophyManager::PlayerLevel()
{
    // Online the leaderboard's copy of the experience (0 until it has been read) stands for the
    // player; otherwise the profile's.
    if (MpManager::Singleton && MpManager::Singleton->IsOnline())
    {
        const ZentraLeaderBoard* board =
            ZentraManager::Singleton ? ZentraManager::Singleton->GetLeaderBoard() : nullptr;
        return MpManager::MP_GetPlayerLevel(board ? board->getCurrentPlayerLeaderboardXP() : 0);
    }
    return MpManager::MP_GetPlayerLevel(MpProfile::Singleton ? MpProfile::Singleton->m_iExperience : 0);
}

void CTrophyManager::UnlockTrophy(int index)
{
    // This guard makes the reward a one-time payment and also keeps the index valid for
    // TROPHY_IDS_QVLIVE below.
    if (index < 0 || index >= TROPHY_COUNT || m_unlocked[index])
        return;
    // The flag is set before any outside call, so a nested request for the same index returns at
    // the guard. The list must grow before the file is written, or the file would lack this
    // achievement.
    m_unlocked[index] = 1;
    m_achievementsThisLevel.push_back(index);
    SaveAchievementsFile();
    CUpgradesManager* upgrades =
        CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
    // Without a progress record or upgrades manager no reward is paid, yet the achievement is
    // still shown and reported; the event then carries the constant reward.
    if (upgrades)
        upgrades->GiveRewardAchievement();
    Menus::OnAchievementEarned(index);
    SHOP_NotifyTrophy(TROPHY_IDS_QVLIVE[index]);
    RecordEvent(kAchievementEvent,
                {{8, index},
                 {11, upgrades ? upgrades->GetAchievementReward() : CUpgradesManager::ACHIEVEMENT_REWARD}});
}

void CTrophyManager::SaveAchievementsFile() const
{
    CMemoryStream stream(1024);
    // The count goes through WriteInt while the entries follow as raw memory, so LoadCheckpoint
    // must read them back in the same two ways. Two achievements make 4 + 8 = 12 bytes.
    stream.WriteInt(static_cast<int>(m_achievementsThisLevel.size()));
    if (!m_achievementsThisLevel.empty())
        stream.WriteData(m_achievementsThisLevel.data(),
                         static_cast<int>(m_achievementsThisLevel.size() * sizeof(int)));
    char name[256];
    GetSaveFilePath(name, kAchievementsFile);
    vitrel::io::writeSaveFile(name, stream.GetBuffer(), static_cast<std::size_t>(stream.GetSize()));
}

bool CTrophyManager::Save(CMemoryStream& stream) const
{
    bool ok = stream.WriteData(m_unlocked, sizeof m_unlocked);
    // The write stands to the left of && so that it runs even after an earlier failure; with the
    // operands swapped, one failure would skip the remaining writes.
    ok = stream.WriteInt(m_iType6Kills) && ok;
    ok = stream.WriteInt(m_iHeadshotKills) && ok;
    return stream.WriteInt(m_iWinStreak) && ok;
}

bool CTrophyManager::Load(CMemoryStream& stream)
{
    // Everything is read into locals and committed only after the last read succeeds, so a short
    // block cannot leave a mix of old and new values.
    unsigned char unlocked[TROPHY_COUNT];
    int type6 = 0;
    int headshots = 0;
    int streak = 0;
    if (!stream.ReadData(unlocked, sizeof unlocked) || !stream.Read(type6) || !stream.Read(headshots) ||
        !stream.Read(streak))
        return false;
    // Bytes other than 0 become 1, which keeps the flags to two values.
    for (int i = 0; i < TROPHY_COUNT; ++i)
        m_unlocked[i] = unlocked[i] ? 1 : 0;
    m_iType6Kills = type6;
    m_iHeadshotKills = headshots;
    m_iWinStreak = streak;
    // Locally loaded progress now counts: a later sync that is neither merged nor forced adds it
    // to the online copy instead of overwriting it.
    m_bFresh = false;
    return true;
}

bool CTrophyManager::SaveCheckpoint(CMemoryStream& stream)
{
    // LoadCheckpoint reads these fields in this same order.
    bool ok = stream.WriteInt(m_iObjectsDestroyed);
    ok = stream.WriteBool(m_bPistolsOnly) && ok;
    ok = stream.WriteBool(m_bLevelFailed) && ok;
    ok = stream.WriteBool(m_bLevel3Clean) && ok;
    ok = stream.WriteData(m_levelStats, sizeof m_levelStats) && ok;
    SaveAchievementsFile();
    return ok;
}

bool CTrophyManager::LoadCheckpoint(CMemoryStream& stream)
{
    int objects = 0;
    unsigned char pistols = 0;
    unsigned char failed = 0;
    unsigned char level3Clean = 0;
    int stats[STAT_COUNT];
    if (!stream.Read(objects) || !stream.Read(pistols) || !stream.Read(failed) || !stream.Read(level3Clean) ||
        !stream.ReadData(stats, sizeof stats))
        return false;
    // The object count and the pistols-only flag go back to the checkpoint, so a kill with another
    // weapon made after it no longer spoils the flag.
    m_iObjectsDestroyed = objects;
    m_bPistolsOnly = pistols != 0;
    // A failure after the checkpoint was written still counts; so does a mistake before it.
    if (failed)
        m_bLevelFailed = true;
    if (!level3Clean)
        m_bLevel3Clean = false;
    // The money earned stays: a checkpoint does not take back the money paid since it was written,
    // so the level's money earned goes on matching what the player's balance gained.
    const int moneyEarned = m_levelStats[STAT_MONEY];
    std::memcpy(m_levelStats, stats, sizeof stats);
    m_levelStats[STAT_MONEY] = moneyEarned;

    char name[256];
    GetSaveFilePath(name, kAchievementsFile);
    std::vector<unsigned char> bytes;
    // The stream's block is already applied, so trouble with this file returns true and leaves the
    // list in memory as it was. UnlockTrophy also rewrites the file, so it can hold achievements
    // earned after the checkpoint; their flags stay set as well.
    if (!vitrel::io::readSaveFile(SHOP_GetFileSystem(), name, bytes))
        return true;
    CMemoryStream file(bytes.data(), static_cast<unsigned int>(bytes.size()), false);
    int count = -1;
    file.Read(count);
    // Negative counts are ruled out before the cast to an unsigned type, where they would turn
    // huge. A count of 2 needs 12 bytes; extra bytes at the end are tolerated.
    if (count < 0 || count > TROPHY_COUNT || static_cast<std::size_t>(count) * 4 + 4 > bytes.size())
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "achievements.dat: %d entries in %u bytes; the list is kept", count,
                                  static_cast<unsigned>(bytes.size()));
        return true;
    }
    std::vector<int> list(static_cast<std::size_t>(count));
    if (count > 0)
        file.ReadData(list.data(), count * 4);
    // An index that names no achievement is left out; the others are the level's list.
    std::vector<int> known;
    for (int index : list)
    {
        if (index >= 0 && index < TROPHY_COUNT)
            known.push_back(index);
        else
            vitrel::os::Printer::logf(
                vitrel::ELL_ERROR, "achievements.dat: achievement %d does not exist; it is left out", index);
    }
    list = std::move(known);
    m_achievementsThisLevel = std::move(list);
    return true;
}

void CTrophyManager::SaveMp(int& headshots, int& wonTypes) const
{
    headshots = m_iMpHeadshots;
    wonTypes = m_iWonGameTypes;
}

// All five parameters are ints, so arguments in the wrong order compile unnoticed. SaveMp hands
// back only two of these values.
void CTrophyManager::LoadMp(int wins, int headshots, int wonTypes, int matches, int kills)
{
    m_iMatchesWon = wins;
    m_iMpHeadshots = headshots;
    m_iWonGameTypes = wonTypes;
    m_iMatchesPlayed = matches;
    m_iMpKills = kills;
}

bool CTrophyManager::SyncValues(bool merge, bool force, int& packedHigh, int& packedLow)
{
    unsigned int high = static_cast<unsigned int>(packedHigh);
    unsigned int low = static_cast<unsigned int>(packedLow);
    bool changed;
    if (merge)
    {
        // Either side's achievements become both sides'.
        for (int i = 0; i < TROPHY_COUNT; ++i)
        {
            // Pulling the online bit first and pushing the local flag second leaves both sides
            // equal. For index 31 the bit is 17 of the high int.
            if (BitsOf(i, high, low) & BitOf(i))
                m_unlocked[i] = 1;
            if (m_unlocked[i])
                BitsOf(i, high, low) |= BitOf(i);
        }
        changed = true;
    }
    else if (m_bFresh || force)
    {
        // The online copy wins, locking what it does not have.
        for (int i = 0; i < TROPHY_COUNT; ++i)
            m_unlocked[i] = (BitsOf(i, high, low) & BitOf(i)) ? 1 : 0;
        // The packed values go back unaltered, so there is nothing new to store online.
        changed = false;
    }
    else
    {
        // One direction only: local achievements are added online, but ones found only online are
        // not unlocked here. The result is true even if no bit was new.
        for (int i = 0; i < TROPHY_COUNT; ++i)
            if (m_unlocked[i])
                BitsOf(i, high, low) |= BitOf(i);
        changed = true;
    }
    packedHigh = static_cast<int>(high);
    packedLow = static_cast<int>(low);
    // Without force or merge, the first sync after Reset takes the online copy and the following
    // ones add to it.
    m_bFresh = false;
    return changed;
}
