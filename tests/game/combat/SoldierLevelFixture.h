#pragma once

// A small level for the soldiers' automata, written by the level, object-library, navigation-mesh
// and automaton writers and loaded headless: zone 1 with a floor, a 2000 × 2000 walkable mesh and
// one cover object carrying four cover points; zone 2 with a floor and a cover object of its own;
// two soldiers in zone 1 whose automata ("probe_a", "probe_b") each test writes before loading;
// and the local player, hand-built with a real player component. The level runs frame by frame at
// 33 ms, each frame followed by the global flush. The AI controller and the script host are made
// here, as the game's level systems make them.

#include "engine/core/vector3d.h"
#include "engine/io/IFileSystem.h"
#include "game/objects/GlobalEventManager.h"
#include "tools/graphml/GraphmlWriter.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAIController;
class CCoverPoint;
class CGameObject;
class CLevel;
class CLuaScriptManager;
class CMotionComponent;
class CSoldierAIComponent;
class CZone;
class PlayerComponent;
struct SLevelShellServices;

namespace soldiertest
{

using vector3df = vitrel::core::vector3d<float>;

constexpr int kFrameMs = 33;
constexpr std::int32_t kZoneA = 1;
constexpr std::int32_t kZoneB = 2;
constexpr std::int32_t kSoldierA = 100;
constexpr std::int32_t kSoldierB = 101;
constexpr std::int32_t kCoverObjectA = 200;
constexpr std::int32_t kCoverObjectB = 201;
/// Soldiers are team 1, enemies of team 0 (the player's).
constexpr std::int32_t kSoldierTeam = 1;
constexpr std::int32_t kPlayerTeam = 0;
/// The awareness ranges of both soldiers.
constexpr float kMeleeRange = 100.0f;
/// The clip of the soldiers' weapon.
constexpr std::int32_t kClipSize = 12;

/// Where things stand; every test may move them before loading.
struct Layout
{
    vector3df soldierA{0.0f, 0.0f, 0.0f};
    vector3df soldierB{500.0f, 0.0f, 0.0f};
    vector3df player{0.0f, 1000.0f, 0.0f};
    /// Cover points of the zone-1 cover object, which stands at the origin unturned: (x, y, yaw in
    /// degrees); each protects a cone of 0.5 radians on either side of its facing.
    std::vector<std::array<float, 3>> coversA = {
        {0.0f, -100.0f, 180.0f}, {0.0f, 200.0f, 0.0f}, {0.0f, 300.0f, 180.0f}, {0.0f, 400.0f, 180.0f}};
    /// The zone-2 cover object at (0, 50): one point, facing away from the player.
    bool coverInZoneB = true;
    float coverSearchDistance = 500.0f;
};

/// One automaton state: the object state kind, its transitions, an entry instruction.
testsupport::GraphmlState ProbeState(const std::string& name,
                                     std::vector<testsupport::GraphmlTransition> transitions,
                                     std::int32_t instruction = -1, std::int32_t parameter = 0);
/// State 0 goes to state 1 while `expression` holds, state 1 back to 0 while it does not: the
/// current state shows the expression's value of the last step.
std::vector<testsupport::GraphmlState> Follow(const std::vector<std::int32_t>& expression);
/// State 0 waits for condition 53 (set by the test through the soldier's `scriptFlag2`); state 1
/// runs `instruction` with `parameter` on entry and stays.
std::vector<testsupport::GraphmlState> RunOnFlag(std::int32_t instruction, std::int32_t parameter);
/// A constant of a condition expression.
inline std::int32_t Value(std::int32_t value)
{
    return 325 + value;
}

class SoldierLevelFixture : public ::testing::Test
{
protected:
    SoldierLevelFixture();
    ~SoldierLevelFixture() override;
    void SetUp() override;
    void TearDown() override;

    /// Writes the automata and the level of `layout`, loads it, activates zone 1 and runs two
    /// frames so that the subscriptions made while loading take effect.
    void Load(const Layout& layout, const std::vector<testsupport::GraphmlState>& automatA,
              const std::vector<testsupport::GraphmlState>& automatB);
    void Frame();
    void Frames(int count);

    CSoldierAIComponent* Soldier(std::int32_t id) const;
    CMotionComponent* Motion(std::int32_t id) const;
    CGameObject* Object(std::int32_t id) const;
    /// The current state number of the soldier's automaton; −1 before it is entered.
    int State(std::int32_t id) const;
    /// The cover point of zone 1 at (x, y) (within 0.01), or null.
    CCoverPoint* CoverAt(float x, float y) const;

    GlobalEventManager m_events;
    std::unique_ptr<CLevel> m_level;
    std::unique_ptr<CAIController> m_controller;
    std::unique_ptr<CLuaScriptManager> m_scripts;
    CZone* m_zoneA = nullptr;
    CZone* m_zoneB = nullptr;
    CGameObject* m_player = nullptr;
    PlayerComponent* m_playerComponent = nullptr;

private:
    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes);

    std::string m_folder;
    std::vector<std::string> m_files;
    vitrel::io::IFileSystem* m_fileSystem = nullptr;
    std::unique_ptr<SLevelShellServices> m_savedShell;
};

} // namespace soldiertest
