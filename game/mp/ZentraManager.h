#pragma once

class CLobbySkin;
class COnline;
class CQVLive;
class CServerConfig;
class ZentraLeaderBoard;

/// The game's single entry point into the online services. Fetches the service configuration at
/// start-up; once it is at hand creates the social-service client and reports the services as
/// available for the rest of the run. Holds the objects that exist while the player is signed in
/// (created and deleted by the online screens) and the player's online credentials, which the
/// profile file "profile.sav" in the save folder keeps (the password only when remembered; the
/// file is readable by its owner only). Main thread only; one instance, updated once per frame.
class ZentraManager
{
public:
    /// The one instance, set by the constructor; null before it exists.
    static ZentraManager* Singleton;
    /// Size of the credential buffers: at most 63 bytes and the terminator.
    static const int kCredentialSize = 64;
    /// Most bytes of each text a profile gives.
    static const int kProfileTextBytes = 31;
    /// Most bytes of "profile.sav" read; a profile gives at most its first 64.
    static const int kMaxProfileBytes = 4096;

    /// Starts the socket layer and the configuration request at once.
    ZentraManager();
    /// Deletes every online object, then releases the socket layer. The manager lives for the
    /// run: its teardown at exit writes no profile, so the file keeps what the last login saved.
    ~ZentraManager();

    ZentraManager(const ZentraManager&) = delete;
    ZentraManager& operator=(const ZentraManager&) = delete;

    /// Once per frame: the configuration request until it is answered (then Init), the
    /// social-service client, the signed-in objects and the lobby client, in that order.
    void Update();
    /// True when the online services can be used. While the configuration is missing and the
    /// last request ended without an error code (0 or -1), asks for it again.
    bool IsAvailable();
    /// True while the configuration request has failed because the game version is below the
    /// service's minimum.
    bool IsLessThanMinVersion() const;
    /// The game's version, the minimum and the latest version, as the configuration gives them.
    static const char* GetGameVersion();
    static const char* GetGameMinVersion();
    static const char* GetGameLatestVersion();

    /// Creates the social-service client in the login step and loads the profile; the result of
    /// LoadProfile.
    bool Init();
    /// Writes "profile.sav" (a new file, mode 0600, renamed over the old one): the user name, a
    /// line feed and, when `m_rememberPassword` is set, the password. False (logged) when it
    /// cannot be written; the old profile then stays.
    bool SaveProfile();
    /// Reads "profile.sav": the user name up to the first line feed, the end or 31 bytes, then the
    /// password from the byte after it, the same way; the remember flag is set exactly when a
    /// password was read. False when the file is missing (the name and password are then empty,
    /// the remember flag unchanged); true otherwise, also when empty.
    bool LoadProfile();
    /// The online user name, zero-terminated.
    const char* GetUserName() const { return m_userName; }

    /// The signed-in player's leaderboard component (not owned here), or null while not signed in.
    ZentraLeaderBoard* GetLeaderBoard() const;

    /// The signed-in player's leaderboard and message components; null while not signed in.
    /// Created, replaced and deleted by the online screens. Owned: deleted with the manager.
    COnline* m_online = nullptr;
    /// The lobby client; null while not connected. Owned like `m_online`.
    CLobbySkin* m_lobby = nullptr;
    /// The social-service client; null until the configuration is at hand, then kept. Owned.
    CQVLive* m_live = nullptr;
    /// The configuration request; null once the configuration is at hand. Owned.
    CServerConfig* m_serverConfig = nullptr;
    /// Set once the configuration is at hand and `m_live` exists; never reset.
    bool m_available = false;
    /// Whether the password is stored in "profile.sav".
    bool m_rememberPassword = false;
    char m_userName[kCredentialSize] = {};
    char m_password[kCredentialSize] = {};
};
