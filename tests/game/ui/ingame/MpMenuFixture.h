#pragma once

// The in-game movie from the HUD movie builder loaded by the real Flash manager, a match manager
// and a recording shop, with touches that go the way the game's do: SDL events, the platform's
// touch translation, touch events on the global event manager, the Flash manager's event manager,
// the top screen. The shell's game-state calls (pop, the end-of-match state's timers) and the
// sounds are recorded or answered by the test.

#include "engine/io/CFileSystem.h"
#include "engine/io/CMemoryReadFile.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "tests/support/sound/NullSoundServices.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "platform/TouchInput.h"
#include "tests/game/ui/menus/FlashManagerTestSupport.h"
#include "tests/support/swf/HudMovie.h"
#include "tools/strpack/CStringPackWriter.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace mpmenu_test
{

/// Everything recorded, in order: "play <label>", "pop state", "resume flag", "save settings",
/// "record <won> <game type> <experience> <kills> <deaths> <count match>".
inline std::vector<std::string>& calls()
{
    static std::vector<std::string> s_calls;
    return s_calls;
}

/// What the shell answers about the end-of-match game state.
struct EndOfMatch
{
    bool onTop = false;
    int countdownMs = 3000;
    int inputLockMs = 350;
};

inline EndOfMatch& endOfMatch()
{
    static EndOfMatch s_end;
    return s_end;
}

class SoundRecorder : public testsupport::NullSoundServices
{
public:
    long long Play(const char* label, const vitrel::core::vector3d<float>&, int, bool) override
    {
        calls().push_back(std::string("play ") + label);
        return 1;
    }
};

/// The saved state as the menus reach it: records the resume flag and the settings save; answers
/// the level's experience statistic and the weapon icons.
class RecordingShop : public IShopServices
{
public:
    void SetResumeFlag() override { calls().push_back("resume flag"); }
    bool SaveSettings() override
    {
        calls().push_back("save settings");
        return true;
    }
    int GetLevelStatistic(int index) override { return index == 4 ? experienceGained : 0; }
    const char* GetWeaponNotificationIconById(int weaponId) override
    {
        return weaponId == 9104 ? "mp_steyr" : "";
    }
    void RecordMpMatch(bool won, int gameType, int experience, int kills, int deaths,
                       bool countMatch) override
    {
        calls().push_back("record " + std::to_string(won) + " " + std::to_string(gameType) + " " +
                          std::to_string(experience) + " " + std::to_string(kills) + " " +
                          std::to_string(deaths) + " " + std::to_string(countMatch));
    }
    int experienceGained = 0;
};

class MpMenuFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousDirectory = cwd;
        char pattern[] = "/tmp/mpmenu-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        m_global = std::make_unique<GlobalEventManager>();
        calls().clear();
        endOfMatch() = EndOfMatch();
        language() = ELANG_EN;
        LoadStrings();

        m_previousUi = UI_GetShellServices();
        SUiShellServices ui;
        ui.getCurrentStrings = []() { return s_strings; };
        ui.getFrameStep = []() { return 33; };
        ui.popGameState = []() { calls().push_back("pop state"); };
        ui.getEndOfMatchState = [](int* countdown, int* lock)
        {
            if (!endOfMatch().onTop)
                return false;
            if (countdown)
                *countdown = endOfMatch().countdownMs;
            if (lock)
                *lock = endOfMatch().inputLockMs;
            return true;
        };
        UI_InstallShellServices(ui);
        SetGameLanguageSource([]() { return language(); });
        m_previousSound = ISoundServices::Get();
        m_previousShop = IShopServices::Get();
        ISoundServices::Set(&m_sounds);
        IShopServices::Set(&m_shop);

        m_fs = vitrel::io::createFileSystem();
        m_fs->grab();
        ASSERT_TRUE(m_fs->changeWorkingDirectoryTo(m_folder.c_str()));
        SwfSetFileSystem(m_fs);
        manager_test::registerRecordingMakers();
        RegisterScreens();
        SaveFile("HUD_1024.swf", testsupport::BuildHudMovie());
        manager = FlashManager::GetInstance();
        manager->Init();
        m_global->update(0.0f); // the manager's touch subscriptions take effect
        manager->SetInternalState(1);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        manager->PushMenu("Hud");
        Frame();
    }

    /// Registers the makers of the screens under test over the recording ones.
    virtual void RegisterScreens() {}

    void TearDown() override
    {
        manager->SetInternalState(2);
        manager->Release();
        SwfSetFileSystem(nullptr);
        m_fs->drop();
        flashrt::edit_text_character::m_SharedCachePool.clear();
        flashrt::edit_text_character::m_SharedCachePool.enable(false);
        ISoundServices::Set(m_previousSound);
        IShopServices::Set(m_previousShop);
        SetGameLanguageSource(nullptr);
        UI_InstallShellServices(m_previousUi);
        s_strings = nullptr;
        m_mp.m_players.clear();
        m_global.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        vitrel::io::CFileSystem::WorkingDirectory.clear();
        EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    static int& language()
    {
        static int s_language = ELANG_EN;
        return s_language;
    }

    /// A match of transport `kind` with the local player at index 0 holding `experience`.
    void StartMatch(int kind, int experience = 0, int map = 2)
    {
        m_mp.m_transportKind = kind;
        m_mp.m_map = map;
        m_mp.m_gameType = 1;
        m_mp.m_localPlayerIndex = 0;
        m_local.m_experience = experience;
        m_mp.m_players.assign(1, &m_local);
        m_mp.MP_BeginCommunication();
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

    /// One frame: the queued SDL events become touch events on the global event manager, which
    /// hands them to the Flash manager; then the manager routes and delivers them.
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
    /// A press and a release at (x, y) in one frame, then frames for the button animations.
    void Tap(int x, int y)
    {
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
        Frame();
        Frames(10);
    }
    /// A device key (442 back, 443 menu) as the application queues it.
    void Key(int id)
    {
        manager->GetEvManager()->AddEvent(id, 2);
        Frames(2);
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
    static std::vector<std::string> CallsWithout(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& call : calls())
            if (call.compare(0, prefix.size(), prefix) != 0)
                out.push_back(call);
        return out;
    }

    FlashManager* manager = nullptr;
    MpManager m_mp;
    MpPlayer m_local{0, 0};
    RecordingShop m_shop;

private:
    void SaveFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::FILE* f = std::fopen((m_folder + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    void LoadStrings()
    {
        std::vector<std::string> strings;
        for (int id = 0; id <= 1400; ++id)
            strings.push_back("s" + std::to_string(id));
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
    IShopServices* m_previousShop = nullptr;
    SUiShellServices m_previousUi;
    CStrings m_strings;
    std::string m_packData;
    std::string m_packOffsets;
    std::string m_previousDirectory;
    std::string m_folder;
    vitrel::io::IFileSystem* m_fs = nullptr;
};

} // namespace mpmenu_test
