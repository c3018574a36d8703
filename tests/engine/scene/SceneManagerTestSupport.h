#pragma once

// A recording null driver and nodes that register configured draws and log what is drawn, for the
// scene manager tests. Everything logs into one shared list, so the order across them shows.

#include "SceneTestNodes.h"

#include "engine/io/IFileSystem.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"

#include <string>
#include <vector>

namespace scenetest
{

/// A null driver that logs colour-mask changes, transforms and draws.
class RecordingDriver : public vitrel::video::CNullDriver
{
public:
    explicit RecordingDriver(Log* log) : CNullDriver(static_cast<vitrel::IDevice*>(nullptr)), m_log(log) {}

    void setColorMask(bool red, bool green, bool blue, bool alpha) override
    {
        m_log->push_back(red && green && blue && alpha         ? "mask on"
                         : (!red && !green && !blue && !alpha) ? "mask off"
                                                               : "mask mixed");
    }
    void setTransform(vitrel::video::E_TRANSFORMATION_STATE state,
                      const vitrel::core::CMatrix4<float>& matrix) override
    {
        if (m_logTransforms)
            m_log->push_back("transform " + std::to_string(static_cast<int>(state)));
        CNullDriver::setTransform(state, matrix);
    }
    bool drawImpl(const boost::intrusive_ptr<const vitrel::video::CVertexStreams>& streams,
                  const vitrel::video::CPrimitiveStream&, vitrel::video::CDriverBinding**) override
    {
        m_log->push_back("draw " + std::to_string(streams->getVertexCount()));
        return true;
    }

    Log* m_log;
    bool m_logTransforms = true;
};

/// One draw a node registers.
struct Registration
{
    vitrel::scene::E_SCENE_NODE_RENDER_PASS Pass;
    boost::intrusive_ptr<vitrel::video::CMaterial> Material;
    void* Data = nullptr;
    int Layer = 0x7FFFFFFF;
};

/// Registers its draws and logs "<name>@<pass>" when drawn; its vertex count is settable.
class RenderNode : public TestNode
{
public:
    RenderNode(const std::string& name, Log* log, const vector3df& position = vector3df(0, 0, 0))
        : TestNode(name, log, -1, position)
    {
    }

    bool onRegisterSceneNode() override
    {
        for (const Registration& r : m_registrations)
            m_accepted.push_back(
                m_sceneManager->registerNodeForRendering(this, r.Material, r.Data, r.Pass, nullptr, r.Layer));
        return m_descend;
    }
    void render(void* data) override
    {
        std::string entry =
            std::string(getName()) + "@" + std::to_string(m_sceneManager->getSceneNodeRenderPass());
        if (data != nullptr)
            entry += "#" + std::to_string(reinterpret_cast<std::uintptr_t>(data));
        note(entry);
        if (m_recordNext)
        {
            int value = -7;
            vitrel::scene::ISceneNode* next = m_sceneManager->getNextRenderedNode(nullptr, &value);
            note(std::string("next ") + (next ? next->getName() : "-") + " " + std::to_string(value));
        }
    }
    int getRenderVertexCount(void*) const override { return m_vertexCount; }

    void add(vitrel::scene::E_SCENE_NODE_RENDER_PASS pass,
             const boost::intrusive_ptr<vitrel::video::CMaterial>& material = nullptr, void* data = nullptr,
             int layer = 0x7FFFFFFF)
    {
        m_registrations.push_back({pass, material, data, layer});
    }

    std::vector<Registration> m_registrations;
    std::vector<bool> m_accepted;
    bool m_descend = true;
    bool m_recordNext = false;
    int m_vertexCount = 0;
};

/// A manager on a recording driver, with two null shaders (ids in registration order) for
/// materials whose order is known.
class SceneManagerFixture
{
public:
    SceneManagerFixture()
    {
        driver.reset(new RecordingDriver(&log));
        auto* shaders = static_cast<vitrel::video::CNullShaderManager*>(driver->getShaderManager());
        first = shaders->createShader("first");
        second = shaders->createShader("second");
        manager = new vitrel::scene::CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
    }
    ~SceneManagerFixture() { manager->drop(); }

    /// A material of a one-pass renderer drawn with `shader`, blending or not.
    boost::intrusive_ptr<vitrel::video::CMaterial>
    makeMaterial(const boost::intrusive_ptr<vitrel::video::IShader>& shader, bool blend = false)
    {
        vitrel::video::detail::renderpass::SRenderState state;
        state.setBits(1, 16, 1, blend ? 1u : 0u);
        auto renderer = vitrel::video::CMaterialRenderer::allocate(driver.get(), 1, "effect",
                                                                   {{"main", {{state, shader}}}});
        return vitrel::video::CMaterial::allocate(renderer, "material", 0);
    }

    /// A node under the root that draws the given passes; the root holds it.
    RenderNode* addNode(const std::string& name, const vector3df& position = vector3df(0, 0, 0),
                        vitrel::scene::ISceneNode* parent = nullptr)
    {
        auto* node = new RenderNode(name, &log, position);
        (parent ? parent : manager->getRootSceneNode())->addChild(node);
        node->drop();
        return node;
    }

    Log log;
    boost::intrusive_ptr<RecordingDriver> driver;
    boost::intrusive_ptr<vitrel::video::IShader> first, second;
    vitrel::scene::CSceneManager* manager;
};

} // namespace scenetest
