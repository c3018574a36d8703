#pragma once

// Object template ids and file names of the demo set's characters and weapons. The ids the level
// places (soldiers, civilian, pickups, the player's weapons and their bullet) are in the level's
// plan; the player, camera and AI controller ids are the ones the game looks for.

#include "tools/demodata/level/DemoLevelLayout.h"

#include <cstdint>

namespace demodata
{

constexpr std::int32_t kPlayerTemplate = 13580;
constexpr std::int32_t kCameraTemplate = 13535;
constexpr std::int32_t kAIControllerTemplate = 13502;
/// The soldiers' weapon: the one a soldier whose record names none is given.
constexpr std::int32_t kSoldierWeaponTemplate = 9074;

// Scene files: characters in "actors.qva", weapons and pickups in "weapons.qva".
constexpr const char* kSoldierAMesh = "soldier_a.vdae";
constexpr const char* kSoldierBMesh = "soldier_b.vdae";
constexpr const char* kCivilianMesh = "civilian.vdae";
constexpr const char* kPlayerMesh = "player_arms.vdae";
/// The game camera's scene.
constexpr const char* kCameraMesh = "camera.vdae";
/// The characters' hurt and dead material sets.
constexpr const char* kMaterialSets = "actor_materials.vdae";
constexpr const char* kPistolMesh = "fp_pistol.vdae";
constexpr const char* kRifleMesh = "fp_rifle.vdae";
constexpr const char* kSoldierWeaponMesh = "w_soldier.vdae";
constexpr const char* kAmmoBoxMesh = "pickup_ammo.vdae";
constexpr const char* kRiflePickupMesh = "pickup_rifle.vdae";

/// A match's players: the local one (first person, with the player's controls) and every other
/// participant's avatar, each drawn with the model of its player index.
constexpr std::int32_t kMatchPlayerTemplate = 1004;
constexpr std::int32_t kRemoteAvatarTemplate = 1002;
/// The models the player indices of a match play, without repeats, in "actors.qva"; the first is
/// also the one the two templates name.
constexpr const char* kMatchModels[] = {"MC.vdae",          "el_diablo.vdae",   "mex_gang_05.vdae",
                                        "zavizuv.vdae",     "mex_gang_04.vdae", "tovarine.vdae",
                                        "mex_gang_02.vdae", "swat_03.vdae"};

/// Automata in "automat.qva" (each read as "<name>.graphml").
constexpr const char* kSoldierAutomat = "soldier";
constexpr const char* kCivilianAutomat = "civilian";

} // namespace demodata
