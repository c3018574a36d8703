// The object templates of the things the demo level places with records of its own: the door, the
// static collision, the scenery meshes, the barrel (and its explosion), the triggers, the objective
// and the lights.
// The actors, pickups, weapons and bullets are the actors area's.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/level/DemoLevelLayout.h"
#include "tools/demodata/level/LevelRecords.h"
#include "tools/gol/AnimationRecordWriter.h"
#include "tools/gol/GolEffectRecord.h"
#include "tools/gol/TargetableRecordWriter.h"
#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/DoorInteractiveLightRecords.h"
#include "tools/lvc/PropRecords.h"
#include "tools/lvc/TriggerRecords.h"

namespace demodata
{

namespace
{

using testsupport::GolBytes;
using testsupport::GolComponent;
using testsupport::GolTemplate;

GolComponent Component(std::int16_t type, bool fixed, const GolBytes& record)
{
    GolComponent component;
    component.type = type;
    component.fixed = fixed;
    component.record = record;
    return component;
}

/// The placement every placed object carries in its level record.
GolComponent Placement()
{
    return Component(0, false, lvc::HeadBytes(lvc::Head()));
}

GolComponent FixedMesh(const std::string& scene)
{
    return Component(1, true, MeshRecord(scene));
}

/// A built-in box of size 1 × 1 × 1 with hidden faces: the trigger scales it by its own record.
GolBytes UnitBox()
{
    GolBytes record;
    record.Vec3(1.0f, 1.0f, 1.0f);
    for (int face = 0; face < 6; ++face)
        record.Int(0).Color(0, 0, 0, 0);
    return record;
}

/// Where rounds hit the barrel: one upright capsule over its box, a little wider so that a round
/// stopped by the box's side still touches it. Without hit bodies no round would damage it.
GolBytes BarrelTargets()
{
    testsupport::TargetableRecord record;
    testsupport::TargetableBodyRecord body;
    body.radius = kBarrelRadius + 1.0f;
    body.length = kBarrelHeight - 2.0f * kBarrelRadius;
    body.offset[2] = kBarrelHeight / 2.0f;
    record.bodies = {body};
    return record.Write();
}

} // namespace

GolBytes MeshRecord(const std::string& scene)
{
    GolBytes record;
    record.Str(scene);
    // Screen texture, scrolling, fade in, fade out, point light: all off; no batch ids.
    for (int flag = 0; flag < 5; ++flag)
        record.Flag(false);
    return record.Str("");
}

std::vector<GolTemplate> LevelTemplates()
{
    std::vector<GolTemplate> templates;

    lvc::InteractiveRecord interactive;
    interactive.areaHeight = 200.0f;
    interactive.areaHalfWidth = 150.0f;
    interactive.promptDistance = 200.0f;
    interactive.kind = 2; // a HUD button
    lvc::DoorRecord door;
    door.portalId = kDoorPortal;
    // The door's clips come from its own scene file; it starts closed. Its panel's collision comes
    // with each door's level record (collision triangles come only with one).
    testsupport::AnimatedRecord animated;
    animated.animationFile = kDoorScene;
    animated.defaultClip = kDoorCloseClip;
    templates.push_back(
        GolTemplate{kDoorTemplate,
                    "door",
                    {},
                    {Placement(), FixedMesh(kDoorScene), Component(12, true, animated.Write()),
                     Component(14, false, lvc::CollisionRecordBytes(lvc::CollisionMesh())),
                     Component(42, true, lvc::InteractiveRecordBytes(interactive)),
                     Component(43, false, lvc::DoorRecordBytes(door))}});

    templates.push_back(
        GolTemplate{kCollisionTemplate,
                    "collision",
                    {},
                    {Placement(), Component(14, false, lvc::CollisionRecordBytes(lvc::CollisionMesh()))}});

    templates.push_back(GolTemplate{
        kSceneryTemplate, "demo_scenery", {}, {Placement(), Component(1, false, MeshRecord(kRoomAScene))}});

    // The barrel: shot until its hit points run out, it explodes, falls over, loses its collision
    // and hides once the player no longer sees it. Collision triangles come only with a level
    // record, so its box is given per barrel.
    testsupport::AnimatedRecord barrelAnimation;
    barrelAnimation.animationFile = kBarrelScene;
    barrelAnimation.defaultClip = kBarrelIdleClip;
    lvc::Destroyable barrel;
    barrel.hitPoints = 30;
    barrel.hitStages = false;
    barrel.destroyAnimation = kBarrelDestroyClip;
    barrel.destroySounds = {"sfx_barrel_explosion"};
    barrel.dieEffect = kBarrelExplosionTemplate;
    barrel.disableCollision = true;
    barrel.hideWhenUnseen = true;
    templates.push_back(GolTemplate{
        kBarrelTemplate,
        "demo_barrel",
        {},
        {Placement(), FixedMesh(kBarrelScene), Component(12, true, barrelAnimation.Write()),
         Component(14, false, lvc::CollisionRecordBytes(lvc::CollisionMesh())),
         Component(18, true, BarrelTargets()), Component(47, true, lvc::DestroyableBytes(barrel))}});

    // The barrel's explosion: a fire ball and smoke from the effect database, hidden until the
    // barrel is destroyed; taken from the level's pool.
    templates.push_back(
        GolTemplate{kBarrelExplosionTemplate,
                    "fx_barrel_explosion",
                    {},
                    {Component(71, true, testsupport::GolEffectRecord("barrel_explosion", 0, "", 0))}});

    // A volume trigger: its record places it (no placement record) and holds its script.
    templates.push_back(GolTemplate{kTriggerTemplate,
                                    "demo_trigger",
                                    {},
                                    {Component(5, false, lvc::TriggerRecordBytes(lvc::TriggerRecord())),
                                     Component(64, true, UnitBox())}});

    templates.push_back(
        GolTemplate{kObjectiveTemplate,
                    "demo_objective",
                    {},
                    {Placement(), Component(8, false, lvc::PlayerObjectiveRecordBytes(false, 0, 150.0f))}});

    templates.push_back(
        GolTemplate{kLightTemplate,
                    "demo_light",
                    {},
                    {Placement(), Component(15, false, lvc::LightRecordBytes(lvc::LightRecord()))}});
    return templates;
}

} // namespace demodata
