#pragma once

// A null-driver device in a temporary folder with its resource-file cache (which the game's
// scene loading uses), and a game scene manager on a driver that records what the nodes draw.

#include "engine/scene/CCameraSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "tests/engine/collada/ResCacheFixture.h"
#include "tests/engine/scene/SceneManagerTestSupport.h"
#include "tools/vdae/VdaeWriter.h"

#include <gtest/gtest.h>

namespace fxtest
{

/// A scene with the cameras `ids`, each under a node of its own, near value 1.
inline std::vector<std::uint8_t> camerasScene(const std::vector<std::string>& ids)
{
    testsupport::VdaeWriter w;
    std::vector<testsupport::VdaeNode> nodes;
    for (const std::string& id : ids)
    {
        testsupport::VdaeNode node;
        node.id = id + "-node";
        node.instances.push_back({1, "#" + id, "", 0, {}});
        nodes.push_back(node);
    }
    testsupport::writeScene(w, nodes);
    const testsupport::VdaePlace cameras = w.array(w.root() + 60, static_cast<std::uint32_t>(ids.size()), 28);
    for (std::uint32_t i = 0; i < ids.size(); ++i)
    {
        w.refStr(cameras + 28 * i, ids[i]);
        w.putFloats(cameras + 28 * i + 8, {60.0f, 1.5f, 1.0f, 500.0f});
    }
    return w.build();
}

/// Records every draw with the world translation, the depth-test state and the vertex count, and
/// keeps a depth-test state of its own.
class DrawRecorder : public scenetest::RecordingDriver
{
public:
    struct SDraw
    {
        vitrel::core::vector3d<float> Translation;
        bool DepthTest;
        std::uint32_t Vertices;
        std::uint32_t Indices;
    };

    explicit DrawRecorder(scenetest::Log* log) : RecordingDriver(log) { m_logTransforms = false; }

    void setTransform(vitrel::video::E_TRANSFORMATION_STATE state,
                      const vitrel::core::CMatrix4<float>& matrix) override
    {
        if (state == vitrel::video::ETS_WORLD)
            m_world = matrix;
        RecordingDriver::setTransform(state, matrix);
    }
    bool drawImpl(const boost::intrusive_ptr<const vitrel::video::CVertexStreams>& streams,
                  const vitrel::video::CPrimitiveStream& primitives, vitrel::video::CDriverBinding**) override
    {
        draws.push_back(
            {m_world.getTranslation(), m_depthTest, streams->getVertexCount(), primitives.IndexCount});
        return true;
    }
    bool getDepthTestEnable() const override { return m_depthTest; }
    void setDepthTestEnable(bool on) override { m_depthTest = on; }

    std::vector<SDraw> draws;
    vitrel::core::CMatrix4<float> m_world;
    bool m_depthTest = true;
};

class NodeFixture : public vitrel::test::ResCacheFixture
{
protected:
    void SetUp() override
    {
        ResCacheFixture::SetUp();
        driver.reset(new DrawRecorder(&log));
        manager = new CVeshSceneManager(driver.get(), m_device->getFileSystem(), nullptr, nullptr, nullptr);
        m_savedManager = g_sceneManager;
        g_sceneManager = manager;
    }
    void TearDown() override
    {
        manager->drop();
        g_sceneManager = m_savedManager;
        ResCacheFixture::TearDown();
    }

    /// An active camera at `position` looking at `target`.
    vitrel::scene::CCameraSceneNode* addCamera(const vitrel::core::vector3d<float>& position,
                                               const vitrel::core::vector3d<float>& target)
    {
        auto* camera = new vitrel::scene::CCameraSceneNode(-1, position, target);
        manager->getRootSceneNode()->addChild(camera);
        camera->drop();
        camera->updateAbsolutePosition();
        manager->setActiveCamera(camera);
        return camera;
    }

    scenetest::Log log;
    boost::intrusive_ptr<DrawRecorder> driver;
    CVeshSceneManager* manager = nullptr;

private:
    CVeshSceneManager* m_savedManager = nullptr;
};

} // namespace fxtest
