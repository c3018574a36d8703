#include "game/mp/screens/LeaderBoardMenu.h"

#include "tests/game/ui/mp/OnlineFixture.h"

namespace online_test
{
namespace
{

/// The leaderboard opened from the hub of a signed-in player.
class LeaderBoardScreenTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        SignIn();
    }

    /// `count` ranking entries from position `first` on: name "p<position>", country "DE",
    /// experience 40, 9 matches, one kill and one death, but none for position 1.
    static std::string Entries(int first, int count)
    {
        std::string text;
        for (int position = first; position < first + count; ++position)
        {
            const char* counts = position == 1 ? "|0|0|" : "|1|1|";
            text += std::to_string(position) + "|p" + std::to_string(position) + "|DE|40|9" + counts;
        }
        return text;
    }
    /// A top-ranking reply for a ranked player: his own block (position `own`, 40 experience, 9
    /// matches, one kill, one death), then the entries.
    static std::string TopReply(int own, const std::string& entries)
    {
        return "g|112|r|s|y|" + std::to_string(own) + "|x|DE|40|9|1|1|" + entries;
    }
    static std::string Cell(int row, int column)
    {
        return "txt_tlb_r" + std::to_string(row) + "f" + std::to_string(column);
    }
    /// The positions shown in the table's first column, top row first; empty rows are left out.
    std::vector<std::string> ShownPositions() const
    {
        std::vector<std::string> positions;
        for (int row = 1; row <= 10; ++row)
            if (Visible(Cell(row, 1).c_str()))
                positions.push_back(Text(Cell(row, 1).c_str()));
        return positions;
    }
    /// The rows whose selector is shown, from 1.
    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (int row = 1; row <= 10; ++row)
            if (Visible(("mc_selection" + std::to_string(row)).c_str()))
                rows.push_back(row);
        return rows;
    }
    static std::vector<std::string> Positions(int first, int count)
    {
        std::vector<std::string> positions;
        for (int position = first; position < first + count; ++position)
            positions.push_back(std::to_string(position));
        return positions;
    }
};

// Of 25 entries, ten are shown around the player's own position.
TEST_F(LeaderBoardScreenTest, TenOfTwentyFiveEntriesAreShownAroundThePlayer)
{
    struct Case
    {
        int ownPosition; // at index ownPosition - 1
        int firstShown;
        int selectedRow;
    };
    const Case cases[] = {{21, 16, 6}, {4, 1, 4}, {13, 8, 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ownPosition);
        ReceiveOwnRanking(OwnRanking(c.ownPosition, 40, 9, 1, 1));
        m_web.Reply("g|112", TopReply(c.ownPosition, Entries(1, 25)));
        TapAt(kLeaderBoard);
        ASSERT_EQ(Top(), "LeaderBoardMenu");
        EXPECT_EQ(m_web.Requests().back(), "g|112|i|777|u|UID42|p|10|x|0|ob|0|");
        EXPECT_EQ(ShownPositions(), Positions(c.firstShown, 10));
        EXPECT_EQ(Selected(), std::vector<int>{c.selectedRow});
        BackKey();
        ASSERT_EQ(Top(), "OnlineGameMenu");
    }
}

TEST_F(LeaderBoardScreenTest, RowsShowEveryColumnAndTheHeadersTheirStrings)
{
    ReceiveOwnRanking(OwnRanking(2, 40, 9, 1, 1));
    m_web.Reply("g|112", TopReply(2, Entries(1, 3)));
    TapAt(kLeaderBoard);
    EXPECT_EQ(Text("txt_title_pos"), "s754");
    EXPECT_EQ(Text("txt_title_xp"), "s761");
    EXPECT_EQ(Text("txt_leaderboard_title"), "s611");
    EXPECT_EQ(ShownPositions(), Positions(1, 3));
    const struct
    {
        int column;
        const char* first;
        const char* second;
    } columns[] = {
        {2, "p1", "p2"},  {3, "1", "1"}, {4, "0", "1"},   {5, "0", "1"},
        {6, "0%", "50%"}, {7, "9", "9"}, {8, "40", "40"},
    };
    for (const auto& column : columns)
    {
        EXPECT_EQ(Text(Cell(1, column.column).c_str()), column.first) << column.column;
        EXPECT_EQ(Text(Cell(2, column.column).c_str()), column.second) << column.column;
    }
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

// The switch asks for the other board, clearing the table until it arrives; twice is back on top.
TEST_F(LeaderBoardScreenTest, TheSwitchAltersTheBoardAndClearsTheTableUntilItArrives)
{
    ReceiveOwnRanking(OwnRanking(3, 40, 9, 1, 1));
    m_web.Reply("g|112", TopReply(3, Entries(1, 10)));
    TapAt(kLeaderBoard);
    ASSERT_EQ(ShownPositions(), Positions(1, 10));
    EXPECT_EQ(ButtonState("LeaderBoardMenu", 391), 0);

    m_web.Silence("g|113");
    calls().clear();
    TapAt(kBoardSwitch);
    EXPECT_EQ(CallsStarting("play"), Names{"play sfx_menu_confirm"});
    EXPECT_EQ(m_web.Requests().back(), "g|113|i|777|u|UID42|p|9|ob|0|");
    EXPECT_TRUE(ShownPositions().empty());
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(ButtonState("LeaderBoardMenu", 391), 1);
    EXPECT_EQ(static_cast<Menus::LeaderBoardMenu*>(State("LeaderBoardMenu"))->GetBoardMode(), 1);

    m_web.Reply("g|113", "g|113|r|s|" + Entries(2, 3));
    ASSERT_TRUE(RunUntil([this] { return !ShownPositions().empty(); }));
    EXPECT_EQ(ShownPositions(), Positions(2, 3));
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_EQ(ButtonState("LeaderBoardMenu", 391), 0);

    TapAt(kBoardSwitch);
    EXPECT_EQ(m_web.Requests().back(), "g|112|i|777|u|UID42|p|10|x|0|ob|0|");
    EXPECT_EQ(ShownPositions(), Positions(1, 10));
    EXPECT_EQ(static_cast<Menus::LeaderBoardMenu*>(State("LeaderBoardMenu"))->GetBoardMode(), 0);
}

} // namespace
} // namespace online_test
