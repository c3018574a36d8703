// A local Wi-Fi match from the main menu and back, through the application's own states: the
// front-end state over the builder's main-menu movie, taps through the multiplayer menu, the
// local-game hub and the create-game screen, the loading state and the gameplay state of a
// writer-made level with the host's match running on loopback, then the in-game menu's quit, the
// menus' loading state and the front end reopening the screens the return target names.

#include "app/Application.h"
#include "app/GS_FlashMainMenu.h"
#include "app/GS_Loading.h"
#include "game/level/CLevel.h"
#include "game/level/LevelInfo.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpMessageTypes.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/menus/FlashManager.h"
#include "tests/app/matchdriver/LocalMatchHarness.h"
#include "tests/game/mp/CommsTestSupport.h"
#include "../engine/io/DiskFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Names = std::vector<std::string>;
using commstest::Bytes;
using commstest::RawPeer;
using namespace matchharness;

class LocalMatchRoundTripTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        // The host listens on a port that is free now.
        {
            RawPeer probe(0, true);
            m_port = probe.port();
        }
        std::string error;
        ASSERT_TRUE(m_game.Start(m_dataFolder, m_saveFolder, m_port, error)) << error;
    }

    void TearDown() override
    {
        m_game.Stop();
        DiskFixture::TearDown();
    }

    LocalMatchHarness m_game;
    unsigned short m_port = 0;
};

TEST_F(LocalMatchRoundTripTest, ACreatedLanMatchRunsAndQuittingReturnsToTheCreateScreen)
{
    MpManager& mp = *MpManager::Singleton;

    m_game.App()->PushState(new GS_FlashMainMenu(false));
    ASSERT_EQ(m_game.Screens(), Names{"MainMenu"});
    m_game.Frames(3);

    // The main hub's own multiplayer button opens the online login; the transport choice is
    // opened over the hub by name, as the front end's return stacks open it.
    m_game.Ui()->PushMenu("MultiplayerMenu", false);
    m_game.Frames(10);
    ASSERT_EQ(m_game.Top(), "MultiplayerMenu");
    // Multiplayer menu -> local Wi-Fi -> create game.
    m_game.Tap(kLocalWiFi);
    ASSERT_EQ(m_game.Top(), "LocalGameMenu");
    EXPECT_EQ(mp.m_transportKind, 2);
    m_game.Tap(kCreateGame);
    ASSERT_EQ(m_game.Top(), "CreateGameMenu");
    EXPECT_EQ(CGameSettings::Singleton->m_iMenuReturnTarget, 3) << "a Wi-Fi game created here";
    const SLevelInfo* map = GetLevelInfoMP(mp.m_map);
    ASSERT_NE(map, nullptr);

    // Create: the host opens its transport and the front end gives way to the match's loading.
    m_game.Tap(kCreate);
    ASSERT_TRUE(m_game.RunUntilTop(Application::KIND_LOADING, 10));
    auto* loading = static_cast<GS_Loading*>(m_game.App()->CurrentState());
    EXPECT_EQ(loading->m_levelFile, map->fileName);
    EXPECT_EQ(m_game.App()->GetStateCount(), 1);
    ASSERT_NE(mp.GetComms(), nullptr);
    EXPECT_TRUE(mp.IsServer());

    // The match starts: the gameplay state alone, its level current, the host in slot 0 of the
    // twelve player records.
    ASSERT_TRUE(m_game.RunUntilTop(Application::KIND_GAMEPLAY, 100));
    EXPECT_EQ(m_game.App()->GetStateCount(), 1);
    ASSERT_NE(CLevel::GetLevel(), nullptr);
    EXPECT_FALSE(CLevel::GetLevel()->IsMainMenu());
    EXPECT_EQ(mp.m_players.size(), 12u);
    EXPECT_EQ(mp.m_localPlayerIndex, 0);
    m_game.Frames(40);
    ASSERT_TRUE(m_game.TopIs(Application::KIND_GAMEPLAY));

    // The host's transport is live during the match: a device asking for games on the port gets
    // the host's details, which name the map being played.
    Comms* host = mp.GetComms();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetState(), COMMS_STATE_INGAME);
    RawPeer asker;
    asker.sendTo(m_port, commstest::discovery());
    m_game.Frame();
    const std::vector<Bytes> answers = asker.receiveAll();
    ASSERT_EQ(answers.size(), 1u);
    const std::size_t infoAt = Comms::HEADER_SIZE + 5;
    ASSERT_GT(answers[0].size(), infoAt);
    EXPECT_EQ(answers[0][Comms::HEADER_SIZE], MP_MESSAGE_DEVICE_DETAILS);
    EXPECT_EQ(answers[0][infoAt], mp.m_map);

    // Leave: the pause button's in-game menu, then the device back key twice (quit, and yes to
    // the question).
    CLevel::GetLevel()->OpenIngameMenu();
    m_game.Frames(5);
    ASSERT_TRUE(m_game.TopIs(Application::KIND_INGAME_MENU));
    m_game.App()->DeviceBtnPressed_Back();
    m_game.Frames(12);
    ASSERT_EQ(m_game.Top(), "ConfrimForActionMenuState");
    m_game.App()->DeviceBtnPressed_Back();
    m_game.Frames(12);

    // The match is over and the menus load again, then reopen on the create-game screen.
    EXPECT_EQ(mp.GetComms(), nullptr);
    ASSERT_TRUE(m_game.RunUntilTop(Application::KIND_MAIN_MENU, 100));
    EXPECT_EQ(m_game.App()->GetStateCount(), 1);
    EXPECT_EQ(m_game.Screens(), (Names{"MainMenu", "MultiplayerMenu", "LocalGameMenu", "CreateGameMenu"}));
    EXPECT_EQ(mp.m_transportKind, 2);
    ASSERT_NE(CLevel::GetLevel(), nullptr);
    EXPECT_TRUE(CLevel::GetLevel()->IsMainMenu());
    m_game.Frames(10);
    EXPECT_EQ(m_game.Top(), "CreateGameMenu");
}

} // namespace
