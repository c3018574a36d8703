#pragma once

// The front end's shared set-up for the level-selection, help, information and credits screens,
// with the saved settings and progress, bullet time and recording sound and level-shell hooks.
// Touches go from SDL input events through the platform's touch translation to the Flash event
// manager.

#include "tests/game/ui/mainmenu/FrontEndFixture.h"

#include "game/combat/CBulletTime.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/GameText.h"
#include "game/objects/ISoundServices.h"
#include "tests/support/services/CNullSoundServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/ui/menus/UiShellServices.h"

#include <map>
#include <string>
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
class RecordingSound : public CNullSoundServices
{
public:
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

class ExtrasScreenFixture : public mainmenu_test::FrontEndFixture
{
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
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

        InitManager();
    }

    void TearDown() override
    {
        ReleaseManager();
        ISoundServices::Set(m_savedSound);
        LEVEL_InstallShellServices(m_savedLevelShell);
        SetGameLanguageSource(nullptr);
        UI_InstallShellServices(SUiShellServices());
        FrontEndFixture::TearDown();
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
    void Mouse(Uint32 type, int x, int y) { QueueForFlash(MouseEvent(type, x, y)); }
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

    CGameSettings m_settings;
    CGameProgress m_progress;
    CBulletTime m_bulletTime;

private:
    RecordingSound m_sound;
    ISoundServices* m_savedSound = nullptr;
    SLevelShellServices m_savedLevelShell;
};

} // namespace extras_test
