// The AI controller's enemy registry, alerts and groups, and what a zone unload takes out of them.

#include "engine/io/CMemoryStream.h"
#include "game/combat/CAIController.h"
#include "game/combat/CAIGroup.h"
#include "game/combat/CAwarenessComponent.h"
#include "game/objects/CDebugDrawComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IAIServices.h"
#include "game/objects/IEventRecv.h"
#include "tools/gol/AwarenessRecordWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// Counts the global events of one id delivered at the flushes.
struct EventCounter : IEventRecv
{
    // The event itself is not looked at, so what is counted depends only on the id the counter is
    // attached to.
    void onEvent(const IEvent*, const EventManager*) override { ++count; }
    int count = 0;
};

/// Records the object events 19 (a target handed over) an object receives.
struct HandOverListener : IComponent
{
    explicit HandOverListener(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 99; }
    void Update(int) override {}
    void OnEvent(int id, const void* data) override
    {
        // The data of this event is the address of a CGameObject pointer, not the object itself,
        // so the cast below goes to a pointer to a pointer and is dereferenced once. The id has to
        // be tested first, because the cast holds for this event only.
        if (id == CAIGroup::kTargetHandOverEvent)
            received.push_back(*static_cast<CGameObject* const*>(data));
    }
    std::vector<CGameObject*> received;
};

// Fixture with its own event manager, a counter on the all-enemies-dead event and a controller
// that tests may destroy or replace. Enemies are plain objects kept alive until the test ends, so
// the raw pointers handed to the controller and its groups stay valid throughout.
class AIControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_events.attach(CAIController::kAllEnemiesDeadEvent, &m_allDead);
        m_controller = std::make_unique<CAIController>(nullptr);
        // Subscriptions take effect at an update of the event manager, so this one is needed
        // before a test raises an unload event.
        Flush();
    }

    void TearDown() override
    {
        // Reset by hand because m_objects is declared after m_controller and would be destroyed
        // before it, leaving the controller with pointers to dead enemies.
        m_controller.reset();
        m_events.detach(CAIController::kAllEnemiesDeadEvent, &m_allDead);
    }

    /// A soldier-like object, with an awareness component when asked.
    CGameObject* Enemy(bool withAwareness = true)
    {
        // The vector holds pointers, so growing it for later enemies does not move this one.
        m_objects.push_back(std::make_unique<CGameObject>(1));
        CGameObject* object = m_objects.back().get();
        if (withAwareness)
        {
            auto* awareness = new CAwarenessComponent(object);
            object->AddComponent(awareness);
            // The calm view (500 units, 90 degrees) and the alerted view (2000 units, 180 degrees)
            // differ in both values, so a test can tell from the distance alone which one is in
            // force.
            testsupport::AwarenessRecord record;
            record.calmViewDistance = 500.0f;
            record.calmFieldOfView = 90.0f;
            record.alertViewDistance = 2000.0f;
            record.alertFieldOfView = 180.0f;
            testsupport::GolBytes bytes = record.Write();
            CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
            awareness->Load(&stream);
            awareness->Init();
        }
        return object;
    }

    // Delivers the events queued so far without letting any time pass.
    void Flush() { m_events.UpdateEvents(0); }

    // False for a calm object and also for one with no awareness at all.
    static bool Alerted(CGameObject* object)
    {
        IAwareness* awareness = IAwareness::Of(object);
        return awareness != nullptr && awareness->IsAlerted();
    }

    GlobalEventManager m_events;
    EventCounter m_allDead;
    std::unique_ptr<CAIController> m_controller;
    std::vector<std::unique_ptr<CGameObject>> m_objects;
};

// Both global pointers must be set by the constructor and cleared by the destructor. TearDown then
// resets an already empty pointer, which does nothing.
TEST_F(AIControllerTest, InstallsItselfWhileItExists)
{
    EXPECT_EQ(CAIController::Singleton, m_controller.get());
    EXPECT_EQ(IAIServices::Get(), m_controller.get());
    m_controller.reset();
    EXPECT_EQ(CAIController::Singleton, nullptr);
    EXPECT_EQ(IAIServices::Get(), nullptr);
}

// Each row gets a new controller and two new enemies, runs its steps, flushes once and then
// compares the registry, the event count, the group and the entry of a. Checks that have no column
// in the table sit inside the steps.
TEST_F(AIControllerTest, RegistryCases)
{
    using Steps = std::function<void(CAIController&, CGameObject * a, CGameObject * b)>;
    struct Case
    {
        const char* name;
        /// Steps over enemies a and b (both in group 7) and the controller.
        Steps steps;
        int enemies;
        /// Events 29 delivered.
        int allDead;
        bool groupActive;
        /// Member flags of a's entry.
        int aFlags;
    };
    const Case cases[] = {
        {"register twice counts once",
         [](CAIController& c, CGameObject* a, CGameObject*)
         {
             // The second call has to find a already registered; otherwise the count would be 2.
             c.RegisterEnemy(a);
             c.RegisterEnemy(a);
         },
         1, 0, true, CAIGroup::MEMBER_ACTIVE},
        {"register twice activates once: one unregistration deactivates",
         [](CAIController& c, CGameObject* a, CGameObject* b)
         {
             // b stays registered and keeps the group active, so the effect on a shows in the
             // count of 1 and in its cleared flags.
             c.RegisterEnemy(a);
             c.RegisterEnemy(b);
             c.RegisterEnemy(a);
             c.UnregisterEnemy(a);
         },
         1, 0, true, 0},
        {"unregistering an unknown object touches nothing but the melee slot",
         [](CAIController& c, CGameObject* a, CGameObject* b)
         {
             // a is the melee enemy without ever being registered. Unregistering it empties that
             // slot but leaves b counted, and event 29 stays away because the registry did not
             // become empty through this call.
             c.RegisterEnemy(b);
             c.SetMeleeEnemy(a);
             c.UnregisterEnemy(a);
             EXPECT_EQ(c.GetMeleeEnemy(), nullptr);
         },
         1, 0, true, 0},
        {"the last unregistration queues event 29 once",
         [](CAIController& c, CGameObject* a, CGameObject* b)
         {
             // The count goes 2, 1, 0 and the event is queued on reaching 0. The extra call for b
             // finds nothing to remove and must not queue a second one.
             c.RegisterEnemy(a);
             c.RegisterEnemy(b);
             c.UnregisterEnemy(a);
             c.UnregisterEnemy(b);
             c.UnregisterEnemy(b);
         },
         0, 1, false, 0},
        {"a new registration arms event 29 again",
         [](CAIController& c, CGameObject* a, CGameObject*)
         {
             // The count reaches 0 twice before the single flush, and both events are delivered:
             // queued events of the same id are not merged into one.
             c.RegisterEnemy(a);
             c.UnregisterEnemy(a);
             c.RegisterEnemy(a);
             c.UnregisterEnemy(a);
         },
         0, 2, false, 0},
        {"reset empties the registry without event 29, keeping the groups",
         [](CAIController& c, CGameObject* a, CGameObject* b)
         {
             // Reset does not deactivate members as UnregisterEnemy does, which is why the group
             // is still active and a still carries its flag while the count is 0.
             c.RegisterEnemy(a);
             c.RegisterEnemy(b);
             c.Reset();
             EXPECT_EQ(c.GetGroupById(7), c.GetGroups().front());
         },
         0, 0, true, CAIGroup::MEMBER_ACTIVE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Needed before the next line: make_unique builds the new controller before the assignment
        // destroys the old one, whose destructor could then clear the global pointers the new one
        // has just set.
        m_controller.reset();
        m_controller = std::make_unique<CAIController>(nullptr);
        // The counter outlives the rows, so each one starts it from zero.
        m_allDead.count = 0;
        CGameObject* a = Enemy(false);
        CGameObject* b = Enemy(false);
        CAIGroup* group = m_controller->CreateGroup(7);
        for (CGameObject* member : {a, b})
        {
            // The link is made from both ends, since the group lists its members and the object
            // separately holds its group.
            m_controller->AddGroupMember(group, member);
            member->SetGroup(group);
        }
        c.steps(*m_controller, a, b);
        // Event 29 is only queued by the steps; without the flush every count would be 0.
        Flush();
        EXPECT_EQ(m_controller->GetEnemyCount(), c.enemies);
        EXPECT_EQ(m_allDead.count, c.allDead);
        EXPECT_EQ(group->IsActive(), c.groupActive);
        // a was added first, so entry 0 is its own.
        EXPECT_EQ(group->GetMembers()[0].flags, c.aFlags);
    }
}

// Four enemies are registered and one alerts the rest. The fifth has awareness but is left out of
// the registry, which shows that the alert travels through the registry and not to every object
// that could hear it.
TEST_F(AIControllerTest, AlertEnemiesSkipsTheCallerTheAlertedAndTheUnaware)
{
    CGameObject* caller = Enemy();
    CGameObject* calm = Enemy();
    CGameObject* alerted = Enemy();
    CGameObject* unaware = Enemy(false);
    CGameObject* unregistered = Enemy();
    for (CGameObject* object : {caller, calm, alerted, unaware})
        m_controller->RegisterEnemy(object);
    // The alerted one carries the debug-draw component, which every alert tells its circles:
    // after its own alert the circle is wiped, so a second alert would show.
    auto* debugDraw = new CDebugDrawComponent(alerted);
    alerted->AddComponent(debugDraw);
    // The second argument is off, so this alert stays with the one enemy and calm is still calm
    // for the propagation below.
    IAwareness::Of(alerted)->Alert(true, false);
    EXPECT_FLOAT_EQ(debugDraw->m_visibilityDistance, 2000.0f);
    EXPECT_FLOAT_EQ(debugDraw->m_visibilityAngle, 180.0f);
    EXPECT_FLOAT_EQ(debugDraw->m_meleeAngle, 360.0f);
    // No alert writes a negative distance here, so the marker survives only if this enemy is not
    // alerted again.
    debugDraw->m_visibilityDistance = -1.0f;

    // Alerting with propagation reaches every other registered enemy through the controller.
    IAwareness::Of(caller)->Alert(true, true);
    EXPECT_TRUE(Alerted(caller));
    EXPECT_TRUE(Alerted(calm));
    // The distance has gone from 500 to 2000, so the propagated alert switched the view as well as
    // the flag.
    EXPECT_FLOAT_EQ(dynamic_cast<CAwarenessComponent*>(calm->m_awarenessComponent)->GetViewDistance(),
                    2000.0f);
    EXPECT_TRUE(Alerted(alerted));
    EXPECT_FLOAT_EQ(debugDraw->m_visibilityDistance, -1.0f) << "an alerted enemy is not alerted again";
    EXPECT_FALSE(Alerted(unregistered));

    // The caller itself is skipped: calm again, it stays calm when it alerts the others.
    IAwareness::Of(caller)->Alert(false, false);
    // Called directly this time, with the caller calm, so only a missing skip could alert it.
    m_controller->AlertEnemies(caller);
    EXPECT_FALSE(Alerted(caller));
}

// CreateGroup does not look for an existing id: the second group 3 is a separate object that
// counts in the list, but a lookup by id stops at the first.
TEST_F(AIControllerTest, GroupsAreFoundInCreationOrder)
{
    CAIGroup* first = m_controller->CreateGroup(3);
    CAIGroup* other = m_controller->CreateGroup(4);
    CAIGroup* duplicate = m_controller->CreateGroup(3);
    EXPECT_EQ(m_controller->GetGroupById(3), first);
    EXPECT_EQ(m_controller->GetGroupById(4), other);
    EXPECT_EQ(m_controller->GetGroupById(5), nullptr);
    EXPECT_NE(duplicate, first);
    EXPECT_EQ(m_controller->GetGroups().size(), 3u);

    // Membership keeps order; removing erases only the first entry of an object.
    CGameObject* a = Enemy(false);
    CGameObject* b = Enemy(false);
    // The entries run a, b, a; one removal takes the front one and leaves b, a.
    m_controller->AddGroupMember(first, a);
    m_controller->AddGroupMember(first, b);
    m_controller->AddGroupMember(first, a);
    m_controller->RemoveGroupMember(first, a);
    ASSERT_EQ(first->GetMembers().size(), 2u);
    EXPECT_EQ(first->GetMembers()[0].object, b);
    EXPECT_EQ(first->GetMembers()[1].object, a);
    // A null group has to be tolerated; getting past this call is the whole check.
    m_controller->AddGroupMember(nullptr, a);

    // Unlike Reset, this drops the groups too.
    m_controller->ClearAll();
    EXPECT_TRUE(m_controller->GetGroups().empty());
}

// One member holds the only place on the target, leaves, and the place must pass to the nearest
// member that is active and has none. From the target, the members stand at 100, 100, 300 and 10
// units, the last of them inactive.
TEST_F(AIControllerTest, ReleasedObjectiveGoesToTheNearestFreeActiveMember)
{
    CGameObject* target = Enemy(false);
    CGameObject* leaving = Enemy(false);
    CGameObject* nearFirst = Enemy(false);
    CGameObject* nearSecond = Enemy(false);
    CGameObject* far = Enemy(false);
    CGameObject* idle = Enemy(false);
    target->SetPosition(vector3df(0, 0, 0));
    nearFirst->SetPosition(vector3df(100, 0, 0));
    nearSecond->SetPosition(vector3df(0, 100, 0));
    far->SetPosition(vector3df(300, 0, 0));
    idle->SetPosition(vector3df(10, 0, 0));
    CAIGroup* group = m_controller->CreateGroup(1);
    std::vector<HandOverListener*> listeners;
    for (CGameObject* member : {leaving, nearFirst, nearSecond, far, idle})
    {
        group->AddMember(member);
        member->SetGroup(group);
        auto* listener = new HandOverListener(member);
        member->AddComponent(listener);
        member->GetListeners().AddComponent(listener);
        // Listeners follow member order: 0 leaving, 1 nearFirst, 2 nearSecond, 3 far, 4 idle.
        listeners.push_back(listener);
        // Registration is what makes a member active, so idle belongs to the group but cannot be
        // chosen.
        if (member != idle)
            m_controller->RegisterEnemy(member);
    }
    // A share of 20 percent of five members allows one attacker, so the first request succeeds and
    // the second gets null.
    group->SetObjective_KillTarget(target, 20);
    EXPECT_EQ(group->RequestTarget(leaving), target);
    EXPECT_EQ(group->RequestTarget(far), nullptr) << "one of five members is the quota";

    m_controller->UnregisterEnemy(leaving);
    // Equal distances: the first in member order wins; the inactive one nearer still does not.
    EXPECT_EQ(listeners[1]->received, (std::vector<CGameObject*>{target}));
    EXPECT_TRUE(listeners[2]->received.empty());
    EXPECT_TRUE(listeners[4]->received.empty());
    EXPECT_TRUE(group->IsActive());
}

// An unloaded object must vanish from each place that could still point at it: registry, melee
// slot, last target report and group.
TEST_F(AIControllerTest, ObjectsUnloadedWithTheirZoneLeaveRegistryAndGroups)
{
    CGameObject* a = Enemy();
    CGameObject* b = Enemy();
    CAIGroup* group = m_controller->CreateGroup(2);
    // a is entered twice on purpose. RemoveGroupMember would take out only one entry, but an
    // unload has to remove both, leaving one member of three.
    for (CGameObject* member : {a, b, a})
    {
        group->AddMember(member);
        member->SetGroup(group);
    }
    m_controller->RegisterEnemy(a);
    m_controller->RegisterEnemy(b);
    m_controller->SetMeleeEnemy(a);
    m_controller->RegisterLastPositionOfTarget(vector3df(1, 2, 3), a, nullptr);

    // The handler has run by the time raiseAsync returns, so the results are checked without a
    // flush.
    m_events.raiseAsync(EvGenericParam(CAIController::kObjectUnloadedEvent, a));
    EXPECT_EQ(m_controller->GetEnemyCount(), 1);
    EXPECT_FALSE(m_controller->IsEnemyRegistered(a));
    EXPECT_EQ(m_controller->GetMeleeEnemy(), nullptr);
    EXPECT_EQ(m_controller->GetLastTargetReporter(), nullptr);
    ASSERT_EQ(group->GetMembers().size(), 1u);
    EXPECT_EQ(group->GetMembers()[0].object, b);
    EXPECT_TRUE(group->IsActive());

    // The last registered enemy unloaded: nobody died, so no event 29.
    m_events.raiseAsync(EvGenericParam(CAIController::kObjectUnloadedEvent, b));
    // Would deliver an event 29 if one had been queued, which gives the zero count below its
    // meaning.
    Flush();
    EXPECT_EQ(m_controller->GetEnemyCount(), 0);
    EXPECT_EQ(m_allDead.count, 0);
    EXPECT_TRUE(group->GetMembers().empty());
    EXPECT_FALSE(group->IsActive());
}

} // namespace
