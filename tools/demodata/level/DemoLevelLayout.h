#pragma once

// The demo level's plan: the files it is stored in, the templates of the object library it places
// and the ids and places of its zones and objects. Z is up; one unit is a centimetre. Room A
// (zone 1) spans [0, 1000] × [0, 1000], room B, the yard (zone 2), [1000, 2000] × [0, 1000]; both
// have walls 400 high, and the wall between them at x = 1000 has a doorway over
// y ∈ [400, 600], z ∈ [0, 300] that the door closes. The Lua inputs name the trigger and
// objective ids below in their handlers ("Obj<id>_OnEnter").

#include <cstdint>

namespace demodata
{

constexpr const char* kLevelsArchive = "levels.qva";
constexpr const char* kMissionLevelFile = "fpp_mission_01.lvc";
/// The campaign's second level, the next file of the level table: the same plan at dusk.
constexpr const char* kSecondLevelFile = "pu_mission.lvc";
constexpr const char* kMenuLevelFile = "main_menu.lvc";
/// The demo level's meshes.
constexpr const char* kMissionLocationArchive = "location_004_urban_street.qva";
/// The main menu level's meshes.
constexpr const char* kMenuLocationArchive = "location_main_menu.qva";

// Scene files of the location archives.
constexpr const char* kRoomAScene = "fpp_room_a.vdae";
constexpr const char* kRoomBScene = "fpp_room_b.vdae";
constexpr const char* kSkyScene = "fpp_sky.vdae";
constexpr const char* kDoorScene = "demo_door.vdae";
constexpr const char* kBarrelScene = "demo_barrel.vdae";
constexpr const char* kMenuRoomScene = "menu_room.vdae";
constexpr const char* kMenuSkyScene = "menu_sky.vdae";

// Templates of the object library ("gol.bin" of "entities.qva") that the level places: this
// area's own (see `LevelTemplates`), then the actors area's.
constexpr std::int32_t kDoorTemplate = 20001;
constexpr std::int32_t kCollisionTemplate = 20110;
constexpr std::int32_t kSceneryTemplate = 20500;
constexpr std::int32_t kBarrelTemplate = 20501;
constexpr std::int32_t kTriggerTemplate = 20504;
constexpr std::int32_t kObjectiveTemplate = 20505;
constexpr std::int32_t kLightTemplate = 20506;
constexpr std::int32_t kSoldierATemplate = 20601;
constexpr std::int32_t kSoldierBTemplate = 20602;
constexpr std::int32_t kCivilianTemplate = 20603;
constexpr std::int32_t kPistolAmmoTemplate = 20610;
constexpr std::int32_t kRifleAmmoTemplate = 20611;
constexpr std::int32_t kRiflePickupTemplate = 20612;
/// The pickup a match player's primary weapon leaves where he dies.
constexpr std::int32_t kMatchPrimaryPickupTemplate = 20613;
/// The player's weapons, their bullet categories and the pooled bullet they fire.
constexpr std::int32_t kPistolTemplate = 9053;
constexpr std::int32_t kRifleTemplate = 9090;
/// The primary weapon of a match's default loadout (the secondary is the pistol): a rifle of the
/// campaign's kind, not a premium weapon, so that each spawn fills it with whole clips.
constexpr std::int32_t kMatchPrimaryTemplate = 5026;
constexpr std::int32_t kPistolBulletCategory = 1;
constexpr std::int32_t kRifleBulletCategory = 2;
constexpr std::int32_t kBulletTemplate = 9201;
/// The effect objects the level pools: the flash every weapon shows at its muzzle, the blood of a
/// hit character and the barrel's explosion. (The game runs with reduced effects, which show no
/// dust where a round hits a wall, so no impact effect is pooled.)
constexpr std::int32_t kMuzzleFlashTemplate = 9301;
constexpr std::int32_t kBloodTemplate = 9302;
constexpr std::int32_t kBarrelExplosionTemplate = 9303;

// The room grid.
constexpr float kRoomSize = 1000.0f;
constexpr float kWallHeight = 400.0f;
constexpr float kDoorwayLow = 400.0f;
constexpr float kDoorwayHigh = 600.0f;
constexpr float kDoorwayHeight = 300.0f;
/// How far each room's face of the wall the two rooms share stands from x = kRoomSize, so that
/// the two faces never share a plane.
constexpr float kSharedWallHalfThickness = 5.0f;
/// The door's clips and how long each takes (ms).
constexpr const char* kDoorOpenClip = "open";
constexpr const char* kDoorCloseClip = "close";
constexpr std::int32_t kDoorClipMs = 500;
/// The door panel's mesh. Its node, "collision-node", is the one the door object's collision
/// follows, so the panel's collision turns with it.
constexpr const char* kDoorPanel = "collision";
/// The barrel's box: half its width and its height.
constexpr float kBarrelRadius = 25.0f;
constexpr float kBarrelHeight = 90.0f;
/// The barrel's clips: standing, and falling over when destroyed (ms).
constexpr const char* kBarrelIdleClip = "idle";
constexpr const char* kBarrelDestroyClip = "destroy";
constexpr std::int32_t kBarrelIdleMs = 100;
constexpr std::int32_t kBarrelFallMs = 400;

// Zones, portal and ids of the level's records.
constexpr std::int32_t kRoomAZone = 1;
constexpr std::int32_t kRoomBZone = 2;
constexpr std::int32_t kDoorPortal = 1000;
constexpr std::int32_t kStartSpawnPoint = 100;
/// The spawn point by the door the hint trigger's checkpoint saves at.
constexpr std::int32_t kCheckpointSpawnPoint = 101;
constexpr std::int32_t kDoorId = 2001;
constexpr std::int32_t kRoomACollisionId = 3001;
constexpr std::int32_t kRoomBCollisionId = 3003;
constexpr std::int32_t kRoomASceneryId = 4001;
constexpr std::int32_t kRoomBSceneryId = 4002;
/// The yard's patrol path: four waypoints in a loop.
constexpr std::int32_t kFirstWaypoint = 5001;
constexpr std::int32_t kSoldierAId = 6001;
constexpr std::int32_t kSoldierBId = 6002;
constexpr std::int32_t kCivilianId = 6003;
constexpr std::int32_t kPistolAmmoId = 7001;
constexpr std::int32_t kRiflePickupId = 7002;
constexpr std::int32_t kRifleAmmoId = 7009;
constexpr std::int32_t kBarrelId = 7003;
constexpr std::int32_t kRoomALightId = 7004;
constexpr std::int32_t kRoomBLightId = 7005;
constexpr std::int32_t kObjectiveId = 7006;
constexpr std::int32_t kExitTriggerId = 7007;
constexpr std::int32_t kHintTriggerId = 7008;
constexpr std::int32_t kSkyBoxId = 9000;

/// The exit trigger's box: the yard's far end from x = 1750 to its east wall, y from 200 to 800,
/// so that a player who walks up to the gate stands in it wherever along the gate he stops; and
/// the exit objective's radius, round (1850, 500), which stays inside the box.
constexpr float kExitCentreX = 1875.0f;
constexpr float kExitSizeX = 250.0f;
constexpr float kExitSizeY = 600.0f;
constexpr float kObjectiveRadius = 90.0f;
/// The gate drawn in the yard's far wall behind the exit: its span along the wall and its height.
constexpr float kGateLow = 420.0f;
constexpr float kGateHigh = 580.0f;
constexpr float kGateHeight = 280.0f;

} // namespace demodata
