/*
 * Decodes the messages a host sends to a joining client and turns them into match state, dialogs
 * and progress flags. ReadJoinAnswer passes the bytes to ApplyJoinMessage, which takes the type
 * byte and hands the rest of the packet to the reader for game or player information. Both readers
 * check the whole message before they write to the match, so a refused one changes nothing there.
 */
#include "game/mp/screens/JoinGameMessages.h"

#include "game/mp/Comms.h"
#include "game/mp/GamePacket.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpMessageTypes.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"

#include <cstring>

namespace
{

constexpr int kGameInfoBytes = 9;

// Main-menu confirmation kinds.
constexpr int kConfirmServerFull = 9;
constexpr int kConfirmHostQuit = 10;

// Writes through the match's own transport and does nothing when there is none. A negative sender
// leaves the number out, while device 0 is still printed.
void Log(MpManager& match, const char* prefix, const char* what, int sender = -1)
{
    Comms* comms = match.GetComms();
    if (comms == nullptr)
        return;
    if (sender >= 0)
        comms->CommsLog(1, "%s %s %d\n", prefix, what, sender);
    else
        comms->CommsLog(1, "%s %s\n", prefix, what);
}

Menus::EJoinMessage ReadGameInfo(MpManager& match, GamePacket& packet, const char* prefix)
{
    unsigned char info[kGameInfoBytes];
    packet.getBytes(info, sizeof info);
    // The bytes are taken as signed: 0xFF becomes -1, which the lower bound below refuses.
    const int playerIndex = static_cast<signed char>(info[0]);
    const int map = static_cast<signed char>(info[1]);
    // The player slots and the map tables have 12 and 4 rows: anything else cannot be played, so
    // the join is refused instead of reading past them.
    if (packet.isPacketError() || playerIndex < 0 || playerIndex >= MpManager::PLAYER_DETAILS_SLOTS ||
        map < 0 || map > 3)
    {
        Log(match, prefix, "game info refused");
        return Menus::JOIN_MESSAGE_BAD_INFO;
    }
    match.m_localPlayerIndex = playerIndex;
    match.m_map = map;
    match.m_gameType = static_cast<signed char>(info[2]);
    match.m_maxPlayers = static_cast<signed char>(info[3]);
    match.m_timeLimit = static_cast<signed char>(info[4]);
    match.m_scoreLimit = static_cast<signed char>(info[5]);
    match.m_aimAssist = static_cast<signed char>(info[6]);
    match.m_friendlyFire = info[7] != 0;
    match.m_friendsOnly = info[8] != 0;
    Log(match, prefix, "game info received!");
    return Menus::JOIN_MESSAGE_GAME_INFO;
}

Menus::EJoinMessage ReadPlayerInfo(MpManager& match, GamePacket& packet, const char* prefix)
{
    // Read whole before anything is stored, so that a cut message leaves the slots as they were.
    MpManager::PlayerDetails slots[MpManager::PLAYER_DETAILS_SLOTS];
    // Each slot is one byte each for state, device and player id, followed by the fixed-size
    // nickname. The packet's error state is asked once, after the last slot.
    for (MpManager::PlayerDetails& slot : slots)
    {
        slot.state = static_cast<std::int8_t>(packet.getByte());
        slot.device = static_cast<std::int8_t>(packet.getByte());
        slot.playerId = static_cast<std::int8_t>(packet.getByte());
        packet.getBytes(reinterpret_cast<unsigned char*>(slot.nickname), sizeof slot.nickname);
    }
    if (packet.isPacketError())
    {
        Log(match, prefix, "player info refused");
        return Menus::JOIN_MESSAGE_BAD_INFO;
    }
    for (int i = 0; i < MpManager::PLAYER_DETAILS_SLOTS; ++i)
    {
        MpManager::PlayerDetails& slot = match.m_playerDetails[i];
        slot.state = slots[i].state;
        slot.device = slots[i].device;
        slot.playerId = slots[i].playerId;
        std::memcpy(slot.nickname, slots[i].nickname, sizeof slot.nickname);
        // The message carries no team, so every slot gets team 0 whatever it held before.
        slot.team = 0;
        slot.reserved = 0;
    }
    Log(match, prefix, "player info received!");
    return Menus::JOIN_MESSAGE_PLAYER_INFO;
}

} // namespace

namespace Menus
{

EJoinMessage ApplyJoinMessage(MpManager& match, const unsigned char* data, int length, int sender,
                              const char* logPrefix)
{
    // An empty message has no type byte to read and is reported as one that does not concern the
    // join.
    if (data == nullptr || length <= 0)
        return JOIN_MESSAGE_OTHER;
    // GamePacket takes a writable pointer, hence the cast; the packet is used here for reading.
    // Taking the type byte moves the packet on, so the readers start at the first byte of content.
    GamePacket packet(const_cast<unsigned char*>(data), length);
    switch (packet.getByte())
    {
    case MP_MESSAGE_SERVER_FULL:
        Log(match, logPrefix, "Received SERVER FULL from", sender);
        return JOIN_MESSAGE_SERVER_FULL;
    case MP_MESSAGE_QUIT:
        Log(match, logPrefix, "Received QUIT from", sender);
        if (Comms* comms = match.GetComms())
            comms->RemoveDevice(sender);
        return JOIN_MESSAGE_QUIT;
    case MP_MESSAGE_GAME_INFO:
        return ReadGameInfo(match, packet, logPrefix);
    case MP_MESSAGE_PLAYER_INFO:
        return ReadPlayerInfo(match, packet, logPrefix);
    default:
        return JOIN_MESSAGE_OTHER;
    }
}

// The flags are raised here but never cleared, so the caller has to reset them before a new
// attempt. Bad information falls to the default branch: no dialog is opened for it here, and the
// caller acts on the returned value.
EJoinMessage ReadJoinAnswer(MpManager& match, const unsigned char* data, int length, int sender,
                            const char* logPrefix, bool& gameInfo, bool& playerInfo)
{
    const EJoinMessage message = ApplyJoinMessage(match, data, length, sender, logPrefix);
    switch (message)
    {
    case JOIN_MESSAGE_SERVER_FULL:
        MainMenuConfirm::Open(kConfirmServerFull);
        break;
    case JOIN_MESSAGE_QUIT:
        MainMenuConfirm::Open(kConfirmHostQuit);
        break;
    case JOIN_MESSAGE_GAME_INFO:
        gameInfo = true;
        break;
    case JOIN_MESSAGE_PLAYER_INFO:
        playerInfo = true;
        break;
    default:
        break;
    }
    return message;
}

} // namespace Menus
