/*
 * Holds the single-player progress in memory and converts it to and from the bytes of its save
 * file. Serialize and Parse go through the same fields in the same order, so a change to one needs
 * the same change in the other and a new VERSION. Load checks the version itself, leaves the rest
 * to Parse and resets the record when either fails, so a half-read one does not survive. The
 * managers for trophies and upgrades store and reconcile their own parts when called from here.
 */
#include "game/shop/CGameProgress.h"

#include "engine/io/CMemoryStream.h"
#include "engine/io/SaveFile.h"
#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Common/ZentraFilePath.h"
#include "game/level/CLevel.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/MpProfile.h"
#include "game/shop/ShopShellServices.h"

#include <algorithm>
#include <cstring>

CGameProgress* CGameProgress::Singleton = nullptr;

namespace
{

const char kFileName[] = "progress.dat";
const int kLastLevel = CGameProgress::LEVEL_COUNT - 1;

} // namespace

CGameProgress::CGameProgress()
    : m_pTrophyManager(new CTrophyManager()), m_pUpgradesManager(new CUpgradesManager())
{
    // Both managers were created by the initialiser list, which Reset relies on.
    Singleton = this;
    Reset();
}

CGameProgress::~CGameProgress()
{
    // A progress object created later has taken over the pointer; destroying an older one must not
    // clear it.
    if (Singleton == this)
        Singleton = nullptr;
}

void CGameProgress::Reset()
{
    m_iCurrentLevel = -1;
    m_iZoneGroup = -1;
    std::memset(m_levelUnlocked, 0, sizeof m_levelUnlocked);
    m_levelUnlocked[0] = 1;
    m_pTrophyManager->Reset();
    m_pUpgradesManager->Reset();
    std::memset(m_syncTag, 0, sizeof m_syncTag);
    std::memset(m_userId, 0, sizeof m_userId);
    for (CWeaponManager::WeaponsState& state : m_levelWeapons)
        state.Reset();
}

std::vector<unsigned char> CGameProgress::Serialize() const
{
    CMemoryStream stream(1024);
    stream.WriteInt(VERSION);
    stream.WriteInt(m_iCurrentLevel);
    stream.WriteInt(m_iZoneGroup);
    // The count goes ahead of the flags so that Parse can step over a list of another length.
    stream.WriteInt(LEVEL_COUNT);
    stream.WriteData(m_levelUnlocked, LEVEL_COUNT);
    m_pTrophyManager->Save(stream);
    m_pUpgradesManager->Save(stream);
    stream.WriteData(m_syncTag, SYNC_TAG_SIZE);
    stream.WriteData(m_userId, USER_ID_SIZE);
    // Entry 0 is left out, and Parse starts at 1 too; the two loops must agree.
    for (int level = 1; level < LEVEL_COUNT; ++level)
        m_levelWeapons[level].Save(stream);
    const unsigned char* data = stream.GetBuffer();
    // Returns a copy, because the buffer belongs to the local stream.
    return std::vector<unsigned char>(data, data + stream.GetSize());
}

bool CGameProgress::Save()
{
    char name[256];
    GetSaveFilePath(name, kFileName);
    const std::vector<unsigned char> bytes = Serialize();
    return vitrel::io::writeSaveFile(name, bytes.data(), bytes.size());
}

bool CGameProgress::Delete()
{
    char name[256];
    GetSaveFilePath(name, kFileName);
    return vitrel::io::removeSaveFile(name);
}

bool CGameProgress::Load()
{
    char name[256];
    GetSaveFilePath(name, kFileName);
    std::vector<unsigned char> bytes;
    if (!vitrel::io::readSaveFile(SHOP_GetFileSystem(), name, bytes))
    {
        Reset();
        return false;
    }
    CMemoryStream stream(bytes.data(), static_cast<unsigned int>(bytes.size()), false);
    int version = 0;
    // A file of under four bytes yields no version and falls through to the size test below, so it
    // counts as malformed and is not deleted as an old version.
    if (stream.Read(version) && version != VERSION)
    {
        Delete();
        Reset();
        return false;
    }
    if (bytes.size() < 4 || !Parse(stream))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "progress.dat: malformed record of %u bytes; progress starts anew",
                                  static_cast<unsigned>(bytes.size()));
        Reset();
        return false;
    }
    return true;
}

bool CGameProgress::Parse(CMemoryStream& stream)
{
    int level = 0;
    int zoneGroup = 0;
    int flagCount = 0;
    if (!stream.Read(level) || !stream.Read(zoneGroup) || !stream.Read(flagCount))
        return false;
    // Each flag takes one byte, so a count of 12 with 10 bytes left is refused. This also lets the
    // loop below ignore the result of its reads.
    if (flagCount > stream.GetSize() - stream.GetPos())
        return false;
    // A level past the last one would make Continue read past the level tables: it reads as no
    // saved game, and the rest of the record stays. A negative level is no saved game already.
    if (level > kLastLevel)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "progress.dat: level %d past the last level %d; no saved game", level,
                                  kLastLevel);
        level = -1;
    }
    m_iCurrentLevel = level;
    m_iZoneGroup = zoneGroup;
    // A longer list is read through; a shorter one (a negative count reads none) leaves the other
    // levels as they were.
    for (int i = 0; i < flagCount; ++i)
    {
        unsigned char flag = 0;
        stream.Read(flag);
        if (i < LEVEL_COUNT)
            m_levelUnlocked[i] = flag;
    }
    // On failure the fields read so far stay changed; Load clears them with Reset.
    if (!m_pTrophyManager->Load(stream) || !m_pUpgradesManager->Load(stream) ||
        !stream.ReadData(m_syncTag, SYNC_TAG_SIZE) || !stream.ReadData(m_userId, USER_ID_SIZE))
        return false;
    // The file holds the 100 bytes without a terminator, so it is put back here for GetUid.
    m_userId[USER_ID_SIZE] = 0;
    for (int i = 1; i < LEVEL_COUNT; ++i)
        if (!m_levelWeapons[i].Load(stream))
            return false;
    return true;
}

void CGameProgress::SetUid(const char* id)
{
    if (!id)
        return;
    // Only the characters are copied: the rest of the field keeps what it held.
    const std::size_t length = strnlen(id, USER_ID_SIZE);
    std::memcpy(m_userId, id, length);
}

bool CGameProgress::SyncValues(const char* tag, int& v1, int& v2, int& v3, int& v4, int& v5, int& v6, int& v7,
                               int& v8, int& v9, int& v10, int& v11, int& v12, int& v13, int& v14, int& v15,
                               int& v16, int& v17)
{
    // Padded with zeros and not terminated when the tag fills all 16 bytes, hence the comparison
    // with memcmp.
    char given[SYNC_TAG_SIZE];
    std::memset(given, 0, sizeof given);
    if (tag)
        std::memcpy(given, tag, strnlen(tag, SYNC_TAG_SIZE));
    // Both flags must be taken before the stored tag is overwritten below. On a first sync with a
    // non-empty tag both are true; when the same tag comes again both are false.
    const bool merge = m_syncTag[0] == 0;
    const bool force = std::memcmp(given, m_syncTag, SYNC_TAG_SIZE) != 0;

    const int economy = m_pUpgradesManager->SyncValues(merge, force, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10,
                                                       v11, v12, v13, v14, v15, v16);
    if (economy == 0 && MpProfile::Singleton)
    {
        // The economy kept no online copy: the loadout may hold items it no longer owns.
        MpProfile::Singleton->m_iPrimaryWeapon = MpProfile::DEFAULT_PRIMARY_WEAPON;
        MpProfile::Singleton->m_iSecondaryWeapon = MpProfile::DEFAULT_SECONDARY_WEAPON;
        MpProfile::Singleton->m_iSkill = 0;
        MpProfile::Singleton->SaveProfile(false);
    }
    // v16 has already been through the economy's sync, so the trophies see whatever that left in
    // it. The result is kept in a variable because calling this inside the || below would skip it
    // whenever the economy had changed.
    const bool trophies = m_pTrophyManager->SyncValues(merge, force, v16, v17);
    std::memcpy(m_syncTag, given, SYNC_TAG_SIZE);
    return economy != 0 || trophies;
}

void CGameProgress::AddLevelWeapons()
{
    CLevel* level = CLevel::GetLevel();
    CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr;
    if (weapons && m_iCurrentLevel >= 0 && m_iCurrentLevel < LEVEL_COUNT)
        weapons->AddWeaponsAndAmmoFromWeaponsState(m_levelWeapons[m_iCurrentLevel]);
}

void CGameProgress::UpdateNextLevelStartingWeapons()
{
    constexpr int kCarriedOverLevel = 3;
    constexpr int kHandgunCategory = 1;
    // Level 11 is the last and has no entry after it; -1 means no level is in progress.
    if (m_iCurrentLevel < 0 || m_iCurrentLevel >= LEVEL_COUNT - 1)
        return;
    CWeaponManager::WeaponsState& next = m_levelWeapons[m_iCurrentLevel + 1];
    if (m_iCurrentLevel == kCarriedOverLevel)
    {
        next = m_levelWeapons[kCarriedOverLevel];
        const int shots = m_pTrophyManager->GetLevelStatistics()[CTrophyManager::STAT_SHOTS];
        // With 40 rounds at the start of level 3 and 15 shots fired, level 4 starts with 25; after
        // 50 shots it starts with 0, not -10.
        next.m_ammo[kHandgunCategory] = std::max(0, next.m_ammo[kHandgunCategory] - shots);
        return;
    }
    CLevel* level = CLevel::GetLevel();
    // Without a level or weapon manager the next level's entry keeps its earlier contents.
    if (CWeaponManager* weapons = level ? level->GetWeaponManager() : nullptr)
        next = weapons->GetCurrentWeaponsState();
}
