// What a device does with the match messages it receives. The server is the authority: it takes
// from a client only what a client may send, and only about the client's own player; a client takes
// match messages only from the server (device 0).
#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "game/mp/Comms.h"
#include "game/mp/GamePacket.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/UDPPacket.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IHealthServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoundServices.h"

#include <cstring>

namespace
{

// Logs at warning level, with `text` used as the format string. It takes at most two integer
// placeholders; callers with fewer leave the trailing arguments at zero.
void logLine(const char* text, int a = 0, int b = 0)
{
    vitrel::os::Printer::logf(vitrel::ELL_WARNING, text, a, b);
}

// Does nothing when no HUD service is registered, so handlers can call it without a test of their
// own.
void updateScoreBoard()
{
    if (IHudServices* hud = IHudServices::Get())
        hud->HudUpdateScoreBoard();
}

/// The types a client may send to the server.
bool isClientType(int type)
{
    // This is an allow list: a type not named here falls to the default and the server drops it. A
    // new message that clients send must be added here before the server will handle it.
    switch (type)
    {
    case MP_MESSAGE_CLOCK:
    case MP_MESSAGE_QUIT:
    case MP_MESSAGE_PLAYER_STATE:
    case MP_MESSAGE_POSITION:
    case MP_MESSAGE_HELP_TAUNT:
    case MP_MESSAGE_LAUNCH_BULLET:
    case MP_MESSAGE_START_JUMP:
    case MP_MESSAGE_REQUEST_RESPAWN:
    case MP_MESSAGE_RELOAD_WEAPON:
    case MP_MESSAGE_CHANGE_WEAPON:
    case MP_MESSAGE_SWAP_WEAPON:
    case MP_MESSAGE_PICKUP_ITEM:
    case MP_MESSAGE_CREATE_OBJECT:
    case MP_MESSAGE_START_MATCH:
    case MP_MESSAGE_ACTIVATE_PERK:
    case MP_MESSAGE_ACTIVATE_ARMOR:
    case MP_MESSAGE_REQUEST_CHANGE_TEAM:
        return true;
    default:
        return false;
    }
}

/// The player index a message is about, -1 for a message about no player.
int messagePlayer(int type, const unsigned char* data)
{
    // Reads raw bytes before any packet reader exists, so the length of the message must have been
    // checked first. The index sits at byte 1 directly after the type, or at byte 5 when a
    // four-byte integer such as the shot time comes between.
    switch (type)
    {
    case MP_MESSAGE_POSITION:
        // Only the low four bits hold the index here, so 0x23 is about player 3; the upper bits
        // must be masked off or the ownership check on the server would compare the wrong number.
        return data[5] & 0x0F;
    case MP_MESSAGE_LAUNCH_BULLET:
    case MP_MESSAGE_REQUEST_RESPAWN:
        return data[5];
    case MP_MESSAGE_PLAYER_HAS_QUIT:
    case MP_MESSAGE_PLAYER_STATE:
    case MP_MESSAGE_PLAYER_STATS:
    case MP_MESSAGE_NEW_PLAYER:
    case MP_MESSAGE_DAMAGE:
    case MP_MESSAGE_HELP_TAUNT:
    case MP_MESSAGE_START_JUMP:
    case MP_MESSAGE_DEAD:
    case MP_MESSAGE_RELOAD_WEAPON:
    case MP_MESSAGE_CHANGE_WEAPON:
    case MP_MESSAGE_SWAP_WEAPON:
    case MP_MESSAGE_PICKUP_ITEM:
    case MP_MESSAGE_CHANGE_TEAM:
    case MP_MESSAGE_ACTIVATE_PERK:
    case MP_MESSAGE_ACTIVATE_ARMOR:
    case MP_MESSAGE_DESTROY_ARMOR:
    case MP_MESSAGE_ENABLE_PLAYER:
    case MP_MESSAGE_REQUEST_CHANGE_TEAM:
        return data[1];
    case MP_MESSAGE_RESPAWN:
        return data[5];
    // With -1 the ownership check and the record lookup are both skipped. Object creation, clock
    // samples and a quitting client take this way, so their handlers rely on the device or on
    // their own checks.
    default:
        return -1;
    }
}

/// Messages about a player that need the participant list.
bool needsPlayers(int type)
{
    // Listing a type here gives two guarantees to its handler: the message is not handled while
    // the list is empty, and if it names a player, that player's record is not null. Bullet
    // effects and object creation name no player and get only the first. Types left out, such as
    // help taunts and enabling a player, must test the record themselves.
    switch (type)
    {
    case MP_MESSAGE_PLAYER_STATE:
    case MP_MESSAGE_PLAYER_STATS:
    case MP_MESSAGE_NEW_PLAYER:
    case MP_MESSAGE_DAMAGE:
    case MP_MESSAGE_LAUNCH_BULLET:
    case MP_MESSAGE_BULLET_EFFECT:
    case MP_MESSAGE_START_JUMP:
    case MP_MESSAGE_DEAD:
    case MP_MESSAGE_RESPAWN:
    case MP_MESSAGE_REQUEST_RESPAWN:
    case MP_MESSAGE_RELOAD_WEAPON:
    case MP_MESSAGE_CHANGE_WEAPON:
    case MP_MESSAGE_SWAP_WEAPON:
    case MP_MESSAGE_CREATE_OBJECT:
    case MP_MESSAGE_CHANGE_TEAM:
    case MP_MESSAGE_ACTIVATE_PERK:
    case MP_MESSAGE_ACTIVATE_ARMOR:
    case MP_MESSAGE_DESTROY_ARMOR:
        return true;
    default:
        return false;
    }
}

vitrel::core::vector3d<float> readPosition(GamePacket& packet)
{
    // The three reads stay separate statements because C++ does not fix the order in which
    // function arguments are evaluated; inside the constructor call, x, y and z could be swapped.
    const float x = packet.getFloat16();
    const float y = packet.getFloat16();
    const float z = packet.getFloat16();
    return vitrel::core::vector3d<float>(x, y, z);
}

} // namespace

// Drains the received messages until there is none left or a handler returns false. False
// therefore means "stop for this call", not "message dropped": a dropped message returns true and
// the loop goes on to the next.
void MpManager::MP_HandleIncomingMessages()
{
    if (m_comms == nullptr)
        return;
    int length = 0;
    int device = 0;
    while (unsigned char* data = m_comms->RecvData(length, device))
    {
        if (!MP_HandleMessage(data, length, device))
            break;
        // A handler may end the match's communication.
        if (m_comms == nullptr)
            break;
    }
}

// Decides by role whether a message may be handled. On the server the type must be on the client
// list and the player, if there is one, must belong to the sending device; on a client the sender
// must be device 0. It runs before any handler changes state, so the handlers do not repeat these
// tests.
bool MpManager::MP_AcceptsFromDevice(int type, int device, int player)
{
    if (type == MP_MESSAGE_REQUEST_CHANGE_TEAM && !IsServer())
    {
        // The server decides team changes: a client takes none, whoever asks.
        logLine("MP_HandleIncomingMessages: team change request %d from device %d dropped\n", type, device);
        return false;
    }
    if (IsServer())
    {
        if (!isClientType(type))
        {
            logLine("MP_HandleIncomingMessages: server-only message %d from device %d dropped\n", type,
                    device);
            return false;
        }
        // If device 2 owns player 3, its message about player 4 is dropped here. An index of -1
        // passes, since such a message claims no player.
        if (player >= 0 && player != MP_GetPlayerIndexForDevice(device))
        {
            logLine("MP_HandleIncomingMessages: device %d sent a message about player %d, dropped\n", device,
                    player);
            return false;
        }
        return true;
    }
    if (device != 0)
    {
        logLine("MP_HandleIncomingMessages: message %d from device %d (not the server) dropped\n", type,
                device);
        return false;
    }
    return true;
}

// Checks a message in stages, from size to type to sender to player, and then runs its handler.
// Each stage relies on the one before: the length check makes the raw read of the player index
// valid, and the index is needed to judge the sender. Returns false only to make the receive loop
// stop.
bool MpManager::MP_HandleMessage(unsigned char* data, int length, int device)
{
    if (data == nullptr || length < 1)
        return true;
    const int type = data[0];
    // The type must be proved in range before it indexes the length table, so the order of these
    // tests matters. A message longer than its table entry is accepted, but only the table's
    // length is read from it.
    if (type <= 0 || type >= MP_MESSAGE_COUNT || length < MP_MESSAGES_LENGTHS[type])
    {
        logLine("MP_HandleIncomingMessages: message %d of %d bytes dropped\n", type, length);
        return true;
    }
    switch (type)
    {
    // Messages of the transport and the join screens, and the reserved ones without a receiver.
    case MP_MESSAGE_DEVICE_DETAILS:
    case MP_MESSAGE_SERVER_FULL:
    case MP_MESSAGE_LOBBY_NAMES:
    case MP_MESSAGE_RECONNECT:
    case MP_MESSAGE_ACCEPTED_RECONNECT:
    case MP_MESSAGE_PING:
    case MP_MESSAGE_ACK:
    case MP_MESSAGE_GAME_INFO:
        return true;
    default:
        break;
    }
    const int player = messagePlayer(type, data);
    if (!MP_AcceptsFromDevice(type, device, player))
        return true;
    // Without participants the receive loop is stopped rather than moved on to the next message.
    if (needsPlayers(type) && m_players.empty())
        return false;
    MpPlayer* record = nullptr;
    // The record stays null for position messages, which go to HandlePosition without it, and for
    // messages about no player. An unknown player ends the message only for types that need the
    // participant list; the others reach their case with a null record.
    if (player >= 0 && type != MP_MESSAGE_POSITION)
    {
        record = GetMpPlayerByIndex(player);
        if (record == nullptr && needsPlayers(type))
        {
            logLine("MP_HandleIncomingMessages: message %d about unknown player %d dropped\n", type, player);
            return true;
        }
    }
    // Marks messages about this device's own player. Handlers use it to avoid replaying an action
    // that the local player has already carried out, or announcing the local player to himself.
    const bool own = player >= 0 && player == m_localPlayerIndex;
    IMpGameServices* game = IMpGameServices::Get();

    GamePacket packet(data, MP_MESSAGES_LENGTHS[type]);
    // Skips the type byte, so each case below starts reading at byte 1. Where the player index
    // comes first, the case has to skip that byte as well before its own fields.
    packet.getByte();
    switch (type)
    {
    case MP_MESSAGE_TIMESYNC:
    {
        const int roundTrip = packet.getInt();
        const int offset = packet.getInt();
        if (IsServer())
        {
            logLine("MP_HandleIncomingMessages server received MP_MESSAGE_TIMESYNC\n");
            break;
        }
        // Device 0 is the server, so the round trip it measured becomes the starting estimate for
        // that link.
        m_comms->InitRtt(0, roundTrip);
        // Negated as the 32-bit clock wraps: any offset from the server is a valid zero.
        m_matchClockZero = static_cast<int>(0u - static_cast<unsigned>(offset));
        break;
    }
    case MP_MESSAGE_REQ_CLOCK:
    {
        const int index = packet.getByte();
        // The reply carries the same index, so the sample can be matched to its request; an index
        // outside the sample range is not answered. Only clients get here, because the server does
        // not accept this type.
        if (index >= CLOCK_SAMPLES)
        {
            logLine("MP_HandleIncomingMessages: clock request %d dropped\n", index);
            break;
        }
        MP_SendClock(index, MP_GetTime());
        break;
    }
    case MP_MESSAGE_CLOCK:
        HandleClock(packet, device);
        break;
    case MP_MESSAGE_QUIT:
        logLine("MpManager: Received MP_MESSAGE_QUIT\n");
        // The message names no player; the device it came from says who leaves, so a client can
        // only take itself out.
        MP_RemovePlayer(device);
        break;
    case MP_MESSAGE_PLAYER_HAS_QUIT:
    {
        if (!own)
            if (IHudServices* hud = IHudServices::Get())
                hud->HudAddNotification(player, 2);
        MP_RemoveGamePlayer(player);
        logLine("MpManager: Received MP_MESSAGE_PLAYER_HAS_QUIT\n");
        break;
    }
    case MP_MESSAGE_PINGS:
    {
        const int count = packet.getByte();
        // The count comes from the wire and may be as high as 255, so it is capped: a count of 40
        // still reads only 12 pairs.
        for (int i = 0; i < count && i < 12; ++i)
        {
            const int slotDevice = packet.getByte();
            const int ping = packet.getByte();
            // Pairs are matched by device, not by their order. A slot without a device holds -1,
            // which no byte value from 0 to 255 equals, so it keeps its ping.
            for (PlayerDetails& slot : m_playerDetails)
                if (slot.device == slotDevice)
                    slot.ping = static_cast<std::uint8_t>(ping);
        }
        // The server's own slot takes the ping this client measured to device 0, which replaces
        // any value for that device from the message. It must come after the loop above to win.
        for (PlayerDetails& slot : m_playerDetails)
            if (slot.device == 0)
                slot.ping = static_cast<std::uint8_t>(m_comms->GetDeviceLastPingSample(0));
        break;
    }
    case MP_MESSAGE_PLAYER_INFO:
        for (PlayerDetails& slot : m_playerDetails)
        {
            // The casts to a signed byte turn 255 back into -1, the mark of a slot without a
            // device. One entry is read for each slot in array order, so sender and receiver must
            // agree on the number and order of slots.
            slot.state = static_cast<std::int8_t>(packet.getByte());
            slot.device = static_cast<std::int8_t>(packet.getByte());
            slot.playerId = static_cast<std::int8_t>(packet.getByte());
            packet.getBytes(reinterpret_cast<unsigned char*>(slot.nickname), sizeof slot.nickname);
            // Names from the wire stay terminated for every reader of the slot.
            slot.nickname[sizeof slot.nickname - 1] = '\0';
        }
        break;
    case MP_MESSAGE_GAME_STATE:
        HandleGameState(packet);
        break;
    case MP_MESSAGE_PLAYER_STATE:
    {
        packet.getByte(); // the player, read above
        const int experience = packet.getInt();
        // The local player's statistics are kept: the server's answer must not wipe what this
        // device already holds for itself.
        if (!own)
        {
            record->ResetStatistics();
            record->m_experience = experience;
        }
        // For the server this message is a client reporting in. It restarts that device's sync
        // counter, stamps the respawn time with the match clock, sends the player's state out and
        // then brings the device up to date with the replicated objects.
        if (IsServer())
        {
            // The device is used as an array index, so its range is tested here.
            if (device >= 0 && device < Comms::MAX_DEVICES)
                m_syncCounter[device] = 0;
            record->m_respawnTime = MP_GetMatchTime();
            MP_SendPlayerState(player);
            MP_ServerSyncReplicatedObjects(device);
            logLine("MP_HandleIncomingMessages received client %d data\n", device);
        }
        updateScoreBoard();
        break;
    }
    case MP_MESSAGE_PLAYER_STATS:
        packet.getByte();
        record->m_experience = packet.getInt();
        // Kills fall below zero with team kills: the shorts are read signed.
        record->m_kills = static_cast<short>(packet.getShort());
        record->m_deaths = static_cast<short>(packet.getShort());
        record->m_killStreak = packet.getByte();
        break;
    case MP_MESSAGE_START_GAME:
    {
        const int seed = packet.getInt();
        const int renderDelay = packet.getInt();
        const int startDelay = packet.getInt();
        // State 2 is what the help taunt case waits for on a client; until this message arrives,
        // taunts stop the receive loop.
        m_clientSyncState = 2;
        // The seed from the server replaces the local one, so the devices start the match from the
        // same random seed.
        g_nRandomSeed = static_cast<std::uint32_t>(seed);
        if (MpPlayer* local = GetLocalMpPlayer())
            local->m_renderDelay = renderDelay;
        // The same render delay goes to every player in a slot with a device. Players announced
        // later copy it from the local player in the new player case, so the local record has to
        // be set here too.
        for (const PlayerDetails& slot : m_playerDetails)
            if (slot.device >= 0)
                if (MpPlayer* other = GetMpPlayerByIndex(slot.playerId))
                    other->m_renderDelay = renderDelay;
        m_startDelay = startDelay;
        break;
    }
    case MP_MESSAGE_NEW_PLAYER:
    {
        packet.getByte();
        const int state = packet.getByte();
        const int slotDevice = packet.getByte();
        const int team = packet.getByte();
        const int reserved = packet.getByte();
        char name[20];
        // The whole fixed-size field is read and its last byte overwritten, which leaves at most
        // 19 characters. The copy below moves all 20 bytes, so a slot's nickname must never be
        // smaller than this buffer.
        packet.getBytes(reinterpret_cast<unsigned char*>(name), sizeof name);
        name[sizeof name - 1] = '\0';
        // The slot of the local player is left as it is; only its record takes the team below. For
        // another player a missing slot is no error, and the record is still updated.
        if (!own)
        {
            if (PlayerDetails* slot = MP_FindPlayerDetails(player))
            {
                slot->playerId = static_cast<std::int8_t>(player);
                slot->state = static_cast<std::int8_t>(state);
                slot->device = static_cast<std::int8_t>(slotDevice);
                slot->team = static_cast<std::int8_t>(team);
                slot->reserved = static_cast<std::int8_t>(reserved);
                std::memcpy(slot->nickname, name, sizeof name);
            }
        }
        record->m_team = team;
        if (const MpPlayer* local = GetLocalMpPlayer())
            record->m_renderDelay = local->m_renderDelay;
        if (!own)
            if (IHudServices* hud = IHudServices::Get())
                hud->HudAddNotification(player, 1);
        updateScoreBoard();
        break;
    }
    case MP_MESSAGE_POSITION:
        HandlePosition(packet);
        break;
    case MP_MESSAGE_DAMAGE:
        HandleDamage(packet);
        break;
    case MP_MESSAGE_HELP_TAUNT:
    {
        // The server may relay taunts at once, but a client waits until the start game message has
        // set its sync state to 2.
        if (!IsServer() && m_clientSyncState != 2)
            return false;
        packet.getByte();
        const int phrase = packet.getByte();
        if (record == nullptr || record->m_object == nullptr)
            break;
        if (!own && game)
            game->PlayHelpSound(record->m_object, phrase);
        if (IsServer())
        {
            // The message is copied whole, type byte included, into a datagram of its own, so the
            // size is the header plus the table length. This point is reached only if the player
            // has an avatar; a taunt without one is not relayed.
            UDPPacket relay(UDPPacket::HEADER_SIZE + MP_MESSAGES_LENGTHS[type]);
            relay.addBytes(data, static_cast<unsigned char>(MP_MESSAGES_LENGTHS[type]));
            SendOwnDatagram(relay, Comms::ALL_DEVICES, true, "MP_HandleIncomingMessages: help");
        }
        break;
    }
    case MP_MESSAGE_LAUNCH_BULLET:
    {
        const int shotTime = packet.getInt();
        // Skips the player index, which lies behind the four bytes of the shot time and was read
        // before the switch.
        packet.getByte();
        const vector3df start = readPosition(packet);
        const vector3df end = readPosition(packet);
        const int hit = packet.getByte();
        // BeginCommand is given the type, so only the bytes after it are added. The relay comes
        // before the avatar test: other devices must get the shot even if this one has no avatar
        // to show it with.
        if (IsServer())
            if (UDPPacket* relay = BeginCommand(type, "MP_HandleIncomingMessages"))
                relay->addBytes(data + 1, static_cast<unsigned char>(MP_MESSAGES_LENGTHS[type] - 1));
        // The top bit of the hit byte is a flag and the low five bits are a number: 0x85 gives
        // true and 5. The two bits between them are ignored.
        if (!own && record->m_object && game)
            game->AvatarLaunchBullet(record->m_object, start, end, (hit & 0x80) != 0, hit & 0x1F, shotTime);
        break;
    }
    case MP_MESSAGE_BULLET_EFFECT:
    {
        const int effectId = packet.getShort();
        const vector3df position = readPosition(packet);
        if (game)
            game->PlayEffectObject(effectId, position);
        static const char* const kExplosions[3] = {"sfx_grenade_explosion_1", "sfx_grenade_explosion_2",
                                                   "sfx_grenade_explosion_3"};
        // The message carries only the effect and its place. Each device picks one of the three
        // sounds for itself, and the sound plays even when the game services are absent.
        const char* label = kExplosions[random(3)];
        if (ISoundServices* sound = ISoundServices::Get())
            sound->Play(label, position, 0, false);
        break;
    }
    case MP_MESSAGE_START_JUMP:
    case MP_MESSAGE_RELOAD_WEAPON:
    case MP_MESSAGE_CHANGE_WEAPON:
    case MP_MESSAGE_SWAP_WEAPON:
    {
        // The relay must stay ahead of the early exit below; otherwise a player without an avatar
        // on the server would never be seen jumping, reloading or changing weapon by the others.
        if (IsServer())
            if (UDPPacket* relay = BeginCommand(type, "MP_HandleIncomingMessages"))
                relay->addBytes(data + 1, static_cast<unsigned char>(MP_MESSAGES_LENGTHS[type] - 1));
        packet.getByte();
        if (own || record->m_object == nullptr || game == nullptr)
            break;
        if (type == MP_MESSAGE_START_JUMP)
        {
            const float x = packet.getFloat16();
            const float y = packet.getFloat16();
            game->AvatarStartJump(record->m_object, x, y);
        }
        else if (type == MP_MESSAGE_RELOAD_WEAPON)
            game->AvatarReload(record->m_object);
        else if (type == MP_MESSAGE_CHANGE_WEAPON)
            game->AvatarChangeWeapon(record->m_object);
        else
        {
            // A player holding nothing (a weapon id of -1, sent as 65535) leaves the avatar's
            // weapon as it is, as the game state does.
            const int weapon = static_cast<short>(packet.getShort());
            if (weapon >= 0)
                game->AvatarSwapWeapon(record->m_object, weapon);
        }
        break;
    }
    case MP_MESSAGE_DEAD:
        HandleDead(packet);
        break;
    case MP_MESSAGE_RESPAWN:
    {
        const int respawnTime = packet.getInt();
        packet.getByte();
        const int spawnPoint = packet.getInt();
        // The time is stored even if the avatar does not exist yet. Where it does, it is enabled
        // first and then placed at the spawn point.
        record->m_respawnTime = respawnTime;
        if (record->m_object)
        {
            record->m_object->Enable(true);
            if (game)
                game->Respawn(record->m_object, spawnPoint, own);
        }
        break;
    }
    case MP_MESSAGE_REQUEST_RESPAWN:
    {
        // The spawn point is chosen here from the player's team and nothing about it is taken from
        // the request. Without game services it is -1.
        const int spawnPoint = game ? game->GetRandomSpawnPoint(record->m_team) : -1;
        if (record->m_object)
            MP_ServerAddRespawnMessage(record->m_object, spawnPoint);
        break;
    }
    case MP_MESSAGE_PICKUP_ITEM:
    {
        packet.getByte();
        // Replicated object ids are negative: they travel as signed shorts.
        const int objectId = static_cast<short>(packet.getShort());
        CGameObject* item = game ? game->FindObjectById(objectId) : nullptr;
        // Past this test the game services are known to exist too, since a null service gives a
        // null item; that is why the call below needs no check. An unknown object, or one without
        // the component, stops the receive loop.
        if (item == nullptr || item->GetComponent(54) == nullptr)
            return false;
        // The server does not take the item here but issues a pickup message; a client takes it
        // when that message arrives.
        if (IsServer())
            MP_AddPickUpItemMessage(player, objectId);
        else
            game->TakePickup(item, own);
        break;
    }
    case MP_MESSAGE_CREATE_OBJECT:
        HandleCreateObject(packet);
        break;
    case MP_MESSAGE_REQUEST_CHANGE_TEAM:
        // A client asks for its own player only (checked above).
        MP_ChangePlayerTeam(player);
        break;
    case MP_MESSAGE_CHANGE_TEAM:
    {
        packet.getByte();
        const int team = packet.getByte();
        // The team is held twice, in the player's record and in the slot, and both must change
        // together or the two would disagree about the player's side.
        record->m_team = team;
        if (PlayerDetails* slot = MP_FindPlayerDetails(player))
            slot->team = static_cast<std::int8_t>(team);
        if (!own)
            if (IHudServices* hud = IHudServices::Get())
                hud->HudAddNotification(player, 4);
        updateScoreBoard();
        // Links to the last killer and victim, and the current streak, do not carry over to the
        // new team. Total kills and deaths stay.
        record->m_lastKiller = nullptr;
        record->m_lastVictim = nullptr;
        record->m_lastKillTime = 0;
        record->m_killStreak = 0;
        break;
    }
    case MP_MESSAGE_START_MATCH:
    {
        const int flag = packet.getByte();
        // The server ignores the flag and works out for itself whether players are alone; a client
        // follows the flag, once it has participants.
        if (IsServer())
            MP_UpdateAloneStatus();
        else if (!m_players.empty())
            HandleStartMatch(flag);
        break;
    }
    case MP_MESSAGE_ACTIVATE_PERK:
    case MP_MESSAGE_ACTIVATE_ARMOR:
    {
        packet.getByte();
        const int value = packet.getByte();
        if (IsServer())
            if (UDPPacket* relay = BeginCommand(type, "MP_HandleIncomingMessages"))
                relay->addBytes(data + 1, static_cast<unsigned char>(MP_MESSAGES_LENGTHS[type] - 1));
        // The local player's perk or armour is already active, so only the relay above applies to
        // it.
        if (own)
            break;
        if (type == MP_MESSAGE_ACTIVATE_PERK)
            record->m_activeSkill = value;
        else if (game)
            game->ActivateArmor(player, value);
        break;
    }
    case MP_MESSAGE_DESTROY_ARMOR:
        // Unlike activation this has no exception for the local player: the loss of armour is
        // decided by the server and must reach its wearer as well.
        if (game)
            game->DestroyArmor(player);
        break;
    case MP_MESSAGE_END_GAME:
        m_bEndOfGame = true;
        m_bMatchEndedNormally = true;
        // Only a running limit is cut to zero; a zero or negative value is kept.
        if (m_timeLimit > 0)
            m_timeLimit = 0;
        break;
    case MP_MESSAGE_TIME_START_DELAY:
    {
        const int startDelay = packet.getInt();
        // Fills in the delay only while it is still zero, so one already set by the start game
        // message is not overwritten.
        if (m_startDelay == 0)
            m_startDelay = startDelay;
        break;
    }
    case MP_MESSAGE_ENABLE_PLAYER:
        // This type is not among those that need the participant list, so an unknown player gets
        // this far and has to be caught here.
        if (record == nullptr)
        {
            logLine("MP_HandleIncomingMessages: enable of unknown player %d dropped\n", player);
            break;
        }
        if (record->m_object)
            record->m_object->Enable(true);
        if (IsServer())
            MP_AddEnablePlayer(player);
        break;
    default:
        break;
    }
    return true;
}

// Applies the server's snapshot of scores and players. The message holds one entry for each slot
// in the order of the array. Every field of an entry is read before the first `continue`, because
// skipping a read would shift all the entries after it.
void MpManager::HandleGameState(GamePacket& packet)
{
    m_teamScore[0] = packet.getByte();
    m_teamScore[1] = packet.getByte();
    IMpGameServices* game = IMpGameServices::Get();
    for (PlayerDetails& slot : m_playerDetails)
    {
        const int state = packet.getByte();
        const int playerId = packet.getByte();
        const int team = packet.getByte();
        const int device = packet.getByte();
        // -1 (a player holding nothing yet) travels as 65535.
        const int weapon = static_cast<short>(packet.getShort());
        const int skill = packet.getByte();
        const int experience = packet.getInt();
        const int kills = static_cast<short>(packet.getShort());
        const int deaths = static_cast<short>(packet.getShort());
        MpPlayer* player = GetMpPlayerByIndex(playerId);
        if (player == nullptr)
            continue;
        player->m_team = team;
        player->m_activeSkill = skill;
        player->m_experience = experience;
        player->m_kills = kills;
        player->m_deaths = deaths;
        // Team, skill and statistics are taken for any known player, but the slot and the avatar
        // are touched only for an entry in state 1.
        if (state != 1)
            continue;
        slot.state = 1;
        slot.team = static_cast<std::int8_t>(team);
        // A device byte of 255 becomes -1 in the slot, while the local variable keeps 255 for the
        // tests below.
        slot.device = static_cast<std::int8_t>(device);
        // The local avatar is left alone: the snapshot must not swap the weapon in the player's
        // hand, enable him or remove him.
        if (playerId == m_localPlayerIndex)
            continue;
        if (device != 255 && player->m_object)
        {
            player->m_object->Enable(true);
            if (weapon >= 0 && game)
                game->AvatarSwapWeapon(player->m_object, weapon);
        }
        else if (device == 255)
        {
            // A player in state 1 whose device is gone is removed, which also covers a quit
            // message that never took effect here.
            MP_RemoveGamePlayer(playerId);
        }
    }
    updateScoreBoard();
}

// Turns the amount the server says is left into a hit, so that the usual damage path runs on this
// device. The receiver needs an avatar; the attacker may be unknown, in which case the damage
// keeps the index and has no attacker object.
void MpManager::HandleDamage(GamePacket& packet)
{
    const int victim = packet.getByte();
    const float value = packet.getFloat16();
    const vector3df source = readPosition(packet);
    const int attackerIndex = packet.getByte();
    MpPlayer* record = GetMpPlayerByIndex(victim);
    if (record == nullptr || record->m_object == nullptr)
        return;
    IMpGameServices* game = IMpGameServices::Get();
    // The value in the message is what remains, of the armour if it is active and of health
    // otherwise, so it is compared with the same quantity here.
    const float current =
        game && game->IsArmorActive(victim) ? game->GetArmorAmount(victim) : record->m_object->GetHealth();
    MpPlayer* attacker = GetMpPlayerByIndex(attackerIndex);
    CDamage damage;
    // With 80 health here and 55 in the message, the damage is 25, which leaves this device at the
    // server's figure.
    damage.m_amount = current - value;
    damage.m_damageType = 15;
    damage.m_weaponId = 0;
    damage.m_hitPart = 0;
    damage.m_sourcePosition = source;
    damage.m_attackerIndex = attackerIndex;
    damage.m_attacker = attacker ? attacker->m_object : nullptr;
    // The health component notes the hit for regeneration, unless worn armour took it.
    record->m_object->ReceiveDamage(damage);
    IHealthServices* services = IHealthServices::Get();
    // Feedback goes only to those concerned: the hit notice to the local attacker, the hurt
    // direction to the local victim.
    if (services && attackerIndex == m_localPlayerIndex)
        services->OnHit();
    if (game && victim == m_localPlayerIndex)
        game->ShowHurtDirection(damage.m_attacker);
}

// Settles a death in three steps: the records of victim and killer, then camera and sounds if the
// local player died, then the HUD. An unknown victim ends it at once, while a null killer is
// allowed and is tested at each use.
void MpManager::HandleDead(GamePacket& packet)
{
    const int victimIndex = packet.getByte();
    const int killerIndex = packet.getByte();
    const int weapon = packet.getShort();
    const int experience = packet.getByte();
    // Two numbers share this byte: 0x31 gives 1 to the killer's OnKill and 3 to the victim's
    // OnDeath. The lowest bit is also passed to the kill notice, and the whole byte to the
    // experience notice.
    const int flags = packet.getByte();
    MpPlayer* victim = GetMpPlayerByIndex(victimIndex);
    MpPlayer* killer = GetMpPlayerByIndex(killerIndex);
    if (victim == nullptr)
        return;
    IMpGameServices* game = IMpGameServices::Get();
    victim->m_dead = true;
    if (victim->m_object)
        victim->m_object->SetHealth(0.0f);
    // In a suicide killer and victim are the same record, and both calls run on it.
    if (killer)
        killer->OnKill(victim, experience, flags & 0x0F);
    victim->OnDeath(killer, (flags >> 4) & 0x0F);
    if (game)
        game->StopCurrentTalkSound(victim->m_object);
    const bool localVictim = victimIndex == m_localPlayerIndex;
    if (localVictim && game)
    {
        game->StartKillCamera(killer ? killer->m_object : nullptr, killer == victim);
        // Before the match has started a death shows the kill camera but plays neither of the
        // sounds below.
        if (MP_MatchStarted())
        {
            if (IsTeamGame())
            {
                // A random team mate mourns the victim at the killer's place.
                std::vector<MpPlayer*> mates;
                // The victim is on his own team and so is among the candidates.
                for (MpPlayer* other : m_players)
                    if (other && other->m_team == victim->m_team)
                        mates.push_back(other);
                if (!mates.empty())
                {
                    MpPlayer* mate = mates[random(static_cast<int>(mates.size()))];
                    // The local player is the victim here, so this test drops a draw of the victim
                    // himself, and then no sorrow sound is played.
                    if (mate->m_index != m_localPlayerIndex && mate->m_object && killer && killer->m_object)
                        game->PlaySorrowSound(mate->m_object, killer->m_object->GetPosition());
                }
            }
            if (killer && killer != victim && killer->m_object)
                game->PlayKillSound(killer->m_object, killer->m_object->GetPosition());
        }
    }
    IHudServices* hud = IHudServices::Get();
    if (hud == nullptr)
        return;
    // A local suicide gives no experience notice.
    if (killerIndex == m_localPlayerIndex && !localVictim)
        hud->HudAddXPNotification(experience, flags);
    // The victim is not null here, so an unknown killer never counts as a suicide and is reported
    // by index through the kill notice. Notice 5 is for the local player's suicide, 6 for
    // another's.
    if (killer == victim)
        hud->HudAddNotification(victimIndex, localVictim ? 5 : 6);
    else
        hud->HudAddKillNotification(killerIndex, victimIndex, weapon, (flags & 1) != 0);
    hud->HudUpdateScoreBoard();
}

void MpManager::HandleCreateObject(GamePacket& packet)
{
    const int templateId = packet.getShort();
    // Replicated ids are negative and need the sign back: 65535 on the wire is -1. The template id
    // beside it is read without that cast.
    const int replicatedId = static_cast<short>(packet.getShort());
    const int zoneIndex = packet.getByte();
    const vector3df position = readPosition(packet);
    IMpGameServices* game = IMpGameServices::Get();
    // The services are tested first because the zone lookup goes through them; if they are
    // missing, the message is dropped with the same log line.
    if (game == nullptr || game->GetZoneByIndex(zoneIndex) == nullptr)
    {
        logLine("MP_HandleIncomingMessages: object in unknown zone %d dropped\n", zoneIndex);
        return;
    }
    // The server passes -1 in place of the id it received, so a client cannot choose the id of a
    // replicated object. A client goes on and creates the object under the id the server sent.
    if (IsServer())
    {
        MP_AddCreateObjectMessage(templateId, -1, zoneIndex, position);
        return;
    }
    int id = replicatedId;
    if (game->CreateReplicatedObject(templateId, id, zoneIndex, position) == nullptr)
        logLine("MP_HandleIncomingMessages: no free element of template %d\n", templateId);
}

// A flag of 1 starts the countdown; any other value puts the device into the waiting state.
void MpManager::HandleStartMatch(int flag)
{
    IMpGameServices* game = IMpGameServices::Get();
    if (flag == 1)
    {
        if (game)
            game->StopPostEffect();
        PlayStartMatchSound();
        m_countdown = START_COUNTDOWN_MS;
        m_countdownStage = START_COUNTDOWN_STAGE;
    }
    else
    {
        if (game)
            game->StartWaitingPostEffect();
        if (IHudServices* hud = IHudServices::Get())
            hud->HudShowWaitingText(true);
        // Clears a countdown that may already be running, so a match sent back to waiting does not
        // start on the old one.
        m_countdown = 0;
        m_countdownStage = 0;
    }
}
