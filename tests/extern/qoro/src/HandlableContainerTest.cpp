/*
 * Checks how a container keyed by id owns, merges and destroys the objects put into it, and that
 * an object's reference count stops at zero. Test objects write their id to one shared list when
 * they are destroyed, so a test sees both whether and in which order destruction took place. The
 * fixture empties that list before each test, and an object that no container holds any more must
 * be deleted by the test itself.
 */
#include "extern/qoro/src/Handlable.h"
#include "extern/qoro/src/HandlableContainer.h"
#include "extern/qoro/src/QoroMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using qoro::Handlable;
using qoro::HandlableContainer;

std::vector<int64_t>& Destroyed()
{
    static std::vector<int64_t> ids;
    return ids;
}

class Tracked : public Handlable
{
public:
    explicit Tracked(int64_t id) : Handlable(id) {}
    ~Tracked() override { Destroyed().push_back(m_id); }
};

Tracked* Make(int64_t id)
{
    return qoro::QoroNew<Tracked>(id);
}

class QoroHandlableContainerTest : public testing::Test
{
protected:
    // The list is static and containers still destroy objects as a test ends, so without this the
    // ids of one test would show up in the next.
    void SetUp() override { Destroyed().clear(); }
};

TEST_F(QoroHandlableContainerTest, IdsStartAtOneAndAreNeverReused)
{
    HandlableContainer container;
    EXPECT_EQ(container.GetFreeHandleId(), 1);
    EXPECT_EQ(container.GetFreeHandleId(), 2);
    container.Add(Make(2));
    container.Erase(2);
    EXPECT_EQ(container.GetFreeHandleId(), 3);
}

TEST_F(QoroHandlableContainerTest, AddReplacesWithoutDestroyingAndIgnoresNull)
{
    HandlableContainer container;
    Tracked* first = Make(5);
    Tracked* second = Make(5);
    container.Add(nullptr);
    container.Add(first);
    container.Add(second);
    EXPECT_EQ(container.Size(), 1u);
    EXPECT_EQ(container.Find(5), second);
    EXPECT_TRUE(Destroyed().empty());
    // The container dropped its pointer to the first object when the second took id 5, so only the
    // test can still free it.
    qoro::QoroDelete(first);
}

TEST_F(QoroHandlableContainerTest, MergeCopiesEntriesAndLeavesTheSourceUnchanged)
{
    HandlableContainer main;
    HandlableContainer pending;
    main.Add(Make(1));
    pending.Add(Make(3));
    pending.Add(Make(2));
    // From here on both containers point to objects 2 and 3, and if both kept them until their
    // destructors ran, each would be destroyed twice.
    main.Merge(&pending);
    ASSERT_EQ(main.Size(), 3u);
    EXPECT_EQ(pending.Size(), 2u);
    std::vector<int64_t> order;
    for (auto& entry : main)
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<int64_t>{1, 2, 3}));
    // The objects now belong to `main`; the pending container lets go without destroying them.
    pending.DetachAll();
    EXPECT_TRUE(pending.Empty());
    EXPECT_TRUE(Destroyed().empty());
}

TEST_F(QoroHandlableContainerTest, DetachEraseAndClear)
{
    HandlableContainer container;
    for (int64_t id : {4, 1, 3, 2})
        container.Add(Make(id));
    Handlable* detached = container.Detach(3);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(container.Detach(3), nullptr);
    EXPECT_EQ(container.Find(3), nullptr);
    EXPECT_TRUE(Destroyed().empty());
    container.Erase(99); // absent: nothing
    container.Erase(4);
    EXPECT_EQ(Destroyed(), (std::vector<int64_t>{4}));
    container.Clear();
    // Clear works in ascending id order, so 1 and 2 follow the 4 erased earlier; 3 is absent
    // because it was detached.
    EXPECT_EQ(Destroyed(), (std::vector<int64_t>{4, 1, 2}));
    EXPECT_TRUE(container.Empty());
    qoro::QoroDelete(detached);
}

TEST_F(QoroHandlableContainerTest, DestructorDestroysWhatIsLeft)
{
    {
        HandlableContainer container;
        container.Add(Make(7));
    }
    EXPECT_EQ(Destroyed(), (std::vector<int64_t>{7}));
}

TEST(QoroHandlable, ReleaseNeverGoesBelowZero)
{
    Handlable object(1);
    // The count starts at 0. Had this call taken it to -1, two retains and one release would end
    // at 0 instead of 1.
    object.Release();
    EXPECT_EQ(object.GetRefCount(), 0);
    object.Retain();
    object.Retain();
    object.Release();
    EXPECT_EQ(object.GetRefCount(), 1);
}

} // namespace
