#pragma once

// The in-game movie from the HUD movie builder, loaded by the real Flash manager from the data
// folder of a temporary game folder (the save folder fixture, entered as the working directory),
// with a string pack made by the pack writer whose id i reads "s<i>" unless the test's fixture
// fills it otherwise. Touches go the way the game's do: SDL events, the platform's touch
// translation, touch events on the global event manager, the Flash manager's event manager, the
// top screen. Sounds and the shell's game-state pops are recorded in `calls()`. The fixtures of
// the in-game screen groups derive from it and add the services and screens they test.

#include "engine/io/CMemoryReadFile.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/TouchInput.h"
#include "tests/game/shop/SaveFolderFixture.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tools/movies/HudMovie.h"
#include "tools/strpack/CStringPackWriter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ingame_test
{

/// What happened, in order: "play <label>", "pop state", and what the derived fixtures record.
inline std::vector<std::string>& calls()
{
    static std::vector<std::string> s_calls;
    return s_calls;
}

class SoundRecorder : public CNullSoundServices
{
public:
    long long Play(const char* label, const vitrel::core::vector3d<float>&, int, bool) override
    {
        calls().push_back(std::string("play ") + label);
        return 1;
    }
};

class InGameMovieFixture : public SaveFolderFixture
{
protected:
    void SetUp() override
    {
        SaveFolderFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(chdir(m_dataFolder.c_str()), 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        m_global = std::make_unique<GlobalEventManager>();
        calls().clear();
        language() = ELANG_EN;
        frameMs() = 33;
        LoadStrings();
        if (HasFatalFailure())
            return;

        m_previousUi = UI_GetShellServices();
        SUiShellServices ui;
        ui.getCurrentStrings = []() { return s_strings; };
        ui.getFrameStep = []() { return frameMs(); };
        ui.popGameState = []() { calls().push_back("pop state"); };
        AddShellServices(ui);
        UI_InstallShellServices(ui);
        SetGameLanguageSource([]() { return language(); });
        m_previousSound = ISoundServices::Get();
        ISoundServices::Set(&m_sounds);
        SetUpServices();
        if (HasFatalFailure())
            return;

        SwfSetFileSystem(m_fileSystem.get());
        RegisterScreens();
        const std::vector<std::uint8_t> movie = testsupport::BuildHudMovie();
        std::FILE* file = std::fopen((m_dataFolder + "/HUD_1024.swf").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), file);
        std::fclose(file);
        // The movie's text fields name the HUD's device font; without its file every frame logs.
        if (m_withHudFont)
        {
            ASSERT_TRUE(testsupport::WriteHudFont(m_dataFolder + "/" + testsupport::kHudFontName + ".ttf"));
        }
        manager = FlashManager::GetInstance();
        manager->Init();
        m_global->update(0.0f); // the manager's touch subscriptions take effect
    }

    void TearDown() override
    {
        ReleaseManager();
        SwfSetFileSystem(nullptr);
        flashrt::edit_text_character::m_SharedCachePool.clear();
        flashrt::edit_text_character::m_SharedCachePool.enable(false);
        ISoundServices::Set(m_previousSound);
        SetGameLanguageSource(nullptr);
        UI_InstallShellServices(m_previousUi);
        s_strings = nullptr;
        m_global.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        SaveFolderFixture::TearDown();
    }

    /// Adds the derived fixture's shell hooks to the UI shell services before they are installed.
    virtual void AddShellServices(SUiShellServices& /*ui*/) {}
    /// Installs the derived fixture's services and game objects before the movie loads.
    virtual void SetUpServices() {}
    /// Registers the makers of the screens under test before the movie loads.
    virtual void RegisterScreens() {}
    /// Sets the texts of the string pack that differ from "s<id>" (ids 0 to 1400).
    virtual void FillPack(std::vector<std::string>& /*strings*/) const {}

    /// Leaves the in-game movie and releases the Flash manager (once).
    void ReleaseManager()
    {
        if (manager == nullptr)
            return;
        manager->SetInternalState(2);
        manager->Release();
        manager = nullptr;
    }

    /// Switches the manager to the in-game movie and shows the HUD for one frame.
    void ShowHud()
    {
        manager->SetInternalState(1);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        manager->PushMenu("Hud");
        Frame();
    }

    static int& language()
    {
        static int s_language = ELANG_EN;
        return s_language;
    }
    /// The frame step the shell reports: the length of the last frame run.
    static int& frameMs()
    {
        static int s_ms = 33;
        return s_ms;
    }

    // ---- Touches and frames ----

    static void PushMouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    /// One frame of `ms` milliseconds: the queued SDL events become touch events on the global event
    /// manager, which hands them to the Flash manager; then the manager routes and delivers them.
    void Frame(int ms = 33)
    {
        frameMs() = ms;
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
    void Frames(int count, int ms = 33)
    {
        for (int i = 0; i < count; ++i)
            Frame(ms);
    }
    /// A press and a release at (x, y) in one frame, then `m_tapFrames` - 1 more frames for the
    /// button animations, every one `m_tapFrameMs` long.
    void Tap(int x, int y)
    {
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
        Frames(m_tapFrames, m_tapFrameMs);
    }
    /// A device key (442 back, 443 menu) as the application queues it, then two frames.
    void Key(int id)
    {
        manager->GetEvManager()->AddEvent(id, 2);
        Frames(2, m_tapFrameMs);
    }

    // ---- What is shown ----

    std::vector<std::string> Screens() const
    {
        std::vector<std::string> names;
        const MyMenuFX* fx = manager->GetMenuFX();
        for (int i = 0; i < fx->GetStackDepth(); ++i)
            names.push_back(fx->GetStackEntry(i)->GetName());
        return names;
    }
    std::string Top() const { return manager->GetCurrentMenuName(); }
    bool Visible(const std::string& clip) const
    {
        flashrt::character* c = manager->FindElement(clip.c_str());
        return c && c->get_visible();
    }
    std::string Text(const std::string& clip) const
    {
        flashrt::character* c = manager->FindElement(clip.c_str());
        if (!c || c->get_kind() != flashrt::character::KIND_EDIT_TEXT)
            return "(no field)";
        return static_cast<flashrt::edit_text_character*>(c)->get_text().c_str();
    }
    Menus::ConfrimForActionMenuState* Dialog() const { return manager->ConfrimForActionMenu(); }

    // ---- What was recorded ----

    /// The labels played, in order.
    static std::vector<std::string> Sounds()
    {
        std::vector<std::string> out;
        for (const std::string& call : calls())
            if (call.compare(0, 5, "play ") == 0)
                out.push_back(call.substr(5));
        return out;
    }
    static int Count(const std::string& call)
    {
        int n = 0;
        for (const std::string& c : calls())
            n += c == call ? 1 : 0;
        return n;
    }
    static std::vector<std::string> CallsWithout(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& call : calls())
            if (call.compare(0, prefix.size(), prefix) != 0)
                out.push_back(call);
        return out;
    }

    FlashManager* manager = nullptr;
    /// Frames of a tap (the press frame included) and their length in milliseconds.
    int m_tapFrames = 11;
    int m_tapFrameMs = 33;
    /// Whether the HUD's device font is written beside the movie.
    bool m_withHudFont = false;

private:
    void LoadStrings()
    {
        std::vector<std::string> strings;
        for (int id = 0; id <= 1400; ++id)
            strings.push_back("s" + std::to_string(id));
        FillPack(strings);
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(strings, m_packData, m_packOffsets, error)) << error;
        vitrel::io::IReadFile* dataFile = vitrel::io::createMemoryReadFile(
            &m_packData[0], static_cast<long>(m_packData.size()), "pack.bin", false);
        vitrel::io::IReadFile* offsetFile = vitrel::io::createMemoryReadFile(
            &m_packOffsets[0], static_cast<long>(m_packOffsets.size()), "pack.off", false);
        ASSERT_EQ(m_strings.LoadStringPack(dataFile, offsetFile), 0);
        dataFile->drop();
        offsetFile->drop();
        s_strings = &m_strings;
    }

    inline static CStrings* s_strings = nullptr;

    std::unique_ptr<GlobalEventManager> m_global;
    SoundRecorder m_sounds;
    ISoundServices* m_previousSound = nullptr;
    SUiShellServices m_previousUi;
    CStrings m_strings;
    std::string m_packData;
    std::string m_packOffsets;
};

} // namespace ingame_test
