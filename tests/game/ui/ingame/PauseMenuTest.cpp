/*
 * Drives the pause menu, its sub-screens and the confirmation dialog over the in-game movie with
 * taps and device keys, then checks the top screen, the shown clips, the recorded calls, the level
 * and the usage log. Level data, settings and armour are prepared before Pause(), which pushes the
 * menu, runs ten frames and empties calls(), so later assertions see what the test's own input
 * caused. Loops that reopen the menu must first take the old screens off the stack, because the
 * fixture's game-state pop is just recorded.
 */
#include "tests/game/ui/ingame/PauseMenuFixture.h"

#include "game/shop/CGameSettings.h"

namespace ingametest
{
namespace
{

class PauseMenuTest : public PauseMenuFixture
{
};

// The main pack holds "s577" for id 577, so the capital in "S577" comes from the menu, while the
// two titles keep their lower-case "s".
TEST_F(PauseMenuTest, FocusWritesTitlesAndTheLevelTableObjectiveUpperCased)
{
    Pause();
    EXPECT_EQ(Top(), "InGameMenuState");
    EXPECT_EQ(Text("txt_mainmenu_IGM"), "s779");
    EXPECT_EQ(Text("txt_title_objective"), "s143");
    // "us_level_004.lvc" is campaign row 3, objective 577.
    EXPECT_EQ(Text("txt_objective"), "S577");
    EXPECT_TRUE(Visible("txt_objective"));
    EXPECT_TRUE(Visible("mc_objectivesbg"));
    EXPECT_FALSE(Visible("btn_igmback"));
    EXPECT_EQ(manager->GetEvManager()->GetMenuBehavior(), FlashEventManager::BEHAVIOR_MENU);
}

TEST_F(PauseMenuTest, ScriptObjectiveComesFromTheLevelPackAndTheMainPackIsCurrentAfter)
{
    // The level pack reads "l12" where the main pack reads "s12", so "L12" proves both the pack
    // used and the upper-casing. The id has to be set before the menu gains focus, when the text
    // is written.
    m_level->SetObjectiveMessageId(12);
    Pause();
    EXPECT_EQ(Text("txt_objective"), "L12");
    // The shell hook answers with the level pack for as long as the level flag is on; this fails
    // if the menu leaves it on.
    EXPECT_EQ(UI_GetCurrentStrings(), MainStrings());
}

TEST_F(PauseMenuTest, LevelUnknownToTheCampaignTableHidesTheObjective)
{
    // The fixture's level lookup compares file names exactly and returns -1 when no campaign row
    // matches. The menu must still open.
    m_level->SetFileName("MP_playground.lvc");
    Pause();
    EXPECT_FALSE(Visible("txt_objective"));
    EXPECT_EQ(Top(), "InGameMenuState");
}

TEST_F(PauseMenuTest, ResumeAndMenuKeySetTheFlagSaveTheSettingsAndPopTheGameState)
{
    struct Case
    {
        const char* name;
        bool key;
    };
    for (const Case c : {Case{"resume button", false}, Case{"menu key", true}})
    {
        SCOPED_TRACE(c.name);
        // The first pass leaves a settings file and a raised flag behind; clearing both makes the
        // second pass prove its own write.
        std::remove(SavePath("settings.dat").c_str());
        m_settings->m_bRefreshWeaponSwitcher = false;
        Pause();
        if (c.key)
        {
            manager->GetEvManager()->AddEvent(443, 2);
            Frames(2);
        }
        else
        {
            Tap(kColumnX, kResumeY);
        }
        // Comparing the whole list also shows that resuming plays no menu sound.
        EXPECT_EQ(calls(), std::vector<std::string>{"pop state"});
        EXPECT_TRUE(m_settings->m_bRefreshWeaponSwitcher);
        // Nothing was changed in the options, and the file is written all the same.
        EXPECT_TRUE(SaveExists("settings.dat"));
        // The recorded pop leaves the menu on the stack, so the test removes it before the next
        // pass.
        manager->PopMenu(false);
        Frames(5);
    }
}

TEST_F(PauseMenuTest, ButtonsAndBackKeyOpenTheirScreens)
{
    struct Case
    {
        const char* name;
        int y;
        int key;
        const char* top;
    };
    // A key of 0 selects the tap at y in the menu's column; otherwise the key is queued and y is
    // unused.
    const Case cases[] = {
        {"restart", kRestartY, 0, "IgmRestartMenu"},
        {"options", kOptionsY, 0, "IgmOptions"},
        {"shop", kShopY, 0, "IgmShopMenu"},
        {"main menu", kMainMenuY, 0, "ConfrimForActionMenuState"},
        {"back key", 0, 442, "ConfrimForActionMenuState"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pause();
        if (c.key)
        {
            manager->GetEvManager()->AddEvent(c.key, 2);
            Frames(3);
        }
        else
        {
            Tap(kColumnX, c.y);
        }
        EXPECT_EQ(Top(), c.top);
        EXPECT_EQ(CallsStarting("play"), std::vector<std::string>{"play sfx_menu_confirm"});
        if (std::string(c.top) == "ConfrimForActionMenuState")
        {
            ASSERT_NE(Dialog(), nullptr);
            EXPECT_EQ(Dialog()->GetConfirmActionType(), 3);
            // Without armour the quit question is the single line s121; the armour test below
            // expects s1036 ahead of it.
            EXPECT_EQ(Text("txt_message"), "s121");
        }
        // Asking to quit must not pop the game state yet.
        EXPECT_EQ(CallsStarting("pop"), std::vector<std::string>{});
        manager->PopAll();
        Frames(5);
    }
}

TEST_F(PauseMenuTest, PressedAndHeldButtonsDoNothing)
{
    Pause();
    Press(kColumnX, kResumeY);
    Frames(10);
    Press(kColumnX, kRestartY);
    Frames(10);
    EXPECT_EQ(Top(), "InGameMenuState");
    EXPECT_EQ(calls(), std::vector<std::string>{});
}

TEST_F(PauseMenuTest, OptionsHubOpensEachScreenAndBackRestoresThePauseBar)
{
    struct Case
    {
        int x;
        const char* top;
    };
    for (const Case c : {Case{160, "IgmControlsMenu"}, Case{360, "IgmAdvancedMenu"},
                         Case{560, "IgmOptionsSound"}, Case{760, "IgmHelp"}})
    {
        SCOPED_TRACE(c.top);
        Pause();
        Tap(kColumnX, kOptionsY);
        ASSERT_EQ(Top(), "IgmOptions");
        EXPECT_FALSE(Visible("btn_resume"));
        // Drops the confirm sound of opening the options, which would otherwise make two in the
        // list checked below.
        calls().clear();
        Tap(c.x, kHubY);
        EXPECT_EQ(Top(), c.top);
        EXPECT_EQ(CallsStarting("play"), std::vector<std::string>{"play sfx_menu_confirm"});
        // Losing focus hides the objective; the panel's title and main-menu texts stay.
        EXPECT_FALSE(Visible("txt_objective"));
        for (const char* text : {"txt_title_objective", "txt_mainmenu_IGM"})
            EXPECT_TRUE(Visible(text)) << text;
        manager->PopAll();
        Frames(5);
    }

    Pause();
    Tap(kColumnX, kOptionsY);
    EXPECT_TRUE(Visible("btn_igmback"));
    calls().clear();
    Tap(kBackX, kBackY);
    EXPECT_EQ(Top(), "InGameMenuState");
    EXPECT_EQ(CallsStarting("play"), std::vector<std::string>{"play sfx_dealer_int_wrong_answer"});
    EXPECT_FALSE(Visible("btn_igmback"));
    EXPECT_TRUE(Visible("btn_resume"));
    EXPECT_TRUE(Visible("btn_options"));
    for (const char* text : {"txt_title_objective", "txt_mainmenu_IGM", "txt_objective"})
        EXPECT_TRUE(Visible(text)) << text;
}

TEST_F(PauseMenuTest, RestartFromCheckpointConfirmedRestartsTheLevelAndLogsIt)
{
    m_level->SetObjectiveMessageId(12);
    Pause();
    Tap(kColumnX, kRestartY);
    ASSERT_EQ(Top(), "IgmRestartMenu");
    Tap(kResCheckX, kRestartRowY);
    ASSERT_EQ(Top(), "ConfrimForActionMenuState");
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->GetConfirmActionType(), 2);
    EXPECT_EQ(Text("txt_message"), "s123");
    calls().clear();
    Tap(kYesX, kDialogY);

    // The dialog and the restart menu are popped here; the game state's pop takes the pause menu.
    EXPECT_EQ(Top(), "InGameMenuState");
    // Spawn 7 is kCheckpointSpawn; restarting the whole level gives 3, kLevelStartSpawn. No
    // "delete save" may appear here.
    EXPECT_EQ(CallsWithout("play"), (std::vector<std::string>{"pop state", "ingame loading 1 7"}));
    EXPECT_EQ(CallsStarting("play"), std::vector<std::string>{"play sfx_menu_confirm"});
    // From a checkpoint the script's objective stays.
    EXPECT_EQ(m_level->GetObjectiveMessageId(), 12);
    ASSERT_EQ(m_tracking->GetCount(), 1);
    const int* entry = m_tracking->GetEntry(0);
    EXPECT_EQ(entry[0], 2612);
    // No campaign saved: the level detail is -1, kept; the action is the last detail.
    EXPECT_EQ(entry[2], -1);
    EXPECT_EQ(entry[13], 2616);
}

TEST_F(PauseMenuTest, RestartLevelConfirmedRestartsFromTheStartAndNoOrBackOnlyCloses)
{
    m_level->SetObjectiveMessageId(12);
    Pause();
    Tap(kColumnX, kRestartY);
    Tap(kResLevelX, kRestartRowY);
    ASSERT_NE(Dialog(), nullptr);
    ASSERT_EQ(Dialog()->GetConfirmActionType(), 1);
    calls().clear();
    // Declining closes just the dialog and leaves the restart menu on top, so the same button can
    // be tapped again for the back key and then for Yes.
    Tap(kNoX, kDialogY);
    EXPECT_EQ(Top(), "IgmRestartMenu");
    EXPECT_EQ(calls(), std::vector<std::string>{"play sfx_dealer_int_wrong_answer"});

    Tap(kResLevelX, kRestartRowY);
    manager->GetEvManager()->AddEvent(442, 2);
    Frames(3);
    EXPECT_EQ(Top(), "IgmRestartMenu");

    Tap(kResLevelX, kRestartRowY);
    calls().clear();
    Tap(kYesX, kDialogY);
    // Order matters in this list: the save is deleted after the game-state pop and before loading
    // is pushed.
    EXPECT_EQ(CallsWithout("play"),
              (std::vector<std::string>{"pop state", "delete save", "ingame loading 1 3"}));
    // A full restart drops the script's objective 12 back to -1, unlike the checkpoint restart.
    EXPECT_EQ(m_level->GetObjectiveMessageId(), -1);
    // One entry after three dialogs shows that the two refusals logged nothing.
    ASSERT_EQ(m_tracking->GetCount(), 1);
    EXPECT_EQ(m_tracking->GetEntry(0)[13], 2615);
}

TEST_F(PauseMenuTest, QuitConfirmedDestroysTheArmourAndReturnsToTheMainMenu)
{
    // Armour has to be active before the dialog opens, since it adds the s1036 line to the
    // message.
    WearArmor();
    Pause();
    Tap(kColumnX, kMainMenuY);
    ASSERT_EQ(Top(), "ConfrimForActionMenuState");
    EXPECT_EQ(Text("txt_message"), "s1036\ns121");
    EXPECT_FALSE(Visible("btn_maimmenu_igm"));
    calls().clear();
    Tap(kYesX, kDialogY);
    // The 0 is the reset argument passed as false. Quitting neither records a game-state pop nor
    // deletes the save.
    EXPECT_EQ(CallsWithout("play"), std::vector<std::string>{"main menu 0"});
    EXPECT_FALSE(Armor()->IsArmorActive());
    EXPECT_EQ(Armor()->GetArmorCount(0), 0);
    ASSERT_EQ(m_tracking->GetCount(), 1);
    EXPECT_EQ(m_tracking->GetEntry(0)[0], 2612);
    // The last detail tells the confirmed actions apart: 2614 for quitting, 2615 for the level
    // restart, 2616 for the checkpoint.
    EXPECT_EQ(m_tracking->GetEntry(0)[13], 2614);
}

} // namespace
} // namespace ingametest
