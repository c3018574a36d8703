/*
 * Checks how pools hand out, lock, steal, free and rebuild game objects, and how a level's pool
 * record is merged with the one in the object library. The fixture writes a small object library
 * in memory, loads it into a manager and gives that manager to the pools, which make their
 * elements from its templates. Tests on CPool look at single requests and at the free, used and
 * locked lists; those on ILevelPool look at several pools found by index, id or effect name. The
 * record tests at the end work on a whole CLevel and write libraries of their own.
 */
#include "engine/core/aabbox3d.h"
#include "engine/io/CMemoryStream.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/ILevelPool.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/objects/CComponentLevelPool.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/IComponent.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/gol/GolEffectRecord.h"
#include "tools/gol/GolWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using testsupport::GolComponent;
using testsupport::GolEffectRecord;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;

namespace
{
// Template ids of the test library. This one carries no effect record, so its pool must be left
// alone by the calls that act on effects.
constexpr int kPlain = 500;
constexpr int kEffect = 501;
constexpr int kOtherEffect = 502;
/// A tracer: both a bullet and an effect.
constexpr int kTracer = 503;

// The argument order matches an entry in the pool record: template, initial count, maximum.
CContainerPool Entry(int templateId, int initial, int maximum)
{
    CContainerPool entry;
    entry.m_templateId = templateId;
    entry.m_initialCount = initial;
    entry.m_limit = maximum;
    return entry;
}

// Counts its updates; with `freeSelf` gives its object back to the pool during the update.
class CountingComponent : public IComponent
{
public:
    CountingComponent(CGameObject* owner, bool freeSelf) : IComponent(owner), m_freeSelf(freeSelf) {}
    void Update(int) override
    {
        // Counted before the object is given back, so the update in which it frees itself is
        // counted as well.
        ++updates;
        if (m_freeSelf)
            m_owner->ReqInvalidate();
    }
    int updates = 0;

private:
    bool m_freeSelf;
};

// Loads the four templates before each test. No pools exist yet: a test makes its own CPool or
// loads entries into `m_pools`.
class LevelPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {

        GolTemplate plain;
        plain.id = kPlain;
        plain.name = "plain";
        plain.components = {GolComponent{48, true, {}}};
        GolTemplate effect;
        effect.id = kEffect;
        effect.name = "spark";
        effect.components = {GolComponent{71, true, GolEffectRecord("fx_spark")}};
        GolTemplate other;
        other.id = kOtherEffect;
        other.name = "smoke";
        other.components = {GolComponent{71, true, GolEffectRecord("fx_smoke")}};
        GolTemplate tracer;
        tracer.id = kTracer;
        tracer.name = "tracer";
        testsupport::GolBytes bullet;
        bullet.Str("tracer").Int(1).Int(2).Int(3).Int(4).Int(5).Count(0).Int(6).Int(7).Int(8);
        bullet.Float(1.0f).Float(2.0f).Flag(false);
        // Two components on one template: 26 holds the bullet record and 71 the effect record. The
        // test of interrupt pools depends on both being there.
        tracer.components = {GolComponent{26, true, bullet},
                             GolComponent{71, true, GolEffectRecord("fx_tracer")}};
        GolLibraryWriter writer;
        writer.Add(plain).Add(effect).Add(other).Add(tracer);
        m_bytes = writer.Write();
        // The stream is local, while the bytes it reads stay in a member of the fixture.
        CMemoryStream stream(m_bytes.data(), static_cast<unsigned>(m_bytes.size()), false);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a library
        // that did not load.
        ASSERT_TRUE(m_manager.Load(&stream));
        m_pools.SetPoolObjectManager(&m_manager);
    }
    /// Makes the game a multiplayer match (the match manager has a transport) or single player.
    void SetMultiplayer(bool on)
    {
        // The old manager has to go before the new one is made. A plain assignment would build the
        // second while the first was still alive.
        m_mp.reset();
        if (!on)
            return;
        m_mp = std::make_unique<MpManager>();
        m_mp->SetComms(new Comms());
        // A fatal check in a helper only leaves the helper, so the calling test would carry on
        // after a failure here.
        ASSERT_TRUE(MpManager::InMultiplayerGame());
    }

    static int Count(const std::list<CGameObject*>& list) { return static_cast<int>(list.size()); }

    // Library objects without a mesh have no scene node: give one at `position`.
    static void Place(CGameObject* element, const vitrel::core::vector3d<float>& position)
    {
        // An existing node is kept and only moved, so an element can be placed again.
        if (element->GetSceneNode() == nullptr)
            element->SetSceneNode(new vitrel::scene::CEmptySceneNode());
        element->GetSceneNode()->setPosition(position);
    }

    std::unique_ptr<MpManager> m_mp;
    std::vector<std::uint8_t> m_bytes;
    // Declared before `m_pools`, so it is destroyed after it: the pools hold a pointer to this
    // manager and their elements were made by it.
    CGameObjectManager m_manager{nullptr};
    ILevelPool m_pools;
};

TEST_F(LevelPoolTest, GrowsInStepsUpToTheMaximum)
{
    // created → created after one request with nothing free (steal off): 0 → 3, 4 → 10 (+6),
    // 9 → 10 (+1); at 10 of 10 nothing more.
    struct Case
    {
        int initial;
        int maximum;
        int createdAfter;
    };
    // With n objects made, the numbers fit a step of max(n + n/2, min(n + 3, room)), cut to the
    // room left. For 1 of 100 that is max(1, min(4, 99)) = 4, giving 5; for 10 of 20 it is max(15,
    // 10) = 15, cut to 10, giving 20.
    const Case cases[] = {{0, 10, 3}, {4, 10, 10}, {9, 10, 10}, {1, 100, 5}, {10, 20, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.initial);
        CContainerPool entry = Entry(kPlain, c.initial, c.maximum);
        CPool pool(&m_manager, &entry);
        pool.Init();
        ASSERT_EQ(pool.GetCreatedCount(), c.initial);
        // Uses up the initial elements, so that the next request finds the free list empty and has
        // to grow the pool.
        for (int i = 0; i < c.initial; ++i)
            ASSERT_NE(pool.GetElement(false, false), nullptr);
        ASSERT_NE(pool.GetElement(false, false), nullptr);
        EXPECT_EQ(pool.GetCreatedCount(), c.createdAfter);
        // One of the new elements was handed out by the request, so 0 → 3 leaves two free and 9 →
        // 10 leaves none.
        EXPECT_EQ(Count(pool.GetFreeList()), c.createdAfter - c.initial - 1);
    }
}

TEST_F(LevelPoolTest, AtTheMaximumWithoutStealingGivesNull)
{
    CContainerPool entry = Entry(kPlain, 2, 2);
    CPool pool(&m_manager, &entry);
    pool.Init();
    // The first flag allows taking back an element in use, the second puts the element on the
    // locked list. So `a` can be stolen later and `b` cannot.
    CGameObject* a = pool.GetElement(false, false);
    CGameObject* b = pool.GetElement(false, true);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_TRUE(a->IsValid());
    EXPECT_EQ(a->GetPool(), &pool);
    // Both elements are out and the limit is 2, so without stealing there is nothing left to give.
    EXPECT_EQ(pool.GetElement(false, false), nullptr);
    // Only the used element may be taken back; the locked one never is.
    EXPECT_EQ(pool.GetElement(true, false), a);
    // The stolen element is still the only one on the used list, so the next steal returns it
    // again.
    EXPECT_EQ(pool.GetElement(true, false), a);
    pool.FreeElement(a);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(a->IsValid());
    pool.FreeElement(a); // a second give-back changes nothing
    EXPECT_EQ(Count(pool.GetFreeList()), 1);
    // Neither the steals nor the two calls to FreeElement have touched `b`.
    EXPECT_EQ(Count(pool.GetLockedList()), 1);
}

TEST_F(LevelPoolTest, SinglePlayerStealsTheOldestWhileMultiplayerGrowsFirst)
{
    for (bool multiplayer : {false, true})
    {
        SCOPED_TRACE(multiplayer);
        SetMultiplayer(multiplayer);
        // Five made and room for five more, so when all five are out both answers are possible:
        // steal or grow.
        CContainerPool entry = Entry(kPlain, 5, 10);
        CPool pool(&m_manager, &entry);
        pool.Init();
        std::vector<CGameObject*> handed;
        for (int i = 0; i < 5; ++i)
            handed.push_back(pool.GetElement(true, false));
        // Stealing is allowed in both rounds; only the match state decides whether the pool takes
        // an element back or makes new ones.
        CGameObject* next = pool.GetElement(true, false);
        if (!multiplayer)
        {
            EXPECT_EQ(next, handed.front());
            EXPECT_EQ(pool.GetCreatedCount(), 5);
            // The stolen element moves to the back of the used list. The list thus stays in the
            // order of handing out, and the front is the next to be stolen.
            EXPECT_EQ(pool.GetUsedList().back(), handed.front());
        }
        else
        {
            // The element must be a new one, not one of the five already handed out.
            EXPECT_EQ(std::count(handed.begin(), handed.end(), next), 0);
            EXPECT_EQ(pool.GetCreatedCount(), 10); // max(7, min(8, 5)) limited to the 5 left
        }
    }
    // At its maximum a multiplayer pool steals too.
    SetMultiplayer(true);
    CContainerPool entry = Entry(kPlain, 2, 2);
    CPool pool(&m_manager, &entry);
    pool.Init();
    CGameObject* first = pool.GetElement(true, false);
    pool.GetElement(true, false);
    EXPECT_EQ(pool.GetElement(true, false), first);
}

TEST_F(LevelPoolTest, LockedElementsAreKeptByAreaFreeingAndUnlockMakesThemUsed)
{
    CContainerPool entry = Entry(kPlain, 3, 3);
    CPool pool(&m_manager, &entry);
    pool.Init();
    CGameObject* inside = pool.GetElement(false, false);
    CGameObject* locked = pool.GetElement(false, true);
    CGameObject* outside = pool.GetElement(false, false);
    Place(inside, {1, 1, 1}); // on the border counts as inside
    Place(locked, {0.5f, 0.5f, 0.5f});
    // Beyond the box by 0.01 on one axis only, which is enough to keep it in use.
    Place(outside, {1, 1, 1.01f});
    // `locked` lies in the middle of the box, so only its lock can keep it from being freed.
    pool.FreeElementsInArea(vitrel::core::aabbox3d<float>({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(pool.GetFreeList(), std::list<CGameObject*>{inside});
    EXPECT_EQ(pool.GetUsedList(), std::list<CGameObject*>{outside});
    EXPECT_EQ(pool.GetLockedList(), std::list<CGameObject*>{locked});

    pool.UnlockElement(locked);
    EXPECT_TRUE(pool.GetLockedList().empty());
    // An unlocked element joins at the back, behind `outside`, so it counts as the newest and is
    // the last to be stolen.
    EXPECT_EQ(pool.GetUsedList().back(), locked);

    pool.Clear();
    // `inside` was free already; Clear brings back the other two and disables them.
    EXPECT_EQ(Count(pool.GetFreeList()), 3);
    EXPECT_TRUE(pool.GetUsedList().empty());
    EXPECT_FALSE(locked->IsEnabled());
}

TEST_F(LevelPoolTest, AnElementFreeingItselfDuringUpdateDoesNotBreakTheWalk)
{
    CContainerPool entry = Entry(kPlain, 3, 3);
    CPool pool(&m_manager, &entry);
    pool.Init();
    std::vector<CountingComponent*> components;
    std::vector<CGameObject*> elements;
    for (int i = 0; i < 3; ++i)
    {
        CGameObject* element = pool.GetElement(false, false);
        // Only the first element frees itself. It leaves the used list while the walk stands on
        // it, with two elements still to come.
        auto* component = new CountingComponent(element, i == 0);
        element->AddComponent(component);
        components.push_back(component);
        elements.push_back(element);
    }
    pool.Update(16);
    // Each count must be exactly 1: a walk that lost its place would skip the later elements or
    // visit one twice. Reading the first component here also relies on a freed element being kept
    // with its components, not destroyed.
    for (CountingComponent* component : components)
        EXPECT_EQ(component->updates, 1);
    EXPECT_EQ(pool.GetFreeList(), std::list<CGameObject*>{elements[0]});
    EXPECT_EQ(Count(pool.GetUsedList()), 2);
}

TEST_F(LevelPoolTest, AFailedCreateAddsNothingAndEndsTheRequest)
{
    // The library refuses negative template ids: nothing may reach the free list and a request
    // must end instead of growing forever.
    CContainerPool entry = Entry(-7, 2, 10);
    CPool pool(&m_manager, &entry);
    pool.Init();
    EXPECT_EQ(pool.GetCreatedCount(), 0);
    EXPECT_TRUE(pool.GetFreeList().empty());
    // Stealing is allowed but the used list is empty, so null is the only possible answer.
    EXPECT_EQ(pool.GetElement(true, false), nullptr);
    EXPECT_EQ(pool.GetCreatedCount(), 0);
}

TEST_F(LevelPoolTest, LoadRegistersEffectsAndChangesOnlySizesOfAKnownTemplate)
{
    // Pool indexes follow the order of the entries: the plain template gets 0 and the effect gets
    // 1.
    m_pools.Load(std::vector<CContainerPool>{Entry(kPlain, 2, 4), Entry(kEffect, 2, 6)});
    m_pools.InitPools();
    ASSERT_EQ(m_pools.GetPools().size(), 2u);
    EXPECT_EQ(m_pools.GetPoolIndexForEffect("fx_spark"), 1);
    EXPECT_EQ(m_pools.GetPoolIndexForEffect("fx_none"), -1);
    // Only the effect's pool is listed; the plain template at index 0 is not one that gets
    // interrupted.
    EXPECT_EQ(m_pools.GetInterruptPools(), std::vector<int>{1});

    CComponentLevelPool component;
    // One entry for a template that already has a pool and one for a new template, so a single
    // load covers both paths.
    component.m_pools = {Entry(kPlain, 1, 9), Entry(kOtherEffect, 1, 1)};
    m_pools.Load(&component);
    ASSERT_EQ(m_pools.GetPools().size(), 3u);
    // The pool at index 0 is the same one with new sizes, not a second pool added for the
    // template.
    EXPECT_EQ(m_pools.GetPools()[0]->GetInitialSize(), 1);
    EXPECT_EQ(m_pools.GetPools()[0]->GetMaxSize(), 9);
    EXPECT_EQ(m_pools.GetPools()[0]->GetCreatedCount(), 2); // its elements stay
    // The new pool goes at the end, so indexes given out before the second load stay valid.
    EXPECT_EQ(m_pools.GetPoolIndexForEffect("fx_smoke"), 2);

    EXPECT_NE(m_pools.GetElementById(kEffect, false, false), nullptr);
    // An unknown template gives null even with stealing allowed; no pool is made on demand.
    EXPECT_EQ(m_pools.GetElementById(12345, true, false), nullptr);
    EXPECT_NE(m_pools.GetElementByIndex(0, false, false), nullptr);
    // With three pools the last index is 2, so 3 is the first one out of range.
    EXPECT_EQ(m_pools.GetElementByIndex(3, false, false), nullptr);
    EXPECT_EQ(m_pools.GetElementByIndex(-1, false, false), nullptr);
}

TEST_F(LevelPoolTest, InterruptPoolsAreReleasedAndRebuiltToTheirSize)
{
    m_pools.Load(std::vector<CContainerPool>{Entry(kPlain, 2, 8), Entry(kEffect, 2, 8)});
    m_pools.InitPools();
    CPool* effects = m_pools.GetPools()[1];
    CPool* plain = m_pools.GetPools()[0];
    // The first element is locked and the others are not, so the release below has to empty the
    // locked list as well as the used one.
    for (int i = 0; i < 3; ++i) // the third grows by max(3, min(5, 6)) = 5 to 7
        m_pools.GetElementByIndex(1, false, i == 0);
    ASSERT_EQ(effects->GetCreatedCount(), 7);
    CGameObject* plainElement = m_pools.GetElementByIndex(0, false, false);

    m_pools.ClearInterruptPools();
    // The objects themselves are gone, not just returned to the free list. Pointers handed out
    // from this pool must not be used after this.
    EXPECT_EQ(effects->GetCreatedCount(), 0);
    EXPECT_TRUE(effects->GetFreeList().empty() && effects->GetUsedList().empty() &&
                effects->GetLockedList().empty());
    EXPECT_EQ(plain->GetUsedList(), std::list<CGameObject*>{plainElement}); // not an interrupt pool

    m_pools.ReinitInterruptPools();
    // The pool comes back at the 7 it had grown to, not at its initial 2, and with all of them
    // free.
    EXPECT_EQ(effects->GetCreatedCount(), 7);
    EXPECT_EQ(Count(effects->GetFreeList()), 7);

    // Takes back the plain element that was still in use, so both objects of that pool are free
    // again.
    m_pools.Reset();
    EXPECT_EQ(Count(plain->GetFreeList()), 2);

    // A template that is both an effect and a bullet is one interrupt pool, released and rebuilt
    // once: it comes back with the elements it had.
    m_pools.Load(std::vector<CContainerPool>{Entry(kTracer, 4, 8)});
    // Only the new pool needs its elements; the two before it already have theirs.
    m_pools.GetPools()[2]->Init();
    // Makes sure the template really has a bullet component, otherwise the check on the single
    // listing would prove nothing.
    ASSERT_NE(m_manager.GetComponentTemplateFromObject(kTracer, 26), nullptr);
    // Index 2 must appear once although the template qualifies as an interrupt pool in two ways.
    EXPECT_EQ(m_pools.GetInterruptPools(), (std::vector<int>{1, 2}));
    m_pools.ClearInterruptPools();
    m_pools.ReinitInterruptPools();
    EXPECT_EQ(m_pools.GetPools()[2]->GetCreatedCount(), 4);
    EXPECT_EQ(Count(m_pools.GetPools()[2]->GetFreeList()), 4);
    m_pools.Destroy();
    EXPECT_TRUE(m_pools.GetPools().empty());
    // Destroy also forgets the effect names. An index left behind would point to a pool that no
    // longer exists.
    EXPECT_EQ(m_pools.GetPoolIndexForEffect("fx_spark"), -1);
}

TEST_F(LevelPoolTest, FreeEffectsInAreaTouchesOnlyEffectPools)
{
    m_pools.Load(std::vector<CContainerPool>{Entry(kPlain, 1, 1), Entry(kEffect, 1, 1)});
    m_pools.InitPools();
    CGameObject* plain = m_pools.GetElementByIndex(0, false, false);
    CGameObject* spark = m_pools.GetElementByIndex(1, false, false);
    // Both elements stand at the same point inside the box, so only the kind of pool can make the
    // difference.
    Place(plain, {0, 0, 0});
    Place(spark, {0, 0, 0});
    m_pools.FreeEffectsInArea(vitrel::core::aabbox3d<float>({-1, -1, -1}, {1, 1, 1}));
    EXPECT_TRUE(plain->IsEnabled());
    EXPECT_FALSE(spark->IsEnabled());
}

TEST(LevelPoolsRecordTest, TheLibraryPoolsComeFirstWhenTheRecordAsksForThem)
{
    GolTemplate library;
    // The object under which the level looks for the library's own pools; its component 56 holds
    // the entries.
    library.id = 13598;
    library.name = "level_pools";
    testsupport::GolBytes record;
    // The count comes before the entries, each written as template, initial count and maximum: 500
    // with 1 of 5, then 501 with 1 of 1.
    record.Count(2).Int(kPlain).Int(1).Int(5).Int(kEffect).Int(1).Int(1);
    library.components = {GolComponent{56, true, record}};
    GolTemplate plain;
    plain.id = kPlain;
    plain.name = "plain";
    plain.components = {GolComponent{48, true, {}}};
    GolTemplate effect;
    effect.id = kEffect;
    effect.name = "spark";
    effect.components = {GolComponent{71, true, GolEffectRecord("fx_spark")}};
    GolTemplate other;
    other.id = kOtherEffect;
    other.name = "smoke";
    other.components = {GolComponent{71, true, GolEffectRecord("fx_smoke")}};
    GolLibraryWriter writer;
    writer.Add(library).Add(plain).Add(effect).Add(other);
    const std::vector<std::uint8_t> bytes = writer.Write();

    for (bool useLibrary : {true, false})
    {
        SCOPED_TRACE(useLibrary);
        // A new level for each round, so pools made with the library do not carry over into the
        // round without it.
        CLevel level;
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        ASSERT_TRUE(level.GetGameObjectManager()->Load(&stream));
        // The record lists the new template before the known one, so the order of the resulting
        // pools shows which source was applied first.
        level.ApplyPoolsRecord({Entry(kOtherEffect, 0, 2), Entry(kPlain, 3, 6)}, useLibrary);
        std::vector<int> templates;
        for (CPool* pool : level.GetPools())
            templates.push_back(pool->GetTemplateId());
        CPool* plainPool = level.FindPool(kPlain);
        ASSERT_NE(plainPool, nullptr);
        // The record's entry for a template the library already declared changes its sizes only.
        EXPECT_EQ(plainPool->GetMaxSize(), 6);
        // The library asked for 1, so getting 3 shows that elements are made only after both
        // sources have been merged.
        EXPECT_EQ(plainPool->GetCreatedCount(), 3); // initialised at the record's size
        if (useLibrary)
        {
            // The plain pool keeps the place the library gave it, and only the template new to the
            // record is added at the end.
            EXPECT_EQ(templates, (std::vector<int>{kPlain, kEffect, kOtherEffect}));
        }
        else
        {
            // Without the library the pools follow the record's own order, and the effect that
            // only the library lists gets none.
            EXPECT_EQ(templates, (std::vector<int>{kOtherEffect, kPlain}));
        }
    }
}

TEST(LevelPoolsRecordTest, OneBoundCoversTheLibraryPoolsAndTheRecordTogether)
{
    // The library's pool component (object 13598, component 56), laid out byte by byte (the
    // library's words are big-endian): two entries, the first asking for 600,000 objects of
    // template 500, the second for up to 8,000 of template 501.
    const std::vector<std::uint8_t> component = {
        0x00, 0x00, 0x00, 0x02,                         // two entries
        0x00, 0x00, 0x01, 0xF4, 0x00, 0x09, 0x27, 0xC0, // template 500, initial 600,000
        0x00, 0x09, 0x27, 0xC0,                         // maximum 600,000
        0x00, 0x00, 0x01, 0xF5, 0x00, 0x00, 0x00, 0x00, // template 501, initial 0
        0x00, 0x00, 0x1F, 0x40,                         // maximum 8,000
    };
    // Added as single bytes, so the layout does not depend on how the writer stores whole numbers.
    testsupport::GolBytes record;
    for (std::uint8_t byte : component)
        record.Byte(byte);
    GolTemplate library;
    library.id = 13598;
    library.name = "level_pools";
    library.components = {GolComponent{56, true, record}};
    GolTemplate plain;
    plain.id = kPlain;
    plain.name = "plain";
    plain.components = {GolComponent{48, true, {}}};
    GolTemplate effect;
    effect.id = kEffect;
    effect.name = "spark";
    effect.components = {GolComponent{71, true, GolEffectRecord("fx_spark")}};
    GolTemplate other;
    other.id = kOtherEffect;
    other.name = "smoke";
    other.components = {GolComponent{71, true, GolEffectRecord("fx_smoke")}};
    GolLibraryWriter writer;
    writer.Add(library).Add(plain).Add(effect).Add(other);
    const std::vector<std::uint8_t> bytes = writer.Write();

    struct Case
    {
        const char* what;
        std::vector<CContainerPool> entries; // the level record's own
        std::vector<int> pools;              // template ids of the pools made
        std::vector<int> maxima;             // their maximum sizes
        std::vector<int> skipped;            // templates whose entries were logged and skipped
    };
    // The bound works on declared sizes: the library's 8,000 count although no object of that pool
    // is made at the start. An entry with initial 193 and maximum 0 counts as 193, and 8,000 + 193
    // is one too many. Cut down to 1, the same pool leaves room for exactly 8,191. The 600,000
    // entry is past the bound by itself, so it is skipped in each case.
    const Case cases[] = {
        // 8,000 + 192 reaches the bound; one more is past it.
        {"the record fills the bound",
         {Entry(kOtherEffect, 0, 192)},
         {kEffect, kOtherEffect},
         {8000, 192},
         {kPlain}},
        {"the record passes the bound",
         {Entry(kOtherEffect, 193, 0)},
         {kEffect},
         {8000},
         {kPlain, kOtherEffect}},
        // Shrinking the library's pool makes room for the next entry.
        {"the record shrinks a library pool first",
         {Entry(kEffect, 1, 1), Entry(kOtherEffect, 0, 8191)},
         {kEffect, kOtherEffect},
         {1, 8191},
         {kPlain}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CLevel level;
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        ASSERT_TRUE(level.GetGameObjectManager()->Load(&stream));
        // Started after the library has loaded and before the record is applied, so it holds the
        // messages of that step alone.
        vitrel::test::LogCapture log;
        level.ApplyPoolsRecord(c.entries, true);
        std::vector<int> templates;
        std::vector<int> maxima;
        int created = 0;
        for (CPool* pool : level.GetPools())
        {
            templates.push_back(pool->GetTemplateId());
            maxima.push_back(pool->GetMaxSize());
            // Adds up the objects really made, since a bound on declared sizes is of use only if
            // these stay within it too.
            created += pool->GetCreatedCount();
        }
        EXPECT_EQ(templates, c.pools);
        EXPECT_EQ(maxima, c.maxima);
        EXPECT_LE(created, ILevelPool::kMaxPooledObjects);
        std::vector<int> skipped;
        // The outer loop follows the log, so `skipped` is in the order of the messages: the
        // library's entry comes before the record's. The search text has words on both sides of
        // the id, so it matches the whole number only.
        for (const auto& entry : log.entries)
            for (int id : {kPlain, kEffect, kOtherEffect})
                if (entry.text.find("entry of object " + std::to_string(id) + " would bring") !=
                    std::string::npos)
                    skipped.push_back(id);
        EXPECT_EQ(skipped, c.skipped);
    }
}

} // namespace
