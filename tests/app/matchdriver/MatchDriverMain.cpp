// A headless game process for local-match tests: it hosts or joins a Wi-Fi match on loopback
// through the real screens, states and transport, on the harness's writer-made levels, and runs
// frames only when its controller asks, so that two such processes advance in a known order.
//
//   mp_match_driver --role host|join --data DIR --save DIR --port N
//
// Commands on standard input, one a line; each is answered by one line on standard output:
//   run N   runs N frames, then answers with the status line (below)
//   leave   asks to quit the match through the in-game menu (done by the next frames)
//   exit    stops the game and ends the process with status 0
// The status line: "status phase=<menu|loading|match> top=<screen|-> local=<index>
// self=<x>,<y>,<z> peer=<index>:<x>,<y>,<z> peerport=<port> devices=<n>": self is where the own
// player is; peer is "-" until another player's avatar is in play, then its index and the last
// position the match received for it ("-" before the first); peerport is 0 until the host has a
// connected device; devices counts the devices the transport knows (-1 without a transport).

#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "engine/core/vector3d.h"
#include "game/level/CLevel.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/screens/JoinGameMenu.h"
#include "game/objects/CGameObject.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "tests/app/matchdriver/LocalMatchHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace
{

using matchharness::LocalMatchHarness;
using vector3df = vitrel::core::vector3d<float>;

/// Where each role holds its own player during the match.
const vector3df kHostSpot(120.0f, 0.0f, 240.0f);
const vector3df kJoinSpot(-160.0f, 0.0f, 80.0f);

class Driver
{
public:
    Driver(LocalMatchHarness& game, bool host) : m_game(game), m_host(host) {}

    /// Brings the game to the create or join screen; the host creates its match at once.
    bool Begin()
    {
        m_game.App()->PushState(new GS_FlashMainMenu(false));
        m_game.Frames(3);
        m_game.Ui()->PushMenu("MultiplayerMenu", false);
        m_game.Frames(10);
        m_game.Tap(matchharness::kLocalWiFi);
        if (m_game.Top() != "LocalGameMenu")
            return false;
        m_game.Tap(m_host ? matchharness::kCreateGame : matchharness::kJoinGame);
        if (m_host)
        {
            m_game.Tap(matchharness::kCreate);
            return m_game.RunUntilTop(Application::KIND_GAMEPLAY, 200);
        }
        return m_game.Top() == "JoinGameMenu";
    }

    void RunFrame()
    {
        if (m_pendingRelease)
        {
            m_game.Release(m_pendingX, m_pendingY);
            m_pendingRelease = false;
        }
        if (m_wait > 0)
            --m_wait;
        else
            Act();
        m_game.Frame();
        if (InMatch())
            HoldPlayer();
    }

    void Leave() { m_leaving = true; }

    std::string Status() const
    {
        const bool match = InMatch();
        const char* phase = match ? "match" : m_game.TopIs(Application::KIND_LOADING) ? "loading" : "menu";
        std::string top = m_game.Top();
        if (top.empty())
            top = "-";
        MpManager* mp = MpManager::Singleton;
        const int local = mp ? mp->m_localPlayerIndex : -1;
        char self[96] = "-";
        char peer[96] = "-";
        if (match)
        {
            CLevel* level = CLevel::GetLevel();
            if (CGameObject* player = level->GetPlayer())
                formatPosition(self, sizeof self, player->GetPosition());
            for (int i = 0; i < 12; ++i)
            {
                CGameObject* avatar = level->GetPlayerWithIndex(i);
                if (i == local || !avatar || !avatar->IsEnabled())
                    continue;
                // The peer's position as the match last received it.
                const MpPlayer* record = mp ? mp->GetMpPlayerByIndex(i) : nullptr;
                if (record && !record->m_receivedPositions.empty())
                {
                    const MpPlayer::PlayerPosition& last = record->m_receivedPositions.back();
                    char position[80];
                    formatPosition(position, sizeof position, vector3df(last.x, last.y, last.z));
                    std::snprintf(peer, sizeof peer, "%d:%s", i, position);
                }
                else
                {
                    std::snprintf(peer, sizeof peer, "%d:-", i);
                }
                break;
            }
        }
        return std::string("status phase=") + phase + " top=" + top + " local=" + std::to_string(local) +
               " self=" + self + " peer=" + peer + " peerport=" + std::to_string(PeerPort()) +
               " devices=" + std::to_string(Devices());
    }

private:
    static void formatPosition(char* out, std::size_t size, const vector3df& p)
    {
        std::snprintf(out, size, "%.2f,%.2f,%.2f", p.X, p.Y, p.Z);
    }

    bool InMatch() const { return m_game.TopIs(Application::KIND_GAMEPLAY) && CLevel::GetLevel(); }

    /// Devices the transport knows, -1 without a transport.
    static int Devices()
    {
        MpManager* mp = MpManager::Singleton;
        Comms* comms = mp ? mp->GetComms() : nullptr;
        return comms ? comms->GetDevicesNo() : -1;
    }

    /// The port of the host's first connected device, 0 before one has joined.
    static int PeerPort()
    {
        MpManager* mp = MpManager::Singleton;
        Comms* comms = mp ? mp->GetComms() : nullptr;
        if (!comms || !comms->IsServer())
            return 0;
        for (int device = 1; device < Comms::MAX_DEVICES; ++device)
        {
            const DeviceDetails* details = comms->GetDeviceDetails(device);
            if (details && details->address && comms->IsDeviceConnected(device))
                return ntohs(details->address->sin_port);
        }
        return 0;
    }

    /// A finger down now and up before the next frame; then `wait` frames pass before the next act.
    void TapLater(const int* point, int wait)
    {
        m_game.Press(point[0], point[1]);
        m_pendingX = point[0];
        m_pendingY = point[1];
        m_pendingRelease = true;
        m_wait = wait;
    }

    void Act()
    {
        if (m_leaving)
        {
            ActLeaving();
            return;
        }
        if (m_host || InMatch())
            return;
        // The joining side picks the first listed game once its search has found a host, then
        // joins it.
        if (m_game.Top() != "JoinGameMenu")
            return;
        const auto* join =
            static_cast<const Menus::JoinGameMenu*>(m_game.Ui()->GetMenuFX()->GetState("JoinGameMenu"));
        // The table is filled once the search has run its course.
        if (!join || join->GetPageCount() == 0 || join->GetGames().empty())
            return;
        if (join->GetSelectedGame() < 0)
            TapLater(matchharness::kFirstGameRow, 12);
        else if (!m_joinTapped)
        {
            TapLater(matchharness::kJoin, 12);
            m_joinTapped = true;
        }
    }

    /// The pause button's in-game menu, then the device back key for quit and for yes.
    void ActLeaving()
    {
        if (InMatch())
        {
            if (!m_game.TopIs(Application::KIND_INGAME_MENU))
                CLevel::GetLevel()->OpenIngameMenu();
            m_wait = 5;
            return;
        }
        if (m_game.TopIs(Application::KIND_INGAME_MENU) && m_backKeys < 2)
        {
            m_game.App()->DeviceBtnPressed_Back();
            ++m_backKeys;
            m_wait = 12;
        }
    }

    /// Keeps the own player on its role's spot. The harness's levels have no character templates,
    /// so the player object carries no player component; the spot goes into the match's drawn-
    /// position history as that component records it each frame, which is what positions are
    /// sent from.
    void HoldPlayer()
    {
        CGameObject* player = CLevel::GetLevel()->GetPlayer();
        MpManager* mp = MpManager::Singleton;
        if (!player || !mp)
            return;
        const vector3df& spot = m_host ? kHostSpot : kJoinSpot;
        player->SetPosition(spot);
        if (MpPlayer* local = mp->GetLocalMpPlayer())
            local->AddRenderedPosition(
                MpPlayer::PlayerPosition{spot.X, spot.Y, spot.Z, mp->MP_GetMatchTime()});
    }

    LocalMatchHarness& m_game;
    bool m_host;
    bool m_leaving = false;
    bool m_joinTapped = false;
    int m_backKeys = 0;
    int m_wait = 0;
    bool m_pendingRelease = false;
    int m_pendingX = 0;
    int m_pendingY = 0;
};

int usage(const char* name)
{
    std::fprintf(stderr, "usage: %s --role host|join --data DIR --save DIR --port N\n", name);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string role;
    std::string data;
    std::string save;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--role")
            role = argv[i + 1];
        else if (option == "--data")
            data = argv[i + 1];
        else if (option == "--save")
            save = argv[i + 1];
        else if (option == "--port")
            port = std::atoi(argv[i + 1]);
        else
            return usage(argv[0]);
    }
    if ((role != "host" && role != "join") || data.empty() || save.empty() || port <= 0 || port > 65535)
        return usage(argv[0]);

    LocalMatchHarness game;
    std::string error;
    if (!game.Start(data, save, static_cast<unsigned short>(port), error))
    {
        std::printf("failed %s\n", error.c_str());
        return 1;
    }
    Driver driver(game, role == "host");
    if (!driver.Begin())
    {
        std::printf("failed the %s screens did not lead on (top %s)\n", role.c_str(), game.Top().c_str());
        return 1;
    }
    std::printf("ready %s\n", driver.Status().c_str());
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line))
    {
        if (line.compare(0, 4, "run ") == 0)
        {
            const int frames = std::atoi(line.c_str() + 4);
            for (int i = 0; i < frames && i < 10000; ++i)
                driver.RunFrame();
            std::printf("%s\n", driver.Status().c_str());
        }
        else if (line == "leave")
        {
            driver.Leave();
            std::printf("leaving\n");
        }
        else if (line == "exit")
        {
            break;
        }
        else
        {
            std::printf("unknown %s\n", line.c_str());
        }
        std::fflush(stdout);
    }
    game.Stop();
    return 0;
}
