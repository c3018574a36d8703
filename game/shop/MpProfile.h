#pragma once

/// The local player's multiplayer identity and career, reached through `MpProfile::Singleton`:
/// the nickname, the loadout and the lifetime counters. Saved to "mpprofile.sav" in the save folder
/// through the online library's file layer. Fields are read and written directly; every writer of
/// the counters or the loadout saves with `SaveProfile(false)`. Main thread only.
class MpProfile
{
public:
    static constexpr int VERSION = 16;
    static constexpr int NICKNAME_SIZE = 20;
    static constexpr int FILE_SIZE = 64;
    static constexpr int DEFAULT_PRIMARY_WEAPON = 5026;
    static constexpr int DEFAULT_SECONDARY_WEAPON = 9053;

    static MpProfile* Singleton;

    /// Every field 0, the nickname empty; registers the singleton.
    MpProfile();
    ~MpProfile();
    MpProfile(const MpProfile&) = delete;
    MpProfile& operator=(const MpProfile&) = delete;

    /// With `reset`, first empties the nickname and puts the default weapons in the loadout (the
    /// skill and the counters stay). Then writes "mpprofile.sav", replacing the old file only once
    /// the new one is complete. False, with a debug line, when the file cannot be written.
    bool SaveProfile(bool reset);
    /// Reads "mpprofile.sav". A missing file is created (`SaveProfile(true)`) and its result
    /// returned; a file of another version is rewritten at once with the nickname and loadout reset
    /// and the counters it held. A short file is read as far as it goes.
    bool LoadProfile();
    /// Reconciles with the online leaderboard. With `merge`, each online value below the profile's
    /// is raised to it (the profile does not change); true when any was raised. Without, the profile
    /// takes the online values and is saved; false.
    bool SyncProfile(bool merge, int& experience, int& matches, int& kills, int& deaths, int& wins,
                     int& headshots, int& wonTypes);

    /// The bytes of the profile file for the present values.
    void Serialize(unsigned char (&out)[FILE_SIZE]) const;

    /// Zero-padded text of at most 20 characters; the file holds the first 20 bytes and the last
    /// byte here always stays 0, so a full 20-character nickname is still a terminated text.
    char m_nickname[NICKNAME_SIZE + 1];
    int m_iPrimaryWeapon = 0;
    int m_iSecondaryWeapon = 0;
    /// Active skill id; 0 none.
    int m_iSkill = 0;
    int m_iExperience = 0;
    int m_iKills = 0;
    int m_iDeaths = 0;
    int m_iMatchesPlayed = 0;
    int m_iMatchesWon = 0;
    /// Bit 1 a free-for-all won, bit 2 a team match won.
    int m_iWonGameTypes = 0;
    int m_iHeadshots = 0;

    /// Sets the nickname from a text, keeping at most 20 characters.
    void SetNickname(const char* text);
};
