/*
 * Checks what a level sends to its presentation, HUD and sound services when it runs post effects,
 * fades the sun flare, mixes ambient sounds and shows messages. Recording doubles append incoming
 * calls to plain vectors, and the tests compare those vectors with exact values worked out by
 * hand. The fixture installs the doubles in global service slots before it builds the level, and
 * puts the earlier services back after deleting it. Tests therefore drive the level through its
 * public methods and read results from both its getters and the logs. Log entries pile up within a
 * test, so a test either clears them or counts on from the earlier ones.
 */
#include "tests/support/services/CNullLevelPresentation.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/GameText.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoundServices.h"
#include "tests/support/services/CNullSoundServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include "tests/support/services/CNullHudServices.h"

namespace
{

/// Records what the level writes into its post effects and the sun flare; the active camera maps
/// q = (x, y, z, z).
class RecordingPresentation : public CNullLevelPresentation
{
public:
    struct SWrite
    {
        // Number as the presentation receives it, which is not the number given to
        // StartPostEffect: there 0 arrives as 1, 3 as 7, 5 as 9 and 6 as 10.
        int effect;
        std::string name;
        float value;
    };

    // The address of token serves as an opaque handle. It only has to be unique and recognisable,
    // since the doubles compare it and never read through it.
    PostEffects* CreatePostEffects() override { return reinterpret_cast<PostEffects*>(&token); }
    void DestroyPostEffects(PostEffects*) override {}
    void ActivatePostEffect(PostEffects* effects, int effect) override
    {
        // An expectation inside the double fails the running test if the level activates an effect
        // on a handle other than the one it was given.
        EXPECT_EQ(effects, reinterpret_cast<PostEffects*>(&token));
        activated.push_back(effect);
    }
    void DeactivatePostEffect(PostEffects*) override { ++deactivated; }
    bool SetPostEffectValue(PostEffects*, int effect, const char* name, float value) override
    {
        // The name is copied into a std::string, so the record does not depend on the caller's
        // buffer staying alive.
        writes.push_back(SWrite{effect, name, value});
        return true;
    }
    bool GetActiveCamera(vitrel::core::CMatrix4<float>& projectionView,
                         vitrel::core::vector3d<float>& position) override
    {
        vitrel::core::CMatrix4<float> m(vitrel::core::CMatrix4<float>::EM4CONST_NOTHING);
        // Clears all sixteen elements first, so that only the four set below contribute to a
        // projected point.
        for (float& v : m.M)
            v = 0.0f;
        m.M[0] = 1.0f;
        m.M[5] = 1.0f;
        m.M[10] = 1.0f;
        // Together with the zero in M[15] this makes w equal to z, so dividing by w gives x / z
        // and y / z, and a point with negative z counts as behind the camera.
        m.M[11] = 1.0f;
        projectionView = m;
        position = vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
        return true;
    }
    // The node pointer is ignored, here and in the two methods after it, so a test may pass any
    // address as the flare and steer the result through sun and sunInitial.
    vitrel::core::vector3d<float> GetLensFlarePosition(LensFlareSceneNode*) override { return sun; }
    vitrel::core::vector3d<float> GetLensFlareInitialPos(LensFlareSceneNode*) override { return sunInitial; }
    void SetLensFlareAlpha(LensFlareSceneNode*, int alpha) override { alphas.push_back(alpha); }

    int token = 0;
    std::vector<int> activated;
    int deactivated = 0;
    std::vector<SWrite> writes;
    vitrel::core::vector3d<float> sun;
    vitrel::core::vector3d<float> sunInitial;
    std::vector<int> alphas;
};

// Logs the show and hide calls for the whole HUD, dialogues and hints as readable strings in one
// sequence. The overrides with empty bodies leave no entry, so they cannot disturb a test that
// compares the whole log.
class RecordingHud : public CNullHudServices
{
public:
    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    void HudShowAll() override { log.push_back("show all"); }
    void HudHideAll() override { log.push_back("hide all"); }
    void HudShowCrosshair(bool) override {}
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool) override {}
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int, bool) override {}
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    void HudShowDialog(const char* text) override { log.push_back(std::string("dialog ") + text); }
    void HudHideDialog() override { log.push_back("hide dialog"); }
    void HudShowTextHint(const char* text, bool flag, bool objective) override
    {
        // The two booleans become suffixes, so one string comparison covers text and flags: "Go
        // left" with both set gives "hint Go left flag objective".
        log.push_back(std::string("hint ") + text + (flag ? " flag" : "") + (objective ? " objective" : ""));
    }
    void HudHideTextHint() override { log.push_back("hide hint"); }

    std::vector<std::string> log;
};

// Keeps calls in order in log, and the labels that count as playing in a separate list that a test
// may also fill by hand to pretend a sound is already running.
class RecordingSound : public CNullSoundServices
{
public:
    long long Play(const char* label, const vitrel::core::vector3d<float>&, int, bool) override
    {
        log.push_back(std::string("play ") + label);
        // Makes IsPlaying answer true for this label from now on. Stop only logs and does not take
        // the label out again.
        playing.push_back(label);
        return 1;
    }
    bool IsPlaying(const char* label) override
    {
        for (const std::string& p : playing)
            if (p == label)
                return true;
        return false;
    }
    void SetVolume(const char* label, float volume) override
    {
        log.push_back(std::string("volume ") + label);
        // Values are stored apart from the labels: volumes[i] belongs to the i-th "volume" entry
        // of log, not to log[i].
        volumes.push_back(volume);
    }
    void Stop(const char* label, int) override { log.push_back(std::string("stop ") + label); }

    std::vector<std::string> log;
    std::vector<std::string> playing;
    std::vector<float> volumes;
};

// Stands in for the level's string table: each entry holds an id, a text and a voice label, where
// a leading dash means nothing is spoken. An unknown name returns false and leaves out untouched.
// The accented text is split after \xa9 because the following "c" is a hex digit and would
// otherwise be read as part of the escape.
bool lookup(const char* name, CLevel::SLevelString& out)
{
    const std::string n = name;
    if (n == "hint_silent")
        out = {7, "Go left", "-vo_none"};
    else if (n == "hint_spoken")
        out = {8, "Cover me", "vo_cover"};
    else if (n == "hint_accents")
        out = {9,
               "Prenez l'\xc3\xa9"
               "chelle \xc3\x89tage",
               "-"};
    else
        return false;
    return true;
}

// Read afresh on each call of gameLanguage, so a test can switch language while the level exists.
// SetUp resets it, which keeps a French test from affecting the next one.
bool g_french = false;
/// The game's language as the text conversion reads it: French (1) or English (0).
int gameLanguage()
{
    return g_french ? 1 : 0;
}

// Owns the doubles and the level. The service slots are global and outlive a test while the
// doubles are members, so the slots must be restored before the fixture is destroyed.
class LevelPresentationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedPresentation = ILevelPresentation::Get();
        m_savedHud = IHudServices::Get();
        m_savedSound = ISoundServices::Get();
        m_savedShell = LEVEL_GetShellServices();
        // Default-constructed shell services replace whatever was installed, so the tests do not
        // depend on earlier state.
        LEVEL_InstallShellServices(SLevelShellServices());
        ILevelPresentation::Set(&m_presentation);
        IHudServices::Set(&m_hud);
        ISoundServices::Set(&m_sound);
        CLevel::SetLevelStringLookup(lookup);
        SetGameLanguageSource(gameLanguage);
        g_french = false;
        // Built last, so that the level already finds the doubles, the string lookup and the
        // language source in place, even in its constructor.
        m_level = new CLevel();
    }
    void TearDown() override
    {
        // Deleted first, while the doubles are still installed, so that calls made during
        // destruction reach them and not the restored services.
        delete m_level;
        CLevel::SetLevelStringLookup(nullptr);
        SetGameLanguageSource(nullptr);
        ISoundServices::Set(m_savedSound);
        IHudServices::Set(m_savedHud);
        ILevelPresentation::Set(m_savedPresentation);
        LEVEL_InstallShellServices(m_savedShell);
    }

    ILevelPresentation* m_savedPresentation = nullptr;
    IHudServices* m_savedHud = nullptr;
    ISoundServices* m_savedSound = nullptr;
    SLevelShellServices m_savedShell;
    RecordingPresentation m_presentation;
    RecordingHud m_hud;
    RecordingSound m_sound;
    CLevel* m_level = nullptr;
};

// Each update writes the time passed before it and only then adds its step. With 500 ms steps the
// fifth update sees 2.0 s, writes 1.0 and ends; with 700 ms steps the fourth sees 2.1 s and writes
// 1.05, so the last value may exceed 1.
TEST_F(LevelPresentationTest, ShockEndsAtTheFirstUpdateWithTwoSecondsAfterWritingHalfOfThem)
{
    const struct
    {
        int step;
        std::vector<float> written;
    } cases[] = {
        {500, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {700, {0.0f, 0.35f, 0.7f, 1.05f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        // Both cases share one fixture and one level, so the records of the first must go before
        // the second is counted.
        m_presentation.writes.clear();
        m_presentation.activated.clear();
        m_presentation.deactivated = 0;
        m_level->StartPostEffect(5);
        for (std::size_t i = 0; i < c.written.size(); ++i)
        {
            // Checked before every update, which proves that the effect does not end earlier than
            // the last expected write.
            EXPECT_EQ(m_level->GetCurrentPostEffect(), 5);
            m_level->UpdatePostEffect(c.step);
        }
        EXPECT_EQ(m_level->GetCurrentPostEffect(), -1);
        EXPECT_EQ(m_presentation.deactivated, 1);
        // The shock wave is activated once, at x = 0.
        EXPECT_EQ(m_presentation.activated, std::vector<int>{9});
        ASSERT_EQ(m_presentation.writes.size(), c.written.size());
        for (std::size_t i = 0; i < c.written.size(); ++i)
        {
            EXPECT_EQ(m_presentation.writes[i].effect, 9);
            EXPECT_EQ(m_presentation.writes[i].name, "timeFactor");
            EXPECT_FLOAT_EQ(m_presentation.writes[i].value, c.written[i]);
        }
        // Ended: further updates write nothing.
        m_level->UpdatePostEffect(c.step);
        EXPECT_EQ(m_presentation.writes.size(), c.written.size());
    }
}

TEST_F(LevelPresentationTest, EffectsWriteTheirParametersByName)
{
    // Hurt: both Photo offsets = 0.008 × sin(π x / 0.5); at x = 0.25 that is 0.008.
    m_level->StartPostEffect(0);
    m_level->UpdatePostEffect(250);
    m_level->UpdatePostEffect(250);
    // Two updates with two parameters each give four writes. Entries 0 and 1 belong to x = 0,
    // entries 2 and 3 to x = 0.25.
    ASSERT_EQ(m_presentation.writes.size(), 4u);
    EXPECT_EQ(m_presentation.activated, std::vector<int>{1});
    EXPECT_EQ(m_presentation.writes[2].name, "offsetX");
    EXPECT_EQ(m_presentation.writes[3].name, "offsetY");
    EXPECT_FLOAT_EQ(m_presentation.writes[2].value, 0.008f);
    EXPECT_FLOAT_EQ(m_presentation.writes[3].value, 0.008f);
    m_level->UpdatePostEffect(250); // x = 0.5: the last write, then the end
    EXPECT_EQ(m_level->GetCurrentPostEffect(), -1);

    // Flash through StartFlash: threshold = x / 6 × 2 − 1, −1 at the start, 0 at x = 3.
    m_presentation.writes.clear();
    m_level->StartFlash(0);
    m_level->UpdatePostEffect(3000);
    m_level->UpdatePostEffect(3000);
    ASSERT_EQ(m_presentation.writes.size(), 2u);
    EXPECT_EQ(m_presentation.writes[0].effect, 5);
    EXPECT_EQ(m_presentation.writes[0].name, "threshold");
    EXPECT_FLOAT_EQ(m_presentation.writes[0].value, -1.0f);
    EXPECT_FLOAT_EQ(m_presentation.writes[1].value, 0.0f);

    // Depth of field: focus 1.6, never ends.
    m_presentation.writes.clear();
    m_level->StartPostEffect(3);
    // Fifty seconds in total, far beyond the length of the timed effects above, and the effect is
    // still the current one.
    for (int i = 0; i < 5; ++i)
        m_level->UpdatePostEffect(10000);
    EXPECT_EQ(m_level->GetCurrentPostEffect(), 3);
    EXPECT_EQ(m_presentation.writes.back().effect, 7);
    EXPECT_EQ(m_presentation.writes.back().name, "focus");
    EXPECT_FLOAT_EQ(m_presentation.writes.back().value, 1.6f);
}

// The desaturation value comes from the caller rather than from elapsed time: the update only
// activates the effect, and SetEffectDesaturateParams writes at once, but only while effect 6 is
// current.
TEST_F(LevelPresentationTest, DesaturateIsSetOnlyWhileItRunsAndStopsOnlyItself)
{
    m_level->SetEffectDesaturateParams(0.3f);
    EXPECT_TRUE(m_presentation.writes.empty());

    m_level->StartPostEffect(6);
    m_level->UpdatePostEffect(16);
    EXPECT_EQ(m_presentation.activated, std::vector<int>{10});
    m_level->SetEffectDesaturateParams(0.3f);
    ASSERT_EQ(m_presentation.writes.size(), 1u);
    EXPECT_EQ(m_presentation.writes[0].effect, 10);
    EXPECT_EQ(m_presentation.writes[0].name, "desaturate");
    EXPECT_FLOAT_EQ(m_presentation.writes[0].value, 0.3f);

    // Naming an effect that is not the current one is ignored, so a late stop for effect 4 cannot
    // end effect 6.
    m_level->StopPostEffect(false, 4);
    EXPECT_EQ(m_level->GetCurrentPostEffect(), 6);
    EXPECT_EQ(m_presentation.deactivated, 0);
    m_level->StopPostEffect(false, 6);
    EXPECT_EQ(m_level->GetCurrentPostEffect(), -1);
    EXPECT_EQ(m_presentation.deactivated, 1);
}

TEST_F(LevelPresentationTest, SunThirtyPixelsFromTheEdgeFadesToAlpha127)
{
    int flare = 0;
    m_level->SetSunFlare(reinterpret_cast<LensFlareSceneNode*>(&flare));
    // x = 512 + floor(0.5 + 512 × (−0.94140625)) = 512 − 482 = 30, y = 300.
    m_presentation.sun = vitrel::core::vector3d<float>(-9.4140625f, 0.0f, 10.0f);
    // The alpha moves by 100 × 255 / 300 = 85 per 100 ms and stops at 30 × 255 / 60 = 127.
    m_level->UpdateLensFlare(100);
    // A full step would reach 170, so the limit of 127 for this distance from the edge cuts it
    // short.
    m_level->UpdateLensFlare(100);
    m_level->UpdateLensFlare(100);
    EXPECT_EQ(m_presentation.alphas, (std::vector<int>{85, 127, 127}));

    // Behind the camera: back down towards 0.
    m_presentation.sun = vitrel::core::vector3d<float>(0.0f, 0.0f, -10.0f);
    // From 127 the alpha falls by 85 to 42. The next 300 ms allow a step of 255, which stops at 0
    // instead of going negative.
    m_level->UpdateLensFlare(100);
    m_level->UpdateLensFlare(300);
    EXPECT_EQ(m_presentation.alphas[3], 42);
    EXPECT_EQ(m_presentation.alphas[4], 0);
}

TEST_F(LevelPresentationTest, DirectionToTheSun)
{
    // With no flare set, the fixed direction (0.3, 0.4, 1) is used, normalised by its length: 0.09
    // + 0.16 + 1 = 1.25 under the root.
    const vitrel::core::vector3d<float> fallback = m_level->GenDirectionToSun();
    EXPECT_FLOAT_EQ(fallback.X, 0.3f / std::sqrt(1.25f));
    EXPECT_FLOAT_EQ(fallback.Y, 0.4f / std::sqrt(1.25f));
    EXPECT_FLOAT_EQ(fallback.Z, 1.0f / std::sqrt(1.25f));

    int flare = 0;
    m_level->SetSunFlare(reinterpret_cast<LensFlareSceneNode*>(&flare));
    // Length 5, so the unit vector is (0, 0.6, 0.8).
    m_presentation.sunInitial = vitrel::core::vector3d<float>(0.0f, 3.0f, 4.0f);
    const vitrel::core::vector3d<float> sun = m_level->GenDirectionToSun();
    EXPECT_FLOAT_EQ(sun.Y, 0.6f);
    EXPECT_FLOAT_EQ(sun.Z, 0.8f);
    // A zero vector has no direction; the result must stay zero rather than become NaN from a
    // division by its length.
    m_presentation.sunInitial = vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
    const vitrel::core::vector3d<float> zero = m_level->GenDirectionToSun();
    EXPECT_EQ(zero.getLengthSQ(), 0.0f);
}

// A neighbour weighs 1 − distance / cross-fade distance and the zone itself weighs 1; dividing by
// the sum makes the volumes add up to 1. Here 0.75 and 1 give about 0.43 and 0.57. Neighbours out
// of range go to the silenced list instead of the mix.
TEST_F(LevelPresentationTest, AmbientMixOfAZoneAndItsNeighbours)
{
    std::vector<std::string> silenced;
    // A neighbour 100 from its portal with cross-fade distance 400: weight 0.75; one beyond.
    const std::vector<CLevel::SAmbientVolume> mix =
        CLevel::MixAmbientSounds({{100, 400, "amb_street"}, {500, 400, "amb_far"}}, "amb_room", silenced);
    EXPECT_EQ(silenced, std::vector<std::string>{"amb_far"});
    ASSERT_EQ(mix.size(), 2u);
    EXPECT_EQ(mix[0].sound, "amb_street");
    EXPECT_FLOAT_EQ(mix[0].volume, 0.75f / 1.75f);
    EXPECT_EQ(mix[1].sound, "amb_room");
    EXPECT_FLOAT_EQ(mix[1].volume, 1.0f / 1.75f);

    // Alone, the zone plays at full volume.
    std::vector<std::string> none;
    const std::vector<CLevel::SAmbientVolume> alone = CLevel::MixAmbientSounds({}, "amb_room", none);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_FLOAT_EQ(alone[0].volume, 1.0f);

    // Marks the room sound as already running, so the mix must only adjust its volume, while
    // amb_street has to be started before its volume is set. The silenced sounds come first and
    // get volume 0.
    m_sound.playing.push_back("amb_room");
    CLevel::PlayAmbientMix(mix, silenced);
    EXPECT_EQ(m_sound.log, (std::vector<std::string>{"volume amb_far", "play amb_street", "volume amb_street",
                                                     "volume amb_room"}));
    EXPECT_EQ(m_sound.volumes.front(), 0.0f);
}

TEST_F(LevelPresentationTest, TextHintWithADashLabelShowsSilently)
{
    m_level->ShowMessageEx("hint_silent", 3000, true, true);
    EXPECT_TRUE(m_sound.log.empty());
    EXPECT_EQ(m_hud.log, std::vector<std::string>{"hint Go left flag objective"});
    EXPECT_EQ(m_level->GetTextHintTimer(), 3000);
    // The last argument marks the hint as the objective, so its string id 7 is remembered.
    EXPECT_EQ(m_level->GetObjectiveMessageId(), 7);

    // Spoken, upper-cased in French, not the objective: the objective stays.
    g_french = true;
    m_level->ShowMessageEx("hint_spoken", 2000, false, false);
    EXPECT_EQ(m_sound.log, std::vector<std::string>{"play vo_cover"});
    EXPECT_EQ(m_hud.log.back(), "hint COVER ME");
    EXPECT_EQ(m_level->GetObjectiveMessageId(), 7);

    // Missing: the objective is cleared, nothing shown.
    m_level->ShowMessageEx("missing", 1000, false, false);
    // A failed lookup clears the objective even though this call does not set the objective flag,
    // yet the timer keeps the 2000 of the previous hint.
    EXPECT_EQ(m_level->GetObjectiveMessageId(), -1);
    EXPECT_EQ(m_hud.log.size(), 2u);
    EXPECT_EQ(m_level->GetTextHintTimer(), 2000);
}

TEST_F(LevelPresentationTest, FrenchTextsLoseTheAccentsOfCapitalsAndHintsAreUpperCased)
{
    // "Prenez l'échelle Étage": a hint is upper-cased whole, accented letters too, and French
    // capitals carry no accent; a dialogue line keeps its small letters.
    const struct
    {
        bool french;
        const char* hint;
        const char* dialog;
    } cases[] = {
        {true, "hint PRENEZ L'ECHELLE ETAGE",
         "dialog Prenez l'\xc3\xa9"
         "chelle Etage"},
        {false,
         "hint Prenez l'\xc3\xa9"
         "chelle \xc3\x89tage",
         "dialog Prenez l'\xc3\xa9"
         "chelle \xc3\x89tage"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.french);
        g_french = c.french;
        // Each case expects exactly one hint followed by one dialogue, so the log starts empty
        // every time.
        m_hud.log.clear();
        m_level->ShowMessageEx("hint_accents", 1000, false, false);
        m_level->ShowMessage("hint_accents", 1000, {}, false);
        EXPECT_EQ(m_hud.log, (std::vector<std::string>{c.hint, c.dialog}));
    }
}

TEST_F(LevelPresentationTest, DialogueRemembersItsSpokenLabel)
{
    m_level->ShowMessage("hint_silent", 1500, {1.0f, 2.0f, 3.0f}, false);
    EXPECT_TRUE(m_sound.log.empty());
    // A label with a leading dash is not remembered, so there is no voice to stop later.
    EXPECT_TRUE(m_level->GetSpokenMessageLabel().empty());
    EXPECT_EQ(m_level->GetDialogTimer(), 1500);

    m_level->ShowMessage("hint_spoken", 2500, {1.0f, 2.0f, 3.0f}, true);
    EXPECT_EQ(m_sound.log, std::vector<std::string>{"play vo_cover"});
    EXPECT_EQ(std::string(m_level->GetSpokenMessageLabel().c_str()), "vo_cover");
    EXPECT_EQ(m_hud.log, (std::vector<std::string>{"dialog Go left", "dialog Cover me"}));

    m_level->StopCurrentMessage();
    EXPECT_EQ(m_sound.log.back(), "stop vo_cover");
    EXPECT_EQ(m_hud.log.back(), "hide dialog");

    m_level->ShowMessage("missing", 100, {}, false);
    // The unknown name leaves the timer at the 2500 of the spoken line, which also shows that
    // StopCurrentMessage did not reset it.
    EXPECT_EQ(m_level->GetDialogTimer(), 2500);

    m_level->HideMessages();
    EXPECT_EQ(m_level->GetDialogTimer(), 0);
    EXPECT_EQ(m_level->GetTextHintTimer(), 0);
}

// The list keeps duplicates: adding la, lb, la and removing la once takes out the first match and
// leaves lb, la in order. An index past the end yields null. The addresses of two local ints serve
// as distinct handles, and only their identity is compared.
TEST_F(LevelPresentationTest, LightsAndSkyBoxes)
{
    int a = 0;
    int b = 0;
    CLightComponent* la = reinterpret_cast<CLightComponent*>(&a);
    CLightComponent* lb = reinterpret_cast<CLightComponent*>(&b);
    m_level->addLight(la);
    m_level->addLight(lb);
    m_level->addLight(la);
    m_level->removeLight(la);
    EXPECT_EQ(m_level->getLightsCount(), 2);
    EXPECT_EQ(m_level->getLight(0), lb);
    EXPECT_EQ(m_level->getLight(1), la);
    EXPECT_EQ(m_level->getLight(2), nullptr);

    // Hiding a sky-box id no sky box has changes nothing.
    m_level->EnableSkybox(99, false);
}

} // namespace
