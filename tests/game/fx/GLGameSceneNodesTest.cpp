// The game's particle and volume nodes drawn by the scene manager on Mesa's software renderer with
// the built-in material types, read back pixel by pixel (±2), and the capsule built from resource
// files. The camera sits at the origin looking along +Z with a 90° field of view over 64 × 64
// pixels, so one world unit at distance d spans 32 / d pixels from the centre.

#include "engine/io/CMemoryStream.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/ITexture.h"
#include "game/level/CLevel.h"
#include "game/fx/CBoxSceneNode.h"
#include "game/fx/CCapsuleSceneNode.h"
#include "game/fx/CFpsParticleSystemSceneNode.h"
#include "game/fx/VolumeNodeSupport.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tools/fpsfx/FpsFxWriter.h"
#include "tools/vdae/DefaultEffects.h"
#include "tools/vdae/VdaeWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;
using boost::intrusive_ptr;
using video::SColor;
using vector3df = core::vector3d<float>;

constexpr float Pi = 3.14159265358979f;

class GLGameSceneNodesTest : public test::GLEffectFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the driver, the device and the root directory used
        // below come from it.
        GLEffectFixture::SetUp();
        // GoogleTest's skip and fatal-failure macros merely return from the function they are in,
        // so this function must check for itself. When it leaves here, manager stays null and
        // TearDown relies on that.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
        manager = new scene::CSceneManager(driver(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
        camera = new scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 10));
        // A quarter turn. Half of it is 45°, whose tangent is 1, so at distance d the view reaches
        // d units to either side, mapped to 32 pixels.
        camera->setFOV(Pi / 2);
        manager->getRootSceneNode()->addChild(camera);
        // The tree holds the camera from here on; the member pointer is a plain observer that goes
        // stale when the manager is dropped.
        camera->drop();
        manager->setActiveCamera(camera);
        CLevel::s_bDebugCol = false;
    }
    void TearDown() override
    {
        CLevel::s_bDebugCol = false;
        // Dropped before the base fixture is torn down, since the scene still refers to the driver
        // and file system that the fixture provides.
        if (manager)
            manager->drop();
        GLEffectFixture::TearDown();
    }
    /// A 4 × 4 texture: its left two columns `left`, its right two `right`.
    intrusive_ptr<video::ITexture> texture(SColor left, SColor right)
    {
        video::STextureDesc desc;
        desc.PixelFormat = video::R8G8B8A8;
        desc.Width = 4;
        desc.Height = 4;
        intrusive_ptr<video::ITexture> t = driver()->createTexture("halves", desc);
        video::SMapTextureWrite map(t, video::EBMA_WRITE);
        // Texel i is in column i % 4 and starts at byte 4 * i, rows being packed without gaps at
        // 16 bytes each. Texels 0, 1, 4, 5 and so on get the left colour. The colour is copied as
        // raw bytes, so its memory layout has to match the texture format.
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
        // Depth is cleared along with colour because one test draws twice; the first frame's
        // depths could otherwise hide the second frame.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager->drawAll();
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    static void expectPixel(int x, int y, unsigned r, unsigned g, unsigned b)
    {
        // Adds the coordinates to a failure message, which would otherwise point at this shared
        // helper without saying which pixel was wrong.
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        expectNear(pixel(x, y), r, g, b);
    }

    scene::CSceneManager* manager = nullptr;
    scene::CCameraSceneNode* camera = nullptr;
};

TEST_F(GLGameSceneNodesTest, ParticleQuadCarriesTextureTimesColour)
{
    auto* node = new CFpsParticleSystemSceneNode(false, -1, vector3df(0, 0, 0), vector3df(0, 0, 0),
                                                 vector3df(1, 1, 1));
    manager->getRootSceneNode()->addChild(node);
    node->drop();
    node->Init();
    node->setDirectionalRotation(false);
    // With culling off, whether the quad is drawn does not depend on the node's bounding box.
    node->setAutomaticCulling(scene::EAC_OFF);
    const intrusive_ptr<video::CMaterial> material = node->getMaterial(0);
    ASSERT_NE(material, nullptr);
    const video::CMaterialRenderer& renderer = *material->getMaterialRenderer();
    material->setParameter(renderer.getParameterID(video::ESPT_TEXTURE, 0), 0u,
                           texture(SColor(255, 255, 255, 255), SColor(0, 255, 255, 255)));
    // 0xFFFF is the id for a parameter that the renderer doesn't have. A renderer without a
    // diffuse colour is acceptable here, so the colour is set to neutral white just when it
    // exists.
    const std::uint16_t diffuse = renderer.getParameterID(video::ESPT_DIFFUSE_COLOR);
    if (diffuse != 0xFFFF)
        material->setParameterCvt(diffuse, 0u, SColor(255, 255, 255, 255));

    SFpsParticle& p = *node->getParticles().addNew();
    // The record comes from a shared pool, so it is reset before the fields that matter are filled
    // in.
    p = SFpsParticle();
    p.position = p.lastPosition = vector3df(0, 0, 10);
    p.size = core::dimension2d<float>(10, 10);
    p.color = SColor(255, 128, 64, 255);
    // Far in the future, so the particle doesn't expire before the frame is drawn.
    p.endTime = 1000000;
    draw();
    // The quad spans 5 units each way at distance 10: pixels 16 to 48. The texture's left half
    // (white) lies on the quad's screen-left half, its right half (cyan) on the right.
    expectPixel(24, 32, 255, 128, 64);
    // The cyan texel has no red, so the particle colour (255, 128, 64) becomes (0, 128, 64); the
    // white half shows that colour unchanged.
    expectPixel(40, 32, 0, 128, 64);
    expectPixel(8, 32, 0, 0, 0);
    expectPixel(32, 56, 0, 0, 0);
}

TEST_F(GLGameSceneNodesTest, RecordNamesABuiltInMaterialByItsRendererName)
{
    // A name that matches a renderer is used as it is; an unknown one falls back to the plain
    // blended material instead of leaving the node without any.
    struct Case
    {
        const char* effect;
        const char* expected;
    } cases[] = {{"Unlit Textured Additive Blend No Depth No Culling",
                  "Unlit Textured Additive Blend No Depth No Culling"},
                 {"no such renderer", "Unlit Textured Blend"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.effect);
        auto* node = new CFpsParticleSystemSceneNode(true, -1, vector3df(0, 0, 0), vector3df(0, 0, 0),
                                                     vector3df(1, 1, 1));
        manager->getRootSceneNode()->addChild(node);
        node->drop();
        node->Init();
        fpsfx::SParticleSystemRecord record;
        record.name = "smoke";
        // The emitter part is copied from the node's own emitter, which is why Init has to come
        // before the record is built.
        record.emitterRecord = fpsfx::EmitterRecord(*node->getEmitter());
        record.effectName = c.effect;
        const fpsfx::Bytes bytes = fpsfx::WriteParticleSystem(record);
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        node->Deserialize(stream);
        ASSERT_NE(node->getMaterial(0), nullptr);
        EXPECT_STREQ(node->getMaterial(0)->getMaterialRenderer()->getName(), c.expected);
        // Takes the node out of the scene so that the next case starts without it.
        node->remove();
    }
}

TEST_F(GLGameSceneNodesTest, BoxShowsOnlyWithTheCollisionDisplay)
{
    auto* box = new CBoxSceneNode(-1);
    manager->getRootSceneNode()->addChild(box);
    box->drop();
    box->Init(false);
    // Bottom face (yellow) toward the camera at z 100: ±25 units span ±8 pixels.
    box->setPosition(vector3df(0, 0, 100));
    // Brings the absolute position up to date with the one just set, before anything is drawn from
    // it.
    box->updateAbsolutePosition();
    draw();
    expectPixel(32, 32, 0, 0, 0);
    CLevel::s_bDebugCol = true;
    draw();
    expectPixel(32, 32, 255, 255, 0);
    // Five pixels off centre both ways lies inside the 8-pixel half width, while x 44 in the next
    // check is 12 pixels off and lies outside.
    expectPixel(27, 37, 255, 255, 0);
    expectPixel(44, 32, 0, 0, 0);
}

TEST_F(GLGameSceneNodesTest, CapsuleCapsAndBodyArePlacedFromHeightAndRadius)
{
    // Asset stand-ins: scenes with one empty node each.
    for (const char* name : {"SemiSphere.vdae", "Cylinder.vdae"})
    {
        testsupport::VdaeWriter w;
        testsupport::VdaeNode part;
        part.id = "part";
        testsupport::writeScene(w, {part});
        const std::vector<std::uint8_t> image = w.build();
        WriteFile(name, std::string(image.begin(), image.end()));
    }
    auto* capsule = new CCapsuleSceneNode(-1);
    manager->getRootSceneNode()->addChild(capsule);
    capsule->drop();
    // Loads the two files written above, so they must already exist.
    capsule->Init();
    scene::ISceneNode* top = capsule->getTopCap();
    scene::ISceneNode* bottom = capsule->getBottomCap();
    scene::ISceneNode* body = capsule->getBody();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(top->getParent(), capsule);
    // The caps sit at plus and minus half the height, so the starting height is 10. SetHeight(30)
    // below moves them to 15 and stretches the body by 30 / 10 = 3.
    EXPECT_EQ(top->getPosition(), vector3df(0, 0, 5));
    EXPECT_EQ(bottom->getPosition(), vector3df(0, 0, -5));
    EXPECT_EQ(body->getScale(), vector3df(1, 1, 1));
    // Upside down: a half turn about X.
    EXPECT_NEAR(std::abs(bottom->getRotation().X), 1.0f, 1e-6f);
    EXPECT_NEAR(bottom->getRotation().W, 0.0f, 1e-6f);

    capsule->SetHeight(30);
    EXPECT_EQ(top->getPosition(), vector3df(0, 0, 15));
    EXPECT_EQ(bottom->getPosition(), vector3df(0, 0, -15));
    EXPECT_EQ(body->getScale(), vector3df(1, 1, 3));
    capsule->SetRadius(5);
    // Radius 5 gives a scale of 0.5, so the parts are modelled at radius 10. The body's length
    // factor of 3 must survive the change, while the caps scale evenly on all three axes.
    EXPECT_EQ(body->getScale(), vector3df(0.5f, 0.5f, 3));
    EXPECT_EQ(top->getScale(), vector3df(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(bottom->getScale(), vector3df(0.5f, 0.5f, 0.5f));
    // The box is fixed and does not follow the height or the radius set above.
    EXPECT_EQ(capsule->getBoundingBox(), core::aabbox3d<float>(-1, -1, -1, 1, 1, 1));
}

} // namespace
