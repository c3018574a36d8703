/*
 * Checks a CGameObject as a holder of components and as a link in the event chain from component
 * through object and zone to the global manager. Subscriptions travel up that chain one flush at a
 * time, while a raised event comes down within the call. Components are sorted into slots by their
 * id, and questions about team, health, targeting or death are passed to whatever fills the slot.
 * The later tests cover debug drawing, loading, pooling and the home zone. Components are given to
 * the object with new, and the tests do not delete them.
 */
#include "game/objects/TTarget.h"
#include "engine/scene/SViewFrustum.h"
#include "tests/support/services/CNullDamageReceiver.h"
#include "tests/support/services/CNullTargetable.h"
#include "ObjectFakes.h"

#include "engine/io/CMemoryStream.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CDebugDrawComponent.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/ITargetable.h"
#include "game/objects/IObjectPool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include "tests/support/services/CNullSoldierAI.h"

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

    // Declared before the zones, so it is built before them and destroyed after them; the objects
    // live inside the test bodies and go first.
    GlobalEventManager m_global;
    FakeZone m_zoneA{1};
    FakeZone m_zoneB{2};
    // Shared by the components of a test, so the order of calls across components can be checked,
    // not just the calls of one.
    std::vector<std::string> m_log;
};

// Each flush applies the requests waiting at one level and queues one at the next, so the order
// has to be object, zone, global. The two events raised on the way are lost, not kept: once the
// chain is complete, the listener has received just the third.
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
    // The event's entry stays in the map with an empty list; at() would throw if the entry itself
    // had been removed.
    EXPECT_TRUE(m_global.GetReceiverMap().at(35).empty());
}

// Without a zone the object subscribes directly at the global manager. Entering a zone moves that
// subscription to the zone, and changing zones moves it on, together with the membership and the
// node's parent.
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
    // The global manager has to be flushed before the zone here. Applying the object's request
    // makes the zone queue one of its own at the global manager; flushed in the opposite order,
    // that would be applied too, and the list for 27 would hold the zone instead of being empty.
    m_global.UpdateEvents(0);
    m_zoneA.UpdateEvents(0);
    EXPECT_TRUE(m_global.GetReceiverMap().at(27).empty()) << "left the global manager for the zone";
    EXPECT_EQ(m_zoneA.m_log, (std::vector<std::string>{"add"}));
    EXPECT_EQ(node->getParent(), &m_zoneA.m_node);

    object.SetZone(&m_zoneB);
    m_zoneA.UpdateEvents(0);
    m_zoneB.UpdateEvents(0);
    EXPECT_EQ(m_zoneA.m_log, (std::vector<std::string>{"add", "remove"}));
    EXPECT_EQ(m_zoneB.m_log, (std::vector<std::string>{"add"}));
    EXPECT_TRUE(m_zoneA.GetReceiverMap().at(27).empty());
    EXPECT_EQ(m_zoneB.GetReceiverMap().at(27).size(), 1u);
    EXPECT_EQ(node->getParent(), &m_zoneB.m_node);

    object.SetZone(&m_zoneB); // the same zone: nothing
    EXPECT_EQ(m_zoneB.m_log.size(), 1u);
}

// The component with id 33 makes the object a player, so it is added before SetZone. The zone is
// still recorded and returned by GetZone, but it neither lists the player nor relays its events.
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
        // The event is raised before the next flush, so the destroyed object must already be out
        // of reach then, and not only once the manager has tidied its list.
        object.reset();
        // Delivering to a deleted object would be a use after free.
        m_global.raiseAsync(EvGeneric(9));
        m_global.UpdateEvents(0);
        EXPECT_TRUE(m_global.GetReceiverMap().at(9).empty()) << "player " << player;
    }
}

// Event 21 is sent on each real change. 18 on disabling and 17 on enabling come before it, but
// only while the zone's active count is above 0.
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
        // The zone is shared by both cases, so its count is set before the new object enters it.
        // The listener joins only after SetZone, so nothing sent on entering can be in its list.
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
        // Not cleared between the two calls, unlike m_events, so it holds a 0 from disabling and a
        // 1 from enabling.
        EXPECT_EQ(listener.m_enableBytes, (std::vector<unsigned char>{0, 1}));
        object.SetZone(nullptr);
    }
}

// Components run in the order they were added, not by id, so 19 comes before 12. Time adds up to
// 20 + 15 = 35 and stands still while the object is disabled.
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
    // This one flag leaves the object disabled and invisible and its node hidden once Init has
    // run.
    record->m_visible = false;
    object.InitComponentBase(record, true);
    object.Init(&m_zoneA);

    EXPECT_EQ(object.GetId(), 42);
    EXPECT_FALSE(object.IsEnabled());
    EXPECT_FALSE(object.IsVisible());
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition().Z, 3.0f);
    EXPECT_EQ(node->m_animated, (std::vector<std::uint32_t>{0}));
    // A quarter turn in pitch: up turns to -y (degrees, not radians).
    EXPECT_NEAR(object.GetUp().Y, -1.0f, 1e-6f);
    // Taken as radians, 90 would give about -0.894 for Y and -0.448 for Z, so the two checks tell
    // the units apart.
    EXPECT_NEAR(object.GetUp().Z, 0.0f, 1e-6f);
    m_log.clear();
    object.Update(10);
    EXPECT_TRUE(m_log.empty());
}

// Id 45 fills both the soldier and the automat slot, and a later 44 takes over only the automat
// one. When two components share an id, GetComponent returns the first added; for an id that is
// absent it returns null.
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

/// A soldier AI as the object model sees it.
class FakeSoldier : public FakeComponent, public CNullSoldierAI
{
public:
    // The object needs both the id 45 and the soldier AI interface; a plain FakeComponent with
    // that id is not asked for a team.
    FakeSoldier(CGameObject* owner, int team, int keepUpdating)
        : FakeComponent(owner, 45), m_team(team), m_keepUpdating(keepUpdating)
    {
    }
    int GetTeam() const override { return m_team; }
    // Counts as keeping up only above zero: 1 forces the update, while 0 and -4 do not.
    int GetKeepUpdating() const override { return m_keepUpdating; }
    void SetAffected(bool affected) override { m_affected = affected; }
    bool IsAffected() const override { return m_affected; }
    int m_team;
    bool m_affected = false;
    int m_keepUpdating;
};

// A soldier's own team wins over the one set on the object: after SetTeam(3), a soldier of team 7
// still answers 7. An update is forced by a component of id 59 or by a soldier that keeps
// updating.
TEST_F(GameObjectTest, TeamAndForcedUpdateAskTheSoldierAIFirst)
{
    struct SCase
    {
        const char* name;
        std::function<void(CGameObject&)> add;
        int team; // after SetTeam(3)
        bool forceUpdate;
    };
    const SCase cases[] = {
        {"plain object", [](CGameObject&) {}, 3, false},
        {"enemy spawn point", [](CGameObject& o) { o.AddComponent(new FakeComponent(&o, 59)); }, 3, true},
        {"soldier not keeping up", [](CGameObject& o) { o.AddComponent(new FakeSoldier(&o, 7, 0)); }, 7,
         false},
        {"soldier keeping up", [](CGameObject& o) { o.AddComponent(new FakeSoldier(&o, 7, 1)); }, 7, true},
        {"soldier below zero", [](CGameObject& o) { o.AddComponent(new FakeSoldier(&o, 2, -4)); }, 2, false},
        {"spawn point and idle soldier",
         [](CGameObject& o)
         {
             // Either reason is enough, so the idle soldier does not cancel the spawn point's
             // forced update, while the team still comes from the soldier.
             o.AddComponent(new FakeSoldier(&o, 7, 0));
             o.AddComponent(new FakeComponent(&o, 59));
         },
         7, true},
        // Any other component of id 45 is no soldier AI and has no team to offer.
        {"other kind in the soldier slot", [](CGameObject& o) { o.AddComponent(new FakeComponent(&o, 45)); },
         3, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGameObject object(100);
        c.add(object);
        object.SetTeam(3);
        object.GiveUp();
        EXPECT_EQ(object.GetTeam(), c.team);
        EXPECT_EQ(object.ForceUpdate(), c.forceUpdate);
    }

    CGameObject object(100);
    EXPECT_EQ(object.GetTeam(), -1) << "no team until one is set";
    // Plain char is unsigned on some platforms, where this value reads as 254; GetTeam must give
    // -2 on those as well.
    object.SetTeam(static_cast<char>(-2));
    EXPECT_EQ(object.GetTeam(), -2) << "the team is a signed byte";
}

/// A soldier AI whose enemies are the teams above its own.
class TeamSoldier : public FakeSoldier
{
public:
    using FakeSoldier::FakeSoldier;
    bool IsEnemy(int team) const override { return team > m_team; }
};

// Without a soldier AI every object is an enemy, a missing one included; with one, its answer for
// the other's team decides, and a missing object is none.
TEST_F(GameObjectTest, IsEnemyAsksTheSoldierAIAndIsTrueWithoutOne)
{
    // Teams 1 and 5 lie on either side of the soldier's 3, so TeamSoldier answers no for the first
    // and yes for the second.
    CGameObject friendOf(1), foe(2);
    friendOf.SetTeam(1);
    foe.SetTeam(5);
    CGameObject plain(100);
    EXPECT_TRUE(plain.IsEnemy(&friendOf));
    EXPECT_TRUE(plain.IsEnemy(nullptr));
    CGameObject soldier(101);
    soldier.AddComponent(new TeamSoldier(&soldier, 3, 0));
    EXPECT_FALSE(soldier.IsEnemy(&friendOf));
    EXPECT_TRUE(soldier.IsEnemy(&foe));
    EXPECT_FALSE(soldier.IsEnemy(nullptr));
}

/// A health component (id 17) with fixed hit points, dead at zero.
class FixedHealth : public FakeComponent, public CNullDamageReceiver, public IHealthListeners
{
public:
    FixedHealth(CGameObject* owner, float health) : FakeComponent(owner, 17), m_health(health) {}
    // Damage is ignored, so the hit points change only through SetHealth or the field itself.
    void ReceiveDamage(CDamage&) override {}
    bool IsDead() const override { return m_health <= 0.0f; }
    // Deaths and hurts share one list, so a listener added through either getter is found through
    // both.
    CComponentListenerArray& GetDeathListeners() override { return m_listeners; }
    CComponentListenerArray& GetHurtListeners() override { return m_listeners; }
    float GetHealth() const override { return m_health; }
    void SetHealth(float health) override { m_health = health; }
    float GetMaxHealth() const override { return 100.0f; }
    float m_health;
    CComponentListenerArray m_listeners;
};

/// A targetable component (id 18) that is always targetable.
class AlwaysTargetable : public FakeComponent, public CNullTargetable
{
public:
    explicit AlwaysTargetable(CGameObject* owner) : FakeComponent(owner, 18) {}
    bool IsTargetable() const override { return true; }
    bool IsTargetVisible() const override { return true; }
    bool CheckCollisionWithRay(const Capsule&, TTarget&, bool, bool) override { return false; }
};

// The answers are asked of whatever component fills the slot now, even after an earlier answer
// came from another component, or from none.
TEST_F(GameObjectTest, HealthAndTargetingAnswersFollowTheComponentInTheSlot)
{
    CGameObject object(100);
    // Run after each change to the same object, so an answer remembered from an earlier component
    // would show up as a failure.
    auto expectAnswers = [&object](bool dead, float health, bool targetable)
    {
        EXPECT_EQ(object.IsDead(), dead);
        EXPECT_FLOAT_EQ(object.GetHealth(), health);
        EXPECT_EQ(object.IsTargetable(), targetable);
    };
    {
        SCOPED_TRACE("no components: without health the object counts as dead");
        expectAnswers(true, 0.0f, false);
    }
    {
        SCOPED_TRACE("components of those ids that answer nothing: no hit points, so dead");
        // Having the right id is not enough: these two lack the health and targeting interfaces,
        // so the object answers as if the slots were empty.
        object.AddComponent(new FakeComponent(&object, 17));
        object.AddComponent(new FakeComponent(&object, 18));
        expectAnswers(true, 0.0f, false);
    }
    {
        SCOPED_TRACE("a dead health component and a targetable one");
        object.AddComponent(new FixedHealth(&object, 0.0f));
        object.AddComponent(new AlwaysTargetable(&object));
        expectAnswers(true, 0.0f, true);
    }
    {
        SCOPED_TRACE("a living health component in its place");
        // The latest health component answers although two older ones of id 17 are still there,
        // the reverse of GetComponent, which returns the first.
        object.AddComponent(new FixedHealth(&object, 40.0f));
        expectAnswers(false, 40.0f, true);
        object.SetHealth(0.0f);
        expectAnswers(true, 0.0f, true);
    }
}

/// A targetable component whose frustum test always finds a body and counts its calls.
class FrustumTargetable : public FakeComponent, public CNullTargetable
{
public:
    FrustumTargetable(CGameObject* owner, bool targetable)
        : FakeComponent(owner, 18), m_targetable(targetable)
    {
    }
    bool IsTargetable() const override { return m_targetable; }
    // Finds a body whatever the frustum is and leaves the target as it was, so a false result can
    // only come from the object.
    bool CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum&, TTarget&) override
    {
        ++m_calls;
        return true;
    }
    bool m_targetable;
    int m_calls = 0;
};

// The frustum test goes to the targetable component only while the object is targetable.
TEST_F(GameObjectTest, TheFrustumTestIsTheTargetableComponentsWhileTargetable)
{
    const vitrel::scene::SViewFrustum frustum;
    TTarget target;
    CGameObject bare(99);
    EXPECT_FALSE(bare.CheckCollisionWithFrustum(frustum, target)) << "no targetable component";
    for (const bool targetable : {true, false})
    {
        SCOPED_TRACE(targetable);
        CGameObject object(100);
        auto* component = new FrustumTargetable(&object, targetable);
        object.AddComponent(component);
        EXPECT_EQ(object.CheckCollisionWithFrustum(frustum, target), targetable);
        // With false, the component must not be called at all; calling it and then discarding its
        // answer would also return false but leave a count of 1.
        EXPECT_EQ(component->m_calls, targetable ? 1 : 0);
    }
}

/// A destroyable component (id 47) that is destroyed or not.
class FixedDestroyable : public FakeComponent, public CNullDamageReceiver
{
public:
    FixedDestroyable(CGameObject* owner, bool destroyed) : FakeComponent(owner, 47), m_destroyed(destroyed) {}
    bool IsDead() const override { return m_destroyed; }
    bool m_destroyed;
};

// The destroyable decides first; without one, an object lives only while it has a health
// component with hit points above 0.
TEST_F(GameObjectTest, IsDeadAsksTheDestroyableFirstAndCountsAnObjectWithoutHealthAsDead)
{
    // Absent and intact are different states: without a destroyable the hit points decide, whereas
    // an intact one keeps the object alive even with health at 0.
    enum class Destroyable
    {
        None,
        Intact,
        Destroyed
    };
    struct Case
    {
        const char* name;
        Destroyable destroyable;
        bool hasHealth;
        float health;
        bool dead;
    };
    // The 0.5 row fails if the hit points are ever cut to a whole number before the comparison,
    // since 0.5 would become 0 and count as dead.
    const Case cases[] = {
        {"neither health nor destroyable", Destroyable::None, false, 0.0f, true},
        {"health above 0", Destroyable::None, true, 40.0f, false},
        {"health just above 0", Destroyable::None, true, 0.5f, false},
        {"health at 0", Destroyable::None, true, 0.0f, true},
        {"health below 0", Destroyable::None, true, -5.0f, true},
        {"intact destroyable, no health", Destroyable::Intact, false, 0.0f, false},
        {"destroyed destroyable, no health", Destroyable::Destroyed, false, 0.0f, true},
        {"intact destroyable beside health at 0", Destroyable::Intact, true, 0.0f, false},
        {"destroyed destroyable beside health above 0", Destroyable::Destroyed, true, 40.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGameObject object(100);
        if (c.hasHealth)
            object.AddComponent(new FixedHealth(&object, c.health));
        if (c.destroyable != Destroyable::None)
            object.AddComponent(new FixedDestroyable(&object, c.destroyable == Destroyable::Destroyed));
        EXPECT_EQ(object.IsDead(), c.dead);
    }
}

/// Records debug drawing in a shared log.
class DrawingComponent : public FakeComponent
{
public:
    using FakeComponent::FakeComponent;
    void RenderDebug() override { Note("render"); }
};

// Derives from the real debug-draw component, so it lacks FakeComponent's logging and writes its
// id, 36, into the entries itself. The log belongs to the fixture and outlives the object.
class CountingDebugDraw : public CDebugDrawComponent
{
public:
    CountingDebugDraw(CGameObject* owner, std::vector<std::string>* log)
        : CDebugDrawComponent(owner), m_log(log)
    {
    }
    void RenderDebug() override { m_log->push_back("36:render"); }
    void Draw() override { m_log->push_back("36:draw"); }
    std::vector<std::string>* m_log;
};

// RenderDebug goes to the enabled components in the order they were added; Draw on the debug-draw
// component follows after that pass, so its entry comes last.
TEST_F(GameObjectTest, DrawRendersEnabledComponentsThenTheDebugDrawComponent)
{
    CGameObject object(100);
    auto* debugDraw = new CountingDebugDraw(&object, &m_log);
    auto* disabled = new DrawingComponent(&object, 17, &m_log);
    object.AddComponent(new DrawingComponent(&object, 12, &m_log));
    object.AddComponent(debugDraw);
    object.AddComponent(disabled);
    disabled->Enable(false);

    object.Draw();
    EXPECT_EQ(m_log, (std::vector<std::string>{"12:render", "36:render", "36:draw"}));

    // A disabled debug-draw component is still drawn; it only misses its own debug rendering.
    m_log.clear();
    debugDraw->Enable(false);
    object.Draw();
    EXPECT_EQ(m_log, (std::vector<std::string>{"12:render", "36:draw"}));

    m_log.clear();
    // Disabling the object stops the debug-draw component's Draw too, which disabling the
    // component alone did not.
    object.Enable(false);
    object.Draw();
    EXPECT_TRUE(m_log.empty());
}

TEST_F(GameObjectTest, DebugDrawComponentReadsItsPerInstanceRecordPast)
{
    CGameObject object(100);
    CDebugDrawComponent component(&object);
    // The record is four bytes, high byte first: 0, 0, 0, 9 reads as 9, where the opposite order
    // would give 150994944. The fifth byte lies beyond the record, so the position must stop at 4.
    const unsigned char data[] = {0, 0, 0, 9, 0xAB};
    CMemoryStream stream(data, sizeof data, false);
    component.Load(&stream);
    EXPECT_EQ(stream.GetPos(), 4);
    ASSERT_NE(component.GetTemplate(), nullptr);
    EXPECT_EQ(static_cast<CComponentDebugDraw*>(component.GetTemplate())->m_value, 9);
    // Loading from no stream must simply return; the component stays usable afterwards.
    component.Load(nullptr);
    EXPECT_EQ(component.GetType(), 36);
}

// Both objects get the same flash, but only the one with component 33 passes it to the level, so a
// single 300 is recorded.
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

// Stands in for the pool at the far end of ReqInvalidate. It notes the object and calls back into
// its Invalidate while ReqInvalidate is still running. A second return of the same object would
// add a second entry, so the size of m_freed counts returns.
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

// A pooled object starts out not handed out, and Validate changes that. ReqInvalidate reaches the
// pool only in between, so neither an early call nor a repeated one returns the object twice.
// Going back also hides it and takes it out of its zone.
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

// The home zone has to be set before Init, which is given zone A but leaves the object in B. The
// component with id 19 makes it a moving object, and its own init is the last thing logged.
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
