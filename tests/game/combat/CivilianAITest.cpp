// The civilian's dodge classification against a real player component: the player's control
// velocity and place decide which of the automaton's dodge conditions holds this frame.

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CCivilianAIComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "game/script/StateAutomat.h"
#include "game/script/StateAutomatStructs.h"

#include "tools/gol/CivilianRecordWriter.h"
#include "tools/graphml/GraphmlWriter.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

struct DodgeCase
{
    const char* name;
    /// The player's place relative to the civilian, who stands at the origin facing +y (its right
    /// is +x).
    vector3df player;
    /// The player's control velocity, units per millisecond.
    vector3df velocity;
    int expected;
};

class CivilianAITest : public ::testing::TestWithParam<DodgeCase>
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        m_level = std::make_unique<CLevel>();
        m_player = std::make_unique<CGameObject>(13580);
        m_control = new PlayerComponent(m_player.get());
        m_player->AddComponent(m_control);
        m_level->SetPlayer(m_player.get());
        m_civilian = std::make_unique<CGameObject>(20400);
        m_ai = new CCivilianAIComponent(m_civilian.get());
        m_civilian->AddComponent(m_ai);
        m_civilian->SetPosition(vector3df(0.0f, 0.0f, 0.0f));
        m_civilian->SetRotation(vector3df(0.0f, 0.0f, 0.0f));
    }

    void TearDown() override
    {
        m_level->SetPlayer(nullptr);
        m_civilian.reset();
        m_player.reset();
        m_level.reset();
    }

    GlobalEventManager m_events;
    std::unique_ptr<CLevel> m_level;
    std::unique_ptr<CGameObject> m_player;
    PlayerComponent* m_control = nullptr;
    std::unique_ptr<CGameObject> m_civilian;
    CCivilianAIComponent* m_ai = nullptr;
};

TEST_P(CivilianAITest, ClassifiesThePlayersRun)
{
    const DodgeCase& c = GetParam();
    m_player->SetPosition(c.player);
    m_control->controlVelocity = c.velocity;
    m_ai->CheckJumpDir();
    EXPECT_EQ(m_ai->GetDodgeDirection(), c.expected);
    // Exactly one of the four dodge conditions holds, the one of the classification.
    StateAutomat automat(*m_ai, nullptr);
    const Structs::SA_State record;
    const StateAutomat::State state(automat, record);
    for (int condition = 83; condition <= 86; ++condition)
        EXPECT_EQ(m_ai->SA_CheckCondition(state, condition) != 0, c.expected == condition - 82)
            << "condition " << condition;
}

INSTANTIATE_TEST_SUITE_P(
    Dodges, CivilianAITest,
    ::testing::Values(
        // Running along the facing axis: the side the player is on decides.
        DodgeCase{"AlongOnTheRight", {100.0f, 0.0f, 0.0f}, {0.0f, 0.3f, 0.0f}, 1},
        DodgeCase{"AgainstOnTheLeft", {-100.0f, 0.0f, 0.0f}, {0.0f, -0.3f, 0.0f}, 2},
        // Crossing: behind or in front.
        DodgeCase{"CrossingBehind", {0.0f, -100.0f, 0.0f}, {0.3f, 0.0f, 0.0f}, 3},
        DodgeCase{"CrossingInFront", {0.0f, 100.0f, 0.0f}, {-0.3f, 0.0f, 0.0f}, 4},
        // Exactly 45 degrees off the facing axis counts as running along it (the crossing rule
        // would give 4 here: the player is level with the civilian).
        DodgeCase{"FortyFiveDegreesTakesTheSideRule", {-100.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, 2},
        // Slower than 200 units per second: no dodge; 200 exactly is a run.
        DodgeCase{"Walking", {0.0f, 100.0f, 0.0f}, {0.199f, 0.0f, 0.0f}, 0},
        DodgeCase{"RunningAt200", {0.0f, 100.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, 4},
        // Farther than 300 units (3D): no dodge; exactly 300 still counts.
        DodgeCase{"At300", {0.0f, 300.0f, 0.0f}, {0.3f, 0.0f, 0.0f}, 4},
        DodgeCase{"Beyond300", {0.0f, 280.0f, 110.0f}, {0.3f, 0.0f, 0.0f}, 0}),
    [](const ::testing::TestParamInfo<DodgeCase>& info) { return std::string(info.param.name); });

TEST_F(CivilianAITest, FollowsTheCivilianFacing)
{
    // Turned to face -x (yaw 90): its right is +y. A player at +y running along x passes on its
    // right.
    m_civilian->SetRotation(vector3df(0.0f, 0.0f, 90.0f));
    m_player->SetPosition(vector3df(0.0f, 100.0f, 0.0f));
    m_control->controlVelocity = vector3df(-0.3f, 0.0f, 0.0f);
    m_ai->CheckJumpDir();
    EXPECT_EQ(m_ai->GetDodgeDirection(), 1);
}

TEST_F(CivilianAITest, TheClassificationLastsOneFrame)
{
    m_player->SetPosition(vector3df(0.0f, 100.0f, 0.0f));
    m_control->controlVelocity = vector3df(0.3f, 0.0f, 0.0f);
    m_ai->Update(33);
    EXPECT_EQ(m_ai->GetDodgeDirection(), 0);
}

/// A civilian loaded from its record, running an automaton from a file: state 0 watches, a dodge to
/// the left (condition 84) enters state 1, which turns toward the player and locks on it
/// (instruction 7); a dodge to the right (83) enters state 2, which lets go (instruction 8).
TEST_F(CivilianAITest, TheDodgeConditionsDriveTheAutomatonInTheSameFrame)
{
    const std::string folder = testing::TempDir() + "civilian_automat/";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    testsupport::GraphmlState watch;
    watch.type = 1;
    watch.objectState = true;
    watch.name = "watch";
    watch.transitions = {{{84}, 1}, {{83}, 2}};
    testsupport::GraphmlState face = watch;
    face.name = "face";
    face.transitions = {};
    face.entryInstruction = 7;
    testsupport::GraphmlState release = face;
    release.name = "release";
    release.entryInstruction = 8;
    {
        const std::vector<std::uint8_t> bytes = testsupport::GraphmlWriter::File({watch, face, release});
        std::ofstream out(folder + "civilian_dodge.graphml", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    vitrel::io::IFileSystem* files = vitrel::io::createFileSystem();
    files->grab();
    ASSERT_TRUE(files->addFolderFileArchive(folder.c_str()));
    StateAutomat::SetFileSystem(files);

    auto* motion = new CMotionComponent(m_civilian.get());
    m_civilian->AddComponent(motion);
    const testsupport::GolBytes record = testsupport::CivilianRecord{"civilian_dodge"}.Write();
    CMemoryStream stream(static_cast<int>(record.Size()) + 1);
    stream.WriteData(record.Data().data(), static_cast<int>(record.Size()));
    stream.SetPos(0);
    m_ai->Load(&stream);
    m_ai->Init();
    ASSERT_NE(m_ai->GetAutomat(), nullptr);

    // Far away: the automaton enters its first state and stays.
    m_player->SetPosition(vector3df(-1000.0f, 0.0f, 0.0f));
    m_control->controlVelocity = vector3df(0.0f, 0.3f, 0.0f);
    m_ai->Update(33);
    m_ai->Update(33);
    StateAutomat* automat = m_ai->GetAutomat();
    EXPECT_EQ(automat->GetStateId(automat->GetCurrentState()), 0);

    // On the left, running along: dodge 2 in this very step.
    m_player->SetPosition(vector3df(-100.0f, 0.0f, 0.0f));
    m_ai->Update(33);
    EXPECT_EQ(automat->GetStateId(automat->GetCurrentState()), 1);
    EXPECT_EQ(motion->lookTarget, m_player.get());
    EXPECT_TRUE(motion->lockTarget);
    EXPECT_EQ(motion->turnRate, 360.0f);
    EXPECT_EQ(m_ai->GetDodgeDirection(), 0);

    m_civilian.reset();
    StateAutomat::SetFileSystem(nullptr);
    files->drop();
}

} // namespace
