#pragma once

#include <vector>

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
    ~MpManager();
    MpManager(const MpManager&) = delete;
    MpManager& operator=(const MpManager&) = delete;

    /// 1 plus the number of thresholds not above `experience`: 1 to 72.
    static int MP_GetPlayerLevel(int experience);

    /// True while a match's transport exists. No transport is created in this form, so never.
    bool IsMultiplayerGame() const { return false; }
    bool IsOnline() const { return m_transportKind == 1; }
    bool IsWiFi() const { return m_transportKind == 2; }
    bool IsBluetooth() const { return m_transportKind == 3; }

    /// The local player's record, or null when the list has none at the local index.
    MpPlayer* GetLocalMpPlayer() const;

    /// 1 online, 2 local Wi-Fi, 3 Bluetooth; 0 at construction.
    int m_transportKind = 0;
    /// This device's player index 0..11; -1 outside a match.
    int m_localPlayerIndex = -1;
    /// The match's map 0..3; -1 none.
    int m_map = -1;
    /// 1 deathmatch, 2 team deathmatch; 0 none.
    int m_gameType = 0;
    /// The participants by player index (not owned: the level creates and deletes them).
    std::vector<MpPlayer*> m_players;
    /// The player stayed in the online lobby room after a match (set by the end-of-match state).
    bool m_stillInRoom = false;
};
