// The game particle-system node's update step, timers, record and copy on a reset randomizer with
// injected times, and its render buffers on a recording null driver.

#include "engine/io/CMemoryStream.h"
#include "engine/os/Randomizer.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "game/fx/CFpsParticleBoxEmitter.h"
#include "game/fx/CFpsParticleSystemSceneNode.h"
#include "game/fx/IFpsParticleAttractionAffector.h"
#include "game/fx/IFpsParticleFadeOutAffector.h"
#include "game/fx/IFpsParticleGravityAffector.h"
#include "game/fx/IFpsParticleRotationAffector.h"
#include "game/fx/IFpsParticleSizeAffector.h"
#include "game/fx/IFpsParticleSpinAffector.h"
#include "tests/engine/video/DriverTestUtil.h"
#include "tests/game/fx/FxTestSupport.h"
#include "tools/fpsfx/FpsFxWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace
{

using namespace vitrel;
using core::vector3d;
using video::SColor;

/// Owns a node made without a scene manager; the node frees its particles when dropped.
struct NodeHolder
{
    // The holder takes over the one reference that `new` gives and its destructor gives it back.
    // Nothing here adds the node to a parent, so it goes with the holder unless a test keeps a
    // reference of its own.
    explicit NodeHolder(bool defaultEmitter = true, const vector3d<f32>& rotation = vector3d<f32>(0, 0, 0))
        : node(new CFpsParticleSystemSceneNode(defaultEmitter, -1, vector3d<f32>(0, 0, 0), rotation,
                                               vector3d<f32>(1, 1, 1)))
    {
    }
    ~NodeHolder() { node->drop(); }
    CFpsParticleSystemSceneNode* operator->() const { return node; }
    CFpsParticleSystemSceneNode* node;
};

/// A box emitter at a fixed rate whose particles live `life` ms and move by `direction` per ms.
void SetEmitter(CFpsParticleSystemSceneNode* node, u32 perSecond, u32 life,
                const vector3d<f32>& direction = vector3d<f32>(0, 0.01f, 0))
{
    // Rate, size and life are each passed as an equal minimum and maximum, so random draws leave
    // the particle counts and end times fixed. Only the place inside the box varies.
    IFpsParticleEmitter* emitter = node->createBoxEmitter(
        core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1), direction, 0, perSecond, perSecond, 2.0f, 2.0f, 0,
        SColor(255, 255, 255, 255), SColor(255, 255, 255, 255), life, life, 0, 0, 0, 0, 0);
    node->setEmitter(emitter);
    // The node keeps its own reference from setEmitter, so the one from creation is given back
    // here; the emitter then lasts as long as the node uses it.
    emitter->drop();
}

// The injected times only give exact counts from a known starting state, so each test begins with
// a reset random sequence and a cleared interrupt flag.
class ParticleNodeStepTest : public fxtest::PoolTest
{
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        os::Randomizer::reset();
        // The flag is static and so shared by every node. Left true by one test, it would hold the
        // particles of later tests still, which is why it is cleared both before and after.
        CFpsParticleSystemSceneNode::m_bInterrupt = false;
    }
    void TearDown() override
    {
        CFpsParticleSystemSceneNode::m_bInterrupt = false;
        PoolTest::TearDown();
    }
};

// The first step normally has dt 0 and emits nothing, so the 30 particles can only come from the
// negative delay. Their life of 10000 ms is far longer than the head start, so none is lost from
// the count.
TEST_F(ParticleNodeStepTest, NegativeStartDelayBurstsAtTheFirstStep)
{
    NodeHolder node;
    SetEmitter(node.node, 100, 10000);
    node->setStartDelay(-300);
    node->SetRandomLifeTime();
    // dt = 0 passes the head start: 300 ms at one particle per 10 ms.
    node->doParticleSystem(1000);
    EXPECT_EQ(node->getNumberOfParticles(), 30u);
}

TEST_F(ParticleNodeStepTest, StartDelayNearTheLargestIntEndsWithoutWrapping)
{
    NodeHolder node;
    SetEmitter(node.node, 100, 100000);
    node->setStartDelay(INT_MAX);
    node->SetRandomLifeTime();
    // Being a u32, `start` makes the sums below unsigned. Added as plain ints, INT_MAX + 999 would
    // overflow before the call.
    const u32 start = 1;
    node->doParticleSystem(start);
    node->doParticleSystem(start + INT_MAX - 1u); // delay elapsed: INT_MAX - 1
    // 1000 ms more pass the delay; the sum is past INT_MAX and must not wrap to a negative
    // elapsed delay (the system would then wait another 24 days).
    node->doParticleSystem(start + INT_MAX + 999u);
    // The step that passes the delay emits nothing, although it is 1000 ms long. Emission starts
    // with the step after it: 100 ms at one particle per 10 ms gives 10.
    EXPECT_EQ(node->getNumberOfParticles(), 0u);
    node->doParticleSystem(start + INT_MAX + 1099u); // 100 ms at 100 a second
    EXPECT_EQ(node->getNumberOfParticles(), 10u);
}

// Particles live 5000 ms here, so the first of them, born at 1100, lasts until 6100 and none dies
// before the last step at 2900. A changed count therefore always means emission.
TEST_F(ParticleNodeStepTest, LifeThenRestartWaitThenANewCycleKeepingLiveParticles)
{
    NodeHolder node;
    SetEmitter(node.node, 100, 5000);
    node->setSysMinLifeTime(500);
    node->setSysMaxLifeTime(500);
    node->setRestartTimeMin(1000);
    node->setRestartTimeMax(1000);
    // The life is drawn from the bounds, so this call has to follow the setters. Equal bounds make
    // the result 500 whatever the random number is.
    node->SetRandomLifeTime();

    node->doParticleSystem(1000); // first step: dt 0, nothing due
    EXPECT_EQ(node->getNumberOfParticles(), 0u);
    // Steps of 100 ms emit 10 each while the life (500) is not passed: 1100 … 1600.
    for (u32 t = 1100; t <= 1600; t += 100)
        node->doParticleSystem(t);
    // Six steps of 10. The step at 1600 still emits although it takes the time since 1000 to 600,
    // past the life of 500; the one at 1700 is the first that does not.
    EXPECT_EQ(node->getNumberOfParticles(), 60u);
    EXPECT_FALSE(node->IsEnded());
    // Ended: the wait counts 100 per step and restarts once it passes 1000 (at 2700).
    for (u32 t = 1700; t <= 2700; t += 100)
    {
        // Eleven steps of 100 make a wait of 1100, the first total above 1000. At 2600 the total
        // is exactly 1000 and that is not yet enough.
        node->doParticleSystem(t);
        EXPECT_EQ(node->getNumberOfParticles(), 60u) << t;
    }
    // The restart's first step has dt 0; the next emits again.
    node->doParticleSystem(2800);
    EXPECT_EQ(node->getNumberOfParticles(), 60u);
    node->doParticleSystem(2900);
    EXPECT_EQ(node->getNumberOfParticles(), 70u);
}

// Both ways of stopping a node, the flag on the node itself and the static one for all nodes, must
// give the same result, so one body runs for each. A stopped step shifts the end times by its own
// length instead of ageing the particles.
TEST_F(ParticleNodeStepTest, PauseAndInterruptKeepParticlesYoungAndStill)
{
    for (int mode = 0; mode < 2; ++mode)
    {
        SCOPED_TRACE(mode == 0 ? "Pause" : "m_bInterrupt");
        NodeHolder node;
        SetEmitter(node.node, 100, 1000);
        node->doParticleSystem(1000);
        node->doParticleSystem(1100);
        ASSERT_EQ(node->getNumberOfParticles(), 10u);
        // Without an emitter no particle can be added, so from here on the count changes only when
        // one dies. Those already out stay.
        node->setEmitter(nullptr);
        std::vector<f32> y;
        for (u32 i = 0; i < 10; ++i)
            y.push_back(node->getParticles()[i].position.Y);

        if (mode == 0)
            node->Pause(true);
        else
            CFpsParticleSystemSceneNode::m_bInterrupt = true;
        node->doParticleSystem(3100);
        EXPECT_EQ(node->getNumberOfParticles(), 10u);
        for (u32 i = 0; i < 10; ++i)
        {
            // Compared exactly, not within a tolerance: a stopped step must not touch the position
            // at all.
            EXPECT_EQ(node->getParticles()[i].position.Y, y[i]);
            // Born at 1100 with a life of 1000, they were to end at 2100; the stopped step from
            // 1100 to 3100 adds its 2000 ms, which makes 4100.
            EXPECT_EQ(node->getParticles()[i].endTime, 4100u);
        }
        // Both switches are cleared whichever was set, so the second pass does not start with
        // anything left from the first.
        node->Pause(false);
        CFpsParticleSystemSceneNode::m_bInterrupt = false;
        // The particles live their remaining 1000 ms in full and move 0.01 per ms again.
        node->doParticleSystem(3200);
        for (u32 i = 0; i < 10; ++i)
            EXPECT_NEAR(node->getParticles()[i].position.Y, y[i] + 1.0f, 1e-4f);
        // The end time itself still counts as alive; the particle goes on the first step later
        // than it, here 4101.
        node->doParticleSystem(4100);
        EXPECT_EQ(node->getNumberOfParticles(), 10u);
        node->doParticleSystem(4101);
        EXPECT_EQ(node->getNumberOfParticles(), 0u);
    }
}

// Goes through onAnimate, not doParticleSystem, because the visibility check under test lies on
// that path.
TEST_F(ParticleNodeStepTest, HiddenForTenSecondsKillsTheOldAndBurstsAtTwiceTheRate)
{
    NodeHolder node;
    SetEmitter(node.node, 100, 1000);
    node->onAnimate(1000);
    node->onAnimate(1100);
    ASSERT_EQ(node->getNumberOfParticles(), 10u);
    node->setVisible(false);
    node->onAnimate(6000); // not updated at all
    // The ten particles were due to end at 2100, yet at 6000 they are still counted. That shows
    // the hidden node took no step, so its last step time is still 1100.
    EXPECT_EQ(node->getNumberOfParticles(), 10u);
    node->setVisible(true);
    node->onAnimate(11100);
    // The whole 10 s is one step: the old particles (end 2100) die; 1000 are due, 200 emitted.
    EXPECT_EQ(node->getNumberOfParticles(), 200u);
    // Although the emission was due across 10 seconds, all the new particles are born at the time
    // of the step, none at an earlier moment within it.
    for (u32 i = 0; i < node->getNumberOfParticles(); ++i)
        EXPECT_EQ(node->getParticles()[i].startTime, 11100u);
}

// A system has ended only when its life is over and its last particle is gone. The step times pick
// these apart: life over with 20 alive, then with 10, then with none.
TEST_F(ParticleNodeStepTest, IsEndedWaitsForTheLastParticle)
{
    NodeHolder node;
    SetEmitter(node.node, 100, 300);
    node->setSysMinLifeTime(100);
    node->setSysMaxLifeTime(100);
    node->SetRandomLifeTime();
    node->doParticleSystem(1000);
    node->doParticleSystem(1100); // 10 particles, end 1400; life 100
    node->doParticleSystem(1200); // 10 more, end 1500; life 200 > 100
    EXPECT_FALSE(node->IsEnded());
    // 1450 lies between the two end times, so the batch ending at 1400 is gone and the one ending
    // at 1500 is still there.
    node->doParticleSystem(1450);
    EXPECT_EQ(node->getNumberOfParticles(), 10u);
    EXPECT_FALSE(node->IsEnded());
    node->doParticleSystem(1501);
    EXPECT_EQ(node->getNumberOfParticles(), 0u);
    EXPECT_TRUE(node->IsEnded());

    // Both life bounds −1: never ends.
    NodeHolder forever;
    // With neither emitter nor particles, the unlimited life is all that can keep this system from
    // counting as ended.
    forever->setEmitter(nullptr);
    forever->doParticleSystem(1000);
    forever->doParticleSystem(100000);
    EXPECT_FALSE(forever->IsEnded());
}

TEST_F(ParticleNodeStepTest, RotatedLocalNodeTurnsNewVelocitiesOnly)
{
    // 90 degrees about Y turns X onto the Z axis.
    NodeHolder node(true, vector3d<f32>(0, 3.14159265f / 2, 0));
    // No scene manager runs here to update the transform, so the test does it itself, before the
    // first particle is emitted with the node's rotation.
    node->updateAbsolutePosition();
    node->setParticlesAreGlobal(false);
    SetEmitter(node.node, 100, 10000, vector3d<f32>(0.01f, 0, 0));
    node->doParticleSystem(1000);
    node->doParticleSystem(1100);
    ASSERT_EQ(node->getNumberOfParticles(), 10u);
    for (u32 i = 0; i < 10; ++i)
    {
        const SFpsParticle& p = node->getParticles()[i];
        EXPECT_NEAR(p.velocity.X, 0.0f, 1e-6f);
        // The absolute value leaves open whether X turns to +Z or −Z; the test is about the axis
        // and the unchanged speed of 0.01.
        EXPECT_NEAR(std::abs(p.velocity.Z), 0.01f, 1e-6f);
        // Positions stay in node space: inside the emitter box across X, moved 100 ms along Z.
        EXPECT_LE(std::abs(p.position.X), 1.0001f);
        // The box reaches 1 along Z and 100 ms at 0.01 add at most 1 more. The bound of 1 on X
        // above would be broken by a velocity still pointing along X, which could carry a particle
        // out to 2.
        EXPECT_LE(std::abs(p.position.Z), 2.0001f);
    }
}

TEST_F(ParticleNodeStepTest, RemoveAllSizeAffectorsKeepsTheOthersInOrder)
{
    NodeHolder node;
    // The two size affectors stand next to each other on purpose of the check: a loop that steps
    // on after erasing one would skip its neighbour.
    IFpsParticleAffector* made[] = {node->createFadeOutParticleAffector(SColor(0, 0, 0, 0), 0, 1),
                                    node->createSizeAffector(1, 1, 0, 0, 1),
                                    node->createSizeAffector(2, 2, 0, 0, 1),
                                    node->createSpinAffector(0, 10, 0, 1)};
    for (IFpsParticleAffector* affector : made)
    {
        node->addAffector(affector);
        // From here the node holds the references, so made[1] and made[2] may be gone after the
        // removal. The check below only compares addresses and never looks into them.
        affector->drop();
    }
    node->removeAllSizeAffectors();
    const std::vector<IFpsParticleAffector*> left(node->getAffectors().begin(), node->getAffectors().end());
    EXPECT_EQ(left, (std::vector<IFpsParticleAffector*>{made[0], made[3]}));
}

// The bounds are 4294967294 apart, about twice what an s32 can hold. A 32-bit subtraction would
// overflow and the draw would come from a wrong range.
TEST_F(ParticleNodeStepTest, LifeDrawTakesBoundDifferencesInSixtyFourBits)
{
    NodeHolder node;
    node->setSysMinLifeTime(-2147483647);
    node->setSysMaxLifeTime(2147483647);
    // Reset again right before the draw, as any number drawn since SetUp would move the sequence
    // on and the expected value holds only for its first number.
    os::Randomizer::reset();
    node->SetRandomLifeTime();
    // The first draw after a reset is 632802407; the difference 4294967294 leaves it whole:
    // −2147483647 + 632802407.
    EXPECT_EQ(static_cast<s32>(node->getLifeTime()), -1514681240);
}

/// A record with every affector kind and a specific emitter.
fpsfx::SParticleSystemRecord FullRecord()
{
    // Nearly every field gets a value of its own, so two fields swapped by the reader or the
    // writer show up. The emitter ends with this function, so the record has to carry its values
    // and not point to it.
    CFpsParticleBoxEmitter emitter(core::aabbox3d<f32>(-2, 0, -4, 2, 6, 4), vector3d<f32>(0, 0.05f, 0), 10,
                                   20, 40, 3.0f, 4.0f, 15, SColor(10, 20, 30, 255),
                                   SColor(200, 210, 220, 128), 700, 900, 5, 6, 7, 8, 9);
    // This node serves only as a factory for affectors, so it is made without a default emitter.
    NodeHolder maker(false);
    fpsfx::SParticleSystemRecord record;
    record.name = "sparks";
    record.particlesAreGlobal = 0;
    record.directionalRotation = 1;
    record.projectDirection = 2; // only 1 counts as true
    record.sysMinLifeTime = 100;
    record.sysMaxLifeTime = 200;
    record.restartTimeMin = 300;
    record.restartTimeMax = 400;
    record.startDelay = -50;
    record.renderingLayer = 7;
    record.uvMapping[0] = 0.25f;
    record.uvMapping[1] = 0.5f;
    record.uvMapping[2] = 0.75f;
    record.uvMapping[3] = 1.0f;
    record.emitterRecord = fpsfx::EmitterRecord(emitter);
    // Listed in the order of the affector codes 1 to 6. The round-trip test expects that order and
    // walks the list with a single iterator, so a change here has to be made there too.
    IFpsParticleAffector* affectors[] = {
        maker->createAttractionAffector(vector3d<f32>(1, 2, 3), 4, false, true, false, true),
        maker->createFadeOutParticleAffector(SColor(1, 2, 3, 4), 0.5f, 1.0f),
        maker->createGravityAffector(vector3d<f32>(0, -0.01f, 0), 0.25f, 0.75f),
        maker->createRotationAffector(vector3d<f32>(1, 2, 3), vector3d<f32>(4, 5, 6), vector3d<f32>(7, 8, 9),
                                      0.1f, 0.9f),
        maker->createSizeAffector(20, 30, 10, 0.0f, 1.0f),
        maker->createSpinAffector(-90, 90, 0.2f, 0.3f)};
    for (IFpsParticleAffector* affector : affectors)
    {
        // The entry is taken while the affector is alive; the drop after it gives up the reference
        // from its creation.
        record.affectors.push_back(fpsfx::AffectorEntry(*affector));
        affector->drop();
    }
    record.textureName = "no-such-texture.png";
    record.effectName = "no-such-effect";
    record.materialFile = "";
    return record;
}

// Checks the reader in two ways: by getters on the node, then by writing the emitter and affectors
// it made and comparing bytes, which also covers fields no getter is asked for.
TEST_F(ParticleNodeStepTest, RecordRoundTripsThroughTheWriter)
{
    const fpsfx::Bytes bytes = fpsfx::WriteParticleSystem(FullRecord());
    NodeHolder node;
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    node->Deserialize(stream);
    EXPECT_FALSE(stream.HasError());
    // The read must stop exactly at the last byte. A field read too short or too long could
    // otherwise go unnoticed when the values after it happen to fit.
    EXPECT_EQ(stream.GetPos(), static_cast<int>(bytes.size()));

    EXPECT_STREQ(node->getName(), "sparks");
    EXPECT_FALSE(node->getParticlesAreGlobal());
    EXPECT_TRUE(node->getDirectionalRotation());
    EXPECT_FALSE(node->getProjectDirection());
    EXPECT_EQ(node->getSysMinLifeTime(), 100);
    EXPECT_EQ(node->getSysMaxLifeTime(), 200);
    EXPECT_EQ(node->getRestartTimeMin(), 300);
    EXPECT_EQ(node->getRestartTimeMax(), 400);
    EXPECT_EQ(node->getStartDelay(), -50);
    EXPECT_EQ(node->getRenderingLayer(), 7);
    EXPECT_EQ(node->GetUVMapping(), core::rect<f32>(0.25f, 0.5f, 0.75f, 1.0f));

    // A dynamic cast, so an emitter of another class gives null and the test stops here instead of
    // reading foreign fields.
    auto* emitter = dynamic_cast<CFpsParticleBoxEmitter*>(node->getEmitter());
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getBox().MinEdge, vector3d<f32>(-2, 0, -4));
    EXPECT_EQ(emitter->getBox().MaxEdge, vector3d<f32>(2, 6, 4));
    EXPECT_EQ(emitter->getMaxParticlesPerSecond(), 40u);
    EXPECT_EQ(emitter->getParticleHeight(), 4u);
    EXPECT_EQ(emitter->getMaxStartColor(), SColor(200, 210, 220, 128));
    EXPECT_EQ(emitter->getInitialRotMax(), 9);

    std::vector<int> types;
    for (IFpsParticleAffector* affector : node->getAffectors())
        types.push_back(affector->getType());
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Each static_cast below relies on the order checked just above; the iterator moves on one
    // affector per line and must not skip any.
    auto it = node->getAffectors().begin();
    auto* attraction = static_cast<IFpsParticleAttractionAffector*>(*it++);
    EXPECT_EQ(attraction->getPoint(), vector3d<f32>(1, 2, 3));
    // Created with the flags false, true, false, true. Checking the first and the last shows they
    // were not mixed up with their neighbours in between.
    EXPECT_FALSE(attraction->getAttract());
    EXPECT_TRUE(attraction->getAffectZ());
    EXPECT_EQ(static_cast<IFpsParticleFadeOutAffector*>(*it++)->getTargetColor(), SColor(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(static_cast<IFpsParticleGravityAffector*>(*it++)->getEndTimePercent(), 0.75f);
    EXPECT_EQ(static_cast<IFpsParticleRotationAffector*>(*it++)->getMaxSpeed(), vector3d<f32>(4, 5, 6));
    EXPECT_EQ(static_cast<IFpsParticleSizeAffector*>(*it++)->getVariation(), 10);
    EXPECT_EQ(static_cast<IFpsParticleSpinAffector*>(*it++)->getMinSpin(), -90);

    // Written back field by field, the record is the same.
    fpsfx::SParticleSystemRecord again = FullRecord();
    // The record held 2, which the node read as false, so what was 2 comes back as 0. Only the
    // emitter and affectors below are taken from the node; the remaining fields are those of
    // FullRecord, checked by the getters above.
    again.projectDirection = 0;
    again.emitterRecord = fpsfx::EmitterRecord(*emitter);
    again.affectors.clear();
    for (IFpsParticleAffector* affector : node->getAffectors())
        again.affectors.push_back(fpsfx::AffectorEntry(*affector));
    fpsfx::Bytes expected = bytes;
    // The flag lies at byte 12: 4 for the name's length, 6 for "sparks" and 2 for the flags before
    // it.
    expected[4 + 6 + 2] = 0; // the project-direction byte 2 reads as false
    EXPECT_EQ(fpsfx::WriteParticleSystem(again), expected);
}

// The system's own fields laid out byte by byte, big-endian, strings with a 32-bit length, flag
// bytes true only when 1; the box emitter's 96 bytes are all zero here (its layout is checked
// byte by byte with the emitter).
/// A whole record laid out by hand: name "fx", a box emitter of zeros, no affectors, texture "",
/// effect "e", material file "a.b".
std::vector<unsigned char> HandLaidRecord()
{
    std::vector<unsigned char> bytes = {
        0x00, 0x00, 0x00, 0x02, 'f', 'x', // name "fx"
        0x01,                             // particles are global
        0x02,                             // directional rotation: 2 is not 1, false
        0x01,                             // project direction
        0x00, 0x00, 0x00, 0x64,           // system life minimum 100
        0x00, 0x00, 0x00, 0xC8,           // system life maximum 200
        0xFF, 0xFF, 0xFF, 0xFF,           // restart minimum -1
        0x00, 0x00, 0x01, 0x2C,           // restart maximum 300
        0xFF, 0xFF, 0xFF, 0x9C,           // start delay -100
        0x00, 0x00, 0x00, 0x03,           // rendering layer 3
        0x00, 0x00, 0x00, 0x00,           // texture rectangle left 0
        0x3F, 0x00, 0x00, 0x00,           //   top 0.5
        0x3F, 0x80, 0x00, 0x00,           //   right 1
        0x3F, 0x40, 0x00, 0x00,           //   bottom 0.75
        0x00, 0x00, 0x00, 0x00,           // emitter kind 0, the box
    };
    // The reader must take exactly these 96 bytes. One more or less would shift the tail, and the
    // strings in it would be read from the wrong place.
    bytes.insert(bytes.end(), 96, 0x00); // the box emitter's record
    const std::vector<unsigned char> tail = {
        0x00, 0x00, 0x00, 0x00,                // no affectors
        0x00, 0x00, 0x00, 0x00,                // texture name ""
        0x00, 0x00, 0x00, 0x01, 'e',           // effect name "e"
        0x00, 0x00, 0x00, 0x03, 'a', '.', 'b', // material file "a.b"
    };
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// These bytes do not come from the writer. An error that reader and writer share, such as a
// swapped byte order, would pass the round trip but fails here.
TEST_F(ParticleNodeStepTest, HandLaidRecordReadsFieldByField)
{
    const std::vector<unsigned char> bytes = HandLaidRecord();
    NodeHolder node;
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    node->Deserialize(stream);
    EXPECT_FALSE(stream.HasError());
    // 53 bytes up to the emitter kind, 96 for the emitter and 20 for the tail: 169 in all.
    EXPECT_EQ(stream.GetPos(), static_cast<int>(bytes.size()));
    EXPECT_STREQ(node->getName(), "fx");
    EXPECT_TRUE(node->getParticlesAreGlobal());
    EXPECT_FALSE(node->getDirectionalRotation());
    EXPECT_TRUE(node->getProjectDirection());
    EXPECT_EQ(node->getSysMinLifeTime(), 100);
    EXPECT_EQ(node->getSysMaxLifeTime(), 200);
    EXPECT_EQ(node->getRestartTimeMin(), -1);
    EXPECT_EQ(node->getRestartTimeMax(), 300);
    EXPECT_EQ(node->getStartDelay(), -100);
    EXPECT_EQ(node->getRenderingLayer(), 3);
    EXPECT_EQ(node->GetUVMapping(), core::rect<f32>(0.0f, 0.5f, 1.0f, 0.75f));
    ASSERT_NE(node->getEmitter(), nullptr);
    EXPECT_EQ(node->getEmitter()->getType(), EFPET_BOX);
    EXPECT_TRUE(node->getAffectors().empty());
    EXPECT_STREQ(node->GetMaterialVDAEPath().c_str(), "a.b");
}

// A negative count means nothing follows, unlike a positive count too large for the stream, which
// makes the whole read fail. The fields after each count show that the reader is still in the
// right place.
TEST_F(ParticleNodeStepTest, NegativeCountsReadAsEmpty)
{
    // The name's count becomes -1 (its two bytes go), the affector count the lowest s32 and the
    // texture name's count -2: no bytes follow any of them, and the record reads to its end.
    std::vector<unsigned char> bytes = HandLaidRecord();
    bytes.erase(bytes.begin() + 4, bytes.begin() + 6);
    // Counted after the name's two bytes are erased, so there is no term for them: 4 for the
    // name's count, 3 flags, six 32-bit fields, four floats, the emitter kind and the emitter's
    // record. That makes 147, and the texture name's count follows at 151.
    const std::size_t affectorCount = 4 + 3 + 24 + 16 + 4 + 96;
    const std::size_t textureName = affectorCount + 4;
    const unsigned char minusOne[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const unsigned char lowest[] = {0x80, 0x00, 0x00, 0x00};
    const unsigned char minusTwo[] = {0xFF, 0xFF, 0xFF, 0xFE};
    std::copy(minusOne, minusOne + 4, bytes.begin());
    std::copy(lowest, lowest + 4, bytes.begin() + static_cast<long>(affectorCount));
    std::copy(minusTwo, minusTwo + 4, bytes.begin() + static_cast<long>(textureName));
    NodeHolder node;
    node->setName("kept");
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    node->Deserialize(stream);
    EXPECT_FALSE(stream.HasError());
    EXPECT_EQ(stream.GetPos(), static_cast<int>(bytes.size()));
    // The earlier name is replaced by an empty one, which tells this read apart from a refused
    // one, where "kept" would stay.
    EXPECT_STREQ(node->getName(), "");
    EXPECT_EQ(node->getRenderingLayer(), 3);
    ASSERT_NE(node->getEmitter(), nullptr);
    EXPECT_TRUE(node->getAffectors().empty());
    EXPECT_STREQ(node->GetMaterialVDAEPath().c_str(), "a.b");
}

// Reading is all or nothing for a record that ends too early: even when the cut is in the last
// string, fields that were complete must not reach the node. The full length is left out of the
// loop, as that record is valid.
TEST_F(ParticleNodeStepTest, RecordCutAtEveryByteIsRefusedAndChangesNothing)
{
    const fpsfx::Bytes bytes = fpsfx::WriteParticleSystem(FullRecord());
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        NodeHolder node;
        node->setName("kept");
        IFpsParticleEmitter* before = node->getEmitter();
        // Only the part of the record that is there: a copy, so reading past it is caught.
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        CMemoryStream stream(part.data(), static_cast<unsigned>(part.size()), false);
        node->Deserialize(stream);
        EXPECT_STREQ(node->getName(), "kept");
        // Compares the address, so the default emitter must be the same object and not an equal
        // new one.
        EXPECT_EQ(node->getEmitter(), before);
        EXPECT_TRUE(node->getAffectors().empty());
        // −1 is the node's default; the record holds 100, so a field applied too early would be
        // seen here.
        EXPECT_EQ(node->getSysMinLifeTime(), -1);
    }
}

TEST_F(ParticleNodeStepTest, CountsPastTheEndAreRefused)
{
    struct Case
    {
        const char* what;
        std::size_t offset; // of the 32-bit count to overwrite
        std::uint32_t value;
    };
    fpsfx::SParticleSystemRecord record = FullRecord();
    // Only the attraction affector is kept, which gives the texture name's count a fixed offset.
    record.affectors.resize(1);
    const fpsfx::Bytes bytes = fpsfx::WriteParticleSystem(record);
    // With the six letters of "sparks" this is 4 + 6 + 3 + 24 + 16 + 4 + 96 = 153, the start of
    // the affector count.
    const std::size_t afterEmitter = 4 + record.name.size() + 3 + 24 + 16 + 4 + 96;
    // 0x7FFFFFFF is the largest s32, so adding it to a position can overflow. 0x40000000 times 4
    // bytes is 0 in 32 bits, so a size check done in that width would let it pass. The last offset
    // steps over the affector count, one code and its 20-byte record: 153 + 28 = 181.
    const Case cases[] = {{"name length", 0, 0x7FFFFFFF},
                          {"affector count", afterEmitter, 0x40000000},
                          {"texture name length", afterEmitter + 4 + 4 + 20, 1000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fpsfx::Bytes changed = bytes;
        // Writes the highest byte first, as the record is big-endian: 1000 becomes 00 00 03 E8.
        for (int i = 0; i < 4; ++i)
            changed[c.offset + i] = static_cast<std::uint8_t>(c.value >> (24 - 8 * i));
        NodeHolder node;
        node->setName("kept");
        CMemoryStream stream(changed.data(), static_cast<unsigned>(changed.size()), false);
        node->Deserialize(stream);
        EXPECT_STREQ(node->getName(), "kept");
        EXPECT_TRUE(node->getAffectors().empty());
    }
}

TEST_F(ParticleNodeStepTest, UnknownAffectorCodeReadsNoRecordAndOtherEmitterKindsEndTheRead)
{
    NodeHolder maker(false);
    fpsfx::SParticleSystemRecord record = FullRecord();
    IFpsParticleAffector* fade = maker->createFadeOutParticleAffector(SColor(9, 8, 7, 6), 0.1f, 0.2f);
    // Code 7 is one above the known kinds and its entry carries no bytes. The fade-out entry right
    // behind it is read correctly only if the reader takes nothing beyond the code.
    record.affectors = {fpsfx::SAffectorEntry{7, {}}, fpsfx::AffectorEntry(*fade)};
    fade->drop();
    fpsfx::Bytes bytes = fpsfx::WriteParticleSystem(record);
    {
        NodeHolder node;
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        node->Deserialize(stream);
        ASSERT_EQ(node->getAffectors().size(), 1u);
        auto* read = static_cast<IFpsParticleFadeOutAffector*>(node->getAffectors().front());
        EXPECT_EQ(read->getType(), EFPAT_FADE_OUT);
        EXPECT_EQ(read->getTargetColor(), SColor(9, 8, 7, 6));
        EXPECT_EQ(stream.GetPos(), static_cast<int>(bytes.size()));
    }

    // Emitter kind 1: the fields before it apply, the emitter goes, nothing further is read.
    record.emitterKind = 1;
    bytes = fpsfx::WriteParticleSystem(record);
    NodeHolder node;
    IFpsParticleAffector* spin = node->createSpinAffector(0, 1, 0, 1);
    node->addAffector(spin);
    spin->drop();
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    node->Deserialize(stream);
    EXPECT_STREQ(node->getName(), "sparks");
    EXPECT_EQ(node->getRenderingLayer(), 7);
    EXPECT_EQ(node->getEmitter(), nullptr);
    // The affector list comes after the emitter in the record and is not reached, so the spin
    // affector added beforehand stays.
    EXPECT_EQ(node->getAffectors().size(), 1u);
}

/// Nodes under a scene manager over a recording null driver, seen by a camera at the origin
/// looking along +Z (right (1, 0, 0), up (0, 1, 0)).
class ParticleNodeRenderTest : public ParticleNodeStepTest
{
protected:
    void SetUp() override
    {
        ParticleNodeStepTest::SetUp();
        driver.reset(new test::CRecordingNullDriver());
        manager = new scene::CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
        auto* camera = new scene::CCameraSceneNode(-1, vector3d<f32>(0, 0, 0), vector3d<f32>(0, 0, 10));
        manager->getRootSceneNode()->addChild(camera);
        // The root node keeps the camera alive through addChild, so the creation reference can go
        // before the pointer is used again below.
        camera->drop();
        manager->setActiveCamera(camera);
    }
    void TearDown() override
    {
        // The manager was built on the driver, so it is let go first, together with the nodes
        // under it.
        manager->drop();
        driver.reset();
        ParticleNodeStepTest::TearDown();
    }
    // Returns a borrowed pointer: the root node holds the reference, so it is valid until the node
    // is removed or the manager goes. Without an emitter the only particles are those a test adds,
    // and with culling off their place cannot keep the node from being drawn.
    CFpsParticleSystemSceneNode* addNode()
    {
        auto* node = new CFpsParticleSystemSceneNode(true, -1, vector3d<f32>(0, 0, 0), vector3d<f32>(0, 0, 0),
                                                     vector3d<f32>(1, 1, 1));
        manager->getRootSceneNode()->addChild(node);
        node->drop();
        node->Init();
        node->setDirectionalRotation(false);
        node->setEmitter(nullptr);
        node->setAutomaticCulling(scene::EAC_OFF);
        return node;
    }
    // Adds a particle that does not move, as both positions are equal. Its 4 × 2 size gives the
    // half extents 2 and 1 used in the expected vertices, and its late end time keeps it alive
    // while drawAll steps the node. The reference is to the node's own particle, so a test can see
    // what drawing did to it.
    static SFpsParticle& addParticle(CFpsParticleSystemSceneNode* node, const vector3d<f32>& at)
    {
        SFpsParticle& p = *node->getParticles().addNew();
        p = SFpsParticle();
        p.position = p.lastPosition = at;
        p.size = core::dimension2d<f32>(4, 2);
        p.color = SColor(10, 20, 30, 255);
        p.endTime = 1000000;
        return p;
    }
    // The index counts vertices, four to a quad. Seen as floats, a vertex has its position at 0 to
    // 2 and its texture coordinates at 4 and 5; the colour between them starts at byte 12 and is
    // not a float.
    static const float* vertex(CFpsParticleSystemSceneNode* node, u32 index)
    {
        return reinterpret_cast<const float*>(static_cast<const u8*>(node->getVertexBuffer()->getData()) +
                                              index * CFpsParticleSystemSceneNode::VERTEX_SIZE);
    }

    boost::intrusive_ptr<test::CRecordingNullDriver> driver;
    scene::CSceneManager* manager = nullptr;
};

// One particle more than the starting 64 forces the buffers to grow. The indices must be filled
// for the new half too, hence the checks on its first and last quad.
TEST_F(ParticleNodeRenderTest, SixtyFiveParticlesGrowTheBuffersToOneHundredTwentyEightQuads)
{
    CFpsParticleSystemSceneNode* node = addNode();
    EXPECT_EQ(node->getCapacity(), 64u);
    for (int i = 0; i < 65; ++i)
        addParticle(node, vector3d<f32>(0, 0, 10));
    manager->drawAll();
    EXPECT_EQ(node->getCapacity(), 128u);
    EXPECT_EQ(node->getVertexStreams()->getVertexCount(), 512u);
    // The size is in bytes: six 16-bit indices per quad are 12.
    ASSERT_EQ(node->getIndexBuffer()->getSize(), 128u * 12);
    const auto* indices = static_cast<const u16*>(node->getIndexBuffer()->getData());
    // Quad 64 (the first of the new block) and quad 127.
    EXPECT_EQ(std::vector<u16>(indices + 6 * 64, indices + 6 * 65),
              (std::vector<u16>{256, 258, 257, 256, 259, 258}));
    EXPECT_EQ(std::vector<u16>(indices + 6 * 127, indices + 6 * 128),
              (std::vector<u16>{508, 510, 509, 508, 511, 510}));
    // One draw of all 65 quads.
    ASSERT_EQ(driver->draws.size(), 1u);
    // 65 quads of 6 indices; the unused room for 63 more must not be drawn.
    EXPECT_EQ(driver->draws[0].Primitives.IndexCount, 390u);
}

TEST_F(ParticleNodeRenderTest, UVMappingRewritesEveryQuad)
{
    CFpsParticleSystemSceneNode* node = addNode();
    // No particle exists yet, so the coordinates must be written into the whole buffer by this
    // call and not when a quad is drawn. Quads 0 and 63 are the two ends of the starting capacity.
    node->SetUVMapping(core::rect<f32>(0, 0, 0.5f, 0.5f));
    // The corners run left bottom, left top, right top, right bottom of the rectangle.
    const float expected[4][2] = {{0, 0.5f}, {0, 0}, {0.5f, 0}, {0.5f, 0.5f}};
    for (u32 quad : {0u, 63u})
    {
        for (u32 k = 0; k < 4; ++k)
        {
            const float* v = vertex(node, 4 * quad + k);
            EXPECT_EQ(v[4], expected[k][0]) << quad << " " << k;
            EXPECT_EQ(v[5], expected[k][1]) << quad << " " << k;
        }
    }
}

TEST_F(ParticleNodeRenderTest, InitialRotationTurnsTheQuadAboutTheViewAxis)
{
    CFpsParticleSystemSceneNode* node = addNode();
    SFpsParticle& p = addParticle(node, vector3d<f32>(0, 0, 10));
    // This angle is in degrees, while spinAngle in the next test is in radians.
    p.initialRotation = 90;
    // The look-at view's right is forward × up: with up (0, −1, 0) it is (1, 0, 0).
    manager->getActiveCamera()->setUpVector(vector3d<f32>(0, -1, 0));
    manager->drawAll();
    // R = (2, 0, 0) turned by −90° about +Z is (0, −2, 0); U = (0, −1, 0) becomes (−1, 0, 0).
    const float expected[4][3] = {{1, 2, 10}, {-1, 2, 10}, {-1, -2, 10}, {1, -2, 10}};
    // The corners come in the order P − R − U, P − R + U, P + R + U, P + R − U. For the first: (0,
    // 0) − (0, −2) − (−1, 0) = (1, 2).
    for (u32 k = 0; k < 4; ++k)
    {
        const float* v = vertex(node, k);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(v[c], expected[k][c], 1e-5f) << k << " " << c;
        EXPECT_EQ(std::memcmp(reinterpret_cast<const u8*>(v) + 12, &p.color.color, 4), 0);
    }
}

TEST_F(ParticleNodeRenderTest, OrientationModesTurnTheQuad)
{
    // Camera right (1, 0, 0), up (0, −1, 0), view axis (0, 0, 1); a 4 × 2 particle has R = (2, 0, 0)
    // and U = (0, −1, 0) before any turn. The particle moved from (0, 0, 10) to (1, 0, 10).
    manager->getActiveCamera()->setUpVector(vector3d<f32>(0, -1, 0));
    // One vertex is enough to tell the cases apart. For the motion case it is (1, 0) − (0, −2) −
    // (−1, 0) = (2, 2), for the spin case (1, 0) − (0, 2) − (1, 0) = (0, −2).
    const struct
    {
        const char* what;
        bool directional;
        bool spin;
        f32 spinAngle;
        vector3d<f32> firstVertex; // P − R − U
    } cases[] = {
        // No turn at all.
        {"fixed", false, false, 0, vector3d<f32>(-1, 1, 10)},
        // Emitter direction +Y onto the motion +X: −90° about +Z, R = (0, −2, 0), U = (−1, 0, 0).
        {"motion", true, false, 0, vector3d<f32>(2, 2, 10)},
        // A spin affector overrides the motion: +90°, R = (0, 2, 0), U = (1, 0, 0).
        {"spin", true, true, 3.14159265f / 2, vector3d<f32>(0, -2, 10)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFpsParticleSystemSceneNode* node = addNode();
        // A rate of 0 emits nothing; the emitter is there for its direction +Y, from which the
        // motion case measures its turn.
        SetEmitter(node, 0, 1000, vector3d<f32>(0, 0.5f, 0));
        node->setDirectionalRotation(c.directional);
        if (c.spin)
        {
            // With a spin range of 0 to 0 the affector's presence selects the mode, while the
            // angle stays the one set on the particle below.
            IFpsParticleAffector* spin = node->createSpinAffector(0, 0, 0, 1);
            node->addAffector(spin);
            spin->drop();
        }
        SFpsParticle& p = addParticle(node, vector3d<f32>(1, 0, 10));
        p.lastPosition = vector3d<f32>(0, 0, 10);
        p.spinAngle = c.spinAngle;
        manager->drawAll();
        const float* v = vertex(node, 0);
        EXPECT_NEAR(v[0], c.firstVertex.X, 1e-5f);
        EXPECT_NEAR(v[1], c.firstVertex.Y, 1e-5f);
        EXPECT_NEAR(v[2], c.firstVertex.Z, 1e-5f);
        // Taken out so that the next case draws its own node alone.
        node->remove();
    }
}

TEST_F(ParticleNodeRenderTest, TransparencyPullsTowardTheFadeColourOnlyWithAFadeOutAffector)
{
    CFpsParticleSystemSceneNode* node = addNode();
    SFpsParticle& p = addParticle(node, vector3d<f32>(0, 0, 10));
    node->setTransparency(0.0f);
    // Without a fade-out affector there is no colour to pull toward.
    manager->drawAll();
    EXPECT_EQ(p.color, SColor(10, 20, 30, 255));

    // The range 0.9 to 1.0 puts the affector's own fade at the end of the life, so the full change
    // of colour seen here comes from the transparency of 0.
    IFpsParticleAffector* fade = node->createFadeOutParticleAffector(SColor(255, 0, 0, 0), 0.9f, 1.0f);
    node->addAffector(fade);
    fade->drop();
    manager->drawAll();
    EXPECT_EQ(p.color, SColor(255, 0, 0, 0));
    // The pulled colour must reach the vertex as well as the particle; it is read from byte 12 as
    // one 32-bit value.
    const SColor written(*reinterpret_cast<const u32*>(reinterpret_cast<const u8*>(vertex(node, 0)) + 12));
    EXPECT_EQ(written, SColor(255, 0, 0, 0));
}

// Tests each reason alone: first a visible node without particles, then a hidden one with a
// particle.
TEST_F(ParticleNodeRenderTest, InvisibleOrEmptyNodesAreNotDrawn)
{
    CFpsParticleSystemSceneNode* node = addNode();
    manager->drawAll();
    EXPECT_TRUE(driver->draws.empty());
    addParticle(node, vector3d<f32>(0, 0, 10));
    node->setVisible(false);
    manager->drawAll();
    EXPECT_TRUE(driver->draws.empty());
}

TEST_F(ParticleNodeRenderTest, CloneCopiesSettingsAndBindsItsRotationAffectorToTheCopy)
{
    CFpsParticleSystemSceneNode* node = addNode();
    SetEmitter(node, 100, 1000);
    node->setSysMinLifeTime(300);
    node->setSysMaxLifeTime(300);
    node->setParticlesAreGlobal(false);
    node->setTransparency(0.5f);
    IFpsParticleAffector* rotation = node->createRotationAffector(
        vector3d<f32>(0, 90, 0), vector3d<f32>(0, 90, 0), vector3d<f32>(0, 0, 0), 0.0f, 1.0f);
    IFpsParticleAffector* gravity = node->createGravityAffector(vector3d<f32>(0, -1, 0), 0.0f, 0.5f);
    node->addAffector(rotation);
    node->addAffector(gravity);
    rotation->drop();
    gravity->drop();
    node->doParticleSystem(1000);
    node->doParticleSystem(1100);
    ASSERT_GT(node->getNumberOfParticles(), 0u);
    // Set only after the original has emitted, as a delay set earlier would have held its
    // particles back.
    node->setStartDelay(20);

    auto* copy = static_cast<CFpsParticleSystemSceneNode*>(node->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), manager->getRootSceneNode());
    EXPECT_EQ(copy->getNumberOfParticles(), 0u);
    EXPECT_EQ(copy->getSysMaxLifeTime(), 300);
    EXPECT_EQ(copy->getStartDelay(), 20);
    EXPECT_FALSE(copy->getParticlesAreGlobal());
    // The original has 0.5: transparency is not copied, and the copy starts at full strength.
    EXPECT_EQ(copy->getTransparency(), 1.0f);
    ASSERT_EQ(copy->getAffectors().size(), 2u);
    // The copy must have its own affector objects. Only addresses are compared, while the original
    // still keeps its affectors alive.
    EXPECT_NE(copy->getAffectors().front(), rotation);
    EXPECT_EQ(copy->getAffectors().front()->getType(), EFPAT_ROTATE);
    EXPECT_EQ(static_cast<IFpsParticleGravityAffector*>(copy->getAffectors().back())->getGravity(),
              vector3d<f32>(0, -1, 0));
    auto* emitter = dynamic_cast<CFpsParticleBoxEmitter*>(copy->getEmitter());
    ASSERT_NE(emitter, nullptr);
    EXPECT_NE(copy->getEmitter(), node->getEmitter());
    EXPECT_EQ(emitter->getMaxLifeTime(), 1000u);

    // The copy's rotation affector reads the copy's emitter: with the original gone, stepping the
    // copy touches nothing of it.
    node->remove();
    copy->doParticleSystem(1200);
    // Three steps are needed: the first has dt 0, this one passes the start delay of 20 and the
    // next one emits.
    copy->doParticleSystem(1300);
    copy->doParticleSystem(1400);
    EXPECT_GT(copy->getNumberOfParticles(), 0u);
    // The reference returned by clone belongs to the caller. The root node still holds the copy
    // after this, until the manager goes.
    copy->drop();
}

} // namespace
