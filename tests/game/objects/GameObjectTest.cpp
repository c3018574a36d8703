#include "ObjectFakes.h"

#include "game/objects/CComponentBase.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/IObjectPool.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fakes;

namespace
{

class GameObjectTest : public testing::Test
{
protected:
    /// Flushes object, zone and global once each, in the order the frame does.
    void Frame(CGameObject& object, FakeZone& zone)
    {
        m_global.update(33.0f);
        zone.UpdateEvents(33);
        object.Update(33);
    }

    GlobalEventManager m_global;
    FakeZone m_zoneA{1};
    FakeZone m_zoneB{2};
    std::vector<std::string> m_log;
};

TEST_F(GameObjectTest, ComponentSubscriptionReachesGlobalEventsAfterThreeFlushes)
{
    CGameObject object(100);
    object.SetZone(&m_zoneA);
    auto* listener = new ListeningComponent(&object, 45);
    object.AddComponent(listener);
    listener->Subscribe(35);

    object.UpdateEvents(0); // object applies the attach and asks the zone
    m_global.raiseAsync(EvGeneric(35));
    m_zoneA.UpdateEvents(0); // zone applies it and asks the global manager
    m_global.raiseAsync(EvGeneric(35));
    EXPECT_TRUE(listener->m_received.empty());
    m_global.UpdateEvents(0);
    m_global.raiseAsync(EvGeneric(35));
    EXPECT_EQ(listener->m_received, (std::vector<std::uint32_t>{35}));

    // A disabled object passes nothing on, but keeps its subscriptions.
    object.Enable(false);
    m_global.raiseAsync(EvGeneric(35));
    EXPECT_EQ(listener->m_received.size(), 1u);
    object.Enable(true);
    m_global.raiseAsync(EvGeneric(35));
    EXPECT_EQ(listener->m_received.size(), 2u);

    // The last receiver going detaches the relay up the chain.
    object.detach(35, listener);
    object.UpdateEvents(0);
    m_zoneA.UpdateEvents(0);
    m_global.UpdateEvents(0);
    EXPECT_TRUE(m_global.GetReceiverMap().at(35).empty());
}

TEST_F(GameObjectTest, SetZoneMovesMembershipSubscriptionsAndNode)
{
    CGameObject object(100);
    auto* node = new FakeSceneNode("object");
    object.SetSceneNode(node);
    auto* listener = new ListeningComponent(&object, 17);
    object.AddComponent(listener);
    listener->Subscribe(27);
    object.UpdateEvents(0); // no zone yet: subscribed at the global manager
    m_global.UpdateEvents(0);
    EXPECT_EQ(m_global.GetReceiverMap().at(27).size(), 1u);

    object.SetZone(&m_zoneA);
    m_global.UpdateEvents(0);
    m_zoneA.UpdateEvents(0);
    EXPECT_TRUE(m_global.GetReceiverMap().at(27).empty()) << "left the global manager for the zone";
    EXPECT_EQ(m_zoneA.m_log, (std::vector<std::string>{"add"}));
    EXPECT_EQ(node->m_parent, &m_zoneA.m_node);

    object.SetZone(&m_zoneB);
    m_zoneA.UpdateEvents(0);
    m_zoneB.UpdateEvents(0);
    EXPECT_EQ(m_zoneA.m_log, (std::vector<std::string>{"add", "remove"}));
    EXPECT_EQ(m_zoneB.m_log, (std::vector<std::string>{"add"}));
    EXPECT_TRUE(m_zoneA.GetReceiverMap().at(27).empty());
    EXPECT_EQ(m_zoneB.GetReceiverMap().at(27).size(), 1u);
    EXPECT_EQ(node->m_parent, &m_zoneB.m_node);

    object.SetZone(&m_zoneB); // the same zone: nothing
    EXPECT_EQ(m_zoneB.m_log.size(), 1u);
}

TEST_F(GameObjectTest, PlayerObjectStaysAtTheGlobalManagerAndOutOfZoneLists)
{
    CGameObject player(100);
    auto* listener = new ListeningComponent(&player, 33); // the player component
    player.AddComponent(listener);
    ASSERT_TRUE(player.IsPlayer());
    player.SetZone(&m_zoneA);
    listener->Subscribe(4);
    player.UpdateEvents(0);
    m_global.UpdateEvents(0);
    m_global.raiseAsync(EvGeneric(4));
    EXPECT_EQ(listener->m_received.size(), 1u) << "two flushes: object, then global";
    EXPECT_TRUE(m_zoneA.m_log.empty());
    EXPECT_EQ(m_zoneA.GetReceiverMap().count(4), 0u);

    player.SetZone(&m_zoneB);
    EXPECT_TRUE(m_zoneB.m_log.empty());
    EXPECT_EQ(player.GetZone(), &m_zoneB);
}

TEST_F(GameObjectTest, DestroyingAnObjectWithdrawsItsGlobalSubscriptions)
{
    for (bool player : {false, true})
    {
        auto object = std::make_unique<CGameObject>(100);
        auto* listener = new ListeningComponent(object.get(), player ? 33 : 17);
        object->AddComponent(listener);
        listener->Subscribe(9);
        object->UpdateEvents(0);
        m_global.UpdateEvents(0);
        object.reset();
        // Delivering to a deleted object would be a use after free.
        m_global.raiseAsync(EvGeneric(9));
        m_global.UpdateEvents(0);
        EXPECT_TRUE(m_global.GetReceiverMap().at(9).empty()) << "player " << player;
    }
}

TEST_F(GameObjectTest, EnableSendsActivationAndStateEvents)
{
    struct Case
    {
        int activeCount;
        std::vector<int> disableEvents;
        std::vector<int> enableEvents;
    };
    for (const Case& c : {Case{1, {18, 21}, {17, 21}}, Case{0, {21}, {21}}})
    {
        CGameObject object(100);
        m_zoneA.m_active = c.activeCount;
        object.SetZone(&m_zoneA);
        FakeComponent listener(&object, 45);
        object.GetListeners().AddComponent(&listener);

        object.Enable(true); // already enabled: nothing
        EXPECT_TRUE(listener.m_events.empty());
        object.Enable(false);
        EXPECT_EQ(listener.m_events, c.disableEvents);
        listener.m_events.clear();
        object.Enable(true);
        EXPECT_EQ(listener.m_events, c.enableEvents);
        EXPECT_EQ(listener.m_enableBytes, (std::vector<unsigned char>{0, 1}));
        object.SetZone(nullptr);
    }
}

TEST_F(GameObjectTest, UpdateRunsEnabledComponentsInOrderOnlyWhileEnabled)
{
    CGameObject object(100);
    auto* first = new FakeComponent(&object, 19, &m_log);
    auto* skipped = new FakeComponent(&object, 17, &m_log);
    auto* last = new FakeComponent(&object, 12, &m_log);
    object.AddComponent(first);
    object.AddComponent(skipped);
    object.AddComponent(last);
    skipped->Enable(false);

    object.Update(20);
    object.Update(15);
    EXPECT_EQ(m_log, (std::vector<std::string>{"19:update", "12:update", "19:update", "12:update"}));
    EXPECT_EQ(object.GetTimeAccumulator(), 35);

    m_log.clear();
    object.Enable(false);
    object.Update(20);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(object.GetTimeAccumulator(), 35);
}

TEST_F(GameObjectTest, InitAppliesTheBaseRecordAndAnInvisibleObjectStartsDisabled)
{
    CGameObject object(100);
    auto* node = new FakeSceneNode("object");
    object.SetSceneNode(node);
    object.AddComponent(new FakeComponent(&object, 17, &m_log));
    auto* record = new CComponentBase();
    record->m_id = 42;
    record->m_position = vector3df(1, 2, 3);
    record->m_rotation = vector3df(90, 0, 0);
    record->m_scale = vector3df(2, 2, 2);
    record->m_visible = false;
    object.InitComponentBase(record, true);
    object.Init(&m_zoneA);

    EXPECT_EQ(object.GetId(), 42);
    EXPECT_FALSE(object.IsEnabled());
    EXPECT_FALSE(object.IsVisible());
    EXPECT_FALSE(node->m_visible);
    EXPECT_EQ(node->m_position.Z, 3.0f);
    EXPECT_EQ(node->m_animated, (std::vector<std::uint32_t>{0}));
    // A quarter turn in pitch: up turns to -y (degrees, not radians).
    EXPECT_NEAR(object.GetUp().Y, -1.0f, 1e-6f);
    EXPECT_NEAR(object.GetUp().Z, 0.0f, 1e-6f);
    m_log.clear();
    object.Update(10);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(GameObjectTest, ComponentSlotsFollowTheComponentKind)
{
    CGameObject object(100);
    auto* soldier = new FakeComponent(&object, 45);
    auto* civilian = new FakeComponent(&object, 44);
    auto* health = new FakeComponent(&object, 17);
    auto* health2 = new FakeComponent(&object, 17);
    object.AddComponent(soldier);
    EXPECT_EQ(object.m_soldierAIComponent, soldier);
    EXPECT_EQ(object.m_automatAIComponent, soldier);
    object.AddComponent(civilian);
    EXPECT_EQ(object.m_soldierAIComponent, soldier);
    EXPECT_EQ(object.m_automatAIComponent, civilian);
    object.AddComponent(health);
    object.AddComponent(health2);
    EXPECT_EQ(object.GetComponent(17), health);
    EXPECT_EQ(object.GetComponent(99), nullptr);
    EXPECT_FALSE(object.IsPlayer());
}

TEST_F(GameObjectTest, ReceiveFlashReachesTheLevelOnlyForThePlayer)
{
    FakeLevel level;
    CGameObject other(100);
    other.ReceiveFlash(300);
    EXPECT_TRUE(level.m_flashes.empty());
    CGameObject player(100);
    player.AddComponent(new FakeComponent(&player, 33));
    player.ReceiveFlash(300);
    EXPECT_EQ(level.m_flashes, (std::vector<int>{300}));
}

} // namespace

namespace
{

class FakePool : public IObjectPool
{
public:
    void FreeElement(CGameObject* object) override
    {
        m_freed.push_back(object);
        object->Invalidate();
    }
    std::vector<CGameObject*> m_freed;
};

TEST_F(GameObjectTest, PooledObjectGoesBackOnlyWhileHandedOut)
{
    FakePool pool;
    CGameObject object(100);
    object.SetPool(&pool);
    object.ReqInvalidate(); // not handed out yet
    EXPECT_TRUE(pool.m_freed.empty());

    object.Validate();
    object.SetZone(&m_zoneA);
    EXPECT_TRUE(object.IsVisible());
    object.ReqInvalidate();
    ASSERT_EQ(pool.m_freed.size(), 1u);
    EXPECT_FALSE(object.IsValid());
    EXPECT_FALSE(object.IsVisible());
    EXPECT_EQ(object.GetZone(), nullptr);
    object.ReqInvalidate();
    EXPECT_EQ(pool.m_freed.size(), 1u);
}

TEST_F(GameObjectTest, InitReturnsAMovingObjectToItsHomeZone)
{
    CGameObject object(100);
    object.AddComponent(new FakeComponent(&object, 19, &m_log)); // motion
    object.InitComponentBase(new CComponentBase(), true);
    object.SetHomeZone(&m_zoneB);
    object.Init(&m_zoneA);
    EXPECT_EQ(object.GetZone(), &m_zoneB);
    EXPECT_EQ(m_log.back(), "19:init");
    object.SetZone(nullptr);
}

} // namespace
