// The player's frame: the aim layers, the aim assist's turn, the action music, the death camera's
// early end, death, the minigame's wall check on a writer-made level, and objects deleted by a zone
// unload while they target the player.

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "tests/game/actors/PlayerTestServices.h"
#include "tools/TempFolder.h"
#include "tools/gol/GolWriter.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;
using P = PlayerComponent;

TEST(PlayerAimLayersTest, WeightsFollowThePitchBetweenMinus45And45)
{
    struct Case
    {
        float pitch, up, straight, down;
    };
    const Case cases[] = {
        {-60.0f, 0, 0, 1},
        {-45.0f, 0, 0, 1},
        {-22.5f, 0, 0.5f, 0.5f},
        {0.0f, 0, 1, 0},
        {22.5f, 0.5f, 0.5f, 0},
        {45.0f, 1, 0, 0},
        {60.0f, 1, 0, 0},
        // t = 89.9 / 90: up = 2t − 1.
        {44.9f, 0.997778f, 0.002222f, 0},
    };
    for (const Case& c : cases)
    {
        float up = -1, straight = -1, down = -1;
        P::AimLayerWeights(c.pitch, up, straight, down);
        EXPECT_NEAR(up, c.up, 1e-5f) << c.pitch;
        EXPECT_NEAR(straight, c.straight, 1e-5f) << c.pitch;
        EXPECT_NEAR(down, c.down, 1e-5f) << c.pitch;
    }
}

class PlayerFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        player = new PlayerComponent(&object);
        object.AddComponent(player);
        events.UpdateEvents(0);
        player->state = P::PLAYER_STATE_NORMAL;
    }

    playertest::RecordingHud hud;
    playertest::RecordingMinigame minigame;
    playertest::RecordingSound sound;
    playertest::RecordingWeapons weapons;
    playertest::RecordingBulletTime bulletTime;
    GlobalEventManager events;
    CGameObject object{1};
    PlayerComponent* player = nullptr;
};

TEST_F(PlayerFrameTest, TheAimAssistTurnNeverGoesFurtherThanAsked)
{
    struct Case
    {
        float turn, rate;
        int dt;
        float startOffset, offset, left;
    };
    const Case cases[] = {
        {10.0f, 0.1f, 40, 0.0f, 4.0f, 6.0f},
        // 12 degrees of step for 10 asked: 2 turned back in the same frame.
        {10.0f, 0.3f, 40, 0.0f, 10.0f, 0.0f},
        {-10.0f, 0.1f, 40, 0.0f, -4.0f, -6.0f},
        {-10.0f, 0.3f, 40, 0.0f, -10.0f, 0.0f},
        // The offset wraps into [−180, 180).
        {10.0f, 0.3f, 40, 175.0f, -175.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.turn << " at " << c.rate << " from " << c.startOffset);
        player->state = P::PLAYER_STATE_NORMAL;
        player->aimYawOffset = c.startOffset;
        player->RotateCameraTo(c.turn, c.rate);
        player->Update(c.dt);
        EXPECT_NEAR(player->aimYawOffset, c.offset, 1e-4f);
        EXPECT_NEAR(player->pendingAimTurn, c.left, 1e-4f);
    }
}

TEST_F(PlayerFrameTest, TheActionMusicEndsWhenItsHoldRunsOutExactly)
{
    // No enemy targets the player; the hold of 5000 ms runs down in 50 frames of 100 ms.
    player->actionMusicTimer = 5000;
    for (int frame = 1; frame <= 49; ++frame)
        player->Update(100);
    EXPECT_TRUE(sound.actionStates.empty());
    player->Update(100);
    ASSERT_EQ(sound.actionStates.size(), 1u);
    EXPECT_FALSE(sound.actionStates[0]);
    player->Update(100);
    EXPECT_EQ(sound.actionStates.size(), 1u);
}

TEST_F(PlayerFrameTest, UnderTheDeathCameraTheFrameEndsAfterTheFireState)
{
    CGameCamera camera;
    player->camera = &camera;
    camera.SetState(3);
    object.SetPosition(vector3df(10, 20, 0));
    const int idleFrames = player->idleFrames;
    player->Update(33);
    // No idle counting, no waypoint following.
    EXPECT_EQ(player->idleFrames, idleFrames);
    EXPECT_EQ(player->followWaypoint->m_position, vector3df());

    camera.SetState(0);
    player->Update(33);
    EXPECT_EQ(player->idleFrames, idleFrames + 1);
    EXPECT_EQ(player->followWaypoint->m_position, vector3df(10, 20, 0));
    player->camera = nullptr;
}

TEST_F(PlayerFrameTest, ADeadPlayerEntersDeathOnceAndStopsItsFrame)
{
    auto* health = new CHealthComponent(&object);
    object.AddComponent(health);
    health->SetHealth(0.0f);
    object.SetPosition(vector3df(5, 0, 0));
    player->Update(33);
    EXPECT_EQ(player->state, P::PLAYER_STATE_DEATH);
    EXPECT_EQ(player->previousState, P::PLAYER_STATE_NORMAL);
    EXPECT_EQ(player->followWaypoint->m_position, vector3df());
    player->Update(33);
    EXPECT_EQ(player->previousState, P::PLAYER_STATE_NORMAL);
    EXPECT_EQ(player->followWaypoint->m_position, vector3df(5, 0, 0));
}

TEST_F(PlayerFrameTest, APlayerWithoutItsComponentsRunsEveryStateBody)
{
    // No health, animation, base or targetable component: what needs them is skipped. With no
    // animation to tell them they have ended, the animated states hold.
    player->Init();
    for (int s : {P::PLAYER_STATE_HEAD_BUTT, P::PLAYER_STATE_FENCE_JUMP, P::PLAYER_STATE_CINEMATIC,
                  P::PLAYER_STATE_FORCED_WALK, P::PLAYER_STATE_DEATH})
    {
        player->state = s;
        player->controlVelocity = vector3df(0.1f, 0, 0);
        player->Update(33);
        EXPECT_EQ(player->state, s);
    }
    // The other bodies run to their end on the bare object.
    for (int s : {P::PLAYER_STATE_NORMAL, P::PLAYER_STATE_MINIGAME, P::PLAYER_STATE_DIVE,
                  P::PLAYER_STATE_AIRBORNE, P::PLAYER_STATE_COMMON_ANIM, P::PLAYER_STATE_SPECIAL_JUMP})
    {
        player->state = s;
        player->controlVelocity = vector3df(0.1f, 0, 0);
        player->Update(33);
    }
}

TEST_F(PlayerFrameTest, AnObjectDeletedByAZoneUnloadLeavesTheTargetedBySet)
{
    CGameObject* enemy = new CGameObject(5);
    CGameObject stranger(6);
    player->targetedBy.insert(enemy);
    player->targetedBy.insert(&stranger);

    // As a zone unloads: the announcement, then the deletion.
    events.raiseAsync(EvGenericParam(36, enemy));
    delete enemy;
    ASSERT_EQ(player->targetedBy.size(), 1u);
    EXPECT_EQ(*player->targetedBy.begin(), &stranger);
    // Frames after the deletion touch nothing freed (AddressSanitizer watches).
    player->Update(33);
    player->Update(33);
    events.raiseAsync(EvGenericParam(36, &stranger));
    EXPECT_TRUE(player->targetedBy.empty());
}

/// A level with one zone (active) and a wall across y = `wallY`, facing +y, for the minigame.
class PlayerMinigameWallTest : public PlayerFrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
        lvc::LvcWriter writer;
        writer.Zone(lvc::HeadWithId(1));
        ASSERT_TRUE(lvc::WriteFile(std::string(m_folder) + "/room.lvc", writer.Write()));
        m_level = std::make_unique<CLevel>();
        m_level->SetLoadingSources(m_fileSystem.get(), nullptr);
        ASSERT_GE(m_level->InitLoading("room.lvc"), 0);
        for (int steps = 0; steps < 100 && m_level->LoadStep() != 0; ++steps)
        {
        }
        m_level->GetZonesManager()->Init();
        m_zone = m_level->GetZonesManager()->FindZone(1);
        ASSERT_NE(m_zone, nullptr);
        m_zone->RegisterActive();

        // The body: the player's node with the head 170 above it; the player faces +y.
        animation = new PlayerAnimationComponent(&object);
        object.AddComponent(animation);
        PlayerFrameTest::SetUp();
        body = new vitrel::scene::CEmptySceneNode();
        object.SetNode(body);
        head = new vitrel::scene::CEmptySceneNode();
        head->setPosition(vector3df(0, 0, 170));
        body->addChild(head);
        animation->headNode = head;
        ASSERT_EQ(player->animation, animation);
    }
    void TearDown() override
    {
        animation->headNode = nullptr;
        head->drop();
        m_zone->UnregisterActive();
        ClearWalls();
        m_level.reset();
        std::remove((std::string(m_folder) + "/room.lvc").c_str());
        rmdir(m_folder);
    }

    void ClearWalls()
    {
        for (auto& wall : m_walls)
            m_level->GetCollisionManager()->RemoveCollisionObject(m_zone->GetCollisionZoneIndex(),
                                                                  wall.get());
        m_walls.clear();
    }

    void Wall(float y)
    {
        testsupport::GolBytes bytes;
        bytes.Flag(true).Flag(true).Flag(false).Str("wall").Count(0).Count(2);
        const vector3df corners[2][3] = {{{-100, y, 0}, {100, y, 300}, {-100, y, 300}},
                                         {{-100, y, 0}, {100, y, 0}, {100, y, 300}}};
        for (const auto& triangle : corners)
        {
            for (const vector3df& v : triangle)
                bytes.Vec3(v.X, v.Y, v.Z);
            bytes.Byte(9);
        }
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Data().size()), false);
        auto wall = std::make_unique<CCollisionComponent>(nullptr);
        wall->Load(&stream);
        ASSERT_FALSE(stream.HasError());
        wall->SetCollisionEnabledFlag(true);
        m_level->GetCollisionManager()->AddCollisionObject(m_zone->GetCollisionZoneIndex(), wall.get());
        m_walls.push_back(std::move(wall));
    }

    testsupport::TempPattern m_folder{"playerwall"};
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    std::unique_ptr<CLevel> m_level;
    CZone* m_zone = nullptr;
    std::vector<std::unique_ptr<CCollisionComponent>> m_walls;
    PlayerAnimationComponent* animation = nullptr;
    vitrel::scene::ISceneNode* body = nullptr;
    vitrel::scene::ISceneNode* head = nullptr;
};

TEST_F(PlayerMinigameWallTest, AWallBehindStopsThePullUntilTheMinigameEnds)
{
    struct Case
    {
        float wallY;
        // The player's y after each of four 100 ms frames pulled back at 0.1 units per ms.
        float y[4];
        int blockedFromFrame;
    };
    const Case cases[] = {
        // The ray from 10 in front of the head to 35 behind it meets the wall at once.
        {-20.0f, {0, 0, 0, 0}, 1},
        // At y = −20 the ray reaches −55 and meets the wall at −50.
        {-50.0f, {-10, -20, -20, -20}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wall at " << c.wallY);
        ClearWalls();
        Wall(c.wallY);
        object.SetPosition(vector3df(0, 0, 0));
        player->SetState(P::PLAYER_STATE_MINIGAME);
        minigame.updatedMs = 0;
        for (int frame = 1; frame <= 4; ++frame)
        {
            body->updateAbsolutePosition();
            head->updateAbsolutePosition();
            // The minigame's clip pulls the body back 10 units a frame (event 2).
            const vector3df pull(0, -10, 0);
            player->OnEvent(2, &pull);
            player->Update(100);
            EXPECT_NEAR(object.GetPosition().Y, c.y[frame - 1], 1e-4f) << "frame " << frame;
            EXPECT_EQ(player->minigameBlocked, frame >= c.blockedFromFrame) << "frame " << frame;
        }
        EXPECT_EQ(minigame.updatedMs, 400);
        player->SetState(P::PLAYER_STATE_NORMAL);
        EXPECT_FALSE(player->minigameBlocked);
    }
}

} // namespace
