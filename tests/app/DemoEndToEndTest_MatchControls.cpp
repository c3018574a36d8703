// A local match created on the demo data set, as a host sees its controls: the create screen's map
// arrows and game-type icon carry their faces and the arrows step the map strip; in the match the
// slow-motion button shows its multiplayer face.

#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/shop/MpProfile.h"
#include "game/ui/menus/FlashManager.h"
#include "platform/PlatformEvents.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace demorun;

// The first-start hub's multiplayer button, the multiplayer menu's local Wi-Fi button, the local
// hub's create button, the create screen's Create and the loadout screen's Continue.
const int kMultiplayer[2] = {700, 290};
const int kLocalWiFi[2] = {512, 245};
const int kCreateGame[2] = {762, 165};
const int kCreate[2] = {880, 560};
const int kLoadoutContinue[2] = {910, 550};
// The create screen's forward arrow (60 x 60 at (940, 330)), back arrow (60 x 60 at (40, 330)) and
// game-type icon (40 x 40 at (660, 400)); the HUD's slow-motion button (60 x 60 at (820, 380)).
const int kForwardBox[4] = {940, 330, 1000, 390};
const int kBackBox[4] = {40, 330, 100, 390};
const int kIconBox[4] = {660, 400, 700, 440};
const int kSlowMotionBox[4] = {820, 380, 880, 440};

const Rgb kText{235, 235, 220};
const Rgb kHudIconInk{235, 235, 220};

/// Loopback local network for the local multiplayer screens; undone at the end.
class LoopbackNetwork
{
public:
    LoopbackNetwork()
    {
        platform::setNetworkAvailableOverride(1);
        Comms::SetLocalNetwork(47895, "127.255.255.255");
    }
    ~LoopbackNetwork()
    {
        Comms::SetLocalNetwork(Comms::DEFAULT_PORT, "255.255.255.255");
        platform::setNetworkAvailableOverride(-1);
    }
};

std::string FieldText(const char* field)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(field);
    if (!ch || !ch->is(flashrt::AS_EDIT_TEXT))
        return "<missing>";
    return static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str();
}

int InkIn(const DemoRun& run, const int (&box)[4], const Rgb& ink)
{
    int count = 0;
    for (int y = box[1]; y < box[3]; ++y)
        for (int x = box[0]; x < box[2]; ++x)
            count += Near(run.At(x, y), ink, 8) ? 1 : 0;
    return count;
}

TEST(DemoEndToEndMatchControls, TheHostsControlsShowTheirFacesAndTheMapArrowsStepTheStrip)
{
    LoopbackNetwork network;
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

    // The strip rests on its first item, "Back Streets": the forward arrow and the free-for-all
    // icon show, each with its drawn face.
    run.Frame(true);
    EXPECT_EQ(FieldText("txt_mapname"), "Back Streets");
    EXPECT_GT(InkIn(run, kForwardBox, kText), 0) << "the forward arrow is blank";
    EXPECT_GT(InkIn(run, kIconBox, kText), 0) << "the game type's icon is blank";

    // Forward steps the strip to its second item (map index 3, "Precinct"); back returns to the
    // first. Both arrows carry their faces.
    run.Tap((kForwardBox[0] + kForwardBox[2]) / 2, (kForwardBox[1] + kForwardBox[3]) / 2, 30);
    run.Frame(true);
    EXPECT_EQ(FieldText("txt_mapname"), "Precinct");
    EXPECT_GT(InkIn(run, kBackBox, kText), 0) << "the back arrow is blank";
    run.Tap((kBackBox[0] + kBackBox[2]) / 2, (kBackBox[1] + kBackBox[3]) / 2, 30);
    EXPECT_EQ(FieldText("txt_mapname"), "Back Streets");

    // The match: the loadout screen over the map, then play, where the slow-motion button shows
    // its multiplayer face.
    run.Tap(kCreate[0], kCreate[1], 4);
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_LOADING, 60)) << run.TopScreen();
    ASSERT_TRUE(run.RunUntilTop(Application::KIND_GAMEPLAY, 900));
    ASSERT_TRUE(run.RunUntilScreen("IGMWeaponSelectMenu", 300)) << run.TopScreen();
    run.Frames(15);
    run.Tap(kLoadoutContinue[0], kLoadoutContinue[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("Hud", 120)) << run.TopScreen();
    run.Frames(30);
    run.Frame(true);
    EXPECT_GT(InkIn(run, kSlowMotionBox, kHudIconInk), 0) << "the slow-motion button is blank";
    // The face is the match's own icon, not the single-player one.
    flashrt::character* matchIcon = FlashManager::GetInstance()->FindElement("btn_jumpicon");
    flashrt::character* campaignIcon = FlashManager::GetInstance()->FindElement("slomo_icon");
    ASSERT_NE(matchIcon, nullptr);
    EXPECT_TRUE(matchIcon->get_visible());
    EXPECT_TRUE(campaignIcon == nullptr || !campaignIcon->get_visible());

    if (MpManager::Singleton)
        MpManager::Singleton->MP_EndCommunication();
    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace
