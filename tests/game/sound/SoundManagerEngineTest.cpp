// The sound manager over a running engine: the audio archive mounted from the data folder, the
// pack and its banks loaded by Init, sounds heard on a capture channel at 32 kHz, and the emitter,
// volume, duck and suspension controls checked on the engine the test pumps by hand.
#include "tests/extern/qoro/src/QoroFileFixtures.h"
#include "tests/extern/qoro/src/WavTestSupport.h"

#include "engine/io/CFileSystem.h"
#include "extern/qoro/src/DriverQSA.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"
#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "game/sound/QoroSoundManager.h"
#include "game/sound/SoundStateManager.h"
#include "tests/support/platform/CapturePcmChannel.h"
#include "tools/wav/WavWriter.h"
#include "tools/soundpack/CSoundArchivePacker.h"
#include "tools/soundpack/CSoundPackWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/services/CNullShopServices.h"

namespace
{

using platform::CapturePcmChannel;
using vitrel::core::vector3d;

qoro::DriverInterface* ManualDriver()
{
    return qoro::QoroNew<qoro::DriverQSA>(false);
}

/// The music and voice volume settings the duck reads.
class Settings : public CNullShopServices
{
public:
    Settings() : m_previous(IShopServices::Get()) { IShopServices::Set(this); }
    ~Settings() override { IShopServices::Set(m_previous); }
    float GetMusicVolume() override { return music; }
    float GetVFXVolume() override { return voice; }
    float music = 0.8f;
    float voice = 0.8f;

private:
    IShopServices* m_previous;
};

// Groups of the test pack and the masks over them.
constexpr int kVoiceGroup = 1;    // "VFX", on the listener
constexpr int kWorldGroup = 2;    // "SFX", positioned in the world
constexpr int kRelativeGroup = 3; // "SFX", relative to the listener
constexpr int kMusicGroup = 4;    // "MUSIC", on the listener

/// A data folder holding "sounds_hi.qvza" (made by Info-ZIP with stored members, our member table
/// appended) with a half-second 32 kHz stereo tone from sox, and the pack file beside it. The
/// engine runs on a manual output driver over a capture channel at 32 kHz, without its update
/// thread: the test runs every pass.
class SoundManagerEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CapturePcmChannel::ResetCounts();
        CapturePcmChannel::NextConfig() = CapturePcmChannel::Config();
        CapturePcmChannel::NextConfig().rate = 32000;
        CapturePcmChannel::NextConfig().rateBits = platform::PCM_RATE_32000;
        platform::PcmSetChannelOpener(&CapturePcmChannel::Open);
        char cwd[4096] = {};
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_cwd = cwd;
        m_dataFolder = vitrel::io::CFileSystem::DataFolder.c_str();

        const std::string tone = dir.File("tone.wav");
        ASSERT_TRUE(
            qoro_test::Sox("-n -r 32000 -c 2 -b 16 " + tone + " synth 0.5 sine 300 sine 700 gain -6"));
        ASSERT_TRUE(qoro_test::Sox(tone + " -t raw -e signed -b 16 " + dir.File("tone.raw")));
        m_expected = qoro_test::AsSamples(qoro_test::ReadFile(dir.File("tone.raw")));
        ASSERT_EQ(m_expected.size(), 2u * 16000u);
        if (std::system(("cd '" + dir.Path() + "' && zip -q -0 sounds_hi.qvza tone.wav").c_str()) != 0)
            GTEST_SKIP() << "zip is not installed";
        ASSERT_TRUE(CSoundArchivePacker::AppendTable(dir.File("sounds_hi.qvza")));
        qoro::FileSystemInterface::DestroyInstance();
        // The tone is heard only from the archive.
        std::remove(tone.c_str());

        const char* sounds[][5] = {
            // label, group, base gain, loop, bank
            {"vfx_tone", "1", "1.0", "no", "0"},      {"vfx_tone_half", "1", "0.5", "no", "0"},
            {"sfx_world", "2", "1.0", "yes", "0"},    {"sfx_relative", "3", "1.0", "yes", "0"},
            {"m_music", "4", "1.0", "yes", "0"},      {"sfx_banked", "2", "1.0", "yes", "1"},
            {"vfx_line_soft", "1", "0.5", "no", "0"},
        };
        int uid = 0;
        for (const auto& s : sounds)
        {
            CSoundPackWriter::Attributes attributes{{"uid", std::to_string(uid++)},
                                                    {"bank", s[4]},
                                                    {"group", s[1]},
                                                    {"loop", s[3]},
                                                    {"label", s[0]},
                                                    {"format", "pcm"},
                                                    {"filename", "TONE.WAV"},
                                                    {"basegain", s[2]}};
            if (std::string(s[0]) == "sfx_relative")
                attributes.push_back({"refdistance", "40"});
            m_pack.AddSound(attributes);
        }
        // A plain file beside the archive, written by the test that plays it.
        m_pack.AddSound({{"uid", std::to_string(uid)},
                         {"group", "1"},
                         {"label", "vfx_endless"},
                         {"format", "pcm"},
                         {"filename", "endless.wav"}});
        m_pack.AddGroup({{"uid", "0"}, {"pos3d", "no"}});
        m_pack.AddGroup({{"uid", "1"}, {"pos3d", "no"}});
        m_pack.AddGroup({{"uid", "2"}, {"pos3d", "yes"}});
        m_pack.AddGroup({{"uid", "3"}, {"pos3d", "relative"}});
        m_pack.AddGroup({{"uid", "4"}, {"pos3d", "no"}});
        m_pack.AddGroupMask("VFX", 1 << kVoiceGroup);
        m_pack.AddGroupMask("SFX", (1 << kWorldGroup) | (1 << kRelativeGroup));
        m_pack.AddGroupMask("MUSIC", 1 << kMusicGroup);
        // Bank 1 admits one playback and nothing more; bank 2 is not defined, so bank 3 (which
        // would refuse priorities below 10) is never handed to the engine.
        m_pack.AddBank({{"uid", "1"}, {"maxplaybacks", "1"}});
        m_pack.AddBank({{"uid", "3"}, {"threshold", "10"}});
        m_pack.AddEvent(
            {{"uid", "0"}, {"label", "env_tone"}, {"type", "random"}, {"value", "0"}, {"params", "1;100"}});
    }

    void TearDown() override
    {
        manager.reset();
        qoro::QoroEngine::DestroyQoroEngine();
        qoro::FileSystemInterface::DestroyInstance();
        platform::PcmSetChannelOpener(nullptr);
        CapturePcmChannel::ResetCounts();
        vitrel::io::CFileSystem::DataFolder = m_dataFolder.c_str();
        EXPECT_EQ(chdir(m_cwd.c_str()), 0);
    }

    /// Writes the pack into the data folder, makes the manager over a manual driver and runs `Init`
    /// from another working directory: the data folder is reached through its absolute path.
    void Start()
    {
        ASSERT_TRUE(m_pack.Save(dir.File(QoroSoundManager::kSoundPackFile)));
        vitrel::io::CFileSystem::DataFolder = dir.Path().c_str();
        qoro::QoroEngine::GetQoroEngine();
        qoro::QoroEngine::GetInternal()->SetDriverFactory(&ManualDriver);
        manager = std::make_unique<QoroSoundManager>();
        engine = manager->GetEngine();
        ASSERT_NE(engine, nullptr);
        engine->Shutdown();
        internal = qoro::QoroEngine::GetInternal();
        driver = static_cast<qoro::DriverQSA*>(internal->GetDriver());
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(chdir("/"), 0);
        manager->Init();
    }

    /// Engine passes of 0.1 s, each followed by four output fragments.
    void Pump(int passes)
    {
        internal->UpdateSources();
        for (int pass = 0; pass < passes; ++pass)
        {
            internal->UpdateEmitters(0.1f);
            for (int i = 0; i < 4; ++i)
                driver->DoCallback();
        }
    }

    /// Emitters passes over `seconds` (a pass advances the fades by at most 0.1 s), no output.
    void Advance(float seconds)
    {
        for (; seconds > 1e-6f; seconds -= 0.1f)
            internal->UpdateEmitters(seconds < 0.1f ? seconds : 0.1f);
    }

    /// The emitter `id` of the labelled sound.
    CustomEmitterHandle Emitter(const char* label, long long id)
    {
        qoro::DataHandle data;
        CustomEmitterHandle emitters[8];
        if (!manager->GetDataHandle(data, manager->GetSoundPack().GetSoundUid(label)))
            return CustomEmitterHandle();
        const int count = engine->GetEmitterHandles(data, emitters, 8);
        for (int i = 0; i < count; ++i)
            if (emitters[i].GetId() == id)
                return emitters[i];
        return CustomEmitterHandle();
    }

    qoro_test::TempDir dir;
    CSoundPackWriter m_pack;
    std::vector<int16_t> m_expected;
    std::unique_ptr<QoroSoundManager> manager;
    qoro::QoroEngine* engine = nullptr;
    qoro::QoroEngineInternal* internal = nullptr;
    qoro::DriverQSA* driver = nullptr;
    std::string m_cwd;
    std::string m_dataFolder;
};

TEST_F(SoundManagerEngineTest, ALabelOrEventPlaysTheArchivedWavFrameForFrameAtItsBaseGain)
{
    struct Case
    {
        const char* name;
        bool event;
        int divisor;
    };
    const Case cases[] = {{"vfx_tone", false, 1}, {"vfx_tone_half", false, 2}, {"env_tone", true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        const long long id = c.event ? manager->PlayEvent(c.name, vector3d<float>(), 0)
                                     : manager->Play(c.name, vector3d<float>(5, 6, 7), 0, false);
        ASSERT_GE(id, 0);
        Pump(10);
        EXPECT_FALSE(manager->IsPlaying(c.event ? "vfx_tone" : c.name));

        // After the two silent prefill fragments the tone follows; past the voice's 3 ms start
        // ramp (96 frames) every frame is the file's, scaled by the base gain.
        const std::vector<int16_t> captured = qoro_test::AsSamples(CapturePcmChannel::Current()->Captured());
        const size_t start = 2 * 2048;
        ASSERT_GE(captured.size(), start + m_expected.size());
        const size_t ramp = 2 * 96;
        size_t mismatches = 0;
        for (size_t i = ramp; i + ramp + 2 < m_expected.size(); ++i)
            mismatches += std::abs(captured[start + i] - m_expected[i] / c.divisor) > (c.divisor > 1 ? 1 : 0);
        EXPECT_EQ(mismatches, 0u);

        manager.reset();
        EXPECT_EQ(qoro::QoroEngine::GetInternal(), nullptr) << "the manager takes the engine with it";
        qoro::FileSystemInterface::DestroyInstance();
        ASSERT_EQ(chdir(m_cwd.c_str()), 0);
    }
}

TEST_F(SoundManagerEngineTest, InitHandsTheBanksOverUpToTheFirstMissingOne)
{
    Start();
    EXPECT_EQ(manager->InitBanks(), 0) << "bank 2 is not defined";
    qoro::PriorityBankManager* banks = internal->GetPriorityBankManager();
    {
        qoro::ScopedLock lock(banks->GetMutex());
        EXPECT_TRUE(banks->_CanAddEmitter(3, 5)) << "bank 3 keeps the engine's defaults";
    }
    // Bank 1 admits one playback: the second is refused and stopped, yet its id comes back.
    const long long first = manager->Play("sfx_banked", vector3d<float>(), 0, false);
    const long long second = manager->Play("sfx_banked", vector3d<float>(), 0, false);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    Pump(1);
    EXPECT_TRUE(manager->IsPlayingByHandleId("sfx_banked", first));
    EXPECT_FALSE(manager->IsPlayingByHandleId("sfx_banked", second));
}

TEST_F(SoundManagerEngineTest, SoundsThePackLacksAnswerTheirDefaults)
{
    Start();
    manager->Play("sfx_world", vector3d<float>(), 0, false);
    for (const char* label : {"sfx_missing", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(label ? label : "null");
        EXPECT_EQ(manager->Play(label, vector3d<float>(), 0, true), -1);
        EXPECT_EQ(manager->PlayEvent(label, vector3d<float>(), 0), -1);
        EXPECT_FALSE(manager->IsPlaying(label));
        EXPECT_FALSE(manager->IsPlayingByHandleId(label, 1));
        EXPECT_EQ(manager->GetPlayCursor(label), -1.0f);
        EXPECT_FALSE(manager->SoundIs3D(label));
        manager->SetPlayCursor(label, 1.0f);
        manager->SetVolumeByHandleId(label, -1, 0.0f);
        manager->StopByHandleId(label, -1, 0);
        manager->SetInteractiveMusicState(label, "action");
        manager->SetInteractiveMusicState("sfx_world", label);
    }
    EXPECT_TRUE(manager->IsDuckRestored()) << "a ducking play of nothing ducks nothing";
    EXPECT_TRUE(manager->IsPlaying("sfx_world"));
}

TEST_F(SoundManagerEngineTest, ThePlayCursorIsMinusOneWithoutAnEmitterAndHeldWhilePaused)
{
    Start();
    EXPECT_EQ(manager->GetPlayCursor("sfx_world"), -1.0f);
    const long long id = manager->Play("sfx_world", vector3d<float>(), 0, false);
    Pump(2);
    manager->PauseAllSounds();
    Pump(2);
    const float paused = manager->GetPlayCursor("sfx_world");
    CustomEmitterHandle emitter = Emitter("sfx_world", id);
    EXPECT_EQ(engine->GetStatus(emitter), 2);
    EXPECT_GT(paused, 0.0f);
    EXPECT_EQ(paused, engine->GetPlayCursor(emitter));
    Pump(2);
    EXPECT_EQ(manager->GetPlayCursorByHandleId("sfx_world", id), paused);
    EXPECT_EQ(manager->GetPlayCursorByHandleId("sfx_world", id + 100), -1.0f) << "no such emitter";

    manager->soundsResumed = false;
    manager->ResumeAllSounds();
    EXPECT_TRUE(manager->soundsResumed);
    Pump(2); // the resume fades in over 0.1 s
    EXPECT_EQ(engine->GetStatus(emitter), 1);

    manager->SetPlayCursor("sfx_world", 0.25f);
    EXPECT_NEAR(manager->GetPlayCursor("sfx_world"), 0.25f, 1.0f / 32000);
}

TEST_F(SoundManagerEngineTest, EachThreeDTypeGetsItsOwnSetUp)
{
    Start();
    struct Case
    {
        const char* label;
        int relative;
        float x, reference, maximum;
        bool is3D;
    };
    const Case cases[] = {
        {"vfx_tone", 1, 0.0f, 100.0f, 5000.0f, false}, // on the listener whatever position is passed
        {"sfx_world", 0, 5.0f, 100.0f, 5000.0f, true},
        {"sfx_relative", 1, 5.0f, 40.0f, 5000.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const long long id = manager->Play(c.label, vector3d<float>(5, 6, 7), 0, false);
        CustomEmitterHandle emitter = Emitter(c.label, id);
        ASSERT_EQ(emitter.GetId(), id);
        float x = -1, y = -1, z = -1;
        engine->Get3DEmitterPosition(emitter, x, y, z);
        EXPECT_EQ(x, c.x);
        int relative = -1;
        engine->Get3DEmitterParameteri(emitter, 0, relative);
        EXPECT_EQ(relative, c.relative);
        if (c.relative == 0 || std::string(c.label) == "sfx_relative")
        {
            float reference = 0, maximum = 0;
            engine->Get3DEmitterParameterf(emitter, 2, reference);
            engine->Get3DEmitterParameterf(emitter, 1, maximum);
            EXPECT_EQ(reference, c.reference);
            EXPECT_EQ(maximum, c.maximum);
        }
        EXPECT_EQ(manager->SoundIs3D(c.label), c.is3D);
    }
}

TEST_F(SoundManagerEngineTest, TheServicesApplyTheMenuVolumesToTheirGroupsAtOnce)
{
    Start();
    ISoundServices* services = ISoundServices::Get();
    ASSERT_NE(services, nullptr);
    struct Case
    {
        const char* name;
        void (ISoundServices::*set)(float, float);
        std::vector<int> groups;
    };
    const Case cases[] = {
        {"sfx", &ISoundServices::SetSFXVolume, {kWorldGroup, kRelativeGroup}},
        {"vfx", &ISoundServices::SetVFXVolume, {kVoiceGroup}},
        {"master", &ISoundServices::SetMasterVolume, {0, kVoiceGroup, kWorldGroup, kMusicGroup}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (float volume : {0.0f, 1.0f, 0.4f})
        {
            (services->*c.set)(volume, 0.0f);
            Advance(0.01f);
            for (int group : c.groups)
                EXPECT_NEAR(internal->GetEffectiveGroupGain(group), volume, 1e-6f) << group;
        }
        (services->*c.set)(1.0f, 0.0f);
        Advance(0.01f);
    }
    // The effects volume leaves the voice and music groups alone.
    services->SetSFXVolume(0.0f, 0.0f);
    Advance(0.01f);
    EXPECT_EQ(internal->GetEffectiveGroupGain(kVoiceGroup), 1.0f);
    EXPECT_EQ(internal->GetEffectiveGroupGain(kMusicGroup), 1.0f);
}

TEST_F(SoundManagerEngineTest, VolumeAndGainControlsTakeTheirUnits)
{
    Start();
    // Fades from 1 to 0.5 observed half a second in: 0.75 when the fade lasts one second.
    struct Case
    {
        const char* name;
        void (QoroSoundManager::*set)(float, float);
        float fade;
        int group;
    };
    const Case cases[] = {
        {"music in ms", &QoroSoundManager::SetMusicVolume, 1000.0f, kMusicGroup},
        {"sfx in s", &QoroSoundManager::SetSFXVolume, 1.0f, kWorldGroup},
        {"vfx in s", &QoroSoundManager::SetVFXVolume, 1.0f, kVoiceGroup},
        {"master in s", &QoroSoundManager::SetMasterVolume, 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        (manager.get()->*c.set)(0.5f, c.fade);
        Advance(0.5f);
        EXPECT_NEAR(internal->GetEffectiveGroupGain(c.group), 0.75f, 0.002f);
        Advance(0.6f);
        EXPECT_NEAR(internal->GetEffectiveGroupGain(c.group), 0.5f, 0.002f);
        (manager.get()->*c.set)(1.0f, 0.0f);
        Advance(0.01f);
    }

    // One emitter's gain by its id, then every emitter's.
    const long long a = manager->Play("sfx_world", vector3d<float>(), 0, false);
    const long long b = manager->Play("sfx_world", vector3d<float>(), 0, false);
    manager->SetVolumeByHandleId("sfx_world", b, 0.25f);
    Advance(0.01f);
    CustomEmitterHandle first = Emitter("sfx_world", a);
    CustomEmitterHandle second = Emitter("sfx_world", b);
    EXPECT_EQ(engine->GetGain(first), 1.0f);
    EXPECT_EQ(engine->GetGain(second), 0.25f);
    manager->SetVolumeByHandleId("sfx_world", -1, 0.5f);
    Advance(0.01f);
    EXPECT_EQ(engine->GetGain(first), 0.5f);
    EXPECT_EQ(engine->GetGain(second), 0.5f);
}

TEST_F(SoundManagerEngineTest, AVoiceLineDucksTheMusicForItsLength)
{
    Settings settings;
    Start();
    manager->Play("m_music", vector3d<float>(), 0, false);
    struct Case
    {
        const char* label;
        float music;
        bool ducks;
        float ducked;
    };
    const Case cases[] = {
        {"vfx_tone", 0.8f, true, 0.24f},       // 0.8 > 0.3 × 1.0: down to 0.3 × VFX 0.8
        {"vfx_tone", 0.25f, false, 0.0f},      // 0.25 is not above 0.3
        {"vfx_line_soft", 0.25f, true, 0.24f}, // base gain 0.5: 0.25 > 0.15
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.label) + " at music " + std::to_string(c.music));
        settings.music = c.music;
        manager->SetMusicVolume(c.music, 0.0f);
        internal->UpdateEmitters(0.01f);
        manager->Play(c.label, vector3d<float>(), 0, true);
        EXPECT_EQ(manager->IsDuckRestored(), !c.ducks);
        if (!c.ducks)
        {
            internal->UpdateEmitters(0.1f);
            EXPECT_NEAR(internal->GetEffectiveGroupGain(kMusicGroup), c.music, 1e-6f);
            continue;
        }
        // Over 25 ms (the engine adds 1 ms to every group fade): halfway after 13 ms.
        internal->UpdateEmitters(0.013f);
        EXPECT_NEAR(internal->GetEffectiveGroupGain(kMusicGroup), (c.music + c.ducked) / 2, 0.002f);
        internal->UpdateEmitters(0.013f);
        EXPECT_NEAR(internal->GetEffectiveGroupGain(kMusicGroup), c.ducked, 0.002f);
        // The line lasts 500 ms: restored on the first Update once 475 ms have gone.
        EXPECT_EQ(manager->GetDuckRemainingMs(), 475);
        manager->Update(400);
        manager->Update(75);
        EXPECT_FALSE(manager->IsDuckRestored());
        manager->Update(1);
        EXPECT_TRUE(manager->IsDuckRestored());
        internal->UpdateEmitters(0.03f);
        EXPECT_NEAR(internal->GetEffectiveGroupGain(kMusicGroup), c.music, 0.002f);
    }
    // A line longer than the int range of milliseconds (2.2 million one-hertz frames) ducks for as
    // long as the count can hold.
    dir.Write("endless.wav",
              testsupport::WavWriter().Pcm(1, 4, 8).Data(std::vector<uint8_t>(8800000, 128)).Bytes());
    settings.music = 0.8f;
    ASSERT_GE(manager->Play("vfx_endless", vector3d<float>(), 0, true), 0);
    EXPECT_EQ(manager->GetDuckRemainingMs(), INT_MAX);

    // The count goes on between ducks without wrapping.
    manager->Update(INT_MAX);
    EXPECT_EQ(manager->GetDuckRemainingMs(), 0);
    manager->Update(INT_MAX);
    EXPECT_EQ(manager->GetDuckRemainingMs(), -INT_MAX);
    manager->Update(INT_MAX);
    EXPECT_EQ(manager->GetDuckRemainingMs(), INT_MIN);
}

TEST_F(SoundManagerEngineTest, AVoiceLineWithoutAnEmitterStillDucksTheMusic)
{
    // A mono 4-bit file loads (0 frames: a frame of 0 whole bytes) but no emitter can be made on
    // it. The ducking play gives -1 and still ducks, for 0 s - 25 ms.
    dir.Write("endless.wav", testsupport::WavWriter().Fmt(1, 1, 22050, 1, 4).Data({0x11, 0x22}).Bytes());
    Settings settings;
    Start();
    EXPECT_EQ(manager->Play("vfx_endless", vector3d<float>(), 0, true), -1);
    EXPECT_FALSE(manager->IsDuckRestored());
    EXPECT_EQ(manager->GetDuckRemainingMs(), -25);
    internal->UpdateEmitters(0.03f);
    EXPECT_NEAR(internal->GetEffectiveGroupGain(kMusicGroup), 0.24f, 0.002f);
    manager->Update(0);
    EXPECT_TRUE(manager->IsDuckRestored());
    internal->UpdateEmitters(0.03f);
    EXPECT_NEAR(internal->GetEffectiveGroupGain(kMusicGroup), 0.8f, 0.002f);
}

TEST_F(SoundManagerEngineTest, StoppingEverythingReloadsTheDataOnTheNextPlay)
{
    Start();
    manager->Play("sfx_world", vector3d<float>(), 0, false);
    manager->Play("m_music", vector3d<float>(), 0, false);
    qoro::DataHandle before;
    ASSERT_EQ(manager->GetDataHandle(before, 2), 1);
    manager->StopMusic(0.0f);
    Pump(1);
    EXPECT_FALSE(manager->IsPlaying("m_music"));
    EXPECT_TRUE(manager->IsPlaying("sfx_world"));

    manager->StopAllSounds(0);
    Pump(1);
    EXPECT_FALSE(manager->IsPlaying("sfx_world"));
    const long long again = manager->Play("sfx_world", vector3d<float>(), 0, false);
    EXPECT_GE(again, 0);
    qoro::DataHandle after;
    ASSERT_EQ(manager->GetDataHandle(after, 2), 1);
    EXPECT_NE(after.GetId(), before.GetId()) << "the data was loaded again";
}

TEST_F(SoundManagerEngineTest, TheMusicStateKeeperIsToldAlsoWhenNothingPlays)
{
    Start();
    SoundStateManager::GetInstance()->Reset();
    manager->SetInteractiveMusicState("m_music", "action");
    EXPECT_FALSE(manager->IsPlaying("m_music"));
    EXPECT_EQ(SoundStateManager::GetInstance()->GetInteractiveMusicState("m_music"), "action");
    manager->SetInteractiveMusicState("m_unlisted", "idle");
    EXPECT_EQ(SoundStateManager::GetInstance()->GetInteractiveMusicState("m_unlisted"), "idle");
    SoundStateManager::GetInstance()->Reset();
}

TEST_F(SoundManagerEngineTest, SuspensionReachesTheEngine)
{
    Start();
    EXPECT_FALSE(manager->IsEngineSuspended());
    manager->SuspendEngine();
    EXPECT_TRUE(manager->IsEngineSuspended());
    manager->ResumeEngine();
    EXPECT_FALSE(manager->IsEngineSuspended());
}

} // namespace
