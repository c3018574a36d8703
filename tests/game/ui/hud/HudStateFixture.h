#pragma once

// The HUD over a small level: the in-game movie made by the HUD movie builder is loaded by the
// Flash manager from a temporary folder, "Hud" is pushed, and a level holds a living player
// (player and health components) and an arsenal of two weapons, a pistol and a sniper rifle.
// Touches are SDL finger events; each frame turns them into touch events on the global event
// manager through the platform's translation, as the touch screen does, flushes the global queue,
// then runs the Flash manager's update. Game events the HUD raises are
// recorded from the global queue. The shell hooks the HUD reads are the fixture's own.

#include "game/objects/IEventRecv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CComponentWeapon;
class CGameObject;
class CHealthComponent;
class CLevel;
class CWeaponManager;
class FlashEventableObject;
class FlashManager;
class GlobalEventManager;
class PlayerComponent;
namespace Menus
{
class HudState;
}

namespace hudtest
{

/// One game event the HUD raised, as delivered by the global event manager.
struct SRaised
{
    unsigned id = 0;
    /// `EvSlowMotion`'s fields (event 26 only).
    bool tapped = false;
    int dx = 0;
    int dy = 0;
    unsigned size = 0;
};

/// What the shell hooks saw and answer.
struct SShell
{
    int interfaceLoads = 0;
    bool reLoadControl = false;
    int topStateKind = 0;
    int ingameMenuPushes = 0;
    bool gyroscopeOption = false;
    std::vector<bool> gyroscopeCalls;
};

SShell& Shell();

class HudFixture : public ::testing::Test, public IEventRecv
{
protected:
    static constexpr int kFrameMs = 33;
    static constexpr int kPistolId = 9053;
    static constexpr int kSniperId = 9120;

    HudFixture();
    ~HudFixture() override;
    void SetUp() override;
    void TearDown() override;

    /// Raises the queued SDL touches on the global queue, flushes it (touches reach the Flash
    /// manager, raised events the recorder), then runs the Flash manager's frame.
    void Frame();
    void Frames(int count);
    /// A finger (touch id) goes down, moves or lifts at screen pixel (x, y), then a frame runs.
    void Press(int x, int y, int touchId = 1);
    void Move(int x, int y, int touchId = 1);
    void Lift(int x, int y, int touchId = 1);
    /// A press and a lift at one point, a frame after each.
    void Tap(int x, int y, int touchId = 1);
    /// A device key (442 back, 443 menu) queued as the application queues it.
    void Key(int id);

    Menus::HudState* Hud() const;
    FlashEventableObject* Button(int eventId) const;
    int State(int eventId) const;
    /// The raised events with that id.
    std::vector<SRaised> Raised(unsigned id) const;

    void onEvent(const IEvent* event, const EventManager* manager) override;

    std::unique_ptr<GlobalEventManager> m_events;
    std::unique_ptr<CLevel> m_level;
    std::unique_ptr<CWeaponManager> m_weapons;
    std::vector<std::unique_ptr<CComponentWeapon>> m_weaponSettings;
    CGameObject* m_player = nullptr;
    PlayerComponent* m_playerComponent = nullptr;
    CHealthComponent* m_health = nullptr;
    FlashManager* m_flash = nullptr;
    std::vector<SRaised> m_raised;

private:
    std::string m_folder;
    std::string m_previousFolder;
    bool m_sdlEvents = false;
};

} // namespace hudtest
