#pragma once

class CLobbySkin;
class COnline;
class CQVLive;
class CServerConfig;
class ZentraLeaderBoard;

/// The game's single entry point into the online services. Fetches the service configuration at
/// start-up; once it is at hand creates the social-service client and reports the services as
/// available for the rest of the run. Holds the objects that exist while the player is signed in
/// (created and deleted by the online screens) and the player's online credentials. The profile
/// file "profile.sav" in the save folder keeps the user name only: a remembered password stays in
/// memory for the run. Main thread only; one instance, updated once per frame.
class ZentraManager
{
public:
    /// The one instance, set by the constructor; null before it exists.
    static ZentraManager* Singleton;
    /// Size of the credential buffers: at most 63 bytes and the terminator.
    static const int kCredentialSize = 64;
    /// Most bytes of "profile.sav" read; a valid profile is far shorter.
    static const int kMaxProfileBytes = 4096;

    /// Starts the socket layer and the configuration request at once.
    ZentraManager();
    /// Saves the profile (when it was read or written in this run), deletes every online object,
    /// then releases the socket layer.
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
    /// Writes "profile.sav" (a new file renamed over the old one): the user name and a line feed.
    /// False (logged) when it cannot be written; the old profile then stays.
    bool SaveProfile();
    /// Whether "profile.sav" is in the save folder.
    static bool ProfileExists();
    /// Reads "profile.sav": the user name is the text before the first line feed (at most 63
    /// bytes). A password after it (a profile of an older version) is used as a remembered one
    /// and the file is rewritten without it. Otherwise a remembered password stays while the user
    /// name is unchanged and is dropped when it changes. False when the file is missing (the name
    /// and password are then empty, the remember flag unchanged); true otherwise, also when empty.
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
    /// Whether the password is kept in memory for the run.
    bool m_rememberPassword = false;
    char m_userName[kCredentialSize] = {};
    char m_password[kCredentialSize] = {};

private:
    /// Set once the profile has been read or written in this run: until then the name in memory
    /// does not stand for the file, and saving it would erase the stored name.
    bool m_profileInMemory = false;
};
