#pragma once

// Recording stand-ins for the services above the player (HUD, minigames, sound, weapons, bullet
// time), installed for the life of one object: the services installed before come back when it
// goes, so the cases after it in the process find the game's own.

#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IMinigameServices.h"
#include "game/objects/IWeaponServices.h"
#include "tests/support/services/CNullBulletTimeServices.h"
#include "tests/support/services/CNullHudServices.h"
#include "tests/support/services/CNullMinigameServices.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tests/support/services/CNullWeaponServices.h"
#include "tests/support/services/ScopedService.h"

#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace playertest
{

/// `Null` installed in its service's place while the object lives; the one installed before is
/// installed again on destruction, before the `Null` part goes.
template <class Null>
class Installed : public Null
{
private:
    ScopedService<std::remove_pointer_t<decltype(Null::Get())>> m_installed{this};
};

/// A HUD that exists: widget visibility by id, crouching, and the calls made, in order.
class RecordingHud : public Installed<CNullHudServices>
{
public:

    int GetMenuDepth() override { return 1; }
    bool HasHud() override { return true; }
    void HudShowAll() override { calls.push_back("showAll"); }
    void HudHideAll() override { calls.push_back("hideAll"); }
    void HudShowCrosshair(bool show) override { calls.push_back(show ? "crosshair+" : "crosshair-"); }
    void HudShowKillerInfo() override {}
    void HudEnableSniperMode(bool enable) override { calls.push_back(enable ? "sniper+" : "sniper-"); }
    void HudSniperZoomOut() override {}
    void SetButtonVisible(int id, bool visible) override { visibleWidgets[id] = visible; }
    bool HudIsButtonVisible(int id) override { return visibleWidgets[id]; }
    bool HasCustomizeControls() override { return false; }
    void CustomizeControlsHideUnneededStuff() override {}
    void CustomizeControlsRefreshButtons() override {}
    bool HudIsCrouching() override { return crouching; }
    void HudSetCrouching(bool crouch, bool) override
    {
        crouching = crouch;
        calls.push_back(crouch ? "crouch+" : "crouch-");
    }
    void HudReleaseSprintButton() override { calls.push_back("releaseSprint"); }
    void HudResetMoveJoystick() override { calls.push_back("resetStick"); }
    void HudAddHiddenByHideAll(int id) override { hiddenByHideAll.push_back(id); }
    void HudClearRadarTargets() override { calls.push_back("clearRadar"); }
    void HudUpdateSniperAndJumpButtonsMP() override { calls.push_back("sniperJumpMP"); }
    void HudSetClipVisible(const char* path, bool visible) override
    {
        calls.push_back(std::string(visible ? "show " : "hide ") + path);
    }

    bool Called(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }

    std::map<int, bool> visibleWidgets;
    std::vector<int> hiddenByHideAll;
    std::vector<std::string> calls;
    bool crouching = false;
};

/// Minigame controls that run while `started` is set and count their frames.
class RecordingMinigame : public Installed<CNullMinigameServices>
{
public:

    bool IsStarted() override { return started; }
    void Reset() override
    {
        started = false;
        ++resets;
    }
    const char* GetKindName() override { return started ? kind.c_str() : ""; }
    void UpdateTime(int dt) override { updatedMs += dt; }

    bool started = false;
    std::string kind = "line";
    int resets = 0;
    int updatedMs = 0;
};

/// Sound that records the action-state switches.
class RecordingSound : public Installed<CNullSoundServices>
{
public:

    void EnableActionState(bool on) override { actionStates.push_back(on); }

    std::vector<bool> actionStates;
};

/// An arsenal whose current weapon is a sniper rifle or not, recording the requests.
class RecordingWeapons : public Installed<CNullWeaponServices>
{
public:

    bool HasCurrentWeapon() override { return true; }
    bool CurrentWeaponIsSniper() override { return sniper; }
    int GetLoadedAmmo() override { return loaded; }
    void StopShooting(bool force) override { calls.push_back(force ? "stopShooting!" : "stopShooting"); }
    void SetWeaponVisible(bool visible) override { calls.push_back(visible ? "weapon+" : "weapon-"); }

    bool sniper = false;
    int loaded = 10;
    std::vector<std::string> calls;
};

/// Bullet time that is off and counts its resets.
class RecordingBulletTime : public Installed<CNullBulletTimeServices>
{
public:

    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return delta; }
    bool IsActive() override { return active; }
    void Activate(bool) override { active = true; }
    void Deactivate() override { active = false; }
    void Reset() override { ++resets; }

    bool active = false;
    int delta = 33;
    int resets = 0;
};

} // namespace playertest
