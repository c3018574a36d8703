#include "tests/game/ui/ingame/IgmOptionsFixture.h"

#include "game/ui/ingame/IgmOptionsSound.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/widgets/FlashSlider.h"

#include <algorithm>

namespace igm_test
{
namespace
{

// The builder's tracks span x 300..700, 20 px high, at y 150 (master), 230 (effects), 310 (music)
// and 390 (voice); the shared back button stands at (20, 540), 120 × 40.
constexpr int kMasterY = 160;
constexpr int kSfxY = 240;
constexpr int kMusicY = 320;
constexpr int kVoiceY = 400;
constexpr int kBackX = 80;
constexpr int kBackY = 560;

const char* const kMusicPreview = "m_audio_menu";
const char* const kVoiceSample = "vfx_level1_Vazeri_14";

class IgmOptionsSoundTest : public IgmOptionsFixture
{
protected:
    void OpenSounds() { Open("IgmOptionsSound"); }

    Menus::IgmOptionsSound* Screen() { return Get<Menus::IgmOptionsSound>("IgmOptionsSound"); }
    FlashSlider* Slider(int eventId)
    {
        return static_cast<FlashSlider*>(m_flash->GetEvManager()->GetObject(eventId));
    }
    int BackState() { return m_flash->GetEvManager()->GetObject(20)->GetState(); }
    long Count(const std::string& entry) { return std::count(Sounds().begin(), Sounds().end(), entry); }
    std::vector<std::string> Tail(std::size_t n)
    {
        const std::vector<std::string>& all = Sounds();
        return std::vector<std::string>(all.end() - static_cast<long>(std::min(n, all.size())), all.end());
    }
};

TEST_F(IgmOptionsSoundTest, OpeningShowsEachVolumeTruncatedOnItsSlider)
{
    struct Case
    {
        float volume;
        int value;
        int knobX;
    };
    // value = int(100 × volume); the knob stands value % along the 400 px track from x = 300. A
    // value the track snaps (at or above 95) reads 100, as every dragged slider does.
    const Case cases[] = {{0.8f, 80, 620}, {0.559f, 55, 520}, {0.25f, 25, 400}, {0.999f, 100, 700}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.volume);
        m_settings.m_fMasterVolume = c.volume;
        m_settings.m_fSfxVolume = c.volume;
        m_settings.m_fMusicVolume = c.volume;
        m_settings.m_fVoiceVolume = c.volume;
        OpenSounds();
        for (const auto& [id, knob] :
             {std::make_pair(27, "btn_mastervol_slider"), std::make_pair(28, "btn_sfxvol_slider"),
              std::make_pair(30, "btn_musicvol_slider"), std::make_pair(29, "btn_voicevol_slider")})
        {
            EXPECT_EQ(Slider(id)->IntValue(), c.value) << knob;
            int x = 0;
            int y = 0;
            ASSERT_TRUE(m_flash->GetPosition(knob, x, y)) << knob;
            EXPECT_EQ(x, c.knobX) << knob;
        }
        EXPECT_EQ(TextOf("txt_title_sounds"), "S130");
        Key(442);
        Frames(6);
    }
}

TEST_F(IgmOptionsSoundTest, EachSliderStoresAndAppliesItsVolumeAndConfirmsByItsOwnRule)
{
    struct Case
    {
        const char* name;
        int y;
        const char* group;
        float CGameSettings::*setting;
        /// What the release adds to the log, in order.
        std::vector<std::string> release;
    };
    const Case cases[] = {
        {"master", kMasterY, "master", &CGameSettings::m_fMasterVolume, {"sfx_menu_confirm", "master 0.75"}},
        {"effects", kSfxY, "sfx", &CGameSettings::m_fSfxVolume, {"sfx_menu_confirm", "sfx 0.75"}},
        {"music", kMusicY, "music", &CGameSettings::m_fMusicVolume, {"stop m_audio_menu 60", "music 0.75"}},
        {"voice", kVoiceY, "voice", &CGameSettings::m_fVoiceVolume, {kVoiceSample, "voice 0.75"}},
    };
    OpenSounds();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sounds().clear();
        Down(500, c.y);
        // The volume follows the finger at once; back cannot be used during the drag.
        EXPECT_FLOAT_EQ(m_settings.*c.setting, 0.5f);
        EXPECT_GT(Count(Volume(c.group, 0.5f)), 0);
        EXPECT_EQ(BackState(), 1);
        EXPECT_TRUE(Screen()->IsSliderHeld());
        MoveTo(600, c.y);
        Up(600, c.y);
        EXPECT_FLOAT_EQ(m_settings.*c.setting, 0.75f);
        EXPECT_EQ(Tail(c.release.size()), c.release);
        EXPECT_EQ(BackState(), 0);
        EXPECT_FALSE(Screen()->IsSliderHeld());
        // The voice sample only plays once the finger lifts.
        EXPECT_EQ(Count(kVoiceSample), c.y == kVoiceY ? 1 : 0);
        Frames(4);
    }
    EXPECT_EQ(Top(), "IgmOptionsSound");
}

TEST_F(IgmOptionsSoundTest, TheMusicPreviewStartsOnceAndFadesOutOnRelease)
{
    OpenSounds();
    Down(400, kMusicY);
    EXPECT_EQ(Count(kMusicPreview), 1);
    // The sound side now reports the loop as playing: the drag does not start it again.
    Shell().playing = {kMusicPreview};
    for (int x : {450, 500, 550})
        MoveTo(x, kMusicY);
    EXPECT_EQ(Count(kMusicPreview), 1);
    EXPECT_FLOAT_EQ(m_settings.m_fMusicVolume, 0.62f);
    Up(550, kMusicY);
    EXPECT_EQ(Count("stop m_audio_menu 60"), 1);
    EXPECT_EQ(Count(kMusicPreview), 1);
}

TEST_F(IgmOptionsSoundTest, ReleasingTheVoiceSliderRestartsAPlayingSample)
{
    OpenSounds();
    Shell().playing = {kVoiceSample};
    Down(500, kVoiceY);
    Up(500, kVoiceY);
    EXPECT_EQ(Tail(3), (std::vector<std::string>{std::string("stop ") + kVoiceSample + " 0", kVoiceSample,
                                                 "voice 0.50"}));
}

TEST_F(IgmOptionsSoundTest, AReleaseBeyondTheScreenIsIgnoredUntilOneInsideIt)
{
    OpenSounds();
    Down(500, kSfxY);
    // Sliding off the slider releases it where the finger is: beyond the 1024 px screen.
    MoveTo(1100, kSfxY);
    Up(1100, kSfxY);
    Frames(3);
    EXPECT_TRUE(Screen()->IsSliderHeld());
    EXPECT_EQ(BackState(), 1);
    EXPECT_EQ(Count("sfx_menu_confirm"), 0);
    // The disabled back button takes no touch; a release on a slider ends the drag.
    Click(kBackX, kBackY);
    EXPECT_EQ(Top(), "IgmOptionsSound");
    Click(500, kMasterY);
    EXPECT_FALSE(Screen()->IsSliderHeld());
    EXPECT_EQ(BackState(), 0);
    Click(kBackX, kBackY);
    EXPECT_EQ(Top(), "Hud");
}

TEST_F(IgmOptionsSoundTest, ASuspensionLetsTheSliderGoAndTheResumeStopsThePreviews)
{
    OpenSounds();
    Down(500, kMusicY);
    ASSERT_TRUE(Screen()->IsSliderHeld());
    m_flash->SetInterrupted(true);
    EXPECT_FALSE(Screen()->IsSliderHeld());
    EXPECT_EQ(BackState(), 0);
    Sounds().clear();
    m_flash->SetInterrupted(false);
    EXPECT_EQ(Sounds(),
              (std::vector<std::string>{"stop m_audio_menu 0", std::string("stop ") + kVoiceSample + " 0"}));
}

TEST_F(IgmOptionsSoundTest, BackAndTheDeviceBackKeyLeaveWithTheWrongAnswerSound)
{
    for (bool key : {false, true})
    {
        SCOPED_TRACE(key ? "device key" : "back button");
        OpenSounds();
        Sounds().clear();
        if (key)
            Key(442);
        else
            Click(kBackX, kBackY);
        EXPECT_EQ(Top(), "Hud");
        EXPECT_EQ(Count("sfx_dealer_int_wrong_answer"), 1);
    }
}

} // namespace
} // namespace igm_test
