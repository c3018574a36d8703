#pragma once

#include "engine/video/CProgrammableGLFunctionPointerSet.h"

#include <cstdint>

namespace vitrel
{
namespace video
{

/// What the programmable driver knows about the context's shading language: the GLSL version
/// number (major x 100 + minor, 100 for "1.00") and the number of vertex attributes.
class CGLSLShaderHandler
{
public:
    /// Checks the context's versions: fails below OpenGL 2.0 or below GLSL 1.00. On success logs the
    /// GLSL token and the binary shader formats (reading no format list when the count is 0).
    bool doVersionCheck(const detail::CProgrammableGLFunctionPointerSet& gl, std::uint32_t glVersion);
    /// Reads the vertex-attribute count of the context.
    void init(const detail::CProgrammableGLFunctionPointerSet& gl);
    /// Nothing of the handler's own is shadowed.
    void restoreShaderShadowState() {}

    std::uint32_t getGLSLVersion() const { return GLSLVersion; }
    std::int32_t getMaxVertexAttributes() const { return MaxVertexAttributes; }

private:
    std::uint32_t GLSLVersion = 0;
    std::int32_t MaxVertexAttributes = 0;
};

} // namespace video
} // namespace vitrel
