/*
 * Turns the match settings into the '|'-separated texts a lobby room carries, and back.
 * ParseRoomGameText is the strict reader, ScanRoomGameText the tolerant one that reports how far
 * it got, and both take their digits through ReadInt. ApplyCurrentRoomGameText uses the strict one
 * to fill the match manager, while the Build functions go the other way. Callers own the buffers.
 */
#include "game/mp/screens/OnlineGameMenu.h"

#include "engine/os/Printer.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace Menus
{

namespace
{

// Longest game text read: eight numbers of at most 11 characters and their separators.
const int kMaxGameTextScan = 8 * 12;

// Reads an optionally negative decimal integer at `p`; false when there is no digit or the value
// leaves the int range. `p` moves past what was read.
bool ReadInt(const char*& p, const char* end, int& value)
{
    bool negative = false;
    if (p < end && *p == '-')
    {
        negative = true;
        ++p;
    }
    if (p >= end || *p < '0' || *p > '9')
        return false;
    // The wider type holds one digit more than an int needs. The check in the loop stops at
    // 2147483649, before v itself can overflow, yet lets 2147483648 through, because "-2147483648"
    // is a valid int.
    long long v = 0;
    while (p < end && *p >= '0' && *p <= '9')
    {
        v = v * 10 + (*p - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
        ++p;
    }
    if (negative)
        v = -v;
    // Catches the one value the loop let pass without a minus sign: "2147483648" fails here.
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

// Entries of `values` from the returned count on keep what the caller put there. For "0|2|10"
// three numbers are stored, the missing separator ends the loop, and the result is 3.
int ScanRoomGameText(const char* text, int (&values)[6])
{
    if (!text)
        return 0;
    const char* p = text;
    const char* end = text;
    while (end - text < kMaxGameTextScan && *end)
        ++end;
    int count = 0;
    for (; count < 6; ++count)
    {
        if (count > 0)
        {
            if (p >= end || *p != '|')
                break;
            ++p;
        }
        // A number as "%d" reads it: blanks before it, then an optional sign.
        while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
            ++p;
        if (p < end && *p == '+')
        {
            ++p;
            // ReadInt accepts a minus of its own, so "+-5" would read as -5 without this check.
            if (p < end && *p == '-')
                break;
        }
        if (!ReadInt(p, end, values[count]))
            break;
    }
    return count;
}

bool ParseRoomGameText(const char* text, SRoomGameText& out)
{
    if (!text)
        return false;
    const char* p = text;
    const char* end = text;
    while (end - text < kMaxGameTextScan && *end)
        ++end;
    // Numbers are collected here first, so `out` is still untouched when a later field fails.
    int values[6] = {};
    for (int i = 0; i < 6; ++i)
    {
        if (i > 0)
        {
            if (p >= end || *p != '|')
                return false;
            ++p;
        }
        if (!ReadInt(p, end, values[i]))
            return false;
    }
    // Reading ends after the sixth number and the rest is ignored: "0|2|10|25|1|8|0|1" gives map
    // 2, time limit 10 and 8 players, and the last two flags are dropped.
    if (values[1] < 0 || values[1] > 3)
        return false;
    out.gameType = values[0];
    out.map = values[1];
    out.timeLimit = values[2];
    out.scoreLimit = values[3];
    out.aimAssist = values[4];
    out.maxPlayers = values[5];
    return true;
}

bool ApplyCurrentRoomGameText(const CLobbySkin* lobby, MpManager& mp, const char* screen)
{
    // The room's text came through the lobby from whoever wrote it.
    const char* text = lobby && lobby->m_currentRoom ? lobby->m_currentRoom->gameParam : nullptr;
    SRoomGameText room;
    if (!ParseRoomGameText(text, room))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "%s: the room's game text does not read; its details stay", screen);
        return false;
    }
    // Friendly fire and friends-only are not among the six numbers, so the manager keeps its own
    // values for them.
    mp.m_gameType = room.gameType;
    mp.m_map = room.map;
    mp.m_timeLimit = room.timeLimit;
    mp.m_scoreLimit = room.scoreLimit;
    mp.m_aimAssist = room.aimAssist;
    mp.m_maxPlayers = room.maxPlayers;
    return true;
}

void FormatRoomGameText(char (&text)[kRoomGameTextSize], int gameType, int map, int timeLimit, int scoreLimit,
                        int aimAssist, int maxPlayers, int friendlyFire, int friendsOnly)
{
    std::memset(text, 0, sizeof text);
    // At most 29 characters and the terminator fit; a longer text loses its end.
    std::snprintf(text, sizeof text, "%d|%d|%d|%d|%d|%d|%d|%d", gameType, map, timeLimit, scoreLimit,
                  aimAssist, maxPlayers, friendlyFire, friendsOnly);
}

void BuildRoomGameText(char (&text)[kRoomGameTextSize])
{
    std::memset(text, 0, sizeof text);
    const MpManager* mp = MpManager::Singleton;
    if (!mp)
        return;
    FormatRoomGameText(text, mp->m_gameType, mp->m_map, mp->m_timeLimit, mp->m_scoreLimit, mp->m_aimAssist,
                       mp->m_maxPlayers, mp->m_friendlyFire ? 1 : 0, mp->m_friendsOnly ? 1 : 0);
}

void BuildRoomPlayerText(char (&text)[kRoomPlayerTextSize], int experience)
{
    std::memset(text, 0, sizeof text);
    // The longest int takes 11 characters, so with "0|0|" and the terminator 16 of the 20 bytes
    // are used at most.
    std::snprintf(text, sizeof text, "%d|%d|%d", 0, 0, experience);
}

int CurrentLeaderboardXP()
{
    const ZentraLeaderBoard* board =
        ZentraManager::Singleton ? ZentraManager::Singleton->GetLeaderBoard() : nullptr;
    return board ? board->getCurrentPlayerLeaderboardXP() : 0;
}

CLobbySkin* CurrentLobby()
{
    return ZentraManager::Singleton ? ZentraManager::Singleton->m_lobby : nullptr;
}

} // namespace Menus
