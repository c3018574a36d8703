#include "OptionsStateTestFixture.h"

#include "game/ui/mainmenu/MainMenuSounds.h"

namespace options_test
{
namespace
{

// The four tracks span x 300..700, 20 px high, at y 150 (master), 230 (effects), 310 (music) and
// 390 (voice); back is at (20, 540) 120 × 40, the music-box button at (800, 540) 60 × 40.
const char* const kVoiceSample = "vfx_level1_Vazeri_14";

// Offsets of the volumes in a settings file without list bits.
constexpr std::size_t kSfxAt = 20;
constexpr std::size_t kVoiceAt = 24;
constexpr std::size_t kMusicAt = 28;
constexpr std::size_t kMasterAt = 32;

class MainMenuSoundsTest : public OptionsScreenFixture
{
protected:
    void OpenSounds()
    {
        OpenMovie();
        Open({"OptionsMenu", "MainMenuSounds"});
        ASSERT_EQ(Top(), "MainMenuSounds");
    }

    /// A finger pressed on the middle of the track at `y`, dragged to x and lifted there.
    void Drag(int y, int x)
    {
        Press(500, y + 10);
        Frame();
        MoveTo(x, y + 10);
        Frame();
        Release(x, y + 10);
        Frame();
    }

    /// The last `n` entries of the sound log.
    std::vector<std::string> Tail(std::size_t n)
    {
        const std::vector<std::string>& all = Sounds();
        return std::vector<std::string>(all.end() - static_cast<long>(std::min(n, all.size())), all.end());
    }

    Menus::MainMenuSounds* Screen() { return Get<Menus::MainMenuSounds>("MainMenuSounds"); }
};

TEST_F(MainMenuSoundsTest, VolumesAtTheTrackEndsAreStoredAndAppliedAtOnce)
{
    struct Case
    {
        const char* name;
        const char* group;
        int y;
        int x;
        float CGameSettings::*setting;
        float volume;
        /// What the release adds to the sound log, in order.
        std::vector<std::string> release;
    };
    const Case cases[] = {
        {"master left",
         "master",
         150,
         250,
         &CGameSettings::m_fMasterVolume,
         0.0f,
         {"sfx_menu_confirm", "master 0.00"}},
        {"master right",
         "master",
         150,
         760,
         &CGameSettings::m_fMasterVolume,
         1.0f,
         {"sfx_menu_confirm", "master 1.00"}},
        {"effects left",
         "sfx",
         230,
         300,
         &CGameSettings::m_fSfxVolume,
         0.0f,
         {"sfx_menu_confirm", "sfx 0.00"}},
        {"effects right",
         "sfx",
         230,
         700,
         &CGameSettings::m_fSfxVolume,
         1.0f,
         {"sfx_menu_confirm", "sfx 1.00"}},
        // The music slider confirms without a sound.
        {"music left", "music", 310, 310, &CGameSettings::m_fMusicVolume, 0.0f, {"music 0.00"}},
        {"music right", "music", 310, 690, &CGameSettings::m_fMusicVolume, 1.0f, {"music 1.00"}},
        // The voice slider plays the test line at the new volume.
        {"voice left", "voice", 390, 300, &CGameSettings::m_fVoiceVolume, 0.0f, {kVoiceSample, "voice 0.00"}},
        {"voice right",
         "voice",
         390,
         700,
         &CGameSettings::m_fVoiceVolume,
         1.0f,
         {kVoiceSample, "voice 1.00"}},
    };
    OpenSounds();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sounds().clear();
        Press(500, c.y + 10);
        Frame();
        // The volume follows the finger while it drags: half way along the track.
        EXPECT_FLOAT_EQ(m_settings.*c.setting, 0.5f);
        EXPECT_EQ(Sounds(), std::vector<std::string>{Volume(c.group, 0.5f)});
        MoveTo(c.x, c.y + 10);
        Frame();
        Release(c.x, c.y + 10);
        Frame();
        EXPECT_EQ(m_settings.*c.setting, c.volume);
        // A finger that slides off the slider releases it where it left.
        EXPECT_EQ(Tail(c.release.size()), c.release);
        EXPECT_FALSE(Screen()->IsSliderHeld());
    }
    EXPECT_FALSE(SettingsWritten()) << "nothing is written before the screen is left";
}

TEST_F(MainMenuSoundsTest, ReleasingTheVoiceSliderRestartsAPlayingTestLine)
{
    OpenSounds();
    Shell().playing = {kVoiceSample};
    Drag(390, 420);
    EXPECT_EQ(Tail(3),
              (std::vector<std::string>{std::string("stop ") + kVoiceSample, kVoiceSample, "voice 0.30"}));
}

TEST_F(MainMenuSoundsTest, OpeningShowsTheSettingsOnTheSliders)
{
    m_settings.m_fMasterVolume = 0.25f;
    m_settings.m_fSfxVolume = 0.5f;
    m_settings.m_fMusicVolume = 0.0f;
    m_settings.m_fVoiceVolume = 1.0f;
    OpenSounds();
    // The knob stands value % along the 400 px track from x = 300.
    const std::pair<const char*, int> knobs[] = {{"btn_MM_mastervol_slider", 400},
                                                 {"btn_MM_sfxvol_slider", 500},
                                                 {"btn_MM_musicvol_slider", 300},
                                                 {"btn_MM_voicevol_slider", 700}};
    for (const auto& [clip, expected] : knobs)
    {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(manager->GetPosition(clip, x, y)) << clip;
        EXPECT_EQ(x, expected) << clip;
    }
    EXPECT_TRUE(ClipVisible("widgetIGM"));
}

TEST_F(MainMenuSoundsTest, BackWritesTheSettingsFile)
{
    OpenSounds();
    Drag(150, 300);
    Drag(310, 600);
    Tap(80, 560);
    EXPECT_EQ(Top(), "OptionsMenu");
    EXPECT_EQ(Sounds().back(), "sfx_menu_back");
    const std::vector<unsigned char> file = ReadSettings();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(IntAt(file, 0), CGameSettings::VERSION);
    EXPECT_EQ(FloatAt(file, kMasterAt), 0.0f);
    EXPECT_FLOAT_EQ(FloatAt(file, kMusicAt), 0.75f);
    EXPECT_FLOAT_EQ(FloatAt(file, kSfxAt), 0.8f);
    EXPECT_FLOAT_EQ(FloatAt(file, kVoiceAt), 0.8f);
}

TEST_F(MainMenuSoundsTest, WhileASliderIsHeldBackDoesNothing)
{
    OpenSounds();
    Press(500, 160);
    Frame();
    ASSERT_TRUE(Screen()->IsSliderHeld());
    // A second finger on back: disabled while the slider is held.
    Finger(SDL_FINGERDOWN, 3, 80, 560);
    Frame();
    Finger(SDL_FINGERUP, 3, 80, 560);
    Frame();
    // The device's back key only ends the hold.
    DeviceBack();
    EXPECT_EQ(Top(), "MainMenuSounds");
    EXPECT_FALSE(Screen()->IsSliderHeld());
    EXPECT_FALSE(SettingsWritten());
    for (const std::string& sound : Sounds())
        EXPECT_NE(sound, "sfx_menu_back");
    Release(500, 160);
    Frame();
    DeviceBack();
    EXPECT_EQ(Top(), "OptionsMenu");
    EXPECT_TRUE(SettingsWritten());
}

} // namespace
} // namespace options_test
