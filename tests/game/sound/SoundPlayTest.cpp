/*
 * Plays sounds from packs written to a temporary folder and reads the resulting emitters back from
 * the Qoro engine. The fixture writes one WAV and a basic pack, which a test loads into its own
 * QoroSoundManager; tests that need sounds to keep running load the looping pack instead. A label
 * leads to a sound's uid, GetDataHandle turns the uid into the sound's data, and the engine lists
 * the emitters of that data, among which the id returned by Play finds the right one. With the
 * looping pack the engine advances only when a test calls Settle, so a stop must be followed by it
 * before its result is checked.
 */
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "game/combat/CBulletTime.h"
#include "game/objects/ISoundServices.h"
#include "game/sound/QoroSoundManager.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/TempFolder.h"
#include "tools/wav/WavWriter.h"
#include "tools/soundpack/CSoundPackWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using vitrel::core::vector3d;
using vitrel::test::LogCapture;

/// A sound pack of three sounds in a folder of its own, each a short 16-bit mono WAV: one in a
/// world-positioned group, one in a group that does not position it, one in a group the pack lacks.
class SoundPlayTest : public ::testing::Test
{
protected:
    // The folder has to come first: mkdtemp rewrites the pattern in m_folder in place, and the
    // paths built afterwards depend on the final name.
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        const std::string wav = Put(
            "step.wav",
            testsupport::WavWriter().Pcm(1, 22050, 16).Data(testsupport::WavWriter::Ramp16(0, 2205)).Bytes());
        CSoundPackWriter pack;
        pack.AddSound({{"uid", "0"},
                       {"label", "sfx_mc_crouch_down"},
                       {"filename", wav},
                       {"format", "pcm"},
                       {"group", "1"},
                       {"refdistance", "40"},
                       {"maxdistance", "900"}});
        pack.AddSound(
            {{"uid", "1"}, {"label", "menu_click"}, {"filename", wav}, {"format", "pcm"}, {"group", "2"}});
        // Group 7 is deliberately absent from the groups added below, which makes this a sound
        // that is in the pack but cannot play.
        pack.AddSound(
            {{"uid", "2"}, {"label", "orphan"}, {"filename", wav}, {"format", "pcm"}, {"group", "7"}});
        pack.AddGroup({{"uid", "0"}, {"pos3d", "no"}});
        pack.AddGroup({{"uid", "1"}, {"pos3d", "yes"}, {"name", "SFX"}});
        pack.AddGroup({{"uid", "2"}, {"pos3d", "no"}, {"name", "Menu"}});
        m_packPath = std::string(m_folder) + "/pack.xml";
        // Noted before saving, because a failed ASSERT returns at once and TearDown must still
        // remove whatever was written.
        m_files.push_back(m_packPath);
        ASSERT_TRUE(pack.Save(m_packPath));
    }
    // Runs after the test body, so the manager declared there is already destroyed. The engine and
    // its file system go next, before the files they read are deleted. rmdir removes only an empty
    // folder, so a file missing from m_files would leave the folder behind.
    void TearDown() override
    {
        qoro::QoroEngine::DestroyQoroEngine();
        qoro::FileSystemInterface::DestroyInstance();
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        rmdir(m_folder);
    }

    // Writes the bytes to a file in the test folder and returns its full path, even when the file
    // could not be opened. It uses EXPECT because a fatal ASSERT needs a function that returns
    // void.
    std::string Put(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = std::string(m_folder) + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file != nullptr)
        {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        m_files.push_back(path);
        return path;
    }

    /// A pack of looping sounds over step.wav (so none ends while a test runs): "sfx_shot" and
    /// "sfx_step" in group 1, "m_theme" and "m_mexico" in group 3, "vfx_line" in group 4; masks
    /// "SFX" = group 1, "MUSIC" = group 3, "VFX" = group 4. Loads it into `manager`.
    void LoadLoopingPack(QoroSoundManager& manager)
    {
        // Relies on the file SetUp wrote; the five sounds share it.
        const std::string wav = std::string(m_folder) + "/step.wav";
        CSoundPackWriter pack;
        const char* sounds[][2] = {
            {"sfx_shot", "1"}, {"sfx_step", "1"}, {"m_theme", "3"}, {"m_mexico", "3"}, {"vfx_line", "4"}};
        // Uids follow the order of the table: sfx_shot 0, sfx_step 1, m_theme 2, m_mexico 3,
        // vfx_line 4. The tests pass these numbers to PitchOf and GetDataHandle, so reordering the
        // table breaks them.
        int uid = 0;
        for (const auto& sound : sounds)
            pack.AddSound({{"uid", std::to_string(uid++)},
                           {"label", sound[0]},
                           {"filename", wav},
                           {"format", "pcm"},
                           {"group", sound[1]},
                           {"loop", "yes"}});
        for (int group = 0; group <= 4; ++group)
            pack.AddGroup({{"uid", std::to_string(group)}, {"pos3d", group == 1 ? "yes" : "no"}});
        // Bit n of a mask stands for group n, so SFX is 2, MUSIC is 8 and VFX is 16.
        pack.AddGroupMask("SFX", 1 << 1);
        pack.AddGroupMask("MUSIC", 1 << 3);
        pack.AddGroupMask("VFX", 1 << 4);
        const std::string path = std::string(m_folder) + "/looping.xml";
        m_files.push_back(path);
        ASSERT_TRUE(pack.Save(path));
        // A failed ASSERT in this helper leaves the helper alone; the calling test carries on and
        // fails at its own checks.
        ASSERT_EQ(manager.GetSoundPack().LoadXML(path.c_str()), 1);
        // The test runs the engine's passes itself (`Settle`), so emitter states change only then.
        manager.GetEngine()->Shutdown();
    }

    /// One pass of the engine: requested stops take effect.
    static void Settle(QoroSoundManager& manager) { manager.GetEngine()->UpdateThreaded(); }

    /// The pitch of the emitter `id` of sound `uid`; 0 when it is gone.
    static float PitchOf(QoroSoundManager& manager, int uid, long long id)
    {
        qoro::DataHandle data;
        // Room for eight emitters of one sound; the tests start two at most.
        qoro::EmitterHandle emitters[8];
        if (!manager.GetDataHandle(data, uid))
            return 0.0f;
        const int count = manager.GetEngine()->GetEmitterHandles(data, emitters, 8);
        for (int i = 0; i < count; ++i)
            if (emitters[i].GetId() == id)
                return manager.GetEngine()->GetPitch(emitters[i]);
        // No test sets a pitch of 0, the lowest being 0.1, so this value cannot be mistaken for
        // that of a living emitter.
        return 0.0f;
    }

    // Holds the pattern until SetUp turns it into the real folder name.
    testsupport::TempPattern m_folder{"snd-test-"};
    std::string m_packPath;
    // The files created in the folder, for TearDown to delete.
    std::vector<std::string> m_files;
};

TEST_F(SoundPlayTest, ALabelledSoundPlaysThroughTheServicesAtItsPositionWithThePacksDistances)
{
    QoroSoundManager manager;
    ASSERT_EQ(manager.GetSoundPack().LoadXML(m_packPath.c_str()), 1);
    qoro::QoroEngine* engine = manager.GetEngine();
    ASSERT_NE(engine, nullptr);
    ISoundServices* services = ISoundServices::Get();
    ASSERT_NE(services, nullptr);

    // Two plays of one label must give two emitters with different ids. Failure is -1, so 0 is
    // accepted as an id here.
    const long long first = services->Play("sfx_mc_crouch_down", vector3d<float>(1, 2, 3), 0, false);
    const long long second = services->Play("sfx_mc_crouch_down", vector3d<float>(4, 5, 6), 0, false);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    // Both emitters play the one cached data source.
    qoro::DataHandle data;
    ASSERT_EQ(manager.GetDataHandle(data, 0), 1);
    qoro::EmitterHandle emitters[4];
    // The array has four slots but exactly two may be filled, which shows that the second play
    // neither replaced the first emitter nor loaded the sound again under another handle.
    ASSERT_EQ(engine->GetEmitterHandles(data, emitters, 4), 2);
    for (qoro::EmitterHandle& emitter : emitters)
    {
        // Emitters are picked by id, so the order in which the engine lists them does not matter.
        // The comparison also passes over the two unfilled slots.
        if (emitter.GetId() != second)
            continue;
        float x = 0, y = 0, z = 0;
        engine->Get3DEmitterPosition(emitter, x, y, z);
        EXPECT_EQ(x, 4.0f);
        EXPECT_EQ(z, 6.0f);
        float reference = 0, maximum = 0;
        // Parameter 2 must give back the pack's refdistance of 40 and parameter 1 its maxdistance
        // of 900.
        engine->Get3DEmitterParameterf(emitter, 2, reference);
        engine->Get3DEmitterParameterf(emitter, 1, maximum);
        EXPECT_EQ(reference, 40.0f);
        EXPECT_EQ(maximum, 900.0f);
        EXPECT_EQ(engine->GetGroup(emitter), 1);
    }

    // A group that does not position its sounds puts them on the listener, relative to it.
    const long long click = manager.Play("menu_click", vector3d<float>(7, 8, 9), 0, false);
    ASSERT_GE(click, 0);
    qoro::DataHandle clickData;
    ASSERT_EQ(manager.GetDataHandle(clickData, 1), 1);
    qoro::EmitterHandle clickEmitter;
    ASSERT_EQ(engine->GetEmitterHandles(clickData, &clickEmitter, 1), 1);
    // Starting from 1 shows that the zeros are written by the engine. The position (7, 8, 9) given
    // to Play must not appear.
    float x = 1, y = 1, z = 1;
    engine->Get3DEmitterPosition(clickEmitter, x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);
    // Starts at 0 for the same reason: the 1 expected below has to come from the engine.
    int relative = 0;
    engine->Get3DEmitterParameteri(clickEmitter, 0, relative);
    EXPECT_EQ(relative, 1);
}

TEST_F(SoundPlayTest, SoundsThatCannotPlayGiveMinusOneSilently)
{
    QoroSoundManager manager;
    ASSERT_EQ(manager.GetSoundPack().LoadXML(m_packPath.c_str()), 1);
    // A label the pack lacks, a null label (scripts pass one), and a sound whose group the pack
    // does not define: the sound layer adds no messages of its own.
    for (const char* label : {"sfx_missing", static_cast<const char*>(nullptr), "orphan"})
    {
        // A new capture for each label, so that a message is blamed on the label that caused it.
        LogCapture log;
        EXPECT_EQ(manager.Play(label, vector3d<float>(), 0, false), -1) << (label ? label : "null");
        EXPECT_TRUE(log.entries.empty()) << (label ? label : "null");
    }
}

TEST_F(SoundPlayTest, DuringACinematicPlayedLabelsAreRecorded)
{
    QoroSoundManager manager;
    ASSERT_EQ(manager.GetSoundPack().LoadXML(m_packPath.c_str()), 1);
    // Played before the cinematic starts, so it must be missing from the recorded labels.
    manager.Play("menu_click", vector3d<float>(), 0, false);
    manager.OnStartCinematic();
    manager.Play("sfx_mc_crouch_down", vector3d<float>(), 0, false);
    // Played during the cinematic but not in the pack, so it is not recorded either. That leaves
    // one label of the three.
    manager.Play("sfx_missing", vector3d<float>(), 0, false);
    EXPECT_EQ(manager.GetCinematicLabels(), (std::vector<std::string>{"sfx_mc_crouch_down"}));
}

// Sound-pack events pick one of their sounds and play it like a labelled sound; an event the pack
// lacks, or a null name, gives -1.
TEST_F(SoundPlayTest, ASoundPackEventPlaysTheSoundItPicksAtThePosition)
{
    // This pack has a single sound, so the random event has just one possible pick and the test
    // can look for its emitter under uid 0.
    CSoundPackWriter pack;
    pack.AddSound({{"uid", "0"},
                   {"label", "sfx_wind_gust"},
                   {"filename", std::string(m_folder) + "/step.wav"},
                   {"format", "pcm"},
                   {"group", "1"}});
    pack.AddGroup({{"uid", "0"}, {"pos3d", "no"}});
    pack.AddGroup({{"uid", "1"}, {"pos3d", "yes"}, {"name", "SFX"}});
    pack.AddEvent(
        {{"uid", "0"}, {"label", "env_wind"}, {"type", "random"}, {"value", "0"}, {"params", "1;100"}});
    const std::string path = std::string(m_folder) + "/events.xml";
    m_files.push_back(path);
    ASSERT_TRUE(pack.Save(path));
    QoroSoundManager manager;
    ASSERT_EQ(manager.GetSoundPack().LoadXML(path.c_str()), 1);

    const long long id = ISoundServices::Get()->PlayEvent("env_wind", vector3d<float>(3, 4, 5), 0);
    ASSERT_GT(id, 0);
    qoro::DataHandle data;
    ASSERT_EQ(manager.GetDataHandle(data, 0), 1);
    qoro::EmitterHandle emitter;
    // One slot is enough, as the event has started a single emitter.
    ASSERT_EQ(manager.GetEngine()->GetEmitterHandles(data, &emitter, 1), 1);
    EXPECT_EQ(emitter.GetId(), id);
    float x = 0, y = 0, z = 0;
    manager.GetEngine()->Get3DEmitterPosition(emitter, x, y, z);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(z, 5.0f);

    for (const char* missing : {"env_missing", static_cast<const char*>(nullptr)})
        EXPECT_EQ(manager.PlayEvent(missing, vector3d<float>(), 0), -1);
}

TEST_F(SoundPlayTest, TheEmittersOfASoundAreStoppedQueriedMovedAndPitchedByLabelAndId)
{
    QoroSoundManager manager;
    LoadLoopingPack(manager);
    ISoundServices* services = ISoundServices::Get();
    // Two emitters share a label and a third has another one. Their x positions 1, 2 and 3 differ
    // so that a wrongly moved emitter can be recognised.
    const long long first = services->Play("sfx_shot", vector3d<float>(1, 0, 0), 0, false);
    const long long second = services->Play("sfx_shot", vector3d<float>(2, 0, 0), 0, false);
    const long long other = services->Play("sfx_step", vector3d<float>(3, 0, 0), 0, false);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_GE(other, 0);
    EXPECT_TRUE(services->IsPlaying("sfx_shot"));
    EXPECT_TRUE(services->IsPlayingByHandleId("sfx_shot", first));
    EXPECT_FALSE(services->IsPlayingByHandleId("sfx_shot", other))
        << "an id of another sound selects nothing";
    // The literal 0 selects the overload that takes a uid, not the one that takes a label; uid 0
    // is sfx_shot.
    EXPECT_TRUE(manager.IsPlaying(0));

    // One emitter by its id, then all of them with -1.
    services->SetPitchByHandleId("sfx_shot", second, 0.7f);
    EXPECT_EQ(PitchOf(manager, 0, first), 1.0f);
    EXPECT_EQ(PitchOf(manager, 0, second), 0.7f);
    // An id of -1 means all emitters of the label, not of the whole engine: sfx_step keeps its
    // pitch of 1.
    services->SetPitchByHandleId("sfx_shot", -1, 0.6f);
    EXPECT_EQ(PitchOf(manager, 0, first), 0.6f);
    EXPECT_EQ(PitchOf(manager, 0, second), 0.6f);
    EXPECT_EQ(PitchOf(manager, 1, other), 1.0f);

    services->SetSoundPositionByHandleId("sfx_shot", first, vector3d<float>(9, 8, 7));
    qoro::DataHandle data;
    ASSERT_EQ(manager.GetDataHandle(data, 0), 1);
    qoro::EmitterHandle emitters[4];
    const int count = manager.GetEngine()->GetEmitterHandles(data, emitters, 4);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < count; ++i)
    {
        float x = 0, y = 0, z = 0;
        manager.GetEngine()->Get3DEmitterPosition(emitters[i], x, y, z);
        // The moved emitter is at x = 9, while the other one must still be at the 2 it was started
        // with.
        EXPECT_EQ(x, emitters[i].GetId() == first ? 9.0f : 2.0f);
    }

    services->StopByHandleId("sfx_shot", first, 0);
    // The stop is only a request until the engine makes a pass, and LoadLoopingPack has shut down
    // the engine's own running. Without this call the emitter would still count as playing.
    Settle(manager);
    EXPECT_FALSE(services->IsPlayingByHandleId("sfx_shot", first));
    EXPECT_TRUE(services->IsPlayingByHandleId("sfx_shot", second));
    // Stops by label what is left of sfx_shot, here the second emitter; sfx_step has to go on.
    services->Stop("sfx_shot", 0);
    Settle(manager);
    EXPECT_FALSE(services->IsPlaying("sfx_shot"));
    EXPECT_TRUE(services->IsPlaying("sfx_step"));

    // Labels the pack lacks select nothing.
    for (const char* missing : {"sfx_missing", static_cast<const char*>(nullptr)})
    {
        EXPECT_FALSE(manager.IsPlaying(missing));
        manager.Stop(missing, 0);
        manager.SetPitchByHandleId(missing, -1, 0.5f);
        manager.SetSoundPositionByHandleId(missing, -1, vector3d<float>());
    }
    EXPECT_FALSE(manager.IsPlaying(-1));
    // Had the missing label with id -1 been taken as every emitter, this pitch would now be 0.5.
    EXPECT_EQ(PitchOf(manager, 1, other), 1.0f);
}

TEST_F(SoundPlayTest, GroupPitchesAndTheMusicStopFollowThePacksMasks)
{
    QoroSoundManager manager;
    LoadLoopingPack(manager);
    const long long shot = manager.Play("sfx_shot", vector3d<float>(), 0, false);
    const long long theme = manager.Play("m_theme", vector3d<float>(), 0, false);
    const long long line = manager.Play("vfx_line", vector3d<float>(), 0, false);
    ASSERT_GE(shot, 0);
    ASSERT_GE(theme, 0);
    ASSERT_GE(line, 0);

    // One call of SetGroupPitch and the pitches of the three sounds expected after it.
    struct Case
    {
        const char* mask;
        float pitch;
        float shot, theme, line;
    };
    // The rows build on each other, since a group keeps its pitch when another mask is set: after
    // MUSIC at 0.8 the shot is still at the 0.5 of the first row. So they cannot be reordered.
    // "vfx" must find the mask "VFX" whatever the case of its letters, and "AMBIENCE", which the
    // pack does not define, must change nothing.
    const Case cases[] = {
        {"SFX", 0.5f, 0.5f, 1.0f, 1.0f},
        {"MUSIC", 0.8f, 0.5f, 0.8f, 1.0f},
        {"vfx", 0.6f, 0.5f, 0.8f, 0.6f},
        {"AMBIENCE", 0.1f, 0.5f, 0.8f, 0.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        manager.SetGroupPitch(c.pitch, c.mask);
        EXPECT_EQ(PitchOf(manager, 0, shot), c.shot);
        EXPECT_EQ(PitchOf(manager, 2, theme), c.theme);
        EXPECT_EQ(PitchOf(manager, 4, line), c.line);
    }

    // Music is whatever the MUSIC mask covers, here group 3 with m_theme; the sounds of groups 1
    // and 4 play on.
    ISoundServices::Get()->StopMusic(0.0f);
    Settle(manager);
    EXPECT_FALSE(manager.IsPlaying("m_theme"));
    EXPECT_TRUE(manager.IsPlaying("sfx_shot"));
    EXPECT_TRUE(manager.IsPlaying("vfx_line"));
}

TEST_F(SoundPlayTest, BulletTimeBendsThePlayingSoundsButKeepsTheListedOnesAtTheirPitch)
{
    QoroSoundManager manager;
    LoadLoopingPack(manager);
    const long long shot = manager.Play("sfx_shot", vector3d<float>(), 0, false);
    const long long theme = manager.Play("m_theme", vector3d<float>(), 0, false);
    const long long mexico = manager.Play("m_mexico", vector3d<float>(), 0, false);
    // The ids are not checked here: a failed Play gives -1, for which PitchOf returns 0, and the
    // first frame then fails.
    const long long line = manager.Play("vfx_line", vector3d<float>(), 0, false);

    // The length of one update and the pitches expected right after it. The factor falls by 0.125
    // per 100 ms, and an update applies the value from before its own step, so the first frame
    // still gives 1. The theme follows the factor down to 0.8 and stays there: in the third frame
    // the factor is 0.75 but the theme is at 0.8. m_mexico is in the same group as the theme, yet
    // it keeps 1 because it is one of the listed sounds.
    struct Frame
    {
        float ms;
        float shot, theme, mexico, line;
    };
    // The factor at each frame's start: 1, 0.875, 0.75, 0.625, then 0.5; music stops at 0.8.
    const Frame frames[] = {
        {100, 1.0f, 1.0f, 1.0f, 1.0f},   {100, 0.875f, 0.875f, 1.0f, 0.875f},
        {100, 0.75f, 0.8f, 1.0f, 0.75f}, {100, 0.625f, 0.8f, 1.0f, 0.625f},
        {100, 0.5f, 0.8f, 1.0f, 0.5f},   {100, 0.5f, 0.8f, 1.0f, 0.5f},
    };
    // It is given no manager and acts on the one that currently exists, so the manager must be
    // alive during the updates.
    CBulletTime bulletTime;
    bulletTime.Activate(false);
    for (const Frame& f : frames)
    {
        bulletTime.Update(f.ms);
        // Compared with a small tolerance, as the factor is the result of float arithmetic over
        // several frames.
        EXPECT_FLOAT_EQ(PitchOf(manager, 0, shot), f.shot);
        EXPECT_FLOAT_EQ(PitchOf(manager, 2, theme), f.theme);
        EXPECT_FLOAT_EQ(PitchOf(manager, 3, mexico), f.mexico);
        EXPECT_FLOAT_EQ(PitchOf(manager, 4, line), f.line);
    }
    // The exit ramp brings every group back to 1.
    bulletTime.Deactivate();
    // Five updates of 100 ms are enough to finish the ramp, as the inactive state below confirms.
    for (int i = 0; i < 5; ++i)
        bulletTime.Update(100);
    EXPECT_EQ(bulletTime.state, CBulletTime::BT_INACTIVE);
    // Exact comparison: the ramp has to end on 1 itself, or sounds would stay slightly out of tune
    // after bullet time.
    EXPECT_EQ(PitchOf(manager, 0, shot), 1.0f);
    EXPECT_EQ(PitchOf(manager, 2, theme), 1.0f);
    EXPECT_EQ(PitchOf(manager, 4, line), 1.0f);

    // "m_mexico" plays, but outside a cinematic it does not forbid the slow-motion sounds.
    EXPECT_TRUE(manager.IsPlaying("m_mexico"));
    EXPECT_FALSE(bulletTime.SFXThatForbidsBulletTimeSFXIsPlaying());
}

} // namespace
