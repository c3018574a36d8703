/*
 * Taps the difficulty screen at fixed pixels and checks what follows from a choice, a locked first
 * level, a locked hardcore button and each way back. A test stacks the screen over a hub, lets two
 * frames run, taps, and then compares the recorded calls, the screen stack and the settings with
 * the expected ones. The record behind calls() is shared, so whatever the opening logged has to be
 * cleared before the tap that is measured.
 */
#include "tests/game/ui/mainmenu/MainMenuFixture.h"

#include "game/level/LevelInfo.h"
#include "game/ui/mainmenu/SelectDifficultyMenu.h"

namespace
{

using mainmenu_test::calls;
using Names = std::vector<std::string>;

// Screen pixels inside the difficulty buttons of the builder movie.
const int kEasy[2] = {512, 170};
const int kMedium[2] = {512, 230};
const int kHard[2] = {512, 290};
const int kHardcore[2] = {512, 350};
const int kBack[2] = {80, 560};

class SelectDifficultyMenuTest : public mainmenu_test::MainMenuFixture
{
protected:
    void OpenOver(const char* hub)
    {
        // Emptying the stack first gives each pass of a loop the same two screens, whatever the
        // pass before left open.
        manager->PopAll();
        manager->PushMenu(hub);
        manager->PushMenu("SelectDifficultyMenu");
        Frames(2);
        calls().clear();
    }

    void TapNow(const int* point)
    {
        // Press and release get a frame each, and no more run afterwards, so a test sees the state
        // straight after the tap.
        Press(point[0], point[1]);
        Frame();
        Release(point[0], point[1]);
        Frame();
    }
};

TEST_F(SelectDifficultyMenuTest, EachDifficultyStartsTheFirstLevelAfterTheCheckpointIsDeleted)
{
    struct Case
    {
        const int* button;
        int difficulty;
        bool hardcoreUnlocked;
    };
    const Case cases[] = {{kEasy, 0, false}, {kMedium, 1, false}, {kHard, 2, false}, {kHardcore, 3, true}};
    const std::string firstLevel = GetLevelInfoSP(0)->fileName;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        m_settings->m_bHardcoreUnlocked = c.hardcoreUnlocked;
        // The value 9 matches none of the expected 0 to 3, so a tap that wrote no difficulty
        // cannot pass by luck.
        m_settings->m_iDifficulty = 9;
        OpenOver("MainMenu");
        TapNow(c.button);
        // The main hub under the screen regains the focus for a moment and stops the pause sound.
        EXPECT_EQ(calls(), (Names{"play sfx_menu_confirm_level", "stop sfx_pause", "delete save",
                                  "start sp 0 " + firstLevel}));
        EXPECT_EQ(m_settings->m_iDifficulty, c.difficulty);
        // The screen's own leaving left no menu taking touches.
        EXPECT_EQ(manager->GetEvManager()->GetHandler(), nullptr);
        EXPECT_TRUE(manager->GetEvManager()->GetObjects().empty());
        // Choosing a difficulty changes it in memory only; the settings file is not written at
        // this point.
        EXPECT_FALSE(SaveExists("settings.dat"));
    }
}

TEST_F(SelectDifficultyMenuTest, AGameWhoseFirstLevelIsLockedDoesNotStart)
{
    m_progress->m_levelUnlocked[0] = 0;
    m_settings->m_iDifficulty = 1;
    OpenOver("MainMenu");
    TapNow(kHard);
    // The screen closed itself, then the top screen (the hub) was closed as well.
    EXPECT_TRUE(Screens().empty());
    // Neither "delete save" nor "start sp" may appear: a refused start leaves the checkpoint
    // alone.
    EXPECT_EQ(CallsWithout("stop sfx_pause"), Names{"play sfx_menu_confirm_level"});
    EXPECT_EQ(m_settings->m_iDifficulty, 1);
}

TEST_F(SelectDifficultyMenuTest, HardcoreIsOfferedOnlyOnceUnlocked)
{
    OpenOver("MainMenu");
    EXPECT_FALSE(Visible("btn_hardcore"));
    for (const char* clip :
         {"btn_easy", "btn_medium", "btn_hard", "btn_difficulty_title", "txt_difficulty_title"})
        EXPECT_TRUE(Visible(clip)) << clip;
    EXPECT_EQ(Text("txt_difficulty_title"), "S1055");
    TapNow(kHardcore);
    // Five more frames give a late reaction to the hidden button time to show up.
    Frames(5);
    EXPECT_EQ(Screens(), (Names{"MainMenu", "SelectDifficultyMenu"}));
    EXPECT_TRUE(calls().empty());

    // The flag is changed before the screen is opened again, and only the fresh screen is checked
    // for the button.
    m_settings->m_bHardcoreUnlocked = true;
    OpenOver("MainMenu");
    EXPECT_TRUE(Visible("btn_hardcore"));
}

TEST_F(SelectDifficultyMenuTest, BackAndTheBackKeyReturnToTheHubBelow)
{
    for (bool key : {false, true})
    {
        SCOPED_TRACE(key);
        // As after a confirmation answered yes: the dialog is gone, the hub is below.
        OpenOver("MainMenu");
        if (key)
        {
            manager->GetEvManager()->AddEvent(442, 2);
            Frame();
        }
        else
        {
            TapNow(kBack);
        }
        EXPECT_EQ(Screens(), Names{"MainMenu"});
        EXPECT_EQ(calls(), (Names{"play sfx_menu_back", "stop sfx_pause"}));
        EXPECT_FALSE(Visible("widgetDifficulty"));
        EXPECT_EQ(manager->GetEvManager()->GetHandler(), State("MainMenu"));
    }
}

TEST_F(SelectDifficultyMenuTest, ANewGameStartsFromTheConfirmationOverASavedGame)
{
    m_progress->m_iCurrentLevel = 5;
    manager->PushMenu("MainMenu");
    Frames(2);
    Tap(200, 290); // new game
    // Asserted because the next tap's pixel means "yes" only on this screen.
    ASSERT_EQ(Top(), "MainMenuConfirm");
    Tap(375, 460); // yes
    ASSERT_EQ(Screens(), (Names{"MainMenu", "SelectDifficultyMenu"}));
    calls().clear();
    TapNow(kMedium);
    EXPECT_EQ(CallsWithout("stop sfx_pause"),
              (Names{"play sfx_menu_confirm_level", "delete save",
                     std::string("start sp 0 ") + GetLevelInfoSP(0)->fileName}));
}

} // namespace
