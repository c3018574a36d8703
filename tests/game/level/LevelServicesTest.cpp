#include "tests/support/services/CNullLevelPresentation.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/UDPPacket.h"
#include "game/level/Capsule.h"
#include "game/objects/GameRandom.h"
#include "game/objects/TTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{

/// The shell's wall clock (`S_GetTime`) and the application's total frame time, which stops
/// while the game is in the background.
int g_now = 0;
int g_frameTotal = 0;
int fakeClock()
{
    return g_now;
}
int fakeFrameTotal()
{
    return g_frameTotal;
}

/// A level whose player the test can name (the level deletes its player, so it is taken back
/// before the level goes).
class TestLevel : public CLevel
{
public:
    ~TestLevel() override { m_player = nullptr; }
    void SetPlayer(CGameObject* player) { m_player = player; }
};

/// The active camera the projection reads: q = (x, y, z, z), so a point at depth z lands at
/// (x / z, y / z) in clip space.
class CameraPresentation : public CNullLevelPresentation
{
public:
    PostEffects* CreatePostEffects() override { return nullptr; }
    void DestroyPostEffects(PostEffects*) override {}
    bool GetActiveCamera(vitrel::core::CMatrix4<float>& projectionView,
                         vitrel::core::vector3d<float>& position) override
    {
        if (!hasCamera)
            return false;
        vitrel::core::CMatrix4<float> m(vitrel::core::CMatrix4<float>::EM4CONST_NOTHING);
        for (float& v : m.M)
            v = 0.0f;
        m.M[0] = 1.0f;
        m.M[5] = 1.0f;
        m.M[10] = 1.0f;
        m.M[11] = 1.0f;
        projectionView = m;
        position = vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
        return true;
    }
    bool hasCamera = true;
};

class LevelServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedShell = LEVEL_GetShellServices();
        m_savedPresentation = ILevelPresentation::Get();
        SLevelShellServices shell;
        shell.getTotalTime = fakeFrameTotal;
        LEVEL_InstallShellServices(shell);
        SMpShellServices mpShell;
        mpShell.getTime = fakeClock;
        MP_InstallShellServices(mpShell);
        ILevelPresentation::Set(&m_presentation);
        g_now = 0;
        g_frameTotal = 0;
        m_level = new TestLevel();
    }
    void TearDown() override
    {
        delete m_level;
        ILevelPresentation::Set(m_savedPresentation);
        LEVEL_InstallShellServices(m_savedShell);
        MP_InstallShellServices(SMpShellServices());
    }

    SLevelShellServices m_savedShell;
    ILevelPresentation* m_savedPresentation = nullptr;
    CameraPresentation m_presentation;
    TestLevel* m_level = nullptr;
};

TEST_F(LevelServicesTest, IdZeroIsThePlayerWithoutAnyZone)
{
    int token = 0;
    CGameObject* player = reinterpret_cast<CGameObject*>(&token);
    m_level->SetPlayer(player);
    EXPECT_EQ(m_level->FindObject(0), player);
    EXPECT_EQ(m_level->FindObject(5), nullptr);
}

TEST_F(LevelServicesTest, ATargetSearchStartsFromEmptiedTargets)
{
    // Whatever the caller's records held, a search that hits nothing leaves both empty.
    int token = 0;
    TTarget hit;
    hit.object = reinterpret_cast<CGameObject*>(&token);
    hit.distanceSq = 1.0f;
    TTarget teammate = hit;
    const Capsule ray(vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f),
                      vitrel::core::vector3d<float>(100.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_FALSE(m_level->GetTargetHitByRay(hit, teammate, ray, nullptr, true, 0));
    for (const TTarget* t : {&hit, &teammate})
    {
        EXPECT_EQ(t->object, nullptr);
        EXPECT_EQ(t->distanceSq, FLT_MAX);
    }
}

TEST_F(LevelServicesTest, ReplicatedIdsRunToMinus1235ThenStartAgain)
{
    EXPECT_EQ(m_level->AddReplicatedObject(), -31234);
    int id = 0;
    for (int i = 0; i < 29999; ++i)
        id = m_level->AddReplicatedObject();
    EXPECT_EQ(id, -1235);
    EXPECT_EQ(m_level->AddReplicatedObject(), -31234);
    // Newest at the front.
    EXPECT_EQ(m_level->GetReplicatedObjects().front().id, -31234);
    EXPECT_EQ(m_level->GetReplicatedObjects().back().id, -31234);
    EXPECT_EQ(m_level->GetReplicatedObjects()[1].id, -1235);
}

/// The pick-up messages (player byte, object id) in the match's command datagram.
std::vector<std::pair<int, int>> PickUpMessages(const MpManager& match)
{
    std::vector<std::pair<int, int>> messages;
    if (!match.m_commands)
        return messages;
    const unsigned char* at = match.m_commandsBuffer + UDPPacket::HEADER_SIZE;
    const unsigned char* end = match.m_commandsBuffer + match.m_commands->getCursor();
    // Only pick-up messages are written here: type, player, then the id high byte first.
    while (end - at >= 4 && at[0] == MP_MESSAGE_PICKUP_ITEM)
    {
        messages.emplace_back(at[1], static_cast<short>((at[2] << 8) | at[3]));
        at += 4;
    }
    EXPECT_EQ(at, end) << "only pick-up messages";
    return messages;
}

TEST_F(LevelServicesTest, ReplicatedObjectsExpireAfterMoreThanSixtySeconds)
{
    // Without a match the expired entries are dropped; with one each goes out as a pick-up by
    // player -1, which removes the object on every device. Ages run on the wall clock: the frame
    // total stands still (the game spent the minute in the background) and they still expire.
    for (const bool withMatch : {false, true})
    {
        SCOPED_TRACE(withMatch ? "in a match" : "without a match");
        std::unique_ptr<MpManager> match;
        if (withMatch)
        {
            match = std::make_unique<MpManager>();
            match->SetComms(new Comms(match.get()));
        }
        while (!m_level->GetReplicatedObjects().empty())
            m_level->RemoveReplicatedObjectFromQueue(m_level->GetReplicatedObjects().front().id);

        g_frameTotal = 1000;
        g_now = 1000;
        const int first = m_level->AddReplicatedObject();
        g_now = 1500;
        const int second = m_level->AddReplicatedObject();

        g_now = 61000;
        m_level->UpdateReplicatedObjects();
        EXPECT_EQ(m_level->GetReplicatedObjects().size(), 2u);

        g_now = 61001;
        m_level->UpdateReplicatedObjects();
        ASSERT_EQ(m_level->GetReplicatedObjects().size(), 1u);
        EXPECT_EQ(m_level->GetReplicatedObjects().back().id, second);

        g_now = 70000;
        m_level->UpdateReplicatedObjects();
        EXPECT_TRUE(m_level->GetReplicatedObjects().empty());
        if (match)
        {
            const std::vector<std::pair<int, int>> expected = {{0xFF, first}, {0xFF, second}};
            EXPECT_EQ(PickUpMessages(*match), expected);
        }
    }
}

TEST_F(LevelServicesTest, RemoveReplicatedObjectErasesTheNewestMatch)
{
    g_now = 10;
    const int a = m_level->AddReplicatedObject();
    const int b = m_level->AddReplicatedObject();
    m_level->RemoveReplicatedObjectFromQueue(a);
    ASSERT_EQ(m_level->GetReplicatedObjects().size(), 1u);
    EXPECT_EQ(m_level->GetReplicatedObjects().front().id, b);
    m_level->RemoveReplicatedObjectFromQueue(12345);
    EXPECT_EQ(m_level->GetReplicatedObjects().size(), 1u);
}

TEST_F(LevelServicesTest, ProjectionByHand)
{
    // 1024 × 600 screen: half sizes 512 and 300.
    const struct
    {
        vitrel::core::vector3d<float> point;
        bool onScreen;
        int x, y;
    } cases[] = {
        // q = (0.5, −0.25, 2, 2): x = 512 + floor(0.5 + 128) = 640, y = 300 − floor(0.5 − 37.5) = 337.
        {{0.5f, -0.25f, 2.0f}, true, 640, 337},
        // Straight ahead: the centre.
        {{0.0f, 0.0f, 5.0f}, true, 512, 300},
        // Off the screen still counts: x = 512 + floor(0.5 + 1536) = 2048.
        {{3.0f, 0.0f, 1.0f}, true, 2048, 300},
        // w = 0 divides by 1: x = 512 + floor(0.5 + 512) = 1024.
        {{1.0f, 0.0f, 0.0f}, true, 1024, 300},
        // Behind the camera.
        {{0.0f, 0.0f, -1.0f}, false, -1, -1},
    };
    for (const auto& c : cases)
    {
        int x = 0;
        int y = 0;
        EXPECT_EQ(m_level->GetScreenCoordinatesFrom3DPosition(c.point, x, y), c.onScreen);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }

    m_presentation.hasCamera = false;
    int x = 7;
    int y = 7;
    EXPECT_FALSE(m_level->GetScreenCoordinatesFrom3DPosition({0.0f, 0.0f, 5.0f}, x, y));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

// ---- Spawn points ----

/// One enemy at the origin; one friend at (0, 10000, 0) unless moved.
vitrel::core::vector3d<float> g_friend(0.0f, 10000.0f, 0.0f);

void distancesFromOrigin(int, const vitrel::core::vector3d<float>& p, float& enemy, float& friendDistance)
{
    enemy = p.getLength();
    friendDistance = (p - g_friend).getLength();
}

/// The LCG of the game's generator, worked by hand: the top 16 bits of each new seed.
int nextDraw(std::uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>(seed >> 16);
}

TEST(LevelSpawnPointTest, PicksUniformlyInTheFirstBandThatHasCandidates)
{
    // Enemy distances 2000, 1600 and 800: none reaches 2500, two reach 1500.
    const std::vector<CLevel::SSpawnCandidate> candidates = {
        {11, false, {2000.0f, 0.0f, 0.0f}},
        {12, true, {0.0f, -1600.0f, 0.0f}},
        {13, false, {800.0f, 0.0f, 0.0f}},
    };
    g_nRandomSeed = 0;
    std::uint32_t seed = 0;
    for (int draw = 0; draw < 8; ++draw)
    {
        const int expected = candidates[static_cast<std::size_t>(nextDraw(seed) % 2)].id;
        EXPECT_EQ(CLevel::GetRandomSpawnPoint(candidates, 0, false, distancesFromOrigin), expected);
    }

    // Only the 800 one left: bands 2500, 1500 find nothing, 700 finds it.
    const std::vector<CLevel::SSpawnCandidate> near = {{13, false, {800.0f, 0.0f, 0.0f}}};
    EXPECT_EQ(CLevel::GetRandomSpawnPoint(near, 0, false, distancesFromOrigin), 13);

    // A friend closer than 300 rules a spawn point out in every band.
    g_friend = vitrel::core::vector3d<float>(2000.0f, 100.0f, 0.0f);
    g_nRandomSeed = 0;
    for (int draw = 0; draw < 4; ++draw)
        EXPECT_EQ(CLevel::GetRandomSpawnPoint(candidates, 0, false, distancesFromOrigin), 12);
    g_friend = vitrel::core::vector3d<float>(0.0f, 10000.0f, 0.0f);
}

TEST(LevelSpawnPointTest, AnyDistanceTakesTheTeamsSpawnPoints)
{
    const std::vector<CLevel::SSpawnCandidate> candidates = {
        {21, true, {}},
        {22, false, {}},
        {23, true, {}},
    };
    const struct
    {
        int team;
        std::vector<int> ids;
    } cases[] = {{0, {21, 22, 23}}, {1, {21, 23}}, {2, {22}}, {7, {22}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.team);
        g_nRandomSeed = 0;
        std::uint32_t seed = 0;
        for (int draw = 0; draw < 4; ++draw)
        {
            const int expected =
                c.ids.size() == 1 ? c.ids[0] : c.ids[static_cast<std::size_t>(nextDraw(seed)) % c.ids.size()];
            EXPECT_EQ(CLevel::GetRandomSpawnPoint(candidates, c.team, true, nullptr), expected);
        }
    }
}

TEST(LevelSpawnPointTest, NoCandidateGivesMinusOne)
{
    EXPECT_EQ(CLevel::GetRandomSpawnPoint({}, 0, true, nullptr), -1);
    EXPECT_EQ(CLevel::GetRandomSpawnPoint({}, 0, false, distancesFromOrigin), -1);
    // Every spawn point too near the enemy for the last band (300).
    const std::vector<CLevel::SSpawnCandidate> close = {{31, false, {100.0f, 0.0f, 0.0f}}};
    EXPECT_EQ(CLevel::GetRandomSpawnPoint(close, 0, false, distancesFromOrigin), -1);
    // Only cops' spawn points for team 2.
    const std::vector<CLevel::SSpawnCandidate> cops = {{32, true, {}}};
    EXPECT_EQ(CLevel::GetRandomSpawnPoint(cops, 2, true, nullptr), -1);
}

} // namespace
