// The engine's own nodes drawn by the scene manager on Mesa's software renderer with the built-in
// material types, read back pixel by pixel (±2 for blending and filtering). The camera sits at the
// origin looking along +Z unless a test moves it, with a 90° field of view over 64 × 64 pixels,
// so one world unit at distance d spans 32 / d pixels from the centre.

#include "engine/scene/CBillboardSceneNode.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CMeshSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/CSkyBoxSceneNode.h"
#include "engine/scene/CTextSceneNode.h"
#include "engine/scene/GeometryCreator.h"
#include "engine/scene/ISceneCollisionManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/ITexture.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tests/support/scene/TestFont.h"
#include "tools/vdae/DefaultEffects.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

using namespace vitrel;
using namespace vitrel::scene;
using boost::intrusive_ptr;
using video::SColor;
using vector3df = core::vector3d<float>;

constexpr std::uint32_t UnlitType = 0;
constexpr std::uint32_t UnlitBlendType = 1;
constexpr std::uint32_t UnlitTexturedNoDepthType = 11;
constexpr float Pi = 3.14159265358979f;

class GLSceneNodeDrawTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
        manager = new CSceneManager(driver(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
        camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 10));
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

    /// A material of built-in `type` with its "Diffuse Color" (when it has one) set to `colour`.
    intrusive_ptr<video::CMaterial> material(std::uint32_t type, SColor colour = SColor(255, 255, 255, 255))
    {
        intrusive_ptr<video::CMaterial> m = renderers().createMaterialInstance(type);
        const std::uint16_t diffuse = m->getMaterialRenderer()->getParameterID(video::ESPT_DIFFUSE_COLOR);
        if (diffuse != 0xFFFF)
            m->setParameterCvt(diffuse, 0u, colour);
        return m;
    }
    /// Gives buffer `index` of `mesh` the material and an attribute map for its streams.
    static void setMaterial(CMesh& mesh, std::uint32_t index, const intrusive_ptr<video::CMaterial>& m)
    {
        mesh.setMaterial(index, m,
                         video::CMaterialVertexAttributeMap::allocate(
                             m->getMaterialRenderer(), mesh.getMeshBuffer(index)->getVertexStreams()));
    }
    /// Moves every position of the buffer by `offset`.
    static void shift(CMeshBuffer& buffer, const vector3df& offset)
    {
        const video::SVertexStream* p = buffer.getVertexStreams()->getStream(video::EVA_POSITION);
        auto* data = static_cast<std::uint8_t*>(p->Buffer->getData()) + p->Offset;
        for (std::uint32_t i = 0; i < buffer.getVertexStreams()->getVertexCount(); ++i)
        {
            float* v = reinterpret_cast<float*>(data + i * p->Stride);
            v[0] += offset.X;
            v[1] += offset.Y;
            v[2] += offset.Z;
        }
    }
    /// A 4 × 4 texture: its left two columns `left`, its right two `right` (so that filtering a
    /// quarter in from either side mixes nothing).
    intrusive_ptr<video::ITexture> texture(const char* name, SColor left, SColor right)
    {
        video::STextureDesc desc;
        desc.PixelFormat = video::R8G8B8A8;
        desc.Width = 4;
        desc.Height = 4;
        intrusive_ptr<video::ITexture> t = driver()->createTexture(name, desc);
        video::SMapTextureWrite map(t, video::EBMA_WRITE);
        for (int i = 0; i < 16; ++i)
            std::memcpy(static_cast<unsigned char*>(map.Data) + 4 * i, i % 4 < 2 ? &left.color : &right.color,
                        4);
        return t;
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
    /// `x` right and `y` up from the bottom-left pixel.
    static void expectPixel(int x, int y, unsigned r, unsigned g, unsigned b)
    {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        expectNear(pixel(x, y), r, g, b);
    }

    CSceneManager* manager = nullptr;
    CCameraSceneNode* camera = nullptr;
};

TEST_F(GLSceneNodeDrawTest, CubeWithAnUnlitRedMaterialFillsItsFrontFace)
{
    const intrusive_ptr<CMesh> cube = createCubeMesh(0x60003, driver(), 2.0f);
    setMaterial(*cube, 0, material(UnlitType, SColor(255, 0, 0, 255)));
    auto* node = new CMeshSceneNode(cube, -1, vector3df(0, 0, 5), {}, vector3df(1, 1, 1));
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    draw();
    // The front face at z 4 spans ±1: pixels 24 to 40 on both axes.
    expectPixel(32, 32, 255, 0, 0);
    expectPixel(25, 25, 255, 0, 0);
    expectPixel(38, 38, 255, 0, 0);
    expectPixel(21, 32, 0, 0, 0);
    expectPixel(32, 43, 0, 0, 0);
}

TEST_F(GLSceneNodeDrawTest, OpaqueAndBlendingBuffersOfOneMeshDrawInTheirOwnPasses)
{
    // Buffer 0: a red cube over z 4 to 6. Buffer 1, first in the mesh: a half-transparent blue cube
    // over x 0 to 2, z 1 to 3, nearer; both of its faces facing the camera blend.
    intrusive_ptr<CMesh> mesh(new CMesh());
    const intrusive_ptr<CMesh> blue = createCubeMesh(0x60003, driver(), 2.0f);
    const intrusive_ptr<CMesh> red = createCubeMesh(0x60003, driver(), 2.0f);
    shift(*blue->getMeshBuffer(0), vector3df(1, 0, 2));
    shift(*red->getMeshBuffer(0), vector3df(0, 0, 5));
    mesh->addMeshBuffer(blue->getMeshBuffer(0), nullptr, nullptr);
    mesh->addMeshBuffer(red->getMeshBuffer(0), nullptr, nullptr);
    setMaterial(*mesh, 0, material(UnlitBlendType, SColor(0, 0, 255, 128)));
    setMaterial(*mesh, 1, material(UnlitType, SColor(255, 0, 0, 255)));
    mesh->recalculateBoundingBox();
    auto* node = new CMeshSceneNode(mesh, -1, vector3df(0, 0, 0), {}, vector3df(1, 1, 1));
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    draw();
    // Looking along +Z, world +X lies on the screen's left: the blue cube covers the left half
    // (its front face at z 1 from the centre out, its back face at z 3 out to 10.7 pixels left),
    // two layers wherever both show. Over red, red keeps (1 − a)² of itself, a = 128 / 255.
    const double keep = (1 - 128.0 / 255) * (1 - 128.0 / 255);
    expectPixel(28, 32, unsigned(std::lround(255 * keep)), 0, unsigned(std::lround(255 * (1 - keep))));
    expectPixel(36, 32, 255, 0, 0);
    expectPixel(16, 32, 0, 0, unsigned(std::lround(255 * (1 - keep))));
    expectPixel(56, 32, 0, 0, 0);
}

TEST_F(GLSceneNodeDrawTest, BillboardFacesACameraAtItsSideAndTurnsWithItsRotation)
{
    // Camera on +X looking at the origin: screen right is world −Z, screen up world +Y.
    camera->setPosition(vector3df(10, 0, 0));
    camera->setTarget(vector3df(0, 0, 0));
    camera->updateAbsolutePosition();
    auto* bill = new CBillboardSceneNode(driver(), -1, vector3df(0, 0, 0), core::dimension2d<float>(4, 4),
                                         SColor(255, 255, 255, 255), SColor(255, 255, 255, 255));
    manager->getRootSceneNode()->addChild(bill);
    bill->drop();
    intrusive_ptr<video::CMaterial> m = material(UnlitTexturedNoDepthType);
    m->setParameter(m->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE), 0u,
                    texture("halves", SColor(255, 0, 0, 255), SColor(0, 255, 0, 255)));
    bill->setMaterial(m);
    draw();
    // 4 units at distance 10: ±6.4 pixels. Texture u = 1 (green) lies along +H = view × up = −Z.
    expectPixel(28, 32, 255, 0, 0);
    expectPixel(36, 32, 0, 255, 0);
    expectPixel(32, 41, 0, 0, 0);
    expectPixel(42, 32, 0, 0, 0);

    // A quarter turn about the view axis (+X) takes −Z to +Y: green above, red below.
    core::quaternion turn;
    turn.fromAngleAxis(Pi / 2, vector3df(1, 0, 0));
    bill->setRotation(turn);
    draw();
    expectPixel(32, 36, 0, 255, 0);
    expectPixel(32, 28, 255, 0, 0);
}

TEST_F(GLSceneNodeDrawTest, SkyBoxFollowsThePerspectiveCameraAndFillsAnOrthogonalOne)
{
    const SColor colours[6] = {SColor(255, 0, 0, 255),   SColor(0, 255, 0, 255),   SColor(0, 0, 255, 255),
                               SColor(255, 255, 0, 255), SColor(0, 255, 255, 255), SColor(255, 0, 255, 255)};
    intrusive_ptr<video::ITexture> t[6];
    for (int i = 0; i < 6; ++i)
        t[i] = texture(("sky" + std::to_string(i)).c_str(), colours[i], colours[i]);
    auto* sky = new CSkyBoxSceneNode(driver(), t[0], t[1], t[2], t[3], t[4], t[5], -1);
    manager->getRootSceneNode()->addChild(sky);
    sky->drop();
    EXPECT_EQ(t[5]->getWrapS(), video::ETC_CLAMP_TO_EDGE);
    EXPECT_EQ(sky->getMaterial(6), nullptr);
    for (const vector3df& eye : {vector3df(0, 0, 0), vector3df(100, 5, -30), vector3df(-7, 400, 9)})
    {
        SCOPED_TRACE(std::to_string(eye.X) + " " + std::to_string(eye.Y) + " " + std::to_string(eye.Z));
        camera->setPosition(eye);
        camera->setTarget(eye + vector3df(0, 0, 1));
        camera->updateAbsolutePosition();
        draw();
        for (const int xy : {2, 32, 61})
        {
            expectPixel(xy, xy, 255, 0, 255);
            expectPixel(xy, 63 - xy, 255, 0, 255);
        }
    }

    // An orthogonal camera gets one face's texture over the whole target. Along (1, 1, 0) the tie
    // goes to X: face 0, whose texture is the fifth argument's.
    camera->setPosition(vector3df(0, 0, 0));
    camera->updateAbsolutePosition();
    camera->setProjectionMatrix(core::buildProjectionMatrixOrtho(64.0f, 64.0f, 1.0f, 100.0f), true);
    camera->setTarget(vector3df(1, 1, 0));
    draw();
    for (const int xy : {1, 32, 62})
        expectPixel(xy, xy, 0, 255, 255);
}

TEST_F(GLSceneNodeDrawTest, TextIsCentredOnTheProjectedPixelAndNeedsAFont)
{
    intrusive_ptr<testsupport::TestFont> font(new testsupport::TestFont(driver()), false);
    auto* text = new CTextSceneNode(-1, font.get(), manager->getSceneCollisionManager(), vector3df(2, 1, 10),
                                    L"label", SColor(255, 255, 0, 255));
    manager->getRootSceneNode()->addChild(text);
    text->drop();
    EXPECT_EQ(font->getReferenceCount(), 2);
    draw();
    // Looking along +Z the view's x axis is forward × up = −X: x / z = −0.2 and y / z = 0.1 give
    // 32 + floor(−6.4 + 0.5) = 26 across and 32 − floor(3.2 + 0.5) = 29 down.
    ASSERT_EQ(font->Calls.size(), 1u);
    EXPECT_EQ(font->Calls[0].Text, L"label");
    EXPECT_EQ(font->Calls[0].Position, core::rect<int>(26, 29, 27, 30));
    EXPECT_TRUE(font->Calls[0].HCenter && font->Calls[0].VCenter);
    EXPECT_EQ(manager->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(vector3df(2, 1, 10)),
              core::position2d<int>(26, 29));
    EXPECT_EQ(manager->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(vector3df(0, 0, -5)),
              core::position2d<int>(-10000, -10000))
        << "behind the camera";
    // Next to the camera's plane W is tiny but positive: the offsets run far past the integer range
    // and saturate; a NaN point lands off screen.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        vector3df Point;
        core::position2d<int> Expected;
    } extremes[] = {
        {vector3df(-1, 0, 1e-30f), core::position2d<int>(INT_MAX, 32)},
        {vector3df(1, 0, 1e-30f), core::position2d<int>(INT_MIN, 32)},
        {vector3df(0, 1, 1e-30f), core::position2d<int>(32, INT_MIN)},
        {vector3df(nan, 0, 10), core::position2d<int>(-10000, -10000)},
    };
    for (const auto& c : extremes)
        EXPECT_EQ(manager->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(c.Point),
                  c.Expected)
            << c.Point.X << ", " << c.Point.Y << ", " << c.Point.Z;
    // Screen row 29 is GL row 63 − 29.
    expectPixel(26, 34, 255, 255, 0);
    expectPixel(20, 20, 0, 0, 0);

    // Without a font nothing is drawn.
    text->remove();
    auto* silent = new CTextSceneNode(-1, nullptr, manager->getSceneCollisionManager(), vector3df(0, 0, 10),
                                      L"x", SColor(255, 255, 255, 255));
    manager->getRootSceneNode()->addChild(silent);
    silent->drop();
    draw();
    for (const int xy : {2, 32, 61})
        expectPixel(xy, xy, 0, 0, 0);
}

} // namespace
