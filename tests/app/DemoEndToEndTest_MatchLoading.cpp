// A local match created on the demo data set loads behind the match loading screen, which names
// each match setting beside its own value.

#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "app/GS_Loading.h"
#include "app/LoadingFX.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/shop/MpProfile.h"
#include "platform/PlatformEvents.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

// The first-start hub's multiplayer button, the multiplayer menu's local Wi-Fi button, the local
// hub's create button and the create screen's Create.
const int kMultiplayer[2] = {700, 290};
const int kLocalWiFi[2] = {512, 245};
const int kCreateGame[2] = {762, 165};
const int kCreate[2] = {880, 560};

/// Loopback local network for the local multiplayer screens; undone at the end.
class LocalNetwork
{
public:
    LocalNetwork()
    {
        platform::setNetworkAvailableOverride(1);
        Comms::SetLocalNetwork(47894, "127.255.255.255");
    }
    ~LocalNetwork()
    {
        Comms::SetLocalNetwork(Comms::DEFAULT_PORT, "255.255.255.255");
        platform::setNetworkAvailableOverride(-1);
    }
};

/// The text of a field of the loading movie, "<missing>" without one.
std::string LoadingText(LoadingFX* movie, const char* name)
{
    flashrt::character* ch = movie && movie->GetFlashRoot() ? movie->Find(name) : nullptr;
    if (!ch || !ch->is(flashrt::AS_EDIT_TEXT))
        return "<missing>";
    return static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str();
}

// The loading screen of a created match: the time limit's row reads "Time limit" and the limit in
// minutes, the score limit's row "Score limit" and the score alone (or "None"); neither value
// carries the other setting's unit.
TEST(DemoEndToEndMatchLoading, EachLimitIsShownBesideItsOwnLabelWithItsOwnUnit)
{
    LocalNetwork network;
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_NE(MpProfile::Singleton, nullptr);
    MpProfile::Singleton->SetNickname("Tester");

    run.Tap(kMultiplayer[0], kMultiplayer[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("MultiplayerMenu", 60)) << run.TopScreen();
    run.Frames(20);
    run.Tap(kLocalWiFi[0], kLocalWiFi[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("LocalGameMenu", 60)) << run.TopScreen();
    run.Frames(20);
    run.Tap(kCreateGame[0], kCreateGame[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("CreateGameMenu", 60)) << run.TopScreen();
    run.Frames(20);
    run.Tap(kCreate[0], kCreate[1], 4);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_LOADING, 60)) << run.TopScreen();
    run.Frames(2);

    auto* loading = dynamic_cast<GS_Loading*>(Application::GetInstance()->CurrentState());
    ASSERT_NE(loading, nullptr);
    LoadingFX* movie = loading->m_loadingFX;
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(MpManager::Singleton, nullptr);
    const int timeLimit = MpManager::Singleton->m_timeLimit;
    const int scoreLimit = MpManager::Singleton->m_scoreLimit;
    // The create screen offers time limits of 5 to 20 minutes and no unlimited time.
    ASSERT_GT(timeLimit, 0);

    EXPECT_EQ(LoadingText(movie, "txt_mptimelimit"), "Time limit");
    EXPECT_EQ(LoadingText(movie, "txt_mptimelimit_data"), std::to_string(timeLimit) + " min");
    EXPECT_EQ(LoadingText(movie, "txt_mpscorelimit"), "Score limit");
    EXPECT_EQ(LoadingText(movie, "txt_mpscorelimit_data"),
              scoreLimit == 0 ? std::string("None") : std::to_string(scoreLimit));

    if (MpManager::Singleton)
        MpManager::Singleton->MP_EndCommunication();
    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace
