/*
 * Asks a graphics context for its shading-language version and vertex-attribute limit and keeps
 * both numbers for the getters. doVersionCheck and init each fill one of them, so a getter returns
 * 0 until its call has run.
 */
#include "engine/video/CGLSLShaderHandler.h"

#include "engine/core/vitrelString.h"
#include "engine/os/Printer.h"
#include "engine/video/GLVersionParse.h"

#include <vector>

namespace vitrel
{
namespace video
{

bool CGLSLShaderHandler::doVersionCheck(const detail::CProgrammableGLFunctionPointerSet& gl,
                                        std::uint32_t glVersion)
{
    if (glVersion < 200)
        return false;
    std::uint32_t number = 0;
    core::stringc token;
    // The parse comes first in the condition, so the number is judged only when a version was
    // really found.
    if (!detail::parseGLSLVersion(reinterpret_cast<const char*>(gl.glGetString(GL_SHADING_LANGUAGE_VERSION)),
                                  number, token) ||
        number < 100)
        return false;
    // Stored only after both checks passed; a failed check leaves the earlier value in place.
    GLSLVersion = number;
    os::Printer::log("    GLSL|ES version", token.c_str(), ELL_INFORMATION);

    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_SHADER_BINARY_FORMATS, &count);
    os::Printer::logf(ELL_INFORMATION, "    GLSL|ES number of binary shader format supported %d", count);
    // The format list is read only when there is one: a count of 0 needs no array.
    if (count > 0)
    {
        // Sized by the count because glGetIntegerv writes that many values into the array.
        std::vector<GLint> formats(static_cast<std::size_t>(count));
        gl.glGetIntegerv(GL_SHADER_BINARY_FORMATS, formats.data());
        for (GLint format : formats)
            os::Printer::logf(ELL_INFORMATION, "     - Shader binary format %d", format);
    }
    return true;
}

void CGLSLShaderHandler::init(const detail::CProgrammableGLFunctionPointerSet& gl)
{
    GLint count = 0;
    gl.glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    MaxVertexAttributes = count;
}

} // namespace video
} // namespace vitrel
