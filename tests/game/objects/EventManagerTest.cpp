#include "game/objects/EvGeneric.h"
#include "game/objects/EventManager.h"
#include "game/objects/GlobalEventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace
{

/// An event with a payload, to see that queued copies keep their bytes.
class EvPayload : public IEvent
{
public:
    EvPayload(std::uint32_t id, int value) : IEvent(id), m_value(value) {}
    std::uint32_t GetSize() const override { return sizeof(EvPayload); }
    int m_value;
};

class EvTooLarge : public IEvent
{
public:
    explicit EvTooLarge(std::uint32_t id) : IEvent(id) {}
    std::uint32_t GetSize() const override { return sizeof(EvTooLarge); }
    char m_bytes[EventManager::kEventSlotSize] = {};
};

struct Delivery
{
    int receiver;
    std::uint32_t id;
    int value;
};

/// Records what it receives into a shared log; an optional action runs inside the handler.
class Recorder : public IEventRecv
{
public:
    void onEvent(const IEvent* event, const EventManager* manager) override
    {
        const auto* payload = dynamic_cast<const EvPayload*>(event);
        const int value = payload != nullptr ? payload->m_value : -1;
        m_log->push_back(Delivery{m_name, event->m_id, value});
        if (m_action)
            m_action(event);
        // Read the event again after the action: it must still be intact.
        if (payload != nullptr)
            m_afterAction.push_back(payload->m_value);
    }

    int m_name = 0;
    std::vector<Delivery>* m_log = nullptr;
    std::function<void(const IEvent*)> m_action;
    std::vector<int> m_afterAction;
};

/// Records the hook calls.
class HookedManager : public EventManager
{
public:
    void OnReceiverAttached(unsigned int id, bool first) override
    {
        m_hooks.push_back({id, first ? 'A' : 'a'});
    }
    void OnReceiverDetached(unsigned int id, bool last) override
    {
        m_hooks.push_back({id, last ? 'D' : 'd'});
    }
    std::vector<std::pair<unsigned int, char>> m_hooks;
};

class EventManagerTest : public testing::Test
{
protected:
    EventManagerTest()
    {
        for (int i = 0; i < 3; ++i)
        {
            m_receivers[i].m_name = i;
            m_receivers[i].m_log = &m_log;
        }
    }

    std::vector<int> Names() const
    {
        std::vector<int> names;
        for (const Delivery& d : m_log)
            names.push_back(d.receiver);
        return names;
    }

    HookedManager m_manager;
    Recorder m_receivers[3];
    std::vector<Delivery> m_log;
};

TEST_F(EventManagerTest, ImmediateRaiseDeliversAtOnceQueuedRaiseWaitsForTheFlush)
{
    m_manager.attach(7, &m_receivers[0]);
    m_manager.raiseAsync(EvGeneric(7));
    EXPECT_TRUE(m_log.empty()) << "an attach takes effect only at the flush";

    m_manager.UpdateEvents(0);
    m_manager.raiseAsync(EvPayload(7, 11));
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].value, 11);

    m_manager.raiseSync(EvPayload(7, 12));
    m_manager.raiseSync(EvPayload(8, 99));
    m_manager.raiseSync(EvPayload(7, 13));
    EXPECT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_manager.GetQueuedEventCount(), 3u);
    m_manager.UpdateEvents(0);
    ASSERT_EQ(m_log.size(), 3u);
    EXPECT_EQ(m_log[1].value, 12);
    EXPECT_EQ(m_log[2].value, 13);
    EXPECT_EQ(m_manager.GetQueuedEventCount(), 0u);
}

TEST_F(EventManagerTest, ReceiversOfOneIdAreCalledInAscendingAddressOrder)
{
    // Attach in descending address order; delivery still ascends.
    m_manager.attach(3, &m_receivers[2]);
    m_manager.attach(3, &m_receivers[0]);
    m_manager.attach(3, &m_receivers[1]);
    m_manager.UpdateEvents(0);
    m_manager.raiseAsync(EvGeneric(3));
    EXPECT_EQ(Names(), (std::vector<int>{0, 1, 2}));
}

TEST_F(EventManagerTest, SubscriptionRequestsResolveInFavourOfTheLaterOne)
{
    // attach then detach in one frame: never attached, no hook.
    m_manager.attach(5, &m_receivers[0]);
    m_manager.detach(5, &m_receivers[0]);
    m_manager.UpdateEvents(0);
    m_manager.raiseAsync(EvGeneric(5));
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(m_manager.m_hooks.empty());

    // detach then attach in one frame on an attached pair: stays attached.
    m_manager.attach(6, &m_receivers[1]);
    m_manager.UpdateEvents(0);
    m_manager.detach(6, &m_receivers[1]);
    m_manager.attach(6, &m_receivers[1]);
    m_manager.UpdateEvents(0);
    m_manager.raiseAsync(EvGeneric(6));
    EXPECT_EQ(Names(), (std::vector<int>{1}));
}

TEST_F(EventManagerTest, DetachSilencesThePairBeforeTheFlush)
{
    m_manager.attach(4, &m_receivers[0]);
    m_manager.attach(4, &m_receivers[1]);
    m_manager.UpdateEvents(0);
    m_manager.raiseSync(EvGeneric(4));
    m_manager.detach(4, &m_receivers[0]);
    m_manager.raiseAsync(EvGeneric(4));
    EXPECT_EQ(Names(), (std::vector<int>{1}));
    m_manager.UpdateEvents(0);
    EXPECT_EQ(Names(), (std::vector<int>{1, 1}));
}

TEST_F(EventManagerTest, HooksReportFirstAndLastReceiver)
{
    m_manager.attach(9, &m_receivers[0]);
    m_manager.UpdateEvents(0);
    m_manager.attach(9, &m_receivers[0]); // already subscribed
    m_manager.attach(9, &m_receivers[1]);
    m_manager.UpdateEvents(0);
    m_manager.detach(9, &m_receivers[0]);
    m_manager.UpdateEvents(0);
    m_manager.detach(9, &m_receivers[1]);
    m_manager.detach(10, &m_receivers[1]); // never attached, no entry: no hook
    m_manager.UpdateEvents(0);
    EXPECT_EQ(m_manager.GetReceiverMap().count(9), 1u) << "an emptied entry stays";
    EXPECT_TRUE(m_manager.GetReceiverMap().at(9).empty());
    m_manager.attach(9, &m_receivers[2]);
    m_manager.UpdateEvents(0);

    const std::vector<std::pair<unsigned int, char>> expected = {{9, 'A'}, {9, 'a'}, {9, 'a'},
                                                                 {9, 'd'}, {9, 'D'}, {9, 'A'}};
    EXPECT_EQ(m_manager.m_hooks, expected);
}

TEST_F(EventManagerTest, DetachingDuringDeliverySkipsTheDetachedReceiver)
{
    m_manager.attach(2, &m_receivers[0]);
    m_manager.attach(2, &m_receivers[1]);
    m_manager.attach(2, &m_receivers[2]);
    m_manager.UpdateEvents(0);
    m_receivers[0].m_action = [this](const IEvent*) { m_manager.detach(2, &m_receivers[2]); };
    m_manager.raiseAsync(EvGeneric(2));
    EXPECT_EQ(Names(), (std::vector<int>{0, 1}));
    m_manager.UpdateEvents(0);
    EXPECT_EQ(m_manager.GetReceiverMap().at(2).size(), 2u);
}

TEST_F(EventManagerTest, EventsQueuedByHandlersWaitForTheNextFlushAndGrowthKeepsEventsIntact)
{
    m_manager.attach(1, &m_receivers[0]);
    m_manager.UpdateEvents(0);
    int raised = 0;
    m_receivers[0].m_action = [&](const IEvent* event)
    {
        // Queue enough to move the queue's storage while the event is still being used.
        if (static_cast<const EvPayload*>(event)->m_value < 100)
        {
            for (int i = 0; i < 64; ++i)
                m_manager.raiseSync(EvPayload(1, 100 + raised++));
        }
    };
    m_manager.raiseSync(EvPayload(1, 1));
    m_manager.raiseSync(EvPayload(1, 2));
    m_manager.UpdateEvents(0);
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_receivers[0].m_afterAction, (std::vector<int>{1, 2}));
    EXPECT_EQ(m_manager.GetQueuedEventCount(), 128u);

    m_manager.UpdateEvents(0);
    ASSERT_EQ(m_log.size(), 130u);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(m_log[2 + i].value, 100 + i);
    EXPECT_EQ(m_manager.GetQueuedEventCount(), 0u);
}

std::vector<std::pair<int, int>> NamesAndValues(const std::vector<Delivery>& log)
{
    std::vector<std::pair<int, int>> out;
    for (const Delivery& d : log)
        out.emplace_back(d.receiver, d.value);
    return out;
}

// A handler of an immediate event flushes the same manager: the pending attach takes effect and
// the new receiver, above the one being called, gets the event in the same walk; the queue is
// delivered by the nested flush.
TEST_F(EventManagerTest, AFlushInsideAnImmediateDeliveryTakesEffect)
{
    m_manager.attach(1, &m_receivers[0]);
    m_manager.attach(1, &m_receivers[2]);
    m_manager.UpdateEvents(0);
    m_manager.attach(1, &m_receivers[1]);
    m_receivers[0].m_action = [this](const IEvent* event)
    {
        if (static_cast<const EvPayload*>(event)->m_value == 0)
            m_manager.UpdateEvents(0);
    };
    m_manager.raiseSync(EvPayload(1, 1));
    m_manager.raiseSync(EvPayload(1, 2));
    m_manager.raiseAsync(EvPayload(1, 0));
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2},
                                                       {1, 2}, {2, 2}, {1, 0}, {2, 0}};
    EXPECT_EQ(NamesAndValues(m_log), expected);
    EXPECT_EQ(m_manager.GetQueuedEventCount(), 0u);
    EXPECT_EQ(m_manager.GetReceiverMap().at(1).size(), 3u);
}

// A nested flush that erases the receiver being called, and the next one, ends neither the walk
// nor reaches an erased receiver.
TEST_F(EventManagerTest, AFlushThatErasesTheCalledReceiverLeavesTheWalkSound)
{
    for (Recorder& r : m_receivers)
        m_manager.attach(1, &r);
    m_manager.UpdateEvents(0);
    m_receivers[0].m_action = [this](const IEvent*)
    {
        m_manager.detach(1, &m_receivers[0]);
        m_manager.detach(1, &m_receivers[1]);
        m_manager.UpdateEvents(0);
    };
    m_manager.raiseAsync(EvGeneric(1));
    EXPECT_EQ(Names(), (std::vector<int>{0, 2}));
    EXPECT_EQ(m_manager.GetReceiverMap().at(1).size(), 1u);
}

// A handler of a queued event flushes the same manager: the attach takes effect at once, but the
// queue stays with the outer flush, so every event is delivered once and later ones wait.
TEST_F(EventManagerTest, AFlushInsideAFlushLeavesTheQueueToTheOuterOne)
{
    m_manager.attach(1, &m_receivers[0]);
    m_manager.UpdateEvents(0);
    m_receivers[0].m_action = [this](const IEvent* event)
    {
        if (static_cast<const EvPayload*>(event)->m_value != 1)
            return;
        m_manager.attach(1, &m_receivers[1]);
        m_manager.raiseSync(EvPayload(1, 3));
        m_manager.UpdateEvents(0);
    };
    m_manager.raiseSync(EvPayload(1, 1));
    m_manager.raiseSync(EvPayload(1, 2));
    m_manager.UpdateEvents(0);
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {1, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(NamesAndValues(m_log), expected);
    EXPECT_EQ(m_manager.GetQueuedEventCount(), 1u);

    m_log.clear();
    m_manager.UpdateEvents(0);
    EXPECT_EQ(NamesAndValues(m_log), (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}}));
}

TEST_F(EventManagerTest, ClearingTheQueueDropsEventsButKeepsSubscriptionRequests)
{
    m_manager.attach(1, &m_receivers[0]);
    m_manager.raiseSync(EvGeneric(1));
    m_manager.ClearEventsFromQueue();
    m_manager.UpdateEvents(0);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_manager.GetReceiverMap().at(1).count(&m_receivers[0]), 1u);

    // Cleared by a handler during a flush: the rest of that flush's events are dropped, events
    // queued after the clear wait for the next flush.
    m_receivers[0].m_action = [this](const IEvent* event)
    {
        if (static_cast<const EvPayload*>(event)->m_value == 1)
        {
            m_manager.ClearEventsFromQueue();
            m_manager.raiseSync(EvPayload(1, 3));
        }
    };
    m_manager.raiseSync(EvPayload(1, 1));
    m_manager.raiseSync(EvPayload(1, 2));
    m_manager.UpdateEvents(0);
    ASSERT_EQ(m_log.size(), 1u);
    m_manager.UpdateEvents(0);
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_log[1].value, 3);
}

TEST_F(EventManagerTest, AnEventLargerThanASlotIsNotQueued)
{
    m_manager.raiseSync(EvTooLarge(1));
    EXPECT_EQ(m_manager.GetQueuedEventCount(), 0u);
}

TEST(GlobalEventManagerTest, SingletonLivesWithTheInstanceAndUpdateFlushes)
{
    EXPECT_EQ(GlobalEventManager::Singleton, nullptr);
    {
        GlobalEventManager global;
        EXPECT_EQ(GlobalEventManager::Singleton, &global);
        std::vector<Delivery> log;
        Recorder receiver;
        receiver.m_log = &log;
        global.attach(4, &receiver);
        global.raiseSync(EvGeneric(4));
        IUpdatable& updatable = global;
        updatable.update(33.0f);
        EXPECT_EQ(log.size(), 1u);
    }
    EXPECT_EQ(GlobalEventManager::Singleton, nullptr);
}

} // namespace
