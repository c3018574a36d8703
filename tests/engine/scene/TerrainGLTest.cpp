// Terrain frames drawn by the OpenGL ES 2 driver on Mesa's software renderer and read back.
#include "TerrainTestSupport.h"

#include "engine/scene/CCameraSceneNode.h"
#include "engine/video/CImage.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tests/engine/video/GLTestMaterials.h"

#include <cmath>
#include <cstdlib>

namespace
{

using namespace terraintest;

/// See GLDrawTest.cpp: the software renderer runs on the test's own thread.
struct SSingleThreadedRenderer
{
    SSingleThreadedRenderer() { setenv("LP_NUM_THREADS", "0", 1); }
};

/// A hilly 65 x 65 terrain (4 x 4 patches) in an unlit red material, seen obliquely from above so
/// that it fills the 1024 x 600 frame, over a black clear.
class TerrainGLTest : private SSingleThreadedRenderer, public test::GLDriverTest
{
protected:
    void SetUp() override
    {
        test::GLDriverTest::SetUp();
        manager = new CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
        terrain = new CTerrainSceneNode(nullptr, -1, 1u << video::EVA_TEXCOORD0, 17, ETPS_17,
                                        vector3df(0, 0, 0), core::quaternion(), vector3df(1, 0.04f, 1));
        manager->getRootSceneNode()->addChild(terrain);
        terrain->drop();
        const auto hills = greyPicture(65, 65,
                                       [](std::uint32_t x, std::uint32_t y)
                                       { return 128.0 + 100.0 * std::sin(x * 0.45) * std::cos(y * 0.35); });
        ASSERT_TRUE(TerrainFixture::load(terrain, hills));
        video::detail::renderpass::SRenderState state;
        state.setBits(1, 19, 1, 1); // depth test
        state.setBits(1, 20, 1, 1); // depth writes
        state.setBits(0, 27, 3, video::ECF_LEQUAL);
        material = test::makeMaterial(driver.get(), test::TintFragmentShader, false, state);
        test::setTint(material, 1, 0, 0);
        terrain->getMesh()->setMaterial(0, material, nullptr);
        camera = new CCameraSceneNode(-1, vector3df(32, 21, 28), vector3df(32, 1.3f, 31.5f));
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        manager->setActiveCamera(camera);
        camera->updateAbsolutePosition();
    }
    void TearDown() override
    {
        glFinish();
        material.reset();
        manager->drop();
    }

    /// One frame of the scene over black, read back.
    boost::intrusive_ptr<video::CImage> frame()
    {
        test::clearTo(driver.get(), video::SColor(0, 0, 0, 255));
        {
            test::ScopedMesaLeakIgnore ignore;
            manager->drawAll();
        }
        return driver->createScreenShot();
    }

    CSceneManager* manager = nullptr;
    CTerrainSceneNode* terrain = nullptr;
    CCameraSceneNode* camera = nullptr;
    boost::intrusive_ptr<video::CMaterial> material;
};

/// The number of pure black pixels of an R8G8B8 picture.
int blackPixels(const video::CImage& image)
{
    int count = 0;
    const std::uint8_t* p = image.getData();
    const int pixels = image.getDimension().Width * image.getDimension().Height;
    for (int k = 0; k < pixels; ++k, p += 3)
        count += p[0] == 0 && p[1] == 0 && p[2] == 0;
    return count;
}

TEST_F(TerrainGLTest, PatchesOfAlternatingLevelsLeaveNoCrack)
{
    boost::intrusive_ptr<video::CImage> chosen = frame();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(blackPixels(*chosen), 0) << "the terrain fills the frame";

    // A checkerboard of levels 0 and 2: every patch edge lies between a fine and a coarse patch.
    std::vector<int> lods;
    for (int r = 0; r < 4; ++r)
        for (int s = 0; s < 4; ++s)
            lods.push_back((r + s) % 2 == 0 ? 0 : 2);
    terrain->setCurrentLODOfPatches(lods);
    boost::intrusive_ptr<video::CImage> mixed = frame();
    ASSERT_NE(mixed, nullptr);
    // The camera did not move, so the forced levels were drawn.
    std::vector<int> drawn;
    terrain->getCurrentLODOfPatches(drawn);
    EXPECT_EQ(drawn, lods);
    EXPECT_EQ(terrain->getIndicesToRender(), 8 * 6 * 16 * 16 + 8 * 6 * 4 * 4);
    EXPECT_EQ(blackPixels(*mixed), 0) << "a crack between patches shows the clear colour";
    const std::uint8_t* centre = mixed->getData() + 300 * mixed->getPitch() + 512 * 3;
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
}

TEST_F(TerrainGLTest, FullDetailEqualsOneBareDrawOfTheGrid)
{
    frame(); // lets the camera choose, then every patch is forced to full detail
    terrain->setCurrentLODOfPatches(0);
    boost::intrusive_ptr<video::CImage> terrainFrame = frame();
    ASSERT_NE(terrainFrame, nullptr);
    EXPECT_EQ(terrain->getIndicesToRender(), 16 * 6 * 16 * 16);

    // The same grid drawn row by row in one call, with the same camera and material.
    std::vector<std::uint16_t> grid;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
        {
            const auto a = static_cast<std::uint16_t>(i * 65 + j);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto e = static_cast<std::uint16_t>(a + 65);
            const auto f = static_cast<std::uint16_t>(e + 1);
            grid.insert(grid.end(), {e, a, f, f, a, b});
        }
    boost::intrusive_ptr<video::IBuffer> indices =
        driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY,
                             static_cast<std::uint32_t>(grid.size() * 2), grid.data(), false);
    test::clearTo(driver.get(), video::SColor(0, 0, 0, 255));
    {
        test::ScopedMesaLeakIgnore ignore;
        camera->render(nullptr);
        driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        driver->setMaterial(material, material->getTechnique(), nullptr);
        driver->draw(terrain->getRenderBuffer()->getVertexStreams(),
                     video::CPrimitiveStream(indices, 0, static_cast<std::uint32_t>(grid.size()), 0, 65 * 65,
                                             video::EIT_16BIT, video::EPT_TRIANGLES));
    }
    boost::intrusive_ptr<video::CImage> bare = driver->createScreenShot();
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->getDataSize(), terrainFrame->getDataSize());
    int differing = 0;
    for (std::uint32_t k = 0; k < bare->getDataSize(); ++k)
        differing += bare->getData()[k] != terrainFrame->getData()[k];
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(blackPixels(*bare), 0);
}

} // namespace
