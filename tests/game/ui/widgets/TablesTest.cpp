/*
 * Checks the rank table, the death match scoreboard and the join game list. The tests without a
 * fixture need no movie, since they cover cell names, number and time formats, name shortening and
 * sorting. MatchFixture adds a manager with six players to test which slots CollectPlayers lists.
 * TableMovieTest is for movies whose cells carry the names the tables look for: a test loads the
 * movie, creates the table, fills it and reads the clips back through TextOf and Visible. In the
 * scoreboard test, data runs from the manager's slots and players through FillInTableRows into the
 * cells.
 */
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/ui/widgets/FlashDeathMatchTable.h"
#include "game/ui/widgets/FlashJoinGameTable.h"
#include "game/ui/widgets/FlashRankTable.h"

#include "tests/game/ui/widgets/ClipFixture.h"
#include "tools/movies/ButtonMovieBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using testsupport::definePlainClip;
using testsupport::MenuFrame;
using testsupport::MenuMovieBuilder;
using testsupport::placeAt;
using testsupport::SwfColor;

TEST(RankTable, CellsAreNamedByRowAndColumnFromOne)
{
    FlashRankTable table("tlb", 351, 10, true);
    EXPECT_EQ(table.GetKind(), FlashEventableObject::KIND_RANK_TABLE);
    EXPECT_EQ(table.GetEventId(), 351);
    EXPECT_EQ(table.GetState(), FlashEventableObject::STATE_NONE);
    // The arguments count from zero and the names from one, so (9, 7) becomes r10f8. With ten rows
    // and eight columns, row 10 and column 8 are the first ones outside, and they give an empty
    // name.
    EXPECT_EQ(table.GetCellName(0, 0), "txt_tlb_r1f1");
    EXPECT_EQ(table.GetCellName(9, 7), "txt_tlb_r10f8");
    EXPECT_EQ(table.GetCellName(4, 2), "txt_tlb_r5f3");
    EXPECT_EQ(table.GetCellName(10, 0), "");
    EXPECT_EQ(table.GetCellName(0, 8), "");
    EXPECT_TRUE(table.IsPointIn(-100, 5000));

    // Without `init` no cell has a name; an empty table takes no writes.
    FlashRankTable unnamed("tlb", 351, 2, false);
    EXPECT_EQ(unnamed.GetCellName(0, 0), "");
    FlashRankTable empty("tlb", 351, 0, true);
    empty.FillInTableField(0, 0, "x", 8, 1.0f);
    empty.FillInTableNameField(0, 1, "x", 8, 1.0f);
    EXPECT_EQ(empty.GetRowCount(), 0);
}

TEST(RankTable, NumbersScaleAndShortening)
{
    // Experience is capped at six digits, so 1234567 becomes 999999, while a negative number
    // passes unchanged.
    EXPECT_EQ(FlashRankTable::XPIntToString(1234567), "999999");
    EXPECT_EQ(FlashRankTable::XPIntToString(999999), "999999");
    EXPECT_EQ(FlashRankTable::XPIntToString(-42), "-42");
    EXPECT_EQ(FlashRankTable::IntToString(-7), "-7");

    FlashRankTable table("tlb", 351, 1, true);
    table.SetScaleRatio(1.0f);
    // 1.5 leaves the ratio at 1.0, while 0.8 is taken.
    table.SetScaleRatio(1.5f);
    EXPECT_EQ(table.GetScaleRatio(), 1.0f);
    table.SetScaleRatio(0.8f);
    EXPECT_EQ(table.GetScaleRatio(), 0.8f);

    struct SCase
    {
        const char* name;
        std::string text;
        // Both count bytes, not characters. A text longer than `limit` is cut to at most `keep`
        // bytes and then gets three dots, which count towards neither.
        std::size_t limit, keep;
        std::string shortened;
    };
    const std::string hangul3 = "\xEA\xB0\x80\xEA\xB0\x81\xEA\xB0\x82"; // three 3-byte characters
    const std::string kana4 = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88";
    // A cut never splits a UTF-8 character: kana4 has 12 bytes, and keeping 8 would end inside the
    // third character, so 6 remain. hangul3 passes its limit of 8 with 9 bytes but may keep all 9,
    // so the dots follow the whole name.
    const SCase cases[] = {
        {"French name that wraps", "Jean-Baptiste", 10, 10, "Jean-Bapti..."},
        {"name within the limit", "Jean", 10, 10, "Jean"},
        {"exactly the limit", "abcdefghij", 10, 10, "abcdefghij"},
        {"Korean 9 bytes gain the dots", hangul3, 8, 9, hangul3 + "..."},
        {"Japanese cut at 9 bytes", kana4, 9, 9, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86..."},
        // 'a' then six 2-byte characters: byte 10 is inside the fifth, which goes whole.
        {"cut backs off to a whole character", "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 10, 10,
         "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9..."},
        {"Chinese cut inside a character", kana4, 8, 8, "\xE3\x81\x82\xE3\x81\x84..."},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FlashRankTable::ShortenName(c.text, c.limit, c.keep), c.shortened) << c.name;
}

TEST(DeathMatchTable, SortsByKillsThenDeathsLevelAndExperience)
{
    using Row = FlashDeathMatchTable::SortData;
    auto row = [](const char* name, int kills, int deaths, int level, int experience)
    {
        Row r;
        r.name = name;
        r.kills = kills;
        r.deaths = deaths;
        r.level = level;
        r.experience = experience;
        return r;
    };
    // Each key decides somewhere: a leads on kills, e falls behind b, c and d with 3 deaths to 2
    // in spite of its level 9, b beats c on level, 4 to 1, and c beats d on experience, 200 to
    // 100.
    std::vector<Row> rows = {row("e", 5, 3, 9, 900), row("a", 7, 9, 1, 0), row("d", 5, 2, 1, 100),
                             row("c", 5, 2, 1, 200), row("b", 5, 2, 4, 0), row("f", 0, 0, 50, 9)};
    // std::sort needs a strict weak ordering, so compare must return false for two equal rows.
    std::sort(rows.begin(), rows.end(), &FlashDeathMatchTable::compare);
    std::string order;
    for (const Row& r : rows)
        order += r.name;
    EXPECT_EQ(order, "abcdef");
}

TEST(DeathMatchTable, TitlesAndTimesFollowTheMatchSettings)
{
    const int limits[][2] = {{10, 295}, {15, 296}, {20, 293}, {30, 299}, {50, 303}, {0, 293}};
    for (const auto& l : limits)
        EXPECT_EQ(FlashDeathMatchTable::ScoreLimitStringId(l[0]), l[1]) << l[0];
    // Milliseconds are cut to whole seconds: 725000 is 725 seconds, or 12 * 60 + 5. Minutes are
    // not padded, but zero and below give the fixed text "00:00", so 999 reads "0:00" and 0 does
    // not.
    const std::pair<int, const char*> times[] = {{59999, "0:59"},   {61000, "1:01"},  {600000, "10:00"},
                                                 {725000, "12:05"}, {190000, "3:10"}, {999, "0:00"},
                                                 {0, "00:00"},      {-5000, "00:00"}};
    for (const auto& t : times)
        EXPECT_EQ(FlashDeathMatchTable::FormatTimeLeft(t.first), t.second) << t.first;
}

// Holds a manager and six players whose ids equal their indices. The fixture owns the players, and
// the manager is given raw pointers to them. Slot numbers and player ids are independent, so slot
// 5 can hold player 3.
class MatchFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 6; ++i)
        {
            m_players.emplace_back(new MpPlayer(i, 0));
            m_manager.m_players.push_back(m_players.back().get());
        }
    }

    // Fills slot `slot` in use, with a device, for player `id`.
    void Slot(int slot, const char* nickname, int id, int device = 1)
    {
        MpManager::PlayerDetails& d = m_manager.m_playerDetails[slot];
        d.state = 1;
        // The array is cleared and then filled with at most its own size, so a shorter name is
        // followed by zeros and one that fills the array has no terminator.
        std::memset(d.nickname, 0, sizeof d.nickname);
        std::memcpy(d.nickname, nickname, std::min(std::strlen(nickname), sizeof d.nickname));
        d.device = static_cast<std::int8_t>(device);
        d.playerId = static_cast<std::int8_t>(id);
    }

    // Changes the player, not the slot. `id` must be 0 to 5, as it indexes the six players
    // directly.
    void Stats(int id, int team, int kills, int deaths, int experience)
    {
        m_players[static_cast<std::size_t>(id)]->m_team = team;
        m_players[static_cast<std::size_t>(id)]->m_kills = kills;
        m_players[static_cast<std::size_t>(id)]->m_deaths = deaths;
        m_players[static_cast<std::size_t>(id)]->m_experience = experience;
    }

    MpManager m_manager;
    std::vector<std::unique_ptr<MpPlayer>> m_players;
};

TEST_F(MatchFixture, OnlyUsedSlotsOfKnownPlayersAreListed)
{
    Slot(0, "host", 0);
    Slot(1, "ABCDEFGHIJKLMNOPQRST", 1); // 20 bytes, no terminator in the slot
    Slot(2, "nodevice", 2, -1);
    Slot(3, "outside", 12);
    Slot(4, "negative", -3);
    Slot(5, "team2", 3);
    Slot(6, "empty", 4);
    // This has to follow the Slot call, which sets the state to 1.
    m_manager.m_playerDetails[6].state = 0;
    // Only the manager's entry becomes null, as the fixture still owns player 5. Slot 7 then names
    // a player that is gone.
    m_manager.m_players[5] = nullptr;
    Slot(7, "gone", 5);
    Stats(0, 1, 4, 1, 100);
    Stats(1, 1, 2, 2, 80);
    Stats(3, 2, 9, 0, 1100);

    const std::vector<FlashDeathMatchTable::SortData> all =
        FlashDeathMatchTable::CollectPlayers(m_manager, 0);
    // Slots 0, 1 and 5 remain: slot 2 has no device, ids 12 and -3 are outside the player list,
    // slot 6 is not in use and slot 7 has a null player. The result is in slot order, not sorted,
    // so team2 comes last despite its 9 kills.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "host");
    EXPECT_EQ(all[0].level, 2);
    EXPECT_EQ(all[1].name, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(all[1].playerId, 1);
    EXPECT_EQ(all[2].name, "team2");
    EXPECT_EQ(all[2].kills, 9);
    EXPECT_EQ(all[2].level, 7);
    // The second argument selects a team, and 0 takes players of both.
    EXPECT_EQ(FlashDeathMatchTable::CollectPlayers(m_manager, 1).size(), 2u);
    ASSERT_EQ(FlashDeathMatchTable::CollectPlayers(m_manager, 2).size(), 1u);
}

/// A table movie: every cell an edit text, the highlights and touch areas plain clips.
class TableMovieTest : public clip_test::ClipFixture
{
protected:
    // The fixture works inside a temporary folder that it removes; the tests after these start
    // from the directory they had, or (when an earlier test left a removed one) from the test
    // program's own folder, where the tests are run.
    void SetUp() override
    {
        if (!getcwd(m_cwd, sizeof m_cwd))
        {
            // readlink does not end the path with a zero byte, so one byte is kept free and the
            // zero is written at n.
            const ssize_t n = readlink("/proc/self/exe", m_cwd, sizeof m_cwd - 1);
            ASSERT_GT(n, 0);
            m_cwd[n] = 0;
            *std::strrchr(m_cwd, '/') = 0;
        }
        // The current directory has to be saved before this call, which moves into the temporary
        // folder.
        ClipFixture::SetUp();
    }
    void TearDown() override
    {
        ClipFixture::TearDown();
        ASSERT_EQ(chdir(m_cwd), 0);
    }

    // The names and their counting from one must match what GetCellName returns. `depth` is a
    // reference and runs on across calls, so no two clips of the movie share a depth.
    void AddCells(MenuMovieBuilder& movie, MenuFrame& root, const std::string& prefix, int rows, int columns,
                  std::uint16_t& depth)
    {
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c)
            {
                const std::uint16_t field = movie.editText(60, 20, "");
                root.places.push_back(placeAt(
                    field, depth++, "txt_" + prefix + "_r" + std::to_string(r) + "f" + std::to_string(c),
                    c * 70, r * 30));
            }
    }

    void AddClip(MenuMovieBuilder& movie, MenuFrame& root, const std::string& name, int x, int y, int w,
                 int h, std::uint16_t& depth)
    {
        root.places.push_back(
            placeAt(definePlainClip(movie, w, h, SwfColor{10, 20, 30, 255}), depth++, name, x, y));
    }

    std::string TextOf(const std::string& path)
    {
        flashrt::character* ch = Find(path.c_str());
        auto* field = ch ? dynamic_cast<flashrt::edit_text_character*>(ch) : nullptr;
        return field ? field->get_text().c_str() : "<none>";
    }

    // A missing clip counts as hidden.
    bool Visible(const std::string& path)
    {
        flashrt::character* ch = Find(path.c_str());
        return ch && ch->get_visible();
    }

    char m_cwd[4096] = {};
};

TEST_F(TableMovieTest, JoinGameRowsFillSelectAndReset)
{
    MenuMovieBuilder movie;
    MenuFrame root;
    std::uint16_t depth = 1;
    AddCells(movie, root, "tjoin", 6, 4, depth);
    for (int r = 1; r <= 6; ++r)
        AddClip(movie, root, "mc_tjoin_selection" + std::to_string(r), 50, 100 + r * 40, 400, 30, depth);
    AddClip(movie, root, "mc_tjoin", 40, 120, 500, 300, depth);
    movie.rootFrame(root);
    Load(movie);

    FlashJoinGameTable table("tjoin", "mc_tjoin", 400, 6);
    EXPECT_EQ(table.GetKind(), FlashEventableObject::KIND_JOIN_GAME_TABLE);
    EXPECT_TRUE(table.IsPointIn(40, 120));
    EXPECT_TRUE(table.IsPointIn(540, 420));
    EXPECT_FALSE(table.IsPointIn(541, 420));
    EXPECT_FALSE(Visible("mc_tjoin_selection1")) << "highlights start hidden";

    table.SetVisible(false);
    // Adding a row shows its cells again after SetVisible(false), while the rows not yet filled
    // stay hidden.
    table.AddTableVisibleRow("Alice", "Suburbs", 3, 8, "Deathmatch");
    table.AddTableVisibleRow("Bob", "Jail", 1, 4, "Team");
    EXPECT_EQ(TextOf("txt_tjoin_r1f1"), "Alice");
    EXPECT_EQ(TextOf("txt_tjoin_r1f2"), "Suburbs");
    EXPECT_EQ(TextOf("txt_tjoin_r1f3"), "3/8");
    EXPECT_EQ(TextOf("txt_tjoin_r2f4"), "Team");
    EXPECT_TRUE(Visible("txt_tjoin_r2f4"));
    EXPECT_FALSE(Visible("txt_tjoin_r3f1"));

    // A touch in the third highlight with two rows filled changes nothing.
    table.SetTableTouched(100, 100 + 3 * 40 + 10);
    EXPECT_EQ(table.GetActiveRow(), -1);
    // With a third row filled, the same touch at y = 230 now selects index 2, as that highlight
    // spans 220 to 250.
    table.AddTableVisibleRow("Carol", "Depot", 2, 2, "x");
    table.SetTableTouched(100, 100 + 3 * 40 + 10);
    EXPECT_EQ(table.GetActiveRow(), 2);
    EXPECT_TRUE(Visible("mc_tjoin_selection3"));
    // Outside every filled row: the selection stays.
    table.SetTableTouched(100, 100 + 5 * 40 + 10);
    EXPECT_EQ(table.GetActiveRow(), 2);
    // y = 140 is the top edge of the first highlight and counts as inside. Selecting index 0 also
    // hides the highlight of index 2.
    table.SetTableTouched(100, 100 + 1 * 40);
    EXPECT_EQ(table.GetActiveRow(), 0);
    EXPECT_FALSE(Visible("mc_tjoin_selection3"));
    EXPECT_TRUE(Visible("mc_tjoin_selection1"));

    // Three rows are already filled, so i = 0 to 2 take rows 4 to 6 and i = 3 finds no room.
    for (int i = 0; i < 4; ++i)
        table.AddTableVisibleRow("more", "map", i, 8, "");
    EXPECT_EQ(table.GetFilledRowCount(), 6);
    EXPECT_EQ(TextOf("txt_tjoin_r6f3"), "2/8") << "the seventh row is ignored";

    table.ResetTable();
    EXPECT_EQ(table.GetActiveRow(), -1);
    EXPECT_EQ(table.GetFilledRowCount(), 0);
    EXPECT_FALSE(Visible("mc_tjoin_selection1"));
    EXPECT_FALSE(Visible("txt_tjoin_r1f1"));
    table.SelectRow(0);
    EXPECT_EQ(table.GetActiveRow(), -1) << "no row is filled";
}

// The time in milliseconds that the test's getTime reports. At namespace scope the lambda can read
// it without a capture.
int s_now = 0;

TEST_F(TableMovieTest, TeamScoreboardListsEachTeamInItsHalf)
{
    MenuMovieBuilder movie;
    MenuFrame root;
    std::uint16_t depth = 1;
    // The prefix is "ttdm" although the table is built with "tdm", because SetMode(2) makes it
    // look for these names.
    AddCells(movie, root, "ttdm", 12, 6, depth);
    for (int r = 1; r <= 12; ++r)
        AddClip(movie, root, "mc_ttdm_selection" + std::to_string(r), 0, r * 30, 500, 20, depth);
    for (const char* name : {"cops_icon", "gangstas_icon", "tdm_score_bg", "mc_tdm"})
        AddClip(movie, root, name, 0, 0, 10, 10, depth);
    for (const char* name : {"txt_title_tdmscore", "txt_title_tdmtimelimit", "txt_title_tdmtime",
                             "txt_title_tdmscore_cops", "txt_title_tdmscore_gangs", "txt_title_dmkills"})
        root.places.push_back(placeAt(movie.editText(60, 20, ""), depth++, name, 0, 0));
    movie.rootFrame(root);
    Load(movie);
    std::vector<std::string> texts(800, "");
    texts[299] = "30 KILLS";
    texts[738] = "TIME LIMIT";
    texts[759] = "KILLS";
    Strings(texts);

    MpManager manager;
    std::vector<std::unique_ptr<MpPlayer>> players;
    for (int i = 0; i < 4; ++i)
    {
        players.emplace_back(new MpPlayer(i, 0));
        manager.m_players.push_back(players.back().get());
    }
    // The three arrays run in parallel, and index i is also the slot, the device and the player
    // id.
    const char* names[] = {"cop1", "gang1", "gang2", "cop2"};
    const int teams[] = {1, 2, 2, 1};
    const int kills[] = {1, 3, 5, 4};
    for (int i = 0; i < 4; ++i)
    {
        MpManager::PlayerDetails& d = manager.m_playerDetails[i];
        d.state = 1;
        std::strcpy(d.nickname, names[i]);
        d.device = static_cast<std::int8_t>(i);
        d.playerId = static_cast<std::int8_t>(i);
        players[static_cast<std::size_t>(i)]->m_team = teams[i];
        players[static_cast<std::size_t>(i)]->m_kills = kills[i];
    }
    // Far above the cap, so the last cell of gang2's row has to read 999999.
    players[2]->m_experience = 2000000;
    manager.m_localPlayerIndex = 0;
    manager.m_gameType = 2;
    manager.m_scoreLimit = 30;
    manager.m_teamScore[0] = 5;
    manager.m_teamScore[1] = 8;

    FlashDeathMatchTable table("tdm", 216, 12, false);
    EXPECT_EQ(table.GetKind(), FlashEventableObject::KIND_DEATH_MATCH_TABLE);
    // The mode decides the cell names: 1 gives "txt_tdm" and 2 gives "txt_ttdm" with six columns,
    // so column index 6 has no name.
    table.SetMode(1);
    EXPECT_EQ(table.GetCellName(0, 0), "txt_tdm_r1f1");
    table.SetMode(2);
    EXPECT_EQ(table.GetCellName(11, 5), "txt_ttdm_r12f6");
    EXPECT_EQ(table.GetCellName(0, 6), "");

    table.SetTableTitleFields();
    EXPECT_EQ(TextOf("txt_title_tdmscore"), "30 KILLS");
    EXPECT_EQ(TextOf("txt_title_tdmtimelimit"), "TIME LIMIT");
    EXPECT_EQ(TextOf("txt_title_dmkills"), "KILLS");
    EXPECT_TRUE(Visible("tdm_score_bg"));

    // Each team has six of the twelve rows, so team 2 starts at row 7 with rank 1 again. Rows past
    // a team's last player are hidden.
    table.FillInTableRows();
    // Team 1: cop2 (4 kills) then cop1; team 2 from row 7: gang2 then gang1.
    EXPECT_EQ(TextOf("txt_ttdm_r1f2"), "cop2");
    EXPECT_EQ(TextOf("txt_ttdm_r2f2"), "cop1");
    EXPECT_EQ(TextOf("txt_ttdm_r2f1"), "2");
    EXPECT_FALSE(Visible("txt_ttdm_r3f1"));
    EXPECT_EQ(TextOf("txt_ttdm_r7f1"), "1");
    EXPECT_EQ(TextOf("txt_ttdm_r7f2"), "gang2");
    EXPECT_EQ(TextOf("txt_ttdm_r7f4"), "5");
    EXPECT_EQ(TextOf("txt_ttdm_r7f6"), "999999");
    EXPECT_EQ(TextOf("txt_ttdm_r8f2"), "gang1");
    EXPECT_FALSE(Visible("txt_ttdm_r9f1"));
    EXPECT_EQ(TextOf("txt_title_tdmscore_cops"), "5");
    EXPECT_EQ(TextOf("txt_title_tdmscore_gangs"), "8");
    EXPECT_TRUE(Visible("cops_icon"));
    // The local player (cop1) is on row 2.
    EXPECT_EQ(table.GetSelectorRow(), 1);
    EXPECT_TRUE(Visible("mc_ttdm_selection2"));

    // cop1 moves up: the highlight follows.
    players[0]->m_kills = 9;
    table.FillInTableRows();
    // With 9 kills against 4, cop1 now sorts above cop2, and refilling the rows is enough to move
    // the selector and hide the old highlight.
    EXPECT_EQ(table.GetSelectorRow(), 0);
    EXPECT_TRUE(Visible("mc_ttdm_selection1"));
    EXPECT_FALSE(Visible("mc_ttdm_selection2"));

    // Time left: 3 minutes, 70 s played.
    SMpShellServices mp;
    mp.getTime = []() { return s_now; };
    MP_InstallShellServices(mp);
    // The limit is in minutes and the clock in milliseconds: 71500 - 1000 - 500 = 70000 played,
    // and 180000 - 70000 = 110000 left, shown as 1:50. A start delay of 0 counts as not started
    // yet, and a limit of 0 gives "00:00".
    manager.m_timeLimit = 3;
    manager.m_matchClockZero = 1000;
    manager.m_startDelay = 500;
    s_now = 1000 + 500 + 70000;
    table.UpdateTimeLeft();
    EXPECT_EQ(TextOf("txt_title_tdmtime"), "1:50");
    manager.m_startDelay = 0;
    table.UpdateTimeLeft();
    EXPECT_EQ(TextOf("txt_title_tdmtime"), "3:00") << "before the start the whole limit is left";
    manager.m_timeLimit = 0;
    table.UpdateTimeLeft();
    EXPECT_EQ(TextOf("txt_title_tdmtime"), "00:00");
    // Puts default services back, so that later tests do not get a clock tied to s_now.
    MP_InstallShellServices(SMpShellServices());
}

} // namespace
