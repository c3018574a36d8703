#include "game/mp/screens/OnlineGameMenu.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace
{

TEST(OnlineGameMenuRecord, RankIconBandsCoverEveryLevel)
{
    struct Case
    {
        int level;
        int icon;
    };
    const Case cases[] = {
        {1, 1},   {3, 1},   {4, 2},   {6, 2},   {7, 3},   {9, 3},   {10, 4},  {14, 4},  {15, 5},
        {19, 5},  {20, 6},  {24, 6},  {25, 7},  {29, 7},  {30, 8},  {34, 8},  {35, 9},  {39, 9},
        {40, 10}, {44, 10}, {45, 11}, {49, 11}, {50, 12}, {54, 12}, {55, 13}, {61, 13}, {62, 14},
        {67, 14}, {68, 15}, {72, 15}, {73, 1},  {0, 1},   {-5, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.icon, Menus::OnlineGameMenu::RankIconForLevel(c.level)) << "level " << c.level;
}

TEST(OnlineGameMenuRecord, ExperienceBarFrameFollowsTheLevelBand)
{
    struct Case
    {
        int experience;
        int frame;
    };
    const Case cases[] = {
        {0, 0},        // level 1, band 0..80
        {40, 50},      // half of level 1's band
        {79, 98},      // 98.75 truncated
        {258, 29},     // level 3, band 200..400: 58 / 200 x 100 in single precision is 29.0
        {1234567, 99}, // beyond the last band: full
        {817200, 99},  // the first value shown full
        {655200, 0},   // the start of the top level's band
        {736200, 50},  // half of the top level's band 655200..817200
        {-10, 0},      // below the band
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.frame, Menus::OnlineGameMenu::XpBarFrame(c.experience)) << c.experience;
}

TEST(OnlineGameMenuRecord, KillRatioIsDefinedForAnyServerCounts)
{
    struct Case
    {
        int kills;
        int deaths;
        int ratio;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 2, 33},
        {3, 1, 75},
        {5, 0, 100},
        {0, 4, 0},
        // Negative counts from the server: a sum of 0 or less gives 0, never a division by zero.
        {-3, 3, 0},
        {-5, 2, 0},
        // Counts near the int limit are summed and multiplied in 64 bits.
        {INT_MAX, INT_MAX, 50},
        {INT_MAX, 0, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ratio, Menus::OnlineGameMenu::KillRatio(c.kills, c.deaths)) << c.kills << "/" << c.deaths;
}

TEST(OnlineRoomText, GameAndPlayerTextsAreWrittenBounded)
{
    char game[Menus::kRoomGameTextSize];
    Menus::FormatRoomGameText(game, 2, 2, 10, 15, 1, 12, 0, 0);
    EXPECT_STREQ("2|2|10|15|1|12|0|0", game);

    // Eight numbers of eleven characters do not fit: the text is cut and still terminated.
    Menus::FormatRoomGameText(game, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN);
    EXPECT_EQ(Menus::kRoomGameTextSize - 1, std::strlen(game));
    EXPECT_EQ(0, std::strncmp(game, "-2147483648|-2147483648|-2147", Menus::kRoomGameTextSize - 1));

    char player[Menus::kRoomPlayerTextSize];
    Menus::BuildRoomPlayerText(player, 1234567);
    EXPECT_STREQ("0|0|1234567", player);
    Menus::BuildRoomPlayerText(player, INT_MIN);
    EXPECT_STREQ("0|0|-2147483648", player);
}

TEST(OnlineRoomText, OtherPlayersTextsAreReadBounded)
{
    struct Case
    {
        const char* text;
        bool ok;
        int gameType, map, timeLimit, scoreLimit, aimAssist, maxPlayers;
    };
    const Case cases[] = {
        {"2|2|10|15|1|12|0|0", true, 2, 2, 10, 15, 1, 12},
        {"1|0|5|0|0|4", true, 1, 0, 5, 0, 0, 4}, // six numbers are enough
        {"-1|3|-1|-1|-1|2|9|9", true, -1, 3, -1, -1, -1, 2},
        {nullptr, false, 0, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0, 0},
        {"a|b", false, 0, 0, 0, 0, 0, 0},
        {"1|2|3|4|5", false, 0, 0, 0, 0, 0, 0},               // five numbers
        {"1|9|10|15|1|12|0|0", false, 0, 0, 0, 0, 0, 0},      // map 9
        {"1|-1|10|15|1|12|0|0", false, 0, 0, 0, 0, 0, 0},     // map -1
        {"1|2|99999999999|15|1|12", false, 0, 0, 0, 0, 0, 0}, // past the int range
        {"1|2||15|1|12", false, 0, 0, 0, 0, 0, 0},
        {"1 |2|10|15|1|12", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        Menus::SRoomGameText room;
        room.gameType = 77;
        const bool ok = Menus::ParseRoomGameText(c.text, room);
        const char* shown = c.text ? c.text : "(null)";
        ASSERT_EQ(c.ok, ok) << shown;
        if (!ok)
        {
            EXPECT_EQ(77, room.gameType) << shown << ": a refused text leaves the record alone";
            continue;
        }
        EXPECT_EQ(c.gameType, room.gameType) << shown;
        EXPECT_EQ(c.map, room.map) << shown;
        EXPECT_EQ(c.timeLimit, room.timeLimit) << shown;
        EXPECT_EQ(c.scoreLimit, room.scoreLimit) << shown;
        EXPECT_EQ(c.aimAssist, room.aimAssist) << shown;
        EXPECT_EQ(c.maxPlayers, room.maxPlayers) << shown;
    }
}

TEST(OnlineGameMenuQuickMatch, RoomIsJoinedOnlyBelowTwentyTimesItsTimeLimit)
{
    struct Case
    {
        const char* text;
        int serverValue;
        bool suitable;
    };
    const Case cases[] = {
        {"1|0|10|15|1|12|0|0", 199, true},
        {"1|0|10|15|1|12|0|0", 200, false}, // equal to 20 x 10
        {"1|0|10|15|1|12|0|0", 201, false},
        {"1|0|5|15|1|12|0|0", -1, true}, // no version-2 number
        // Only the time limit counts: the map, the later fields and the player counts do not.
        {"1|9|10|15|1|12|0|0", 0, true},
        {"1|0|10", 0, true},
        {"1|0|10|x", 0, true},
        // Read as "%d" reads: blanks and a plus sign before a number.
        {" 1| +0|\t10|15|1|12|0|0", 199, true},
        {"1|0|+10", 200, false},
        {"1|0", 0, false},
        {"1|0|x10", 0, false},
        {"1|0 |10", 0, false}, // a blank before the separator ends the read
        {"", 0, false},
        {nullptr, 0, false},
        {"1|0|2000000000|0|0|2", INT_MAX, true}, // 20 x the limit computed wide
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.suitable, Menus::OnlineGameMenu::IsRoomSuitable(c.text, c.serverValue))
            << (c.text ? c.text : "(null)") << " at " << c.serverValue;
}

} // namespace
