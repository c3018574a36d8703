// Static nodes drawn one by one and then compiled into one batch node, on Mesa's software
// renderer: the same frame (±1) in fewer draw calls; and the compiled mesh saved as a file set,
// loaded into a fresh engine and drawn again: the same frame.
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CZipReader.h"
#include "engine/os/Timer.h"
#include "engine/scene/CBatchSceneNode.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/CMeshSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/GeometryCreator.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tools/vdae/DefaultEffects.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vitrel
{
namespace test
{
namespace
{

using boost::intrusive_ptr;
using vector3df = core::vector3d<float>;

class GLBatchCompileTest : public GLEffectFixture
{
protected:
    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeDefaultEffects(m_root));
        makeScene();
    }
    /// A scene manager with a camera at the origin looking down +Z.
    void makeScene()
    {
        manager = new scene::CSceneManager(driver(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
        camera = new scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 10));
        camera->setFOV(3.14159265f / 2);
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

    intrusive_ptr<video::CMaterial> material(std::uint32_t type, video::SColor colour)
    {
        intrusive_ptr<video::CMaterial> m = renderers().createMaterialInstance(type);
        const std::uint16_t diffuse = m->getMaterialRenderer()->getParameterID(video::ESPT_DIFFUSE_COLOR);
        if (diffuse != 0xFFFF)
            m->setParameterCvt(diffuse, 0u, colour);
        return m;
    }

    /// 200 small cubes in a 20 × 10 grid at z = 20, every third one half-transparent blue over an
    /// opaque plate behind, the others opaque in two colours. Each material has a rendering layer of
    /// its own, so that compilation meets each material in one run and makes one batch of it.
    scene::ISceneNode* buildScene()
    {
        auto* group = new scene::CEmptySceneNode(-1);
        manager->getRootSceneNode()->addChild(group);
        group->drop();
        const intrusive_ptr<video::CMaterial> colours[2] = {material(0, video::SColor(255, 0, 255, 0)),
                                                            material(0, video::SColor(255, 255, 255, 0))};
        const intrusive_ptr<video::CMaterial> glass = material(1, video::SColor(128, 0, 0, 255));
        for (int i = 0; i < 200; ++i)
        {
            const bool transparent = i % 3 == 0;
            intrusive_ptr<scene::CMesh> cube = scene::createCubeMesh(0x60003, driver(), 1.2f);
            const intrusive_ptr<video::CMaterial>& m = transparent ? glass : colours[i % 2];
            cube->setMaterial(0, m,
                              video::CMaterialVertexAttributeMap::allocate(
                                  m->getMaterialRenderer(), cube->getMeshBuffer(0)->getVertexStreams()));
            const vector3df at(-19.0f + 2.0f * (i % 20), -9.0f + 2.0f * (i / 20), 20.0f);
            auto* node = new scene::CMeshSceneNode(cube, -1, at, {}, vector3df(1, 1, 1));
            node->setRenderingLayer(transparent ? 3 : 1 + i % 2);
            group->addChild(node);
            node->drop();
        }
        // An opaque plate behind the grid, so blending shows.
        intrusive_ptr<scene::CMesh> plate = scene::createCubeMesh(0x60003, driver(), 1.0f);
        const intrusive_ptr<video::CMaterial> red = material(0, video::SColor(255, 200, 40, 40));
        plate->setMaterial(0, red,
                           video::CMaterialVertexAttributeMap::allocate(
                               red->getMaterialRenderer(), plate->getMeshBuffer(0)->getVertexStreams()));
        auto* back = new scene::CMeshSceneNode(plate, -1, vector3df(0, 0, 30), {}, vector3df(60, 40, 1));
        group->addChild(back);
        back->drop();
        manager->getRootSceneNode()->updateAbsolutePosition(true);
        return group;
    }

    /// Draws a frame; its pixels and draw calls.
    std::vector<unsigned char> frame(std::uint32_t& calls)
    {
        ScopedMesaLeakIgnore ignore;
        ++os::Timer::TickCount;
        driver()->beginScene();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager->drawAll();
        glFinish();
        driver()->endScene();
        calls = driver()->getDrawCallCount();
        std::vector<unsigned char> pixels(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return pixels;
    }

    static void expectSameFrame(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        int differing = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::abs(int(a[i]) - int(b[i])) > 1 && ++differing <= 5)
                ADD_FAILURE() << "pixel " << i / 4 % 64 << ", " << i / 256 << " channel " << i % 4 << ": "
                              << int(a[i]) << " against " << int(b[i]);
        EXPECT_EQ(differing, 0);
    }

    scene::CSceneManager* manager = nullptr;
    scene::CCameraSceneNode* camera = nullptr;
};

TEST_F(GLBatchCompileTest, CompiledNodesDrawTheSameFrameInFewerCalls)
{
    scene::ISceneNode* group = buildScene();
    std::uint32_t directCalls = 0;
    const std::vector<unsigned char> direct = frame(directCalls);
    // Something of every kind is on screen: the plate, opaque cubes and blended ones.
    int lit = 0;
    for (std::size_t i = 0; i < direct.size(); i += 4)
        lit += direct[i] + direct[i + 1] + direct[i + 2] > 0;
    EXPECT_GT(lit, 64 * 64 / 2);

    scene::CBatchSceneNode* batch = manager->compile(group, nullptr, false, nullptr, nullptr, 0u);
    ASSERT_NE(batch, nullptr);
    EXPECT_GE(batch->getBatchMesh()->getMeshBufferCount(), 2u);
    EXPECT_EQ(batch->getBatchMesh()->getSegmentCount(), 201u);
    group->setVisible(false);
    manager->getRootSceneNode()->addChild(batch);
    batch->drop();
    std::uint32_t batchCalls = 0;
    const std::vector<unsigned char> compiled = frame(batchCalls);
    expectSameFrame(direct, compiled);
    EXPECT_LT(batchCalls, directCalls / 4) << batchCalls << " against " << directCalls;
    EXPECT_EQ(batch->getBatchMesh()->getMeshBufferCount(), 4u);
}

TEST_F(GLBatchCompileTest, SavedFileSetDrawsTheSameFrameInAFreshEngine)
{
    scene::ISceneNode* group = buildScene();
    scene::CBatchSceneNode* batch = manager->compile(group, nullptr, false, nullptr, nullptr, 0u);
    ASSERT_NE(batch, nullptr);
    group->setVisible(false);
    manager->getRootSceneNode()->addChild(batch);
    batch->drop();
    std::uint32_t calls = 0;
    const std::vector<unsigned char> before = frame(calls);
    // Not the clear colour alone: the plate and the cubes of every material show.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < before.size(); i += 4)
        colours.insert(before[i] << 16 | before[i + 1] << 8 | before[i + 2]);
    EXPECT_GE(colours.size(), 4u);

    io::CMemoryWriteFile out;
    ASSERT_TRUE(batch->getBatchMesh()->save(&out, driver(), 0, false, false));
    std::vector<std::uint8_t> set(out.getBuffer(), out.getBuffer() + out.getBufferSize());
    {
        io::IReadFile* file =
            io::createMemoryReadFile(set.data(), static_cast<long>(set.size()), "zone.bat", false);
        boost::intrusive_ptr<io::CZipReader> zip(new io::CZipReader(file, false, false, 0), false);
        file->drop();
        EXPECT_GE(zip->findFile("materials.vdae"), 0);
    }

    // A fresh engine: another device, resource cache and scene, nothing kept from the first.
    const std::uint32_t batches = batch->getBatchMesh()->getMeshBufferCount();
    manager->drop();
    manager = nullptr;
    m_manager->drop();
    m_manager = nullptr;
    m_device->drop();
    m_device = createDevice(video::EDT_OGLES2, {64, 64});
    ASSERT_TRUE(m_device && m_device->getVideoDriver());
    ASSERT_TRUE(m_device->getFileSystem()->changeWorkingDirectoryTo(m_root.c_str()));
    m_manager = new collada::CResFileManager(m_device);
    EXPECT_EQ(m_manager->getResFileCount(), 0u);
    makeScene();

    // The batch materials' renderers were built by batching at run time; none exists here.
    EXPECT_FALSE(frame(calls) == before);

    auto* loaded = new scene::CBatchSceneNode(-1);
    io::IReadFile* file =
        io::createMemoryReadFile(set.data(), static_cast<long>(set.size()), "zone.bat", false);
    ASSERT_TRUE(
        loaded->getBatchMesh()->load(file, driver(), m_device->getFileSystem().get(), nullptr, nullptr));
    file->drop();
    loaded->setup(false, driver());
    EXPECT_EQ(loaded->getBatchMesh()->getMeshBufferCount(), batches);
    manager->getRootSceneNode()->addChild(loaded);
    loaded->drop();
    manager->getRootSceneNode()->updateAbsolutePosition(true);
    const std::vector<unsigned char> after = frame(calls);
    EXPECT_TRUE(before == after) << "the reloaded set draws a different frame";
    expectSameFrame(before, after);
}

} // namespace
} // namespace test
} // namespace vitrel
