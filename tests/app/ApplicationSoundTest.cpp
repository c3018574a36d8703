// The shell's sound steps: start-up volumes, the title music, suspension with the platform's pauses,
// the frame's resumption outside gameplay, and the manager's end before the process's.
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "app/EventHandler.h"
#include "app/GS_EndMultiplayer.h"
#include "app/GS_Loading.h"
#include "app/QVGame.h"
#include "app/gxGameState.h"
#include "engine/io/CFileSystem.h"
#include "extern/qoro/src/FileSystemInterface.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroEngineInternal.h"
#include "game/level/LevelInfo.h"
#include "game/mp/MpManager.h"
#include "game/shop/CGameSettings.h"
#include "game/sound/QoroSoundManager.h"
#include "game/ui/menus/FlashManager.h"
#include "platform/PcmChannel.h"
#include "tools/TempFolder.h"
#include "tools/soundpack/CSoundPackWriter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

class KindState : public gxGameState
{
public:
    explicit KindState(int kind) : m_kind(kind) {}
    bool isKindOf(int kind) const override { return kind == m_kind; }
    void Update() override {}
    void Render() override {}

private:
    int m_kind;
};

// Puts a window event on SDL's queue. Nothing reacts until EventHandler::handleEvents drains the
// queue, so a test can line up several events first. SDL_PushEvent returns 1 on success; a failed
// assertion here leaves this helper but not the calling test.
void pushWindowEvent(Uint8 windowEvent)
{
    // Zeroed so that the window fields not set below hold no garbage when the event is read.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Groups of the test pack: 1 "SFX", 2 "VFX", 3 "MUSIC" (the title music).
constexpr int kSfxGroup = 1;
constexpr int kVfxGroup = 2;
constexpr int kMusicGroup = 3;

/// An application without a device, a data folder with a sound pack whose "m_title" loops over a
/// short WAV, and a sound manager made as the logo state makes it (with `new`). The engine's own
/// update thread is stopped: the test runs its passes.
class ApplicationSoundTest : public testing::Test
{
protected:
    // The order matters: the data folder must be redirected and the pack saved before a test calls
    // InitFromLogo, which loads the pack. A failed assertion here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        platform::PcmSetChannelOpener(nullptr);
        testsupport::TempPattern folder{"appsnd"};
        // mkdtemp fills in the pattern in place, so the folder's name may be read only after this
        // call.
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = std::string(folder) + "/";
        // DataFolder is static and outlives the test, so its old value is kept for TearDown to put
        // back.
        m_dataFolder = vitrel::io::CFileSystem::DataFolder.c_str();
        vitrel::io::CFileSystem::DataFolder = m_folder.c_str();
        // Makes 0.2 s of mono 16-bit sound at 32000 Hz, that is 6400 samples. The sox command must
        // be installed: its messages are discarded, so a missing tool shows up only as a non-zero
        // status here.
        ASSERT_EQ(std::system(
                      ("sox -n -r 32000 -c 1 -b 16 " + m_folder + "title.wav synth 0.2 sine 440 2>/dev/null")
                          .c_str()),
                  0);
        CSoundPackWriter pack;
        pack.AddSound({{"uid", "0"},
                       {"group", std::to_string(kMusicGroup)},
                       {"loop", "yes"},
                       {"label", "m_title"},
                       {"format", "pcm"},
                       {"filename", "title.wav"}});
        for (int group = 0; group <= 3; ++group)
            pack.AddGroup({{"uid", std::to_string(group)}, {"pos3d", "no"}});
        // A mask is a bit set over group uids: group 1 gives 2, group 2 gives 4 and group 3 gives
        // 8.
        pack.AddGroupMask("SFX", 1 << kSfxGroup);
        pack.AddGroupMask("VFX", 1 << kVfxGroup);
        pack.AddGroupMask("MUSIC", 1 << kMusicGroup);
        ASSERT_TRUE(pack.Save(m_folder + QoroSoundManager::kSoundPackFile));

        g_app = Application::GetInstance();
        g_app->Init(nullptr);
        // The result is dropped on purpose: the constructor registers the object in Singleton, as
        // the next line checks, and TearDown ends it through DestroySoundManager.
        new QoroSoundManager();
        ASSERT_NE(QoroSoundManager::Singleton, nullptr);
        // With the update thread stopped, emitters move on only when a test calls UpdateEmitters,
        // so fades and stops take effect at known points.
        QoroSoundManager::Singleton->GetEngine()->Shutdown();
        internal = qoro::QoroEngine::GetInternal();
    }

    // Also runs after the test that has already called appDeinit, so the calls here must bear a
    // sound manager that is gone.
    void TearDown() override
    {
        Application::DestroySoundManager();
        // The pause test installs the game as listener; it is detached so that it does not carry
        // over.
        EventHandler::instance()->setListener(nullptr);
        EventHandler::instance()->destroy();
        Application::SelfDestroy();
        g_app = nullptr;
        // These are globals of the process: a pause or a resume timer left set would change how
        // the next test's frame behaves.
        g_isAppPaused = false;
        g_shouldOpenIGMenu = false;
        m_timerForResume = 0;
        qoro::FileSystemInterface::DestroyInstance();
        vitrel::io::CFileSystem::DataFolder = m_dataFolder.c_str();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    QoroSoundManager* sound() const { return QoroSoundManager::Singleton; }

    std::string m_folder;
    std::string m_dataFolder;
    // Borrowed from the engine, and not to be used once the sound manager has been destroyed.
    qoro::QoroEngineInternal* internal = nullptr;
};

TEST_F(ApplicationSoundTest, TheLogoStageLoadsTheSoundsAndSetsTheVolumesFromTheSettings)
{
    // Another test in the same process may have left a settings object; a temporary one is made
    // only when there is none.
    CGameSettings* settings = CGameSettings::Singleton;
    std::unique_ptr<CGameSettings> own;
    if (!settings)
    {
        own = std::make_unique<CGameSettings>();
        settings = own.get();
    }
    settings->m_fSfxVolume = 0.5f;
    settings->m_fVoiceVolume = 0.25f;
    settings->m_fMusicVolume = 0.75f;
    settings->m_fMasterVolume = 0.5f;
    g_app->InitFromLogo();
    EXPECT_EQ(sound()->GetSoundPack().GetSoundUid("m_title"), 0) << "the pack was loaded";
    internal->UpdateEmitters(0.01f); // no fade: done on the next pass
    // The gain of a group is its own volume times the master volume: 0.5 × 0.5 = 0.25 for effects,
    // 0.25 × 0.5 = 0.125 for voices and 0.75 × 0.5 = 0.375 for music.
    EXPECT_FLOAT_EQ(internal->GetEffectiveGroupGain(kSfxGroup), 0.25f);
    EXPECT_FLOAT_EQ(internal->GetEffectiveGroupGain(kVfxGroup), 0.125f);
    EXPECT_FLOAT_EQ(internal->GetEffectiveGroupGain(kMusicGroup), 0.375f);
    // The settings may be the shared singleton, so the defaults are put back for later tests.
    settings->m_fSfxVolume = settings->m_fVoiceVolume = settings->m_fMusicVolume =
        CGameSettings::DEFAULT_VOLUME;
    settings->m_fMasterVolume = CGameSettings::DEFAULT_MASTER_VOLUME;
}

TEST_F(ApplicationSoundTest, TheTitleMusicPlaysOnceAndStops)
{
    g_app->InitFromLogo();
    g_app->PlayTitleMusic();
    // The second call must find the music playing and start no second emitter.
    g_app->PlayTitleMusic();
    qoro::DataHandle data;
    ASSERT_EQ(sound()->GetDataHandle(data, 0), 1);
    // Room for four handles, so that a duplicate emitter would be counted instead of being cut off
    // by a full array.
    qoro::EmitterHandle emitters[4];
    EXPECT_EQ(sound()->GetEngine()->GetEmitterHandles(data, emitters, 4), 1) << "already playing";
    EXPECT_TRUE(sound()->IsPlaying("m_title"));
    // A fade of 0 still needs one engine pass before the sound counts as stopped.
    g_app->StopTitleMusic(0);
    internal->UpdateEmitters(0.01f);
    EXPECT_FALSE(sound()->IsPlaying("m_title"));
}

// The loading screen stops the title music on its first frame; loading the park level also starts
// the park's ambience, which no other level plays.
TEST_F(ApplicationSoundTest, TheLoadingScreenStopsTheTitleMusicAndPlaysTheParkOnlyForThePark)
{
    struct Case
    {
        int level;
        bool park;
    };
    // The park comes first, so the two cases after it would also notice its ambience if it were
    // left playing.
    const Case cases[] = {{3, true}, {2, false}, {4, false}};
    // Replaces the pack written by SetUp. This works because the pack is read later, in
    // InitFromLogo.
    CSoundPackWriter pack;
    pack.AddSound({{"uid", "0"},
                   {"group", std::to_string(kMusicGroup)},
                   {"loop", "yes"},
                   {"label", "m_title"},
                   {"format", "pcm"},
                   {"filename", "title.wav"}});
    pack.AddSound({{"uid", "1"},
                   {"group", std::to_string(kVfxGroup)},
                   {"loop", "yes"},
                   {"label", "vfx_park_loading"},
                   {"format", "pcm"},
                   {"filename", "title.wav"}});
    for (int group = 0; group <= 3; ++group)
        pack.AddGroup({{"uid", std::to_string(group)}, {"pos3d", "no"}});
    pack.AddGroupMask("SFX", 1 << kSfxGroup);
    pack.AddGroupMask("VFX", 1 << kVfxGroup);
    pack.AddGroupMask("MUSIC", 1 << kMusicGroup);
    ASSERT_TRUE(pack.Save(m_folder + QoroSoundManager::kSoundPackFile));
    g_app->InitFromLogo();
    for (const Case& c : cases)
    {
        g_app->PlayTitleMusic();
        ASSERT_TRUE(sound()->IsPlaying("m_title"));
        auto* loading = new GS_Loading();
        loading->m_levelFile = GetLevelInfoSP(c.level)->fileName;
        g_app->PushState(loading);
        ASSERT_EQ(g_app->CurrentState(), loading);
        // A single Update stands for the first frame, which must already be enough to stop the
        // title music.
        loading->Update();
        internal->UpdateEmitters(0.01f);
        EXPECT_FALSE(sound()->IsPlaying("m_title")) << c.level;
        EXPECT_EQ(sound()->IsPlaying("vfx_park_loading"), c.park) << c.level;
        // Clears the states and sounds, then runs a pass so the stops take effect; otherwise the
        // next case would start with this one's sounds.
        g_app->ClearStateStack();
        sound()->StopAllSounds(0);
        internal->UpdateEmitters(0.01f);
    }
    // The loading state hid the Flash UI and put it in its in-between state.
    FlashManager::GetInstance()->SetVisible(true);
}

// The end of a match silences everything but the map's outro, which goes on from where it was; a
// match without a time limit ends on the map's intro track.
TEST_F(ApplicationSoundTest, TheEndOfAMatchKeepsTheOutroAtItsPlaceAndPlaysTheIntroWithoutATimeLimit)
{
    // Two seconds long and not looped below, so that a cursor at 0.75 s has sound left to play
    // while the other tracks fade out.
    ASSERT_EQ(
        std::system(
            ("sox -n -r 32000 -c 1 -b 16 " + m_folder + "long.wav synth 2 sine 220 2>/dev/null").c_str()),
        0);
    CSoundPackWriter pack;
    const char* const labels[] = {"m_title", "m_mp_suburbs_intro", "m_mp_suburbs_outro"};
    for (int uid = 0; uid < 3; ++uid)
        pack.AddSound({{"uid", std::to_string(uid)},
                       {"group", std::to_string(kMusicGroup)},
                       {"loop", "no"},
                       {"label", labels[uid]},
                       {"format", "pcm"},
                       {"filename", "long.wav"}});
    for (int group = 0; group <= 3; ++group)
        pack.AddGroup({{"uid", std::to_string(group)}, {"pos3d", "no"}});
    pack.AddGroupMask("MUSIC", 1 << kMusicGroup);
    ASSERT_TRUE(pack.Save(m_folder + QoroSoundManager::kSoundPackFile));
    g_app->InitFromLogo();
    std::unique_ptr<MpManager> ownMatch;
    // As with the settings, an existing match manager is used if there is one, and its fields are
    // put back at the end.
    if (!MpManager::Singleton)
        ownMatch = std::make_unique<MpManager>();
    MpManager* match = MpManager::Singleton;
    match->m_transportKind = 2; // a local match: no lobby to wait for
    match->m_map = 0;           // "suburbs"

    // A time limit of 0 means no limit, so the intro is expected; with a limit of 5 it must stay
    // silent.
    const struct
    {
        int timeLimit;
        bool intro;
    } cases[] = {{0, true}, {5, false}};
    const vitrel::core::vector3d<float> origin(0.0f, 0.0f, 0.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.timeLimit);
        match->m_timeLimit = c.timeLimit;
        sound()->Play("m_title", origin, 0, false);
        sound()->Play("m_mp_suburbs_outro", origin, 0, false);
        // Moves the outro away from its start, so that a restart from 0 can be told from playing
        // on.
        sound()->SetPlayCursor("m_mp_suburbs_outro", 0.75f);
        internal->UpdateEmitters(0.01f);

        // The state's Update is not called: what is checked below comes from making and pushing
        // the state.
        g_app->PushState(new GS_EndMultiplayer());
        // Twenty passes of 0.01 s make 0.2 s, twice the length of the fade.
        for (int pass = 0; pass < 20; ++pass) // the other sounds fade out over 100 ms
            internal->UpdateEmitters(0.01f);
        EXPECT_FALSE(sound()->IsPlaying("m_title"));
        EXPECT_TRUE(sound()->IsPlaying("m_mp_suburbs_outro"));
        // Accepts 0.5 to 1.0 s: enough slack for the outro to have moved on, but not for it to
        // have started over.
        EXPECT_NEAR(sound()->GetPlayCursor("m_mp_suburbs_outro"), 0.75f, 0.25f);
        EXPECT_EQ(sound()->IsPlaying("m_mp_suburbs_intro"), c.intro);

        g_app->ClearStateStack();
        sound()->StopAllSounds(0);
        internal->UpdateEmitters(0.01f);
    }
    match->m_transportKind = 0;
    match->m_map = -1;
    match->m_timeLimit = 0;
}

TEST_F(ApplicationSoundTest, TwoPausesSuspendTheEngineOnceAndTheResumeResumesIt)
{
    QVGame* game = QVGame::instance();
    ASSERT_TRUE(EventHandler::instance()->init(1024, 600));
    EventHandler::instance()->setListener(game);
    ASSERT_FALSE(sound()->IsEngineSuspended());

    // Minimizing and hiding arrive as two events for one pause, and a single handleEvents call
    // delivers both.
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    EventHandler::instance()->handleEvents();
    EXPECT_TRUE(g_isAppPaused);
    EXPECT_TRUE(sound()->IsEngineSuspended());

    // A second suspension would leave the engine suspended after one resume.
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    EventHandler::instance()->handleEvents();
    EXPECT_FALSE(g_isAppPaused);
    EXPECT_FALSE(sound()->IsEngineSuspended());

    // A resume without a pause still resumes a suspended engine, once.
    sound()->SuspendEngine();
    // g_isAppPaused is already false here, so the resume must go by the engine's state and not by
    // that flag.
    appPause(false);
    EXPECT_FALSE(sound()->IsEngineSuspended());
}

TEST_F(ApplicationSoundTest, AfterAResumeTheFrameResumesTheEngineOutsideGameplay)
{
    struct Case
    {
        const char* name;
        int topKind; // -1: no state
        int timerForResume;
        bool openMenu;
        bool resumed;
    };
    // The first row has what a resume needs. The last three each change one thing from it: the
    // kind on top, the menu request or the timer. The second shows that an empty stack counts as
    // outside gameplay.
    const Case cases[] = {
        {"main menu on top", Application::KIND_LOGO, 1, false, true},
        {"empty stack", -1, 1, false, true},
        {"gameplay on top", Application::KIND_GAMEPLAY, 1, false, false},
        {"in-game menu to open", Application::KIND_LOGO, 1, true, false},
        {"paused since", Application::KIND_LOGO, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Pops down to an empty stack, so the state pushed next, if there is one, is alone on it.
        while (g_app->CurrentState())
            g_app->PopState();
        if (c.topKind >= 0)
            g_app->PushState(new KindState(c.topKind));
        m_timerForResume = c.timerForResume;
        g_shouldOpenIGMenu = c.openMenu;
        sound()->SuspendEngine();
        appRender();
        EXPECT_EQ(sound()->IsEngineSuspended(), !c.resumed);
        // Suspensions add up, so one that the frame left in place must be undone before the next
        // case suspends again.
        if (sound()->IsEngineSuspended())
            sound()->ResumeEngine();
    }
}

TEST_F(ApplicationSoundTest, TheManagerEndsWithTheShellAndTakesTheEngineWithIt)
{
    // From here on the fixture's `internal` pointer is stale; the checks ask the engine afresh.
    appDeinit();
    EXPECT_EQ(QoroSoundManager::Singleton, nullptr);
    EXPECT_EQ(qoro::QoroEngine::GetInternal(), nullptr);
}

} // namespace
