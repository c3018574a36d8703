// The sound area of the demo data set: the sound list's parser, then the audio archive, the
// effects library, the particle archive and the intro, each written by its writer and opened by
// the game's own readers (the sound manager over a running audio engine, the effects library and
// particle nodes, the game's archive reader and image loader, the intro's media player).
#include "tests/tools/demodata/TempFolder.h"

#include "engine/io/CCustomFileSystem.h"
#include "engine/io/CCustomPakReader.h"
#include "engine/io/CFileSystem.h"
#include "engine/io/CMemoryStream.h"
#include "engine/io/IReadFile.h"
#include "engine/video/CImage.h"
#include "engine/video/CImageLoaderPVR.h"
#include "extern/qoro/src/DriverQSA.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"
#include "game/fx/CEffectsManager.h"
#include "game/fx/CFpsParticleSystemSceneNode.h"
#include "game/fx/IFpsParticleEmitter.h"
#include "game/sound/QoroSoundManager.h"
#include "tests/support/platform/CapturePcmChannel.h"
#include "platform/MediaPlayer.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/sound/EffectsLibrary.h"
#include "tools/demodata/sound/IntroVideo.h"
#include "tools/demodata/sound/RunCommand.h"
#include "tools/demodata/sound/SoundArchive.h"
#include "tools/demodata/sound/SoundList.h"
#include "tools/vdae/DefaultEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace
{

using demodata::ESoundKind;
using demodata::SSoundList;
using demodata_test::TempFolder;
using platform::CapturePcmChannel;

TEST(DemoSoundList, MalformedLinesAreRefusedWithTheirLine)
{
    struct Case
    {
        const char* text;
        // The start of the expected message; whatever follows it is left unchecked.
        const char* error;
    };
    // The labels with capitals and with a path are refused by the same rule, which matters because
    // a label becomes a file name (`FileName` turns `m_a` into `m_a.ogg`). The event cases show
    // that an event must name a defined sound: neither an unknown label nor another event will do.
    const Case cases[] = {
        {"sound\n", "list:1: a definition needs a label"},
        {"# comment\n\nsound m_a loud synth 1 sine 440\n", "list:3: sound \"m_a\" needs a kind"},
        {"sound m_a music\n", "list:1: sound \"m_a\" has no sox arguments"},
        {"sound m_a ui synth 1\nsound m_a world synth 2\n", "list:2: label \"m_a\" defined twice"},
        {"sound M_A ui synth 1\n", "list:1: label \"M_A\" is not made of"},
        {"sound ../a ui synth 1\n", "list:1: label \"../a\" is not made of"},
        {"event e_a m_missing\n", "list:1: event \"e_a\" names \"m_missing\""},
        {"sound s ui synth 1\nevent e s\nevent f e\n", "list:3: event \"f\" names \"e\""},
        {"event e\n", "list:1: event \"e\" names no sound"},
        {"play m_a\n", "list:1: \"play\" is neither sound nor event"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SSoundList list;
        std::string error;
        EXPECT_FALSE(list.Parse(c.text, "list", error));
        // Compares the first `strlen(c.error)` characters. An error shorter than that differs as
        // well, so an empty message fails the case.
        EXPECT_EQ(error.compare(0, std::strlen(c.error), c.error), 0) << error;
    }
}

// Checks what the parser keeps from a valid list. Runs of spaces between words vanish, while
// sounds, sox arguments and an event's sounds stay in the order they were written.
TEST(DemoSoundList, DefinitionsKeepTheirKindArgumentsAndOrder)
{
    SSoundList list;
    std::string error;
    ASSERT_TRUE(list.Parse("# music first\n"
                           "sound m_a   music synth 1 pluck A2 : synth 1 pluck C3\n"
                           "\n"
                           "sound hit_1 world synth 0.1 whitenoise\n"
                           "sound hit_2 ui    synth 0.2 brownnoise\n"
                           "event hit   hit_2 hit_1\n",
                           "list", error))
        << error;
    ASSERT_EQ(list.sounds.size(), 3u);
    EXPECT_EQ(list.sounds[0].label, "m_a");
    EXPECT_EQ(list.sounds[0].kind, ESoundKind::Music);
    // The lone ":" has to survive as an argument of its own, because it is sox's separator between
    // effects chains.
    EXPECT_EQ(list.sounds[0].soxArguments,
              (std::vector<std::string>{"synth", "1", "pluck", "A2", ":", "synth", "1", "pluck", "C3"}));
    // The kind decides the file type: the music definition gets an Ogg name, the world one a wave
    // name.
    EXPECT_EQ(SSoundList::FileName(list.sounds[0]), "m_a.ogg");
    EXPECT_EQ(list.sounds[1].kind, ESoundKind::World);
    EXPECT_EQ(SSoundList::FileName(list.sounds[1]), "hit_1.wav");
    EXPECT_EQ(list.sounds[2].kind, ESoundKind::Ui);
    ASSERT_EQ(list.events.size(), 1u);
    EXPECT_EQ(list.events[0].label, "hit");
    // The event line's own order counts, not the order of definition: `hit_1` is defined first but
    // named second.
    EXPECT_EQ(list.events[0].sounds, (std::vector<std::string>{"hit_2", "hit_1"}));
}

TEST(DemoParticleTexture, RadialTextureIsAnRgbaPowerVrImageFallingFromTheCentre)
{
    const std::vector<std::uint8_t> pvr = demodata::RadialTexture(2, 1.0);
    // The 52-byte header, then 4 pixels of 4 bytes.
    ASSERT_EQ(pvr.size(), 52u + 16u);
    // Reads a 32-bit value with its lowest byte first, whatever the platform's byte order. The top
    // byte is widened to unsigned before the shift, since shifting it as an int could run into the
    // sign bit.
    auto word = [&pvr](std::size_t at)
    {
        return pvr[at] | (pvr[at + 1] << 8) | (pvr[at + 2] << 16) |
               (static_cast<std::uint32_t>(pvr[at + 3]) << 24);
    };
    EXPECT_EQ(word(0), 52u);
    EXPECT_EQ(word(4), 2u);             // height
    EXPECT_EQ(word(8), 2u);             // width
    EXPECT_EQ(word(16), 0x8000u | 18u); // RGBA 8888 with alpha
    EXPECT_EQ(word(20), 16u);           // data size
    EXPECT_EQ(word(24), 32u);           // bits per pixel
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pvr.data()) + 44, 4), "PVR!");
    // Every pixel centre lies sqrt(0.5) half-sizes from the centre: (1 - 0.7071) * 255 = 74.7.
    for (std::size_t i = 52; i < pvr.size(); ++i)
        EXPECT_EQ(pvr[i], 75) << i;
}

// `RunCommand` is true just for a program that ran and succeeded. A failing status, a program that
// cannot be found and an empty command all count as failure.
TEST(DemoSoundTools, CommandsRunWithoutAShellAndReportTheirStatus)
{
    EXPECT_TRUE(demodata::RunCommand({"true"}));
    EXPECT_FALSE(demodata::RunCommand({"false"}));
    EXPECT_FALSE(demodata::RunCommand({"demodata-no-such-program"}));
    EXPECT_FALSE(demodata::RunCommand({}));
    // An argument is one word to the program, whatever characters it holds.
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // A space, a semicolon and a command substitution in one name: a shell would split or run
    // parts of it.
    const std::string odd = folder.file("a b;$(touch x)");
    EXPECT_TRUE(demodata::RunCommand({"touch", odd}));
    // The file exists under the full odd name only if `touch` received that name as one unbroken
    // argument.
    EXPECT_EQ(access(odd.c_str(), F_OK), 0);
    EXPECT_NE(access(folder.file("x").c_str(), F_OK), 0);
}

// The two lists fail at different stages: the first in the parser, as "loud" is no kind, the
// second when sox is given a wave type it does not know. After either, the earlier archive must
// still be there unchanged.
TEST(DemoSoundTools, AFailedArchiveLeavesThePreviousOneInPlace)
{
    struct Case
    {
        const char* what;
        const char* list;
    };
    const Case cases[] = {
        {"malformed list", "sound m_a loud synth 1 sine 440\n"},
        {"sox refuses the arguments", "sound m_a ui synth 1 nosuchwave 440\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ASSERT_FALSE(folder.path().empty());
        const std::string archive = folder.file(demodata::kSoundArchiveFile);
        // The old archive needs no valid content; a short known text is enough to show whether the
        // file was replaced or cut short.
        ASSERT_TRUE(demodata::WriteWholeFile(archive, "previous"));
        ASSERT_TRUE(demodata::WriteWholeFile(folder.file("sounds.txt"), c.list));
        EXPECT_FALSE(demodata::WriteSoundArchive(folder.file("sounds.txt"), folder.path()));
        std::string kept;
        ASSERT_TRUE(demodata::ReadWholeFile(archive, kept));
        EXPECT_EQ(kept, "previous");
        EXPECT_NE(access((archive + ".part").c_str(), F_OK), 0) << "a partial archive was left";
    }
}

// Given to the engine as its driver factory by `DemoSoundManager::SetUp`. The fixture casts the
// engine's driver to `DriverQSA`, so this function must go on making that type or one derived from
// it.
qoro::DriverInterface* ManualDriver()
{
    return qoro::QoroNew<qoro::DriverQSA>(false);
}

/// The sound area written once into a temporary data folder for the whole suite.
class DemoSoundData : public testing::Test
{
protected:
    // googletest calls this once before the first test of a suite. Fixtures derived from this one
    // inherit it, so their suites write the area again into a folder of their own.
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder();
        // The chain stops at the first writer that fails. The outcome is kept rather than asserted
        // here, and `SetUp` turns it into a failure of each test.
        s_written = !s_folder->path().empty() &&
                    demodata::WriteSoundArchive(demodata::InputPath("sound/sounds.txt"), s_folder->path()) &&
                    demodata::WriteEffects(s_folder->path()) && demodata::WriteIntroVideo(s_folder->path());
    }
    static void TearDownTestSuite()
    {
        // Tests of the suite may have made this folder the working folder. The destructor puts the
        // earlier one back before it removes the files.
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_written) << "the sound area could not be written"; }

    // Static because the static suite functions fill it in, before any fixture object exists. It
    // is null outside a running suite.
    static TempFolder* s_folder;
    static bool s_written;
};

TempFolder* DemoSoundData::s_folder = nullptr;
bool DemoSoundData::s_written = false;

/// The game's sound manager over an engine on a manual output driver that writes to a capture
/// channel, its data folder the demo set's. The engine's update thread is stopped: `Pump` runs the
/// engine's passes.
class DemoSoundManager : public DemoSoundData
{
protected:
    // The order matters: the capture settings, the channel opener, the data folder and the driver
    // factory must be in place before the sound manager is built, since that is when they are put
    // to use.
    void SetUp() override
    {
        DemoSoundData::SetUp();
        CapturePcmChannel::ResetCounts();
        CapturePcmChannel::NextConfig() = CapturePcmChannel::Config();
        // The rate is given twice, as a number and as a flag, and the two must name the same rate.
        CapturePcmChannel::NextConfig().rate = 32000;
        CapturePcmChannel::NextConfig().rateBits = platform::PCM_RATE_32000;
        platform::PcmSetChannelOpener(&CapturePcmChannel::Open);
        // Keeps a copy of the shared data folder, as the next line overwrites it for the whole
        // process; `TearDown` puts it back.
        m_dataFolder = vitrel::io::CFileSystem::DataFolder.c_str();
        vitrel::io::CFileSystem::DataFolder = s_folder->path().c_str();
        qoro::QoroEngine::GetQoroEngine();
        qoro::QoroEngine::GetInternal()->SetDriverFactory(&ManualDriver);
        manager = std::make_unique<QoroSoundManager>();
        ASSERT_NE(manager->GetEngine(), nullptr);
        // From here on the passes come from `Pump` on the test's own thread, so what has been
        // mixed when `Peak` looks does not depend on timing.
        manager->GetEngine()->Shutdown();
        internal = qoro::QoroEngine::GetInternal();
        // The cast is unchecked and holds because `ManualDriver` made the object.
        driver = static_cast<qoro::DriverQSA*>(internal->GetDriver());
        ASSERT_NE(driver, nullptr);
        manager->Init();
    }
    // The manager goes before the engine it works on, and the process-wide settings are restored
    // last. googletest also calls this after a failed `SetUp`, when `manager` may still be empty;
    // resetting it is then harmless.
    void TearDown() override
    {
        manager.reset();
        qoro::QoroEngine::DestroyQoroEngine();
        qoro::FileSystemInterface::DestroyInstance();
        platform::PcmSetChannelOpener(nullptr);
        CapturePcmChannel::ResetCounts();
        vitrel::io::CFileSystem::DataFolder = m_dataFolder.c_str();
    }
    /// Engine passes of 0.1 s, each followed by four output fragments.
    void Pump(int passes)
    {
        internal->UpdateSources();
        for (int pass = 0; pass < passes; ++pass)
        {
            // `Pump(3)` thus gives the engine 0.3 s in three steps and asks the driver for twelve
            // fragments.
            internal->UpdateEmitters(0.1f);
            for (int i = 0; i < 4; ++i)
                driver->DoCallback();
        }
    }
    /// The loudest captured sample.
    static int Peak()
    {
        const std::vector<std::uint8_t> bytes = CapturePcmChannel::Current()->Captured();
        int peak = 0;
        // Samples are 16 bits, low byte first. Bytes 0x18 0xFC join to 64536, which the cast to a
        // signed 16-bit value turns into -1000, so the peak counts 1000. The absolute value is
        // taken as an int, where -32768 still fits. An odd last byte is skipped, and an empty
        // capture gives 0.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            peak = std::max(
                peak, std::abs(static_cast<int>(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)))));
        return peak;
    }

    std::unique_ptr<QoroSoundManager> manager;
    // This pointer and `driver` are borrowed from the engine and must not be used once `TearDown`
    // has destroyed it.
    qoro::QoroEngineInternal* internal = nullptr;
    qoro::DriverQSA* driver = nullptr;
    std::string m_dataFolder;
};

TEST_F(DemoSoundManager, ThePackHoldsWhatTheGamePlaysByNameAndTheVolumeMasks)
{
    qoro::QoroSoundPackXML& pack = manager->GetSoundPack();
    // Sounds the shell, menus, HUD, pickups, weapons, doors and footsteps play by fixed names.
    for (const char* label :
         {"m_title", "m_mission_failed", "m_audio_menu", "sfx_menu_confirm", "sfx_menu_back", "sfx_pause",
          "sfx_unpause", "sfx_hint_panel", "sfx_pickup_ammunition", "sfx_pickup_weapon", "sfx_switch_weapon",
          "sfx_door_open", "sfx_door_close", "env_fs_walk_concrete", "env_fs_run_concrete"})
        EXPECT_GE(pack.GetSoundUid(label), 0) << label;
    // Impacts, whizzes and shells are played as events.
    for (const char* event : {"env_bi_generic", "env_bi_whiz", "env_bi_flesh", "env_bullet_shells"})
    {
        // Starts at -1 so that a lookup that reports success without storing a sound is caught by
        // the second check. The zero in `bits` below serves the same end.
        int sound = -1;
        EXPECT_TRUE(pack.GetEventSoundUid(event, sound)) << event;
        EXPECT_GE(sound, 0) << event;
    }
    for (const char* mask : {"MUSIC", "SFX", "VFX"})
    {
        int bits = 0;
        EXPECT_TRUE(pack.GetGroupMask(mask, bits)) << mask;
        EXPECT_NE(bits, 0) << mask;
    }
    // One sound of either sort, so that a constant answer cannot pass.
    EXPECT_TRUE(manager->SoundIs3D("sfx_door_open"));
    EXPECT_FALSE(manager->SoundIs3D("sfx_menu_confirm"));
}

class DemoSoundPlayback : public DemoSoundManager, public testing::WithParamInterface<const char*>
{
};

// Play, pump, then measure: without the pumping no fragments would be asked for and there would be
// nothing to measure. The threshold of 1000 is about 3% of full scale, which keeps silence and
// faint noise from passing.
TEST_P(DemoSoundPlayback, DecodesFromTheArchiveAndIsHeard)
{
    ASSERT_GE(manager->Play(GetParam(), vitrel::core::vector3d<float>(), 0, false), 0);
    Pump(3);
    EXPECT_GT(Peak(), 1000) << "nothing audible was mixed";
}

// The title music is Ogg Vorbis, the menu sound a wave file.
INSTANTIATE_TEST_SUITE_P(OggAndWave, DemoSoundPlayback, testing::Values("m_title", "sfx_menu_confirm"));

// Walks through the library as one run of bytes. If a particle system read four bytes too few, the
// next effect would start four bytes past `end` and the position check would fail.
TEST_F(DemoSoundData, EffectsLoadIntoParticleSystemsThatReadEachRecordWhole)
{
    boost::intrusive_ptr<CCustomFileSystem> fs(new CCustomFileSystem());
    ASSERT_TRUE(fs->changeWorkingDirectoryTo(s_folder->path().c_str()));
    CEffectsManager library(fs.get());
    ASSERT_EQ(library.Deserialize(demodata::kEffectsLibraryFile), 0);
    EXPECT_EQ(library.GetCount(), 4);

    struct Effect
    {
        const char* name;
        int systems;
    };
    // In the library's order: each effect's records end where the next effect's data starts.
    const Effect effects[] = {
        {"muzzle_flash", 1}, {"bullet_impact", 1}, {"blood", 1}, {"barrel_explosion", 2}};
    // Negative means that no effect has been read yet, so the first one's start is not compared
    // with anything.
    int end = -1;
    for (const Effect& effect : effects)
    {
        SCOPED_TRACE(effect.name);
        CMemoryStream* stream = library.GetEffectStream(effect.name);
        ASSERT_NE(stream, nullptr);
        if (end >= 0)
        {
            EXPECT_EQ(stream->GetPos(), end);
        }
        vitrel::core::stringc name;
        stream->ReadString(name);
        EXPECT_STREQ(name.c_str(), effect.name);
        // The count decides how many nodes are read below, so a wrong one must end the test before
        // it misreads the records.
        ASSERT_EQ(stream->ReadInt(), effect.systems);
        for (int i = 0; i < effect.systems; ++i)
        {
            auto* node = new CFpsParticleSystemSceneNode(true, -1, vitrel::core::vector3d<float>(0, 0, 0),
                                                         vitrel::core::vector3d<float>(0, 0, 0),
                                                         vitrel::core::vector3d<float>(1, 1, 1));
            const int before = stream->GetPos();
            node->Deserialize(*stream);
            EXPECT_GT(stream->GetPos(), before);
            EXPECT_FALSE(stream->HasError());
            ASSERT_NE(node->getEmitter(), nullptr);
            EXPECT_EQ(node->getEmitter()->getType(), EFPET_BOX);
            EXPECT_FALSE(node->getAffectors().empty());
            // Gives up the reference that came with `new`.
            node->drop();
        }
        end = stream->GetPos();
    }
    // The last effect has no successor to check its end against, so the stream's size takes that
    // part. `end` is a saved number, so looking up an effect again here does not disturb it.
    EXPECT_EQ(end, library.GetEffectStream("muzzle_flash")->GetSize()) << "data left after the last effect";
}

TEST_F(DemoSoundData, TheEffectsMaterialsAreBuiltInTypes)
{
    // The systems name their material by a built-in type's name; a name that is none leaves them
    // without material. Both names the library uses must be among the default effects.
    std::vector<std::string> types;
    for (const auto& effect : testsupport::defaultEffects())
        types.push_back(effect.id);
    std::string library;
    {
        std::FILE* file = std::fopen((s_folder->path() + "/" + demodata::kEffectsLibraryFile).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char buffer[4096];
        // Appends by length, so zero bytes in the binary file are kept and a short last block adds
        // just what was read.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            library.append(buffer, n);
        std::fclose(file);
    }
    for (const char* material : {"Unlit Textured Additive Blend No Depth No Culling", "Unlit Textured Blend"})
    {
        EXPECT_NE(std::find(types.begin(), types.end(), material), types.end()) << material;
        // Searches the raw bytes, which works because the library stores the name as plain text.
        // Neither name contains the other, so finding one says nothing about the other.
        EXPECT_NE(library.find(material), std::string::npos) << material;
    }
}

// The archive is opened twice: by a reader of its own, to count and find the entries, and then
// mounted in the file system, so that the textures open by name.
TEST_F(DemoSoundData, ParticleArchiveServesTheTexturesTheEffectsName)
{
    boost::intrusive_ptr<CCustomFileSystem> fs(new CCustomFileSystem());
    ASSERT_TRUE(fs->changeWorkingDirectoryTo(s_folder->path().c_str()));
    vitrel::io::IReadFile* archive = fs->createAndOpenFile(demodata::kParticleArchiveFile);
    ASSERT_NE(archive, nullptr);
    // The `false` makes the pointer take over the reference that came with `new` instead of adding
    // a second one, which would never be released.
    boost::intrusive_ptr<CCustomPakReader> reader(new CCustomPakReader(archive, true, true), false);
    archive->drop();
    ASSERT_EQ(reader->getEntryCount(), 2u);

    ASSERT_TRUE(fs->addCustomPakArchive(demodata::kParticleArchiveFile, true, true));
    vitrel::video::CImageLoaderPVR loader(nullptr);
    for (const char* name : {demodata::kFlashTexture, demodata::kSmokeTexture})
    {
        SCOPED_TRACE(name);
        EXPECT_GE(reader->findFile(name), 0);
        vitrel::io::IReadFile* file = fs->createAndOpenFile(name);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(loader.isALoadableFileFormat(file));
        // The format check may have moved the read position, and the image has to be loaded from
        // its start.
        file->seek(0);
        const boost::intrusive_ptr<vitrel::video::CImage> image = loader.loadImage(file);
        file->drop();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getDimension().Width, 32);
        EXPECT_EQ(image->getDimension().Height, 32);
    }
}

// The lower bound keeps the intro running past the skip delay, the upper one keeps it near its
// planned length. Durations are in milliseconds; for an intro of eight seconds the upper bound
// would be 8100.
TEST_F(DemoSoundData, IntroOpensInTheMediaPlayerAndOutlastsTheSkipDelay)
{
    platform::MediaPlayer player;
    ASSERT_TRUE(player.open((s_folder->path() + "/" + demodata::kIntroFile).c_str()));
    // The intro can be skipped by a release after 7080 ms: it must still be playing then.
    EXPECT_GT(player.duration(), 7080);
    EXPECT_LE(player.duration(), demodata::kIntroSeconds * 1000 + 100);
}

} // namespace
