#pragma once

// The create-game and join-game screens on the builder's main-menu movie, with the real match
// manager and transport: the multiplayer screens are made by their own makers, the match clock is
// injected, the transport runs on a loopback test port with broadcasts to 127.255.255.255, and the
// frames run the transport's per-frame work as the application does before the UI.

#include "tests/game/ui/mainmenu/MainMenuFixture.h"

#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/screens/MpMenuStates.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "tests/game/mp/CommsTestSupport.h"

#include <memory>
#include <string>

namespace createjoin_test
{

using commstest::Bytes;
using commstest::RawPeer;
using mainmenu_test::calls;

class CreateJoinFixture : public mainmenu_test::MainMenuFixture
{
protected:
    void SetUp() override
    {
        MainMenuFixture::SetUp();
        s_now = 100000;
        SMpShellServices mpShell;
        mpShell.getTime = [] { return s_now; };
        MP_InstallShellServices(mpShell);
        // A port that is free now; every datagram stays on loopback.
        {
            RawPeer probe(0, true);
            port = probe.port();
        }
        Comms::SetLocalNetwork(port, "127.255.255.255");

        // The strip glides by the application's frame step.
        SUiShellServices ui = UI_GetShellServices();
        ui.getFrameStep = [] { return 33; };
        UI_InstallShellServices(ui);

        m_mp = std::make_unique<MpManager>();
        // The base made the multiplayer screens as recorders; make the real ones.
        manager->SetInternalState(2);
        MP_RegisterMenuStates();
        OpenMovie();
        Frame();
    }

    void TearDown() override
    {
        MainMenuFixture::TearDown();
        m_mp.reset();
        Comms::SetLocalNetwork(Comms::DEFAULT_PORT, "255.255.255.255");
        MP_InstallShellServices(SMpShellServices());
    }

    /// One frame of 33 ms: the clock advances, the transport runs, then the UI.
    void NetFrame()
    {
        s_now += 33;
        for (Comms* other : m_otherTransports)
            other->update();
        if (Comms* comms = m_mp->GetComms())
            comms->update();
        Frame();
    }
    void NetFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            NetFrame();
    }
    /// Frames until `ms` milliseconds of match clock have passed.
    void RunFor(int ms)
    {
        const int end = s_now + ms;
        while (s_now < end)
            NetFrame();
    }
    /// A press and a release in one frame, then `after` frames.
    void NetTap(int x, int y, int after = 10)
    {
        Press(x, y);
        Release(x, y);
        // The press reaches the screen on the first frame, its release on the next.
        NetFrame();
        NetFrame();
        NetFrames(after);
    }

    /// Pushes the screens in order with the transport kind set, then lets them animate in.
    void Open(int transportKind, const std::vector<const char*>& names)
    {
        m_mp->m_transportKind = transportKind;
        for (const char* name : names)
            manager->PushMenu(name, false);
        NetFrames(10);
    }

    std::string Top() const
    {
        const std::vector<std::string> screens = Screens();
        return screens.empty() ? std::string() : screens.back();
    }
    /// The kind shown by the main-menu confirmation dialog when it is on top; -1 otherwise.
    int ConfirmKind() const
    {
        if (Top() != "MainMenuConfirm")
            return -1;
        Menus::MainMenuConfirm* confirm = manager->ConfirmForActionMainMenu();
        return confirm ? confirm->GetConfirmActionType() : -1;
    }

    /// Transports of other devices (hosts) run before this device's in each frame; not owned.
    std::vector<Comms*> m_otherTransports;
    inline static int s_now = 0;
    unsigned short port = 0;
    std::unique_ptr<MpManager> m_mp;
};

} // namespace createjoin_test
