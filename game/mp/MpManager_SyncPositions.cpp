// Position replication: the position messages, the received histories and where each avatar is
// drawn at its render time.
#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "game/mp/Comms.h"
#include "game/mp/GamePacket.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/UDPPacket.h"
#include "game/objects/CGameObject.h"

#include <climits>
#include <cmath>

namespace
{

void logLine(const char* text, int a = 0, int b = 0, int c = 0, int d = 0)
{
    vitrel::os::Printer::logf(vitrel::ELL_INFORMATION, text, a, b, c, d);
}

/// The drawing of the other players' positions, frame by frame: late samples, extrapolation,
/// respawn snaps. A busy or slow peer makes these every frame of a normal match, so they are shown
/// only at the debug log level.
void logRender(const char* text, int a = 0, int b = 0, int c = 0, int d = 0)
{
    vitrel::os::Printer::logf(vitrel::ELL_DEBUG, text, a, b, c, d);
}

using vector3df = vitrel::core::vector3d<float>;

/// Samples a received history keeps (at most one less after each insertion).
constexpr int kPositionHistoryMax = 64;
/// Two samples further apart than this are a respawn, not a move.
constexpr int kRespawnSnapDistance = 400;
/// Past the newest sample, positions are extrapolated up to this many ms.
constexpr int kExtrapolationLimitMs = 59;

vector3df toVector(const MpPlayer::PlayerPosition& p)
{
    return vector3df(p.x, p.y, p.z);
}

/// `a` − `b` without overflow: sample times come from peers.
long long span(int a, int b)
{
    return static_cast<long long>(a) - b;
}

/// Whether two samples lie further apart than a move: the distance is taken truncated to whole
/// units. Positions come from peers, so the distance is compared as a float (a NaN is no snap)
/// rather than cast to an integer it may not fit.
bool snapsApart(const vector3df& a, const vector3df& b)
{
    return std::floor(a.getDistanceFrom(b)) > static_cast<float>(kRespawnSnapDistance);
}

/// Whether two samples lie further apart than a move for the velocity: the distance itself, not
/// truncated (400.5 units apart is a respawn here).
bool movesApart(const vector3df& a, const vector3df& b)
{
    return a.getDistanceFrom(b) > static_cast<float>(kRespawnSnapDistance);
}

/// One position message: match time, player and zone, animation state, position, yaw, pitch.
void writePosition(UDPPacket& packet, int time, int player, int zone, int animation,
                   const vector3df& position, float yaw, float pitch)
{
    // An object outside every zone (none in a running match) is sent in zone 0 rather than as an
    // index no level has.
    if (zone < 0 || zone > 31)
        zone = 0;
    packet.addByte(MP_MESSAGE_POSITION);
    packet.addInt(time);
    packet.addByte(static_cast<unsigned char>((player & 0x0F) | ((zone & 0x0F) << 4)));
    packet.addByte(static_cast<unsigned char>(animation & 0xFF));
    packet.addFloat16(position.X);
    packet.addFloat16(position.Y);
    packet.addFloat16(position.Z);
    packet.addByte(static_cast<unsigned char>(static_cast<int>(yaw / 359.0f * 255.0f) & 0xFF));
    const int code = static_cast<int>(pitch * 0.5f) + 45;
    packet.addByte(static_cast<unsigned char>((code & 0x7F) | ((zone & 0x10) << 3)));
}

} // namespace

void MpManager::MP_InitPositionsMessage()
{
    m_positions.reset(new UDPPacket(m_positionsBuffer, DATAGRAM_BUFFER_SIZE));
}

void MpManager::MP_AddToPositionsMessage(int player)
{
    MpPlayer* record = GetMpPlayerByIndex(player);
    if (record == nullptr || record->m_renderedPositions.empty())
        return;
    if (m_positions == nullptr)
        MP_InitPositionsMessage();
    if (DATAGRAM_BUFFER_SIZE - m_positions->getCursor() < MP_MESSAGES_LENGTHS[MP_MESSAGE_POSITION])
        return;
    const MpPlayer::PlayerPosition& newest = record->m_renderedPositions.back();
    CGameObject* object = record->m_object;
    IMpGameServices* game = IMpGameServices::Get();
    const int zone = object && game ? game->GetZoneIndex(object->GetZone()) : 0;
    const float yaw = object ? object->GetRotation().Z : 0.0f;
    writePosition(*m_positions, newest.time, player, zone, record->m_actionBits, toVector(newest), yaw,
                  record->m_aimPitch);
}

void MpManager::MP_ServerSendPositionsMessage()
{
    if (m_comms == nullptr)
        return;
    IMpGameServices* game = IMpGameServices::Get();
    if (MpPlayer* local = GetLocalMpPlayer(); local && game)
        local->m_aimPitch = game->GetLocalAimPitch();
    for (const PlayerDetails& slot : m_playerDetails)
    {
        if (slot.device >= 0)
            MP_AddToPositionsMessage(slot.playerId);
    }
    if (m_positions == nullptr)
        return;
    m_positions->packMessage();
    const int length = m_positions->getMessageLen();
    if (length < UDPPacket::HEADER_SIZE + 1)
        return;
    for (int device = 1; device < Comms::MAX_DEVICES; ++device)
    {
        if (!m_deviceSynced[device] || !m_comms->IsDeviceConnected(device))
            continue;
        if (m_comms->PutMessageInQueue(m_positionsBuffer, length, device, false, false, true) != 1)
            logLine("MP_ServerSendPositionsMessage: m_playerPositions message failed\n");
    }
}

namespace
{

void sendOwnPosition(MpManager& mp, Comms* comms, int timeShift)
{
    MpPlayer* local = mp.GetLocalMpPlayer();
    if (comms == nullptr || local == nullptr || local->m_renderedPositions.empty())
        return;
    const MpPlayer::PlayerPosition& newest = local->m_renderedPositions.back();
    CGameObject* object = local->m_object;
    IMpGameServices* game = IMpGameServices::Get();
    const int zone = object && game ? game->GetZoneIndex(object->GetZone()) : 0;
    const float yaw = object ? object->GetRotation().Z : 0.0f;
    UDPPacket packet(UDPPacket::HEADER_SIZE + MP_MESSAGES_LENGTHS[MP_MESSAGE_POSITION]);
    writePosition(packet, newest.time + timeShift, local->m_index, zone, local->m_actionBits,
                  toVector(newest), yaw, game ? game->GetLocalAimPitch() : 0.0f);
    packet.packMessage();
    comms->PutMessageInQueue(packet.getMessageBody(), packet.getMessageLen(), 0, false, false, true);
}

} // namespace

void MpManager::MP_ClientSendPositionsMessage()
{
    sendOwnPosition(*this, m_comms, 0);
}

// No state calls this on this platform: the graphics context is never reported lost, so the state
// that reloads GPU resources after such a loss (and would call this each frame while it reloads)
// is not built.
void MpManager::MP_ClientFAKESendPositionsMessage()
{
    // While the graphics reload the server must not take this client for gone: a position far
    // ahead keeps it drawn where it stands.
    const int now = MP_GetTime();
    if (m_lastFakePositionsTime != 0 && now - m_lastFakePositionsTime < 1000)
        return;
    m_lastFakePositionsTime = now;
    sendOwnPosition(*this, m_comms, 15000);
}

void MpManager::HandlePosition(GamePacket& packet)
{
    const int time = packet.getInt();
    const int playerAndZone = packet.getByte();
    const int animation = packet.getByte();
    const float x = packet.getFloat16();
    const float y = packet.getFloat16();
    const float z = packet.getFloat16();
    const int yawCode = packet.getByte();
    const int pitchAndZone = packet.getByte();
    const int player = playerAndZone & 0x0F;
    const int zoneIndex = (playerAndZone >> 4) | ((pitchAndZone & 0x80) >> 3);
    if (!IsServer() && (m_players.empty() || player == m_localPlayerIndex))
        return;
    MpPlayer* record = GetMpPlayerByIndex(player);
    if (record == nullptr)
    {
        logLine("MP_HandleIncomingMessages: position of unknown player %d dropped\n", player);
        return;
    }
    IMpGameServices* game = IMpGameServices::Get();
    IZone* zone = game ? game->GetZoneByIndex(zoneIndex) : nullptr;
    if (zone == nullptr)
    {
        logLine("MP_HandleIncomingMessages: position in unknown zone %d dropped\n", zoneIndex);
        return;
    }
    MpPlayer::PlayerPosition sample;
    sample.x = x;
    sample.y = y;
    sample.z = z;
    sample.time = time;
    insertSorted(record->m_receivedPositions, sample, kPositionHistoryMax);
    record->m_aimPitch = static_cast<float>(((pitchAndZone & 0x7F) - 45) * 2);
    record->m_actionBits = animation;
    if (CGameObject* object = record->m_object)
    {
        object->SetRotation(vector3df(0.0f, 0.0f, static_cast<float>(yawCode) / 255.0f * 359.0f));
        object->ChangeZone(zone);
    }
}

int MpManager::insertSorted(std::vector<MpPlayer::PlayerPosition>& history,
                            const MpPlayer::PlayerPosition& sample, int maximum)
{
    int result = -1;
    if (history.empty() || sample.time > history.back().time)
    {
        history.push_back(sample);
        result = 0;
    }
    else
    {
        for (std::size_t i = 0; i + 1 < history.size(); ++i)
        {
            if (history[i].time < sample.time && sample.time < history[i + 1].time)
            {
                history.insert(history.begin() + static_cast<std::ptrdiff_t>(i + 1), sample);
                result = static_cast<int>(i + 1);
                break;
            }
        }
    }
    if (maximum > 0 && static_cast<int>(history.size()) >= maximum)
        history.erase(history.begin(),
                      history.begin() + static_cast<std::ptrdiff_t>(history.size() - (maximum - 1)));
    return result;
}

vitrel::core::vector3d<float> MpManager::MP_GetVelocity(int player, int renderTime)
{
    MpPlayer* record = GetMpPlayerByIndex(player);
    if (record == nullptr || record->m_lastRenderTime == 0 || record->m_receivedPositions.size() < 2)
        return vector3df(0.0f, 0.0f, 0.0f);
    const std::vector<MpPlayer::PlayerPosition>& history = record->m_receivedPositions;
    const MpPlayer::PlayerPosition& a = history[history.size() - 2];
    const MpPlayer::PlayerPosition& b = history.back();
    const vector3df delta = toVector(b) - toVector(a);
    // A render time before the last one (a clock correction) moves nothing: taken unsigned it
    // would fling the avatar across the map.
    if (movesApart(toVector(a), toVector(b)) || b.time <= a.time || renderTime < record->m_lastRenderTime)
        return vector3df(0.0f, 0.0f, 0.0f);
    const float factor = static_cast<float>(span(renderTime, record->m_lastRenderTime)) /
                         static_cast<float>(span(b.time, a.time));
    return delta * factor;
}

vitrel::core::vector3d<float> MpManager::GetNextRenderPosition(int player)
{
    MpPlayer* record = GetMpPlayerByIndex(player);
    if (record == nullptr)
        return vector3df(0.0f, 0.0f, 0.0f);
    const vector3df current =
        record->m_object ? record->m_object->GetPosition() : record->m_lastKnownPosition;
    const std::vector<MpPlayer::PlayerPosition>& history = record->m_receivedPositions;
    const int n = static_cast<int>(history.size());
    // The render delay comes from the server: a value that puts the render time outside the clock's
    // range draws the object where it is.
    const long long renderTime = span(MP_GetMatchTime(), record->m_renderDelay);
    if (renderTime < INT_MIN || renderTime > INT_MAX)
        return current;
    const int t = static_cast<int>(renderTime);
    if (n <= 2 || t <= 0)
        return current;
    const MpPlayer::PlayerPosition& newest = history.back();
    if (t < newest.time)
    {
        const int i = MpPlayer::GetIndexOfPositionInTime(history, t);
        if (i < 0)
        {
            logRender(
                "GetNextRender position OUT of Sync! last recv %d, first recv %d, curr time %d, sizeRecv "
                "%d\n",
                newest.time, history.front().time, t, n);
            return current;
        }
        if (t < record->m_respawnTime)
        {
            logRender("GetNextRender Respawn detected - renderTime: %d, respawn time: %d !!!\n", t,
                      record->m_respawnTime);
            return record->m_respawnPosition;
        }
        if (history[i].time < record->m_respawnTime)
        {
            logRender("GetNextRender Respawn detected messages SCRAMBLED !!! - renderTime: %d, respawn time: "
                      "%d !!!\n",
                      t, record->m_respawnTime);
            return record->m_respawnPosition;
        }
        record->m_respawnPosition = vector3df(0.0f, 0.0f, 0.0f);
        const MpPlayer::PlayerPosition& a = history[i];
        const MpPlayer::PlayerPosition& b = history[i + 1];
        if (snapsApart(toVector(a), toVector(b)))
        {
            logRender("GetNextRender Respawn detected! _sizePosRecv: %d\n", n);
            return toVector(b);
        }
        // a.time <= t < b.time: the span is never zero.
        const float before = static_cast<float>(span(t, a.time));
        const float after = static_cast<float>(span(b.time, t));
        const vector3df result =
            (toVector(b) * before + toVector(a) * after) / static_cast<float>(span(b.time, a.time));
        if (snapsApart(result, current))
            logRender("GetNextRender Respawn detected(a skiped one)! _sizePosRecv: %d\n", n);
        return result;
    }
    const long long late = span(t, newest.time);
    if (late <= kExtrapolationLimitMs)
    {
        logRender("GetNextRender Extrapolation needed - will cause snap delta time: %d\n",
                  static_cast<int>(late));
        ++record->m_extrapolationCount;
        const vector3df velocity = MP_GetVelocity(player, t);
        if (velocity == vector3df(0.0f, 0.0f, 0.0f))
            return toVector(newest);
        return current + velocity;
    }
    if (record->m_dead)
        return current;
    ++record->m_disconnectCount;
    logRender("GetNextRender Disconnect needed - delta: %d %d\n", static_cast<int>(late), n);
    return current;
}
