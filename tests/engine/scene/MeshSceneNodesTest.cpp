// The mesh and animated-mesh nodes on a recording null driver: which passes they register for and
// which buffers each pass draws, their frames on an injected clock, and their attributes.

#include "SceneManagerTestSupport.h"

#include "engine/os/Timer.h"
#include "engine/scene/CAnimatedMeshSceneNode.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CMeshCache.h"
#include "engine/scene/CMeshSceneNode.h"
#include "engine/scene/GeometryCreator.h"
#include "engine/scene/IAnimationEndCallBack.h"
#include "engine/scene/SAnimatedMesh.h"
#include "engine/io/CAttributes.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;
using boost::intrusive_ptr;

class CountingCallBack : public IAnimationEndCallBack
{
public:
    void notifyAnimationEnd(IAnimatedMeshSceneNode* node) override
    {
        ++calls;
        last = node;
    }
    int calls = 0;
    IAnimatedMeshSceneNode* last = nullptr;
};

class MeshSceneNodesTest : public ::testing::Test, public SceneManagerFixture
{
protected:
    MeshSceneNodesTest() : savedTime(os::Timer::getTime())
    {
        driver->m_logTransforms = false;
        os::Timer::setTime(1000);
    }
    ~MeshSceneNodesTest() override { os::Timer::setTime(savedTime); }

    /// A buffer of (n + 1)² vertices, so that draws name their buffer by their vertex count.
    intrusive_ptr<CMeshBuffer> buffer(std::uint32_t n)
    {
        return createHillPlaneMesh(1, driver.get(), {1, 1}, {n, n}, nullptr, nullptr, 0, {1, 1}, {1, 1})
            ->getMeshBuffer(0);
    }

    /// A mesh of buffers 4, 9 and 16 vertices large: opaque, blending, and without material.
    intrusive_ptr<CMesh> mixedMesh()
    {
        intrusive_ptr<CMesh> mesh(new CMesh());
        mesh->addMeshBuffer(buffer(1), makeMaterial(first, false), nullptr);
        mesh->addMeshBuffer(buffer(2), makeMaterial(second, true), nullptr);
        mesh->addMeshBuffer(buffer(3), nullptr, nullptr);
        return mesh;
    }

    /// An animated mesh of `frames` frames, each the same mesh.
    intrusive_ptr<SAnimatedMesh> frames(std::uint32_t count, const intrusive_ptr<IMesh>& mesh)
    {
        intrusive_ptr<SAnimatedMesh> animated(new SAnimatedMesh());
        for (std::uint32_t i = 0; i < count; ++i)
            animated->addMesh(mesh);
        return animated;
    }

    /// Draws one frame; the log holds the draws ("draw <vertices>") in pass order.
    Log frame()
    {
        log.clear();
        manager->drawAll();
        Log draws;
        for (const std::string& line : log)
            if (line.rfind("draw", 0) == 0)
                draws.push_back(line);
        return draws;
    }

    std::uint32_t savedTime;
};

TEST_F(MeshSceneNodesTest, MeshNodeDrawsEachBufferInItsOwnPassAndSkipsBuffersWithoutMaterial)
{
    auto* node = new CMeshSceneNode(mixedMesh(), 3, {0, 0, 0}, {}, {1, 1, 1});
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    EXPECT_EQ(node->getAutomaticCulling(), EAC_FRUSTUM_BOX);
    EXPECT_EQ(frame(), (Log{"draw 4", "draw 9"})) << "solid pass first, then the blending buffer";
    EXPECT_EQ(node->getMaterialCount(), 3u);
    EXPECT_EQ(node->getMaterial(3), nullptr);

    // A technique change is seen at the next registration: now both draw in the solid pass.
    node->getMesh()->setMaterial(1, makeMaterial(second, false), nullptr);
    EXPECT_EQ(frame(), (Log{"draw 4", "draw 9"}));
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_TRANSPARENT), 0u);

    // Forced solid (compilation): every buffer with a material, whatever its blending.
    node->getMesh()->setMaterial(1, makeMaterial(second, true), nullptr);
    manager->setSceneNodeRenderPass(ESNRP_SOLID);
    manager->setForceSolid(true);
    log.clear();
    node->render(nullptr);
    EXPECT_EQ(log, (Log{"draw 4", "draw 9"}));
    manager->setForceSolid(false);

    // The clone shares buffers and materials.
    ISceneNode* copy = node->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getMaterial(0), node->getMaterial(0));
    EXPECT_EQ(copy->getID(), 3);
    copy->drop();
}

TEST_F(MeshSceneNodesTest, MeshNodeWithoutMeshIsInert)
{
    auto* node = new CMeshSceneNode(nullptr, -1, {0, 0, 0}, {}, {1, 1, 1});
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(node->getMaterialCount(), 0u);
    EXPECT_EQ(node->getMaterial(0), nullptr);
    EXPECT_TRUE(node->getBoundingBox().isEmpty());
    EXPECT_EQ(node->clone(), nullptr);
    // A shadow caster without mesh registers for the caster pass only.
    node->setNodeHierarchyAsShadowCaster(true);
    manager->registerSceneNodes();
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_SHADOW_CASTER), 0u);
}

TEST_F(MeshSceneNodesTest, MeshAttributeNamesTheCachedMeshAndLoadsAnother)
{
    intrusive_ptr<SAnimatedMesh> cached = frames(1, mixedMesh());
    manager->getMeshCache()->addMesh("Shapes/Mixed.tst", cached);
    auto* node = new CMeshSceneNode(cached->getMesh(0), -1, {0, 0, 0}, {}, {1, 1, 1});
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    io::CAttributes attributes;
    node->serializeAttributes(&attributes);
    EXPECT_EQ(attributes.getString("Mesh"), "shapes/mixed.tst");

    // Another cached name replaces the mesh; an empty or unknown name keeps it.
    intrusive_ptr<SAnimatedMesh> other = frames(1, mixedMesh());
    manager->getMeshCache()->addMesh("other", other);
    const intrusive_ptr<IMesh> before = node->getMesh();
    attributes.setAttribute("Mesh", "");
    node->deserializeAttributes(&attributes);
    EXPECT_EQ(node->getMesh(), before);
    attributes.setAttribute("Mesh", "OTHER");
    node->deserializeAttributes(&attributes);
    EXPECT_EQ(node->getMesh(), other->getMesh(0));
}

TEST_F(MeshSceneNodesTest, AnimatedNodeFramesFollowTheClock)
{
    const intrusive_ptr<SAnimatedMesh> mesh = frames(10, mixedMesh());
    auto* node = new CAnimatedMeshSceneNode(mesh, -1, {0, 0, 0}, {}, {1, 1, 1});
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    EXPECT_EQ(node->getStartFrame(), 0);
    EXPECT_EQ(node->getEndFrame(), 9);
    EXPECT_EQ(node->getType(), 0x68736D61u);

    struct SLoop
    {
        int Begin, End, Start, Finish;
    };
    for (const SLoop& loop : {SLoop{7, 3, 3, 7}, SLoop{-5, 50, 0, 9}, SLoop{12, 20, 9, 9}})
    {
        EXPECT_TRUE(node->setFrameLoop(loop.Begin, loop.End));
        EXPECT_EQ(node->getStartFrame(), loop.Start);
        EXPECT_EQ(node->getEndFrame(), loop.Finish);
    }
    node->setFrameLoop(0, 9);
    node->setCurrentFrame(100);
    EXPECT_EQ(node->getFrameNr(), 9.0f);

    // Looping at 25 frames per second over 0 to 9: a loop of 360 ms.
    node->setCurrentFrame(0); // begins at 1000
    struct SFrame
    {
        std::uint32_t Time;
        float Frame;
    };
    for (const SFrame& f :
         {SFrame{1000, 0}, SFrame{1400, 1.0f}, SFrame{1000 + 360 + 40, 1.0f}, SFrame{1180, 4.5f}})
    {
        node->onAnimate(f.Time);
        EXPECT_FLOAT_EQ(node->getFrameNr(), f.Frame) << f.Time;
    }

    // Backwards: the first computation gives the end, 40 ms later one frame less.
    node->setAnimationSpeed(-25);
    node->setFrameLoop(0, 9);
    node->onAnimate(1000);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 9.0f);
    node->onAnimate(1040);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 8.0f);

    // Speed 0 freezes at the start and keeps the begin time (no infinite quotient converted).
    node->setAnimationSpeed(0);
    node->setCurrentFrame(5);
    node->onAnimate(5000);
    EXPECT_EQ(node->getFrameNr(), 0.0f);
    node->setAnimationSpeed(25);
    node->onAnimate(1040);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 1.0f) << "still measured from 1000";

    // A loop shorter than a millisecond shows its start instead of taking a remainder by 0.
    node->setFrameLoop(0, 1);
    node->setAnimationSpeed(5000);
    node->onAnimate(123456);
    EXPECT_EQ(node->getFrameNr(), 0.0f);
}

TEST_F(MeshSceneNodesTest, AnimatedNodeCallsBackOnEveryComputationPastTheEnd)
{
    auto* node = new CAnimatedMeshSceneNode(frames(10, mixedMesh()), -1, {0, 0, 0}, {}, {1, 1, 1});
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    intrusive_ptr<CountingCallBack> callback(new CountingCallBack(), false);
    node->setAnimationEndCallback(callback.get());
    EXPECT_EQ(callback->getReferenceCount(), 2);
    node->setLoopMode(false);
    node->onAnimate(1200);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 5.0f);
    EXPECT_EQ(callback->calls, 0);
    node->onAnimate(2000);
    EXPECT_EQ(node->getFrameNr(), 9.0f);
    EXPECT_EQ(callback->calls, 1);
    EXPECT_EQ(callback->last, node);
    node->onAnimate(2016);
    EXPECT_EQ(callback->calls, 2) << "again on the next computation";

    node->setAnimationSpeed(-25);
    node->setFrameLoop(0, 9);
    node->onAnimate(1000 + 400);
    EXPECT_EQ(node->getFrameNr(), 0.0f);
    EXPECT_EQ(callback->calls, 3);

    ISceneNode* copy = node->clone();
    EXPECT_EQ(callback->getReferenceCount(), 3) << "the clone shares the callback";
    copy->drop();
    node->setAnimationEndCallback(nullptr);
    EXPECT_EQ(callback->getReferenceCount(), 1);
}

TEST_F(MeshSceneNodesTest, AnimatedNodeFramesStayFiniteForNonFiniteSpeedsFromAttributes)
{
    // A scene file's "1.0e99" reads as an infinite speed and "0.0e99" as NaN.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto* node = new CAnimatedMeshSceneNode(frames(10, mixedMesh()), -1, {0, 0, 0}, {}, {1, 1, 1});
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    const struct
    {
        float Speed;
        bool Looping;
        std::uint32_t Time;
        float Frame;
    } cases[] = {
        // At the begin time nothing has run: the start (the end when running backwards).
        {inf, false, 1000, 0.0f},
        {-inf, false, 1000, 9.0f},
        // Any time later an infinite speed has run to its end.
        {inf, false, 1001, 9.0f},
        {-inf, false, 1001, 0.0f},
        {inf, true, 1500, 0.0f},
        // NaN stands still at the start, like speed 0.
        {nan, false, 1000, 0.0f},
        {nan, false, 4000, 0.0f},
        {nan, true, 4000, 0.0f},
    };
    for (const auto& c : cases)
    {
        io::CAttributes attributes;
        attributes.addFloat("FramesPerSecond", c.Speed);
        attributes.addBool("Looping", c.Looping);
        node->deserializeAttributes(&attributes);
        node->setFrameLoop(0, 9); // begins at 1000
        node->onAnimate(c.Time);
        EXPECT_EQ(node->getFrameNr(), c.Frame) << c.Speed << (c.Looping ? " looping at " : " at ") << c.Time;
    }
}

TEST_F(MeshSceneNodesTest, AnimatedNodeDrawsByPassAndKeepsItsAttributes)
{
    const intrusive_ptr<SAnimatedMesh> mesh = frames(10, mixedMesh());
    manager->getMeshCache()->addMesh("walk.tst", mesh);
    auto* node = new CAnimatedMeshSceneNode(mesh, -1, {0, 0, 0}, {}, {1, 1, 1});
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    EXPECT_EQ(frame(), (Log{"draw 4", "draw 9"}));
    EXPECT_EQ(node->getRenderCount(), 2) << "one render per pass since the registration";

    io::CAttributes attributes;
    node->serializeAttributes(&attributes);
    EXPECT_EQ(attributes.getString("Mesh"), "walk.tst");
    EXPECT_TRUE(attributes.getBool("Looping"));
    EXPECT_FLOAT_EQ(attributes.getFloat("FramesPerSecond"), 0.025f) << "frames per millisecond, unchanged";
    auto* other = new CAnimatedMeshSceneNode(nullptr, -1, {0, 0, 0}, {}, {1, 1, 1});
    manager->getRootSceneNode()->addChild(other);
    other->drop();
    EXPECT_TRUE(other->setFrameLoop(3, 7));
    EXPECT_EQ(other->getEndFrame(), 0) << "without mesh the loop is left alone";
    EXPECT_TRUE(other->getBoundingBox().isEmpty());
    other->deserializeAttributes(&attributes);
    EXPECT_EQ(other->getMesh(), mesh);
    EXPECT_FLOAT_EQ(other->getAnimationSpeed(), 0.025f);
    attributes.setAttribute("Mesh", "");
    other->deserializeAttributes(&attributes);
    EXPECT_EQ(other->getMesh(), mesh) << "an empty name keeps the mesh";
}

} // namespace
