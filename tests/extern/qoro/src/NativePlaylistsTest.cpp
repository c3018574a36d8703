// Native playlists: sequential and random groups, passes and budgets, peeks, undo, resets,
// position carry-over and copies.
#include "extern/qoro/src/NativePlaylist.h"
#include "extern/qoro/src/NativePlaylistsManager.h"
#include "extern/qoro/src/RandomGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{

using qoro::NativePlaylistsManager;

struct GroupSetup
{
    int kind; // 0 sequential, 1 random
    int window;
    int passes;
    int budget;
    std::vector<int> segments; // one element per segment, in element order
    std::vector<int> weights;  // random groups
};

struct PlaylistSetup
{
    int order;
    int playCount;
    std::vector<GroupSetup> groups;
};

/// Fills `m` with the playlists, elements numbered in group order.
void Build(NativePlaylistsManager& m, const std::vector<PlaylistSetup>& playlists)
{
    m.Init(static_cast<int>(playlists.size()));
    for (std::size_t p = 0; p < playlists.size(); ++p)
    {
        const qoro::PlaylistInfos info{playlists[p].order, playlists[p].playCount};
        m.AddPlaylist(static_cast<int>(p), &info);
        int position = 0;
        for (std::size_t g = 0; g < playlists[p].groups.size(); ++g)
        {
            const GroupSetup& gs = playlists[p].groups[g];
            const qoro::GroupInfos group{static_cast<int>(p), 99, gs.kind, gs.window, gs.passes, gs.budget};
            m.AddGroup(&group);
        }
        for (std::size_t g = 0; g < playlists[p].groups.size(); ++g)
        {
            const GroupSetup& gs = playlists[p].groups[g];
            for (std::size_t e = 0; e < gs.segments.size(); ++e)
            {
                const int weight = e < gs.weights.size() ? gs.weights[e] : 1;
                const qoro::PlaylistElementInfos element{
                    static_cast<int>(p), position++, static_cast<int>(g), gs.segments[e], 1, 0, 1, weight};
                m.AddPlaylistElement(&element);
            }
        }
    }
    ASSERT_TRUE(m.IsValid());
}

/// The segment of the next element, −1 for null.
int Next(NativePlaylistsManager& m, int playlist = 0)
{
    const qoro::PlaylistElement* e = m.GetPlaylistElement(playlist, 0, 0);
    return e ? e->segment : -1;
}

int Peek(NativePlaylistsManager& m, int playlist = 0)
{
    const qoro::PlaylistElement* e = m.PeekAtNextPlaylistElement(playlist);
    return e ? e->segment : -1;
}

TEST(NativePlaylistsTest, SequentialGroupsFollowPassesBudgetsAndGroupOrder)
{
    struct SequenceCase
    {
        const char* name;
        PlaylistSetup playlist;
        std::vector<int> expected; // ends with −1
    };
    const SequenceCase cases[] = {
        {"two passes", {0, 1, {{0, 0, 2, -1, {4, 5, 6}, {}}}}, {4, 5, 6, 4, 5, 6, -1}},
        {"budget of four", {0, 1, {{0, 0, 2, 4, {4, 5, 6}, {}}}}, {4, 5, 6, 4, -1}},
        {"one from each group",
         {1, 1, {{0, 0, 1, -1, {0, 1}, {}}, {0, 0, 1, -1, {2, 3}, {}}}},
         {0, 2, 1, 3, -1}},
        {"group after group, two plays",
         {0, 2, {{0, 0, 1, -1, {0, 1}, {}}, {0, 0, 1, -1, {2}, {}}}},
         {0, 1, 2, 0, 1, 2, -1}},
        {"budget outlives a pass restart", {0, 2, {{0, 0, 1, 3, {7, 8}, {}}}}, {7, 8, 7, -1}},
    };
    for (const SequenceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NativePlaylistsManager m;
        Build(m, {c.playlist});
        NativePlaylistsManager peeked(m);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            got.push_back(Next(m));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(Next(m), -1) << "nothing more until a reset";
        // A peek announces exactly what the next request gives.
        for (std::size_t i = 0; i + 1 < c.expected.size(); ++i)
        {
            const int peek = Peek(peeked);
            EXPECT_EQ(peek, Next(peeked)) << "step " << i;
        }
        m.ResetPlaylist(0);
        m.ResetPlaylist(-1);
        EXPECT_EQ(Next(m), c.expected[0]) << "a reset starts over";
    }
}

TEST(NativePlaylistsTest, UndoRevertsTheLastStep)
{
    {
        // One from each group in turn: the undone element comes again.
        NativePlaylistsManager m;
        Build(m, {{1, 1, {{0, 0, 1, -1, {0, 1}, {}}, {0, 0, 1, -1, {2, 3}, {}}}}});
        EXPECT_EQ(Next(m), 0);
        EXPECT_EQ(Next(m), 2);
        m.SetPlaylistToPreviousState(0);
        EXPECT_EQ(Next(m), 2);
        EXPECT_EQ(Next(m), 1);
    }
    {
        // Group after group: moving on to the second group is undone on the first group, which
        // becomes current again and hands its last element out once more.
        NativePlaylistsManager m;
        Build(m, {{0, 1, {{0, 0, 1, -1, {10}, {}}, {0, 0, 1, -1, {20}, {}}}}});
        EXPECT_EQ(Next(m), 10);
        EXPECT_EQ(Next(m), 20);
        m.SetPlaylistToPreviousState(0);
        EXPECT_EQ(Next(m), 10);
    }
}

TEST(NativePlaylistsTest, RandomGroupsKeepRecentElementsOutOfTheDraw)
{
    std::srand(12345);
    {
        // Window −1: every element once per pass, weighted, then nothing until a reset.
        NativePlaylistsManager m;
        Build(m, {{0, 1, {{1, -1, 1, -1, {0, 1, 2}, {1, 1, 2}}}}});
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(round);
            std::multiset<int> drawn;
            for (int i = 0; i < 3; ++i)
            {
                const int peek = Peek(m);
                const int next = Next(m);
                EXPECT_EQ(peek, next);
                drawn.insert(next);
            }
            EXPECT_EQ(drawn, (std::multiset<int>{0, 1, 2}));
            EXPECT_EQ(Next(m), -1);
            m.ResetPlaylist(0);
        }
    }
    {
        // Window 1: never the same element twice in a row, and all drawn over time.
        NativePlaylistsManager m;
        Build(m, {{0, 1, {{1, 1, -1, -1, {0, 1, 2, 3}, {5, 1, 1, 1}}}}});
        int last = -1;
        std::set<int> seen;
        for (int i = 0; i < 200; ++i)
        {
            const int next = Next(m);
            ASSERT_NE(next, -1);
            EXPECT_NE(next, last);
            last = next;
            seen.insert(next);
        }
        EXPECT_EQ(seen.size(), 4u);
    }
    {
        // Undo of a draw puts the element back; an undo with nothing drawn changes nothing.
        NativePlaylistsManager m;
        Build(m, {{0, 1, {{1, -1, 1, -1, {0, 1, 2}, {1, 1, 1}}}}});
        m.SetPlaylistToPreviousState(0);
        const int first = Next(m);
        m.SetPlaylistToPreviousState(0);
        std::multiset<int> drawn;
        for (int i = 0; i < 3; ++i)
            drawn.insert(Next(m));
        EXPECT_EQ(drawn, (std::multiset<int>{0, 1, 2})) << "after undoing " << first;
        EXPECT_EQ(Next(m), -1);
    }
    {
        // Weights that sum to 0 cannot divide by zero: the first element of the pool is taken.
        qoro::RandomGroup group(1, -1, 0);
        const qoro::RandomGroupElement a{3, 0}, b{4, 0};
        group.AddElement(&a);
        group.AddElement(&b);
        group.Reset(0);
        EXPECT_EQ(group.GetGroupElementPosition(), 3);
    }
}

TEST(NativePlaylistsTest, ElementsByIndexAndCurrent)
{
    NativePlaylistsManager m;
    Build(m, {{0, 1, {{0, 0, 1, -1, {4, 5, 6}, {}}}}});
    EXPECT_EQ(m.GetPlaylistElement(0, 2, 2)->segment, 6);
    EXPECT_EQ(m.GetPlaylistElement(0, 2, 3), nullptr);
    EXPECT_EQ(m.GetPlaylistElement(0, 2, -1), nullptr);
    EXPECT_EQ(m.GetPlaylistElement(0, 3, 0), nullptr);
    Next(m);
    EXPECT_EQ(Next(m), 5);
    EXPECT_EQ(m.GetPlaylistElement(0, 1, 0)->segment, 5);
    const qoro::PlaylistElement* e = m.GetPlaylistElement(0, 2, 0);
    EXPECT_EQ(e->switchMode, 0);
    EXPECT_EQ(e->startAtSegmentStart, 1);
    EXPECT_EQ(e->playCount, 1);
    Next(m);
    EXPECT_EQ(Next(m), -1);
    EXPECT_EQ(m.GetPlaylistElement(0, 2, 0), nullptr) << "no passes left";
}

TEST(NativePlaylistsTest, PositionsCarryOverAndCopiesAreIndependent)
{
    std::srand(777);
    const GroupSetup seq{0, 0, 1, -1, {0, 1, 2}, {}};
    const GroupSetup rnd{1, -1, 1, -1, {5, 6, 7}, {1, 2, 3}};
    NativePlaylistsManager m;
    Build(m, {{0, 1, {seq, rnd}}, {0, 1, {seq, rnd}}, {0, 1, {seq}}});

    // Carrying the position of playlist 0 into 1: 1 goes on where 0 stands, drawing from the same
    // random pool state.
    for (int i = 0; i < 4; ++i)
        Next(m, 0);
    m.TransposePlaylistParameters(0, 1);
    NativePlaylistsManager copy(m);
    std::vector<int> a, b;
    for (int i = 0; i < 3; ++i)
    {
        a.push_back(Next(m, 0));
        b.push_back(Next(m, 1));
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.back(), -1);

    // Groups that differ in number are refused with a log line; the target keeps its position.
    testing::internal::CaptureStdout();
    m.TransposePlaylistParameters(0, 2);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("groups differ"), std::string::npos);
    EXPECT_EQ(Next(m, 2), 0);

    // The copy was taken before: it still has the random group's remaining elements.
    int left = 0;
    while (Next(copy, 0) != -1)
        ++left;
    EXPECT_EQ(left, 2);

    // A snapshot restores the counters of the playlists it was taken from.
    NativePlaylistsManager fresh;
    Build(fresh, {{0, 2, {seq}}});
    NativePlaylistsManager snapshot(fresh);
    Next(fresh);
    Next(fresh);
    EXPECT_EQ(Next(fresh), 2);
    fresh.SetState(snapshot);
    EXPECT_EQ(fresh.GetPlaylistElement(0, 1, 0)->segment, 0);
    EXPECT_EQ(fresh.GetNbPlaylists(), 1);
}

} // namespace
