#include "game/mp/screens/LeaderBoardMenu.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

TEST(LeaderBoardMenuWindow, TenEntriesAroundThePlayerStayInsideTheRanking)
{
    struct Case
    {
        int size;
        int playerIndex;
        int first;
        int count;
    };
    const Case cases[] = {
        {25, 20, 15, 10},                              // the player near the end: the last ten
        {25, 3, 0, 10},                                // near the top: the first ten
        {25, 12, 7, 10},                               // in the middle: five above the player
        {25, 4, 0, 10},                                // index 4 is still the first page
        {25, 5, 0, 10},                                // index 5 starts the window at 0
        {25, 24, 15, 10},                              // the last entry
        {11, 10, 1, 10},                               // one entry past a page
        {10, 9, 0, 10},                                // ten or fewer: all of them
        {3, 2, 0, 3},     {0, 0, 0, 0}, {-1, 0, 0, 0}, // no ranking held
    };
    for (const Case& c : cases)
    {
        int first = -1;
        int count = -1;
        Menus::LeaderBoardMenu::ChooseWindow(c.size, c.playerIndex, first, count);
        EXPECT_EQ(c.first, first) << c.size << " entries, player at " << c.playerIndex;
        EXPECT_EQ(c.count, count) << c.size << " entries, player at " << c.playerIndex;
    }
}

TEST(LeaderBoardMenuRatio, KillsInPerCentOfKillsAndDeaths)
{
    struct Case
    {
        int kills;
        int deaths;
        long long ratio;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 2, 33},
        {1, 1, 50},
        {7, 0, 100},
        {0, 9, 0},
        // Values from the server may be negative: a sum of 0 or less gives 0 instead of a division
        // by zero, and large counts do not overflow.
        {-3, 3, 0},
        {-5, 2, 0},
        {INT_MAX, INT_MAX, 50},
        {INT_MAX, 0, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ratio, Menus::LeaderBoardMenu::KillRatio(c.kills, c.deaths))
            << c.kills << "/" << c.deaths;
}

} // namespace
