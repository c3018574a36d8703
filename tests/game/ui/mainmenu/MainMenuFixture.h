#pragma once

// The main-menu movie made by the movie builder, loaded by the real Flash manager over the real
// saved state (settings and progress in a temporary save folder), with touches that go the way
// the game's do: SDL events, the platform's touch translation, touch events raised on the global
// event manager, the Flash manager's event manager, the top screen. The shell's calls (level
// start, quit, the menu background, the checkpoint) and the sounds are recorded.

#include "engine/io/CFileSystem.h"
#include "engine/io/CMemoryReadFile.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "flashrt/edit_text_character.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoundServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/ShopShellServices.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MenuState.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/TouchInput.h"
#include "platform/WebAddress.h"
#include "tests/game/ui/menus/FlashManagerTestSupport.h"
#include "tests/support/swf/MainMenuMovie.h"
#include "tools/strpack/CStringPackWriter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mainmenu_test
{

/// Everything the shell, the sounds and the platform were asked, in order: "play <label>",
/// "stop <label>", "background on|off", "clear touches", "start <level file>", "quit",
/// "delete save", "start sp <index> <level file>", "open <address>", "online mode <mode>".
inline std::vector<std::string>& calls()
{
    static std::vector<std::string> s_calls;
    return s_calls;
}

/// The answer of the shell's gyroscope question.
inline bool& deviceHasGyroscope()
{
    static bool s_gyroscope = false;
    return s_gyroscope;
}

/// The sounds the screens play and stop.
class SoundRecorder : public ISoundServices
{
public:
    void SetListenerPos(const vitrel::core::vector3d<float>&, const vitrel::core::vector3d<float>&,
                        const vitrel::core::vector3d<float>&) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* label, const vitrel::core::vector3d<float>& position, int fadeInMs,
                   bool duckMusic) override
    {
        EXPECT_EQ(position, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(fadeInMs, 0);
        EXPECT_FALSE(duckMusic);
        calls().push_back(std::string("play ") + label);
        return 1;
    }
    void Stop(const char* label, int fadeOutMs) override
    {
        EXPECT_EQ(fadeOutMs, 0);
        calls().push_back(std::string("stop ") + label);
    }
};

/// The texts of a test string pack: string id n reads "s<n>" unless given here.
using PackTexts = std::map<int, std::string>;

class MainMenuFixture : public testing::Test
{
protected:
    /// Sets the test up with `texts` in the string pack and `options` for the movie; the default
    /// `SetUp` uses neither.
    void SetUpWith(const PackTexts& texts, const testsupport::MainMenuMovieOptions& options)
    {
        MakeFolders();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        m_global = std::make_unique<GlobalEventManager>();

        LoadStrings(texts);
        s_strings = &m_strings;
        calls().clear();
        deviceHasGyroscope() = false;
        m_previousUi = UI_GetShellServices();
        m_previousLevel = LEVEL_GetShellServices();
        m_previousSound = ISoundServices::Get();
        InstallShell();

        language() = ELANG_EN;
        SetGameLanguageSource([]() { return language(); });
        ISoundServices::Set(&m_sounds);
        platform::SetWebAddressOpener(
            [](const char* address)
            {
                calls().push_back(std::string("open ") + address);
                return true;
            });

        m_settings = std::make_unique<CGameSettings>();
        m_progress = std::make_unique<CGameProgress>();

        manager_test::registerRecordingMakers();
        SwfSetFileSystem(nullptr);
        SaveFile("MainMenu_1024.swf", testsupport::BuildMainMenuMovie(options));
        manager = FlashManager::GetInstance();
        manager->Init();
        m_global->update(0.0f); // the manager's touch subscriptions take effect
        manager->SetInternalState(0);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        // The movie's first advance plays the frames it owes since loading; start after it.
        Frame();
    }

    void SetUp() override { SetUpWith(PackTexts(), testsupport::MainMenuMovieOptions()); }

    void TearDown() override
    {
        manager->SetInternalState(2);
        manager->Release();
        manager->SetVisible(true);
        manager->EnableAnims(true);
        m_progress.reset();
        m_settings.reset();
        platform::SetWebAddressOpener(nullptr);
        ISoundServices::Set(m_previousSound);
        SetGameLanguageSource(nullptr);
        UI_InstallShellServices(m_previousUi);
        LEVEL_InstallShellServices(m_previousLevel);
        s_strings = nullptr;
        m_strings.FreeMemory();
        m_global.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        SHOP_InstallShellServices(SShopShellServices());
        ZT_API_SET_APP_PATH(nullptr);
        m_fileSystem.reset();
        vitrel::io::CFileSystem::WorkingDirectory.clear();
        vitrel::io::CFileSystem::setFolders("", "");
        EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
        std::system(("rm -rf '" + m_root + "'").c_str());
    }

    /// The language the game reads.
    static int& language()
    {
        static int s_language = ELANG_EN;
        return s_language;
    }

    // ---- Touches and frames ----

    /// Queues a left-button press, a move with the button held, or a release at window pixels.
    static void PushMouse(Uint32 type, int x, int y)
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
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void Press(int x, int y) { PushMouse(SDL_MOUSEBUTTONDOWN, x, y); }
    static void Release(int x, int y) { PushMouse(SDL_MOUSEBUTTONUP, x, y); }

    /// One frame of `ms`: the queued SDL events become touch events on the global event manager,
    /// which hands them to the Flash manager; then the Flash manager routes and delivers them and
    /// advances the movie and the top screen.
    void Frame(int ms = 33)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            platform::TouchReport report;
            if (!platform::translateTouchEvent(event, 1024, 600, report))
                continue;
            const auto x = static_cast<std::int16_t>(report.x);
            const auto y = static_cast<std::int16_t>(report.y);
            if (report.kind == platform::TouchReport::Move)
                m_global->raiseSync(EvTouchScreenMove(x, y, report.touchId));
            else
                m_global->raiseSync(
                    EvTouchScreenPress(x, y, report.touchId, report.kind == platform::TouchReport::Press));
        }
        m_global->update(static_cast<float>(ms));
        manager->update(static_cast<float>(ms));
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    /// A press and a release at (x, y) in one frame, then `after` frames (button animations end).
    void Tap(int x, int y, int after = 10)
    {
        Press(x, y);
        Release(x, y);
        Frame();
        Frames(after);
    }

    // ---- What is shown ----

    /// The Flash menu stack, bottom first.
    std::vector<std::string> Screens() const
    {
        std::vector<std::string> names;
        const MyMenuFX* fx = manager->GetMenuFX();
        for (int i = 0; i < fx->GetStackDepth(); ++i)
            names.push_back(fx->GetStackEntry(i)->GetName());
        return names;
    }
    std::string Top() const { return manager->GetCurrentMenuName(); }
    MenuState* State(const char* name) const
    {
        return static_cast<MenuState*>(manager->GetMenuFX()->GetState(name));
    }
    bool Visible(const char* clip) const
    {
        flashrt::character* c = manager->FindElement(clip);
        return c && c->get_visible();
    }
    std::string Text(const char* clip) const
    {
        flashrt::character* c = manager->FindElement(clip);
        if (!c || c->get_kind() != flashrt::character::KIND_EDIT_TEXT)
            return "(no field)";
        return static_cast<flashrt::edit_text_character*>(c)->get_text().c_str();
    }
    /// The recorded calls that start with `prefix`.
    static std::vector<std::string> CallsStarting(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& call : calls())
            if (call.compare(0, prefix.size(), prefix) == 0)
                out.push_back(call);
        return out;
    }

    /// The recorded calls but those that start with `prefix`.
    static std::vector<std::string> CallsWithout(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& call : calls())
            if (call.compare(0, prefix.size(), prefix) != 0)
                out.push_back(call);
        return out;
    }

    // ---- Save folder ----

    std::string SavePath(const std::string& name) const { return m_saveFolder + "/" + name; }
    bool SaveExists(const std::string& name) const
    {
        struct stat info;
        return stat(SavePath(name).c_str(), &info) == 0;
    }

    FlashManager* manager = nullptr;
    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;

private:
    void MakeFolders()
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousDirectory = cwd;
        char pattern[] = "/tmp/mainmenu-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_dataFolder = m_root + "/app/native/data";
        m_saveFolder = m_root + "/data";
        for (const std::string& folder :
             {m_root + "/app", m_root + "/app/native", m_dataFolder, m_saveFolder})
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chdir(m_dataFolder.c_str()), 0);
        vitrel::io::CFileSystem::setFolders(m_dataFolder.c_str(), m_saveFolder.c_str());
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->changeWorkingDirectoryTo(m_dataFolder.c_str()));
        m_appPath = m_dataFolder + "/";
        ZT_API_SET_APP_PATH(m_appPath.c_str());
        SShopShellServices shop;
        shop.fileSystem = m_fileSystem.get();
        SHOP_InstallShellServices(shop);
    }

    void SaveFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    void LoadStrings(const PackTexts& texts)
    {
        // Ids up to the highest one the front end reads.
        std::vector<std::string> strings;
        for (int id = 0; id <= 1400; ++id)
        {
            auto it = texts.find(id);
            strings.push_back(it != texts.end() ? it->second : "s" + std::to_string(id));
        }
        std::string data;
        std::string offsets;
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(strings, data, offsets, error)) << error;
        m_packData = data;
        m_packOffsets = offsets;
        vitrel::io::IReadFile* dataFile = vitrel::io::createMemoryReadFile(
            &m_packData[0], static_cast<long>(m_packData.size()), "MAIN_EN.bin", false);
        vitrel::io::IReadFile* offsetFile = vitrel::io::createMemoryReadFile(
            &m_packOffsets[0], static_cast<long>(m_packOffsets.size()), "MAIN_EN.off", false);
        m_strings.LoadStringPack(dataFile, offsetFile);
        dataFile->drop();
        offsetFile->drop();
        ASSERT_EQ(m_strings.GetStringCount(), 1401);
    }

    static void InstallShell()
    {
        SUiShellServices ui;
        ui.getCurrentStrings = []() { return s_strings; };
        ui.hasGyroscope = []() { return deviceHasGyroscope(); };
        ui.clearTouchKeyPresses = []() { calls().push_back("clear touches"); };
        ui.setMenuBackgroundRunning = [](bool running)
        { calls().push_back(running ? "background on" : "background off"); };
        ui.startLevel = [](const char* file) { calls().push_back(std::string("start ") + file); };
        ui.quitApplication = []() { calls().push_back("quit"); };
        ui.setOnlineMode = [](int mode) { calls().push_back("online mode " + std::to_string(mode)); };
        UI_InstallShellServices(ui);

        SLevelShellServices level;
        level.deleteSaveGame = []()
        {
            calls().push_back("delete save");
            return true;
        };
        level.startSinglePlayerLevel = [](int index, const char* file)
        { calls().push_back("start sp " + std::to_string(index) + " " + file); };
        LEVEL_InstallShellServices(level);
    }

    inline static CStrings* s_strings = nullptr;

    std::unique_ptr<GlobalEventManager> m_global;
    SoundRecorder m_sounds;
    ISoundServices* m_previousSound = nullptr;
    SUiShellServices m_previousUi;
    SLevelShellServices m_previousLevel;
    CStrings m_strings;
    std::string m_packData;
    std::string m_packOffsets;
    std::string m_previousDirectory;
    std::string m_root;
    std::string m_dataFolder;
    std::string m_saveFolder;
    std::string m_appPath;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
};

} // namespace mainmenu_test
