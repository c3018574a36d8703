/*
 * Checks that a COnline built from a user id and a number passes both on to its leader board and
 * message components and registers itself as their observer, reading each through the shared
 * ZentraComponent base.
 */
#include "game/mp/COnline.h"

#include "extern/Zentra/src/Online/Message/ZentraMessage.h"
#include "game/mp/ZentraLeaderBoard.h"

#include <gtest/gtest.h>

namespace
{

TEST(COnlineTest, BothComponentsCarryTheSignedInPlayerAndReportToIt)
{
    COnline online("UID42", 777);
    ASSERT_NE(online.m_leaderBoard, nullptr);
    ASSERT_NE(online.m_message, nullptr);
    for (const ZentraComponent* component : {static_cast<const ZentraComponent*>(online.m_leaderBoard),
                                             static_cast<const ZentraComponent*>(online.m_message)})
    {
        EXPECT_STREQ(component->GetUID(), "UID42");
        EXPECT_EQ(component->GetPXI(), 777u);
        EXPECT_EQ(component->GetObserver(), &online);
    }
}

} // namespace
