/*
 * Exercises the in-game controls screen through touches at fixed screen positions and checks their
 * effect on the stored settings, the widget states, the HUD layout and the recorded sounds. Tests
 * open the screen over the HUD; where it is reopened, that shows whether a value was really
 * stored. Gyroscope support is a switch in the test shell and has to be set before the screen
 * opens.
 */
#include "tests/game/ui/ingame/IgmOptionsFixture.h"

#include "game/ui/hud/HudState.h"
#include "game/ui/ingame/IgmControlsMenu.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/widgets/FlashSlider.h"

namespace igm_test
{
namespace
{

// The builder's controls screen: switch backgrounds 160 × 40 at x 600, y 100 (invert), 160
// (left-handed), 220 (gyroscope); the sensitivity track x 300..700 at y 330; the customise button
// 200 × 40 at (600, 460); the shared back button at (20, 540).
constexpr int kSwitchX = 680;
constexpr int kInvertY = 120;
constexpr int kLeftHandedY = 180;
constexpr int kGyroscopeY = 240;
constexpr int kSliderY = 340;

// These are the ids under which the event manager knows the widgets, as used by StateOf and
// SliderValue, not positions like the constants above.
constexpr int kBack = 20;
constexpr int kCustomize = 50;
constexpr int kInvert = 38;
constexpr int kLeftHanded = 39;
constexpr int kGyroscope = 40;
constexpr int kSensitivity = 42;

class IgmControlsMenuTest : public IgmOptionsFixture
{
protected:
    Menus::IgmControlsMenu* Screen() { return Get<Menus::IgmControlsMenu>("IgmControlsMenu"); }
    int StateOf(int id) { return m_flash->GetEvManager()->GetObject(id)->GetState(); }
    int SliderValue()
    {
        return static_cast<FlashSlider*>(m_flash->GetEvManager()->GetObject(kSensitivity))->IntValue();
    }
    void Leave()
    {
        // The back key has to land on the HUD before the screen can be opened again. A failed
        // check ends only this helper, so the calling test runs on.
        Key(442);
        ASSERT_EQ(Top(), "Hud");
        Frames(6);
    }
};

TEST_F(IgmControlsMenuTest, TheSensitivityHasAFloorAndTheSliderShowsWhatIsStored)
{
    struct Case
    {
        int x;
        float stored;
        int shown;
    };
    // The track runs 400 px from x = 300; the slider snaps values at or below 5 to 0 and at or
    // above 95 to 100. At the floor the screen asks the slider for 5, which it shows as 0; for 0.1
    // it asks for 10, places the knob at 300 + 10 × 0.01f × 400 = 339.99.. → 339 and reads 9 back.
    const Case cases[] = {{250, 0.05f, 0}, {760, 1.0f, 100}, {500, 0.5f, 50}, {340, 0.1f, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        Open("IgmControlsMenu");
        Down(500, kSliderY);
        // While the finger drags, everything else is disabled.
        for (int id : {kBack, kCustomize, kInvert, kLeftHanded})
            EXPECT_EQ(StateOf(id), FlashEventableObject::STATE_DISABLED) << id;
        // The gyroscope switch is checked apart from the loop because it must stay hidden.
        // Disabling the others for the drag, and enabling them afterwards, must not bring it into
        // view.
        EXPECT_EQ(StateOf(kGyroscope), FlashEventableObject::STATE_HIDDEN) << "no gyroscope on this device";
        MoveTo(c.x, kSliderY);
        Up(c.x, kSliderY);
        EXPECT_FLOAT_EQ(m_settings.m_fSensitivity, c.stored);
        EXPECT_FALSE(Screen()->IsSliderHeld());
        for (int id : {kBack, kCustomize, kInvert, kLeftHanded})
            EXPECT_EQ(StateOf(id), FlashEventableObject::STATE_NORMAL) << id;
        EXPECT_EQ(StateOf(kGyroscope), FlashEventableObject::STATE_HIDDEN);
        Leave();
        // Reopening makes the slider take its value from the setting, so the check does not merely
        // read where the finger left the knob.
        Open("IgmControlsMenu");
        EXPECT_EQ(SliderValue(), c.shown);
        Leave();
    }
}

TEST_F(IgmControlsMenuTest, TheInvertSwitchTogglesItsSettingAndCaption)
{
    Open("IgmControlsMenu");
    EXPECT_EQ(TextOf("txt_title_controls"), "S131");
    // The order assumes that the setting starts off: the first click turns it on and the second
    // off again.
    for (bool expected : {true, false})
    {
        Sounds().clear();
        Click(kSwitchX, kInvertY);
        EXPECT_EQ(m_settings.m_bInvertLook, expected);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_confirm"});
    }
}

TEST_F(IgmControlsMenuTest, TheLeftHandedSwitchMirrorsTheHudButtonsAndSavesTheLayout)
{
    Open("IgmControlsMenu");
    Click(kSwitchX, kLeftHandedY);
    EXPECT_TRUE(m_settings.m_bLeftHanded);
    EXPECT_EQ(TextOf("txt_lefthanded_igm"), "S89");
    // The fire button stands at x 900 of the 1024 px screen: mirrored it stands at 124.
    EXPECT_EQ(Hud()->GetButton(1)->GetPos(), vitrel::core::position2d<int>(124, 500));
    ASSERT_EQ(Shell().interfaceFiles.size(), 1u);
    ASSERT_EQ(m_level->GetInterfacePositions().size(), 7u);
    EXPECT_EQ(m_level->GetInterfacePositions()[0], vitrel::core::position2d<int>(124, 500));

    Click(kSwitchX, kLeftHandedY);
    EXPECT_FALSE(m_settings.m_bLeftHanded);
    EXPECT_EQ(TextOf("txt_lefthanded_igm"), "S90");
    EXPECT_EQ(Hud()->GetButton(1)->GetPos(), vitrel::core::position2d<int>(900, 500));
    EXPECT_EQ(Shell().interfaceFiles.size(), 2u);
}

TEST_F(IgmControlsMenuTest, WithAGyroscopeItsSwitchTurnsTheLookControlsTiltOn)
{
    Shell().gyroscope = true;
    m_settings.m_bGyroscope = false;
    Open("IgmControlsMenu");
    ASSERT_EQ(StateOf(kGyroscope), FlashEventableObject::STATE_NORMAL);
    // Cleared after the screen is open, so calls made while opening do not count and the list
    // holds one entry for each click.
    hudtest::Shell().gyroscopeCalls.clear();
    Click(kSwitchX, kGyroscopeY);
    EXPECT_TRUE(m_settings.m_bGyroscope);
    EXPECT_EQ(hudtest::Shell().gyroscopeCalls, std::vector<bool>{true});
    Click(kSwitchX, kGyroscopeY);
    EXPECT_FALSE(m_settings.m_bGyroscope);
    EXPECT_EQ(hudtest::Shell().gyroscopeCalls, (std::vector<bool>{true, false}));
}

TEST_F(IgmControlsMenuTest, TheCustomiseButtonOpensTheLayoutEditorAndBackLeaves)
{
    Open("IgmControlsMenu");
    Sounds().clear();
    Click(700, 480);
    EXPECT_EQ(Top(), "IgmCustomizeControlsMenu");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_confirm"});
    // Back from the layout editor returns to the controls screen, not straight to the HUD; the tap
    // on the back button further down is what leaves for the HUD.
    Key(442);
    Frames(6);
    ASSERT_EQ(Top(), "IgmControlsMenu");
    Sounds().clear();
    Click(80, 560);
    EXPECT_EQ(Top(), "Hud");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_dealer_int_wrong_answer"});
}

TEST_F(IgmControlsMenuTest, ASuspensionDuringADragEnablesEverythingAgain)
{
    Open("IgmControlsMenu");
    Down(500, kSliderY);
    ASSERT_TRUE(Screen()->IsSliderHeld());
    // The suspension comes with the finger still down and no release to follow. The screen has to
    // let go of the slider itself, or the other widgets would stay disabled.
    m_flash->SetInterrupted(true);
    EXPECT_FALSE(Screen()->IsSliderHeld());
    for (int id : {kBack, kCustomize, kInvert, kLeftHanded})
        EXPECT_EQ(StateOf(id), FlashEventableObject::STATE_NORMAL) << id;
    EXPECT_EQ(StateOf(kGyroscope), FlashEventableObject::STATE_HIDDEN);
    m_flash->SetInterrupted(false);
}

} // namespace
} // namespace igm_test
