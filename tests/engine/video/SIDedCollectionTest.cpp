/*
 * Checks a registry that files reference-counted values under names and hands out small integer
 * ids for them. The tests watch which id comes next, when slots at the end disappear, who still
 * holds a value and which names are refused. CItem is the counted value; SRecordingProperties is
 * the data kept with each entry, and its removal hook writes to one list that outlives every
 * collection, so a test reading that list clears it first. Names made by managed() are handed over
 * with a last argument of true, literals with false. SOwner shows the hook reaching an object that
 * holds the registry.
 */
#include "engine/core/IReferenceCounted.h"
#include "engine/video/SIDedCollection.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstring>
#include <string>
#include <vector>

using namespace vitrel;
using boost::intrusive_ptr;

namespace
{

class CItem : public IReferenceCounted
{
public:
    // The count starts at 0 because the first intrusive_ptr adds the first reference; an item held
    // by one pointer therefore reports 1, which the count checks below rely on.
    explicit CItem(int value) : IReferenceCounted(0), value(value) {}
    int value;
};
using ItemPtr = intrusive_ptr<CItem>;

/// Properties that count their removals and carry a value that starts at 7.
struct SRecordingProperties
{
    // A start value other than 0 lets the rename test tell freshly made properties from kept or
    // merely zeroed ones.
    int value = 7;
    template <typename TCollection, typename TId>
    void onRemove(TCollection&, TId id)
    {
        removed().push_back(id);
    }
    // The list is static because the properties sit inside the collection and go away with it,
    // while the tests must still read the ids afterwards.
    static std::vector<unsigned>& removed()
    {
        static std::vector<unsigned> ids;
        return ids;
    }
};

using Collection = core::detail::SIDedCollection<ItemPtr, std::uint16_t, SRecordingProperties,
                                                 core::detail::sidedcollection::SValueTraits<ItemPtr>>;

char* managed(const std::string& text)
{
    // One extra byte holds the terminator. The array belongs to the collection once it is passed
    // with true, even if the insertion or rename is refused, so callers never delete it.
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Walks the collection through idBegin(), whose entries are keyed by name; the result is in name
// order, not in the order of the ids.
std::vector<std::string> namesInOrder(const Collection& collection)
{
    std::vector<std::string> names;
    for (auto it = collection.idBegin(); it != collection.idEnd(); ++it)
        names.push_back(it->first.get());
    return names;
}

TEST(SIDedCollection, ReusesTheLowestFreeId)
{
    Collection collection;
    // A collection that never held anything reports the "no id" value 0xFFFF as its highest id.
    EXPECT_EQ(0xFFFF, collection.getMaxID());
    EXPECT_EQ(0, collection.insert("a", new CItem(1), false));
    EXPECT_EQ(1, collection.insert("b", new CItem(2), false));
    EXPECT_EQ(2, collection.insert("c", new CItem(3), false));
    EXPECT_EQ(3, collection.getNextId());
    EXPECT_TRUE(collection.remove(1));
    // Ids 0 to 2 were taken, so 3 was next; freeing 1 pulls the next id down to the gap.
    EXPECT_EQ(1, collection.getNextId());
    EXPECT_EQ(nullptr, collection.get(1));
    EXPECT_EQ(0xFFFF, collection.getId("b"));
    EXPECT_EQ(1, collection.insert("d", new CItem(4), false));
    // "d" filled the gap at 1 and 2 is still in use, so this entry has to open slot 3.
    EXPECT_EQ(3, collection.insert("e", new CItem(5), false));
    EXPECT_EQ(4, collection.size());
    EXPECT_EQ(4, collection.get(1)->value);
    EXPECT_EQ(1, collection.getId("d"));
    EXPECT_EQ(3, collection.getId("e"));
    EXPECT_STREQ("d", collection.getName(1));
}

TEST(SIDedCollection, TrimsTrailingSlotsButKeepsAllEmptySlots)
{
    Collection collection;
    collection.insert("a", new CItem(1), false);
    collection.insert("b", new CItem(2), false);
    collection.insert("c", new CItem(3), false);
    collection.insert("d", new CItem(4), false);
    ASSERT_TRUE(collection.remove(1));
    ASSERT_TRUE(collection.remove(3));
    EXPECT_EQ(2, collection.getMaxID()); // slot 3 cut, slot 1 stays inside
    ASSERT_TRUE(collection.remove(2));
    EXPECT_EQ(0, collection.getMaxID()); // slots 2 and 1 cut together
    EXPECT_EQ(1, collection.getNextId());
    ASSERT_TRUE(collection.remove(0));
    // The last entry leaves its slot in place, empty.
    EXPECT_EQ(0, collection.getMaxID());
    EXPECT_EQ(0, collection.size());
    EXPECT_EQ(nullptr, collection.get(0));
    EXPECT_EQ(0, collection.insert("x", new CItem(9), false));
    // With slot 0 filled again there is no gap left, so the slots grow by one as in a new
    // collection.
    EXPECT_EQ(1, collection.insert("y", new CItem(9), false));
    // Beyond the slots the empty value comes back.
    EXPECT_EQ(nullptr, collection.get(collection.getMaxID() + 1));
    // 0xFFFE is the highest id an entry can have, since 0xFFFF stands for none.
    EXPECT_EQ(nullptr, collection.get(0xFFFE));
}

TEST(SIDedCollection, RefusesEntriesInUseUnlessForced)
{
    SRecordingProperties::removed().clear();
    Collection collection;
    ItemPtr held(new CItem(1));
    collection.insert("held", held, false);
    collection.insert("free1", new CItem(2), false);
    collection.insert("free2", new CItem(3), false);
    // This second reference makes "free2" an entry in use, despite its name.
    ItemPtr alsoHeld = collection.get(collection.getId("free2"));

    EXPECT_FALSE(collection.remove(0));
    EXPECT_EQ(held, collection.get(0));
    EXPECT_FALSE(collection.remove(7)); // beyond the slots
    // Only "free1" has the collection as its sole holder. Ids 0 and 2 are held from outside and
    // stay, so one removal is counted and the hook sees id 1 alone.
    EXPECT_EQ(1, collection.removeUnused());
    EXPECT_EQ((std::vector<unsigned>{1}), SRecordingProperties::removed());
    EXPECT_EQ(2, collection.size());
    alsoHeld.reset();
    // Even removeAll() spares entries in use: "free2" goes now that alsoHeld let go, "held" stays.
    EXPECT_EQ(1, collection.removeAll());
    // Forcing drops the entry, not the object: the item lives on with held as its one remaining
    // reference.
    EXPECT_TRUE(collection.remove(0, true));
    EXPECT_EQ(1, held->getReferenceCount());
    EXPECT_EQ(0, collection.size());
}

TEST(SIDedCollection, DestructionReleasesEverythingWithoutHooks)
{
    SRecordingProperties::removed().clear();
    ItemPtr held(new CItem(1));
    {
        Collection collection;
        collection.insert(managed("one"), held, true);
        collection.insert(managed("two"), new CItem(2), true);
        EXPECT_EQ(2, held->getReferenceCount());
    }
    EXPECT_EQ(1, held->getReferenceCount());
    // Destroying a collection gives back its references without calling onRemove, so a hook must
    // not be relied on for final cleanup.
    EXPECT_TRUE(SRecordingProperties::removed().empty());
}

TEST(SIDedCollection, RenameKeepsIdAndValueAndRefusesTakenNames)
{
    Collection collection;
    collection.insert(managed("alpha"), new CItem(1), true);
    collection.insert("beta", new CItem(2), false);
    collection.getProperties(0).value = 42;

    // A refused rename must leave everything as it was: both names keep their ids and the
    // properties keep the 42.
    EXPECT_FALSE(collection.rename(0, "beta", false));
    EXPECT_EQ(0, collection.getId("alpha"));
    EXPECT_EQ(1, collection.getId("beta"));
    EXPECT_EQ(42, collection.getProperties(0).value);
    EXPECT_FALSE(collection.rename(5, "gamma", false));

    EXPECT_TRUE(collection.rename(0, managed("gamma"), true));
    EXPECT_EQ(0xFFFF, collection.getId("alpha"));
    EXPECT_EQ(0, collection.getId("gamma"));
    EXPECT_EQ(1, collection.get(0)->value);
    EXPECT_EQ(7, collection.getProperties(0).value); // properties start again
    // "beta" has id 1 and "gamma" id 0, which shows that the walk follows the names.
    EXPECT_EQ((std::vector<std::string>{"beta", "gamma"}), namesInOrder(collection));
}

TEST(SIDedCollection, NamesAreOrderedByByte)
{
    Collection collection;
    for (const char* name : {"cherry", "apple", "Banana", "_x", "Zed"})
        collection.insert(name, new CItem(0), false);
    // Plain byte values decide: 'B' is 0x42, 'Z' 0x5A, '_' 0x5F and 'a' 0x61, so capitals come
    // before the underscore and small letters after it. Lookups are case-sensitive for the same
    // reason.
    EXPECT_EQ((std::vector<std::string>{"Banana", "Zed", "_x", "apple", "cherry"}), namesInOrder(collection));
    EXPECT_EQ(0xFFFF, collection.getId("banana"));
    EXPECT_EQ(0xFFFF, collection.getId(""));
    EXPECT_EQ(0xFFFF, collection.getId(nullptr));
    EXPECT_EQ(0xFFFF, collection.insert(nullptr, new CItem(0), false));
    EXPECT_FALSE(collection.rename(0, nullptr, false));
    EXPECT_EQ(5, collection.size());
}

TEST(SIDedCollection, ATakenNameIsRefused)
{
    Collection collection;
    EXPECT_EQ(0, collection.insert("a", new CItem(1), false));
    EXPECT_EQ(0xFFFF, collection.insert(managed("a"), new CItem(2), true));
    EXPECT_EQ(1, collection.size());
    // The first item stays under the name; the refused insertion neither replaces it nor uses up
    // id 1.
    EXPECT_EQ(1, collection.get(0)->value);
    EXPECT_EQ(1, collection.getNextId());
}

TEST(SIDedCollection, RefusedManagedNamesAreFreedAndEmptyValuesRefused)
{
    // The leak checker of the sanitizer build sees a refused managed name that is kept.
    Collection collection;
    EXPECT_EQ(0, collection.insert("a", new CItem(1), false));
    EXPECT_FALSE(collection.rename(0, managed("a"), true));
    EXPECT_FALSE(collection.rename(3, managed("b"), true));
    // An empty slot is a free one: an entry with an empty value would be overwritten.
    EXPECT_EQ(0xFFFF, collection.insert(managed("empty"), ItemPtr(), true));
    EXPECT_EQ(0xFFFF, collection.insert("empty", ItemPtr(), false));
    EXPECT_EQ(1, collection.size());
    EXPECT_EQ(1, collection.getNextId());
    EXPECT_EQ(0xFFFF, collection.getId("empty"));
    EXPECT_EQ(1, collection.insert("b", new CItem(2), false));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), namesInOrder(collection));
}

// Declared ahead because the two types need each other: the hook names SOwner, and SOwner holds a
// collection built on SOwnerProperties.
struct SOwner;
struct SOwnerProperties
{
    template <typename TId>
    void onRemove(SOwner& owner, TId id);
};

/// An owner that holds its registry as a member, as the global parameters do.
struct SOwner
{
    SOwner() : registry(this) {}
    core::detail::SIDedCollection<ItemPtr, std::uint16_t, SOwnerProperties,
                                  core::detail::sidedcollection::SValueTraits<ItemPtr>, SOwner>
        registry;
    // Declared after registry and so destroyed before it; the hook must not run while the registry
    // is being destroyed, as the list is gone by then.
    std::vector<unsigned> dropped;
};

// Defined only here because the body uses a member of SOwner, which has to be complete first.
template <typename TId>
void SOwnerProperties::onRemove(SOwner& owner, TId id)
{
    owner.dropped.push_back(id);
}

TEST(SIDedCollection, RemovalHookReachesTheOwner)
{
    SOwner owner;
    owner.registry.insert("a", new CItem(1), false);
    owner.registry.insert("b", new CItem(2), false);
    EXPECT_EQ(2, owner.registry.removeAll());
    EXPECT_EQ((std::vector<unsigned>{0, 1}), owner.dropped);
}

// 65535 entries take ids 0 to 65534; the next insertion would need the "no id" value, so it is
// refused (and its managed name freed) until an entry goes.
TEST(SIDedCollection, AFullCollectionRefusesInsertion)
{
    Collection collection;
    // One item is shared by all entries to keep the test light. Each entry thus counts as in use,
    // which is why the removal further down has to be forced.
    ItemPtr item(new CItem(0));
    for (unsigned i = 0; i < 65535; ++i)
        ASSERT_EQ(i, collection.insert(managed(std::to_string(i)), item, true));
    EXPECT_EQ(65535, collection.size());
    EXPECT_EQ(0xFFFF, collection.getNextId());
    EXPECT_EQ(0xFFFF, collection.insert(managed("one more"), item, true));
    EXPECT_EQ(65535, collection.size());
    EXPECT_EQ(0xFFFF, collection.getId("one more"));
    EXPECT_TRUE(collection.remove(collection.getId("300"), true));
    // The name "300" was given id 300 by the loop, so its removal opens exactly that slot; one
    // insertion fills it and the collection is full again.
    EXPECT_EQ(300, collection.insert(managed("one more"), item, true));
    EXPECT_EQ(0xFFFF, collection.insert(managed("and another"), item, true));
}

} // namespace
