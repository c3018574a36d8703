#pragma once

#include <vector>

/// The user settings, reached through `CGameSettings::Singleton`: orientation, volumes, control
/// and aiming options, difficulty, the multiplayer preferences, the review-prompt counters and the
/// run-time flags through which menus and game states tell each other what is on screen. Saved to
/// "settings.dat" in the save folder together with the application's language index and the level's
/// collision debug switch. Fields are read and written directly by their users. Main thread only.
class CGameSettings
{
public:
    static constexpr int VERSION = 51;
    /// Bytes of "settings.dat" besides the bit list.
    static constexpr int FILE_FIXED_SIZE = 137;

    // Defaults of the values that a loaded file is checked for.
    static constexpr int DEFAULT_ORIENTATION = 0;
    static constexpr float DEFAULT_VOLUME = 0.8f;
    static constexpr float DEFAULT_MASTER_VOLUME = 1.0f;
    static constexpr float DEFAULT_SENSITIVITY = 1.0f;
    static constexpr int DEFAULT_DIFFICULTY = 0;

    static CGameSettings* Singleton;

    /// Every field at its default; registers the singleton.
    CGameSettings();
    ~CGameSettings();
    CGameSettings(const CGameSettings&) = delete;
    CGameSettings& operator=(const CGameSettings&) = delete;

    /// Reads "settings.dat". False when it is missing; false with the file deleted when it has
    /// another version; false with a log line when its size does not match its bit count. In those
    /// cases every setting keeps its value. A loaded value out of its range takes its default. On
    /// success re-applies the left-handed layout and the orientation through the shell.
    bool Load();
    /// Writes the settings file, replacing the old one only once the new one is complete; false
    /// (old file kept) when it cannot be written.
    bool Save();
    /// Removes "settings.dat"; true when it was removed.
    bool Delete();

    /// The bytes of the settings file for the present values.
    std::vector<unsigned char> Serialize() const;

    /// A single-player level ended in success.
    void IncreaseCompletedLevelsCounter() { ++m_iCompletedLevels; }
    void OnReviewGiven() { m_bReviewGiven = true; }
    void OnReviewIgnored() { m_bReviewIgnored = true; }
    /// The review prompt was answered with later: both counters start again.
    void OnReviewLater()
    {
        m_iCompletedLevels = 0;
        m_iCompletedMatches = 0;
    }

    /// 0 or 2: landscape and its half turn.
    int m_iOrientation = DEFAULT_ORIENTATION;
    bool m_bAutoRotate = true;
    bool m_bMainMenuClipVisible = true;
    /// 1 the main menu was just created for the first time; 2 reopen the options after a language
    /// change; 0 otherwise.
    int m_iFrontEndStep = 0;
    bool m_bGoreMode = false;
    bool m_bRefreshWeaponSwitcher = false;
    bool m_bEndOfMatchShown = false;
    bool m_bSummaryShown = false;
    bool m_bLoadingShown = false;
    bool m_bCustomizingControls = false;
    bool m_bGodMode = false;
    bool m_bInfiniteAmmo = false;
    bool m_bAutoLevel = true;
    bool m_bAimAssist = true;
    /// Carried through the file only.
    std::vector<bool> m_Flags;
    float m_fSfxVolume = DEFAULT_VOLUME;
    float m_fMusicVolume = DEFAULT_VOLUME;
    float m_fMasterVolume = DEFAULT_MASTER_VOLUME;
    float m_fVoiceVolume = DEFAULT_VOLUME;
    bool m_bLeftHanded = false;
    bool m_bInvertLook = false;
    /// Look sensitivity 0.05 to 1.0.
    float m_fSensitivity = DEFAULT_SENSITIVITY;
    /// 0 easy, 1 medium, 2 hard, 3 hardcore.
    int m_iDifficulty = DEFAULT_DIFFICULTY;
    bool m_bHardcoreUnlocked = false;
    bool m_bGyroscope = false;
    bool m_bKillCam = true;
    bool m_bCheatsEnabled = false;
    /// The multiplayer screen rebuilt after a match: 0 none, 1 and 2 online, 3..6 local screens.
    int m_iMenuReturnTarget = 0;
    int m_iOnlineMap = -1;
    int m_iOnlineGameType = -1;
    int m_iOnlineTimeLimit = -1;
    int m_iOnlineScoreLimit = -1;
    int m_iOnlinePlayerLimit = 12;
    int m_iOnlineAimAssist = 0;
    int m_iOnlineFriendsOnly = 0;
    int m_iCreateMap = 1;
    int m_iCreateTimeLimit = 20;
    int m_iCreateGameType = 1;
    int m_iCreateScoreLimit = 50;
    int m_iCreatePlayerLimit = 12;
    int m_iCreateFriendlyFire = 0;
    int m_iCreateAimAssist = 1;
    bool m_bReviewIgnored = false;
    bool m_bReviewGiven = false;
    int m_iCompletedLevels = 0;
    int m_iCompletedMatches = 0;

    // Reserved values, carried through the file only, in file order.
    int m_iReserved0 = 4;
    unsigned char m_reservedByte0 = 1;
    unsigned char m_reservedByte1 = 0;
    int m_iReserved1[3] = {0, 0, 0};
    unsigned char m_reservedByte2 = 1;
    unsigned char m_reservedByte3 = 0;
};
