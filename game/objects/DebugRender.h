#pragma once

#include "engine/core/line3d.h"
#include "engine/core/triangle3d.h"
#include "engine/video/SColor.h"

#include <cstddef>
#include <cstdint>

namespace vitrel
{
namespace scene
{
class CSceneManager;
}
} // namespace vitrel

// Immediate debug drawing in world space through the scene manager's video driver, with the
// shared instance of the built-in material "Unlit Non Textured Blend Material Color" (type 2, or
// the type a draw names) in the given colour, the world transform set to the identity and a white vertex
// colour. Each draw leaves the depth-test state as it found it. Nothing is drawn without a scene manager or
// driver.

/// Where the debug draws find the scene manager.
using DebugRenderSceneManagerSource = vitrel::scene::CSceneManager* (*)();
/// Installs where the debug draws find the scene manager (the application's, installed at start-up).
void SetDebugRenderSceneManagerSource(DebugRenderSceneManagerSource source);
/// The source installed; null before start-up.
DebugRenderSceneManagerSource GetDebugRenderSceneManagerSource();

/// One line from the line's start to its end; the depth test is off for it when `depthTest` is false.
void DebugRenderLine(const vitrel::core::line3d<float>& line, const vitrel::video::SColor& colour,
                     bool depthTest);
/// The triangle's three edges as lines (first to second, second to third, third to first), with
/// the depth test off.
void DebugRenderTriangle(const vitrel::core::triangle3d<float>& triangle,
                         const vitrel::video::SColor& colour);
/// The triangle through the driver's triangle drawing, with the depth test as it is.
void DebugRenderTriangle2(const vitrel::core::triangle3d<float>& triangle,
                          const vitrel::video::SColor& colour);
/// `count` triangles through the driver's triangle drawing, with the depth test as it is, under the
/// shared material of built-in type `materialType` (in place of type 2) in `colour`.
void DebugRenderTriangles(const vitrel::core::triangle3d<float>* triangles, std::size_t count,
                          const vitrel::video::SColor& colour, std::uint32_t materialType);
