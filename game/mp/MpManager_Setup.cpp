/*
 * Opens and closes the connection of a match and handles players leaving or changing team. Each
 * start method first makes a new transport through MP_BeginCommunication, then starts it as server
 * or client, over WiFi or Bluetooth, and last fills in the game details. Closing runs the other
 * way: the quit message is sent while the transport still exists, and then the transport is
 * deleted. Removing a player clears the slot, resets the player and, on the server, checks again
 * whether enough players remain.
 */
#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "game/mp/CLobbySkin.h"
#include "game/mp/Comms.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/UDPPacket.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IShopServices.h"

#include <cstring>

namespace
{

IHudServices* hud()
{
    return IHudServices::Get();
}

/// Notification kinds of the HUD's match feed.
enum
{
    NOTIFY_CHANGED_TEAM = 4
};

} // namespace

// The manager owns m_comms, so an earlier transport is deleted before the new one replaces it. The
// three flags are cleared here so that the last match's result doesn't carry over into the new
// one.
void MpManager::MP_BeginCommunication()
{
    delete m_comms;
    m_comms = new Comms(this);
    // A new transport starts with an empty queue of received messages.
    const char* name = nullptr;
    if (IsOnline() && ZentraManager::Singleton != nullptr)
        name = ZentraManager::Singleton->GetUserName();
    else if (IShopServices* shop = IShopServices::Get())
        name = shop->GetMpNickname();
    m_comms->SetLocalDeviceName(name != nullptr ? name : "");
    m_bStatisticsRecorded = false;
    m_bMatchEndedNormally = false;
    m_bEndOfGame = false;
}

// Returns whether the transport started; the game details are filled in either way.
bool MpManager::MP_StartServer(bool local)
{
    MP_BeginCommunication();
    const bool started = m_comms->StartServer_WiFi(local) != 0;
    MP_CreateGameDetails();
    return started;
}

bool MpManager::MP_StartClient(bool local)
{
    MP_BeginCommunication();
    if (!local)
    {
        // Online every device is a client of the game server the lobby assigned; its port is taken
        // only when the lobby gave one.
        const CLobbySkin* lobby = ZentraManager::Singleton ? ZentraManager::Singleton->m_lobby : nullptr;
        if (lobby != nullptr && lobby->m_gameServerPort2 != 0)
            m_comms->SetOnlineGameServer(lobby->m_gameServerIp, lobby->m_gameServerPort2);
        else
            vitrel::os::Printer::log("MpManager: no game server assigned by the lobby", vitrel::ELL_WARNING);
    }
    const bool started = m_comms->StartClient_WiFi(local) != 0;
    MP_CreateGameDetails();
    return started;
}

bool MpManager::MP_StartServerBT()
{
    MP_BeginCommunication();
    const bool started = m_comms->StartServer_BT() != 0;
    MP_CreateGameDetails();
    return started;
}

bool MpManager::MP_StartClientBT()
{
    MP_BeginCommunication();
    const bool started = m_comms->StartClient_BT() != 0;
    MP_CreateGameDetails();
    return started;
}

void MpManager::MP_CreateGameDetails()
{
    if (m_comms == nullptr)
        return;
    unsigned char* info = m_comms->GetServerInfo();
    info[0] = static_cast<unsigned char>(m_map);
    // The count of connected devices leaves out this one, hence the + 1: three connected devices
    // are published as 4 players. The value is a snapshot, and this method has to run again to
    // refresh it.
    info[1] = static_cast<unsigned char>(m_comms->GetConnectedDevicesNo() + 1);
    info[2] = static_cast<unsigned char>(m_maxPlayers);
    info[3] = info[4] = info[5] = 0;
    info[6] = static_cast<unsigned char>(m_gameType);
}

void MpManager::MP_QuitMultiplayerGame()
{
    // Dropped before the early return, so the command packet goes even when there is no transport
    // or WLAN is off.
    m_commands.reset();
    if (m_comms == nullptr || !MP_IsWLanEnabled())
        return;
    for (int device = 0; device < MAX_DEVICES; ++device)
    {
        if (!m_comms->IsDeviceConnected(device) && !m_comms->IsDeviceKnown(device))
            continue;
        // A server's slot 0 is its own address: there is nobody there to tell.
        if (device == 0 && m_comms->IsServer())
            continue;
        // Room for the header and the one byte of the quit message; a fresh packet is built for
        // each device.
        unsigned char datagram[UDPPacket::HEADER_SIZE + 1] = {};
        UDPPacket packet(datagram, sizeof datagram);
        packet.addByte(MP_MESSAGE_QUIT);
        packet.packMessage();
        // Sent as a broadcast would be, so that the known devices (hosts found by a client, clients
        // that a host has only answered) hear it too.
        if (m_comms->PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), device, false, true,
                                       true) < 0)
            vitrel::os::Printer::log("Comms: Send Quit message failed", vitrel::ELL_WARNING);
    }
}

void MpManager::MP_EndCommunication()
{
    MP_QuitMultiplayerGame();
    delete m_comms;
    m_comms = nullptr;
}

void MpManager::MP_RemovePlayer(int device)
{
    if (device >= 0 && device < MAX_DEVICES)
    {
        m_clientReady[device] = false;
        m_deviceSynced[device] = false;
        m_syncCounter[device] = -1;
    }
    // Looked up first, because MP_RemoveGamePlayer clears the slot that links the device to its
    // player. 255 means that no player belongs to the device.
    const int player = MP_GetPlayerIndexForDevice(device);
    if (m_comms != nullptr)
    {
        if (IsServer())
        {
            // The quit message is sent before the device is removed and the player's data is
            // cleared.
            if (player != 255)
                MP_ServerSendPlayerQuit(player);
            m_comms->RemoveDevice(device);
        }
        else if (device == 0)
        {
            m_comms->RemoveDevice(device);
            if (IsLocal())
                m_bKickedByServer = true;
        }
    }
    if (player != 255)
        MP_RemoveGamePlayer(player);
}

// Frees the slot and disables the object but keeps the MpPlayer itself, so the index stays usable.
// An id without a player changes nothing.
void MpManager::MP_RemoveGamePlayer(int id)
{
    MpPlayer* player = GetMpPlayerByIndex(id);
    if (player == nullptr)
        return;
    for (PlayerDetails& slot : m_playerDetails)
    {
        if (slot.playerId != id)
            continue;
        slot.state = 1;
        slot.device = -1;
        slot.ping = 255;
        slot.reserved = -1;
        std::memset(slot.nickname, 0, sizeof slot.nickname);
    }
    player->Reset();
    if (player->m_object != nullptr)
    {
        player->m_object->Enable(false);
        if (IMpGameServices* game = IMpGameServices::Get())
            game->StopShootingSound(player->m_object);
    }
    // Comes after the slot and object are cleared, so that in a game without teams the count no
    // longer includes this player.
    if (IsServer())
        MP_UpdateAloneStatus();
    if (IHudServices* h = hud())
        h->HudUpdateScoreBoard();
}

bool MpManager::MP_ChangePlayerTeam(int id)
{
    MpPlayer* player = GetMpPlayerByIndex(id);
    if (player == nullptr || player->m_dead || !IsTeamGame())
        return false;
    int team1 = 0;
    int team2 = 0;
    MP_GetNumberOfPlayersPerTeam(team1, team2);
    const int own = player->m_team == 1 ? team1 : team2;
    const int other = player->m_team == 1 ? team2 : team1;
    // The move needs a team mate who stays behind, as an empty team would end the match in
    // MP_CheckEndGame, and at most five players on the other side. So 3 against 5 may become 2
    // against 6, but 1 against 4 is refused.
    if (own < 2 || other > 5)
        return false;

    // The move kills the player on the spot: a self-inflicted death of 1000 damage, no weapon.
    if (player->m_object != nullptr)
    {
        CDamage damage;
        damage.m_amount = 1000.0f;
        damage.m_weaponId = -1;
        damage.m_attackerIndex = id;
        damage.m_attacker = player->m_object;
        player->m_object->ReceiveDamage(damage);
    }
    player->m_dead = true;
    player->m_awaitingRespawn = true;
    // Queued before the team change, so the death is reported while the player still belongs to
    // the old team. Killer and victim are the same object.
    MP_ServerAddDeadMessage(player->m_object, player->m_object, -1, 0, 0);
    const int team = player->m_team == 1 ? 2 : 1;
    player->m_team = team;
    // The team is held both in the player and in the details slot, and both have to change
    // together.
    if (PlayerDetails* slot = MP_GetPlayerDetailsForPlayerId(id))
        slot->team = static_cast<std::int8_t>(team);
    MP_ServerAddChangeTeam(id, team);
    // Kill history from the old team is dropped, so no streak or last killer carries over to the
    // new side.
    player->m_lastKiller = nullptr;
    player->m_lastVictim = nullptr;
    player->m_lastKillTime = 0;
    player->m_killStreak = 0;
    if (IHudServices* h = hud())
    {
        h->HudAddNotification(id, NOTIFY_CHANGED_TEAM);
        h->HudUpdateScoreBoard();
    }
    return true;
}
