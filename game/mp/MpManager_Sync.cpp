// The shared match clock: the server measures each joining client's round trip, sets its clock and
// render delay and admits it.
#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "game/mp/Comms.h"
#include "game/mp/GamePacket.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"

#include <algorithm>

namespace
{

/// The sync counter at which the server chooses the fastest exchange: 50 requests, then twenty
/// frames for late answers.
constexpr int kSyncEnd = 70;
constexpr int kMaxRenderDelay = 310;
constexpr int kBackgroundDisconnectMs = 8000;

void logLine(const char* text, int a = 0, int b = 0)
{
    vitrel::os::Printer::logf(vitrel::ELL_INFORMATION, text, a, b);
}

} // namespace

void MpManager::MP_SetRenderDelay(int device, unsigned roundTrip)
{
    const unsigned delay = std::min(static_cast<unsigned>(kMaxRenderDelay), (roundTrip + 100u) / 2u + 75u);
    const int player = MP_GetPlayerIndexForDevice(device);
    if (MpPlayer* record = GetMpPlayerByIndex(player))
        record->m_renderDelay = static_cast<int>(delay);
    logLine("Render delay for player %d is %d\n", player, static_cast<int>(delay));
}

void MpManager::MP_ServerSyncPlayers()
{
    if (m_comms == nullptr)
        return;
    const int now = MP_GetTime();
    if (m_matchClockZero == 0)
        m_matchClockZero = now;
    for (int device = 0; device < Comms::MAX_DEVICES; ++device)
    {
        int& counter = m_syncCounter[device];
        if (counter == -1)
            continue;
        int* samples = m_clockSamples + device * CLOCK_SAMPLES;
        if (counter < CLOCK_SAMPLES)
        {
            if (now - m_lastClockRequest[device] > POSITION_SYNC_INTERVAL)
            {
                samples[counter] = m_matchClockZero - now;
                MP_SendReqClock(counter, device);
                ++counter;
                m_lastClockRequest[device] = now;
            }
            continue;
        }
        if (counter < kSyncEnd)
        {
            // Twenty frames for late answers.
            ++counter;
            continue;
        }
        // Answered samples hold a round trip; unanswered ones stay at or below 0.
        int best = -1;
        for (int i = 0; i < CLOCK_SAMPLES; ++i)
        {
            if (samples[i] > 0 && (best < 0 || samples[i] < samples[best]))
                best = i;
        }
        counter = -1;
        if (best < 0)
        {
            MP_RemovePlayer(device);
            continue;
        }
        const int roundTrip = samples[best];
        m_comms->InitRtt(device, roundTrip);
        m_comms->SendTimeSynctoClient(device, m_clockOffsets[device * CLOCK_SAMPLES + best]);
        MP_SetRenderDelay(device, static_cast<unsigned>(roundTrip));
        m_clientReady[device] = true;
        logLine("MpManager: Client %d ready to start. Rtt %d\n", device, roundTrip);
        if (m_startDelay == 0)
            m_startDelay = MP_GetMatchTime();
        MP_ServerSendStartGame(device);
        MP_ServerSendNewPlayerMessage(MP_GetPlayerIndexForDevice(device));
        MP_ServerSendGameState(device);
        MP_ServerSendPlayerInfo(device, true);
        m_deviceSynced[device] = true;
        // A removal above may have ended the transport.
        if (m_comms == nullptr)
            return;
    }
}

void MpManager::HandleClock(GamePacket& packet, int device)
{
    const int index = packet.getByte();
    const int clientClock = packet.getInt();
    if (index >= CLOCK_SAMPLES || device < 0 || device >= Comms::MAX_DEVICES)
    {
        logLine("MP_HandleIncomingMessages: clock answer %d from device %d dropped\n", index, device);
        return;
    }
    const int k = device * CLOCK_SAMPLES + index;
    const int now = MP_GetTime();
    const int s = m_clockSamples[k];
    if (s > 0)
    {
        // Already answered: a repeated answer would replace the round trip with a longer one.
        logLine("MP_HandleIncomingMessages: repeated clock answer %d from device %d dropped\n", index,
                device);
        return;
    }
    // The midpoint of the request's send and receive times on the match clock, less the client's
    // clock (s is zero less the send time).
    m_clockOffsets[k] = ((now - m_matchClockZero) - s) / 2 - clientClock;
    m_clockSamples[k] = now - (m_matchClockZero - s);
}

bool MpManager::MP_ClientSync()
{
    MP_HandleIncomingMessages();
    if (m_clientSyncState == 0)
    {
        MP_SendPlayerState(m_localPlayerIndex);
        m_clientSyncState = 1;
    }
    return m_clientSyncState == 2;
}

bool MpManager::EstimateDisconnectIfInBackground(int ms)
{
    return ms > kBackgroundDisconnectMs;
}
