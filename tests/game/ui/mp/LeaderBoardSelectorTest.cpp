#include "game/mp/screens/LeaderBoardMenu.h"

#include "tests/game/ui/mp/OnlineFixture.h"

namespace online_test
{
namespace
{

/// The leaderboard opened from the hub of a signed-in player whose own position (12) is not
/// among the entries shown, so only a name can mark a row as the player's.
class LeaderBoardSelectorTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        SignIn();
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
};

// An entry is the player's when its name equals the session's user name, however long the names.
TEST_F(LeaderBoardSelectorTest, AnEntryNamedLikeThePlayerIsMarkedOnlyWhenTheNamesAreEqual)
{
    struct Case
    {
        const char* userName;
        const char* entryName;
        bool marked;
    };
    const Case cases[] = {
        {"player", "player", true},
        {"player", "player2", false},
        {"player2", "player", false},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst", false},
        {"abcdefghijklmnopqrstuvwxy1", "abcdefghijklmnopqrstuvwxy2", false},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz", true},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrsX", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.userName) + " / " + c.entryName);
        std::snprintf(m_online->m_userName, ZentraManager::kCredentialSize, "%s", c.userName);
        // Positions 1 to 3; the second entry carries the name under test.
        m_web.Reply("g|112", std::string("g|112|r|s|n|1|p1|DE|40|9|1|1|2|") + c.entryName +
                                 "|DE|40|9|1|1|3|p3|DE|40|9|1|1|");
        TapAt(kLeaderBoard);
        ASSERT_EQ(Top(), "LeaderBoardMenu");
        EXPECT_EQ(Selected(), c.marked ? std::vector<int>{2} : std::vector<int>{});
        BackKey();
        ASSERT_EQ(Top(), "OnlineGameMenu");
    }
}

} // namespace
} // namespace online_test
