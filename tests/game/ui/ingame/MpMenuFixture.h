#pragma once

// The in-game movie fixture with a match manager and a recording shop, and the HUD shown. The
// shell's game-state calls (pop, the end-of-match state's timers) and the sounds are recorded or
// answered by the test.

#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/IShopServices.h"
#include "tests/game/ui/ingame/InGameMovieFixture.h"
#include "tests/game/ui/menus/FlashManagerTestSupport.h"

#include <string>
#include <vector>
#include "tests/support/services/CNullShopServices.h"

namespace mpmenu_test
{

/// Everything recorded, in order: "play <label>", "pop state", "resume flag", "save settings",
/// "record <won> <game type> <experience> <kills> <deaths> <count match>".
using ingame_test::calls;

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

/// The saved state as the menus reach it: records the resume flag and the settings save; answers
/// the level's experience statistic and the weapon icons.
class RecordingShop : public CNullShopServices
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

class MpMenuFixture : public ingame_test::InGameMovieFixture
{
protected:
    void SetUp() override
    {
        endOfMatch() = EndOfMatch();
        InGameMovieFixture::SetUp();
        if (HasFatalFailure())
            return;
        ShowHud();
    }

    void AddShellServices(SUiShellServices& ui) override
    {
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
    }
    void SetUpServices() override
    {
        m_previousShop = IShopServices::Get();
        IShopServices::Set(&m_shop);
        // The tests register the screens under test over these (`RegisterScreens`).
        manager_test::registerRecordingMakers();
    }

    void TearDown() override
    {
        ReleaseManager();
        IShopServices::Set(m_previousShop);
        m_mp.m_players.clear();
        InGameMovieFixture::TearDown();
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

    MpManager m_mp;
    MpPlayer m_local{0, 0};
    RecordingShop m_shop;

private:
    IShopServices* m_previousShop = nullptr;
};

} // namespace mpmenu_test
