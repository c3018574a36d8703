#pragma once

#include "engine/core/vector3d.h"
#include "game/mp/MpPlayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDamage;
class CGameObject;
class CLobbyParameterAndQuery;
class GamePacket;
class UDPPacket;
class Comms;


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
    /// A team deathmatch.
    bool IsTeamGame() const { return m_gameType == 2; }
    /// The match start time has been set.
    bool MP_MatchStarted() const { return m_matchStartTime > 0; }
    /// Whether team mates can hurt each other in a team match.
    bool m_friendlyFire = false;

    /// Tells the others which skill the local player has active.
    virtual void MP_UpdatePlayerActiveSkill() {}
    /// The match's aim-assist choice: −1 any, 0 off, 1 on.
    int m_aimAssist = -1;


    // The match's per-frame traffic, as the gameplay state drives it in this order. Until the match
    // messages are in place no message is built or sent, no end is found and visibility and
    // connectivity stay as they are.
    /// Counts the match's start countdown down by `stepMs` milliseconds.
    virtual void MP_Update321GoTimer(int /*stepMs*/) {}
    /// Moves the match's music on by `stepMs` milliseconds.
    virtual void MP_UpdateMusic(int /*stepMs*/) {}
    /// Drains the transport and dispatches every received game message.
    virtual void MP_HandleIncomingMessages();
    /// Starts a new positions datagram (server).
    virtual void MP_InitPositionsMessage();
    /// Synchronises the clocks of joining clients and admits them (server).
    virtual void MP_ServerSyncPlayers();
    /// Sends the frame's command datagram reliably: a server to every synced device, a client to
    /// the server. Nothing when it holds no message.
    virtual void MP_SendCommandsMessage();
    /// Starts a new, empty command datagram.
    virtual void MP_InitCommandsMessage();
    /// Regenerates the players' health over the frame.
    virtual void MP_UpdateHealthRegeneration() {}
    /// True when the match is over (server).
    virtual bool MP_CheckEndGame() { return false; }
    /// Sends every player's position (server).
    virtual void MP_ServerSendPositionsMessage();
    /// Sends the local player's position to the server (client).
    virtual void MP_ClientSendPositionsMessage();
    /// Shows or hides the other players by what the local player can see.
    virtual void MP_UpdatePlayerVisibility() {}
    /// Judges the other players' connectivity and acts on it (every 72nd gameplay frame).
    virtual void UpdateConnectivity();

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

    // Messages
    // Builders append their message to the frame's command datagram (sent reliably at the end of
    // the frame); the Send functions send a datagram of their own. Without a transport nothing is
    // built. A message that does not fit what is left of the datagram is not appended (logged).
    using vector3df = vitrel::core::vector3d<float>;
    static constexpr int COMMAND_BUFFER_SIZE = 2048;
    void MP_ServerSendPlayerQuit(int player);
    void MP_ServerAddDamageMessage(CGameObject* victim, const CDamage& damage);
    void MP_ServerAddBulletEffectMessage(int effectId, const vector3df& position);
    void MP_ServerAddDeadMessage(CGameObject* victim, CGameObject* killer, int weapon, int experience, int flags);
    /// Server: respawn time := match time, the object enabled, its avatar respawned, then the message.
    virtual void MP_ServerAddRespawnMessage(CGameObject* player, int spawnPoint);
    void MP_ServerAddChangeTeam(int player, int team);
    void MP_ServerAddDestroyArmorMessage(int player);
    void MP_ServerAddEndGameMessage();
    /// Nothing when the shooter has no participant or no drawn position yet.
    void MP_AddLaunchBulletMessage(const vector3df& start, const vector3df& end, bool explosive, int collisionType,
                                   CGameObject* shooter);
    /// The direction is the dive's drag (`dragX`, `dragY`).
    void MP_AddStartJumpMessage(float dragX, float dragY, int player);
    void MP_AddReloadWeaponMessage(int player);
    void MP_AddChangeWeaponMessage(int player);
    void MP_AddSwapWeaponMessage(int player, int weaponId);
    /// Server: the object must exist with a pickable component (else 0, nothing appended); the
    /// local player takes it as a weapon, another player's pickup removes it. 1 when appended.
    int MP_AddPickUpItemMessage(int player, int objectId);
    /// Server: creates and registers the object first (the replicated id comes from that); with no
    /// element of the template available nothing is appended. Client: the request is appended.
    virtual void MP_AddCreateObjectMessage(int templateId, int replicatedId, int zoneIndex, const vector3df& position);
    void MP_AddStartMatchMessage(int flag);
    void MP_AddEnablePlayer(int player);
    void MP_SendReqClock(int index, int device);
    void MP_SendClock(int index, int clock);
    void MP_ServerSendPings(int device);
    void MP_ServerSendGameInfo(int device);
    void MP_ServerSendPlayerInfo(int device, bool keepTeam);
    void MP_ServerSendGameState(int device);
    void MP_SendPlayerState(int player);
    void MP_ServerSendStartGame(int device);
    void MP_ServerSendNewPlayerMessage(int player);
    /// The voice set is not sent.
    virtual void MP_ClientSendHelpTauntMessage(int player, int voiceSet, int phrase);
    virtual void MP_ClientAddRequestRespawnMessage();
    void MP_AddActivatePerkMessage(int player, int skill);
    void MP_AddActivateArmorMessage(int player, int kind);
    /// Every replicated object of the level as MP_MESSAGE_CREATE_OBJECT, reliably, in as many
    /// datagrams as they need.
    void MP_ServerSyncReplicatedObjects(int device);
    /// The participant of player index `player`, or null outside the list.
    MpPlayer* MP_GetPlayer(int player) const;
    /// The slot of player index `player`, or null (no logging).
    PlayerDetails* MP_FindPlayerDetails(int player);
    /// The player index bound to a device, or 255.
    int MP_GetPlayerIndexForDevice(int device) const;

    // Clock sync
    static constexpr int CLOCK_SAMPLES = 50;
    static constexpr int CLOCK_SYNC_END = 70;
    static constexpr int MAX_RENDER_DELAY = 310;
    static constexpr int RESPAWN_SNAP_DISTANCE = 400;
    static constexpr int EXTRAPOLATION_LIMIT_MS = 59;
    static constexpr int POSITION_HISTORY_MAX = 64;
    static constexpr int BACKGROUND_DISCONNECT_MS = 8000;
    static constexpr int KICK_AFTER_MS = 8000;
    /// Match time in ms: the shell's clock less the match clock zero.
    int MP_GetMatchTime() const;
    /// Render delay of the device's player := min(310, (roundTrip + 100) / 2 + 75).
    void MP_SetRenderDelay(int device, unsigned roundTrip);
    /// Client, every frame of loading once the level is ready; true once the server started it.
    bool MP_ClientSync();
    /// The client's position with the match time + 15000 ms, while graphics reload.
    void MP_ClientFAKESendPositionsMessage();
    void MP_AddToPositionsMessage(int player);
    /// Inserts `sample` in time order (see the .cpp); the result is where it went, -1 when dropped.
    static int insertSorted(std::vector<MpPlayer::PlayerPosition>& history, const MpPlayer::PlayerPosition& sample,
                            int maximum);
    /// Where to draw player `player` this frame.
    vector3df GetNextRenderPosition(int player);
    /// Displacement of player `player` for one frame at render time `renderTime`.
    vector3df MP_GetVelocity(int player, int renderTime) const;
    void ComputeConnectivityState();
    void HandleConnectivityState();
    bool EstimateDisconnectIfInBackground(int ms) const;

    /// Puts the clock sync, admission and connectivity state back to its values between matches.
    void MP_ResetSyncState();
    // (provided by the match manager's own files)
    void MP_ClientStartMatch(int flag);
    bool MP_IsPlayerAssigned(int id) const;
    void MP_RemovePlayer(int device);
    void MP_RemoveGamePlayer(int id);
    void MP_UpdateAloneStatus();

    int m_matchClockZero = 0;
    int m_startDelay = 0;
    /// Client: 0 not started, 1 waiting for the start, 2 started.
    int m_clientSyncState = 0;
    int m_syncCounter[30] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int m_lastClockRequest[30] = {};
    int m_clockSamples[30 * CLOCK_SAMPLES] = {};
    int m_clockOffsets[30 * CLOCK_SAMPLES] = {};
    bool m_clientReady[30] = {};
    bool m_deviceSynced[30] = {};
    bool m_lowConnectivity = false;
    bool m_badConnectivity = false;
    int m_badConnectivityCountdown = -1;
    int m_badConnectivityTimer = 0;
    bool m_kickedByServer = false;
    int m_lastFakePositionsTime = 0;

private:
    /// Handles one message; false ends the frame's handling (the message is lost, later ones stay).
    bool MP_HandleMessage(unsigned char* data, int length, int device);
    bool MP_AcceptsFromDevice(int type, int device, int player) const;
    /// Appends one message of `type` to the command datagram when it fits; the packet is
    /// positioned after the type byte. Null (logged) when it does not fit or there is no match.
    UDPPacket* BeginCommand(int type, const char* builder);
    int SendOwnDatagram(UDPPacket& packet, int device, bool reliable, const char* builder);
    void HandleDead(GamePacket& packet, int device);
    void HandleDamage(GamePacket& packet);
    void HandleGameState(GamePacket& packet);
    void HandlePosition(GamePacket& packet, int device);
    void HandleClock(GamePacket& packet, int device);
    void HandleCreateObject(GamePacket& packet);
    unsigned char m_commandsBuffer[COMMAND_BUFFER_SIZE] = {};
    UDPPacket* m_commands = nullptr;
    unsigned char m_positionsBuffer[COMMAND_BUFFER_SIZE] = {};
    UDPPacket* m_positions = nullptr;

    Comms* m_comms = nullptr;
};

static_assert(sizeof(MpManager::PlayerDetails) == 26, "player slots are exchanged as 26-byte records");
