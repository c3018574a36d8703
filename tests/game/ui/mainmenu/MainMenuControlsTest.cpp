#include "OptionsStateTestFixture.h"

#include "game/ui/mainmenu/MainMenuControls.h"

namespace options_test
{
namespace
{

// The sensitivity track spans x 300..700 at y 330..350; the switches' touch areas are 160 × 40 at
// x 600 on rows 100 (invert), 160 (gyroscope) and 220 (left-handed); back is at (20, 540) 120 × 40.
constexpr int kTrackY = 340;
constexpr int kInvertY = 120;
constexpr int kGyroscopeY = 180;
constexpr int kLeftHandedY = 240;

class MainMenuControlsTest : public OptionsScreenFixture
{
protected:
    void OpenControls()
    {
        OpenMovie();
        Open({"OptionsMenu", "MainMenuControls"});
        ASSERT_EQ(Top(), "MainMenuControls");
    }

    /// A finger pressed on the middle of the track, dragged to x and lifted there.
    void Drag(int x)
    {
        Press(500, kTrackY);
        Frame();
        MoveTo(x, kTrackY);
        Frame();
        Release(x, kTrackY);
        Frame();
    }

    Menus::MainMenuControls* Screen() { return Get<Menus::MainMenuControls>("MainMenuControls"); }
};

TEST_F(MainMenuControlsTest, SensitivitySnapsAtTheTrackEndsAndNeverGoesBelowFiveHundredths)
{
    OpenControls();
    // The value is the integer part of the track fraction × 100, 0 up to 5 and 100 from 95.
    const struct
    {
        int x;
        float sensitivity;
    } cases[] = {
        {300, 0.05f}, // left end: 0, raised to the least sensitivity
        {250, 0.05f}, // left of the track: clamped to its end
        {320, 0.05f}, // 5 % snaps to 0
        {340, 0.10f}, // 10 %
        {679, 0.94f}, // 94.75 %: the integer part
        {680, 1.0f},  // 95 % snaps to 100
        {800, 1.0f},  // right of the track
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        Sounds().clear();
        Drag(c.x);
        EXPECT_FLOAT_EQ(m_settings.m_fSensitivity, c.sensitivity);
        // Only the release that ends the drag sounds.
        EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_confirm"});
        EXPECT_FALSE(Screen()->IsSliderHeld());
    }
}

TEST_F(MainMenuControlsTest, ReopeningShowsTheStoredSensitivityAndKeepsIt)
{
    OpenControls();
    // (sensitivity left by the drag, knob x on reopening): the slider shows at least 5, which its
    // own placing takes back to 0 at the left end; the stored 0.05 stays.
    const struct
    {
        int x;
        float sensitivity;
        int knob;
    } cases[] = {{300, 0.05f, 300}, {500, 0.5f, 500}, {700, 1.0f, 700}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        Drag(c.x);
        DeviceBack();
        ASSERT_EQ(Top(), "OptionsMenu");
        Open({"MainMenuControls"});
        int x = 0;
        int y = 0;
        ASSERT_TRUE(manager->GetPosition("btn_MM_sensitivity_slider", x, y));
        EXPECT_EQ(x, c.knob);
        EXPECT_FLOAT_EQ(m_settings.m_fSensitivity, c.sensitivity);
    }
    EXPECT_FALSE(SettingsWritten()) << "leaving the controls writes nothing";
}

TEST_F(MainMenuControlsTest, AHeldSliderBlocksTheOtherButtonsAndItsEndingReleaseOnlyFinishesTheDrag)
{
    OpenControls();
    Press(500, kTrackY);
    Frame();
    ASSERT_TRUE(Screen()->IsSliderHeld());
    EXPECT_FLOAT_EQ(m_settings.m_fSensitivity, 0.5f) << "the setting follows the finger";
    // A second finger on back and on a switch: both are disabled while the slider is held.
    Finger(SDL_FINGERDOWN, 7, 80, 560);
    Frame();
    Finger(SDL_FINGERUP, 7, 80, 560);
    Frame();
    Finger(SDL_FINGERDOWN, 8, 680, kInvertY);
    Frame();
    Finger(SDL_FINGERUP, 8, 680, kInvertY);
    Frame();
    EXPECT_EQ(Top(), "MainMenuControls");
    EXPECT_FALSE(m_settings.m_bInvertLook);
    EXPECT_TRUE(Sounds().empty());
    // The device's back key while held ends the hold and does nothing else.
    DeviceBack();
    EXPECT_EQ(Top(), "MainMenuControls");
    EXPECT_FALSE(Screen()->IsSliderHeld());
    EXPECT_TRUE(Sounds().empty());
    Release(500, kTrackY);
    Frame();
    // Back works again.
    Tap(80, 560);
    EXPECT_EQ(Top(), "OptionsMenu");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_back"});
}

TEST_F(MainMenuControlsTest, SwitchesFlipTheirSettingAndCaption)
{
    LoadPack(PackTexts({{744, "invert look"},
                        {745, "gyro"},
                        {89, "left hand"},
                        {90, "right hand"},
                        {627, "on"},
                        {628, "off"}}));
    Shell().gyroscope = true;
    struct Case
    {
        const char* name;
        int y;
        bool CGameSettings::*setting;
        const char* caption;
        const char* offText;
        const char* onText;
    };
    const Case cases[] = {
        {"invert", kInvertY, &CGameSettings::m_bInvertLook, "txt_MM_invert", "INVERT LOOK: OFF",
         "INVERT LOOK: ON"},
        {"gyroscope", kGyroscopeY, &CGameSettings::m_bGyroscope, "txt_MM_gyroscope", "GYRO: OFF", "GYRO: ON"},
        {"left-handed", kLeftHandedY, &CGameSettings::m_bLeftHanded, "txt_MM_lefthanded", "RIGHT HAND",
         "LEFT HAND"},
    };
    OpenControls();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOf(c.caption), c.offText);
        Sounds().clear();
        Tap(680, c.y);
        Frames(5);
        EXPECT_TRUE(m_settings.*c.setting);
        EXPECT_EQ(TextOf(c.caption), c.onText);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_confirm"});
        // The switch flipped itself at the end of its release: the next tap turns both off.
        Tap(680, c.y);
        Frames(5);
        EXPECT_FALSE(m_settings.*c.setting);
        EXPECT_EQ(TextOf(c.caption), c.offText);
    }
}

TEST_F(MainMenuControlsTest, FrenchPutsASpaceBeforeTheColon)
{
    LoadPack(PackTexts({{744, "inverser"}, {628, "non"}}));
    SHOP_SetLanguage(1);
    OpenControls();
    EXPECT_EQ(TextOf("txt_MM_invert"), "INVERSER : NON");
}

TEST_F(MainMenuControlsTest, WithoutAGyroscopeItsSwitchIsHiddenAndUntouchable)
{
    OpenControls();
    EXPECT_FALSE(ClipVisible("MM_gyroscope_switch_bg"));
    EXPECT_FALSE(ClipVisible("txt_MM_gyroscope"));
    Tap(680, kGyroscopeY);
    Frames(5);
    EXPECT_FALSE(m_settings.m_bGyroscope);
    EXPECT_TRUE(Sounds().empty());
    // A drag ends with the other switches back to normal; the hidden one stays hidden.
    Drag(500);
    Frames(2);
    EXPECT_FALSE(ClipVisible("MM_gyroscope_switch_bg"));
    Tap(680, kInvertY);
    Frames(5);
    EXPECT_TRUE(m_settings.m_bInvertLook);
}

TEST_F(MainMenuControlsTest, SuspensionLetsAHeldSliderGo)
{
    OpenControls();
    Press(500, kTrackY);
    Frame();
    ASSERT_TRUE(Screen()->IsSliderHeld());
    // The application's suspension drops the pending events and tells the top screen.
    manager->SetInterrupted(true);
    EXPECT_FALSE(Screen()->IsSliderHeld());
    manager->SetInterrupted(false);
    Release(500, kTrackY);
    Frame();
    Tap(80, 560);
    EXPECT_EQ(Top(), "OptionsMenu") << "back is enabled again";
}

} // namespace
} // namespace options_test
