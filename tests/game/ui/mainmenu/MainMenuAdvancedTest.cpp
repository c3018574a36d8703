/*
 * Taps the switches of the advanced options screen in a built movie and compares the setting, the
 * caption and the sounds that follow. Both tests load the texts first, then open the movie, then
 * put the screen over OptionsMenu, which gives the back button a screen to return to. The settings
 * are read and preset directly through the fixture's m_settings.
 */
#include "OptionsStateTestFixture.h"

namespace options_test
{
namespace
{

class MainMenuAdvancedTest : public OptionsScreenFixture
{
};

TEST_F(MainMenuAdvancedTest, SwitchesFlipTheirSettingFromTheOnDefaults)
{
    LoadPack(PackTexts({{1264, "follow turning"},
                        {1265, "fixed"},
                        {824, "auto level"},
                        {1176, "assist on"},
                        {1177, "assist off"},
                        {627, "on"},
                        {628, "off"},
                        {132, "advanced"}}));
    // Touch areas of 160 × 40 at x 600 on rows 100, 160 and 220.
    struct Case
    {
        const char* name;
        int y;
        // A pointer to member lets one loop body read a different boolean for each row.
        bool CGameSettings::*setting;
        const char* caption;
        const char* onText;
        const char* offText;
    };
    // Each tap hits the middle of its touch area: x is 600 + 160 / 2 = 680, and the row at 100
    // gives y 100 + 40 / 2 = 120.
    const Case cases[] = {
        {"orientation", 120, &CGameSettings::m_bAutoRotate, "txt_MM_orientation", "FOLLOW TURNING", "FIXED"},
        {"auto-level", 180, &CGameSettings::m_bAutoLevel, "txt_MM_autolevel", "AUTO LEVEL: ON",
         "AUTO LEVEL: OFF"},
        {"aim assist", 240, &CGameSettings::m_bAimAssist, "txt_MM_aimassist_advanced", "ASSIST ON",
         "ASSIST OFF"},
    };
    OpenMovie();
    Open({"OptionsMenu", "MainMenuAdvanced"});
    EXPECT_EQ(TextOf("txt_title_advanced"), "ADVANCED");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOf(c.caption), c.onText);
        // Drops earlier sounds, so the comparison below sees this tap's sound alone.
        Sounds().clear();
        Tap(680, c.y);
        Frames(5);
        EXPECT_FALSE(m_settings.*c.setting);
        EXPECT_EQ(TextOf(c.caption), c.offText);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_confirm"});
        // The second tap shows that the switch's own state followed the setting; had it stayed
        // behind, setting and caption would not both return to on.
        Tap(680, c.y);
        Frames(5);
        EXPECT_TRUE(m_settings.*c.setting);
        EXPECT_EQ(TextOf(c.caption), c.onText);
    }
    Sounds().clear();
    Tap(80, 560);
    EXPECT_EQ(Top(), "OptionsMenu");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_menu_back"});
    EXPECT_FALSE(SettingsWritten()) << "leaving the advanced options writes nothing";
}

TEST_F(MainMenuAdvancedTest, OpeningShowsTheCurrentSettings)
{
    LoadPack(
        PackTexts({{1265, "fixed"}, {824, "auto level"}, {1176, "assist on"}, {627, "on"}, {628, "off"}}));
    // Set before the screen opens, since the captions are expected to be right without a tap. Aim
    // assist keeps its default and shows that the switches are independent.
    m_settings.m_bAutoRotate = false;
    m_settings.m_bAutoLevel = false;
    OpenMovie();
    Open({"OptionsMenu", "MainMenuAdvanced"});
    EXPECT_EQ(TextOf("txt_MM_orientation"), "FIXED");
    EXPECT_EQ(TextOf("txt_MM_autolevel"), "AUTO LEVEL: OFF");
    EXPECT_EQ(TextOf("txt_MM_aimassist_advanced"), "ASSIST ON");
    EXPECT_TRUE(ClipVisible("MM_orientation_switchoff"));
    EXPECT_FALSE(ClipVisible("MM_orientation_switchon"));
}

} // namespace
} // namespace options_test
