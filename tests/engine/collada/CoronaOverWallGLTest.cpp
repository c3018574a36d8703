// A corona drawn by the scene manager on Mesa's software renderer: it shows over a wall nearer to
// the camera than its quad, since it draws with the depth comparison "Always", unless its blocked
// test hides it. The camera sits at the origin looking along +Z with a 90° field of view over
// 64 × 64 pixels, so one world unit at distance d spans 32 / d pixels from the centre.

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CCoronasSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CMeshSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/GeometryCreator.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tools/vdae/DefaultEffects.h"
#include "tools/vdae/VdaeControllers.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using boost::intrusive_ptr;
using video::SColor;
using vec3 = core::vector3d<float>;

constexpr std::uint32_t UnlitType = 0;
constexpr std::uint32_t UnlitBlendType = 1;
constexpr float Pi = 3.14159265358979f;

class CoronaOverWallGLTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
        manager = new scene::CSceneManager(driver(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
        auto* camera = new scene::CCameraSceneNode(-1, vec3(0, 0, 0), vec3(0, 0, 10));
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

    intrusive_ptr<video::CMaterial> material(std::uint32_t type, SColor colour)
    {
        intrusive_ptr<video::CMaterial> m = renderers().createMaterialInstance(type);
        const std::uint16_t diffuse = m->getMaterialRenderer()->getParameterID(video::ESPT_DIFFUSE_COLOR);
        if (diffuse != 0xFFFF)
            m->setParameterCvt(diffuse, 0u, colour);
        return m;
    }

    /// A red 2 × 2 × 2 cube centred at z = 2.5: its front face, 1.5 in front of the camera,
    /// covers ±21 pixels around the centre.
    void addWall()
    {
        const intrusive_ptr<scene::CMesh> cube = scene::createCubeMesh(0x60003, driver(), 2.0f);
        const intrusive_ptr<video::CMaterial> red = material(UnlitType, SColor(255, 0, 0, 255));
        cube->setMaterial(0, red,
                          video::CMaterialVertexAttributeMap::allocate(
                              red->getMaterialRenderer(), cube->getMeshBuffer(0)->getVertexStreams()));
        auto* wall = new scene::CMeshSceneNode(cube, -1, vec3(0, 0, 2.5f), {}, vec3(1, 1, 1));
        manager->getRootSceneNode()->addChild(wall);
        wall->drop();
    }

    /// A green corona of width and height 0.5 at z = 20, far behind the wall. Its quad is laid
    /// at depth 0 of the projection (≈ 2 units here) and one unit further along the view: about
    /// 3 units from the camera, behind the wall's face, with half extents of one unit.
    collada::CCoronasSceneNode* addCorona()
    {
        testsupport::VdaeWriter w;
        testsupport::VdaeNode k;
        k.id = "K";
        k.position[2] = 20;
        k.instances.push_back({11, "#glow", "", 0, {}});
        testsupport::writeScene(w, {k});
        testsupport::writeCoronas(w, {{"glow", "Glow", 0.5f, 0.5f, 0, 0}});
        const std::vector<std::uint8_t> bytes = w.build();
        WriteFile("glow.vdae", std::string(bytes.begin(), bytes.end()));
        collada::CRootSceneNode* root =
            collada::CColladaDatabase::constructScene(driver(), "glow.vdae", nullptr);
        if (!root)
            return nullptr;
        manager->getRootSceneNode()->addChild(root);
        root->drop();
        scene::ISceneNode* node = root->getSceneNodeFromUID("K");
        auto* corona = node && !node->getChildren().empty()
                           ? dynamic_cast<collada::CCoronasSceneNode*>(
                                 &const_cast<scene::ISceneNode&>(node->getChildren().front()))
                           : nullptr;
        if (corona)
            corona->setMaterial(material(UnlitBlendType, SColor(0, 255, 0, 255)));
        return corona;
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

    scene::CSceneManager* manager = nullptr;
};

bool AlwaysBlocked(const core::line3d<float>&)
{
    return true;
}

TEST_F(CoronaOverWallGLTest, ACoronaShowsOverANearerWallUnlessItsBlockedTestHidesIt)
{
    addWall();
    collada::CCoronasSceneNode* corona = addCorona();
    ASSERT_NE(corona, nullptr);

    const video::E_COMPARE_FUNC depthBefore = driver()->getDepthFunc();
    draw();
    // The corona's quad (±10 pixels) over the wall, the wall around it, the clear colour outside.
    expectNear(pixel(32, 32), 0, 255, 0);
    expectNear(pixel(32 + 5, 32 - 5), 0, 255, 0);
    expectNear(pixel(32 + 16, 32), 255, 0, 0);
    expectNear(pixel(2, 2), 0, 0, 0);
    // The depth comparison is given back after the corona.
    EXPECT_EQ(driver()->getDepthFunc(), depthBefore);

    // A blocked corona is not drawn at all: the wall shows where it was.
    corona->setBlockedTest(&AlwaysBlocked);
    draw();
    expectNear(pixel(32, 32), 255, 0, 0);
    expectNear(pixel(32 + 16, 32), 255, 0, 0);
}

} // namespace
