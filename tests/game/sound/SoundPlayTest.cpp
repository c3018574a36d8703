#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "game/objects/ISoundServices.h"
#include "game/sound/QoroSoundManager.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/support/wav/WavWriter.h"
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
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        const std::string wav = Put("step.wav", test_support::WavWriter()
                                                    .Pcm(1, 22050, 16)
                                                    .Data(test_support::WavWriter::Ramp16(0, 2205))
                                                    .Bytes());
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
        pack.AddSound(
            {{"uid", "2"}, {"label", "orphan"}, {"filename", wav}, {"format", "pcm"}, {"group", "7"}});
        pack.AddGroup({{"uid", "0"}, {"pos3d", "no"}});
        pack.AddGroup({{"uid", "1"}, {"pos3d", "yes"}, {"name", "SFX"}});
        pack.AddGroup({{"uid", "2"}, {"pos3d", "no"}, {"name", "Menu"}});
        m_packPath = std::string(m_folder) + "/pack.xml";
        m_files.push_back(m_packPath);
        ASSERT_TRUE(pack.Save(m_packPath));
    }
    void TearDown() override
    {
        qoro::QoroEngine::DestroyQoroEngine();
        qoro::FileSystemInterface::DestroyInstance();
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        rmdir(m_folder);
    }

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

    char m_folder[32] = "/tmp/snd-test-XXXXXX";
    std::string m_packPath;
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

    const long long first = services->Play("sfx_mc_crouch_down", vector3d<float>(1, 2, 3), 0, false);
    const long long second = services->Play("sfx_mc_crouch_down", vector3d<float>(4, 5, 6), 0, false);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    // Both emitters play the one cached data source.
    qoro::DataHandle data;
    ASSERT_EQ(manager.GetDataHandle(data, 0), 1);
    qoro::EmitterHandle emitters[4];
    ASSERT_EQ(engine->GetEmitterHandles(data, emitters, 4), 2);
    for (qoro::EmitterHandle& emitter : emitters)
    {
        if (emitter.GetId() != second)
            continue;
        float x = 0, y = 0, z = 0;
        engine->Get3DEmitterPosition(emitter, x, y, z);
        EXPECT_EQ(x, 4.0f);
        EXPECT_EQ(z, 6.0f);
        float reference = 0, maximum = 0;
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
    float x = 1, y = 1, z = 1;
    engine->Get3DEmitterPosition(clickEmitter, x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);
    int relative = 0;
    engine->Get3DEmitterParameteri(clickEmitter, 0, relative);
    EXPECT_EQ(relative, 1);
}

TEST_F(SoundPlayTest, SoundsThatCannotPlayGiveMinusOneAndAMissingLabelIsLogged)
{
    QoroSoundManager manager;
    ASSERT_EQ(manager.GetSoundPack().LoadXML(m_packPath.c_str()), 1);
    struct Case
    {
        const char* label;
        bool logged;
    };
    for (const Case& c : {Case{"sfx_missing", true}, Case{"orphan", false}})
    {
        LogCapture log;
        EXPECT_EQ(manager.Play(c.label, vector3d<float>(), 0, false), -1) << c.label;
        EXPECT_EQ(log.entries.size(), c.logged ? 1u : 0u) << c.label;
    }
}

TEST_F(SoundPlayTest, DuringACinematicPlayedLabelsAreRecorded)
{
    QoroSoundManager manager;
    ASSERT_EQ(manager.GetSoundPack().LoadXML(m_packPath.c_str()), 1);
    manager.Play("menu_click", vector3d<float>(), 0, false);
    manager.OnStartCinematic();
    manager.Play("sfx_mc_crouch_down", vector3d<float>(), 0, false);
    manager.Play("sfx_missing", vector3d<float>(), 0, false);
    EXPECT_EQ(manager.GetCinematicLabels(), (std::vector<std::string>{"sfx_mc_crouch_down"}));
}

} // namespace
