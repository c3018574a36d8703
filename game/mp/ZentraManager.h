#pragma once

class CLobbySkin;
class COnline;
class CQVLive;
class ZentraLeaderBoard;

/// The online-session singleton: the game's entry point into the online services. This form holds
/// the player's online credentials, read from "profile.sav" in the save folder.
class ZentraManager
{
public:
    /// The one instance, set by the constructor; null before it exists.
    static ZentraManager* Singleton;

    ZentraManager();
    ~ZentraManager();

    ZentraManager(const ZentraManager&) = delete;
    ZentraManager& operator=(const ZentraManager&) = delete;

    /// Reads the user name and password from "profile.sav": the name up to the first line feed,
    /// the password after it, each at most 31 bytes. False (credentials empty) when the file is
    /// missing; true otherwise, also for an empty file.
    bool LoadProfile();
    /// The online user name, zero-terminated.
    const char* GetUserName() const { return m_userName; }

    /// The signed-in player's leaderboard component (not owned here), or null while not signed in.
    ZentraLeaderBoard* GetLeaderBoard() const;

    /// True when the online services can be used.
    bool IsAvailable() const { return m_available; }

    /// The online services' session object; null while none is open. Owned: deleted with the
    /// manager.
    COnline* m_online = nullptr;
    /// The lobby client; null while not connected. Owned: deleted with the manager.
    CLobbySkin* m_lobby = nullptr;
    /// The social-service session; null until the services are at hand. Owned.
    CQVLive* m_live = nullptr;
    /// Set once the online services can be used.
    bool m_available = false;
    bool m_rememberPassword = false;
    char m_userName[64] = {};
    char m_password[64] = {};
};
