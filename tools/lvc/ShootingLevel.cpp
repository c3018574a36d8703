/*
 * Builds a shooting range as two separate outputs of one ShootingRange: an object library of
 * templates and a level that pools and places objects made from them. The two functions share only
 * the range and the template id constants, so both must be given the same range. An optional
 * template enters the library under the same test that gives it a pool in the level. Weapons, the
 * player and the camera appear in the library alone, while the waypoints appear in the level
 * alone.
 */
#include "tools/lvc/ShootingLevel.h"

#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/SampleLevel.h"
#include "tools/gol/GolEffectRecord.h"
#include "tools/gol/HealthRecordWriter.h"

namespace lvc
{

using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;
using testsupport::HealthRecord;

namespace
{

// A component with `fixed` false has its record supplied again by each level object, and the
// record given here is the library's default.
GolComponent Component(std::int16_t type, bool fixed, const GolBytes& record)
{
    GolComponent component;
    component.type = type;
    component.fixed = fixed;
    component.record = record;
    return component;
}

} // namespace

std::vector<std::uint8_t> ShootingLibrary(const ShootingRange& range)
{
    GolLibraryWriter library;
    // Shared by the dummy, the collision object and the blood decal, whose positions are not known
    // to the library.
    const GolComponent placement = Component(0, false, HeadBytes(Head()));
    // Placement is the only per-instance component here, so the level writes just a head for each
    // dummy; health and targetable records are the same for all of them.
    library.Add(GolTemplate{kDummyTemplate,
                            "dummy",
                            {},
                            {placement, Component(17, true, HealthRecord(range.maxHealth)),
                             Component(18, true, range.targetable)}});
    library.Add(GolTemplate{kShootingBulletTemplate, "bullet", {}, {Component(26, true, range.bullet)}});
    // Both components are per instance. Their order, placement then mesh, is the order in which
    // the level must write the floor's data.
    library.Add(GolTemplate{kCollisionTemplate,
                            "collision",
                            {},
                            {placement, Component(14, false, CollisionRecordBytes(CollisionMesh()))}});
    // An empty record or effect name leaves the template out. ShootingLevel repeats these tests
    // for its pools; change both together, or a pool will name a template the library lacks.
    if (range.projectile.Size() != 0)
        library.Add(GolTemplate{
            kShootingProjectileTemplate, "projectile", {}, {Component(28, true, range.projectile)}});
    if (!range.deathEffect.empty())
        library.Add(GolTemplate{kShootingDeathEffectTemplate,
                                "death_effect",
                                {},
                                {Component(71, true, testsupport::GolEffectRecord(range.deathEffect))}});
    if (!range.trailEffect.empty())
        library.Add(GolTemplate{kShootingTrailTemplate,
                                "trail",
                                {},
                                {Component(71, true, testsupport::GolEffectRecord(range.trailEffect))}});
    // The template id is the caller's choice here, whereas the other templates use constants.
    for (const auto& weapon : range.weapons)
        library.Add(GolTemplate{weapon.first, "weapon", {}, {Component(30, true, weapon.second)}});
    if (range.bloodDecal.Size() != 0)
        library.Add(GolTemplate{kShootingBloodDecalTemplate,
                                "blood_decal",
                                {},
                                {placement, Component(31, true, range.bloodDecal)}});
    if (!range.bleedingEffect.empty())
        library.Add(GolTemplate{kShootingBleedingTemplate,
                                "bleeding",
                                {},
                                {Component(71, true, testsupport::GolEffectRecord(range.bleedingEffect))}});
    if (range.player)
    {
        // The player has no placement component and gets no pool or object record from
        // ShootingLevel.
        library.Add(GolTemplate{kPlayerTemplate,
                                "player",
                                {},
                                {Component(17, true, HealthRecord(range.playerHealth)),
                                 Component(33, true, PlayerRecordBytes())}});
        library.Add(GolTemplate{kCameraTemplate, "camera", {}, {}});
    }
    return library.Write();
}

LvcWriter ShootingLevel(const ShootingRange& range)
{
    LvcWriter level;
    LevelProperties properties;
    properties.name = "range";
    level.Properties(properties);
    // The same number serves as the starting count and the limit, so a pool begins full: the
    // default `bulletPool` of 8 gives {20301, 8, 8}.
    std::vector<PoolEntry> pools = {PoolEntry{kShootingBulletTemplate, range.bulletPool, range.bulletPool}};
    if (range.projectile.Size() != 0)
        pools.push_back(PoolEntry{kShootingProjectileTemplate, range.projectilePool, range.projectilePool});
    if (!range.deathEffect.empty())
        pools.push_back(PoolEntry{kShootingDeathEffectTemplate, 2, 2});
    if (!range.trailEffect.empty())
        pools.push_back(PoolEntry{kShootingTrailTemplate, 2, 2});
    if (range.bloodDecal.Size() != 0)
        pools.push_back(PoolEntry{kShootingBloodDecalTemplate, 2, 2});
    if (!range.bleedingEffect.empty())
        pools.push_back(PoolEntry{kShootingBleedingTemplate, 2, 2});
    level.Pools(pools);
    level.Zone(HeadWithId(kShootingZone), "", "", 0.0f, true);
    GolBytes floor = HeadBytes(HeadWithId(kShootingFloorId));
    // The mesh follows the head because the collision template lists placement before mesh. The
    // arguments are the low x and y corner, the high corner, the height and the surface type.
    floor.Append(CollisionRecordBytes(
        CollisionMesh().Floor(-2000.0f, -2000.0f, 2000.0f, 4000.0f, 0.0f, range.floorType)));
    level.Object(kCollisionTemplate, floor);
    for (const ShootingDummy& dummy : range.dummies)
    {
        // Only the id and the position differ between dummies; the rest of the head stays as
        // HeadWithId made it.
        Head head = HeadWithId(dummy.id);
        head.position[0] = dummy.x;
        head.position[1] = dummy.y;
        head.position[2] = dummy.z;
        level.Object(kDummyTemplate, HeadBytes(head));
    }
    for (const WayPointRecord& waypoint : range.waypoints)
        level.WayPoint(waypoint);
    return level;
}

} // namespace lvc
