#pragma once

#include "engine/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGameObject;
class CLobbyParameterAndQuery;
class Comms;
class MpPlayer;

/// The process-wide controller of a multiplayer match, reached through `MpManager::Singleton`.
/// This form holds the game details and the player list that the economy and the achievements read,
/// and the level table of experience. Main thread only.
class MpManager
{
public:
    /// Number of experience thresholds; levels run from 1 to `PLAYER_LEVELS_NUM` + 1.
    static constexpr int PLAYER_LEVELS_NUM = 71;
    /// Experience at which level L is reached, at entry L - 2 (level 2 at 80 points).
    static const int PLAYER_LEVEL_REQUIREMENT[PLAYER_LEVELS_NUM];

    static MpManager* Singleton;

    MpManager();
    virtual ~MpManager();
    MpManager(const MpManager&) = delete;
    MpManager& operator=(const MpManager&) = delete;

    /// 1 plus the number of thresholds not above `experience`: 1 to 72.
    static int MP_GetPlayerLevel(int experience);

    /// Milliseconds between two position messages of a match.
    static constexpr int POSITION_SYNC_INTERVAL = 66;

    /// Answers whether the current level is the main menu's background level; installed by the
    /// shell (the level sits above this library). Unset: no level, so never.
    static bool (*s_isMenuBackgroundLevel)();

    /// True while a transport exists and the current level, if any, is not the menu background.
    bool IsMultiplayerGame() const;
    /// True while a transport exists and this device hosts the match.
    bool IsServer() const;
    /// True for a local connection (Wi-Fi or Bluetooth) of the transport; false without one.
    bool IsLocal() const;
    /// The match's transport, or null between matches. Owned.
    Comms* GetComms() const { return m_comms; }
    /// Takes ownership of `comms` as the match's transport, deleting any earlier one.
    void SetComms(Comms* comms);
    /// Ends the match's communication: the transport is destroyed. Nothing without one.
    void MP_EndCommunication();
    /// Puts the game details, the end-of-match state, the match clock and the player slots back
    /// to their values between matches; the transport kind and the friends-only choice are kept.
    void MP_ResetGameDetails();
    bool IsOnline() const { return m_transportKind == 1; }
    bool IsWiFi() const { return m_transportKind == 2; }
    bool IsBluetooth() const { return m_transportKind == 3; }

    /// The local player's record, or null when the list has none at the local index.
    MpPlayer* GetLocalMpPlayer() const;
    /// The participant whose game object is `object`; null for none (and for a null object).
    MpPlayer* GetMpPlayer(const CGameObject* object) const;
    /// The nickname in the player slot of player index `playerId`, or null (logged) when no slot
    /// holds that index. The text is the slot's 20 bytes: a 20-byte nickname has no terminator.
    const char* MP_GetPlayerNameForIndex(int playerId) const;
    /// Where to draw participant `index` now: its received positions at its render time, its last
    /// known position while it has none; the origin for an index without a participant.
    vitrel::core::vector3d<float> GetNextRenderPosition(int index) const;
    /// A team deathmatch.
    bool IsTeamGame() const { return m_gameType == 2; }
    /// The match start time has been set.
    bool MP_MatchStarted() const { return m_matchStartTime > 0; }
    /// Whether team mates can hurt each other in a team match.
    bool m_friendlyFire = false;
    /// Queues the message that player `index` reloads; nothing outside a match.
    void MP_AddReloadWeaponMessage(int index);

    // What the local player's death and respawn send. With no match running nothing is queued.
    /// Announces an object made at `position` in zone `zoneIndex` (the pickup a dead player drops).
    virtual void MP_AddCreateObjectMessage(int /*templateId*/, int /*replicatedId*/, int /*zoneIndex*/,
                                           const vitrel::core::vector3d<float>& /*position*/)
    {
    }
    /// The server tells everybody that `player` respawns at spawn point `spawnPointId`.
    virtual void MP_ServerAddRespawnMessage(CGameObject* /*player*/, int /*spawnPointId*/) {}
    /// A client asks the server to respawn its dead player.
    virtual void MP_ClientAddRequestRespawnMessage() {}
    /// A client's player calls for help with phrase `phrase` of voice group `voiceGroup`.
    virtual void MP_ClientSendHelpTauntMessage(int /*playerIndex*/, int /*voiceGroup*/, int /*phrase*/) {}
    /// Tells the others which skill the local player has active.
    virtual void MP_UpdatePlayerActiveSkill() {}
    /// The match's aim-assist choice: −1 any, 0 off, 1 on.
    int m_aimAssist = -1;

    /// Tell the peers that player `index` starts changing weapons, and that it now holds weapon
    /// `weaponId`. Nothing is sent without a match.
    void MP_AddChangeWeaponMessage(int /*index*/) {}
    void MP_AddSwapWeaponMessage(int /*index*/, int /*weaponId*/) {}
    /// Tell the peers that `shooter` launched a bullet from `start` to `end` ending on surface
    /// `collisionType`. Nothing is sent without a match.
    void MP_AddLaunchBulletMessage(const vitrel::core::vector3d<float>& /*start*/,
                                   const vitrel::core::vector3d<float>& /*end*/, bool /*explosive*/,
                                   int /*collisionType*/, CGameObject* /*shooter*/)
    {
    }
    /// Ask the server that player `index` takes the pickup object `objectId`. Nothing is sent
    /// without a match.
    void MP_AddPickUpItemMessage(int /*index*/, int /*objectId*/) {}
    /// Tells the peers that player `index` dives along the slow-motion drag (`dragX`, `dragY`).
    /// Nothing is sent without a match.
    void MP_AddStartJumpMessage(float /*dragX*/, float /*dragY*/, int /*index*/) {}

    // The match's per-frame traffic, as the gameplay state drives it in this order. Until the match
    // messages are in place no message is built or sent, no end is found and visibility and
    // connectivity stay as they are.
    /// Counts the match's start countdown down by `stepMs` milliseconds.
    virtual void MP_Update321GoTimer(int /*stepMs*/) {}
    /// Moves the match's music on by `stepMs` milliseconds.
    virtual void MP_UpdateMusic(int /*stepMs*/) {}
    /// Drains the transport and dispatches every received game message.
    virtual void MP_HandleIncomingMessages() {}
    /// Starts a new positions message (server).
    virtual void MP_InitPositionsMessage() {}
    /// Brings the clients in step with the server's players (server).
    virtual void MP_ServerSyncPlayers() {}
    /// Sends the commands message of the frame.
    virtual void MP_SendCommandsMessage() {}
    /// Starts a new commands message.
    virtual void MP_InitCommandsMessage() {}
    /// Regenerates the players' health over the frame.
    virtual void MP_UpdateHealthRegeneration() {}
    /// True when the match is over (server).
    virtual bool MP_CheckEndGame() { return false; }
    /// Sends every player's position (server).
    virtual void MP_ServerSendPositionsMessage() {}
    /// Sends the local player's position to the server (client).
    virtual void MP_ClientSendPositionsMessage() {}
    /// Shows or hides the other players by what the local player can see.
    virtual void MP_UpdatePlayerVisibility() {}
    /// Checks that the peers are still connected.
    virtual void UpdateConnectivity() {}

    /// 1 online, 2 local Wi-Fi, 3 Bluetooth; 0 at construction.
    int m_transportKind = 0;
    /// Maximum players of the match, 2..12; -1 none.
    int m_maxPlayers = -1;
    /// An online game among friends only: no kill rewards.
    bool m_friendsOnly = false;
    /// The game detail that the online room text carries between maximum players and friends-only;
    /// kept and passed on unread.
    int m_gameDetail9 = 0;

    // The online room's game text: "%d|%d|%d|%d|%d|%d|%d|%d" with game type, map, time limit,
    // score limit, aim assist, maximum players, detail 9 and friends-only.
    static constexpr int ROOM_TEXT_FIELDS = 8;
    /// Reads a room's game text: exactly eight decimal integers, each within the int range,
    /// separated by "|" and nothing after the last; the map (second field) 0..3. False, with a log
    /// line, for anything else (the text comes from the lobby server, so from other players).
    static bool MP_ParseRoomText(const char* text, int (&fields)[ROOM_TEXT_FIELDS]);
    /// Sets up the next match in the same online room from the room's current game text: the text
    /// goes into the game details, a new map different from the one just played is drawn with
    /// `random(4)`, `query` becomes a new lobby query with parameters 0..5 (game type, map, time
    /// limit, score limit, aim assist, maximum players as decimal text) and `newRoomText` the game
    /// text rebuilt from the game details. A text `MP_ParseRoomText` refuses sets up no new room:
    /// false, and the game details, `query` and `newRoomText` are left as they were.
    bool MP_PrepareNextRoomMatch(const char* roomText, std::string& newRoomText,
                                 std::unique_ptr<CLobbyParameterAndQuery>& query);
    /// Raised when the match is over (on the server from the end check, on a client by the
    /// server's message); the gameplay state then shows the end of the match and clears it.
    bool m_bEndOfGame = false;
    /// Engine time (ms) of the last position message sent.
    int m_lastPositionSyncTime = 0;
    /// Why the last match was abandoned, 0 none: -2 for a lost link or a missing start signal,
    /// else the lobby's status code (40, 41, 50, 16464). The main menu shows a notice and clears it.
    int m_disconnectReason = 0;
    /// The main menu is to reopen the online login.
    bool m_bReopenOnlineLogin = false;
    /// The player was logged in online when the match ended.
    bool m_bWasLoggedInOnline = false;
    /// The player hosted the online room of the match.
    bool m_bHostedRoom = false;
    /// This device's player index 0..11; -1 outside a match.
    int m_localPlayerIndex = -1;
    /// The match's map 0..3; -1 none.
    int m_map = -1;
    /// 1 deathmatch, 2 team deathmatch; 0 none.
    int m_gameType = 0;
    /// The participants by player index (not owned: the level creates and deletes them).
    std::vector<MpPlayer*> m_players;
    /// The main menu takes the player back to the online room after a match (raised by the
    /// end-of-match state, cleared by the connection-lost state).
    bool m_stillInRoom = false;

    // The match details and player records the scoreboard reads.

    /// One player slot as the peers exchange it (26 bytes).
    struct PlayerDetails
    {
        /// 0 empty, 1 reserved for a player index.
        std::int8_t state;
        /// NUL-padded; a nickname of 20 bytes has no terminator.
        char nickname[20];
        /// The player's device slot, -1 when nobody plays it.
        std::int8_t device;
        /// Last round trip in ms (255 none).
        std::uint8_t ping;
        /// Player index 0..11 into `m_players`.
        std::int8_t playerId;
        /// 0 (no teams), 1 or 2.
        std::int8_t team;
        std::int8_t reserved;
    };
    static constexpr int PLAYER_DETAILS_SLOTS = 12;
    PlayerDetails m_playerDetails[PLAYER_DETAILS_SLOTS] = {};
    /// The match's time limit in minutes; 0 or less: none.
    int m_timeLimit = 0;
    /// The match's score limit (kills).
    int m_scoreLimit = 0;
    /// Scores of team 1 and team 2.
    int m_teamScore[2] = {};
    /// Match times are read as now - clock offset, in ms.
    int m_clockOffset = 0;
    /// When the match started on that clock (ms); 0 or less until it has started.
    int m_matchStartTime = 0;

    // The match's end: statistics, music and the multiplayer level.

    /// True when `before` + `gain` experience points reach a higher level than `before`.
    static bool MP_CheckLevelUp(int before, int gain);
    /// Records the match's result once it is over: whether the local player won (only for a match
    /// that ended normally, `m_bMatchEndedNormally`), then the achievements and the multiplayer
    /// profile through the shop services. Sets `m_bStatisticsRecorded`. Nothing is recorded
    /// without a local player.
    void MP_UpdatePlayerStatistics();
    /// Whether the local player won the match just ended: in a team game its team scored strictly
    /// more than the other, otherwise nobody has more kills than the local player.
    bool MP_IsLocalPlayerWinner() const;
    /// Set by `MP_UpdatePlayerStatistics`; cleared when a new match is set up.
    bool m_bStatisticsRecorded = false;
    /// Set when the match came to its end by its limits (the end-of-match message), not by a
    /// player leaving; cleared when a new match is set up.
    bool m_bMatchEndedNormally = false;

    /// Music cycle of the match.
    enum EMusicState
    {
        MUSIC_NOT_STARTED = 0,
        MUSIC_PLAYING = 1,
        MUSIC_OUTRO = 2,
        MUSIC_RESUMED = 3,
        MUSIC_STOPPED = 4
    };
    /// Puts the match music back into its cycle (state resumed) without a new intro.
    void MP_ResumeMusic() { m_musicState = MUSIC_RESUMED; }
    int m_musicState = MUSIC_NOT_STARTED;

    /// Sets a new match's transport up: any earlier transport is destroyed and a new one made,
    /// named after the online user (online) or the multiplayer profile's nickname; the statistics
    /// and end flags of the last match are cleared. From here `IsMultiplayerGame` is true (outside
    /// the menu's background level) until `MP_EndCommunication`.
    void MP_BeginCommunication();

private:
    Comms* m_comms = nullptr;
};

static_assert(sizeof(MpManager::PlayerDetails) == 26, "player slots are exchanged as 26-byte records");
