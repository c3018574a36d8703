// The connectivity watch: how often the other players' positions ran out judges their link; a client
// warns, then leaves on a bad link, and the server kicks a player whose link stays bad.
#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"
#include "game/mp/Comms.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/objects/IHudServices.h"

namespace
{

// Late frames are counted over a window longer than this before a player is judged, so one slow
// frame changes nothing.
constexpr int kWindowMs = 2000;
// The countdown drops by one after more than 950 ms, so its eight steps take at least 8 × 951 =
// 7608 ms.
constexpr int kCountdownStepMs = 950;
constexpr int kCountdownStart = 8;
constexpr int kKickAfterMs = 8000;

void logLine(const char* text, int a = 0)
{
    vitrel::os::Printer::logf(vitrel::ELL_INFORMATION, text, a);
}

void showWarning(bool show)
{
    if (IHudServices* hud = IHudServices::Get())
        hud->HudShowConnectivityProblem(show);
}

} // namespace

// The order matters: a countdown that reaches 0 in the first call is acted on by the second in the
// same pass.
void MpManager::UpdateConnectivity()
{
    ComputeConnectivityState();
    HandleConnectivityState();
}

// Turns the counts that GetNextRenderPosition raises into a state per player: 0 good, 1
// extrapolating, 2 out of positions. The limit is one second's worth of frames: at 30 fps, 31 late
// draws in a window are enough, 30 are not.
void MpManager::ComputeConnectivityState()
{
    const int now = MP_GetTime();
    // The countdown stops at 0, which HandleConnectivityState takes as run out; -1 means none is
    // running.
    if (m_badConnectivityCountdown > 0 && now - m_badConnectivityTimer > kCountdownStepMs)
    {
        --m_badConnectivityCountdown;
        m_badConnectivityTimer = now;
    }
    const int fps = MP_GetFps();
    for (const PlayerDetails& slot : m_playerDetails)
    {
        if (slot.device < 0 || slot.playerId == m_localPlayerIndex)
            continue;
        MpPlayer* player = GetMpPlayerByIndex(slot.playerId);
        if (player == nullptr || now - player->m_connectivityWindowStart <= kWindowMs)
            continue;
        player->m_connectivityState = 0;
        if (player->m_extrapolationCount > fps)
            player->m_connectivityState = 1;
        // Tested last so that running out of positions outranks extrapolation when both counts are
        // over the limit.
        if (player->m_disconnectCount > fps)
        {
            player->m_connectivityState = 2;
            // Set just once per bad run, so it keeps the time the run was first judged bad; one
            // better window clears it.
            if (player->m_badSince == 0)
                player->m_badSince = now;
        }
        else
        {
            player->m_badSince = 0;
        }
        player->m_connectivityWindowStart = now;
        player->m_extrapolationCount = 0;
        player->m_disconnectCount = 0;
    }
}

void MpManager::HandleConnectivityState()
{
    if (m_comms == nullptr)
        return;
    const int now = MP_GetTime();
    const int connection = m_comms->GetConnectionType();
    if ((connection == COMMS_CONNECTION_ONLINE || connection == COMMS_CONNECTION_WIFI) && !MP_IsWLanEnabled())
    {
        MP_PushConnectionLost(24);
        return;
    }
    if (connection == COMMS_CONNECTION_BLUETOOTH && !m_comms->IsBTDeviceConnected())
    {
        MP_ShowConfirmDialog(26);
        return;
    }
    if (IsServer())
    {
        for (const PlayerDetails& slot : m_playerDetails)
        {
            // Device 0 is skipped as well as negative ones: clients address the server itself as
            // device 0.
            if (slot.device <= 0 || slot.playerId == m_localPlayerIndex)
                continue;
            const MpPlayer* player = GetMpPlayerByIndex(slot.playerId);
            // With m_badSince at 10000, the kick comes on the first pass at 18001 or later, unless
            // a better window resets it before then.
            if (player == nullptr || player->m_badSince == 0 || now - player->m_badSince <= kKickAfterMs)
                continue;
            logLine("Server KICK player: %d\n", slot.playerId);
            MP_RemovePlayer(slot.device);
            // Removing a player can end the transport, and the code after the loop still uses it.
            if (m_comms == nullptr)
                return;
        }
    }
    else
    {
        // A client judges its link by a single player: the lowest assigned index, other than its
        // own, that has a record.
        const MpPlayer* judged = nullptr;
        for (int index = 0; index < PLAYER_DETAILS_SLOTS && judged == nullptr; ++index)
        {
            if (index == m_localPlayerIndex || !MP_IsPlayerAssigned(index))
                continue;
            judged = GetMpPlayerByIndex(index);
        }
        if (judged != nullptr)
        {
            // State 1 leaves a running countdown alone; just state 0 stops it and hides the
            // warning.
            if (judged->m_connectivityState == 1)
            {
                m_lowConnectivity = true;
                logLine("Low connectivity detected!! with: %d\n", judged->m_index);
            }
            else if (judged->m_connectivityState == 2)
            {
                m_badConnectivity = true;
                // The -1 test starts the countdown once; without it, each pass in state 2 would
                // set it back to 8.
                if (m_badConnectivityCountdown == -1)
                {
                    m_badConnectivityCountdown = kCountdownStart;
                    m_badConnectivityTimer = now;
                    logLine("Bad connectivity detected!! with: %d\n", judged->m_index);
                    showWarning(true);
                }
            }
            else
            {
                m_lowConnectivity = false;
                m_badConnectivity = false;
                m_badConnectivityCountdown = -1;
                showWarning(false);
            }
        }
        // Checked outside the judged block, so a countdown that has run out still ends the game
        // when no other player is left to judge.
        if (m_badConnectivityCountdown == 0)
        {
            m_lowConnectivity = false;
            m_badConnectivity = false;
            m_badConnectivityCountdown = -1;
            logLine("Client: quit game because of bad connectivity\n");
            MP_PushConnectionLost(24);
            return;
        }
    }
    if (IsServer() || m_comms->IsConnected())
        return;
    logLine("Client: quit game because i am not longer connected!\n");
    // The kick flag picks the kind of notice and is cleared before the push, so a later loss is
    // not reported as a kick.
    const int kind = m_bKickedByServer ? 27 : 24;
    m_bKickedByServer = false;
    MP_PushConnectionLost(kind);
}
