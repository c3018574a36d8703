#include "tools/demodata/actors/ObjectTemplates.h"

#include "tools/gol/AnimationRecordWriter.h"
#include "tools/gol/AwarenessRecordWriter.h"
#include "tools/gol/BulletRecordWriter.h"
#include "tools/gol/CivilianRecordWriter.h"
#include "tools/gol/GolEffectRecord.h"
#include "tools/gol/MotionRecordWriter.h"
#include "tools/gol/PickableRecordWriter.h"
#include "tools/gol/SoldierRecordWriter.h"
#include "tools/gol/TargetableRecordWriter.h"
#include "tools/gol/WeaponRecordWriter.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/actors/ActorIds.h"
#include "tools/demodata/level/LevelRecords.h"
#include "tools/lvc/CollisionRecords.h"

#include <algorithm>
#include <string>

namespace demodata
{

using testsupport::GolBytes;
using testsupport::GolComponent;
using testsupport::GolTemplate;

namespace
{

// Component types of the records below.
enum : std::int16_t
{
    kPlacement = 0,
    kMesh = 1,
    kNpcAnimation = 13,
    kActorsCollision = 16,
    kHealth = 17,
    kTargetable = 18,
    kMotion = 19,
    kPlayerBase = 29,
    kAwareness = 21,
    kAIController = 22,
    kBullet = 26,
    kWeapon = 30,
    kPlayerAnimation = 32,
    kPlayer = 33,
    kRemotePlayer = 34,
    kPlayerControl = 35,
    kCivilian = 44,
    kSoldier = 45,
    kPickable = 54,
    kItemsDroppable = 55,
    kEffect = 71,
};

// Team numbers of the script enumeration "Team" and the relation "Enemy".
constexpr std::int32_t kPlayerTeam = 0;
constexpr std::int32_t kSoldierTeam = 1;
constexpr std::int32_t kEnemyRelation = 2;
// Body size shared by the player and the characters.
constexpr float kActorRadius = 30.0f;
constexpr float kActorHeight = 180.0f;
constexpr float kActorCrouchHeight = 110.0f;

GolComponent Fixed(std::int16_t type, const GolBytes& record)
{
    return GolComponent{type, true, record};
}

/// A component whose record comes with each object of the level; `defaults` serve objects made
/// from the template alone.
GolComponent PerInstance(std::int16_t type, const GolBytes& defaults)
{
    return GolComponent{type, false, defaults};
}

GolComponent Placement()
{
    return PerInstance(kPlacement, lvc::HeadBytes(lvc::Head()));
}

/// Maximum health, not immortal; the hurt and death clips (each with a value of 1); the hurt and
/// dead material sets.
GolBytes HealthRecord(float maxHealth, const std::vector<std::string>& hurt,
                      const std::vector<std::string>& death)
{
    GolBytes record;
    record.Float(maxHealth).Flag(false).Int(0);
    record.Count(static_cast<std::int32_t>(hurt.size()));
    for (const std::string& clip : hurt)
        record.Str(clip).Float(1.0f);
    record.Count(0);
    record.Count(static_cast<std::int32_t>(death.size()));
    for (const std::string& clip : death)
        record.Str(clip).Float(1.0f);
    return record.Str(kMaterialSets).Str("hurt").Str(kMaterialSets).Str("dead");
}

/// Where a character can be hit: the head, the chest and the legs.
GolBytes CharacterTargets(bool friendly)
{
    testsupport::TargetableRecord record;
    record.friendly = friendly;
    testsupport::TargetableBodyRecord head;
    head.radius = 13.0f;
    // Up the head bone's X axis, which runs up the neck.
    head.offset[0] = 12.0f;
    head.boneName = "Bip01_Head-node";
    head.spDamageFactor = 3.0f;
    head.mpDamageFactor = 3.0f;
    testsupport::TargetableBodyRecord chest;
    chest.length = 45.0f;
    chest.radius = 22.0f;
    chest.offset[2] = 25.0f;
    chest.boneName = "Bip01_Spine-node";
    testsupport::TargetableBodyRecord legs;
    legs.length = 80.0f;
    legs.radius = 18.0f;
    legs.offset[2] = -45.0f;
    legs.boneName = "Bip01_Pelvis-node";
    legs.spDamageFactor = 0.6f;
    legs.mpDamageFactor = 0.6f;
    record.bodies = {head, chest, legs};
    // A hit shows blood at the hit point; on the dead it is carried by the chest's bone.
    record.hitBloodEffect = "blood";
    record.deathBloodEffect = "blood";
    record.deathBloodNode = chest.boneName;
    return record.Write();
}

/// The player's hit bodies stand on the player's place, not on bones: its scene is the first-person
/// arms, which follow the camera. A head, the chest and the legs.
GolBytes PlayerTargets()
{
    testsupport::TargetableRecord record;
    testsupport::TargetableBodyRecord head;
    head.radius = 13.0f;
    head.offset[2] = 168.0f;
    testsupport::TargetableBodyRecord chest;
    chest.length = 45.0f;
    chest.radius = 22.0f;
    chest.offset[2] = 130.0f;
    testsupport::TargetableBodyRecord legs;
    legs.length = 80.0f;
    legs.radius = 18.0f;
    legs.offset[2] = 50.0f;
    record.bodies = {head, chest, legs};
    return record.Write();
}

GolBytes Awareness(float viewDistance, float fieldOfView)
{
    testsupport::AwarenessRecord record;
    record.calmViewDistance = viewDistance;
    record.calmFieldOfView = fieldOfView;
    record.alertViewDistance = viewDistance * 1.5f;
    record.alertFieldOfView = 360.0f;
    record.senseDistance = 300.0f;
    record.attackRange = viewDistance;
    record.meleeRange = 100.0f;
    record.eyeHeightPercent = 90.0f;
    return record.Write();
}

/// The components every character has, then its brain.
GolTemplate Character(std::int32_t id, const char* name, const char* mesh, bool friendly, GolComponent brain)
{
    GolTemplate entry{id, name, {}, {}};
    const testsupport::NpcAnimatedRecord animation{{mesh}};
    entry.components = {Placement(),
                        Fixed(kMesh, MeshRecord(mesh)),
                        Fixed(kNpcAnimation, animation.Write()),
                        Fixed(kActorsCollision, lvc::ActorsCollisionRecordBytes(kActorRadius, kActorHeight,
                                                                                kActorCrouchHeight)),
                        Fixed(kHealth, HealthRecord(100.0f, {"npc_hurt_front"}, {"npc_death_back"})),
                        Fixed(kTargetable, CharacterTargets(friendly)),
                        Fixed(kMotion, testsupport::MotionRecord()),
                        Fixed(kAwareness, Awareness(2500.0f, 120.0f)),
                        std::move(brain)};
    return entry;
}

GolTemplate Soldier(std::int32_t id, const char* name, const char* mesh, float spread)
{
    testsupport::SoldierRecord record;
    record.automatNames = kSoldierAutomat;
    record.coverSearchDistance = 1000.0f;
    record.horizontalSpread = spread;
    record.verticalSpread = spread;
    record.team = kSoldierTeam;
    record.teamRelations = {{kPlayerTeam, kEnemyRelation}};
    record.primaryWeaponId = kSoldierWeaponTemplate;
    GolTemplate soldier = Character(id, name, mesh, false, Fixed(kSoldier, record.Write()));
    // A killed soldier always leaves a box of pistol rounds (the list's one entry, threshold 100,
    // is at or above every draw), taken from the level's pool of boxes.
    soldier.components.push_back(
        Fixed(kItemsDroppable, GolBytes().Flag(true).Count(1).Int(100).Int(kPistolAmmoTemplate)));
    return soldier;
}

GolTemplate Civilian()
{
    testsupport::CivilianRecord record;
    record.automatNames = kCivilianAutomat;
    return Character(kCivilianTemplate, "civilian", kCivilianMesh, true, Fixed(kCivilian, record.Write()));
}

// ---- The player ----

/// Name, three values, jump heights (single and multiplayer), gravity, explosion push, ten values
/// (the second the least fall height that hurts, the fourth the fall-damage factor), three ints.
GolBytes PlayerRecord()
{
    GolBytes record;
    record.Str("player").Float(1.0f).Float(1.0f).Float(1.0f);
    record.Float(60.0f).Float(80.0f).Float(10.0f).Float(100.0f);
    for (float value : {0.9f, 200.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
        record.Float(value);
    return record.Int(0).Int(0).Int(0);
}

/// The touch look's scale on both axes. A drag raises twice its pixels as look events, each
/// turning by pixels × scale × 0.7 (the base sensitivity at 1024 × 600), and the look smoother
/// passes on about 2/3 of each when one event comes a frame: a 100-pixel drag turns
/// 200 × 0.35 × 0.7 × 2/3, about 33 degrees (less when the frames between events are several).
constexpr float kLookScale = 0.35f;

/// The touch controls: pitch within ±60 degrees, moves scaled by 25 on both axes, no banded
/// scaling, look scales `kLookScale`. The last eight floats carry the look scales: the vertical
/// one is written both fifth and sixth and the horizontal one both sixth and seventh (one value
/// for both axes), so the scales hold whichever of the two neighbouring places a reader takes.
GolBytes PlayerControlRecord()
{
    GolBytes record;
    record.Int(60).Int(0).Int(25).Int(25);
    for (int i = 0; i < 7; ++i)
        record.Int(0);
    record.Flag(false);
    for (int i = 0; i < 10; ++i)
        record.Float(0.0f);
    record.Flag(false).Flag(false);
    for (int i = 0; i < 5; ++i)
        record.Float(0.0f);
    record.Flag(false);
    for (int i = 0; i < 8; ++i)
        record.Float(0.0f);
    record.Flag(false);
    for (int i = 0; i < 4; ++i)
        record.Float(0.0f);
    return record.Float(kLookScale).Float(kLookScale).Float(kLookScale).Float(0.0f);
}

GolTemplate Player()
{
    const testsupport::PlayerAnimationRecord animation{"body", {kPlayerMesh}};
    return GolTemplate{kPlayerTemplate,
                       "player",
                       {},
                       {Fixed(kMesh, MeshRecord(kPlayerMesh)),
                        Fixed(kActorsCollision, lvc::ActorsCollisionRecordBytes(kActorRadius, kActorHeight,
                                                                                kActorCrouchHeight)),
                        Fixed(kHealth, HealthRecord(100.0f, {}, {})), Fixed(kTargetable, PlayerTargets()),
                        // Health comes back at 10 a second, 3 s after the last hit.
                        Fixed(kPlayerBase, GolBytes().Float(10.0f).Float(3000.0f)),
                        Fixed(kPlayerAnimation, animation.Write()), Fixed(kPlayer, PlayerRecord()),
                        Fixed(kPlayerControl, PlayerControlRecord())}};
}

// ---- A match's players ----

/// The local player of a match: the player's components, drawn with the model of its index (the
/// level names it when it creates the object).
GolTemplate MatchPlayer()
{
    GolTemplate entry = Player();
    entry.id = kMatchPlayerTemplate;
    entry.name = "mp_player";
    const testsupport::PlayerAnimationRecord animation{"body", {kMatchModels[0]}};
    for (GolComponent& component : entry.components)
        if (component.type == kMesh)
            component.record = MeshRecord(kMatchModels[0]);
        else if (component.type == kPlayerAnimation)
            component.record = animation.Write();
    return entry;
}

/// Another participant's avatar: a whole body that hits can reach, animated by the player's body
/// clips, moved by the remote-player component (whose 19 tuning values and 3 ints are unused).
GolTemplate RemoteAvatar()
{
    const testsupport::PlayerAnimationRecord animation{"body", {kMatchModels[0]}};
    GolBytes remote;
    for (int i = 0; i < 19; ++i)
        remote.Float(0.0f);
    remote.Int(0).Int(0).Int(0);
    return GolTemplate{
        kRemoteAvatarTemplate,
        "mp_avatar",
        {},
        {Placement(), Fixed(kMesh, MeshRecord(kMatchModels[0])),
         Fixed(kActorsCollision,
               lvc::ActorsCollisionRecordBytes(kActorRadius, kActorHeight, kActorCrouchHeight)),
         Fixed(kHealth, HealthRecord(100.0f, {}, {})), Fixed(kTargetable, CharacterTargets(false)),
         Fixed(kPlayerAnimation, animation.Write()), Fixed(kRemotePlayer, remote)}};
}

// ---- Weapons ----

struct WeaponLook
{
    std::int32_t id;
    const char* name;
    const char* mesh;
    testsupport::WeaponRecord record;
};

testsupport::WeaponRecord Pistol()
{
    testsupport::WeaponRecord record;
    record.weaponType = 1; // handgun
    record.animationGroup = 1;
    record.damageMin = 25.0f;
    record.damageMax = 35.0f;
    record.fireInterval = 250;
    record.fireIntervalBulletTime = 400;
    record.reloadTime = 1500;
    record.reloadTimeBulletTime = 900;
    record.crosshair[0] = 1.0f;
    record.crosshair[1] = 2.0f;
    record.crosshair[2] = 0.3f;
    record.crosshair[3] = 1.0f;
    record.bulletCategory = kPistolBulletCategory;
    record.bulletObjectId = kBulletTemplate;
    record.accuracyPercent = 90;
    record.spreadAngle = 1.0f;
    record.clipSize = 12;
    record.range = 5000;
    record.ammoPickupId = kPistolAmmoTemplate;
    record.muzzleEffectId = kMuzzleFlashTemplate;
    record.muzzleEffectIdBulletTime = kMuzzleFlashTemplate;
    record.flashIcon = "pistol";
    record.noAmmoSound = "sfx_weapon_empty";
    record.reloadSound = "sfx_pistol_reload_st";
    record.shootSounds = {{"sfx_pistol_shot_st", "sfx_pistol_shot_st"}};
    return record;
}

testsupport::WeaponRecord Rifle()
{
    testsupport::WeaponRecord record = Pistol();
    record.weaponType = 4; // long range
    record.animationGroup = 5;
    record.damageMin = 20.0f;
    record.damageMax = 30.0f;
    record.fireInterval = 110;
    record.fireIntervalBulletTime = 220;
    record.reloadTime = 2000;
    record.reloadTimeBulletTime = 1200;
    record.bulletCategory = kRifleBulletCategory;
    record.accuracyPercent = 85;
    record.spreadAngle = 2.0f;
    record.clipSize = 30;
    record.weaponPickupId = kRiflePickupTemplate;
    record.ammoPickupId = kRifleAmmoTemplate;
    record.flashIcon = "rifle";
    record.reloadSound = "sfx_rifle_reload_st";
    record.shootSounds = {{"sfx_rifle_shot_st", "sfx_rifle_shot_st"}};
    return record;
}

/// The match's default primary: the rifle under the loadout's id, leaving its own pickup.
testsupport::WeaponRecord MatchPrimary()
{
    testsupport::WeaponRecord record = Rifle();
    record.weaponPickupId = kMatchPrimaryPickupTemplate;
    return record;
}

/// The soldiers' handgun: weak and slow, so that the player outlasts a fight with two soldiers.
testsupport::WeaponRecord SoldierWeapon()
{
    testsupport::WeaponRecord record = Pistol();
    record.damageMin = 4.0f;
    record.damageMax = 7.0f;
    record.fireInterval = 700;
    record.fireIntervalBulletTime = 1400;
    record.accuracyPercent = 40;
    record.spreadAngle = 4.0f;
    record.ammoPickupId = -1;
    record.flashIcon = "";
    return record;
}

GolTemplate Weapon(std::int32_t id, const char* name, const char* mesh,
                   const testsupport::WeaponRecord& record)
{
    return GolTemplate{id, name, {}, {Fixed(kMesh, MeshRecord(mesh)), Fixed(kWeapon, record.Write())}};
}

/// An effect object: the effect database's `effect`, hidden until the game shows it. The game
/// takes these objects from the level's pools of their templates.
GolTemplate Effect(std::int32_t id, const char* name, const char* effect)
{
    return GolTemplate{id, name, {}, {Fixed(kEffect, testsupport::GolEffectRecord(effect, 0, "", 0))}};
}

GolTemplate Bullet()
{
    testsupport::BulletRecord record;
    record.speed = 20000;
    record.bulletTimeSpeed = 2000;
    record.maxSurfaces = 1;
    return GolTemplate{kBulletTemplate, "bullet", {}, {Fixed(kBullet, record.Write())}};
}

// ---- Pickups ----

GolTemplate Pickup(std::int32_t id, const char* name, const char* mesh,
                   const testsupport::PickableRecord& record)
{
    return GolTemplate{
        id, name, {}, {Placement(), Fixed(kMesh, MeshRecord(mesh)), Fixed(kPickable, record.Write())}};
}

/// Rounds of `category` for the weapon `weaponId` of `weaponType`.
testsupport::PickableRecord AmmoPickup(std::int32_t weaponType, std::int32_t category, std::int32_t weaponId,
                                       std::int32_t amount)
{
    testsupport::PickableRecord record;
    record.pickableType = 1; // ammunition
    record.weaponType = weaponType;
    record.bulletCategory = category;
    record.weaponId = weaponId;
    record.ammoAmount = amount;
    record.pickupRadius = 100.0f;
    return record;
}

testsupport::PickableRecord RiflePickup(std::int32_t weaponId = kRifleTemplate)
{
    testsupport::PickableRecord record;
    record.pickableType = 0; // a weapon
    record.weaponType = 4;
    record.bulletCategory = kRifleBulletCategory;
    record.weaponId = weaponId;
    record.ammoAmount = 30;
    record.pickupRadius = 100.0f;
    return record;
}

} // namespace

std::vector<GolTemplate> ObjectTemplates()
{
    std::vector<GolTemplate> templates = {
        Player(),
        MatchPlayer(),
        RemoteAvatar(),
        // The camera's scene holds the camera node the game switches the view to.
        GolTemplate{kCameraTemplate, "camera", {}, {Fixed(kMesh, MeshRecord(kCameraMesh))}},
        // Record 22: the percentage of the registered enemies the controller keeps as a count.
        GolTemplate{kAIControllerTemplate, "ai_controller", {}, {Fixed(kAIController, GolBytes().Int(50))}},
        Weapon(kPistolTemplate, "weapon_pistol", kPistolMesh, Pistol()),
        Weapon(kRifleTemplate, "weapon_rifle", kRifleMesh, Rifle()),
        Weapon(kMatchPrimaryTemplate, "weapon_match_primary", kRifleMesh, MatchPrimary()),
        Weapon(kSoldierWeaponTemplate, "weapon_soldier", kSoldierWeaponMesh, SoldierWeapon()),
        Bullet(),
        // The flash a weapon shows at its muzzle node for each round and the blood of a hit
        // character.
        Effect(kMuzzleFlashTemplate, "fx_muzzle_flash", "muzzle_flash"),
        Effect(kBloodTemplate, "fx_blood", "blood"),
        // The soldiers' aim spreads, with the soldiers' handgun (40 % of rounds exact, the rest off
        // by up to 4 degrees), give a standing player about 30 to 50 % of their rounds at their
        // distances from the doorway: the first, 5.4 m away, hits 40 % (7 degrees), the second,
        // 7.4 m away on his patrol, 33 % (6 degrees).
        Soldier(kSoldierATemplate, "soldier_a", kSoldierAMesh, 7.0f),
        Soldier(kSoldierBTemplate, "soldier_b", kSoldierBMesh, 6.0f),
        Civilian(),
        Pickup(kPistolAmmoTemplate, "pickup_ammo_pistol", kAmmoBoxMesh,
               AmmoPickup(1, kPistolBulletCategory, kPistolTemplate, 24)),
        Pickup(kRifleAmmoTemplate, "pickup_ammo_rifle", kAmmoBoxMesh,
               AmmoPickup(4, kRifleBulletCategory, kRifleTemplate, 30)),
        Pickup(kRiflePickupTemplate, "pickup_rifle", kRiflePickupMesh, RiflePickup()),
        Pickup(kMatchPrimaryPickupTemplate, "pickup_match_primary", kRiflePickupMesh,
               RiflePickup(kMatchPrimaryTemplate)),
    };
    // The objects the level places with records of their own.
    for (GolTemplate& entry : LevelTemplates())
        templates.push_back(std::move(entry));
    std::sort(templates.begin(), templates.end(),
              [](const GolTemplate& a, const GolTemplate& b) { return a.id < b.id; });
    return templates;
}

std::vector<std::uint8_t> ObjectLibrary()
{
    testsupport::GolLibraryWriter library;
    for (GolTemplate& entry : ObjectTemplates())
        library.Add(std::move(entry));
    return library.Write();
}

} // namespace demodata
