#include "flashrt/array.h"
#include "flashrt/hash.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"
#include "flashrt/string_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>

using flashrt::array;
using flashrt::hash;

TEST(Array, GrowsByHalfAgainAndZeroFills)
{
    array<int> a;
    a.resize(10);
    EXPECT_EQ(a.capacity(), 15);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(a[i], 0);
    }
    array<int> b;
    b.reserve(4);
    for (int i = 0; i < 4; ++i)
    {
        b.push_back(i);
    }
    b.push_back(4);
    EXPECT_EQ(b.capacity(), 7);
    b.remove(1);
    ASSERT_EQ(b.size(), 4);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(b[3], 4);
    b.resize(1);
    EXPECT_EQ(b.capacity(), 7); // shrinking keeps the buffer
}

TEST(Array, HoldsStringsAcrossReallocationAndPushOfOwnElement)
{
    array<flashrt::rt_string> names;
    names.push_back("short");
    for (int i = 0; i < 40; ++i)
    {
        // Pushing an element of the array itself while the buffer moves.
        names.push_back(names[0]);
    }
    names.push_back("a name long enough to live on the heap");
    names.push_back(names.back());
    EXPECT_EQ(names.size(), 43);
    EXPECT_STREQ(names[40].c_str(), "short");
    EXPECT_STREQ(names[42].c_str(), "a name long enough to live on the heap");
    array<flashrt::rt_string> copy(names);
    names.release_buffer();
    EXPECT_EQ(names.capacity(), 0);
    EXPECT_STREQ(copy[41].c_str(), "a name long enough to live on the heap");
}

TEST(Array, StaticStorageIsNeverFreedOrGrown)
{
    int storage[4] = {};
    {
        array<int> a(storage, 4);
        for (int i = 0; i < 6; ++i)
        {
            a.push_back(i + 1);
        }
        EXPECT_EQ(a.size(), 4);
        EXPECT_EQ(a.data(), storage);
    }
    EXPECT_EQ(storage[3], 4);
}

TEST(Array, ReservedRoomTakesElementsBuiltInPlace)
{
    array<flashrt::rt_string> names;
    names.push_back("a name long enough to live on the heap");
    names.push_back("b");
    // 2 + 5 elements do not fit the capacity of 3: the buffer grows to 7 + 7 / 2.
    flashrt::rt_string* room = names.reserve_back(5);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(names.capacity(), 10);
    EXPECT_EQ(names.size(), 2);
    for (int i = 0; i < 5; ++i)
    {
        new (static_cast<void*>(room + i)) flashrt::rt_string(i % 2 == 0 ? "even" : "odd");
    }
    names.add_constructed(5);
    ASSERT_EQ(names.size(), 7);
    EXPECT_STREQ(names[0].c_str(), "a name long enough to live on the heap");
    EXPECT_STREQ(names[1].c_str(), "b");
    EXPECT_STREQ(names[2].c_str(), "even");
    EXPECT_STREQ(names[6].c_str(), "even");
    // Room that fits is handed out without growing.
    EXPECT_EQ(names.reserve_back(3), names.data() + 7);
    EXPECT_EQ(names.capacity(), 10);

    int storage[4] = {};
    array<int> fixed(storage, 4);
    fixed.push_back(1);
    fixed.push_back(2);
    EXPECT_EQ(fixed.reserve_back(2), storage + 2);
    // A static buffer never grows: no room.
    EXPECT_EQ(fixed.reserve_back(3), nullptr);
    EXPECT_EQ(fixed.size(), 2);
}

TEST(Hash, GrowsOnTheSeventhAddOfAnEightSlotTable)
{
    hash<int, int> h;
    EXPECT_EQ(h.find_index(1), -1);
    h.clear();
    for (int i = 0; i < 6; ++i)
    {
        h.add(i, i * 10);
    }
    EXPECT_EQ(h.slot_count(), 8);
    h.add(6, 60);
    EXPECT_EQ(h.slot_count(), 16);
    for (int i = 0; i < 7; ++i)
    {
        int v = -1;
        EXPECT_TRUE(h.get(i, &v));
        EXPECT_EQ(v, i * 10);
    }
}

TEST(Hash, RawCapacityIsAPowerOfTwo)
{
    const std::pair<int, int> cases[] = {{1, 4}, {2, 4}, {8, 8}, {16, 16}, {144, 256}, {17, 32}};
    for (const auto& c : cases)
    {
        hash<int, int> h;
        h.set_raw_capacity(c.first);
        EXPECT_EQ(h.slot_count(), c.second) << "requested " << c.first;
    }
    hash<int, int> room;
    room.reserve(96);
    EXPECT_EQ(room.slot_count(), 256);
}

TEST(Hash, DuplicatesFindTheNewestFirst)
{
    hash<int, int> h;
    h.add(7, 1);
    h.add(7, 2);
    int v = 0;
    ASSERT_TRUE(h.get(7, &v));
    EXPECT_EQ(v, 2);
    h.remove(7);
    ASSERT_TRUE(h.get(7, &v));
    EXPECT_EQ(v, 1);
    h.remove(7);
    EXPECT_FALSE(h.get(7, nullptr));
    EXPECT_EQ(h.size(), 0);
}

// Keys whose hash is their own value, to place entries in chosen slots.
struct identity_hash
{
    std::uint32_t operator()(int key) const { return static_cast<std::uint32_t>(key); }
    static bool equal(int a, int b) { return a == b; }
};

TEST(Hash, TombstoneKeepsTheChainAndIsReused)
{
    hash<int, int, identity_hash> h;
    h.set_raw_capacity(8);
    h.add(1, 10); // slot 1
    h.add(9, 90); // same chain: becomes the head in slot 1, 1 moves on
    h.remove(9);  // head with a follower: tombstone
    EXPECT_EQ(h.find_index(9), -1);
    int v = 0;
    ASSERT_TRUE(h.get(1, &v));
    EXPECT_EQ(v, 10);
    h.add(17, 170); // natural slot is the tombstone
    EXPECT_EQ(h.find_index(17), 1);
    ASSERT_TRUE(h.get(1, &v));
    EXPECT_EQ(v, 10);
    EXPECT_EQ(h.size(), 2);

    // An entry of another chain sitting in a natural slot is moved away.
    hash<int, int, identity_hash> g;
    g.set_raw_capacity(8);
    g.add(3, 30);
    g.add(11, 110); // chain of 3: head at 3, follower at 4
    g.add(4, 40);   // natural slot 4 is taken by 3's chain
    EXPECT_EQ(g.find_index(4), 4);
    ASSERT_TRUE(g.get(3, &v));
    EXPECT_EQ(v, 30);
    ASSERT_TRUE(g.get(11, &v));
    EXPECT_EQ(v, 110);
}

// Every key lands on the value the tombstone mark uses.
struct all_ones_hash
{
    std::uint32_t operator()(int) const { return 0xFFFFFFFFu; }
    static bool equal(int a, int b) { return a == b; }
};

TEST(Hash, FunctorValuesAndTheReservedTombstoneMark)
{
    // Slot placement and iteration order follow these values exactly.
    const std::pair<int, std::uint32_t> ints[] = {
        {0, 0xB768F005u}, {1, 0xB768F006u}, {-1, 0x8E438F85u}, {0x12345678, 0x16D4D949u}};
    for (const auto& c : ints)
    {
        EXPECT_EQ(flashrt::fixed_size_hash<int>()(c.first), c.second) << c.first;
    }
    const std::pair<const char*, std::uint32_t> strings[] = {
        {"", 0x1505u}, {"a", 0x2B5C4u}, {"ab", 0x596EC6u}, {"Movie", 0x9DAD8BDu}, {"movie", 0x9DAD89Du}};
    for (const auto& c : strings)
    {
        EXPECT_EQ(flashrt::string_hash_functor<flashrt::rt_string>()(flashrt::rt_string(c.first)), c.second)
            << c.first;
    }

    // A key hashing to the tombstone mark is still a live entry.
    hash<int, int, all_ones_hash> h;
    h.add(1, 10);
    h.add(2, 20);
    int v = 0;
    ASSERT_TRUE(h.get(1, &v));
    EXPECT_EQ(v, 10);
    ASSERT_TRUE(h.get(2, &v));
    EXPECT_EQ(v, 20);
    int visited = 0;
    for (auto it = h.begin(); it != h.end(); ++it)
    {
        ++visited;
    }
    EXPECT_EQ(visited, 2);
    h.remove(2); // the chain head, with a follower
    ASSERT_TRUE(h.get(1, &v));
    EXPECT_EQ(v, 10);
    EXPECT_FALSE(h.get(2, nullptr));
}

TEST(Hash, TableFullOfTombstonesStillTakesNewKeys)
{
    hash<int, int, identity_hash> h;
    h.set_raw_capacity(8);
    // Leave a tombstone in every slot but one.
    for (int slot = 1; slot < 8; ++slot)
    {
        h.add(slot, 0);
        h.add(slot + 8, 0);
        h.remove(slot + 8);
        h.remove(slot);
        EXPECT_EQ(h.size(), 0);
    }
    h.add(0, 1);
    // The natural slot is live and no slot is empty: this must neither spin nor lose an entry.
    h.add(8, 2);
    int v = 0;
    ASSERT_TRUE(h.get(0, &v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(h.get(8, &v));
    EXPECT_EQ(v, 2);
}

TEST(Hash, MatchesAReferenceMapUnderRandomAddAndRemove)
{
    hash<int, int> h;
    std::map<int, int> reference;
    std::mt19937 random(1234);
    for (int step = 0; step < 5000; ++step)
    {
        const int key = static_cast<int>(random() % 300);
        if (random() % 3 == 0)
        {
            h.remove(key);
            reference.erase(key);
        }
        else
        {
            h.set(key, step);
            reference[key] = step;
        }
    }
    EXPECT_EQ(h.size(), static_cast<int>(reference.size()));
    int visited = 0;
    for (auto it = h.begin(); it != h.end(); ++it)
    {
        ++visited;
        EXPECT_EQ(reference.at(it->first), it->second);
    }
    EXPECT_EQ(visited, h.size());
}

TEST(Hash, StringKeysAndSubscript)
{
    hash<flashrt::rt_stringi, int, flashrt::stringi_hash_functor<flashrt::rt_stringi>> names;
    names["_Root"] = 1;
    names["_root"] = 2; // same key without regard to case
    EXPECT_EQ(names.size(), 1);
    int v = 0;
    ASSERT_TRUE(names.get("_ROOT", &v));
    EXPECT_EQ(v, 2);

    hash<flashrt::rt_string, int, flashrt::string_hash_functor<flashrt::rt_string>> exact;
    exact.add("Name", 1);
    EXPECT_FALSE(exact.get("name", nullptr));
    EXPECT_TRUE(exact.get("Name", nullptr));

    flashrt::rt_string label("Frame");
    flashrt::rt_string same("FRAME");
    hash<flashrt::stringi_pointer, int, flashrt::string_pointer_hash_functor<flashrt::stringi_pointer>>
        labels;
    labels.add(&label, 5);
    ASSERT_TRUE(labels.get(&same, &v));
    EXPECT_EQ(v, 5);
}

TEST(Hash, AddsAndSetsArgumentsTakenFromItselfWhileGrowing)
{
    // Keys and values that own heap memory, read from entries of the same table while it grows
    // (each add past three quarters rebuilds it) and while entries shift to free a natural slot.
    hash<flashrt::rt_string, flashrt::rt_string, flashrt::string_hash_functor<flashrt::rt_string>> names;
    const flashrt::rt_string first("a value long enough to live on the heap, number zero");
    names.add("key 0", first);
    for (int i = 1; i < 200; ++i)
    {
        char key[32];
        std::snprintf(key, sizeof key, "key %d", i);
        if (i % 2 == 0)
        {
            names.add(key, names["key 0"]);
        }
        else
        {
            names.set(key, names["key 0"]);
        }
    }
    // A key taken from the table as well: the first live entry is copied under its own key.
    for (int i = 0; i < 40; ++i)
    {
        names.add(names.begin()->first, names.begin()->second);
    }
    EXPECT_EQ(names.size(), 240);
    flashrt::rt_string v;
    for (int i = 0; i < 200; ++i)
    {
        char key[32];
        std::snprintf(key, sizeof key, "key %d", i);
        ASSERT_TRUE(names.get(key, &v)) << key;
        EXPECT_STREQ(v.c_str(), first.c_str());
    }

    hash<int, int> numbers;
    numbers.add(0, 12345);
    for (int i = 1; i < 100; ++i)
    {
        numbers.add(i, numbers[i - 1]);
    }
    int n = 0;
    ASSERT_TRUE(numbers.get(99, &n));
    EXPECT_EQ(n, 12345);
}

namespace
{

struct counted : flashrt::ref_counted
{
    explicit counted(int* deaths) : m_deaths(deaths) {}
    ~counted() override { ++*m_deaths; }
    int* m_deaths;
};

} // namespace

TEST(Hash, ClearReleasesValues)
{
    int deaths = 0;
    {
        hash<int, flashrt::smart_ptr<counted>> h;
        for (int i = 0; i < 20; ++i)
        {
            h.add(i, new (swf::MEMHINT_DEFAULT) counted(&deaths));
        }
        h.remove(3);
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 20);
}
