// A state's entry animation on a non-player character with a real body animation: the clip of the
// type-1 record is played with its loop flag and speed and the motion handed to the animation; a
// dying motion plays nothing; the entry instruction runs either way.

#include "../actors/NpcLevelFixture.h"

#include "engine/collada/CTimelineController.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/CustomSceneNodeAnimator.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/objects/CGameObject.h"
#include "game/script/CStateAutomatComponent.h"
#include "game/script/StateAutomat.h"
#include "tools/graphml/GraphmlWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using testsupport::GraphmlState;
using testsupport::GraphmlWriter;

class AutomatEntryAnimationTest : public npctest::NpcLevelFixture
{
protected:
    void SetUp() override
    {
        NpcLevelFixture::SetUp();
        m_automatFiles = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_automatFiles->addFolderFileArchive(m_root.c_str()));
        StateAutomat::SetFileSystem(m_automatFiles.get());
    }
    void TearDown() override
    {
        StateAutomat::SetFileSystem(nullptr);
        NpcLevelFixture::TearDown();
    }

    /// One object state playing `clip` (loop, speed in percent, blend) with an entry instruction.
    void WriteAutomat(const std::string& name, const std::string& clip, int loop, int speed, int instruction)
    {
        GraphmlState state;
        state.type = 1;
        state.objectState = true;
        state.animation = clip;
        state.animationLoop = loop;
        state.animationSpeed = speed;
        state.animationBlend = 200;
        state.entryInstruction = instruction;
        writeBytes(name + ".graphml", GraphmlWriter::File({state}));
    }

    static CustomSceneNodeAnimatorSet* ActiveSet(const NPCAnimationComponent& animation)
    {
        return animation.activeCommonSet == 0 ? animation.commonSetA : animation.commonSetB;
    }

    boost::intrusive_ptr<vitrel::io::IFileSystem> m_automatFiles;
};

TEST_F(AutomatEntryAnimationTest, EnteringAStatePlaysItsClipUnlessTheMotionIsDying)
{
    const std::vector<npctest::NpcClip> clips = {{"stand_look", 1000, {}}, {"wave_hand", 600, {}}};
    npctest::Npc& npc = AddNpc({0.0f, 0.0f, 0.0f}, 0.0f, 500, &clips);
    ASSERT_NE(npc.animation, nullptr);
    const int wave = npc.animation->GetAnimnationIdFromName("wave_hand");
    ASSERT_GE(wave, 0);

    WriteAutomat("greet", "wave_hand", 1, 50, -1);
    auto* automat = new CStateAutomatComponent(npc.object);
    npc.object->AddComponent(automat);
    automat->Load("greet");
    npc.motion->state = CMotionComponent::STATE_IDLE;
    automat->Update(33);

    EXPECT_EQ(npc.animation->commonClipId, wave);
    EXPECT_TRUE(npc.animation->GetCurrentAnimationLoop());
    CustomSceneNodeAnimatorSet* set = ActiveSet(*npc.animation);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->getTimeline(), nullptr);
    EXPECT_FLOAT_EQ(set->getTimeline()->getScale(), 0.5f) << "speed 50 %";
    EXPECT_EQ(npc.motion->state, CMotionComponent::STATE_ANIMATION_DRIVEN)
        << "the animation drives the motion";

    // A dying body keeps its death clip; the entry instruction (1: disable) still runs.
    WriteAutomat("dying", "stand_look", 0, 100, 1);
    automat->Load("dying");
    npc.motion->StartDying(nullptr);
    ASSERT_EQ(npc.motion->state, CMotionComponent::STATE_DYING);
    npc.object->Enable(true);
    automat->Update(33);
    EXPECT_EQ(npc.animation->commonClipId, wave);
    EXPECT_FALSE(npc.object->IsEnabled());
}

} // namespace
