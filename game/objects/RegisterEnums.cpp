/*
 * Builds the script-side copy of the game's enumerations from arrays of key names. A key's value
 * is its index in its array, so the order of the strings is the data. Table() pairs an array with
 * its script name and length, kTables collects the results, and RegisterEnums walks that list once
 * to fill nested Lua tables. Nothing here checks the positions against native code that uses the
 * same numbers, so the two have to be kept in step by hand.
 */
#include "game/objects/RegisterEnums.h"

#include "game/objects/ECollisionTypes.h"

#include <lua.hpp>

#include <cstddef>

namespace
{

// One enumeration waiting to be published. It owns nothing and only points at its strings, which
// works because the arrays and literals last as long as the program.
struct SEnumTable
{
    const char* name;
    // Points at the first key only; the array's length is not part of this type, so it is usable
    // only together with count.
    const char* const* keys;
    int count;
};

// A new key belongs at the end. Put before Walker, it would move Walker from 8 to 9 and ElDiablo
// from 9 to 10, and numbers stored elsewhere would then mean another entry.
const char* const kAIMoodType[] = {"Agile", "Regular", "Tank",  "Sprinter", "AgileMiniboss",
                                   "Cop",   "Camper",  "Boxer", "Walker",   "ElDiablo"};
// The spelling is part of the script interface: a script finds 15 under BerettaIlde, and
// respelling the key here would make that lookup yield nil.
const char* const kAIIdleType[] = {"Default",
                                   "StandingAim",
                                   "CouchSit",
                                   "CouchLie",
                                   "CarUnder",
                                   "HandsCrossed",
                                   "RandomIdleStanding",
                                   "OnBarMoney",
                                   "OnBarSitting",
                                   "OnCouch",
                                   "OnCouch2",
                                   "OnCouch3",
                                   "OnWall",
                                   "StripDance",
                                   "Family",
                                   "BerettaIlde",
                                   "MP5Ilde",
                                   "MP5LookDownIlde"};
// The closing count is published like the other keys: Enum.Achievement.count is 6, the number of
// entries before it. Add new keys in front of it to keep that true. Lua keys are case-sensitive,
// and some arrays below spell theirs Count.
const char* const kAchievement[] = {"Mailman",    "UrLoco",   "Vigilante", "BigDaddy",
                                    "HardTarget", "Exorcism", "count"};
const char* const kBehaviorType[] = {"Idle", "Patrol"};
// None takes 0, so the named categories run from 1 to 9 and Count is 10, which includes None.
const char* const kBulletCategory[] = {"None",         "HandgunMinor", "HandguMajor", "ShotgunMinor",
                                       "ShotgunMajor", "RifleMinor",   "RifleMajor",  "SMG",
                                       "Grenades",     "Sniper",       "Count"};
const char* const kCinematicSubTrackTemplates[] = {"Pos", "Rot", "Scale", "Sound", "Script"};
// Shares keys with TrackTemplates but not all values: AnimatedObject is 4 here and 3 there, so a
// number is meaningful only with its own table.
const char* const kCinematicTrackTemplates[] = {"GameEvent", "Sound", "Script", "Camera", "AnimatedObject"};
const char* const kDamageType[] = {
    "None",     "Close",  "Far",      "Explosion",   "Container",   "MachineGun", "HeavyDaemonMelee",
    "Normal",   "Toxic",  "NoAir",    "ShakeCamera", "Grenade",     "Plasma",     "Rocket",
    "Asteroid", "Bullet", "LaserRay", "RepelAttack", "ChargeAttack"};
// NoSounds is an ordinary entry with value 18, so count is 19 with it included.
const char* const kEnemySoundGroups[] = {"Latino1",        "Latino2",        "Latino3",      "LatinoCojones1",
                                         "LatinoCojones2", "LatinoCojones3", "AfroAmerican", "Junkie",
                                         "JunkieCojones",  "SWAT",           "Vazeri",       "Zavizuv",
                                         "Rirodad",        "Rizoder",        "ElDiablo",     "ElDiablo1",
                                         "ElDiablo2",      "ElDiablo3",      "NoSounds",     "count"};
const char* const kGameEvents[] = {"Fire",
                                   "Fire_Left",
                                   "Fire_Right",
                                   "Reload",
                                   "Hit",
                                   "Check",
                                   "AnimationFinished",
                                   "FlowerSpit",
                                   "ThrowGrenade",
                                   "ThrowMine",
                                   "HideWeapon",
                                   "ShowWeapon",
                                   "MeleeAttack",
                                   "MeleeAttackLeft",
                                   "MeleeJumpPush",
                                   "StompAttack",
                                   "SweepAttack",
                                   "DroneAttack",
                                   "Custom",
                                   "FollowTargetInJump",
                                   "FireLavaBall",
                                   "SpawnFire",
                                   "ForbidAttack",
                                   "SlowTime",
                                   "Detonate",
                                   "FireLoop",
                                   "UnAim",
                                   "Dead",
                                   "KillMC",
                                   "FireTrail",
                                   "RepelFire",
                                   "GrabMC",
                                   "Tentacle",
                                   "HandEffect",
                                   "Walk",
                                   "StartPortal",
                                   "EndPortal"};
// Skip must stay at index 10, the number the cinematic HUD interface gives for the skip button; an
// entry inserted before it would break that match.
const char* const kHUDButtonIDs[] = {
    "Jog",      "Fire", "IGMenu", "Weapons", "Fatality",    "Rotate_Joy", "Minigame_Area", "Grenade",
    "Interact", "Kick", "Skip",   "Melee",   "Slow_Motion", "Stance",     "Hint_Area",     "Sprint_Area"};
const char* const kHintButtonIDs[] = {
    "Pad_Up",      "Pad_Down",    "Pad_Left",  "Pad_Right",       "Fire",      "Slomo",        "Sprint",
    "Pad",         "Game_Up",     "Game_Left", "hint_slomo_drag", "hint_look", "hint_arrows1", "hint_arrows2",
    "hint_crouch", "hint_reload", "Count"};
const char* const kInteractionType[] = {"Use", "Kick", "SloMo", "Mesh"};
const char* const kNPCGroupObjectives[] = {"None", "KillTarget"};
const char* const kPickableIcon[] = {
    "Berreta", "USP",         "Desert_Eagle",     "Taurus",    "Mac10", "Mp5",       "Mp5SD",
    "Steyr",   "Remington",   "Benelli",          "M4A1",      "AK47",  "Armsel",    "BerettaAkimbo",
    "G36E",    "AKSU",        "DesetEagleAkimbo", "Mp5Akimbo", "mp7",   "USPAkimbo", "RPG",
    "Sniper",  "SteyrAkimbo", "TaurusAkimbo",     "Count"};
const char* const kPickableType[] = {"Weapon", "Ammo"};
const char* const kPlayerCapsuleState[] = {"Default", "Crouch", "Jump"};
const char* const kPostEffectIDs[] = {"HURT",  "BIG_HURT",   "FLASH", "DOF",         "MOTION_BLUR",
                                      "SHOCK", "DESATURATE", "BLOOM", "BULLET_TIME", "KILL_CAM"};
const char* const kPowerUpsWeapons[] = {"RocketLauncher"};
const char* const kRelation[] = {"Friendly", "Neutral", "Enemy"};
const char* const kRoadSign[] = {"Left", "Right", "Top"};
const char* const kStateTemplates[] = {"Opened",  "Closed", "Idle",       "Walk", "Run",  "GetUp",
                                       "GetDown", "Attack", "Transition", "Jump", "Roll", "Strafe"};
const char* const kTeam[] = {"Cops", "Latinos", "Team2"};
const char* const kTrackTemplates[] = {"GameEvent", "Sound", "Script", "AnimatedObject", "Position"};
// Sniper must stay at index 5, the sniper rifle's type in IWeaponServices. None is 0 here, which
// differs from the −1 that interface reports without a current weapon.
const char* const kWeaponType[] = {"None",      "Handgun", "ShortRange", "SMG",
                                   "LongRange", "Sniper",  "RPG",        "Count"};

// Takes the array by reference so that N comes from its declaration: adding a key updates the
// published count without a second edit. A plain pointer does not match the parameter, so an array
// that has lost its length is rejected at compile time.
template <std::size_t N>
constexpr SEnumTable Table(const char* name, const char* const (&keys)[N])
{
    return SEnumTable{name, keys, static_cast<int>(N)};
}

// In the order the tables are built.
const SEnumTable kTables[] = {
    Table("AIMoodType", kAIMoodType),
    Table("AI_IdleType", kAIIdleType),
    Table("Achievement", kAchievement),
    Table("BehaviorType", kBehaviorType),
    Table("BulletCategory", kBulletCategory),
    Table("CinematicSubTrackTemplates", kCinematicSubTrackTemplates),
    Table("CinematicTrackTemplates", kCinematicTrackTemplates),
    Table("CollisionTypes", kCollisionTypeNames),
    Table("DamageType", kDamageType),
    Table("EnemySoundGroups", kEnemySoundGroups),
    Table("GameEvents", kGameEvents),
    Table("HUDButtonIDs", kHUDButtonIDs),
    Table("HintButtonIDs", kHintButtonIDs),
    Table("InteractionType", kInteractionType),
    Table("NPC_Group_Objectives", kNPCGroupObjectives),
    Table("PickableIcon", kPickableIcon),
    Table("PickableType", kPickableType),
    Table("PlayerCapsuleState", kPlayerCapsuleState),
    Table("PostEffectIDs", kPostEffectIDs),
    Table("PowerUps_Weapons", kPowerUpsWeapons),
    Table("Relation", kRelation),
    Table("RoadSign", kRoadSign),
    Table("StateTemplates", kStateTemplates),
    Table("Team", kTeam),
    Table("TrackTemplates", kTrackTemplates),
    Table("WeaponType", kWeaponType),
};

} // namespace

// Uses at most three stack slots at a time: the outer table, one enumeration's table and one
// value. Each lua_setfield pops what was pushed for it, which keeps the stack balanced. A second
// call builds new tables and replaces the global, while a script that kept the old table still
// holds that one.
void RegisterEnums(lua_State* L)
{
    constexpr int kTableCount = static_cast<int>(sizeof kTables / sizeof kTables[0]);
    // The first number reserves no array part, the second reserves room for named fields, one per
    // enumeration, which avoids regrowing the table while it fills.
    lua_createtable(L, 0, kTableCount);
    for (const SEnumTable& table : kTables)
    {
        lua_createtable(L, 0, table.count);
        for (int value = 0; value < table.count; ++value)
        {
            // The index itself is the published value: for Relation this stores Friendly 0,
            // Neutral 1 and Enemy 2.
            lua_pushinteger(L, value);
            // With the value on top, −2 is the enumeration's table. The call pops the value, so
            // that table is on top again for the next key. A key repeated within one array would
            // keep only its last index.
            lua_setfield(L, -2, table.keys[value]);
        }
        // The values are popped by now, so −2 is the outer table; storing the finished table also
        // removes it from the stack.
        lua_setfield(L, -2, table.name);
    }
    // Assigned last, once the nested tables are filled. The pseudo-index reaches the globals
    // without pushing them, and the call pops the last slot used here.
    lua_setfield(L, LUA_GLOBALSINDEX, "Enum");
}
