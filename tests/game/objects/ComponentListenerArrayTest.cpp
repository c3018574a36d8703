/*
 * Checks removal from the listener array, both between sends and from inside a running send.
 * Removal matches the listener itself rather than its kind, and the last entry fills the gap, so
 * registration order is not kept afterwards. Listeners write their kind to a shared log, which
 * shows who was reached and in what order.
 */
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/IComponentEventListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

class Listener : public IComponentEventListener
{
public:
    Listener(int kind, std::vector<int>* log) : m_kind(kind), m_log(log) {}
    int GetType() const override { return m_kind; }
    void OnEvent(int eventId, const void*) override
    {
        // The log entry comes before the callback, so a listener that removes itself is still
        // recorded.
        m_log->push_back(m_kind);
        if (m_onEvent)
            m_onEvent();
    }
    int m_kind;
    std::vector<int>* m_log;
    std::function<void()> m_onEvent;
};

TEST(ComponentListenerArrayRemovalTest, TheLastTakesThePlaceAndTheKindIsFreeAgain)
{
    std::vector<int> log;
    Listener a(1, &log), b(2, &log), c(3, &log), again(2, &log), stranger(2, &log);
    CComponentListenerArray array;
    array.AddComponent(&a);
    array.AddComponent(&b);
    array.AddComponent(&c);

    EXPECT_FALSE(array.RemoveComponent(&stranger)) << "same kind, other listener";
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_TRUE(array.RemoveComponent(&a));
    EXPECT_FALSE(array.RemoveComponent(&a));
    ASSERT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetListener(0), &c);
    EXPECT_EQ(array.GetListener(1), &b);

    EXPECT_TRUE(array.RemoveComponent(&b));
    array.AddComponent(&again);
    EXPECT_EQ(array.GetCount(), 2) << "kind 2 is free again";
    array.AddComponent(&stranger);
    EXPECT_EQ(array.GetCount(), 2) << "kind 2 is taken again";
    // Both candidates would log 2, so a single 2 after the 3 shows that the refused one was not
    // stored.
    array.SendEvent(0, nullptr);
    EXPECT_EQ(log, (std::vector<int>{3, 2}));
}

TEST(ComponentListenerArrayRemovalTest, ListenersLeavingOrJoiningDuringASendMissNobody)
{
    std::vector<int> log;
    Listener first(1, &log), second(2, &log), third(3, &log), late(4, &log);
    CComponentListenerArray array;
    array.AddComponent(&first);
    array.AddComponent(&second);
    array.AddComponent(&third);
    // The first leaves (the third moves into its place) and a fourth joins during the send.
    first.m_onEvent = [&]
    {
        // The array goes from 1, 2, 3 to 3, 2 and then 3, 2, 4. The send still reaches 2 and 3 in
        // their old order and leaves out the newcomer until the next send.
        array.RemoveComponent(&first);
        array.AddComponent(&late);
    };
    array.SendEvent(0, nullptr);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));

    // A listener removed by an earlier one during the send gets nothing.
    log.clear();
    second.m_onEvent = [&] { array.RemoveComponent(&late); };
    array.SendEvent(0, nullptr);
    EXPECT_EQ(log, (std::vector<int>{3, 2}));
}

} // namespace
