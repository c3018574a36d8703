// The zone, level, actor, player, weapon, door and sound records: each reads exactly its bytes, in
// field order, through the record factory.

#include "engine/io/CMemoryStream.h"
#include "game/objects/GenerateComponentTemplate.h"
#include "tools/gol/GolWriter.h"

#include "game/objects/CComponentActorsCollision.h"
#include "game/objects/CComponentAwareness.h"
#include "game/objects/CComponentCollision.h"
#include "game/objects/CComponentDoor.h"
#include "game/objects/CComponentDoorAI.h"
#include "game/objects/CComponentEnemySounds.h"
#include "game/objects/CComponentFireTrailAI.h"
#include "game/objects/CComponentFootStepSoundsComponent.h"
#include "game/objects/CComponentGrenade.h"
#include "game/objects/CComponentHealth.h"
#include "game/objects/CComponentHighway.h"
#include "game/objects/CComponentInteractive.h"
#include "game/objects/CComponentItemsDroppable.h"
#include "game/objects/CComponentJump.h"
#include "game/objects/CComponentJumpZone.h"
#include "game/objects/CComponentLevelPool.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CComponentMeleeCombat.h"
#include "game/objects/CComponentMetaZone.h"
#include "game/objects/CComponentMotion.h"
#include "game/objects/CComponentNPCAnimated.h"
#include "game/objects/CComponentPickableItem.h"
#include "game/objects/CComponentPlayerAnimation.h"
#include "game/objects/CComponentPlayerComponent.h"
#include "game/objects/CComponentPlayerControl.h"
#include "game/objects/CComponentPlayerObjective.h"
#include "game/objects/CComponentProjectile.h"
#include "game/objects/CComponentRemotePlayerComponent.h"
#include "game/objects/CComponentRollingBarrel.h"
#include "game/objects/CComponentSoldierAI.h"
#include "game/objects/CComponentSoundPortal.h"
#include "game/objects/CComponentSpawnManager.h"
#include "game/objects/CComponentSpotTrigger.h"
#include "game/objects/CComponentTargetable.h"
#include "game/objects/CComponentThrowMotion.h"
#include "game/objects/CComponentTrigger.h"
#include "game/objects/CComponentTutorial.h"
#include "game/objects/CComponentWaypoint.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CComponentZonesLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::GolBytes;

// Byte put after the record's own bytes. With it the stream is one byte longer than the record, so
// a reader that takes one byte too many succeeds in reading but ends at the wrong position.
// Without it the same mistake would only look like a stream that ran out.
constexpr unsigned char kSentinel = 0xA5;

// Casts the factory's result to the record type a check expects. A wrong type or a null pointer
// makes dynamic_cast give null, which is reported as a failure, and the caller then gets a default
// record rather than a null reference, so its remaining expectations can still run.
template <class Record>
const Record& As(const IComponentBase* record)
{
    const auto* typed = dynamic_cast<const Record*>(record);
    // EXPECT rather than ASSERT: the ASSERT macros leave the function with a plain return, which a
    // function returning a reference can't compile.
    EXPECT_NE(typed, nullptr);
    // Static because the function returns a reference to it: a local would be gone by the time the
    // caller reads a field. Each Record type gets its own instance, and being const it can't carry
    // values from one check to the next.
    static const Record empty{};
    return typed != nullptr ? *typed : empty;
}

// One row of the table: the type number handed to the factory, the bytes it has to read and the
// expectations on the result. Both functions describe the same record, so a change to a record's
// fields has to be made in write and check together.
struct Case
{
    int type;
    // Appends only the record's own bytes. The test measures the buffer right after this call to
    // learn the record size, so a sentinel or padding added here would count as part of the
    // record.
    std::function<void(GolBytes&)> write;
    // Gets the record as its base type and casts it with As. It returns void, so ASSERT macros
    // work inside it, but a failed one leaves just this function: the test goes on to the
    // truncation loop and the next type.
    std::function<void(const IComponentBase*)> check;
};

/// Writes `count` ints starting at `first`, counting up.
void Ints(GolBytes& b, int first, int count)
{
    // Counting up gives neighbouring fields different values, so a skipped or swapped field shows
    // as a wrong number. Ints(b, -1, 3) writes -1, 0 and 1. A count of 0 writes nothing.
    for (int i = 0; i < count; ++i)
        b.Int(first + i);
}

/// Writes `count` floats starting at `first`, counting up by one.
void Floats(GolBytes& b, float first, int count)
{
    // The starts and counts used here give whole numbers and halves small enough for a float to
    // hold exactly, so the checks can compare with EXPECT_EQ. Floats(b, 0.5f, 4) writes 0.5, 1.5,
    // 2.5 and 3.5.
    for (int i = 0; i < count; ++i)
        b.Float(first + static_cast<float>(i));
}

// Builds the table anew and returns it by value. In each row the writer calls must follow the
// order in which the record reads its fields, since the bytes carry no names or tags. To cover a
// new record, add a row with its type number; the loop in the test needs no change.
std::vector<Case> Cases()
{
    using vitrel::video::SColor;
    return {
        // Zones, triggers, waypoints.
        {4, [](GolBytes& b) { b.Count(3).Int(5).Int(2).Int(-7); },
         [](const IComponentBase* r) {
             // Comparing the whole vector checks the count, the order and the sign at once. The
             // record is 16 bytes: a 4-byte count of 3, then 5, 2 and -7.
             EXPECT_EQ(As<CComponentMetaZone>(r).m_zones, (std::vector<int>{5, 2, -7}));
         }},
        {5,
         [](GolBytes& b) {
             // Two vectors stand side by side, so their six components run from 1 to 6: Z of the
             // position must be 3 and X of the size 4. Reading the vectors in the wrong order
             // would give 6 and 1.
             b.Int(9)
                 .Vec3(1, 2, 3)
                 .Vec3(4, 5, 6)
                 .Int(1)
                 .Flag(true)
                 .Str("function Obj9_OnEnter() end")
                 .Int(-1);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentTrigger>(r);
             EXPECT_EQ(x.m_value, 9);
             EXPECT_EQ(x.m_position.Z, 3.0f);
             EXPECT_EQ(x.m_size.X, 4.0f);
             EXPECT_EQ(x.m_activations, 1);
             EXPECT_TRUE(x.m_visible);
             EXPECT_EQ(x.m_script, "function Obj9_OnEnter() end");
             EXPECT_EQ(x.m_activator, -1);
         }},
        {6, [](GolBytes& b) { b.Int(3).Int(0).Str("s"); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentSpotTrigger>(r);
             EXPECT_EQ(x.m_value, 3);
             EXPECT_EQ(x.m_activations, 0);
             EXPECT_EQ(x.m_script, "s");
         }},
        {7,
         [](GolBytes& b)
         {
             b.Int(11).Flag(false).Vec3(7, 8, 9).Int(-1);
             // Five option bytes, a float and a last flag. The fifth option is written as the raw
             // byte 0x80 because Flag takes a bool: a reader that compared the byte with 1, or
             // tested only its lowest bit, would make it false.
             b.Flag(true).Flag(false).Flag(true).Flag(false).Byte(0x80).Float(2.5f).Flag(true);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentWaypoint>(r);
             EXPECT_EQ(x.m_id, 11);
             EXPECT_FALSE(x.m_enabled);
             EXPECT_EQ(x.m_position.Y, 8.0f);
             EXPECT_EQ(x.m_next, -1);
             EXPECT_TRUE(x.m_options[0]);
             EXPECT_FALSE(x.m_options[1]);
             EXPECT_TRUE(x.m_options[4]) << "any nonzero byte is true";
             EXPECT_EQ(x.m_value, 2.5f);
             EXPECT_TRUE(x.m_option);
         }},
        {8, [](GolBytes& b) { b.Flag(true).Int(42).Float(3.5f); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentPlayerObjective>(r);
             EXPECT_TRUE(x.m_current);
             EXPECT_EQ(x.m_nextObjective, 42);
             EXPECT_EQ(x.m_radius, 3.5f);
         }},
        {10,
         [](GolBytes& b)
         { b.Count(2).Str("road.vdae").Int(4).Str("bridge.vdae").Int(1).Str("hw").Float(-2).Vec3(1, 0, -1); },
         [](const IComponentBase* r)
         {
             // The size is asserted before the elements are indexed, because reading past a short
             // vector is undefined and could end the whole run rather than fail one check. The
             // other list checks mostly follow the same pattern.
             const auto& x = As<CComponentHighway>(r);
             ASSERT_EQ(x.m_segments.size(), 2u);
             EXPECT_EQ(x.m_segments[1].m_sceneFile, "bridge.vdae");
             EXPECT_EQ(x.m_segments[0].m_instances, 4);
             EXPECT_EQ(x.m_name, "hw");
             EXPECT_EQ(x.m_startValue, -2.0f);
             EXPECT_EQ(x.m_offset.Z, -1.0f);
         }},
        {39, [](GolBytes& b) { Ints(b, 1, 8); },
         [](const IComponentBase* r)
         {
             // Eight ints counting from 1, so element i must hold i + 1. Checking the first and
             // the last is enough to notice a shift of the whole block.
             EXPECT_EQ(As<CComponentTutorial>(r).m_values[0], 1);
             EXPECT_EQ(As<CComponentTutorial>(r).m_values[7], 8);
         }},
        {60, [](GolBytes& b) { b.Flag(true).Int(2); },
         [](const IComponentBase* r)
         {
             EXPECT_TRUE(As<CComponentJumpZone>(r).m_flag);
             EXPECT_EQ(As<CComponentJumpZone>(r).m_cameraSwitches, 2);
         }},
        {62, [](GolBytes& b) { b.Int(1).Int(2).Flag(true).Int(-3); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentZonesLink>(r);
             EXPECT_EQ(x.m_zone1, 1);
             EXPECT_EQ(x.m_zone2, 2);
             EXPECT_TRUE(x.m_option);
             EXPECT_EQ(x.m_value, -3);
         }},
        // Level properties, pools, spawn manager.
        {50,
         [](GolBytes& b)
         {
             // The four floats after the colour are deliberately out of numeric order: 10, 200,
             // 100, 1000. The fog end has to be the second and the fade range the third and
             // fourth, so mixing up the two ranges shows.
             b.Int(1).Color(0x10, 0x20, 0x30, 0xFF).Float(10).Float(200).Float(100).Float(1000).Str("docks");
             b.Count(1).Str("rain");
             // One entry made of a name and two ints. The check reads the second int, 4, which
             // sits last in the entry.
             b.Count(1).Str("wind").Int(3).Int(4);
             b.Count(2).Int(9001).Int(9002);
             // Nested lists: two sets, each with its own count of category and amount pairs. The
             // first set holds (1, 30) and (8, 2); the second has a count of 0 and so ends right
             // after its count. If that inner count were skipped or given a body, every field
             // after it would shift.
             b.Count(2).Count(2).Int(1).Int(30).Int(8).Int(2).Count(0);
             // One variation with two lists back to back. The first count of 2 covers the weapon
             // and weight pairs (9010, 5) and (9011, 10); the next count of 1 covers (9020, 1).
             // The lists have different lengths, so swapping them fails the size checks.
             b.Count(1).Count(2).Int(9010).Int(5).Int(9011).Int(10).Count(1).Int(9020).Int(1);
             // Two groups, each a zone list followed by a meta zone list. Group 0 is {5, 2} and
             // {7}; group 1 is {1} and an empty list. The empty list comes last, so the flag that
             // follows is read correctly only if its zero count was consumed.
             b.Count(2).Count(2).Int(5).Int(2).Count(1).Int(7).Count(1).Int(1).Count(0);
             b.Flag(true);
             // Writes 0.5 to 3.5, the last four fields of the record. The final one being 3.5
             // shows that all the variable-length lists before it were read to their exact ends.
             Floats(b, 0.5f, 4);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentLevelProperties>(r);
             EXPECT_EQ(x.m_value, 1);
             EXPECT_EQ(x.m_fogColor, SColor(0x10, 0x20, 0x30, 0xFF));
             EXPECT_EQ(x.m_fogEnd, 200.0f);
             EXPECT_EQ(x.m_fadeNear, 100.0f);
             EXPECT_EQ(x.m_fadeFar, 1000.0f);
             EXPECT_EQ(x.m_name, "docks");
             ASSERT_EQ(x.m_sounds.size(), 1u);
             EXPECT_EQ(x.m_sounds[0].m_name, "rain");
             ASSERT_EQ(x.m_ambients.size(), 1u);
             EXPECT_EQ(x.m_ambients[0].m_value2, 4);
             EXPECT_EQ(x.m_startingWeapons, (std::vector<int>{9001, 9002}));
             ASSERT_EQ(x.m_ammunition.size(), 2u);
             ASSERT_EQ(x.m_ammunition[0].m_categories.size(), 2u);
             EXPECT_EQ(x.m_ammunition[0].m_categories[1].m_category, 8);
             EXPECT_EQ(x.m_ammunition[0].m_categories[1].m_amount, 2);
             EXPECT_TRUE(x.m_ammunition[1].m_categories.empty()) << "a count of 0 consumes four bytes";
             ASSERT_EQ(x.m_weaponVariations.size(), 1u);
             ASSERT_EQ(x.m_weaponVariations[0].m_primary.size(), 2u);
             EXPECT_EQ(x.m_weaponVariations[0].m_primary[1].m_weapon, 9011);
             EXPECT_EQ(x.m_weaponVariations[0].m_primary[1].m_weight, 10);
             ASSERT_EQ(x.m_weaponVariations[0].m_secondary.size(), 1u);
             EXPECT_EQ(x.m_weaponVariations[0].m_secondary[0].m_weapon, 9020);
             ASSERT_EQ(x.m_zoneGroups.size(), 2u);
             ASSERT_EQ(x.m_zoneGroups[0].m_zones.size(), 2u);
             EXPECT_EQ(x.m_zoneGroups[0].m_zones[0].m_zone, 5);
             EXPECT_EQ(x.m_zoneGroups[0].m_metaZones[0].m_zone, 7);
             EXPECT_EQ(x.m_zoneGroups[1].m_zones[0].m_zone, 1);
             EXPECT_TRUE(x.m_zoneGroups[1].m_metaZones.empty());
             EXPECT_TRUE(x.m_debugCollision);
             EXPECT_EQ(x.m_values[3], 3.5f);
         }},
        {56, [](GolBytes& b) { b.Count(2).Int(500).Int(4).Int(8).Int(500).Int(2).Int(3); },
         [](const IComponentBase* r)
         {
             // Both entries carry the template id 500, and both have to survive: the list keeps
             // duplicates as separate entries in file order. The second is (500, 2, 3), so its
             // initial count is 2 and not the 4 of the first.
             const auto& x = As<CComponentLevelPool>(r);
             ASSERT_EQ(x.m_pools.size(), 2u);
             EXPECT_EQ(x.m_pools[1].m_templateId, 500);
             EXPECT_EQ(x.m_pools[1].m_initialCount, 2);
             EXPECT_EQ(x.m_pools[1].m_limit, 3);
         }},
        {58,
         [](GolBytes& b)
         { b.Count(1).Int(6).Count(1).Count(2).Int(1).Int(2).Int(3).Int(4).Int(5).Int(6).Int(7).Int(8); },
         [](const IComponentBase* r)
         {
             // The bytes nest three deep. After the list {6} comes one wave with two enemies of
             // three ints each, (1, 2, 3) and (4, 5, 6), then the wave's own 7 and 8. The enemies
             // come before the wave's values, so a wrong enemy length would end up in m_value1.
             const auto& x = As<CComponentSpawnManager>(r);
             EXPECT_EQ(x.m_values, (std::vector<int>{6}));
             ASSERT_EQ(x.m_waves.size(), 1u);
             ASSERT_EQ(x.m_waves[0].m_enemies.size(), 2u);
             EXPECT_EQ(x.m_waves[0].m_enemies[1].m_values[2], 6);
             EXPECT_EQ(x.m_waves[0].m_value1, 7);
             EXPECT_EQ(x.m_waves[0].m_value2, 8);
         }},
        // Actors and AI.
        {9, [](GolBytes& b) { b.Flag(false).Flag(true); },
         [](const IComponentBase* r)
         {
             // The two flags are written with opposite values, so reading them in the wrong order
             // fails both lines.
             EXPECT_FALSE(As<CComponentMeleeCombat>(r).m_flag);
             EXPECT_TRUE(As<CComponentMeleeCombat>(r).m_bossSound);
         }},
        {13, [](GolBytes& b) { b.Count(2).Str("walk.anim").Str(""); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentNPCAnimated>(r);
             // The second name is empty but still counts as an element: the list must have two
             // entries, not one.
             ASSERT_EQ(x.m_files.size(), 2u);
             EXPECT_EQ(x.m_files[0].m_file, "walk.anim");
             EXPECT_EQ(x.m_files[1].m_file, "");
         }},
        {14,
         [](GolBytes& b)
         { b.Flag(false).Flag(true).Flag(false).Str("col").Count(1).Str("link").Int(5).Int(6); },
         [](const IComponentBase* r)
         {
             // The flags alternate false, true, false, so a shift by one changes the results. The
             // triangle count comes after the variable-length link list, so its value of 6 also
             // proves that the link's name and its int, 5, were read in full.
             const auto& x = As<CComponentCollision>(r);
             EXPECT_FALSE(x.m_static);
             EXPECT_TRUE(x.m_enabled);
             EXPECT_EQ(x.m_name, "col");
             ASSERT_EQ(x.m_links.size(), 1u);
             EXPECT_EQ(x.m_links[0].m_name, "link");
             EXPECT_EQ(x.m_links[0].m_value, 5);
             EXPECT_EQ(x.m_triangleCount, 6);
         }},
        {16, [](GolBytes& b) { b.Float(0.5f).Float(1.8f).Float(1.1f); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentActorsCollision>(r).m_radius, 0.5f);
             EXPECT_EQ(As<CComponentActorsCollision>(r).m_crouchHeight, 1.1f);
         }},
        {17,
         [](GolBytes& b)
         {
             b.Float(150).Flag(true).Int(2);
             // Three lists of name and float pairs, each with its own count: "die" alone, "hit"
             // alone, then "a" and "b". The floats run from 1 to 4 across the lists, so an entry
             // that ends up in the wrong list is recognisable by its value.
             b.Count(1)
                 .Str("die")
                 .Float(1)
                 .Count(1)
                 .Str("hit")
                 .Float(2)
                 .Count(2)
                 .Str("a")
                 .Float(3)
                 .Str("b")
                 .Float(4);
             // Four strings in a row, each different, because two pairs of the same kind follow
             // each other and a swap between them would otherwise go unseen.
             b.Str("hurt.vdae").Str("hurtMat").Str("burn.vdae").Str("burnMat");
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentHealth>(r);
             EXPECT_EQ(x.m_health, 150.0f);
             EXPECT_TRUE(x.m_immortal);
             EXPECT_EQ(x.m_value, 2);
             ASSERT_EQ(x.m_animations1.size(), 1u);
             EXPECT_EQ(x.m_animations1[0].m_name, "die");
             EXPECT_EQ(x.m_animations2[0].m_value, 2.0f);
             ASSERT_EQ(x.m_animations3.size(), 2u);
             EXPECT_EQ(x.m_animations3[1].m_name, "b");
             EXPECT_EQ(x.m_hurtCollada, "hurt.vdae");
             EXPECT_EQ(x.m_hurtMaterial, "hurtMat");
             EXPECT_EQ(x.m_secondCollada, "burn.vdae");
             EXPECT_EQ(x.m_secondMaterial, "burnMat");
         }},
        {19,
         [](GolBytes& b)
         {
             b.Str("motion");
             // Writes seven pairs, "anim1" with 1 up to "anim7" with 7. The record has separate
             // numbered members and not an array, so the checks sample the first, fifth and last
             // pair by name.
             for (int i = 1; i <= 7; ++i)
                 b.Str("anim" + std::to_string(i)).Float(static_cast<float>(i));
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentMotion>(r);
             EXPECT_EQ(x.m_name, "motion");
             EXPECT_EQ(x.m_pair1Name, "anim1");
             EXPECT_EQ(x.m_pair5Name, "anim5");
             EXPECT_EQ(x.m_pair7Name, "anim7");
             EXPECT_EQ(x.m_pair7Value, 7.0f);
         }},
        {21, [](GolBytes& b) { Floats(b, 1, 9); },
         [](const IComponentBase* r)
         {
             // The floats run from 1 to 9, so each expected value is the field's position in the
             // record: the attack range is the sixth float and the eye height the eighth. The
             // ninth is still read and has to be counted in the size.
             const auto& x = As<CComponentAwareness>(r);
             EXPECT_EQ(x.m_calmViewDistance, 1.0f);
             EXPECT_EQ(x.m_calmFieldOfView, 2.0f);
             EXPECT_EQ(x.m_attackRange, 6.0f);
             EXPECT_EQ(x.m_eyeHeightPercent, 8.0f);
             EXPECT_EQ(x.m_unused, 9.0f);
         }},
        {24, [](GolBytes& b) { b.Count(1).Str("jump_up").Float(1.5f).Float(-1); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentJump>(r);
             ASSERT_EQ(x.m_jumps.size(), 1u);
             EXPECT_EQ(x.m_jumps[0].m_animation, "jump_up");
             EXPECT_EQ(x.m_jumps[0].m_trajectory, 1.5f);
             EXPECT_EQ(x.m_jumps[0].m_speed, -1.0f);
         }},
        {38, [](GolBytes& b) { b.Float(1).Int(2).Int(3); },
         [](const IComponentBase* r) { EXPECT_EQ(As<CComponentFireTrailAI>(r).m_value2, 3); }},
        {57, [](GolBytes& b) { b.Int(1).Str("x").Str("y"); },
         [](const IComponentBase* r) { EXPECT_EQ(As<CComponentDoorAI>(r).m_name2, "y"); }},
        {45,
         [](GolBytes& b)
         {
             // Strings sit between the numbers here, so the offsets of later fields depend on the
             // string lengths. The ints 5, 6 and 7 and the names n1 and n2 are all different to
             // keep like fields apart.
             b.Str("soldier.graphml")
                 .Flag(true)
                 .Flag(false)
                 .Int(2)
                 .Float(30)
                 .Int(5)
                 .Str("n1")
                 .Int(6)
                 .Int(7)
                 .Str("n2");
             b.Flag(true).Float(4).Float(6).Flag(true).Int(1).Int(1);
             // Two relations of two ints each, (0, 2) and (1, 2). Only the first int differs
             // between them, and that is the one the check reads from the second relation.
             b.Count(2).Int(0).Int(2).Int(1).Int(2);
             // The ints 3, 0, 8, 9075 and 9 alternate between weapon fields and plain values. The
             // 0 is a real value that takes its four bytes; the 8 after it would move into the
             // wrong field if it were dropped.
             b.Str("n3").Str("n4").Int(3).Int(0).Int(8).Int(9075).Int(9).Flag(true);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentSoldierAI>(r);
             EXPECT_EQ(x.m_automaton, "soldier.graphml");
             EXPECT_TRUE(x.m_automatonOn);
             EXPECT_FALSE(x.m_canFall);
             EXPECT_EQ(x.m_mood, 2);
             EXPECT_EQ(x.m_coverRadius, 30.0f);
             EXPECT_EQ(x.m_value1, 5);
             EXPECT_EQ(x.m_name2, "n2");
             EXPECT_TRUE(x.m_waypointRun);
             EXPECT_EQ(x.m_aimSpread2, 6.0f);
             EXPECT_TRUE(x.m_forceCover);
             EXPECT_EQ(x.m_team, 1);
             ASSERT_EQ(x.m_relations.size(), 2u);
             EXPECT_EQ(x.m_relations[1].m_value1, 1);
             EXPECT_EQ(x.m_name4, "n4");
             EXPECT_EQ(x.m_weaponVariation, 3);
             EXPECT_EQ(x.m_primaryWeapon, 0);
             EXPECT_EQ(x.m_value4, 8);
             EXPECT_EQ(x.m_secondaryWeapon, 9075);
             EXPECT_EQ(x.m_value5, 9);
             EXPECT_TRUE(x.m_option);
         }},
        {46, [](GolBytes& b) { b.Int(18).Flag(true); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentEnemySounds>(r).m_soundGroup, 18);
             EXPECT_TRUE(As<CComponentEnemySounds>(r).m_flag);
         }},
        // Players.
        {32, [](GolBytes& b) { b.Str("player").Count(1).Str("run.anim"); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentPlayerAnimation>(r).m_name, "player");
             ASSERT_EQ(As<CComponentPlayerAnimation>(r).m_files.size(), 1u);
             EXPECT_EQ(As<CComponentPlayerAnimation>(r).m_files[0].m_file, "run.anim");
         }},
        {33,
         [](GolBytes& b)
         {
             b.Str("me");
             // Each run uses its own number range: 1 to 3, then 40 to 70, then 100 to 109, then -1
             // to 1. A field that takes a value from a neighbouring run is recognised by its size
             // alone.
             Floats(b, 1, 3);
             b.Float(40).Float(50).Float(60).Float(70);
             Floats(b, 100, 10);
             Ints(b, -1, 3);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentPlayerComponent>(r);
             EXPECT_EQ(x.m_values1[2], 3.0f);
             EXPECT_EQ(x.m_jumpHeight, 40.0f);
             EXPECT_EQ(x.m_multiplayerJumpHeight, 50.0f);
             EXPECT_EQ(x.m_value, 60.0f);
             EXPECT_EQ(x.m_explosionPush, 70.0f);
             EXPECT_EQ(x.m_values2[9], 109.0f);
             EXPECT_EQ(x.m_values3[2], 1);
         }},
        {34,
         [](GolBytes& b)
         {
             Floats(b, 1, 19);
             Ints(b, 20, 3);
         },
         [](const IComponentBase* r)
         {
             // The last element of each run is enough: float 18 must be 1 + 18 = 19 and int 2 must
             // be 20 + 2 = 22. A run one element too long or too short moves the second one.
             EXPECT_EQ(As<CComponentRemotePlayerComponent>(r).m_floats[18], 19.0f);
             EXPECT_EQ(As<CComponentRemotePlayerComponent>(r).m_ints[2], 22);
         }},
        {35,
         [](GolBytes& b)
         {
             // The ints 1 to 11 fill single fields and small arrays in turn. The look factor is
             // the first and the horizontal factor the second; the second drag factor is the
             // fourth, and the last array ends at 11.
             Ints(b, 1, 11);
             b.Flag(true);
             // Two thresholds, 10 and 20, are followed by three factors, 1, 2 and 3. The next line
             // writes the vertical run as 30 to 34, where the third factor is the last float, 34.
             b.Float(10).Float(20).Float(1).Float(2).Float(3);
             Floats(b, 30, 5);
             b.Flag(false).Flag(true);
             Floats(b, 40, 5);
             b.Flag(true);
             Floats(b, 50, 8);
             b.Flag(false);
             Floats(b, 60, 5);
             // These three floats close the record after the five written as 60 to 64. Together
             // they make the run of 8 floats that the size test counts at the end of this type.
             b.Float(70).Float(71).Float(72);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentPlayerControl>(r);
             EXPECT_EQ(x.m_lookFactor, 1);
             EXPECT_EQ(x.m_horizontalFactor, 2);
             EXPECT_EQ(x.m_dragFactors[1], 4);
             EXPECT_EQ(x.m_values2[1], 11);
             EXPECT_TRUE(x.m_bandedLook);
             EXPECT_EQ(x.m_horizontalThresholds[1], 20.0f);
             EXPECT_EQ(x.m_horizontalFactors[2], 3.0f);
             EXPECT_EQ(x.m_verticalFactors[2], 34.0f);
             EXPECT_FALSE(x.m_bandedAim);
             EXPECT_TRUE(x.m_secondScheme);
             EXPECT_EQ(x.m_secondFactors[2], 44.0f);
             EXPECT_TRUE(x.m_option1);
             EXPECT_EQ(x.m_values3[7], 57.0f);
             EXPECT_FALSE(x.m_option2);
             EXPECT_EQ(x.m_values4[4], 64.0f);
             EXPECT_EQ(x.m_verticalFactor, 70.0f);
             EXPECT_EQ(x.m_horizontalFactor2, 71.0f);
             EXPECT_EQ(x.m_value, 72.0f);
         }},
        // Weapons, projectiles, pickups.
        {30,
         [](GolBytes& b)
         {
             // Values come in pairs of like fields, such as the damage 10 and 20 or the two reload
             // times 1500 and 700. Each pair has unequal numbers, so taking one for the other
             // fails.
             b.Int(6)
                 .Int(3)
                 .Flag(true)
                 .Float(10)
                 .Float(20)
                 .Int(100)
                 .Int(50)
                 .Int(1500)
                 .Int(700)
                 .Float(0.9f)
                 .Float(0.8f);
             Floats(b, 1, 5);
             b.Int(8).Int(31).Int(501).Int(100).Float(2.5f).Int(12).Int(300).Int(502).Int(503).Str("rpg");
             b.Int(601).Int(602).Int(603).Str("n2").Str("n3");
             // Each fire sound is an outdoor name followed by an indoor one, repeated per entry;
             // it isn't a list of outdoor names followed by a list of indoor names. With the
             // latter layout the second entry would be "in1" and "in2".
             b.Count(2).Str("out1").Str("in1").Str("out2").Str("in2");
             // The empty first string is a field of its own. The two tail names behind it show
             // that it was consumed: if it were skipped, they would be read from the wrong place.
             b.Str("").Str("tail_out").Str("tail_in");
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentWeapon>(r);
             EXPECT_EQ(x.m_weaponType, 6);
             EXPECT_EQ(x.m_animationGroup, 3);
             EXPECT_TRUE(x.m_dual);
             EXPECT_EQ(x.m_damageMax, 20.0f);
             EXPECT_EQ(x.m_alternateFireRate, 50);
             EXPECT_EQ(x.m_bulletTimeReloadTime, 700);
             // 0.8 has no exact binary form, but the same float literal is written and compared,
             // so the bits match and no tolerance is needed.
             EXPECT_EQ(x.m_bulletTimeRunSpeedFactor, 0.8f);
             EXPECT_EQ(x.m_values[4], 5.0f);
             EXPECT_EQ(x.m_pellets, 8);
             EXPECT_EQ(x.m_upgradeItem, 31);
             EXPECT_EQ(x.m_bulletObject, 501);
             EXPECT_EQ(x.m_accuracy, 100);
             EXPECT_EQ(x.m_spread, 2.5f);
             EXPECT_EQ(x.m_clipSize, 12);
             EXPECT_EQ(x.m_range, 300);
             EXPECT_EQ(x.m_ammunitionObject, 503);
             EXPECT_EQ(x.m_name, "rpg");
             EXPECT_EQ(x.m_shellEffect, 603);
             EXPECT_EQ(x.m_name3, "n3");
             ASSERT_EQ(x.m_fireSounds.size(), 2u);
             EXPECT_EQ(x.m_fireSounds[1].m_outdoor, "out2");
             EXPECT_EQ(x.m_fireSounds[1].m_indoor, "in2");
             EXPECT_EQ(x.m_shotgun, "");
             EXPECT_EQ(x.m_outdoorTailSound, "tail_out");
             EXPECT_EQ(x.m_indoorTailSound, "tail_in");
         }},
        {28,
         [](GolBytes& b)
         {
             b.Flag(true)
                 .Float(1.5f)
                 .Int(2000)
                 .Int(4)
                 .Int(5)
                 .Int(6)
                 .Str("a1")
                 .Str("a2")
                 .Float(7)
                 .Float(8)
                 .Str("fx");
             // The death sound list is followed by a flag, two strings and a float. The flag says
             // there is a trail, yet this row doesn't show the trail fields being left out when it
             // is false.
             b.Count(1).Str("whoosh").Flag(true).Str("name").Str("trail_node").Float(9);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentProjectile>(r);
             EXPECT_TRUE(x.m_stationary);
             EXPECT_EQ(x.m_damage, 1.5f);
             EXPECT_EQ(x.m_speed, 2000);
             EXPECT_EQ(x.m_growthRate, 6);
             EXPECT_EQ(x.m_flightClip, "a2");
             EXPECT_EQ(x.m_homingRate, 8.0f);
             EXPECT_EQ(x.m_deathEffect, "fx");
             ASSERT_EQ(x.m_deathSounds.size(), 1u);
             EXPECT_EQ(x.m_deathSounds[0].m_name, "whoosh");
             EXPECT_TRUE(x.m_hasTrail);
             EXPECT_EQ(x.m_trailNode, "trail_node");
             EXPECT_EQ(x.m_value2, 9.0f);
         }},
        {18,
         [](GolBytes& b)
         {
             // Five flags alternating from true, so a reader that skips one sees the opposite
             // value in the next field.
             b.Flag(true).Flag(false).Flag(true).Flag(false).Flag(true);
             b.Count(2);
             // Each body is two floats, an offset, a rotation, two more floats, a bone name and an
             // int. The first body's radius is 0.3 and its last float 8. The second body starts
             // after a string of different length, so checking its offset and its final int also
             // tests where the first one ended.
             b.Float(0).Float(0.3f).Vec3(1, 2, 3).Vec3(0, 90, 0).Float(7).Float(8).Str("head").Int(0);
             b.Float(1).Float(0.5f).Vec3(4, 5, 6).Vec3(0, 0, 0).Float(0).Float(0).Str("").Int(1);
             b.Str("blood").Str("spine").Str("sparks");
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentTargetable>(r);
             EXPECT_TRUE(x.m_startEnabled);
             EXPECT_FALSE(x.m_targetableForPlayer);
             EXPECT_TRUE(x.m_friendly);
             EXPECT_TRUE(x.m_useCollisionMesh);
             ASSERT_EQ(x.m_bodies.size(), 2u);
             EXPECT_EQ(x.m_bodies[0].m_radius, 0.3f);
             EXPECT_EQ(x.m_bodies[0].m_rotation.Y, 90.0f);
             EXPECT_EQ(x.m_bodies[0].m_spDamageFactor, 8.0f);
             EXPECT_EQ(x.m_bodies[0].m_boneName, "head");
             EXPECT_EQ(x.m_bodies[1].m_offset.Z, 6.0f);
             EXPECT_EQ(x.m_bodies[1].m_bodySet, 1);
             EXPECT_EQ(x.m_deathBloodEffect, "blood");
             EXPECT_EQ(x.m_deathBloodNode, "spine");
             EXPECT_EQ(x.m_hitBloodEffect, "sparks");
         }},
        {54,
         [](GolBytes& b)
         {
             // The 0 in the middle is a valid amount and must be stored as such, with the 7 after
             // it going to the next field.
             b.Int(1)
                 .Int(3)
                 .Int(2)
                 .Int(9005)
                 .Int(11)
                 .Str("a")
                 .Str("b")
                 .Int(0)
                 .Int(7)
                 .Float(1.5f)
                 .Str("c")
                 .Str("d")
                 .Str("e");
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentPickableItem>(r);
             EXPECT_EQ(x.m_pickableType, 1);
             EXPECT_EQ(x.m_weaponType, 3);
             EXPECT_EQ(x.m_ammunitionKind, 2);
             EXPECT_EQ(x.m_weapon, 9005);
             EXPECT_EQ(x.m_icon, 11);
             EXPECT_EQ(x.m_name2, "b");
             EXPECT_EQ(x.m_amount, 0);
             EXPECT_EQ(x.m_value, 7);
             EXPECT_EQ(x.m_radius, 1.5f);
             EXPECT_EQ(x.m_name5, "e");
         }},
        {55, [](GolBytes& b) { b.Flag(true).Count(3).Int(30).Int(1).Int(60).Int(2).Int(100).Int(3); },
         [](const IComponentBase* r)
         {
             // Pairs of threshold and object, with rising thresholds of 30, 60 and 100. The list
             // must keep the order of the file, so the third entry is (100, 3).
             const auto& x = As<CComponentItemsDroppable>(r);
             EXPECT_TRUE(x.m_useList);
             ASSERT_EQ(x.m_items.size(), 3u);
             EXPECT_EQ(x.m_items[2].m_threshold, 100);
             EXPECT_EQ(x.m_items[2].m_object, 3);
         }},
        {25,
         [](GolBytes& b) {
             b.Int(1).Float(2).Int(3).Int(4).Int(5).Flag(true).Int(6).Str("g1").Str("g2").Count(1).Str(
                 "boom");
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentGrenade>(r);
             EXPECT_EQ(x.m_value2, 2.0f);
             EXPECT_EQ(x.m_values[2], 5);
             EXPECT_TRUE(x.m_option);
             EXPECT_EQ(x.m_value3, 6);
             EXPECT_EQ(x.m_name2, "g2");
             ASSERT_EQ(x.m_sounds.size(), 1u);
             EXPECT_EQ(x.m_sounds[0].m_name, "boom");
         }},
        {37, [](GolBytes& b) { b.Float(1).Int(2).Float(3).Float(4).Float(5).Int(6).Int(7); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentThrowMotion>(r).m_value2, 2);
             EXPECT_EQ(As<CComponentThrowMotion>(r).m_value5, 5.0f);
             EXPECT_EQ(As<CComponentThrowMotion>(r).m_value7, 7);
         }},
        {61, [](GolBytes& b) { b.Str("a").Str("b").Str("c").Float(1).Float(2).Float(3).Float(4); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentRollingBarrel>(r).m_names[2], "c");
             EXPECT_EQ(As<CComponentRollingBarrel>(r).m_values[3], 4.0f);
         }},
        // Doors, interaction, sound.
        {43,
         [](GolBytes& b)
         {
             // Four animation names in a row: the first open and close, then the second open and
             // close. All four differ, so an order of both opens before both closes would fail.
             b.Int(5).Str("open").Str("close").Str("open2").Str("close2");
             b.Flag(true).Flag(false).Flag(true).Flag(true).Str("creak").Str("slam").Int(-1).Int(77);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentDoor>(r);
             EXPECT_EQ(x.m_value, 5);
             EXPECT_EQ(x.m_closeAnimation, "close");
             EXPECT_EQ(x.m_secondCloseAnimation, "close2");
             EXPECT_TRUE(x.m_opened);
             EXPECT_FALSE(x.m_locked);
             EXPECT_TRUE(x.m_enabled);
             EXPECT_TRUE(x.m_autoClose);
             EXPECT_EQ(x.m_openSound, "creak");
             EXPECT_EQ(x.m_closeSound, "slam");
             EXPECT_EQ(x.m_collisionObject1, -1);
             EXPECT_EQ(x.m_collisionObject2, 77);
         }},
        {42,
         [](GolBytes& b)
         { b.Flag(true).Float(1).Float(2).Float(3).Float(0).Str("script").Int(3).Str("lever.vdae"); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentInteractive>(r);
             EXPECT_TRUE(x.m_active);
             EXPECT_EQ(x.m_values[1], 2.0f);
             EXPECT_EQ(x.m_distance, 3.0f);
             EXPECT_EQ(x.m_angle, 0.0f);
             EXPECT_EQ(x.m_script, "script");
             EXPECT_EQ(x.m_interactionType, 3);
             EXPECT_EQ(x.m_mesh, "lever.vdae");
         }},
        {49,
         [](GolBytes& b)
         { b.Count(1).Str("theme").Str("calm").Count(2).Str("theme").Str("fight").Str("amb").Str("off"); },
         [](const IComponentBase* r)
         {
             // Two lists of music and state pairs. "theme" appears in both with different states,
             // "calm" in front and "fight" behind, so the front check reads the state, which tells
             // the lists apart. The lengths 1 and 2 differ for the same reason.
             const auto& x = As<CComponentSoundPortal>(r);
             ASSERT_EQ(x.m_front.size(), 1u);
             EXPECT_EQ(x.m_front[0].m_state, "calm");
             ASSERT_EQ(x.m_back.size(), 2u);
             EXPECT_EQ(x.m_back[1].m_music, "amb");
             EXPECT_EQ(x.m_back[1].m_state, "off");
         }},
        {52,
         [](GolBytes& b) { b.Int(4).Count(2).Int(2).Count(2).Str("step1").Str("step2").Int(17).Count(0); },
         [](const IComponentBase* r)
         {
             // Each surface carries its own sound count, so the second surface starts only after
             // both names of the first. Surface 17 has a count of 0 and must still appear as an
             // entry with no sounds.
             const auto& x = As<CComponentFootStepSoundsComponent>(r);
             EXPECT_EQ(x.m_value, 4);
             ASSERT_EQ(x.m_surfaces.size(), 2u);
             EXPECT_EQ(x.m_surfaces[0].m_surface, 2);
             ASSERT_EQ(x.m_surfaces[0].m_sounds.size(), 2u);
             EXPECT_EQ(x.m_surfaces[0].m_sounds[1].m_name, "step2");
             EXPECT_EQ(x.m_surfaces[1].m_surface, 17);
             EXPECT_TRUE(x.m_surfaces[1].m_sounds.empty());
         }},
    };
}

// Takes each table row through the factory twice over. First the complete record, with the
// sentinel behind it, must load, stop at its last byte and hold the expected values. Then the same
// bytes are cut at every length below the full size, and each cut must give no record and an error
// on the stream.
TEST(RecordTemplateTest, EveryRecordConsumesExactlyItsBytesAndFillsItsFields)
{
    // The table is a temporary, but a range-based for keeps it alive until the loop ends, so the
    // reference to each row stays valid.
    for (const Case& c : Cases())
    {
        // Names the type in every failure below, which is needed because all rows share these
        // lines. The trace also covers failures inside the check functions.
        SCOPED_TRACE("type " + std::to_string(c.type));
        GolBytes bytes;
        c.write(bytes);
        // Has to be taken before the sentinel is appended: Size() grows with that byte, and the
        // expected end position must not include it.
        const int recordSize = static_cast<int>(bytes.Size());
        bytes.Byte(kSentinel);
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        // The factory returns a plain pointer that the caller must delete. Holding it in a
        // unique_ptr frees it even when an assertion leaves the test early.
        std::unique_ptr<IComponentBase> record(GenerateComponentTemplate(c.type, &stream));
        // Fatal, because the later lines make no sense without a record. In contrast to an ASSERT
        // inside a check function, this one ends the whole test, and the remaining types aren't
        // tried.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(stream.GetPos(), recordSize);
        EXPECT_FALSE(stream.HasError());
        c.check(record.get());

        // A record cut short anywhere is refused without reading past the cut.
        for (int cut = 0; cut < recordSize; ++cut)
        {
            // Same bytes, shorter length. For type 4, a 16-byte record, a cut at 12 leaves the
            // count of 3 and two whole ints: each element present is valid, and the record must
            // still be refused. A cut of 0 is an empty stream. The full length is left out, since
            // that one has to load.
            CMemoryStream truncated(bytes.Data().data(), static_cast<unsigned>(cut), false);
            std::unique_ptr<IComponentBase> partial(GenerateComponentTemplate(c.type, &truncated));
            EXPECT_EQ(partial, nullptr) << "cut at " << cut;
            EXPECT_TRUE(truncated.HasError()) << "cut at " << cut;
            // Bounds the position but doesn't fix it: a failed read may leave it anywhere up to
            // the cut, and only going beyond is wrong.
            EXPECT_LE(truncated.GetPos(), cut);
        }
    }
}

// Checks the number of bytes a record takes against literal sizes, without looking at field
// values. The table above derives its sizes from what it writes; here the size is also stated as a
// number, so changing the writer and the reader in step still fails.
TEST(RecordTemplateTest, RecordSizesThatOtherCodeRelyOn)
{
    // Like Case, but with a fixed size in place of the field checks.
    struct SizeCase
    {
        int type;
        std::function<void(GolBytes&)> write;
        // Size in bytes without the sentinel, compared both with what write produced and with
        // where the reader stopped.
        int expected;
    };
    const std::vector<SizeCase> cases = {
        // 11 ints, a flag, 10 floats, 2 flags, 5 floats, a flag, 8 floats, a flag, 8 floats.
        {35,
         [](GolBytes& b)
         {
             // 11 + 10 + 5 + 8 + 8 is 42 four-byte values, or 168 bytes, and the five flags add
             // one byte each: 173. The values are zero or counting up, as only their width matters
             // here.
             Ints(b, 0, 11);
             b.Flag(0);
             Floats(b, 0, 10);
             b.Flag(0).Flag(0);
             Floats(b, 0, 5);
             b.Flag(0);
             Floats(b, 0, 8);
             b.Flag(0);
             Floats(b, 0, 8);
         },
         173},
        // Three empty animation lists: 4 + 1 + 4 + 3 x 4 bytes before the four strings.
        {17,
         [](GolBytes& b)
         { b.Float(1).Flag(0).Int(0).Count(0).Count(0).Count(0).Str("").Str("").Str("").Str(""); },
         4 + 1 + 4 + 12 + 8},
        {49, [](GolBytes& b) { b.Count(0).Count(0); }, 8},
        {4, [](GolBytes& b) { b.Count(0); }, 4},
        // A negative count reads no element; the next field follows the count directly.
        {56, [](GolBytes& b) { b.Count(-3); }, 4},
        {55, [](GolBytes& b) { b.Flag(1).Count(-1); }, 5},
    };
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE("type " + std::to_string(c.type));
        GolBytes bytes;
        c.write(bytes);
        // Checks the row itself before the reader: if write and the expected number disagree, the
        // position check below would prove nothing. It must come before the sentinel is added.
        ASSERT_EQ(static_cast<int>(bytes.Size()), c.expected);
        bytes.Byte(kSentinel);
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        std::unique_ptr<IComponentBase> record(GenerateComponentTemplate(c.type, &stream));
        ASSERT_NE(record, nullptr);
        // The end position must be the stated size although one more byte is available. For type
        // 55 that is 1 byte of flag and 4 of count: a count of -1 must not be taken as a huge
        // unsigned number or step back in the stream.
        EXPECT_EQ(stream.GetPos(), c.expected);
    }
}

// Type 50 with a list count of 2147483647 and one string behind it. The count has to be checked
// against the bytes that are left before space is made for it: even at one byte per element the
// list would need about 2 GB. What the test can see is that no record comes back and the stream
// reports an error.
TEST(RecordTemplateTest, HugeListCountFailsBeforeAllocating)
{
    GolBytes bytes;
    // The fields before the first list, in the order the record reads them, so that the next four
    // bytes are taken as the sound count.
    bytes.Int(1).Color(0, 0, 0, 0).Float(0).Float(0).Float(0).Float(0).Str("");
    // One real element follows, so the stream isn't simply at its end when the count is read.
    bytes.Count(0x7FFFFFFF).Str("only one");
    CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
    std::unique_ptr<IComponentBase> record(GenerateComponentTemplate(50, &stream));
    EXPECT_EQ(record, nullptr);
    EXPECT_TRUE(stream.HasError());
}

// Builds the record directly, without a stream, because only the lookup is tested: null for an
// empty list, otherwise the set at the front.
TEST(RecordTemplateTest, StartingAmmunitionIsTheFirstSetOrNone)
{
    CComponentLevelProperties properties;
    EXPECT_EQ(properties.GetStartingAmmunition(), nullptr) << "an empty ammunition list gives no set";

    // Two sets, of which just the first gets a category. The amount of 30 can therefore come only
    // from index 0; the second set has nothing to read.
    properties.m_ammunition.resize(2);
    properties.m_ammunition[0].m_categories.resize(1);
    properties.m_ammunition[0].m_categories[0].m_amount = 30;
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(properties.GetStartingAmmunition(), nullptr);
    EXPECT_EQ(properties.GetStartingAmmunition()->m_categories[0].m_amount, 30);
}

} // namespace
