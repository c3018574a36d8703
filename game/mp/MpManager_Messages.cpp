// The match messages this device builds: those appended to the frame's command datagram and those
// sent as datagrams of their own.
#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "game/mp/Comms.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/UDPPacket.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IShopServices.h"

#include <cstring>

namespace
{

// The text is used as the format string itself, with value as its one argument, so a %d in it
// prints value. Never pass text that may hold a stray percent sign.
void logLine(const char* text, int value = 0)
{
    vitrel::os::Printer::logf(vitrel::ELL_WARNING, text, value);
}

/// The byte of a value that the peers read back as 0..255 (-1 becomes 255).
unsigned char lowByte(int value)
{
    // Only the low eight bits survive, so a value outside -128..255 comes back as a different one:
    // 300 is sent as 44.
    return static_cast<unsigned char>(value & 0xFF);
}

// Fixes the wire order of a position as X, Y, Z for each message that carries one. Changing it
// here changes all those layouts at once, and the readers must follow.
void addPosition(UDPPacket& packet, const vitrel::core::vector3d<float>& position)
{
    packet.addFloat16(position.X);
    packet.addFloat16(position.Y);
    packet.addFloat16(position.Z);
}

// Own-datagram builders size their packet for exactly one message.
int ownSize(int type)
{
    // The length table counts the type byte but not the packet header, which is why the header is
    // added here. The pings message shows it: 1 type byte, 1 count byte and 24 bytes of pairs make
    // its 26.
    return UDPPacket::HEADER_SIZE + MP_MESSAGES_LENGTHS[type];
}

} // namespace

// Returns a pointer into m_playerDetails itself, so a write through it changes the table. The
// first slot with a matching playerId wins, and the result is null when no slot matches, which
// callers have to check.
MpManager::PlayerDetails* MpManager::MP_FindPlayerDetails(int player)
{
    for (PlayerDetails& slot : m_playerDetails)
    {
        if (slot.playerId == player)
            return &slot;
    }
    return nullptr;
}

// Starts an empty command datagram over the member buffer and discards whatever was collected
// before. The old UDPPacket is destroyed by the reset, so a pointer obtained earlier from
// BeginCommand must not be kept across this call.
void MpManager::MP_InitCommandsMessage()
{
    std::memset(m_commandsBuffer, 0, sizeof m_commandsBuffer);
    m_commands.reset(new UDPPacket(m_commandsBuffer, DATAGRAM_BUFFER_SIZE));
}

// Opens one message in the shared command datagram, creating the datagram on first use. The type
// byte is already written on return, so the caller appends just the remaining fields, and they
// must add up to the table length for that type. Null means there is no connection layer or no
// room, and then nothing has been written.
UDPPacket* MpManager::BeginCommand(int type, const char* builder)
{
    // Tested before the buffer is touched, so without a connection no messages pile up.
    if (m_comms == nullptr)
        return nullptr;
    if (m_commands == nullptr)
        MP_InitCommandsMessage();
    // A message that does not fit whole is left out rather than cut: a cut message would end the
    // receiver's reading of the datagram and lose every message after it.
    if (DATAGRAM_BUFFER_SIZE - m_commands->getCursor() < MP_MESSAGES_LENGTHS[type])
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "%s: command datagram full, message %d left out",
                                  builder, type);
        return nullptr;
    }
    m_commands->addByte(static_cast<unsigned char>(type));
    return m_commands.get();
}

// Sends what the builders have collected: a server addresses its synced clients one by one, a
// client sends to device 0, the server. The buffer is not emptied here. Messages stay in it until
// MP_InitCommandsMessage runs, so that has to happen before the next batch is collected.
void MpManager::MP_SendCommandsMessage()
{
    if (m_comms == nullptr || m_commands == nullptr)
        return;
    m_commands->packMessage();
    const int length = m_commands->getMessageLen();
    // A datagram with no more than its header carries no message, since even the shortest message
    // has a type byte. Nothing is sent in that case.
    if (length < UDPPacket::HEADER_SIZE + 1)
        return;
    if (m_commands->isPacketError())
        logLine("MP_SendCommandsMessage: m_playerCommands memory overflow\n");
    if (IsServer())
    {
        // Slot 0 is the server's own, so the loop over clients begins at 1.
        for (int device = 1; device < Comms::MAX_DEVICES; ++device)
        {
            // Being connected is not enough: a device gets the running commands only once its
            // m_deviceSynced flag is set.
            if (m_deviceSynced[device] && m_comms->IsDeviceConnected(device))
                m_comms->PutMessageInQueue(m_commandsBuffer, length, device, true, false, true);
        }
    }
    else
    {
        m_comms->PutMessageInQueue(m_commandsBuffer, length, 0, true, false, true);
    }
}

// Common last step for messages that travel alone: packs the packet, then queues its body and
// length for the given device. Returns -1 when there is no connection layer, otherwise the result
// of the queue call, where 1 counts as success and anything else is logged. The builder text
// serves the log only.
int MpManager::SendOwnDatagram(UDPPacket& packet, int device, bool reliable, const char* builder)
{
    packet.packMessage();
    if (packet.isPacketError())
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "%s: memory overflow\n", builder);
    if (m_comms == nullptr)
        return -1;
    const int result = m_comms->PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), device,
                                                  reliable, false, true);
    if (result != 1)
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "%s: message failed\n", builder);
    return result;
}

// --- Command datagram builders -------------------------------------------------------------------

void MpManager::MP_ServerSendPlayerQuit(int player)
{
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_PLAYER_HAS_QUIT, "MP_ServerSendPlayerQuit"))
        p->addByte(lowByte(player));
    // The server's own notice does not depend on the message having been queued. It is left out
    // for the local player and after the end of the game.
    if (player != m_localPlayerIndex && !m_bEndOfGame)
        if (IHudServices* hud = IHudServices::Get())
            hud->HudAddNotification(player, 2);
}

// Reports the victim's remaining armour or health, not the amount lost, so a receiver needs no
// earlier value to make sense of it. Victims without a player record are ignored, as is damage
// before the match has started.
void MpManager::MP_ServerAddDamageMessage(CGameObject* victim, const CDamage& damage)
{
    MpPlayer* player = GetMpPlayer(victim);
    if (player == nullptr || !MP_MatchStarted())
        return;
    IMpGameServices* game = IMpGameServices::Get();
    // One field serves two meanings: the armour amount while the victim's armour is active,
    // otherwise the health. Nothing in the message says which was sent.
    const float value = game && game->IsArmorActive(player->m_index) ? game->GetArmorAmount(player->m_index)
                                                                     : victim->GetHealth();
    const MpPlayer* attacker = GetMpPlayer(damage.m_attacker);
    UDPPacket* p = BeginCommand(MP_MESSAGE_DAMAGE, "MP_ServerAddDamageMessage");
    if (p == nullptr)
        return;
    p->addByte(lowByte(player->m_index));
    p->addFloat16(value);
    addPosition(*p, damage.m_sourcePosition);
    // If the attacker has no player record, the index stored in the damage is used, and an index
    // of -1 travels as 255.
    p->addByte(lowByte(attacker ? attacker->m_index : damage.m_attackerIndex));
}

void MpManager::MP_ServerAddBulletEffectMessage(int effectId, const vector3df& position)
{
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_BULLET_EFFECT, "MP_ServerAddBulletEffectMessage"))
    {
        p->addShort(static_cast<unsigned short>(effectId));
        addPosition(*p, position);
    }
}

// Announces a death and mirrors it on the server's own HUD. The HUD part is reached only if the
// message could be opened. Experience and flags are sent as one byte each, while the weapon takes
// a short.
void MpManager::MP_ServerAddDeadMessage(CGameObject* victim, CGameObject* killer, int weapon, int experience,
                                        int flags)
{
    MpPlayer* dead = GetMpPlayer(victim);
    if (dead == nullptr)
        return;
    MpPlayer* by = GetMpPlayer(killer);
    // 255 stands for a killer who is not a player. It matches no victim's index as long as player
    // indices stay below 255, so such a death is not taken for a suicide below.
    const int killerIndex = by ? by->m_index : 255;
    UDPPacket* p = BeginCommand(MP_MESSAGE_DEAD, "MP_ServerAddDeadMessage");
    if (p == nullptr)
        return;
    p->addByte(lowByte(dead->m_index));
    p->addByte(lowByte(killerIndex));
    p->addShort(static_cast<unsigned short>(weapon));
    p->addByte(lowByte(experience));
    p->addByte(lowByte(flags));
    // The server shows what its clients will show when the message arrives.
    if (IHudServices* hud = IHudServices::Get())
    {
        // The experience notice is for the local player's own kills, and a suicide earns none.
        if (killerIndex == m_localPlayerIndex && dead->m_index != m_localPlayerIndex)
            hud->HudAddXPNotification(experience, flags);
        // Killer and victim with the same index mean a suicide. If both are 2, the device whose
        // local player is 2 shows notification 5, and a server playing as another index shows 6.
        if (killerIndex == dead->m_index)
            hud->HudAddNotification(dead->m_index, dead->m_index == m_localPlayerIndex ? 5 : 6);
        else
            hud->HudAddKillNotification(killerIndex, dead->m_index, weapon, (flags & 1) != 0);
        hud->HudUpdateScoreBoard();
    }
}

// Brings the player back on the server first and then tells the clients. The same match time is
// stored in the record and sent, so both sides can hold one respawn time.
void MpManager::MP_ServerAddRespawnMessage(CGameObject* object, int spawnPoint)
{
    MpPlayer* player = GetMpPlayer(object);
    if (player == nullptr)
        return;
    player->m_respawnTime = MP_GetMatchTime();
    object->Enable(true);
    IMpGameServices* game = IMpGameServices::Get();
    // The local player is enabled above but not moved from here; Respawn is called for the other
    // players only.
    if (game && player->m_index != m_localPlayerIndex)
        game->Respawn(object, spawnPoint, false);
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_RESPAWN, "MP_ServerAddRespawnMessage"))
    {
        p->addInt(player->m_respawnTime);
        p->addByte(lowByte(player->m_index));
        p->addInt(spawnPoint);
    }
}

void MpManager::MP_ServerAddChangeTeam(int player, int team)
{
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_CHANGE_TEAM, "MP_ServerAddChangeTeam"))
    {
        p->addByte(lowByte(player));
        p->addByte(lowByte(team));
    }
}

void MpManager::MP_ServerAddDestroyArmorMessage(int player)
{
    IMpGameServices* game = IMpGameServices::Get();
    // Only the local player's armour is destroyed directly. For any other index this method does
    // no more than send the message.
    if (game && player == m_localPlayerIndex)
        game->DestroyArmor(player);
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_DESTROY_ARMOR, "MP_ServerAddDestroyArmorMessage"))
        p->addByte(lowByte(player));
}

void MpManager::MP_ServerAddEndGameMessage()
{
    // The type byte is the whole message, so there is nothing to append and the returned packet
    // can be ignored.
    BeginCommand(MP_MESSAGE_END_GAME, "MP_ServerAddEndGameMessage");
}

// Describes a shot by its two end points, the shooter and the time of the shooter's newest
// rendered position. Server and client alike can call it, as the command datagram is routed by
// role when it is sent.
void MpManager::MP_AddLaunchBulletMessage(const vector3df& start, const vector3df& end, bool explosive,
                                          int collisionType, CGameObject* shooter)
{
    MpPlayer* player = GetMpPlayer(shooter);
    // The time stamp below reads back() of this list, which is undefined on an empty one, so a
    // shooter with no rendered position yet sends no shot message.
    if (player == nullptr || player->m_renderedPositions.empty())
        return;
    UDPPacket* p = BeginCommand(MP_MESSAGE_LAUNCH_BULLET, "MP_AddLaunchBulletMessage");
    if (p == nullptr)
        return;
    p->addInt(player->m_renderedPositions.back().time);
    p->addByte(lowByte(player->m_index));
    addPosition(*p, start);
    addPosition(*p, end);
    // Packs two values into one byte: the collision type in the low five bits, the explosive flag
    // in the top bit. Type 3 with an explosive bullet gives 0x83. Types must stay within 0..31,
    // because 35 would arrive as 3.
    p->addByte(static_cast<unsigned char>((collisionType & 0x1F) | (explosive ? 0x80 : 0)));
}

void MpManager::MP_AddStartJumpMessage(float dragX, float dragY, int player)
{
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_START_JUMP, "MP_AddStartJumpMessage"))
    {
        p->addByte(lowByte(player));
        p->addFloat16(dragX);
        p->addFloat16(dragY);
    }
}

void MpManager::MP_AddReloadWeaponMessage(int player)
{
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_RELOAD_WEAPON, "MP_AddReloadWeaponMessage"))
        p->addByte(lowByte(player));
}

void MpManager::MP_AddChangeWeaponMessage(int player)
{
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_CHANGE_WEAPON, "MP_AddChangeWeaponMessage"))
        p->addByte(lowByte(player));
}

void MpManager::MP_AddSwapWeaponMessage(int player, int weaponId)
{
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_SWAP_WEAPON, "MP_AddSwapWeaponMessage"))
    {
        p->addByte(lowByte(player));
        p->addShort(static_cast<unsigned short>(weaponId));
    }
}

// Returns 1 if the message was queued and 0 otherwise. The server checks and takes the item itself
// before announcing it, whereas a client just sends the player and object id to the server without
// looking the object up.
int MpManager::MP_AddPickUpItemMessage(int player, int objectId)
{
    if (m_comms == nullptr)
        return 0;
    if (IsServer())
    {
        IMpGameServices* game = IMpGameServices::Get();
        CGameObject* item = game ? game->FindObjectById(objectId) : nullptr;
        // An id that finds no object, or an object lacking component 54, cannot be picked up, and
        // nothing is announced.
        if (item == nullptr || item->GetComponent(54) == nullptr)
            return 0;
        game->TakePickup(item, player == m_localPlayerIndex);
    }
    UDPPacket* p = BeginCommand(MP_MESSAGE_PICKUP_ITEM, "MP_AddPickUpItemMessage");
    if (p == nullptr)
        return 0;
    p->addByte(lowByte(player));
    p->addShort(static_cast<unsigned short>(objectId));
    return 1;
}

// On the server the object is created first, because its replicated id is known only afterwards
// and has to be in the message. On a client nothing is created here and the caller's id is sent as
// given. The field order must match MP_ServerSyncReplicatedObjects, which writes the same message
// type.
void MpManager::MP_AddCreateObjectMessage(int templateId, int replicatedId, int zoneIndex,
                                          const vector3df& position)
{
    if (m_comms == nullptr)
        return;
    if (IsServer())
    {
        int id = -1;
        IMpGameServices* game = IMpGameServices::Get();
        if (game == nullptr || game->CreateReplicatedObject(templateId, id, zoneIndex, position) == nullptr)
        {
            logLine("MP_AddCreateObjectMessage: no free element of template %d\n", templateId);
            return;
        }
        // Replaces whatever id the caller passed in, so on the server that argument has no effect.
        replicatedId = id;
    }
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_CREATE_OBJECT, "MP_AddCreateObjectMessage"))
    {
        p->addShort(static_cast<unsigned short>(templateId));
        p->addShort(static_cast<unsigned short>(replicatedId));
        p->addByte(lowByte(zoneIndex));
        addPosition(*p, position);
    }
}

void MpManager::MP_AddEnablePlayer(int player)
{
    if (UDPPacket* p = BeginCommand(MP_MESSAGE_ENABLE_PLAYER, "MP_AddEnablePlayer"))
        p->addByte(lowByte(player));
}

// --- Datagrams of their own ----------------------------------------------------------------------

void MpManager::MP_SendReqClock(int index, int device)
{
    UDPPacket p(ownSize(MP_MESSAGE_REQ_CLOCK));
    p.addByte(MP_MESSAGE_REQ_CLOCK);
    p.addByte(lowByte(index));
    // Both clock messages are sent with reliable off, so a lost one is not to be counted on to
    // arrive later.
    SendOwnDatagram(p, device, false, "MP_SendReqClock");
}

// Goes to device 0, so it is a client's message to the server. The index byte comes from the
// caller, as it does in the request.
void MpManager::MP_SendClock(int index, int clock)
{
    UDPPacket p(ownSize(MP_MESSAGE_CLOCK));
    p.addByte(MP_MESSAGE_CLOCK);
    p.addByte(lowByte(index));
    p.addInt(clock);
    SendOwnDatagram(p, 0, false, "MP_SendClock");
}

void MpManager::MP_ServerSendPings(int device)
{
    if (m_comms == nullptr)
        return;
    // Count byte, then up to twelve (device slot, round trip) pairs: the message's fixed length.
    constexpr int kPairs = (26 - 2) / 2;
    // Zeroed at the start because all 24 bytes are sent, however many pairs get filled.
    unsigned char pairs[kPairs * 2] = {};
    int count = 0;
    for (int slot = 1; slot < Comms::MAX_DEVICES && count < kPairs; ++slot)
    {
        if (!m_comms->IsDeviceConnected(slot))
            continue;
        // Indexed by count and not by slot, so gaps between connected devices close up. With
        // devices 1 and 3 connected, the bytes start with 1, its round trip, 3, its round trip,
        // and count ends at 2.
        pairs[count * 2] = lowByte(slot);
        pairs[count * 2 + 1] = lowByte(m_comms->GetDeviceRtt(slot));
        ++count;
    }
    UDPPacket p(ownSize(MP_MESSAGE_PINGS));
    p.addByte(MP_MESSAGE_PINGS);
    p.addByte(lowByte(count));
    // The message has a fixed length: the unused pairs travel as zeros.
    p.addBytes(pairs, sizeof pairs);
    SendOwnDatagram(p, device, false, "MP_ServerSendPings");
}

void MpManager::MP_ServerSendGameInfo(int device)
{
    UDPPacket p(ownSize(MP_MESSAGE_GAME_INFO));
    p.addByte(MP_MESSAGE_GAME_INFO);
    // The index belongs to the player on the receiving device, so this packet differs from one
    // device to the next and cannot be built once for all of them.
    p.addByte(lowByte(MP_GetPlayerIndexForDevice(device)));
    // The numeric settings take one byte each and arrive unchanged only if they lie within 0..255.
    p.addByte(lowByte(m_map));
    p.addByte(lowByte(m_gameType));
    p.addByte(lowByte(m_maxPlayers));
    p.addByte(lowByte(m_timeLimit));
    p.addByte(lowByte(m_scoreLimit));
    p.addByte(lowByte(m_aimAssist));
    p.addByte(m_friendlyFire ? 1 : 0);
    p.addByte(m_friendsOnly ? 1 : 0);
    SendOwnDatagram(p, device, true, "MP_ServerSendGameInfo: gameInfo");
}

// Sends the whole slot table to one device. Teams are not part of this message; keepTeam merely
// decides whether the server's record for that device's player is first set to the team in its
// slot.
void MpManager::MP_ServerSendPlayerInfo(int device, bool keepTeam)
{
    if (!keepTeam)
    {
        const int index = MP_GetPlayerIndexForDevice(device);
        const PlayerDetails* slot = MP_FindPlayerDetails(index);
        if (MpPlayer* player = GetMpPlayerByIndex(index))
            if (slot != nullptr)
                player->m_team = slot->team;
    }
    UDPPacket p(ownSize(MP_MESSAGE_PLAYER_INFO));
    p.addByte(MP_MESSAGE_PLAYER_INFO);
    // Every slot is written, used or not, and the nickname at its full array size, which keeps the
    // message at its fixed length.
    for (const PlayerDetails& slot : m_playerDetails)
    {
        p.addByte(lowByte(slot.state));
        p.addByte(lowByte(slot.device));
        p.addByte(lowByte(slot.playerId));
        p.addBytes(reinterpret_cast<const unsigned char*>(slot.nickname), sizeof slot.nickname);
    }
    SendOwnDatagram(p, device, true, "MP_ServerSendPlayerInfo: playerInfo");
}

// Gives one device a full picture of the match: both team scores, then a block for each slot. The
// block has the same size whether or not the slot has a player record, so a reader can step
// through it without a count.
void MpManager::MP_ServerSendGameState(int device)
{
    UDPPacket p(ownSize(MP_MESSAGE_GAME_STATE));
    p.addByte(MP_MESSAGE_GAME_STATE);
    p.addByte(lowByte(m_teamScore[0]));
    p.addByte(lowByte(m_teamScore[1]));
    IMpGameServices* game = IMpGameServices::Get();
    for (const PlayerDetails& slot : m_playerDetails)
    {
        const MpPlayer* player = GetMpPlayerByIndex(slot.playerId);
        p.addByte(lowByte(slot.state));
        p.addByte(lowByte(slot.playerId));
        // The live record takes precedence over the slot, whose team is used only when no player
        // record exists.
        p.addByte(lowByte(player ? player->m_team : slot.team));
        p.addByte(lowByte(slot.device));
        // With no player, object or game services the weapon is -1, which the cast to a 16-bit
        // short turns into 65535.
        const int weapon =
            player && player->m_object && game ? game->GetCurrentWeaponId(player->m_object) : -1;
        p.addShort(static_cast<unsigned short>(weapon));
        p.addByte(lowByte(player ? player->m_activeSkill : 0));
        p.addInt(player ? player->m_experience : 0);
        p.addShort(static_cast<unsigned short>(player ? player->m_kills : 0));
        p.addShort(static_cast<unsigned short>(player ? player->m_deaths : 0));
    }
    SendOwnDatagram(p, device, true, "MP_ServerSendGameState: gameState");
}

// Broadcasts a player's experience. For the local player the record is refreshed first, from the
// leaderboard when online and from the shop profile otherwise. If that source is not available,
// the stored value is sent. For other players the stored value is used as it is.
void MpManager::MP_SendPlayerState(int player)
{
    MpPlayer* record = GetMpPlayerByIndex(player);
    if (record == nullptr)
        return;
    if (player == m_localPlayerIndex)
    {
        if (IsOnline())
        {
            if (ZentraManager::Singleton && ZentraManager::Singleton->GetLeaderBoard())
                record->m_experience =
                    ZentraManager::Singleton->GetLeaderBoard()->getCurrentPlayerLeaderboardXP();
        }
        else if (IShopServices* shop = IShopServices::Get())
        {
            record->m_experience = shop->GetMpProfileExperience();
        }
    }
    UDPPacket p(ownSize(MP_MESSAGE_PLAYER_STATE));
    p.addByte(MP_MESSAGE_PLAYER_STATE);
    p.addByte(lowByte(player));
    p.addInt(record->m_experience);
    SendOwnDatagram(p, Comms::ALL_DEVICES, true, "MP_SendPlayerState");
}

void MpManager::MP_ServerSendStartGame(int device)
{
    const MpPlayer* player = GetMpPlayerByIndex(MP_GetPlayerIndexForDevice(device));
    UDPPacket p(ownSize(MP_MESSAGE_START_GAME));
    p.addByte(MP_MESSAGE_START_GAME);
    p.addInt(static_cast<int>(g_nRandomSeed));
    // The delay is that of the player on the receiving device, or 0 when no record is found, so
    // the message has to be built separately for each device.
    p.addInt(player ? player->m_renderDelay : 0);
    p.addInt(m_startDelay);
    SendOwnDatagram(p, device, false, "MP_ServerSendStartGame");
}

// Announces one slot to all devices. The player must already have an entry in m_playerDetails, or
// nothing is sent. Unlike the player info message, this one includes the team.
void MpManager::MP_ServerSendNewPlayerMessage(int player)
{
    const PlayerDetails* slot = MP_FindPlayerDetails(player);
    if (slot == nullptr)
        return;
    UDPPacket p(ownSize(MP_MESSAGE_NEW_PLAYER));
    p.addByte(MP_MESSAGE_NEW_PLAYER);
    p.addByte(lowByte(player));
    p.addByte(lowByte(slot->state));
    p.addByte(lowByte(slot->device));
    p.addByte(lowByte(slot->team));
    p.addByte(lowByte(slot->reserved));
    p.addBytes(reinterpret_cast<const unsigned char*>(slot->nickname), sizeof slot->nickname);
    SendOwnDatagram(p, Comms::ALL_DEVICES, true, "MP_ServerSendNewPlayerMessage");
}

void MpManager::MP_ClientSendHelpTauntMessage(int player, int /*voiceSet*/, int phrase)
{
    UDPPacket p(ownSize(MP_MESSAGE_HELP_TAUNT));
    p.addByte(MP_MESSAGE_HELP_TAUNT);
    p.addByte(lowByte(player));
    p.addByte(lowByte(phrase));
    SendOwnDatagram(p, 0, true, "MP_ClientSendHelpTauntMessage");
}

// Despite its name this does not append to the command datagram: the request leaves at once as its
// own reliable datagram to the server, stamped with this device's match time.
void MpManager::MP_ClientAddRequestRespawnMessage()
{
    UDPPacket p(ownSize(MP_MESSAGE_REQUEST_RESPAWN));
    p.addByte(MP_MESSAGE_REQUEST_RESPAWN);
    p.addInt(MP_GetMatchTime());
    p.addByte(lowByte(m_localPlayerIndex));
    SendOwnDatagram(p, 0, true, "MP_ClientAddRequestRespawnMessage");
}

// This and the armour message below also bypass the command datagram and are addressed to all
// devices directly, whichever side calls them.
void MpManager::MP_AddActivatePerkMessage(int player, int skill)
{
    UDPPacket p(ownSize(MP_MESSAGE_ACTIVATE_PERK));
    p.addByte(MP_MESSAGE_ACTIVATE_PERK);
    p.addByte(lowByte(player));
    p.addByte(lowByte(skill));
    SendOwnDatagram(p, Comms::ALL_DEVICES, true, "MP_AddActivatePerkMessage");
}

void MpManager::MP_AddActivateArmorMessage(int player, int kind)
{
    UDPPacket p(ownSize(MP_MESSAGE_ACTIVATE_ARMOR));
    p.addByte(MP_MESSAGE_ACTIVATE_ARMOR);
    p.addByte(lowByte(player));
    p.addByte(lowByte(kind));
    SendOwnDatagram(p, Comms::ALL_DEVICES, true, "MP_AddActivateArmorMessage");
}

// Brings one device up to date with the replicated objects that already exist, using the same
// create message that announces new ones. Without game services the count is 0 and nothing is
// sent. With 400 readable objects it sends three datagrams, holding 169, 169 and 62.
void MpManager::MP_ServerSyncReplicatedObjects(int device)
{
    IMpGameServices* game = IMpGameServices::Get();
    const int count = game ? game->GetReplicatedObjectCount() : 0;
    const int length = MP_MESSAGES_LENGTHS[MP_MESSAGE_CREATE_OBJECT];
    int i = 0;
    // One datagram holds 169 objects; a level with more goes on in further datagrams rather than
    // cutting the last message.
    while (i < count)
    {
        UDPPacket p(Comms::MAX_DATAGRAM);
        int messages = 0;
        // Room is checked before each message, and i carries on into the next datagram, so no
        // object is repeated or skipped at the boundary. The outer loop ends because an empty
        // datagram has room for at least one message.
        for (; i < count && Comms::MAX_DATAGRAM - p.getCursor() >= length; ++i)
        {
            int templateId = 0, replicatedId = 0, zoneIndex = 0;
            vector3df position;
            // An entry that cannot be read still advances i, so it is passed over and cannot stall
            // the loop.
            if (!game->GetReplicatedObject(i, templateId, replicatedId, zoneIndex, position))
                continue;
            p.addByte(MP_MESSAGE_CREATE_OBJECT);
            p.addShort(static_cast<unsigned short>(templateId));
            p.addShort(static_cast<unsigned short>(replicatedId));
            p.addByte(lowByte(zoneIndex));
            addPosition(p, position);
            ++messages;
        }
        // If all the remaining entries were unreadable, the datagram holds no message and is
        // dropped.
        if (messages > 0)
            SendOwnDatagram(p, device, true, "MP_ServerSyncReplicatedObjects");
    }
}
