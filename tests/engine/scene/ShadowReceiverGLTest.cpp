// Shadow-receiver targets: the frame's shadow casters drawn into render-target textures through
// the targets' own cameras, on Mesa's software renderer.
#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/IShadowReceiverTarget.h"
#include "engine/video/CImage.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/ITexture.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tests/engine/video/GLTestMaterials.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::scene;
using vector3df = core::vector3d<float>;

/// See GLDrawTest.cpp: the software renderer runs on the test's own thread.
struct SSingleThreadedRenderer
{
    // The third argument lets setenv overwrite a value already in the environment, so the setting
    // holds whatever the shell exported.
    SSingleThreadedRenderer() { setenv("LP_NUM_THREADS", "0", 1); }
};

/// A 64 x 64 texture target with `passes` passes; logs the manager's calls.
class TestTarget : public IShadowReceiverTarget
{
public:
    // Besides its own target, this fills the inherited RenderTargetTexture, Camera and ClearColor,
    // which the manager works from. Opaque blue differs from both the red square and the black
    // screen, so a picture tells drawn, cleared and untouched pixels apart.
    TestTarget(video::IVideoDriver* driver, const char* name, int passes, CCameraSceneNode* camera)
        : m_passes(passes)
    {
        video::STextureDesc desc;
        desc.PixelFormat = video::R8G8B8A8;
        desc.Width = 64;
        desc.Height = 64;
        desc.HasMipmaps = false;
        RenderTargetTexture = driver->createTexture(name, desc);
        m_target = driver->createRenderTarget(RenderTargetTexture, 0);
        Camera = camera;
        ClearColor = video::SColor(0, 0, 255, 255);
    }
    int getPassCount() override { return m_passes; }
    void selectPass(int pass) override { calls.push_back("select " + std::to_string(pass)); }
    void beginTarget(video::IVideoDriver*) override { calls.push_back("target"); }
    // The push here is undone by the pop in endPass, so the two must stay paired or later drawing
    // would land in the wrong target.
    void beginPass(video::IVideoDriver* driver) override
    {
        calls.push_back("begin");
        EXPECT_TRUE(driver->pushRenderTarget(m_target));
    }
    void endPass(video::IVideoDriver* driver) override
    {
        calls.push_back("end");
        driver->popRenderTarget();
    }

    /// The texture's picture, top row first.
    boost::intrusive_ptr<video::CImage> picture(video::IVideoDriver* driver)
    {
        // While the target is pushed, createScreenShot reads the texture instead of the screen;
        // the pop then restores whatever was bound before.
        driver->pushRenderTarget(m_target);
        boost::intrusive_ptr<video::CImage> shot = driver->createScreenShot();
        driver->popRenderTarget();
        return shot;
    }

    // One entry per callback in call order, kept across frames until a test clears it. A one-pass
    // target adds four entries per frame.
    std::vector<std::string> calls;

private:
    int m_passes;
    boost::intrusive_ptr<video::IRenderTarget> m_target;
};

/// A red square at x 1 to 3, y -1 to 1, z 0 (left of the view's centre for a camera at -z looking
/// along +z with y up), registered as a shadow caster and, on request, as a solid draw too.
class CasterNode : public ISceneNode
{
public:
    // The box encloses the flat square with 0.1 of depth on either side of its plane. It matters
    // once a test turns on box culling, so it must follow the vertices in render.
    CasterNode(const boost::intrusive_ptr<video::CMaterial>& material, bool alsoSolid)
        : m_material(material), m_alsoSolid(alsoSolid), m_box(1, -1, -0.1f, 3, 1, 0.1f)
    {
    }
    // Registrations last for one frame, as the shadow-caster count is 0 again after drawAll, so
    // the node has to register anew each time.
    bool onRegisterSceneNode() override
    {
        m_sceneManager->registerNodeForRendering(this, m_material, nullptr, ESNRP_SHADOW_CASTER);
        if (m_alsoSolid)
            m_sceneManager->registerNodeForRendering(this, m_material, nullptr, ESNRP_SOLID);
        return true;
    }
    void render(void*) override
    {
        // Logging the current pass on each draw lets a test check both how often the square was
        // drawn and in which order the passes ran.
        passes.push_back(m_sceneManager->getSceneNodeRenderPass());
        video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
        // The vertices below are already world coordinates, so a transform left by an earlier draw
        // would shift the square.
        driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        test::drawTriangles(driver, m_material,
                            {{1, -1, 0, 0, 0},
                             {3, -1, 0, 0, 0},
                             {1, 1, 0, 0, 0},
                             {3, -1, 0, 0, 0},
                             {3, 1, 0, 0, 0},
                             {1, 1, 0, 0, 0}});
    }
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }

    std::vector<int> passes;

private:
    boost::intrusive_ptr<video::CMaterial> m_material;
    bool m_alsoSolid;
    core::aabbox3d<float> m_box;
};

// Base classes are constructed in the order listed, so the thread setting is in the environment
// before the driver fixture is built. Swapping the bases would lose that order.
class ShadowReceiverGLTest : private SSingleThreadedRenderer, public test::GLDriverTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the manager and the material below are both
        // built from its driver.
        test::GLDriverTest::SetUp();
        manager = new CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
        red = test::makeMaterial(driver.get(), test::TintFragmentShader, false);
        test::setTint(red, 1, 0, 0);
        mainCamera = addCamera(vector3df(0, 0, -10), vector3df(0, 0, 0));
        manager->setActiveCamera(mainCamera);
        // Placed exactly like the main camera, so a left-right difference between screen and
        // texture comes from the mirroring and not from the viewpoint.
        targetCamera = addCamera(vector3df(0, 0, -10), vector3df(0, 0, 0));
    }
    void TearDown() override
    {
        // Waits until the queued GL commands are complete before the scene that issued them is
        // released.
        glFinish();
        manager->drop();
    }

    CCameraSceneNode* addCamera(const vector3df& position, const vector3df& target)
    {
        auto* camera = new CCameraSceneNode(-1, position, target);
        manager->getRootSceneNode()->addChild(camera);
        // The root node now holds the camera, so the creating reference is given up. The returned
        // raw pointer is borrowed and lasts as long as the scene keeps the node.
        camera->drop();
        camera->updateAbsolutePosition();
        return camera;
    }
    CasterNode* addCaster(bool alsoSolid)
    {
        auto* caster = new CasterNode(red, alsoSolid);
        manager->getRootSceneNode()->addChild(caster);
        caster->drop();
        return caster;
    }
    boost::intrusive_ptr<TestTarget> addTarget(const char* name, int passes, CCameraSceneNode* camera)
    {
        // Passing false makes the smart pointer adopt the reference that new created instead of
        // adding one. The reference count checked at the end of the last test depends on this.
        boost::intrusive_ptr<TestTarget> target(new TestTarget(driver.get(), name, passes, camera), false);
        manager->addShadowReceiverTarget(target);
        return target;
    }
    /// One frame over a black screen; the clear colour is left at `clear`.
    void frame(video::SColor clear = video::SColor(1, 2, 3, 255))
    {
        test::clearTo(driver.get(), video::SColor(0, 0, 0, 255));
        // Set after the black clear, so the screen starts black while the driver holds a different
        // colour. A shadow step that failed to restore the colour would leave the target's blue
        // behind.
        driver->setClearColor(clear);
        test::ScopedMesaLeakIgnore ignore;
        manager->drawAll();
    }
    /// RGB of pixel (x, y).
    static std::vector<int> at(const video::CImage& image, int x, int y)
    {
        // Three bytes per pixel, with rows a pitch apart: with a pitch of 192, pixel (37, 32)
        // starts at byte 32 * 192 + 37 * 3 = 6255.
        const std::uint8_t* p = image.getData() + y * image.getPitch() + x * 3;
        return {p[0], p[1], p[2]};
    }
    /// The square appears mirrored in the texture: on the right, the left showing the clear blue.
    void expectMirrored(TestTarget& target)
    {
        boost::intrusive_ptr<video::CImage> picture = target.picture(driver.get());
        ASSERT_NE(picture, nullptr);
        // Columns 37 and 26 are mirror images in a 64-pixel row, as 63 - 37 = 26. Without the
        // mirroring the two colours would change places.
        EXPECT_EQ(at(*picture, 37, 32), (std::vector<int>{255, 0, 0})) << "right of centre";
        EXPECT_EQ(at(*picture, 26, 32), (std::vector<int>{0, 0, 255})) << "left of centre";
        EXPECT_EQ(at(*picture, 5, 5), (std::vector<int>{0, 0, 255}));
    }

    CSceneManager* manager = nullptr;
    boost::intrusive_ptr<video::CMaterial> red;
    CCameraSceneNode* mainCamera = nullptr;
    CCameraSceneNode* targetCamera = nullptr;
};

TEST_F(ShadowReceiverGLTest, CastersAreDrawnMirroredIntoTheTarget)
{
    CasterNode* caster = addCaster(true);
    boost::intrusive_ptr<TestTarget> target = addTarget("receiver", 1, targetCamera);
    // Taken before the frame, because drawing into the target mirrors this camera's projection for
    // a while; the comparison below proves that the original came back.
    const core::CMatrix4<float> projection = targetCamera->getProjectionMatrix();
    frame(video::SColor(1, 2, 3, 255));

    // On screen, through the main camera, the square lies left of the centre.
    boost::intrusive_ptr<video::CImage> screen = driver->createScreenShot();
    ASSERT_NE(screen, nullptr);
    // Columns 430 and 594 lie about 82 pixels either side of the centre of the 1024-pixel frame,
    // so the pair shows which half the square is in.
    EXPECT_EQ(at(*screen, 430, 300), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(*screen, 594, 300), (std::vector<int>{0, 0, 0}));
    expectMirrored(*target);

    // beginTarget runs once per target, while selectPass, beginPass and endPass run for each pass,
    // with the selection made before the target is bound.
    EXPECT_EQ(target->calls, (std::vector<std::string>{"target", "select 0", "begin", "end"}));
    EXPECT_EQ(caster->passes, (std::vector<int>{ESNRP_SHADOW_CASTER, ESNRP_SOLID}));
    // What the step changed is put back.
    EXPECT_EQ(manager->getActiveCamera(), mainCamera);
    EXPECT_EQ(driver->getClearColor(), video::SColor(1, 2, 3, 255));
    EXPECT_EQ(targetCamera->getProjectionMatrix(), projection);
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_SHADOW_CASTER), 0u);
}

TEST_F(ShadowReceiverGLTest, EveryPassAndEveryTargetSeesTheCasters)
{
    CasterNode* caster = addCaster(false);
    boost::intrusive_ptr<TestTarget> twice = addTarget("two passes", 2, targetCamera);
    boost::intrusive_ptr<TestTarget> other = addTarget("second target", 1, targetCamera);
    const core::CMatrix4<float> projection = targetCamera->getProjectionMatrix();
    // The second frame catches state carried over from the first, such as a projection left
    // mirrored or casters still registered, which would raise the draw count above three.
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        caster->passes.clear();
        twice->calls.clear();
        frame();
        // Two passes of the first target and one of the second draw it three times, each pass
        // mirrored from the camera's own projection.
        EXPECT_EQ(caster->passes, std::vector<int>(3, ESNRP_SHADOW_CASTER));
        EXPECT_EQ(twice->calls, (std::vector<std::string>{"target", "select 0", "begin", "end", "select 1",
                                                          "begin", "end"}));
        // This target has two passes, so mirroring an already mirrored projection would cancel out
        // and put the square back on the left.
        expectMirrored(*twice);
        expectMirrored(*other);
        EXPECT_EQ(targetCamera->getProjectionMatrix(), projection);
    }
}

TEST_F(ShadowReceiverGLTest, CastersAreCulledAgainstTheTargetsCamera)
{
    CasterNode* caster = addCaster(true);
    // The box is tested against the camera in use for each pass, so the same node can be skipped
    // for the target and still be drawn on screen.
    caster->setAutomaticCulling(EAC_BOX);
    // This camera stands beyond the square and looks away from it.
    CCameraSceneNode* away = addCamera(vector3df(0, 0, 10), vector3df(0, 0, 20));
    boost::intrusive_ptr<TestTarget> target = addTarget("away", 1, away);
    frame();
    EXPECT_EQ(caster->passes, (std::vector<int>{ESNRP_SOLID}));
    boost::intrusive_ptr<video::CImage> picture = target->picture(driver.get());
    ASSERT_NE(picture, nullptr);
    // Column 37 is where the square shows in the other tests. Blue here means that the target was
    // still cleared although its one caster was culled.
    EXPECT_EQ(at(*picture, 37, 32), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(manager->getActiveCamera(), mainCamera);
}

TEST_F(ShadowReceiverGLTest, WithoutTargetsOrCastersNothingIsDrawn)
{
    CasterNode* caster = addCaster(false);
    frame(video::SColor(9, 8, 7, 255));
    EXPECT_TRUE(caster->passes.empty());
    EXPECT_EQ(driver->getClearColor(), video::SColor(9, 8, 7, 255));
    EXPECT_EQ(manager->getActiveCamera(), mainCamera);
    // Casters no target used do not pile up.
    EXPECT_EQ(manager->getRegisteredCount(ESNRP_SHADOW_CASTER), 0u);

    // addCaster gave up its own reference, so the pointer must not be used after this call.
    caster->remove();
    boost::intrusive_ptr<TestTarget> target = addTarget("idle", 1, targetCamera);
    frame();
    // With no caster registered the target is skipped outright, without even beginTarget. That
    // differs from a culled caster, where the target is still cleared.
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(ShadowReceiverGLTest, TargetsAreKeptOnceUntilRemovedOrCleared)
{
    CasterNode* caster = addCaster(false);
    boost::intrusive_ptr<TestTarget> first = addTarget("first", 1, targetCamera);
    boost::intrusive_ptr<TestTarget> second = addTarget("second", 1, targetCamera);
    // Adding a target that is already present changes nothing, so the count stays at 2.
    manager->addShadowReceiverTarget(first);
    EXPECT_EQ(manager->getShadowReceiverTargetCount(), 2u);
    frame();
    // Four entries are one round of target, select, begin and end; a second round in the same
    // frame would make eight.
    EXPECT_EQ(first->calls.size(), 4u) << "a target added twice is drawn once";

    // A target can be removed through its texture as well as through its own pointer.
    manager->removeShadowReceiverTarget(first->RenderTargetTexture);
    EXPECT_EQ(manager->getShadowReceiverTargetCount(), 1u);
    manager->removeShadowReceiverTarget(first); // absent: nothing
    // A null texture matches no target, so the second one stays.
    manager->removeShadowReceiverTarget(boost::intrusive_ptr<video::ITexture>());
    EXPECT_EQ(manager->getShadowReceiverTargetCount(), 1u);
    caster->passes.clear();
    frame();
    // One draw comes from the remaining target, and the log of the removed one stays at four
    // entries.
    EXPECT_EQ(caster->passes.size(), 1u);
    EXPECT_EQ(first->calls.size(), 4u);

    manager->addShadowReceiverTarget(first);
    manager->removeShadowReceiverTarget(boost::intrusive_ptr<IShadowReceiverTarget>(second));
    EXPECT_EQ(manager->getShadowReceiverTargetCount(), 1u);
    manager->clear();
    EXPECT_EQ(manager->getShadowReceiverTargetCount(), 0u);
    // The manager has let go of its reference, which leaves the one that the local pointer adopted
    // in addTarget.
    EXPECT_EQ(first->getReferenceCount(), 1);
}

} // namespace
