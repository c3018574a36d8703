#pragma once

// The main-menu movie made by the movie builder, loaded by the real Flash manager over the real
// saved state (settings and progress in a temporary save folder), with touches that go the way
// the game's do: SDL events, the platform's touch translation, touch events raised on the global
// event manager, the Flash manager's event manager, the top screen. The shell's calls (level
// start, quit, the menu background, the checkpoint) and the sounds are recorded.

#include "tests/game/ui/mainmenu/FrontEndFixture.h"

#include "game/level/LevelShellServices.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoundServices.h"
#include "tests/support/services/CNullSoundServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/WebAddress.h"
#include "tests/game/ui/menus/FlashManagerTestSupport.h"

#include <map>
#include <memory>
#include <string>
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
class SoundRecorder : public CNullSoundServices
{
public:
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

class MainMenuFixture : public FrontEndFixture
{
protected:
    /// Sets the test up with `texts` in the string pack and `options` for the movie; the default
    /// `SetUp` uses neither.
    void SetUpWith(const PackTexts& texts, const testsupport::MainMenuMovieOptions& options)
    {
        FrontEndFixture::SetUp();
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
        RegisterScreens();
        InitManager();
        m_global->update(0.0f); // the manager's touch subscriptions take effect
        OpenMovie(options);
        // The movie's first advance plays the frames it owes since loading; start after it.
        Frame();
    }

    void SetUp() override { SetUpWith(PackTexts(), testsupport::MainMenuMovieOptions()); }

    /// Registers the makers of the screens under test over the recording ones.
    virtual void RegisterScreens() {}

    void TearDown() override
    {
        ReleaseManager();
        m_progress.reset();
        m_settings.reset();
        platform::SetWebAddressOpener(nullptr);
        ISoundServices::Set(m_previousSound);
        SetGameLanguageSource(nullptr);
        UI_InstallShellServices(m_previousUi);
        LEVEL_InstallShellServices(m_previousLevel);
        s_strings = nullptr;
        m_global.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        FrontEndFixture::TearDown();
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
        SDL_Event e = MouseEvent(type, x, y);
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
            Translate(event, [this](const IEvent& touch) { m_global->raiseSync(touch); });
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
    MenuState* State(const char* name) const
    {
        return static_cast<MenuState*>(manager->GetMenuFX()->GetState(name));
    }
    bool Visible(const char* clip) const { return ClipVisible(clip); }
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

    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;

private:
    void LoadStrings(const PackTexts& texts)
    {
        // Ids up to the highest one the front end reads.
        std::vector<std::string> strings;
        for (int id = 0; id <= 1400; ++id)
        {
            auto it = texts.find(id);
            strings.push_back(it != texts.end() ? it->second : "s" + std::to_string(id));
        }
        LoadPack(strings);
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
};

} // namespace mainmenu_test
