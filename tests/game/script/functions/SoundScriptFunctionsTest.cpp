// The level script functions on sounds and music, called from Lua on a real sound manager.

#include "ScriptLevelFixture.h"

#include "game/objects/CGameObject.h"
#include "game/script/CLuaScriptManager.h"
#include "game/shop/CGameSettings.h"
#include "game/sound/SoundStateManager.h"
#include "tests/game/sound/LevelSoundsFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <string>

namespace
{

using vitrel::core::vector3d;

class SoundScriptFunctionsTest : public level_sounds_test::LevelSoundsFixture
{
protected:
    void SetUp() override
    {
        LevelSoundsFixture::SetUp();
        settings.m_fMasterVolume = 0.5f;
        settings.m_fSfxVolume = 0.6f;
        settings.m_fVoiceVolume = 0.4f;
        settings.m_fMusicVolume = 0.8f;
    }

    /// Runs `source` as a chunk; false when it raised an error.
    bool Run(const std::string& source) { return !host.LoadFromString(source.c_str()); }

    /// The global `name` as a number; NaN when it is not one.
    double Number(const char* name)
    {
        lua_State* L = host.GetState();
        lua_getglobal(L, name);
        const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : std::nan("");
        lua_pop(L, 1);
        return value;
    }

    /// The gain group `group` has reached, master gain included.
    static float Effective(int group)
    {
        return qoro::QoroEngine::GetInternal()->GetEffectiveGroupGain(group);
    }

    CGameSettings settings;
    CLuaScriptManager host;
};

// Groups of the pack: 1 "SFX", 3 "MUSIC", 4 "VFX"; every gain starts at 1.
TEST_F(SoundScriptFunctionsTest, SetVolumeScalesTheUsersVolumeOfTheChannelAndFadesInItsUnit)
{
    struct Case
    {
        const char* call;
        float master, sfx, music, vfx; // targets after the call
        float checkAfter;              // seconds after which `group` is checked
        int group;
        float effectiveThen; // its effective gain at that time
    };
    const Case cases[] = {
        // Clamped to 1, times the music setting 0.8, over 500 ms: 0.92 after 200 ms.
        {"SetVolume(4, 1.5, 500)", 1.0f, 1.0f, 0.8f, 1.0f, 0.2f, 3, 0.92f},
        {"SetVolume(5, 1, 0)", 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 3, 1.0f},
        {"SetVolume(0, 1, 0)", 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 1, 1.0f},
        // Sound effects fade in seconds: 0.6 over 1 s, halfway 0.8.
        {"SetVolume(2, 1, 1)", 1.0f, 0.6f, 1.0f, 1.0f, 0.5f, 1, 0.8f},
        {"SetVolume(2, -1, 0)", 1.0f, 0.0f, 1.0f, 1.0f, 0.1f, 1, 0.0f},
        // A negative fade is none.
        {"SetVolume(3, 1, -100)", 1.0f, 1.0f, 1.0f, 0.4f, 0.1f, 4, 0.4f},
        // Master 0.5 × 0.5 reaches every group.
        {"SetVolume(1, 0.5, 0)", 0.25f, 1.0f, 1.0f, 1.0f, 0.1f, 3, 0.25f},
        {"SetVolume(4, 0/0, 0/0)", 1.0f, 1.0f, 0.0f, 1.0f, 0.1f, 3, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // Back to full gains at once.
        engine->SetMasterGain(1.0f, 0.0f);
        engine->SetGroupGain(0xFFFFFFFFu, 1.0f, 0.0f);
        Pass(0.1f);

        ASSERT_TRUE(Run(c.call));
        EXPECT_FLOAT_EQ(engine->GetMasterGain(), c.master);
        EXPECT_FLOAT_EQ(engine->GetGroupGain(1), c.sfx);
        EXPECT_FLOAT_EQ(engine->GetGroupGain(3), c.music);
        EXPECT_FLOAT_EQ(engine->GetGroupGain(4), c.vfx);
        Pass(c.checkAfter);
        EXPECT_NEAR(Effective(c.group), c.effectiveThen, 1e-3f);
    }
}

TEST_F(SoundScriptFunctionsTest, SoundsPlayStopAndAreQueriedByLabel)
{
    ASSERT_TRUE(Run("PlaySoundIfNotPlaying('m_theme', 1.9, 2, -3.7)"));
    std::vector<CustomEmitterHandle> theme = EmittersOf("m_theme");
    ASSERT_EQ(theme.size(), 1u);
    vector3d<float> at;
    engine->Get3DEmitterPosition(theme[0], at.X, at.Y, at.Z);
    EXPECT_EQ(at, vector3d<float>(1, 2, -3)) << "whole units";
    // Already playing: nothing more starts.
    ASSERT_TRUE(Run("PlaySoundIfNotPlaying('m_theme', 0, 0, 0)"));
    EXPECT_EQ(EmittersOf("m_theme").size(), 1u);

    ASSERT_TRUE(Run("PlaySound('sfx_shot') PlaySoundAtPosition('m_native', 4, 5, 6)"));
    EXPECT_EQ(PlayingCount("sfx_shot"), 1);
    std::vector<CustomEmitterHandle> native = EmittersOf("m_native");
    ASSERT_EQ(native.size(), 1u);
    engine->Get3DEmitterPosition(native[0], at.X, at.Y, at.Z);
    EXPECT_EQ(at, vector3d<float>(4, 5, 6));

    ASSERT_TRUE(Run("shot = GetSoundPlayCursor('sfx_shot') missing = GetSoundPlayCursor('sfx_missing') "
                    "none = GetSoundPlayCursor(nil)"));
    EXPECT_EQ(Number("shot"), 0.0);
    EXPECT_EQ(Number("missing"), -1.0);
    EXPECT_EQ(Number("none"), -1.0);

    // Started: only a started sound has a fade-out to run.
    Pass(0.1f);
    // 0.05 s of 22050 Hz is frame 1102, byte 2204 of 44100 a second.
    ASSERT_TRUE(Run("SetSoundPlayCursor('m_theme', 0.05) moved = GetSoundPlayCursor('m_theme')"));
    EXPECT_NEAR(Number("moved"), 2204.0 / 44100.0, 1e-6);
    ASSERT_TRUE(Run("SetMusicVolume('m_theme', 0.25)"));
    Pass(0.1f);
    EXPECT_FLOAT_EQ(engine->GetGain(theme[0]), 0.25f);

    ASSERT_TRUE(Run("StopSound('sfx_shot') StopSound('m_theme', 500)"));
    Pass(0.3f);
    EXPECT_EQ(PlayingCount("sfx_shot"), 0);
    EXPECT_EQ(PlayingCount("m_theme"), 1) << "fading out over 500 ms";
    Pass(0.5f);
    EXPECT_EQ(PlayingCount("m_theme"), 0);

    ASSERT_TRUE(Run("StopAllSounds()"));
    Pass(0.3f);
    EXPECT_EQ(PlayingCount("m_native"), 0);
}

TEST_F(SoundScriptFunctionsTest, MusicStatesAndTheActionStateFromScripts)
{
    SoundStateManager* states = SoundStateManager::GetInstance();
    states->EnableActionState(false);
    states->OnInteractiveMusicStateChange("m_club", "inside");
    states->Reset();
    manager->Play("m_club", vector3d<float>(), 0, false);

    ASSERT_TRUE(Run("SetMusicState('m_native', 'fight') on = ActionStateIsOn()"));
    EXPECT_EQ(states->GetInteractiveMusicState("m_native"), "fight");
    lua_State* L = host.GetState();
    lua_getglobal(L, "on");
    EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1));
    lua_pop(L, 1);

    ASSERT_TRUE(Run("SetActionMusicState(true) on = ActionStateIsOn()"));
    EXPECT_TRUE(states->IsActionStateOn());
    EXPECT_EQ(states->GetInteractiveMusicState("m_club"), "action");
    lua_getglobal(L, "on");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    // 0 is true in Lua; nil is false.
    ASSERT_TRUE(Run("SetActionMusicState(nil)"));
    EXPECT_FALSE(states->IsActionStateOn());
    EXPECT_EQ(states->GetInteractiveMusicState("m_club"), "inside");
    ASSERT_TRUE(Run("SetActionMusicState(0)"));
    EXPECT_TRUE(states->IsActionStateOn());
    states->EnableActionState(false);
}

// A label or state that reads null (nil, a table, nothing) reaches no callee and nothing plays.
TEST_F(SoundScriptFunctionsTest, NullLabelsDoNothing)
{
    SoundStateManager::GetInstance()->Reset();
    const char* calls[] = {
        "PlaySound()",
        "PlaySound({})",
        "PlaySoundAtPosition(nil, 1, 2, 3)",
        "PlaySoundAtObject(0)",
        "PlaySoundAtObjectDynamic()",
        "PlaySoundIfNotPlaying(nil, 1, 2, 3)",
        "StopSound()",
        "SetSoundPlayCursor(nil, 2)",
        "SetMusicVolume(nil, 0.5)",
        "SetMusicState(nil, 'fight')",
        "SetMusicState('m_native')",
        "SetVolume()",
    };
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        EXPECT_TRUE(Run(call));
    }
    CustomEmitterHandle all[8];
    EXPECT_EQ(engine->GetAllEmitters(all, 8), 0);
    EXPECT_EQ(SoundStateManager::GetInstance()->GetInteractiveMusicState("m_native"), "");
}

// On the script level: a sound at an object plays where the object stands, and the skippable
// functions play nothing while their thread belongs to a cinematic being skipped.
class SoundScriptLevelTest : public scripttest::ScriptLevelFixture
{
protected:
    void SetUp() override
    {
        ScriptLevelFixture::SetUp();
        sounds.Create();
        // Puts the calling thread in a cinematic that is being skipped.
        Scripts().RegisterCFunction("SkipThisCinematic",
                                    [](lua_State*)
                                    {
                                        CLuaScriptManager::Singleton->StartCinematic();
                                        CLuaScriptManager::Singleton->SkipCinematic();
                                        return 0;
                                    });
    }

    level_sounds_test::LevelSoundPack sounds;
};

TEST_F(SoundScriptLevelTest, SoundsPlayAtObjectsAndNotInASkippedCinematic)
{
    using scripttest::ScriptLevel;
    CGameObject* prop = Object(ScriptLevel::kProp);
    ASSERT_NE(prop, nullptr);
    ASSERT_EQ(RunScript("PlaySoundAtObject(" + std::to_string(ScriptLevel::kProp) +
                        ", 'm_theme') "
                        "PlaySoundAtObject(" +
                        std::to_string(ScriptLevel::kMissing) +
                        ", 'm_native') "
                        "PlaySoundAtObjectDynamic(" +
                        std::to_string(ScriptLevel::kProp) + ", 'm_native', 'x')"),
              1);
    std::vector<CustomEmitterHandle> theme = sounds.EmittersOf("m_theme");
    ASSERT_EQ(theme.size(), 1u);
    vector3d<float> at;
    sounds.engine->Get3DEmitterPosition(theme[0], at.X, at.Y, at.Z);
    EXPECT_EQ(at, prop->GetPosition());
    EXPECT_TRUE(sounds.EmittersOf("m_native").empty());

    ASSERT_EQ(RunScript("SkipThisCinematic() "
                        "PlaySound('sfx_shot') PlaySoundAtPosition('sfx_shot', 1, 2, 3) "
                        "PlaySoundAtObject(" +
                        std::to_string(ScriptLevel::kProp) +
                        ", 'sfx_shot') "
                        "PlaySoundIfNotPlaying('vfx_line', 0, 0, 0) StopSound('m_theme')"),
              1);
    EXPECT_TRUE(sounds.EmittersOf("sfx_shot").empty());
    // The functions that are not skippable still act.
    EXPECT_EQ(sounds.EmittersOf("vfx_line").size(), 1u);
    sounds.Pass(0.1f);
    EXPECT_EQ(sounds.PlayingCount("m_theme"), 0);
}

} // namespace
