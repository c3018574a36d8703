#pragma once

// The main-menu movie of the test builder played by the Flash manager, with a string pack, the
// saved settings and progress, bullet time and recording sound and level-shell hooks, for the
// level-selection, help, information and credits screens. Touches go the way the game's do: SDL
// input events through the platform's touch translation to the Flash event manager.

#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IReadFile.h"
#include "game/combat/CBulletTime.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameText.h"
#include "game/objects/ISoundServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/TouchInput.h"
#include "tests/support/swf/MainMenuMovie.h"
#include "tools/strpack/CStringPackWriter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace extras_test
{

/// What the installed hooks answer and what they were asked, in order.
struct ShellLog
{
    int frameStep = 33;
    int language = 0;
    CStrings* strings = nullptr;
    bool resumed = false;
    /// "background off", "background on", "delete save", "start <index> <file>".
    std::vector<std::string> calls;
    std::vector<std::string> sounds;
};

inline ShellLog& Shell()
{
    static ShellLog s_log;
    return s_log;
}

/// The sound manager's side as the menus use it: the labels played, in order.
class RecordingSound : public ISoundServices
{
public:
    void SetListenerPos(const vitrel::core::vector3d<float>&, const vitrel::core::vector3d<float>&,
                        const vitrel::core::vector3d<float>&) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* label, const vitrel::core::vector3d<float>&, int, bool) override
    {
        Shell().sounds.push_back(label);
        return 1;
    }
};

/// The texts of a string pack: id i reads "S<i>" unless given.
inline std::vector<std::string> PackTexts(const std::map<int, std::string>& texts, int count = 1300)
{
    std::vector<std::string> all;
    for (int i = 0; i < count; ++i)
    {
        const auto found = texts.find(i);
        all.push_back(found != texts.end() ? found->second : "S" + std::to_string(i));
    }
    return all;
}

class ExtrasScreenFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/mainmenu-extras-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousFolder = cwd;
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        SwfSetFileSystem(nullptr);

        Shell() = ShellLog();
        Shell().strings = &m_strings;
        LoadPack(PackTexts({}));
        SUiShellServices services;
        services.getCurrentStrings = [] { return Shell().strings; };
        services.getFrameStep = [] { return Shell().frameStep; };
        services.setMenuBackgroundRunning = [](bool running)
        { Shell().calls.push_back(running ? "background on" : "background off"); };
        services.takeMenuResumed = []
        {
            const bool resumed = Shell().resumed;
            Shell().resumed = false;
            return resumed;
        };
        UI_InstallShellServices(services);
        SetGameLanguageSource([] { return Shell().language; });

        m_savedLevelShell = LEVEL_GetShellServices();
        SLevelShellServices level;
        level.deleteSaveGame = []
        {
            Shell().calls.push_back("delete save");
            return true;
        };
        level.startSinglePlayerLevel = [](int index, const char* file)
        { Shell().calls.push_back("start " + std::to_string(index) + " " + file); };
        LEVEL_InstallShellServices(level);

        m_savedSound = ISoundServices::Get();
        ISoundServices::Set(&m_sound);

        manager = FlashManager::GetInstance();
        manager->Init();
    }

    void TearDown() override
    {
        manager->SetInternalState(2);
        manager->Release();
        manager->SetVisible(true);
        manager->EnableAnims(true);
        ISoundServices::Set(m_savedSound);
        LEVEL_InstallShellServices(m_savedLevelShell);
        SetGameLanguageSource(nullptr);
        UI_InstallShellServices(SUiShellServices());
        EXPECT_EQ(chdir(m_previousFolder.c_str()), 0);
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    /// Makes `texts` (by string id) the current string pack.
    void LoadPack(const std::vector<std::string>& texts)
    {
        std::string data, offsets, error;
        ASSERT_TRUE(CStringPackWriter::buildPack(texts, data, offsets, error)) << error;
        m_packData = data;
        m_packOffsets = offsets;
        vitrel::io::IReadFile* d = vitrel::io::createMemoryReadFile(
            m_packData.data(), static_cast<long>(m_packData.size()), "pack.bin", false);
        vitrel::io::IReadFile* o = vitrel::io::createMemoryReadFile(
            m_packOffsets.data(), static_cast<long>(m_packOffsets.size()), "pack.off", false);
        ASSERT_EQ(m_strings.LoadStringPack(d, o), 0);
        d->drop();
        o->drop();
    }

    /// Writes the builder's main-menu movie and switches the UI to it (the screens are built).
    void OpenMovie(const testsupport::MainMenuMovieOptions& options = testsupport::MainMenuMovieOptions())
    {
        const std::vector<std::uint8_t> bytes = testsupport::BuildMainMenuMovie(options);
        std::FILE* f = std::fopen("MainMenu_1024.swf", "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        manager->SetInternalState(0);
        ASSERT_NE(manager->GetMenuFX(), nullptr);
    }

    template <class Screen>
    Screen* Get(const char* name)
    {
        MenuFX::State* state = manager->GetMenuFX()->GetState(name);
        return state ? static_cast<Screen*>(static_cast<MenuState*>(state)) : nullptr;
    }

    /// One frame of `ms` milliseconds: bullet time, then the UI (touch routing, the events handed to
    /// the top screen, the movie and the top screen's update).
    void Frame(int ms = 33)
    {
        Shell().frameStep = ms;
        m_bulletTime.Update(static_cast<float>(ms));
        manager->update(static_cast<float>(ms));
    }
    void Frames(int count, int ms = 33)
    {
        for (int i = 0; i < count; ++i)
            Frame(ms);
    }

    /// The left mouse button (the finger of contact 0) going down, moving or coming up at (x, y),
    /// translated as the platform translates it and queued for the Flash UI.
    void Mouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        }
        else
        {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        platform::TouchReport report{};
        ASSERT_TRUE(platform::translateTouchEvent(e, 1024, 600, report));
        FlashEventManager* events = manager->GetEvManager();
        const auto x16 = static_cast<std::int16_t>(report.x);
        const auto y16 = static_cast<std::int16_t>(report.y);
        if (report.kind == platform::TouchReport::Move)
        {
            const EvTouchScreenMove move(x16, y16, report.touchId);
            events->ProcessEventSync(&move, nullptr);
        }
        else
        {
            const EvTouchScreenPress press(x16, y16, report.touchId,
                                           report.kind == platform::TouchReport::Press);
            events->ProcessEventSync(&press, nullptr);
        }
    }
    void Press(int x, int y) { Mouse(SDL_MOUSEBUTTONDOWN, x, y); }
    void MoveTo(int x, int y) { Mouse(SDL_MOUSEMOTION, x, y); }
    void Release(int x, int y) { Mouse(SDL_MOUSEBUTTONUP, x, y); }
    /// A press and a release at one point, a frame each.
    void Tap(int x, int y)
    {
        Press(x, y);
        Frame();
        Release(x, y);
        Frame();
    }

    std::vector<std::string>& Calls() { return Shell().calls; }
    std::vector<std::string>& Sounds() { return Shell().sounds; }

    FlashManager* manager = nullptr;
    CGameSettings m_settings;
    CGameProgress m_progress;
    CBulletTime m_bulletTime;
    CStrings m_strings;

private:
    std::string m_folder;
    std::string m_previousFolder;
    std::string m_packData;
    std::string m_packOffsets;
    RecordingSound m_sound;
    ISoundServices* m_savedSound = nullptr;
    SLevelShellServices m_savedLevelShell;
};

} // namespace extras_test
