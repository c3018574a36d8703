#include "game/mp/MpPlayer.h"

#include <gtest/gtest.h>

namespace
{

TEST(MpPlayerTest, TheDrawnHistoryKeepsTheNewest63Samples)
{
    MpPlayer player(3, 0);
    for (int i = 0; i < 63; ++i)
        player.AddRenderedPosition(MpPlayer::PlayerPosition{static_cast<float>(i), 0.0f, 0.0f, i * 33});
    ASSERT_EQ(player.m_renderedPositions.size(), 63u);
    EXPECT_EQ(player.m_renderedPositions.front().time, 0);

    // The 64th sample drops the oldest.
    player.AddRenderedPosition(MpPlayer::PlayerPosition{63.0f, 1.0f, 2.0f, 63 * 33});
    ASSERT_EQ(player.m_renderedPositions.size(), 63u);
    EXPECT_EQ(player.m_renderedPositions.front().time, 33);
    EXPECT_EQ(player.m_renderedPositions.back().x, 63.0f);
    EXPECT_EQ(player.m_renderedPositions.back().z, 2.0f);
}

} // namespace
