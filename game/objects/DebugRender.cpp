/*
 * Draws debug lines and triangles through the video driver of whichever scene manager the
 * installed source returns. Every draw first goes through beginDebugDraw, which finds the driver,
 * colours the shared material and sets the world transform, or returns null so that the draw is
 * skipped. The draws then save the depth-test state, issue their primitives and put the state
 * back. The material and the identity world transform stay set on the driver afterwards.
 */
#include "game/objects/DebugRender.h"

#include "engine/core/matrix4.h"
#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/IVideoDriver.h"

namespace
{

using vitrel::video::IVideoDriver;

// A function, not a manager pointer: it is called again for each draw, so a scene manager replaced
// in the meantime is picked up.
vitrel::scene::CSceneManager* (*g_sceneManagerSource)() = nullptr;

/// The built-in material type the debug draws use.
constexpr std::uint32_t DebugMaterialType = 2;

// Passed as the vertex colour of every primitive; the caller's colour travels in the material's
// diffuse parameter instead.
const vitrel::video::SColor White(255, 255, 255, 255);

/// Sets up the shared material of built-in `materialType` in `colour` and the identity world
/// transform; returns the driver to draw with, or null when there is nothing to draw with.
IVideoDriver* beginDebugDraw(const vitrel::video::SColor& colour,
                             std::uint32_t materialType = DebugMaterialType)
{
    vitrel::scene::CSceneManager* manager = g_sceneManagerSource ? g_sceneManagerSource() : nullptr;
    IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    vitrel::video::CMaterialRendererManager* renderers =
        driver ? driver->getMaterialRendererManager() : nullptr;
    if (!renderers)
        return nullptr;
    // Made on the first request; later requests answer the same renderer.
    const std::uint16_t id = renderers->createMaterialRenderer(materialType);
    const boost::intrusive_ptr<vitrel::video::CMaterial> material = renderers->getMaterialInstance(id, false);
    if (!material)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "Debug drawing has no material of built-in type %u",
                                  materialType);
        return nullptr;
    }
    const std::uint16_t diffuse =
        material->getMaterialRenderer()->getParameterID(vitrel::video::ESPT_DIFFUSE_COLOR);
    // 0xFFFF means the material has no diffuse colour parameter; the draw then goes ahead without
    // applying `colour`.
    if (diffuse != 0xFFFF)
        material->setParameterCvt(diffuse, 0u, colour);
    // With an identity world transform the caller's points are taken as world coordinates,
    // whatever object was drawn before.
    driver->setTransform(vitrel::video::ETS_WORLD, vitrel::core::CMatrix4<float>());
    driver->setMaterial(material, material->getTechnique(), nullptr);
    return driver;
}

} // namespace

void SetDebugRenderSceneManagerSource(DebugRenderSceneManagerSource source)
{
    g_sceneManagerSource = source;
}

DebugRenderSceneManagerSource GetDebugRenderSceneManagerSource()
{
    return g_sceneManagerSource;
}

void DebugRenderLine(const vitrel::core::line3d<float>& line, const vitrel::video::SColor& colour,
                     bool depthTest)
{
    IVideoDriver* driver = beginDebugDraw(colour);
    if (!driver)
        return;
    // Read after beginDebugDraw, so it is the state in force once the material is set.
    const bool previous = driver->getDepthTestEnable();
    // A true `depthTest` does not switch the test on; it only leaves the current state alone.
    if (!depthTest)
        driver->setDepthTestEnable(false);
    driver->draw3DLine(line.start, line.end, White);
    driver->setDepthTestEnable(previous);
}

void DebugRenderTriangle(const vitrel::core::triangle3d<float>& triangle, const vitrel::video::SColor& colour)
{
    IVideoDriver* driver = beginDebugDraw(colour);
    if (!driver)
        return;
    const bool previous = driver->getDepthTestEnable();
    driver->setDepthTestEnable(false);
    driver->draw3DLine(triangle.pointA, triangle.pointB, White);
    driver->draw3DLine(triangle.pointB, triangle.pointC, White);
    driver->draw3DLine(triangle.pointC, triangle.pointA, White);
    driver->setDepthTestEnable(previous);
}

void DebugRenderTriangle2(const vitrel::core::triangle3d<float>& triangle,
                          const vitrel::video::SColor& colour)
{
    DebugRenderTriangles(&triangle, 1, colour, DebugMaterialType);
}

void DebugRenderTriangles(const vitrel::core::triangle3d<float>* triangles, std::size_t count,
                          const vitrel::video::SColor& colour, std::uint32_t materialType)
{
    // Leaves before the driver's material and transform are changed, and `triangles` is not read,
    // so it may be null when `count` is 0.
    if (count == 0)
        return;
    IVideoDriver* driver = beginDebugDraw(colour, materialType);
    if (!driver)
        return;
    const bool previous = driver->getDepthTestEnable();
    // One setup serves the whole batch, so all its triangles share one colour and material;
    // drawing them one at a time would repeat the setup for each.
    for (std::size_t i = 0; i < count; ++i)
        driver->draw3DTriangle(triangles[i], White);
    driver->setDepthTestEnable(previous);
}
