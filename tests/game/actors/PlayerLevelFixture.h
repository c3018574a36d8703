#pragma once

// A headless level for player tests, written with the level and object-library writers and loaded
// as the game loads levels: one zone with a floor, 20°, 30° and 50° slopes, a 300-unit ledge, a
// ceiling, a wall and the level-start spawn point; an object library whose player template holds
// the actors-collision, health, body-animation and player records; and the player object built
// from that template on a writer-made skeleton and clip library. The frame step every sweep and
// update sees is the fixture's bullet-time step.

#include "tests/support/services/CNullBulletTimeServices.h"
#include "tests/support/services/CNullHealthServices.h"
#include "tests/support/services/CNullMpGameServices.h"
#include "AnimatorFixture.h"

#include "engine/core/vector3d.h"
#include "engine/io/IFileSystem.h"
#include "game/objects/IBulletTimeServices.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CComponentPlayerComponent;
class CGameObject;
class CGameObjectManager;
class CHealthComponent;
class CLevel;
class CZone;
class PlayerAnimationComponent;
class PlayerComponent;

namespace lvc
{
struct CollisionMesh;
class LvcWriter;
} // namespace lvc

namespace testsupport
{
class GolLibraryWriter;
} // namespace testsupport

namespace playertest
{

using vector3df = vitrel::core::vector3d<float>;

/// The level's geometry (world units, z up, the floor at z = 0 over x, y in [−2000, 2000]).
struct Layout
{
    /// The player's collision: radius, standing height, crouch height.
    static constexpr float kRadius = 30.0f;
    static constexpr float kHeight = 180.0f;
    static constexpr float kCrouchHeight = 100.0f;
    /// The player's health.
    static constexpr float kHealth = 100.0f;
    /// Template values: gravity amplitude (× 0.0001 per ms²), minimum fall height, fall-damage
    /// factor.
    static constexpr float kGravityAmplitude = 10.0f;
    static constexpr float kMinFallHeight = 200.0f;
    static constexpr float kFallDamageFactor = 1.0f;

    /// Where the spawn point stands (facing +y).
    static constexpr float kSpawn[3] = {0.0f, 0.0f, 0.0f};
    /// The ledge: a block over x in [−400, 400], y in [1000, 1400], its top at z = 300; its face at
    /// y = 1000 looks toward the spawn.
    static constexpr float kLedgeTop = 300.0f;
    static constexpr float kLedgeEdgeY = 1000.0f;
    /// The wall: from (−600, −200) to (−600, 200), 400 high, facing +x.
    static constexpr float kWallX = -600.0f;
    /// The ceiling: over x in [600, 1000], y in [−300, 300], at z = 250, facing down.
    static constexpr float kCeilingZ = 250.0f;
    static constexpr float kCeilingX0 = 600.0f;
    static constexpr float kCeilingX1 = 1000.0f;
    /// Slopes rising along +y from z = 0 at y = kSlopeY0 to y = kSlopeY0 + kSlopeLength, each over
    /// its own strip of x: 20° over [1200, 1400], 30° over [1500, 1700], 50° over [1800, 1950].
    static constexpr float kSlopeY0 = -1500.0f;
    static constexpr float kSlopeLength = 200.0f;
    static constexpr float kSlope20X = 1300.0f;
    static constexpr float kSlope30X = 1600.0f;
    static constexpr float kSlope50X = 1875.0f;
};

/// One clip of the player's writer-made library: its name, length in ms and the root's travel
/// over it (in the body's own axes, +y ahead).
struct Clip
{
    std::string name;
    int length = 1000;
    vector3df travel;
};

/// The player's clips: an idle pose and a run cycle whose root travels 200 units ahead per 1000 ms.
std::vector<Clip> DefaultClips();

/// A bullet-time service whose step is set by the test (16 ms unless changed).
class FixedStep : public CNullBulletTimeServices
{
public:
    int GetPlayTime() override { return 0; }
    int GetTimeDelta() override { return step; }
    bool IsActive() override { return false; }
    void Activate(bool) override {}
    void Deactivate() override {}
    int step = 16;
};

class PlayerLevelFixture : public animtest::AnimatorFixture
{
protected:
    PlayerLevelFixture();
    ~PlayerLevelFixture() override;
    void SetUp() override;
    void TearDown() override;

    CLevel* Level() const { return m_level.get(); }
    CZone* Zone() const { return m_zone; }
    CGameObject* Player() const { return m_player; }
    PlayerComponent* Component() const { return m_component; }
    PlayerAnimationComponent* Animation() const { return m_animation; }
    CHealthComponent* Health() const { return m_health; }
    /// The player's own template record (its fall values may be changed by a test).
    CComponentPlayerComponent* Template() const;

    /// Puts the player at `position` facing `yaw` degrees (0 faces +y), with no movement seen.
    void Place(const vector3df& position, float yaw = 0.0f);
    /// Sets the frame step the collision's gravity pass and the tests use.
    void SetStep(int ms) { m_step.step = ms; }

    /// Another character in the player's zone: an object with actors collision of `radius` (and
    /// the player's height) standing at `position`, visible, with no health of its own (give it
    /// some for a character meant alive). The zone owns it.
    CGameObject* AddCharacter(const vector3df& position, float radius);

    /// Clips of the player's library; a test fixture may give others.
    virtual std::vector<Clip> Clips() const { return DefaultClips(); }
    /// More collision geometry for a test fixture's level (none by default).
    virtual void AddGeometry(lvc::CollisionMesh& /*mesh*/) const {}
    /// More records of the zone (a navigation mesh, waypoints), written after its geometry.
    virtual void AddRecords(lvc::LvcWriter& /*level*/) const {}
    /// More templates of the object library (none by default).
    virtual void AddTemplates(testsupport::GolLibraryWriter& /*library*/) const {}
    /// More records after the player's zone and its spawn point: further zones, their objects,
    /// portals (none by default).
    virtual void AddZones(lvc::LvcWriter& /*level*/) const {}

private:
    void WriteFiles();
    void MakePlayer();

    std::vector<std::uint8_t> m_library;
    FixedStep m_step;
    IBulletTimeServices* m_savedStep = nullptr;
    // The health and match services of an easy single-player game with nothing above the actors.
    CNullHealthServices m_nullHealth;
    CNullMpGameServices m_nullMatch;
    IHealthServices* m_savedHealth = nullptr;
    IMpGameServices* m_savedMatch = nullptr;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    std::unique_ptr<CGameObjectManager> m_objects;
    std::unique_ptr<CLevel> m_level;
    CZone* m_zone = nullptr;
    CGameObject* m_player = nullptr;
    PlayerComponent* m_component = nullptr;
    PlayerAnimationComponent* m_animation = nullptr;
    CHealthComponent* m_health = nullptr;
};

} // namespace playertest
