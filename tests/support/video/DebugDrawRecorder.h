/*
 * Captures debug line and triangle draws together with the render state in force at each one.
 * CDebugDrawRecorder creates the recording driver, registers two material renderers on it, and
 * installs a scene manager over it as the source for debug rendering. Draws that reach the driver
 * are then appended to its draws list in call order. The scene manager pointer is static and
 * shared, so only one recorder may live at a time.
 */
#pragma once

#include "engine/io/IFileSystem.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CNullShaderManager.h"
#include "game/objects/DebugRender.h"
#include "tools/video/MaterialRendererBuilder.h"

#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

namespace testsupport
{

/// What one debug line or triangle draw saw: its corners and vertex colour, the depth test, the
/// world transform and the current material's renderer and colour.
struct SDebugDraw
{
    // Two points for a line, in start-to-end order, or three for a triangle.
    std::vector<vitrel::core::vector3d<float>> corners;
    std::uint32_t vertexColour;
    bool depthTest;
    bool identityWorld;
    // Empty when no material was current; materialColour is then 0.
    std::string renderer;
    std::uint32_t materialColour;
};

/// A null driver that keeps a depth-test switch and records the debug primitives it draws.
class CDebugDrawRecordingDriver : public vitrel::video::CNullDriver
{
public:
    // The cast gives the null a pointer type for the base constructor; the driver runs without a
    // device.
    CDebugDrawRecordingDriver() : CNullDriver(static_cast<vitrel::IDevice*>(nullptr)) {}

    bool getDepthTestEnable() const override { return m_depthTest; }
    // Keeps the switch in this class, where record() can read it back for each draw.
    void setDepthTestEnable(bool on) override { m_depthTest = on; }
    void draw3DLine(const vitrel::core::vector3d<float>& start, const vitrel::core::vector3d<float>& end,
                    vitrel::video::SColor colour) override
    {
        record({start, end}, colour);
    }
    void draw3DTriangle(const vitrel::core::triangle3d<float>& triangle,
                        vitrel::video::SColor colour) override
    {
        record({triangle.pointA, triangle.pointB, triangle.pointC}, colour);
    }

    std::vector<SDebugDraw> draws;

private:
    // Copies the state into the entry at once, so later changes to the material, transform or
    // depth test do not alter draws already recorded.
    void record(std::vector<vitrel::core::vector3d<float>> corners, vitrel::video::SColor colour)
    {
        vitrel::video::CMaterial* material = getCurrentMaterial();
        vitrel::video::SColor materialColour(0u);
        if (material)
        {
            // The parameter is looked up by its meaning, not by its name, so this relies on the
            // renderer declaring a diffuse colour parameter, as those from addBuiltIn do.
            const std::uint16_t id =
                material->getMaterialRenderer()->getParameterID(vitrel::video::ESPT_DIFFUSE_COLOR);
            vitrel::video::SColorf value;
            material->getParameter(id, 0u, value);
            // Reduces the float colour to the packed integer form that vertexColour has too, so
            // tests can compare both as plain integers.
            materialColour = value.toSColor();
        }
        draws.push_back({std::move(corners), colour.color, m_depthTest,
                         getTransform(vitrel::video::ETS_WORLD).isIdentity(),
                         material ? material->getMaterialRenderer()->getName() : "", materialColour.color});
    }

    bool m_depthTest = true;
};

/// A scene manager on a recording driver whose built-in material types 0 and 2 are one-pass
/// renderers with a Diffuse Color parameter, installed as the debug draws' scene manager while it
/// lives.
class CDebugDrawRecorder
{
public:
    CDebugDrawRecorder() : driver(new CDebugDrawRecordingDriver())
    {
        addBuiltIn(0, "Unlit Non Textured");
        addBuiltIn(2, "Unlit Non Textured Blend Material Color");
        // The raw pointer holds the reference that the destructor drops.
        s_manager = new vitrel::scene::CSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
        // The lambda captures nothing and reads the static pointer, so it does not depend on the
        // recorder's own address.
        SetDebugRenderSceneManagerSource([] { return s_manager; });
    }
    ~CDebugDrawRecorder()
    {
        // The source is removed before the manager is dropped, so that debug drawing cannot fetch
        // a manager that may already be destroyed.
        SetDebugRenderSceneManagerSource(nullptr);
        if (s_manager)
            s_manager->drop();
        s_manager = nullptr;
    }
    // A copy's destructor would also clear the source and drop the shared manager while the first
    // recorder still needs them.
    CDebugDrawRecorder(const CDebugDrawRecorder&) = delete;
    CDebugDrawRecorder& operator=(const CDebugDrawRecorder&) = delete;

    // Released after the destructor's body has run, so the recorder still holds the driver while
    // the manager is dropped.
    boost::intrusive_ptr<CDebugDrawRecordingDriver> driver;

private:
    void addBuiltIn(std::uint32_t type, const char* name)
    {
        // The cast relies on the null driver creating a CNullShaderManager.
        auto* shaders = static_cast<vitrel::video::CNullShaderManager*>(driver->getShaderManager());
        boost::intrusive_ptr<vitrel::video::CMaterialRenderer> renderer =
            vitrel::test::CMaterialRendererBuilder()
                .parameter("Diffuse Color", vitrel::video::ESPT_DIFFUSE_COLOR, vitrel::video::ESPVT_COLORF)
                .technique("t")
                .unboundPass(shaders->createShader("unlit"))
                .build(driver.get(), 0, name);
        // If the build fails, the type is left without this renderer and no error is raised here.
        if (!renderer)
            return;
        vitrel::video::CMaterialRendererManager* registry = driver->getMaterialRendererManager();
        const std::uint16_t id = registry->insert(renderer);
        // 0xFFFF is treated as a failed insert, so it is not bound to the built-in type.
        if (id != 0xFFFF)
            registry->setBuiltInRenderer(type, id);
    }

    // As an inline static member, it is one variable for all sources that include this header.
    static inline vitrel::scene::CSceneManager* s_manager = nullptr;
};

} // namespace testsupport
