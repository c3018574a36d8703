#pragma once

#include "engine/core/vector3d.h"
#include "game/mp/ICommsOwner.h"
#include "game/mp/MpPlayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDamage;
class CGameObject;
class CLobbyParameterAndQuery;
class Comms;
class GamePacket;
class UDPPacket;

/// The process-wide controller of a multiplayer match, reached through `MpManager::Singleton`.
/// It holds the game details and the 12 player slots, owns the transport for the time of a match's
/// communication, collects the frame's actions into one command datagram, handles the match
/// messages, synchronises clocks, replicates positions, runs the waiting state and the countdown,
/// decides on the server when the match ends, keeps the match music going, regenerates health and
/// folds the match into the player's statistics. Main thread only.
///
/// The per-frame operations and a few builders are virtual only so that tests can record the
/// order in which the game calls them; the game itself never derives from this class.
class MpManager : public ICommsOwner
{
public:
    using vector3df = vitrel::core::vector3d<float>;

    /// Number of experience thresholds; levels run from 1 to `PLAYER_LEVELS_NUM` + 1.
    static constexpr int PLAYER_LEVELS_NUM = 71;
    /// Experience at which level L is reached, at entry L - 2 (level 2 at 80 points).
    static const int PLAYER_LEVEL_REQUIREMENT[PLAYER_LEVELS_NUM];
    /// Highest level.
    static constexpr int PLAYER_MAX_LEVEL = PLAYER_LEVELS_NUM + 1;
    /// Experience still needed at the top level (the online bar's span there).
    static constexpr int TOP_LEVEL_XP_SPAN = 97200;
    /// Upper bound of the top level's experience span (the online bar's end there).
    static constexpr int TOP_LEVEL_CAP = 817200;

    /// Music labels by map (rows 0..3): entry 0 the intro, 1..8 the ambient tracks, 9 the outro.
    static constexpr int MUSIC_MAPS = 4;
    static constexpr int MUSIC_ENTRIES = 10;
    static const char* const MP_MUSIC[MUSIC_MAPS][MUSIC_ENTRIES];

    /// Device slots of the transport, and clock samples taken per device when it joins.
    static constexpr int MAX_DEVICES = 30;
    static constexpr int CLOCK_SAMPLES = 50;
    /// Size of the command and positions datagram buffers.
    static constexpr int DATAGRAM_BUFFER_SIZE = 2048;
    /// Milliseconds between two position messages of a match.
    static constexpr int POSITION_SYNC_INTERVAL = 66;
    /// Countdown of a match that starts (ms), and the stage it starts at.
    static constexpr int START_COUNTDOWN_MS = 6000;
    static constexpr int START_COUNTDOWN_STAGE = 5;
    /// Health regenerates this long after the last damage (ms).
    static constexpr int REGENERATION_DELAY_MS = 6000;

    static MpManager* Singleton;

    MpManager();
    ~MpManager() override;
    MpManager(const MpManager&) = delete;
    MpManager& operator=(const MpManager&) = delete;

    /// Answers whether the current level is the main menu's background level; installed by the
    /// shell (the level sits above this library). Unset: no level, so never.
    static bool (*s_isMenuBackgroundLevel)();

    // ---------------------------------------------------------------------------------------------
    // Queries

    /// True while a transport exists and the current level, if any, is not the menu background.
    bool IsMultiplayerGame() const;
    /// Whether the match manager exists and `IsMultiplayerGame` answers true: the game's one test
    /// for being in a multiplayer game.
    static bool InMultiplayerGame();
    /// True while a transport exists and this device hosts the match.
    bool IsServer() const;
    /// True for a local connection (Wi-Fi or Bluetooth) of the transport; false without one.
    bool IsLocal() const;
    /// The match's transport, or null between matches. Owned.
    Comms* GetComms() const { return m_comms; }
    /// Takes ownership of `comms` as the match's transport, deleting any earlier one.
    void SetComms(Comms* comms);
    /// A team deathmatch.
    bool IsTeamGame() const { return m_gameType == 2; }
    bool IsOnline() const { return m_transportKind == 1; }
    bool IsWiFi() const { return m_transportKind == 2; }
    bool IsBluetooth() const { return m_transportKind == 3; }

    /// The local player's record, or null when the list has none at the local index.
    MpPlayer* GetLocalMpPlayer() const;
    /// The participant whose game object is `object`; null for none (and for a null object).
    MpPlayer* GetMpPlayer(const CGameObject* object) const;
    /// The participant of player index `id`, or null outside the list.
    MpPlayer* GetMpPlayerByIndex(int id) const;
    /// True when the slot of player index `id` has a device.
    bool MP_IsPlayerAssigned(int id) const;
    /// Assigned players per team; both 0 outside team games.
    void MP_GetNumberOfPlayersPerTeam(int& team1, int& team2) const;

    /// 1 plus the number of thresholds not above `experience`: 1 to 72.
    static int MP_GetPlayerLevel(int experience);
    /// True when `before` + `gain` experience points reach a higher level than `before`.
    static bool MP_CheckLevelUp(int before, int gain);
    /// Points still needed from `experience` to the next level: below level 1 80 − experience,
    /// levels 1..71 the next threshold − experience, from level 72 on `TOP_LEVEL_XP_SPAN`.
    static int GetXpNeededToLevelUp(int level, int experience);
    /// The experience span of the level of `experience`: level 1 0..80, level L (2..71) the
    /// thresholds L−2 and L−1; the top level 655200..`TOP_LEVEL_CAP`.
    static void MP_GetLevelCap(int experience, int& low, int& high);

    /// Not alone and the countdown below 1000 ms.
    bool MP_MatchStarted() const { return !m_bAlone && m_countdown < 1000; }
    /// Distances from `point` to the nearest friend and the nearest enemy of `team` among the
    /// assigned, active, living players; both stay larger than any distance when there is none.
    void MP_GetClosestEnemyAndFriendDistTo(int team, const vector3df& point, float& friendDistance,
                                           float& enemyDistance) const;

    // Player slot lookups. A miss logs and yields slot 0, null or 255.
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
        /// Always 255 (-1 as a signed byte).
        std::int8_t reserved;
    };
    static constexpr int PLAYER_DETAILS_SLOTS = 12;
    PlayerDetails* MP_GetPlayerDetailsForPlayerId(int playerId);
    /// The nickname in the player slot of player index `playerId`, or null (logged) when no slot
    /// holds that index. The text is the slot's 20 bytes: a 20-byte nickname has no terminator.
    const char* MP_GetPlayerNameForIndex(int playerId) const;
    const char* MP_GetPlayerNameForDevice(int device) const;
    /// The player index bound to a device slot, or 255 (logged) when the device has no player.
    int MP_GetPlayerIndexForDevice(int device);

    // ---------------------------------------------------------------------------------------------
    // What the transport asks of its owner
    int MP_GetMaxPlayers() override { return m_maxPlayers; }
    bool MP_DeviceHasPlayer(int device) override;
    void MP_ModifyPlayerDetailsWithDevice(const char* name, int device) override;
    void MP_ServerSendGameInfo(int device) override;
    void MP_ServerSendPlayerInfo(int device, bool keepTeam) override;
    void MP_RemovePlayer(int device) override;
    void MP_ServerSendPings(int device) override;

    // ---------------------------------------------------------------------------------------------
    // Match set-up and teardown

    /// Starts the transport as server or client (`local`: a local network, else online), after
    /// `MP_BeginCommunication`, then writes the game details into the transport. A client online
    /// first hands the lobby's game server address to the transport. False when the transport
    /// refused to start.
    bool MP_StartServer(bool local);
    bool MP_StartClient(bool local);
    bool MP_StartServerBT();
    bool MP_StartClientBT();
    /// Sets a new match's transport up: any earlier transport is destroyed and a new one made,
    /// named after the online user (online) or the multiplayer profile's nickname; the statistics
    /// and end flags of the last match are cleared. From here `IsMultiplayerGame` is true (outside
    /// the menu's background level) until `MP_EndCommunication`.
    void MP_BeginCommunication();
    /// Writes map, connected devices + 1, maximum players and game type into the transport's
    /// server information. Nothing without a transport.
    void MP_CreateGameDetails();
    /// Puts the game details, the match state, the match clock and the player slots back to
    /// their values between matches; the transport kind and the friends-only choice are kept.
    void MP_ResetGameDetails();
    /// Fills the first empty slot; logged and nothing when all 12 are used.
    void MP_AddPlayerDetails(const char* name, int device, int playerId, int team, int reserved);
    /// Team of player index `index` in a team game when the level reserves the slots.
    static int MP_GetInitialTeam(int index);
    /// Server: the team a player joins now (0 outside team games); `id` > 0 is not counted in its
    /// current team.
    int MP_GetPlayerDefaultTeam(int id) const;
    /// Drops the command datagram and tells every known device that this one quits (when the
    /// wireless LAN is on).
    void MP_QuitMultiplayerGame();
    /// Quits, then destroys the transport. Nothing without one.
    void MP_EndCommunication();
    /// Frees the slot of player index `id` and resets its participant (ignored outside the list).
    void MP_RemoveGamePlayer(int id);
    /// Server: moves player `id` to the other team (it dies on the spot); refused while dead,
    /// outside team games and unless its team has 2 or more and the other at most 5 players.
    bool MP_ChangePlayerTeam(int id);

    // ---------------------------------------------------------------------------------------------
    // The match's per-frame traffic, as the gameplay state drives it in this order.

    /// Counts the match's start countdown down by `stepMs` milliseconds.
    virtual void MP_Update321GoTimer(int stepMs);
    /// Moves the match's music on by `stepMs` milliseconds.
    virtual void MP_UpdateMusic(int stepMs);
    /// Drains the transport and dispatches every received game message.
    virtual void MP_HandleIncomingMessages();
    /// Starts a new positions message (server).
    virtual void MP_InitPositionsMessage();
    /// Brings joining clients in step with the server's clock (server).
    virtual void MP_ServerSyncPlayers();
    /// Sends the commands message of the frame.
    virtual void MP_SendCommandsMessage();
    /// Starts a new commands message.
    virtual void MP_InitCommandsMessage();
    /// Regenerates the players' health over the frame.
    virtual void MP_UpdateHealthRegeneration();
    /// True when the match is over (server).
    virtual bool MP_CheckEndGame();
    /// Sends every player's position (server).
    virtual void MP_ServerSendPositionsMessage();
    /// Sends the local player's position to the server (client).
    virtual void MP_ClientSendPositionsMessage();
    /// Shows the multiplayer target markers while the local player lives.
    virtual void MP_UpdatePlayerVisibility();
    /// Judges the peers' connectivity (every 72nd gameplay frame).
    virtual void UpdateConnectivity();

    // ---------------------------------------------------------------------------------------------
    // Waiting, countdown, music, health, skills

    /// Server: re-counts the players and starts or stops the countdown and the waiting state.
    void MP_UpdateAloneStatus();
    /// The match-start voice of the local player's side.
    void PlayStartMatchSound();
    /// 1 the intro, 2 the outro of the map.
    void MP_PlayMusic(int which);
    /// Stops the current track (800 ms fade); the music state becomes stopped.
    void MP_StopMusic();
    /// Puts the match music back into its cycle (state resumed) without a new intro.
    void MP_ResumeMusic() { m_musicState = MUSIC_RESUMED; }
    /// The label of the map's outro; null without a map.
    const char* MP_GetOutroMusic() const;
    /// Applies the multiplayer profile's active skill to the local player and tells the peers.
    virtual void MP_UpdatePlayerActiveSkill();

    // ---------------------------------------------------------------------------------------------
    // End of match, statistics, online progress

    /// Records the match's result once it is over: whether the local player won (only for a match
    /// that ended normally), the achievements and the multiplayer profile (online through the
    /// leaderboard's totals). Sets `m_bStatisticsRecorded`.
    void MP_UpdatePlayerStatistics();
    /// Whether the local player won the match just ended: in a team game its team scored strictly
    /// more than the other, otherwise nobody has more kills than the local player.
    bool MP_IsLocalPlayerWinner() const;
    /// Merges the leaderboard's progress with the saved progress and the profile and uploads what
    /// changed locally; true when anything was uploaded.
    bool SyncProgress();
    /// The online part of the statistics: the achievements, the saved progress merged with the
    /// leaderboard's and uploaded with this match's score, and the profile's totals. False (nothing
    /// done) while not signed in or without saved progress.
    bool MP_RecordOnlineMatch(bool won, const MpPlayer& local);

    // ---------------------------------------------------------------------------------------------
    // Online rooms

    // The online room's game text: "%d|%d|%d|%d|%d|%d|%d|%d" with game type, map, time limit,
    // score limit, aim assist, maximum players, friendly fire and friends-only.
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

    // ---------------------------------------------------------------------------------------------
    // Messages: builders, sends and the handler (see the message table). The MP_Add... and
    // MP_ServerAdd... builders append to the frame's command datagram; nothing is built without a
    // match.
    void MP_ServerSendPlayerQuit(int player);
    void MP_ServerAddDamageMessage(CGameObject* victim, const CDamage& damage);
    void MP_ServerAddBulletEffectMessage(int effectId, const vector3df& position);
    void MP_ServerAddDeadMessage(CGameObject* victim, CGameObject* killer, int weapon, int experience,
                                 int flags);
    /// The server tells everybody that `player` respawns at spawn point `spawnPointId`.
    virtual void MP_ServerAddRespawnMessage(CGameObject* player, int spawnPointId);
    void MP_ServerAddChangeTeam(int player, int team);
    void MP_ServerAddDestroyArmorMessage(int player);
    void MP_ServerAddEndGameMessage();
    /// `shooter` launched a bullet from `start` to `end` ending on surface `collisionType`.
    void MP_AddLaunchBulletMessage(const vector3df& start, const vector3df& end, bool explosive,
                                   int collisionType, CGameObject* shooter);
    /// Player `index` dives along the slow-motion drag (`dragX`, `dragY`).
    void MP_AddStartJumpMessage(float dragX, float dragY, int index);
    void MP_AddReloadWeaponMessage(int index);
    void MP_AddChangeWeaponMessage(int index);
    void MP_AddSwapWeaponMessage(int index, int weaponId);
    /// Player `index` takes pickup object `objectId`; 0 when the object is gone (nothing sent).
    int MP_AddPickUpItemMessage(int index, int objectId);
    /// Announces an object made at `position` in zone `zoneIndex` (the pickup a dead player drops).
    virtual void MP_AddCreateObjectMessage(int templateId, int replicatedId, int zoneIndex,
                                           const vector3df& position);
    /// 1 the countdown starts, 0 waiting for players.
    void MP_AddStartMatchMessage(int flag);
    void MP_AddEnablePlayer(int player);
    void MP_SendReqClock(int index, int device);
    void MP_SendClock(int index, int clock);
    void MP_ServerSendGameState(int device);
    void MP_SendPlayerState(int player);
    void MP_ServerSendStartGame(int device);
    void MP_ServerSendNewPlayerMessage(int player);
    /// A client's player calls for help with phrase `phrase` of voice group `voiceGroup`.
    virtual void MP_ClientSendHelpTauntMessage(int playerIndex, int voiceGroup, int phrase);
    /// A client asks the server to respawn its dead player.
    virtual void MP_ClientAddRequestRespawnMessage();
    void MP_AddActivatePerkMessage(int player, int skill);
    void MP_AddActivateArmorMessage(int player, int kind);
    void MP_ServerSyncReplicatedObjects(int device);

    // ---------------------------------------------------------------------------------------------
    // Clock sync, positions, connectivity

    /// Milliseconds on the match clock: `MP_GetTime()` − `m_matchClockZero`.
    int MP_GetMatchTime() const;
    /// Render delay of the device's player: min(310, (round trip + 100) / 2 + 75).
    void MP_SetRenderDelay(int device, unsigned int roundTrip);
    /// Client, every loading frame once the level is ready: true once the server let it in.
    bool MP_ClientSync();
    void MP_ClientFAKESendPositionsMessage();
    void MP_AddToPositionsMessage(int player);
    /// Inserts `sample` in time order, then trims to at most `maximum` − 1 samples; the index it
    /// went to (0 for an append), -1 when it was dropped.
    static int insertSorted(std::vector<MpPlayer::PlayerPosition>& history,
                            const MpPlayer::PlayerPosition& sample, int maximum);
    /// Where to draw participant `index` now.
    vector3df GetNextRenderPosition(int index);
    /// The displacement of participant `index` for one frame at render time `renderTime`.
    vector3df MP_GetVelocity(int index, int renderTime);
    void ComputeConnectivityState();
    void HandleConnectivityState();
    /// True when the application spent more than 8000 ms in the background.
    bool EstimateDisconnectIfInBackground(int ms);

    // ---------------------------------------------------------------------------------------------
    // Game details (reset by MP_ResetGameDetails)

    /// 1 online, 2 local Wi-Fi, 3 Bluetooth; 0 at construction, kept by the reset.
    int m_transportKind = 0;
    /// This device's player index 0..11 (the server is 0); -1 outside a match.
    int m_localPlayerIndex = -1;
    /// The match's map 0..3; -1 none.
    int m_map = -1;
    /// 1 deathmatch, 2 team deathmatch; 0 none.
    int m_gameType = 0;
    /// Minutes; 0 none or match over.
    int m_timeLimit = 0;
    /// Kills (deathmatch) or team kills (team game); 0 none.
    int m_scoreLimit = 0;
    /// Maximum players of the match, 2..12; -1 none.
    int m_maxPlayers = -1;
    /// The match's aim-assist choice: 0 off, 1 on.
    int m_aimAssist = 1;
    /// Whether team mates can hurt each other in a team match; the online room text carries it
    /// between maximum players and friends-only.
    bool m_friendlyFire = false;
    /// An online game among friends only: no kill rewards. Kept by the reset.
    bool m_friendsOnly = false;
    /// Kills scored by team 1 and team 2.
    int m_teamScore[2] = {};
    PlayerDetails m_playerDetails[PLAYER_DETAILS_SLOTS] = {};

    // ---------------------------------------------------------------------------------------------
    // Match state

    /// Fewer than two players are present.
    bool m_bAlone = true;
    /// Start countdown (ms) and its stage 5..0.
    int m_countdown = 0;
    int m_countdownStage = 0;
    /// Match time at which the match really began; 0 until known.
    int m_startDelay = 0;
    /// `MP_GetTime` value from which match time is counted.
    int m_matchClockZero = 0;
    /// Raised when the match is over (on the server from the end check, on a client by the
    /// server's message); the gameplay state then shows the end of the match and clears it.
    bool m_bEndOfGame = false;
    /// Frames since the end condition first held; -1 before.
    int m_endGameCounter = -1;
    /// A local client was dropped by its server.
    bool m_bKickedByServer = false;
    /// Set by `MP_UpdatePlayerStatistics`; cleared when a new match is set up.
    bool m_bStatisticsRecorded = false;
    /// Set when the match came to its end by its limits (the end-of-match message), not by a
    /// player leaving; cleared when a new match is set up.
    bool m_bMatchEndedNormally = false;
    /// Engine time (ms) of the last position message sent.
    int m_lastPositionSyncTime = 0;
    /// Length of the current match frame (ms), as the gameplay state hands it to
    /// `MP_Update321GoTimer` first in every frame; health regenerates over it.
    int m_frameMs = 0;

    /// Music cycle of the match.
    enum EMusicState
    {
        MUSIC_NOT_STARTED = 0,
        MUSIC_PLAYING = 1,
        MUSIC_OUTRO = 2,
        MUSIC_RESUMED = 3,
        MUSIC_STOPPED = 4
    };
    int m_musicState = MUSIC_NOT_STARTED;
    /// Entry of `MP_MUSIC` playing, -1 none; milliseconds until the next ambient track.
    int m_currentTrack = -1;
    int m_musicTimer = 0;

    // Per device slot (server): join sync and admission.
    /// Sync counter: -1 idle, 0..70 while the clock is measured.
    int m_syncCounter[MAX_DEVICES];
    int m_lastClockRequest[MAX_DEVICES] = {};
    int m_clockSamples[MAX_DEVICES * CLOCK_SAMPLES] = {};
    int m_clockOffsets[MAX_DEVICES * CLOCK_SAMPLES] = {};
    bool m_clientReady[MAX_DEVICES] = {};
    /// The device receives command and position datagrams.
    bool m_deviceSynced[MAX_DEVICES] = {};
    /// Client: 0 not started, 1 waiting for the start, 2 started.
    int m_clientSyncState = 0;
    /// Time of the last fake positions message (client, reloading after an interruption).
    int m_lastFakePositionsTime = 0;

    // Client connectivity.
    bool m_lowConnectivity = false;
    bool m_badConnectivity = false;
    /// -1 idle, else 8..0 seconds before the client gives up.
    int m_badConnectivityCountdown = -1;
    int m_badConnectivityTimer = 0;

    /// The frame's command datagram and the server's positions datagram.
    unsigned char m_commandsBuffer[DATAGRAM_BUFFER_SIZE] = {};
    std::unique_ptr<UDPPacket> m_commands;
    unsigned char m_positionsBuffer[DATAGRAM_BUFFER_SIZE] = {};
    std::unique_ptr<UDPPacket> m_positions;

    /// The participants by player index (owned by the level, which creates and deletes them).
    std::vector<MpPlayer*> m_players;

    // ---------------------------------------------------------------------------------------------
    // The shell's view of the match and the online room

    /// Why the last match was abandoned, 0 none: -2 for a lost link or a missing start signal,
    /// else the lobby's status code (40, 41, 50, 16464). The main menu shows a notice and clears it.
    int m_disconnectReason = 0;
    /// The main menu is to reopen the online login.
    bool m_bReopenOnlineLogin = false;
    /// The player was logged in online when the match ended.
    bool m_bWasLoggedInOnline = false;
    /// The player hosted the online room of the match.
    bool m_bHostedRoom = false;
    /// The main menu takes the player back to the online room after a match (raised by the
    /// end-of-match state, cleared by the connection-lost state).
    bool m_stillInRoom = false;
    // Online screens
    /// The online room was entered through a quick match (set by the online game menu and the
    /// custom game screen, read when the main menu comes back after the match).
    bool m_quickPlay = false;
    // End online screens

private:
    // Messages
    /// Handles one message; false ends the frame's handling (the message is lost, later ones stay).
    bool MP_HandleMessage(unsigned char* data, int length, int device);
    /// Whether a message of `type` about `player` (-1 none) is taken from `device`.
    bool MP_AcceptsFromDevice(int type, int device, int player);
    /// The slot of player index `player`, or null (without a log line).
    PlayerDetails* MP_FindPlayerDetails(int player);
    /// Appends the type byte of a message to the command datagram and returns it positioned for
    /// the body; null (logged) without a match or when the whole message does not fit.
    UDPPacket* BeginCommand(int type, const char* builder);
    /// Sends a datagram of its own; the transport's result.
    int SendOwnDatagram(UDPPacket& packet, int device, bool reliable, const char* builder);
    void HandleGameState(GamePacket& packet);
    void HandleDamage(GamePacket& packet);
    void HandleDead(GamePacket& packet);
    void HandleCreateObject(GamePacket& packet);
    void HandleStartMatch(int flag);
    // Clock sync
    void HandleClock(GamePacket& packet, int device);
    void HandlePosition(GamePacket& packet);

    Comms* m_comms = nullptr;
};

static_assert(sizeof(MpManager::PlayerDetails) == 26, "player slots are exchanged as 26-byte records");
