#pragma once

// A sound manager over a writer-made pack of looping sounds, with the engine's thread stopped so
// that the test runs the engine's passes with the time steps it chooses.

#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"
#include "game/sound/QoroSoundManager.h"
#include "tests/extern/qoro/src/NativeMusicSupport.h"
#include "tests/extern/qoro/src/QoroFileFixtures.h"
#include "tools/wav/WavWriter.h"
#include "tools/soundpack/CSoundPackWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace level_sounds_test
{

/// The pack's sounds, by uid: label, group and whether it is native music. Groups: 1 "SFX",
/// 3 "MUSIC" (positioned in the world, so saved positions show), 4 "VFX".
struct SSoundRow
{
    const char* label;
    int group;
    bool native;
};

inline const std::vector<SSoundRow>& Sounds()
{
    static const std::vector<SSoundRow> rows = {
        {"m_theme", 3, false},                                  // 0
        {"m_native", 3, true},                                  // 1
        {"m_cutscene_dda_intro", 3, false},                     // 2
        {"sfx_park_qte_win_part_1", 1, false},                  // 3
        {"sfx_shot", 1, false},                                 // 4
        {"m_family_reunion_cutscene_restaurant", 3, false},     // 5
        {"m_family_reunion_cutscene_restaurant_QTE", 3, false}, // 6
        {"m_police_station_radio1", 3, false},                  // 7
        {"vfx_line", 4, false},                                 // 8
        {"m_urban_parking", 3, false},                          // 9
        {"m_club", 3, true},                                    // 10
        {"m_club_movie_studio", 3, true},                       // 11
        {"m_mexico", 3, true},                                  // 12
    };
    return rows;
}

inline int UidOf(const std::string& label)
{
    for (std::size_t i = 0; i < Sounds().size(); ++i)
        if (label == Sounds()[i].label)
            return static_cast<int>(i);
    return -1;
}

/// The pack's files in a temporary folder and a sound manager over them; the engine's thread is
/// stopped. `Create` builds them (fatal failures report through gtest); the destructor removes them.
class LevelSoundPack
{
public:
    LevelSoundPack() = default;
    LevelSoundPack(const LevelSoundPack&) = delete;
    LevelSoundPack& operator=(const LevelSoundPack&) = delete;
    ~LevelSoundPack()
    {
        manager.reset();
        qoro::QoroEngine::DestroyQoroEngine();
        qoro::FileSystemInterface::DestroyInstance();
    }

    void Create()
    {
        ASSERT_FALSE(m_folder.Path().empty());
        // A tenth of a second of 16-bit mono at 22050 Hz, looping; and native music of one
        // second with the states "calm" and "fight".
        const std::string wav = m_folder.Write(
            "loop.wav",
            testsupport::WavWriter().Pcm(1, 22050, 16).Data(testsupport::WavWriter::Ramp16(0, 2205)).Bytes());
        qoro_test::NativeMusic music;
        const int segment = music.Pcm(qoro_test::Constant(32000, 1000));
        music.State("calm", {{segment}});
        music.State("fight", {{segment}});
        const std::string qrn = m_folder.Write("music.qrn", music.Bytes());

        CSoundPackWriter pack;
        for (std::size_t uid = 0; uid < Sounds().size(); ++uid)
        {
            const SSoundRow& row = Sounds()[uid];
            pack.AddSound({{"uid", std::to_string(uid)},
                           {"label", row.label},
                           {"filename", row.native ? qrn : wav},
                           {"format", row.native ? "qrn" : "pcm"},
                           {"group", std::to_string(row.group)},
                           {"loop", "yes"}});
        }
        for (int group = 0; group <= 4; ++group)
            pack.AddGroup({{"uid", std::to_string(group)}, {"pos3d", group == 3 ? "yes" : "no"}});
        pack.AddGroupMask("SFX", 1 << 1);
        pack.AddGroupMask("MUSIC", 1 << 3);
        pack.AddGroupMask("VFX", 1 << 4);
        const std::string path = m_folder.File("pack.xml");
        ASSERT_TRUE(pack.Save(path));

        manager = std::make_unique<QoroSoundManager>();
        ASSERT_EQ(manager->GetSoundPack().LoadXML(path.c_str()), 1);
        engine = manager->GetEngine();
        ASSERT_NE(engine, nullptr);
        engine->Shutdown();
    }

    /// Runs the engine's passes over `seconds` of time in steps of a tenth of a second.
    void Pass(float seconds)
    {
        qoro::QoroEngineInternal* internal = qoro::QoroEngine::GetInternal();
        const long steps = std::lround(seconds * 10.0f);
        for (long i = 0; i < steps; ++i)
        {
            internal->UpdateSources();
            internal->UpdateEmitters(0.1f);
        }
    }

    /// The live emitters of `label`'s uid over every data source of it, cached or not.
    std::vector<CustomEmitterHandle> EmittersOf(const std::string& label)
    {
        std::vector<CustomEmitterHandle> found;
        CustomEmitterHandle all[128];
        const int count = engine->GetAllEmitters(all, 128);
        for (int i = 0; i < count; ++i)
        {
            qoro::DataHandle data = engine->GetData(all[i]);
            if (engine->GetUid(data) == UidOf(label))
                found.push_back(all[i]);
        }
        return found;
    }

    /// How many emitters of `label` play.
    int PlayingCount(const std::string& label)
    {
        int playing = 0;
        for (CustomEmitterHandle& emitter : EmittersOf(label))
            playing += engine->IsPlaying(emitter) ? 1 : 0;
        return playing;
    }

    std::unique_ptr<QoroSoundManager> manager;
    qoro::QoroEngine* engine = nullptr;

private:
    qoro_test::TempDir m_folder;
};

/// A test over a `LevelSoundPack`.
class LevelSoundsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pack = std::make_unique<LevelSoundPack>();
        m_pack->Create();
        manager = m_pack->manager.get();
        engine = m_pack->engine;
    }
    void TearDown() override { m_pack.reset(); }

    void Pass(float seconds) { m_pack->Pass(seconds); }
    std::vector<CustomEmitterHandle> EmittersOf(const std::string& label)
    {
        return m_pack->EmittersOf(label);
    }
    int PlayingCount(const std::string& label) { return m_pack->PlayingCount(label); }

    QoroSoundManager* manager = nullptr;
    qoro::QoroEngine* engine = nullptr;

private:
    std::unique_ptr<LevelSoundPack> m_pack;
};

} // namespace level_sounds_test
