#pragma once

// Object template ids and file names of the demo set's characters, weapons and level objects.
// The player, camera, AI controller and door ids are the ones the game looks for; the others are
// shared with the level that places them.

#include <cstdint>

namespace demodata
{

constexpr std::int32_t kPlayerTemplate = 13580;
constexpr std::int32_t kCameraTemplate = 13535;
constexpr std::int32_t kAIControllerTemplate = 13502;

/// The player's handgun (also the arsenal's fallback weapon) and rifle, and the soldiers' weapon.
constexpr std::int32_t kPistolTemplate = 9053;
constexpr std::int32_t kRifleTemplate = 9090;
constexpr std::int32_t kSoldierWeaponTemplate = 9074;
/// The bullet object every weapon fires; the level pools it.
constexpr std::int32_t kBulletTemplate = 9201;
/// Bullet categories of the pistol and the rifle.
constexpr std::int32_t kPistolAmmo = 1;
constexpr std::int32_t kRifleAmmo = 2;

constexpr std::int32_t kSoldierATemplate = 20510;
constexpr std::int32_t kSoldierBTemplate = 20511;
constexpr std::int32_t kCivilianTemplate = 20512;

// The level's own objects.
constexpr std::int32_t kDoorTemplate = 20001;
constexpr std::int32_t kCollisionTemplate = 20110;
constexpr std::int32_t kSceneryTemplate = 20500;
constexpr std::int32_t kBarrelTemplate = 20501;
constexpr std::int32_t kAmmoPickupTemplate = 20502;
constexpr std::int32_t kWeaponPickupTemplate = 20503;
constexpr std::int32_t kExitTriggerTemplate = 20504;
constexpr std::int32_t kObjectiveTemplate = 20505;
constexpr std::int32_t kLightTemplate = 20506;

// Scene files: characters in "actors.qva", weapons in "weapons.qva".
constexpr const char* kSoldierAMesh = "soldier_a.vdae";
constexpr const char* kSoldierBMesh = "soldier_b.vdae";
constexpr const char* kCivilianMesh = "civilian.vdae";
constexpr const char* kPlayerMesh = "player_arms.vdae";
constexpr const char* kPistolMesh = "fp_pistol.vdae";
constexpr const char* kRifleMesh = "fp_rifle.vdae";
constexpr const char* kSoldierWeaponMesh = "w_soldier.vdae";
// Scene files the level's area writes.
constexpr const char* kDoorMesh = "demo_door.vdae";
constexpr const char* kBarrelMesh = "demo_barrel.vdae";
constexpr const char* kAmmoBoxMesh = "demo_ammo_box.vdae";
constexpr const char* kWeaponBoxMesh = "demo_weapon_box.vdae";

/// Automata in "automat.qva" (each read as "<name>.graphml").
constexpr const char* kSoldierAutomat = "soldier";
constexpr const char* kCivilianAutomat = "civilian";

} // namespace demodata
