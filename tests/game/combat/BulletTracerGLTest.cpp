// The tracer node drawn by the scene manager on Mesa's software renderer, read back pixel by
// pixel (±2). The camera sits at the origin looking along +Z with a 90° field of view over
// 64 × 64 pixels, so one world unit at distance 20 spans 1.6 pixels from the centre.

#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/ITexture.h"
#include "game/combat/CBulletSceneNode.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tools/vdae/DefaultEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using namespace vitrel;
using boost::intrusive_ptr;
using video::SColor;
using vector3df = core::vector3d<float>;

constexpr float Pi = 3.14159265358979f;

class BulletTracerGLTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
        manager = new scene::CSceneManager(driver(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
        camera = new scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 10));
        camera->setFOV(Pi / 2);
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        manager->setActiveCamera(camera);
    }
    void TearDown() override
    {
        if (manager)
            manager->drop();
        GLEffectFixture::TearDown();
    }
    /// A 4 × 4 opaque texture: its columns u < 0.5 `low`, the others `high`.
    intrusive_ptr<video::ITexture> texture(SColor low, SColor high)
    {
        video::STextureDesc desc;
        desc.PixelFormat = video::R8G8B8A8;
        desc.Width = 4;
        desc.Height = 4;
        intrusive_ptr<video::ITexture> t = driver()->createTexture("tracer", desc);
        video::SMapTextureWrite map(t, video::EBMA_WRITE);
        for (int i = 0; i < 16; ++i)
            std::memcpy(static_cast<unsigned char*>(map.Data) + 4 * i, i % 4 < 2 ? &low.color : &high.color,
                        4);
        return t;
    }
    CBulletSceneNode* tracer()
    {
        auto* node = new CBulletSceneNode(manager->getRootSceneNode());
        node->drop();
        return node;
    }
    void draw()
    {
        test::ScopedMesaLeakIgnore ignore;
        driver()->beginScene();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager->drawAll();
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    static void expectPixel(int x, int y, unsigned r, unsigned g, unsigned b)
    {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        expectNear(pixel(x, y), r, g, b);
    }
    static vector3df position(const CBulletSceneNode& node, int vertex)
    {
        float xyz[3];
        std::memcpy(xyz, node.GetVertexData() + vertex * CBulletSceneNode::VERTEX_SIZE, sizeof(xyz));
        return vector3df(xyz[0], xyz[1], xyz[2]);
    }

    scene::CSceneManager* manager = nullptr;
    scene::CCameraSceneNode* camera = nullptr;
};

TEST_F(BulletTracerGLTest, BuildsItsBlendMaterialAndFixedVertexData)
{
    CBulletSceneNode* node = tracer();
    EXPECT_EQ(node->getParent(), manager->getRootSceneNode());
    EXPECT_EQ(node->getType(),
              static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('v', 's', 'b', 'l')));
    EXPECT_EQ(node->getAutomaticCulling(), scene::EAC_FRUSTUM_BOX);
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3d<float>(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(node->getMaterialCount(), 1u);
    ASSERT_NE(node->getMaterial(3), nullptr);
    EXPECT_STREQ(node->getMaterial(0)->getMaterialRenderer()->getName(), "Unlit Textured Blend");
    const float u[8] = {1, 0, 0, 1, 1, 0, 0, 1};
    const float v[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    ASSERT_NE(node->GetVertexData(), nullptr);
    for (int i = 0; i < 8; ++i)
    {
        float uv[2];
        std::memcpy(uv, node->GetVertexData() + i * 24 + 12, sizeof(uv));
        EXPECT_EQ(uv[0], u[i]) << i;
        EXPECT_EQ(uv[1], v[i]) << i;
        EXPECT_EQ(std::memcmp(node->GetVertexData() + i * 24 + 20, "\xff\xff\xff\xff", 4), 0) << i;
    }
}

TEST_F(BulletTracerGLTest, BoxReachesFromTheLoweredOriginToTheTracerVector)
{
    CBulletSceneNode* node = tracer();
    node->initNode(nullptr, 8, 300);
    EXPECT_EQ(node->GetHalfWidth(), 8.0f);
    EXPECT_EQ(node->GetLength(), 300.0f);
    node->updateAbsolutePosition();
    (void)node->getTransformedBoundingBox();
    node->setDirection(vector3df(300, 0, 0));
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3d<float>(-8, -8, -8, 300, 0, 0));
    // Marked as changed: the world box follows.
    EXPECT_EQ(node->getTransformedBoundingBox(), core::aabbox3d<float>(-8, -8, -8, 300, 0, 0));
    node->setDirection(vector3df(0, -50, 20));
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3d<float>(-8, -58, -8, 0, 0, 20));
}

TEST_F(BulletTracerGLTest, QuadsReachBackFromTheBulletAndFaceTheCamera)
{
    CBulletSceneNode* node = tracer();
    // Red where u < 0.5, green where u ≥ 0.5.
    node->initNode(texture(SColor(255, 0, 0, 255), SColor(0, 255, 0, 255)), 5, 20);
    node->setPosition(vector3df(10, 0, 20));
    node->setDirection(vector3df(20, 0, 0));
    node->setVisible(true);
    node->updateAbsolutePosition();
    draw();
    // The first quad spans x −10…10 and y −5…5 at depth 20: pixels 16…48 across, 24…40 up. Its
    // side vector a = −5 × unit(V × T) points down (−Y), and vertices 0 and 3 (u = 1) lie at +a,
    // so the lower half shows the green half of the texture and the upper half the red.
    expectPixel(32, 28, 0, 255, 0);
    expectPixel(20, 26, 0, 255, 0);
    expectPixel(32, 36, 255, 0, 0);
    expectPixel(44, 37, 255, 0, 0);
    expectPixel(12, 32, 0, 0, 0);
    expectPixel(52, 32, 0, 0, 0);
    expectPixel(32, 43, 0, 0, 0);
    expectPixel(32, 21, 0, 0, 0);
    // The second quad lies in the view's depth plane through the axis: b = −5 × unit(a × T) = −5 Z.
    EXPECT_EQ(position(*node, 3), vector3df(0, -5, 0));
    EXPECT_EQ(position(*node, 0), vector3df(-20, -5, 0));
    EXPECT_EQ(position(*node, 7), vector3df(0, 0, -5));
    EXPECT_EQ(position(*node, 5), vector3df(-20, 0, 5));

    // Hidden, nothing is drawn.
    node->setVisible(false);
    draw();
    expectPixel(32, 28, 0, 0, 0);
}

TEST_F(BulletTracerGLTest, ATracerSeenAlongItsAxisCollapsesWithoutNaN)
{
    CBulletSceneNode* node = tracer();
    node->initNode(texture(SColor(255, 255, 255, 255), SColor(255, 255, 255, 255)), 5, 20);
    // Flying straight away from the camera: V is parallel to T.
    node->setPosition(vector3df(0, 0, 40));
    node->setDirection(vector3df(0, 0, 20));
    node->updateAbsolutePosition();
    draw();
    for (int i = 0; i < CBulletSceneNode::NUM_VERTICES; ++i)
    {
        const vector3df p = position(*node, i);
        EXPECT_FALSE(std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z)) << i;
        EXPECT_EQ(p.X, 0.0f) << i;
        EXPECT_EQ(p.Y, 0.0f) << i;
    }
    expectPixel(32, 32, 0, 0, 0);
    // Seen from the side again it draws.
    node->setPosition(vector3df(10, 0, 20));
    node->setDirection(vector3df(20, 0, 0));
    node->updateAbsolutePosition();
    draw();
    expectPixel(32, 32, 255, 255, 255);
}

} // namespace
