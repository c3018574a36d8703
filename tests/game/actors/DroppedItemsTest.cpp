/*
 * Lets a dying object drop its pick-ups into a level with small pools and reads the result back
 * from the pools' used lists. The fixture writes the pick-up templates to a library in memory,
 * loads it into the object manager and fills the level's pools from it. What drops comes either
 * from the component's own list of thresholds or from the level's drop table. Both draw from the
 * global `g_nRandomSeed`, so tests that depend on a draw set the seed first, and the list test
 * replays the generator to predict the yaws. Tests that run several cases reset the level before
 * each, which empties the used lists again.
 */
#include "engine/io/CMemoryStream.h"
#include "game/actors/CItemsDroppableComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/DroppableItemsManager.h"
#include "game/objects/CComponentItemsDroppable.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GameRandom.h"
#include "game/objects/ISoldierAI.h"
#include "tools/gol/GolWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>
#include "tests/support/services/CNullSoldierAI.h"

using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;

namespace
{

constexpr int kFirst = 701;
constexpr int kSecond = 702;
constexpr int kThird = 703;
constexpr int kWeaponPickup = 704;
constexpr int kAmmoPickup = 705;
/// An id of the first single-player level's drop table.
constexpr int kTableItem = 9138;
const int kTemplates[] = {kFirst, kSecond, kThird, kWeaponPickup, kAmmoPickup, kTableItem};

/// The game's linear congruential generator, worked by hand: seed × 1664525 + 1013904223, the top
/// 16 bits drawn.
struct Draws
{
    // Holds the same state as the game's seed, so a Draws started from the same value stays in
    // step with it draw by draw.
    std::uint32_t seed;
    int Next()
    {
        // The unsigned 32-bit overflow is the generator's modulus, so the type must not change.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 16);
    }
    /// getRand(a, b): the second of two draws.
    int Between(int a, int b)
    {
        // The first draw is thrown away but still advances the seed. From seed 0 the draws are
        // 15470 and 18256, and 18256 % 94 = 20 is the result for the range 0 to 93.
        Next();
        return a + Next() % (b - a + 1);
    }
};

/// The first seed whose getRand(0, last) gives `wanted`.
std::uint32_t SeedDrawing(int wanted, int last)
{
    // Returns the seed as it was before the two draws. `wanted` has to lie within 0 to `last`, as
    // only a match ends the loop.
    for (std::uint32_t seed = 0;; ++seed)
        if (Draws{seed}.Between(0, last) == wanted)
            return seed;
}

/// A soldier AI that holds a weapon with known pick-ups.
class ArmedSoldier : public IComponent, public CNullSoldierAI
{
public:
    using IComponent::IComponent;
    int GetType() const override { return 45; }
    void Update(int) override {}
    int GetTeam() const override { return 1; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool) override {}
    bool IsAffected() const override { return false; }
    bool GetWeaponPickupIds(int& weapon, int& ammunition) const override
    {
        weapon = kWeaponPickup;
        ammunition = kAmmoPickup;
        return true;
    }
};

// Carries nothing but its component type, which is enough to stop the object it belongs to from
// dropping items.
class Destroyable : public IComponent
{
public:
    using IComponent::IComponent;
    int GetType() const override { return 47; }
    void Update(int) override {}
};

/// A level whose pools hold two free objects of each pick-up template, and a dying object at
/// (10, 20, 30) with a droppable-items component.
class DroppedItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GolLibraryWriter writer;
        for (int id : kTemplates)
        {
            GolTemplate pickup;
            pickup.id = id;
            pickup.name = "pickup";
            writer.Add(pickup);
        }
        m_bytes = writer.Write();
        CMemoryStream stream(m_bytes.data(), static_cast<unsigned>(m_bytes.size()), false);
        ASSERT_TRUE(m_manager.Load(&stream));
        // The level needs the loaded templates before InitPools, which builds the pooled objects
        // from them.
        m_level.SetPoolObjectManager(&m_manager);
        std::vector<CContainerPool> entries;
        for (int id : kTemplates)
        {
            CContainerPool entry;
            entry.m_templateId = id;
            entry.m_initialCount = 2;
            // Equal to the initial count, so no more than two objects of one template can be out
            // at a time.
            entry.m_limit = 2;
            entries.push_back(entry);
        }
        m_level.Load(entries);
        m_level.InitPools();
        m_dying.SetPosition({10.0f, 20.0f, 30.0f});
        m_dying.AddComponent(m_drops);
    }
    void TearDown() override { m_level.Destroy(); }

    // Replaces the component's own list with pairs of threshold and template id. The record is
    // filled before SetTemplate and Load, so that the component sees the finished list.
    void UseList(std::vector<std::pair<int, int>> entries)
    {
        m_record.m_useList = true;
        m_record.m_items.clear();
        for (const auto& [threshold, object] : entries)
        {
            CContainerItemsToDrop item;
            item.m_threshold = threshold;
            item.m_object = object;
            m_record.m_items.push_back(item);
        }
        m_drops->SetTemplate(&m_record);
        m_drops->Load(nullptr);
    }

    /// Template id → yaws of the objects handed out, in the order handed out.
    std::map<int, std::vector<float>> Dropped()
    {
        // A template with nothing handed out gets no key, so an empty map means that nothing
        // dropped. On the way each object is checked to lie at the dying object's position and to
        // be turned about z only.
        std::map<int, std::vector<float>> out;
        for (int id : kTemplates)
            for (CGameObject* element : m_level.FindPool(id)->GetUsedList())
            {
                EXPECT_EQ(element->GetPosition(), m_dying.GetPosition());
                EXPECT_EQ(element->GetRotation().X, 0.0f);
                EXPECT_EQ(element->GetRotation().Y, 0.0f);
                out[id].push_back(element->GetRotation().Z);
            }
        return out;
    }

    std::vector<std::uint8_t> m_bytes;
    // Declared before the level that points to it, so it is destroyed after it.
    CGameObjectManager m_manager{nullptr};
    CLevel m_level;
    CComponentItemsDroppable m_record;
    CGameObject m_dying{50};
    // Declared after m_dying, whose address it takes.
    CItemsDroppableComponent* m_drops = new CItemsDroppableComponent(&m_dying);
};

// One draw from 0 to 100 decides for the whole list: an entry drops if its threshold is at least
// the draw. A draw of 45 passes 60 and 100 but not 30.
TEST_F(DroppedItemsTest, AnOwnListDropsEveryEntryAtOrAboveTheDraw)
{
    struct Case
    {
        int r;
        std::vector<int> dropped;
    };
    // 30 and 31 sit on either side of the first threshold and show that equality still drops. A
    // threshold of 100 drops on any draw.
    const Case cases[] = {{45, {kSecond, kThird}},
                          {0, {kFirst, kSecond, kThird}},
                          {30, {kFirst, kSecond, kThird}},
                          {31, {kSecond, kThird}},
                          {100, {kThird}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.r);
        m_level.Reset();
        UseList({{30, kFirst}, {60, kSecond}, {100, kThird}});
        const std::uint32_t seed = SeedDrawing(c.r, 100);
        g_nRandomSeed = seed;
        m_drops->DropItems();

        // After the list draw, each drop draws its yaw: random(0, 360) is one draw mod 360.
        Draws draws{seed};
        // Skips the two draws that the list decision uses up, so that the next one is the first
        // yaw.
        draws.Between(0, 100);
        std::map<int, std::vector<float>> expected;
        for (int id : c.dropped)
            expected[id].push_back(static_cast<float>(draws.Next() % 360));
        EXPECT_EQ(Dropped(), expected);
    }
}

// The unchanged seed shows that an empty list returns before any draw, so it does not shift later
// random results.
TEST_F(DroppedItemsTest, AnEmptyOwnListDropsNothingAndDrawsNothing)
{
    UseList({});
    g_nRandomSeed = 77;
    m_drops->DropItems();
    EXPECT_TRUE(Dropped().empty());
    EXPECT_EQ(g_nRandomSeed, 77u);
}

TEST_F(DroppedItemsTest, TheLevelTableNamesAnItemOrTheSoldiersWeapon)
{
    // The first level's table: getRand(0, 93) of seed 0 gives 20 (the soldier's weapon, −2), of
    // seed 1 gives 42 (object 9138). The third level's table lists only "nothing" (−3).
    struct Case
    {
        const char* name;
        int levelIndex;
        std::uint32_t seed;
        bool soldier;
        std::vector<int> dropped;
    };
    // The two weapon cases share seed and table and differ only in the soldier component: without
    // it the answer -2 has no weapon to name and drops nothing.
    const Case cases[] = {
        {"weapon of a soldier", 0, 0, true, {kWeaponPickup}},
        {"weapon of a civilian", 0, 0, false, {}},
        {"listed item", 0, 1, false, {kTableItem}},
        {"nothing listed", 3, 1, true, {}},
        {"no table", -1, 1, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_level.Reset();
        // A fresh object for each case, because a soldier component added to the fixture's object
        // would stay for the cases after it.
        CGameObject dying(51);
        // Dropped() compares each pick-up with the position of m_dying, so this object has to
        // stand in the same place.
        dying.SetPosition(m_dying.GetPosition());
        auto* drops = new CItemsDroppableComponent(&dying);
        dying.AddComponent(drops);
        if (c.soldier)
            dying.AddComponent(new ArmedSoldier(&dying));
        CComponentItemsDroppable record;
        record.m_useList = false;
        drops->SetTemplate(&record);
        drops->Load(nullptr);
        m_level.GetDroppableItemsManager()->Init(c.levelIndex);
        g_nRandomSeed = c.seed;
        drops->DropItems();
        std::map<int, std::vector<float>> dropped = Dropped();
        std::vector<int> ids;
        for (const auto& entry : dropped)
            ids.push_back(entry.first);
        EXPECT_EQ(ids, c.dropped);
    }
}

// Passes the table's answer in directly, without a draw. 0 and -3 drop nothing, -2 drops the
// weapon, -1 the ammunition, and a positive number is itself the template id to drop.
TEST_F(DroppedItemsTest, EachTableAnswerDropsItsOwnThing)
{
    m_dying.AddComponent(new ArmedSoldier(&m_dying));
    struct Case
    {
        int answer;
        std::vector<int> dropped;
    };
    const Case cases[] = {
        {0, {}}, {-3, {}}, {-2, {kWeaponPickup}}, {-1, {kAmmoPickup}}, {kSecond, {kSecond}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        m_level.Reset();
        m_drops->DropLevelTableItem(c.answer);
        std::vector<int> ids;
        for (const auto& entry : Dropped())
            ids.push_back(entry.first);
        EXPECT_EQ(ids, c.dropped);
    }
}

// Both ways in are covered, the list and the direct DropItem. The entry with threshold 100 would
// drop on any draw, so an empty result can only come from the added component.
TEST_F(DroppedItemsTest, ADestroyablePropDropsNothing)
{
    m_dying.AddComponent(new Destroyable(&m_dying));
    UseList({{30, kFirst}, {60, kSecond}, {100, kThird}});
    m_drops->DropItems();
    m_drops->DropItem(kFirst);
    EXPECT_TRUE(Dropped().empty());
}

TEST_F(DroppedItemsTest, AnExhaustedPoolDropsWhatItCan)
{
    UseList({{0, kFirst}, {0, kFirst}, {0, kFirst}});
    m_drops->DropItems();
    EXPECT_EQ(Dropped()[kFirst].size(), 2u);
}

} // namespace
