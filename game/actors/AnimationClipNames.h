#pragma once

// Clip names of the players' and non-player characters' body animation. Null entries name no clip
// and are never given to a layer; an empty name names no clip and plays nothing.

/// Weapon animation groups of the player (column of the player tables); group 7 is the money bag.
constexpr int kWeaponAnimGroupCount = 14;
/// Sets of the player's tree named from `STATE_ANIM_NAMES`.
constexpr int kPlayerStateSetCount = 72;
/// Move animation sets of non-player characters and the entries of each in `MOVE_ANIM_NAMES`.
constexpr int kMoveAnimSetCount = 13;
constexpr int kMoveAnimRowCount = 76;
/// Hurt kinds of non-player characters.
constexpr int kHurtKindCount = 14;

/// Entry 72 g + i: the clip of state set i in weapon group g.
extern const char* const STATE_ANIM_NAMES[kWeaponAnimGroupCount * kPlayerStateSetCount];
/// Entries 6 g, 6 g + 1, 6 g + 2: standing shot, crouched shot and reload of group g; the other
/// three entries of a group are null.
extern const char* const SHOOT_ANIM_NAMES[kWeaponAnimGroupCount * 6];
/// Entries 2 g and 2 g + 1: the two hurt clips of group g.
extern const char* const HURT_ANIM_NAMES[kWeaponAnimGroupCount * 2];
/// The shotgun pump's torso clips, by move direction (left, straight, right).
extern const char* const SHOTGUN_RELOAD_ANIM_NAMES[3];
/// Entry 76 s + i: the clip of NPC state set i in move set s (i < 68; entries 68–75 are null).
extern const char* const MOVE_ANIM_NAMES[kMoveAnimSetCount * kMoveAnimRowCount];
/// Entries 2 k and 2 k + 1: the two hurt clips of hurt kind k.
extern const char* const NPC_HURT_ANIM_NAMES[kHurtKindCount * 2];
/// Entries 3 g, 3 g + 1, 3 g + 2: the soldiers' standing shot, crouched shot and reload.
extern const char* const NPC_SHOOT_ANIM_NAMES[kMoveAnimSetCount * 3];
/// The idles of a standing soldier.
extern const char* const NPC_IDLE_STANDING_ANIM_NAMES[2];
