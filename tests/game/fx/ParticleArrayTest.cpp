/*
 * Checks how several CParticleArray lists share one static pool of 300 particle records. A list
 * holds slot numbers in its own order, while the static map and use count track which slots are
 * taken across all lists. The tests interleave adding, erasing, clearing and destroying lists,
 * then compare slot order with the shared counters, which must agree after each change.
 */
#include "FxTestSupport.h"

#include "game/fx/CParticleArray.h"

using namespace fxtest;

namespace
{

using ParticleArrayTest = PoolTest;

TEST_F(ParticleArrayTest, AddNewTakesTheLowestFreeSlotAndAppendsIt)
{
    CParticleArray filler;
    Fill(filler, 10);
    EXPECT_EQ(Slots(filler), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Free 7, then 3, then 9, each taken by the other list right away: it holds (7, 3, 9).
    CParticleArray list;
    // Slots 0 to 9 are taken, so the slot just freed is the lowest free one and addNew has to
    // return it.
    for (int slot : {7, 3, 9})
    {
        EraseSlot(filler, slot);
        SFpsParticle* record = list.addNew();
        EXPECT_EQ(SlotOf(record), slot);
    }
    EXPECT_EQ(Slots(list), (std::vector<int>{7, 3, 9}));
    // Ten slots are still in use, seven in filler and three in list, which leaves 290 of 300.
    EXPECT_EQ(CParticleArray::getAvailable(), 290u);

    // The last slot number fills the hole; slot 7 goes back to the pool.
    list.erase(0);
    EXPECT_EQ(Slots(list), (std::vector<int>{9, 3}));
    EXPECT_FALSE(CParticleArray::s_particlesMap.test(7));
    EXPECT_EQ(CParticleArray::getAvailable(), 291u);

    // Erasing the last position only shrinks the list; a position past the end changes nothing.
    list.erase(1);
    EXPECT_EQ(Slots(list), (std::vector<int>{9}));
    list.erase(5);
    EXPECT_EQ(Slots(list), (std::vector<int>{9}));
    EXPECT_EQ(CParticleArray::s_particlesUsed, 8);

    CParticleArray other;
    // Slot 7 was freed before slot 3, yet 3 comes first: the choice goes by number, not by the
    // order of freeing.
    EXPECT_EQ(SlotOf(other.addNew()), 3);
    EXPECT_EQ(SlotOf(other.addNew()), 7);
}

TEST_F(ParticleArrayTest, AFullPoolGivesNullAndChangesNothing)
{
    CParticleArray big;
    Fill(big, 298);
    EXPECT_EQ(CParticleArray::getAvailable(), 2u);

    CParticleArray small;
    ASSERT_NE(small.addNew(), nullptr);
    ASSERT_NE(small.addNew(), nullptr);
    EXPECT_EQ(CParticleArray::getAvailable(), 0u);

    // Callers must check for null. A failed call leaves the list sizes, the map and the use count
    // as they were, whichever list asks.
    EXPECT_EQ(small.addNew(), nullptr);
    EXPECT_EQ(big.addNew(), nullptr);
    EXPECT_EQ(small.size(), 2u);
    EXPECT_EQ(big.size(), 298u);
    EXPECT_EQ(CParticleArray::s_particlesUsed, 300);
    EXPECT_EQ(CParticleArray::s_particlesMap.count(), 300u);
}

TEST_F(ParticleArrayTest, ClearAndDestructionFreeEverySlotOfTheList)
{
    CParticleArray kept;
    Fill(kept, 4);
    {
        CParticleArray doomed;
        Fill(doomed, 5);
        EXPECT_EQ(CParticleArray::getAvailable(), 291u);
    }
    // Only the five slots of the destroyed list return to the pool; the four of the other list
    // keep their numbers and order.
    EXPECT_EQ(CParticleArray::getAvailable(), 296u);
    EXPECT_EQ(Slots(kept), (std::vector<int>{0, 1, 2, 3}));

    kept.clear();
    EXPECT_EQ(kept.size(), 0u);
    EXPECT_EQ(CParticleArray::s_particlesMap.count(), 0u);
    EXPECT_EQ(CParticleArray::s_particlesUsed, 0);
}

TEST_F(ParticleArrayTest, AFreedRecordKeepsItsContentsUntilItsNextOwnerFillsIt)
{
    CParticleArray first;
    CParticleArray second;
    ASSERT_NE(first.addNew(), nullptr);
    // This is slot 1, since the call before took slot 0. After the erase it is the lowest free
    // slot, so the second list receives the same record.
    SFpsParticle* record = first.addNew();
    record->position.set(1, 2, 3);
    record->endTime = 77;
    first.erase(1);

    SFpsParticle* reused = second.addNew();
    EXPECT_EQ(reused, record);
    // addNew does not reset a record, so whoever takes one must set every field it relies on.
    EXPECT_EQ(reused->position, vitrel::core::vector3d<float>(1, 2, 3));
    EXPECT_EQ(reused->endTime, 77u);
    EXPECT_EQ(&second[0], record);
}

} // namespace
