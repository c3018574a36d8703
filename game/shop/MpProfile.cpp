/*
 * Keeps the player's career in memory and moves it to and from a fixed 64-byte file: the version,
 * 20 nickname bytes, then ten ints. Serialize lays the bytes out, SaveProfile writes them and
 * LoadProfile reads them back by the same offsets, so the field lists of the two must stay in the
 * same order. SyncProfile either adopts the online totals and saves, or lifts the caller's totals
 * to the local ones and leaves the profile alone.
 */
#include "game/shop/MpProfile.h"

#include "engine/io/SaveFile.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraFilePath.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the profile file stores ints as they lie in memory, which must be little-endian");

MpProfile* MpProfile::Singleton = nullptr;

namespace
{

const char kFileName[] = "mpprofile.sav";

void PutInt(unsigned char* at, int value)
{
    // Copying bytes works at any offset and needs no aligned int pointer into the buffer.
    std::memcpy(at, &value, sizeof value);
}

int GetInt(const unsigned char* at)
{
    int value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Reads at most `size` bytes of a file named below the data folder; returns the count read.
std::size_t ReadFile(const char* name, unsigned char* out, std::size_t size, bool& found)
{
    const int file = ZT_API_FILE_OPEN(name, "rb");
    found = file != 0;
    if (!found)
        return 0;
    const std::size_t got = ZT_API_FILE_READ(out, 1, size, file);
    ZT_API_FILE_CLOSE(file);
    return got;
}

} // namespace

MpProfile::MpProfile()
{
    std::memset(m_nickname, 0, sizeof m_nickname);
    Singleton = this;
}

MpProfile::~MpProfile()
{
    // Another profile may have registered itself since, so only this object's own registration is
    // cleared.
    if (Singleton == this)
        Singleton = nullptr;
}

void MpProfile::SetNickname(const char* text)
{
    // Clearing first leaves zeros behind a shorter text and keeps byte 20 as the terminator, since
    // strncpy adds none after 20 characters. `text` must not point into m_nickname, which is
    // already empty when the copy starts.
    std::memset(m_nickname, 0, sizeof m_nickname);
    if (text)
        std::strncpy(m_nickname, text, NICKNAME_SIZE);
}

void MpProfile::Serialize(unsigned char (&out)[FILE_SIZE]) const
{
    PutInt(out, VERSION);
    std::memcpy(out + 4, m_nickname, NICKNAME_SIZE);
    const int values[] = {m_iPrimaryWeapon, m_iSecondaryWeapon, m_iSkill,      m_iExperience,   m_iKills,
                          m_iDeaths,        m_iMatchesPlayed,   m_iMatchesWon, m_iWonGameTypes, m_iHeadshots};
    // Value i starts at byte 24 + 4 * i: experience (i = 3) at 36 and headshots (i = 9) at 60,
    // which ends exactly at FILE_SIZE.
    for (int i = 0; i < 10; ++i)
        PutInt(out + 24 + 4 * i, values[i]);
}

bool MpProfile::SaveProfile(bool reset)
{
    if (reset)
    {
        std::memset(m_nickname, 0, sizeof m_nickname);
        m_iPrimaryWeapon = DEFAULT_PRIMARY_WEAPON;
        m_iSecondaryWeapon = DEFAULT_SECONDARY_WEAPON;
    }
    unsigned char bytes[FILE_SIZE];
    Serialize(bytes);

    char path[256];
    GetSaveFilePath(path, kFileName);
    // Written like every other save: a new file beside the old one, synced to the disk, then renamed
    // over it, so that neither a failed write nor a power cut loses the last good profile.
    if (!vitrel::io::writeSaveFile(path, bytes, FILE_SIZE))
    {
        ZT_DEBUG_OUT("MpProfile::SaveProfile(), Error creating file %s \n", path);
        return false;
    }
    return true;
}

bool MpProfile::LoadProfile()
{
    char path[256];
    GetSaveFilePath(path, kFileName);
    unsigned char bytes[FILE_SIZE];
    std::memset(bytes, 0, sizeof bytes);
    bool found = false;
    const std::size_t got = ReadFile(path, bytes, sizeof bytes, found);
    if (!found)
    {
        ZT_DEBUG_OUT("MpProfile::LoadProfile(), File %s not found, creating!\n", path);
        return SaveProfile(true);
    }
    // A short file is read as far as it goes: each field whose bytes are all present is taken.
    const int version = got >= 4 ? GetInt(bytes) : 0;
    if (got >= 24)
    {
        std::memcpy(m_nickname, bytes + 4, NICKNAME_SIZE);
        m_nickname[NICKNAME_SIZE] = 0;
    }
    int* const fields[] = {&m_iPrimaryWeapon, &m_iSecondaryWeapon, &m_iSkill,         &m_iExperience,
                           &m_iKills,         &m_iDeaths,          &m_iMatchesPlayed, &m_iMatchesWon,
                           &m_iWonGameTypes,  &m_iHeadshots};
    // Field i needs 28 + 4 * i bytes: a 40-byte file fills the weapons, the skill and the
    // experience, while kills and later fields keep the values they had in memory.
    for (int i = 0; i < 10; ++i)
        if (got >= static_cast<std::size_t>(28 + 4 * i))
            *fields[i] = GetInt(bytes + 24 + 4 * i);
    // Done after the fields are read, so that the rewrite carries the counters over. With fewer
    // than 4 bytes the version counts as 0, which also leads here.
    if (version != VERSION)
        SaveProfile(true);
    return true;
}

bool MpProfile::SyncProfile(bool merge, int& experience, int& matches, int& kills, int& deaths, int& wins,
                            int& headshots, int& wonTypes)
{
    if (!merge)
    {
        m_iExperience = experience;
        m_iMatchesPlayed = matches;
        m_iKills = kills;
        m_iDeaths = deaths;
        m_iMatchesWon = wins;
        m_iHeadshots = headshots;
        m_iWonGameTypes = wonTypes;
        SaveProfile(false);
        return false;
    }
    bool raised = false;
    // With 120 online and 150 here the caller gets 150 and the result is true; 200 online would
    // stay 200.
    auto raise = [&raised](int& online, int local)
    {
        if (online < local)
        {
            online = local;
            raised = true;
        }
    };
    raise(experience, m_iExperience);
    raise(matches, m_iMatchesPlayed);
    raise(kills, m_iKills);
    raise(deaths, m_iDeaths);
    raise(wins, m_iMatchesWon);
    raise(headshots, m_iHeadshots);
    raise(wonTypes, m_iWonGameTypes);
    return raised;
}
