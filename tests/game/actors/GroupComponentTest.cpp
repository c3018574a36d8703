/*
 * Checks that a group component keeps its object in the AI group its record names. The fixture
 * binds component and record once; each test then writes a group id, calls Init or ReInit, and
 * compares the object's group with the controller's list. The last test builds its own object with
 * no AI controller.
 */
#include "game/actors/CGroupComponent.h"
#include "game/combat/CAIController.h"
#include "game/combat/CAIGroup.h"
#include "game/objects/CComponentEnemyGroup.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"

#include <gtest/gtest.h>

namespace
{

/// An object with a group component playing from the test's record, and the level's AI
/// controller.
class GroupComponentTest : public ::testing::Test
{
protected:
    GroupComponentTest()
    {
        object.AddComponent(group);
        group->SetTemplate(&record);
        group->Load(nullptr);
    }

    // Counts instead of stopping at the first match, so a double membership shows up as 2.
    int MembershipsOf(const CAIGroup* aiGroup) const
    {
        int count = 0;
        for (const CAIGroup::TGroupMember& member : aiGroup->GetMembers())
            count += member.object == &object ? 1 : 0;
        return count;
    }

    // Members are destroyed bottom up, so the object goes before the record and the controller it
    // was used with.
    GlobalEventManager events;
    CAIController controller{nullptr};
    CComponentEnemyGroup record;
    CGameObject object{3};
    CGroupComponent* group = new CGroupComponent(&object);
};

TEST_F(GroupComponentTest, ReInitialisingMovesTheObjectToItsRecordsGroup)
{
    record.m_groupId = 2;
    group->Init();
    CAIGroup* two = controller.GetGroupById(2);
    ASSERT_NE(two, nullptr) << "made when missing";
    EXPECT_EQ(MembershipsOf(two), 1);
    EXPECT_EQ(object.GetGroup(), two);
    EXPECT_EQ(group->GetCurrentGroupId(), 2);

    // The template now names group 5: out of 2, into a new 5.
    record.m_groupId = 5;
    // The component still points at the same record, so ReInit sees the new id without another
    // SetTemplate.
    group->ReInit();
    CAIGroup* five = controller.GetGroupById(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(MembershipsOf(two), 0);
    EXPECT_EQ(MembershipsOf(five), 1);
    EXPECT_EQ(object.GetGroup(), five);
    // Groups 2 and 5: the emptied group 2 stays in the controller's list.
    EXPECT_EQ(controller.GetGroups().size(), 2u);

    // The same group again: one membership, no new group.
    group->ReInit();
    EXPECT_EQ(MembershipsOf(five), 1);
    EXPECT_EQ(controller.GetGroups().size(), 2u);

    // No group: out of 5, and the object answers none.
    record.m_groupId = -1;
    group->ReInit();
    EXPECT_EQ(MembershipsOf(five), 0);
    EXPECT_EQ(object.GetGroup(), nullptr);
    EXPECT_EQ(group->GetCurrentGroupId(), -1);
}

TEST_F(GroupComponentTest, AnExistingGroupIsJoinedNotMadeAgain)
{
    // Made before Init, so comparing pointers tells joining from replacing.
    CAIGroup* seven = controller.CreateGroup(7);
    record.m_groupId = 7;
    group->Init();
    EXPECT_EQ(object.GetGroup(), seven);
    EXPECT_EQ(controller.GetGroups().size(), 1u);
    EXPECT_EQ(MembershipsOf(seven), 1);
}

TEST(GroupComponentWithoutAITest, WithoutAnAIControllerTheObjectHasNoGroup)
{
    CComponentEnemyGroup record;
    record.m_groupId = 4;
    CGameObject object(3);
    auto* group = new CGroupComponent(&object);
    object.AddComponent(group);
    group->SetTemplate(&record);
    group->Load(nullptr);
    group->Init();
    EXPECT_EQ(object.GetGroup(), nullptr);
    // The id from the record is kept even though no group could be joined.
    EXPECT_EQ(group->GetCurrentGroupId(), 4);
}

} // namespace
