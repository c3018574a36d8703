// A two-room scene drawn by the OpenGL ES 2 driver on Mesa's software renderer through the game's
// scene manager, read back: what stands in the far zone is drawn only where the doorway shows it.
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/video/CImage.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tests/engine/video/GLTestMaterials.h"
#include "tools/lvc/LvcWriter.h"

#include <cstdlib>
#include <memory>

using namespace vitrel;
using lvc::HeadWithId;
using lvc::LvcWriter;
using vec = core::vector3d<float>;

namespace
{

/// The software renderer runs on the test's own thread.
struct SSingleThreadedRenderer
{
    SSingleThreadedRenderer() { setenv("LP_NUM_THREADS", "0", 1); }
};

/// A flat square in the plane z = `z` over x0..x1, y -0.5..0.5, drawn as a solid in one colour and
/// culled by its box against every plane of the frustums.
class SquareNode : public scene::ISceneNode
{
public:
    SquareNode(const boost::intrusive_ptr<video::CMaterial>& material, float x0, float x1, float z)
        : m_material(material), m_x0(x0), m_x1(x1), m_z(z), m_box(x0, -0.5f, z - 0.1f, x1, 0.5f, z + 0.1f)
    {
        setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    }
    bool onRegisterSceneNode() override
    {
        m_sceneManager->registerNodeForRendering(this, m_material, nullptr, scene::ESNRP_SOLID);
        return true;
    }
    void render(void*) override
    {
        video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
        driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        test::drawTriangles(driver, m_material,
                            {{m_x0, -0.5f, m_z, 0, 0},
                             {m_x1, -0.5f, m_z, 0, 0},
                             {m_x0, 0.5f, m_z, 0, 0},
                             {m_x1, -0.5f, m_z, 0, 0},
                             {m_x1, 0.5f, m_z, 0, 0},
                             {m_x0, 0.5f, m_z, 0, 0}});
    }
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }

private:
    boost::intrusive_ptr<video::CMaterial> m_material;
    float m_x0, m_x1, m_z;
    core::aabbox3d<float> m_box;
};

/// Pixels of the picture close to `colour`.
int CountPixels(const video::CImage& image, video::SColor colour)
{
    int count = 0;
    const core::dimension2d<int>& size = image.getDimension();
    for (int y = 0; y < size.Height; ++y)
        for (int x = 0; x < size.Width; ++x)
        {
            const video::SColor p =
                image.getPixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (std::abs(static_cast<int>(p.getRed()) - static_cast<int>(colour.getRed())) < 8 &&
                std::abs(static_cast<int>(p.getGreen()) - static_cast<int>(colour.getGreen())) < 8 &&
                std::abs(static_cast<int>(p.getBlue()) - static_cast<int>(colour.getBlue())) < 8)
                ++count;
        }
    return count;
}

/// Zone 1 (z < 0, the camera's) and zone 2 (z > 0) joined by a 2 x 2 doorway around the origin in
/// the plane z = 0. The camera stands at (0, 0, -10) looking along +z; the doorway's edges from
/// there reach x = ±1.5 at z = 5.
class ZoneCullingGLTest : private SSingleThreadedRenderer, public test::GLDriverTest
{
protected:
    void SetUp() override
    {
        test::GLDriverTest::SetUp();
        manager = new CVeshSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
        for (int id : {1, 2})
        {
            auto* zone = new CZone;
            const testsupport::GolBytes body = LvcWriter::ZoneBody(HeadWithId(id));
            CMemoryStream stream(body.Data().data(), static_cast<unsigned>(body.Data().size()), false);
            ASSERT_TRUE(zone->Create(&stream));
            zones.AddZone(zone);
            manager->getRootSceneNode()->addChild(zone->GetSceneNode());
        }
        auto* portal = new CZonePortal;
        const testsupport::GolBytes body = LvcWriter::PortalBody(HeadWithId(100), 1, 2, 2.0f, 2.0f);
        CMemoryStream stream(body.Data().data(), static_cast<unsigned>(body.Data().size()), false);
        ASSERT_TRUE(portal->Create(&stream));
        zones.AddPortal(portal);
        zones.Init();

        camera = new scene::CCameraSceneNode(-1, vec(0, 0, -10), vec(0, 0, 0));
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        manager->setActiveCamera(camera);
        camera->updateAbsolutePosition();

        red = test::makeMaterial(driver.get(), test::TintFragmentShader, false);
        test::setTint(red, 1, 0, 0);
        green = test::makeMaterial(driver.get(), test::TintFragmentShader, false);
        test::setTint(green, 0, 1, 0);
        zones.TeleportInZone(zones.FindZone(1));
    }
    void TearDown() override
    {
        glFinish();
        // The zones' nodes go before the scene manager they belong to.
        zonesOwner.reset();
        red.reset();
        green.reset();
        manager->drop();
    }

    scene::ISceneNode* Add(scene::ISceneNode* node, int zone)
    {
        zones.FindZone(zone)->GetSceneNode()->addChild(node);
        node->drop();
        node->updateAbsolutePosition();
        return node;
    }

    boost::intrusive_ptr<video::CImage> Frame()
    {
        test::clearTo(driver.get(), video::SColor(0, 0, 0, 255));
        {
            test::ScopedMesaLeakIgnore ignore;
            manager->drawAll();
        }
        return driver->createScreenShot();
    }

    std::unique_ptr<CZonesManager> zonesOwner = std::make_unique<CZonesManager>();
    CZonesManager& zones = *zonesOwner;
    CVeshSceneManager* manager = nullptr;
    scene::CCameraSceneNode* camera = nullptr;
    boost::intrusive_ptr<video::CMaterial> red;
    boost::intrusive_ptr<video::CMaterial> green;
};

} // namespace

TEST_F(ZoneCullingGLTest, TheFarZoneIsDrawnOnlyThroughTheDoorway)
{
    // Both squares stand in zone 2 and in the camera's view; only the red one is in the doorway's.
    Add(new SquareNode(red, -0.5f, 0.5f, 5.0f), 2);
    scene::ISceneNode* aside = Add(new SquareNode(green, 3.0f, 4.0f, 5.0f), 2);
    boost::intrusive_ptr<video::CImage> picture = Frame();
    ASSERT_TRUE(picture);
    EXPECT_EQ(zones.GetCurrentZone(), zones.FindZone(1));
    EXPECT_TRUE(zones.FindZone(2)->IsVisible());
    EXPECT_EQ(zones.FindZone(2)->GetClipFrustums().size(), 1u);
    EXPECT_EQ(picture->getPixel(512, 300), video::SColor(255, 0, 0, 255));
    EXPECT_GT(CountPixels(*picture, video::SColor(255, 0, 0, 255)), 100);
    EXPECT_EQ(CountPixels(*picture, video::SColor(0, 255, 0, 255)), 0);

    // The same square in the camera's zone is culled by the camera's whole view only: drawn.
    aside->grab();
    aside->remove();
    Add(aside, 1);
    picture = Frame();
    ASSERT_TRUE(picture);
    EXPECT_GT(CountPixels(*picture, video::SColor(0, 255, 0, 255)), 100);

    // A closed doorway hides the far zone altogether.
    zones.FindPortal(100)->SetEnabled(false);
    picture = Frame();
    ASSERT_TRUE(picture);
    EXPECT_FALSE(zones.FindZone(2)->IsVisible());
    EXPECT_EQ(CountPixels(*picture, video::SColor(255, 0, 0, 255)), 0);
}
