/*
 * Holds one GL shader object together with its own copy of the source text. The constructor copies
 * the strings, creates the object and may compile it at once; otherwise `compileShader` does so
 * later. `rmRecompileShader` uses the copy to rebuild the shader after a context loss, when the
 * caller's strings may be gone. The `Compiled` flag ties these together by stopping a second
 * compile.
 */
#include "engine/video/CGLSLShaderCode.h"

#include "engine/os/Printer.h"
#include "engine/video/CCommonGLDriverBase.h"
#include "engine/video/GLInfoLog.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace vitrel
{
namespace video
{
namespace
{
const char* kindName(GLint kind)
{
    return kind == GL_VERTEX_SHADER ? "vertex" : "fargment";
}
} // namespace

CGLSLShaderCode::CGLSLShaderCode(const char* name, const char* const* sources, E_SHADER_TYPE type,
                                 IVideoDriver* driver, bool compile)
    : IShaderCode(name), Kind(type == EST_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER), Driver(driver)
{
    // The list ends with a null pointer; a null list counts as zero strings.
    if (sources)
        while (sources[SourceCount])
            ++SourceCount;
    Sources = new char*[static_cast<std::size_t>(SourceCount) + 1];
    for (int i = 0; i < SourceCount; ++i)
    {
        const std::size_t length = std::strlen(sources[i]);
        Sources[i] = new char[length + 1];
        // The terminating zero is copied too, because `glShaderSource` gets no lengths and relies
        // on it.
        std::memcpy(Sources[i], sources[i], length + 1);
    }
    Sources[SourceCount] = nullptr;

    const detail::CProgrammableGLFunctionPointerSet& gl = detail::getGLFunctions(Driver);
    Shader = gl.glCreateShader(Kind);
    gl.glShaderSource(Shader, SourceCount, sources, nullptr);
    if (compile)
        compileShader();
}

CGLSLShaderCode::~CGLSLShaderCode()
{
    const detail::CProgrammableGLFunctionPointerSet& gl = detail::getGLFunctions(Driver);
    if (Shader)
        gl.glDeleteShader(Shader);
    for (int i = 0; i < SourceCount; ++i)
        delete[] Sources[i];
    delete[] Sources;
}

bool CGLSLShaderCode::compileShader() const
{
    const detail::CProgrammableGLFunctionPointerSet& gl = detail::getGLFunctions(Driver);
    // False here means that nothing was compiled now, so it does not by itself signal a broken
    // shader.
    if (Compiled)
        return false;
    gl.glCompileShader(Shader);
    GLint status = GL_FALSE;
    GLint logLength = 0;
    gl.glGetShaderiv(Shader, GL_COMPILE_STATUS, &status);
    gl.glGetShaderiv(Shader, GL_INFO_LOG_LENGTH, &logLength);
    GLint kind = 0;
    if (status == GL_TRUE)
    {
        core::SScopedProcessArray<char> log;
        if (logLength > 1)
            readInfoLog(log, Shader, logLength, gl.glGetShaderInfoLog);
        if (log)
        {
            gl.glGetShaderiv(Shader, GL_SHADER_TYPE, &kind);
            if (std::strstr(log.get(), "WARNING"))
                os::Printer::logf(ELL_ERROR, "GLSL %s shader program (%d) have warnings\n%s", kindName(kind),
                                  static_cast<int>(Shader), log.get());
        }
        Compiled = true;
        return true;
    }
    core::SScopedProcessArray<char> log;
    // When GL reports no log length, 2048 is used so that a log can still be fetched.
    readInfoLog(log, Shader, logLength > 0 ? logLength : 2048, gl.glGetShaderInfoLog);
    gl.glGetShaderiv(Shader, GL_SHADER_TYPE, &kind);
    os::Printer::logf(ELL_ERROR, "GLSL %s shader (%d) failed to compile\n%s", kindName(kind),
                      static_cast<int>(Shader), log ? log.get() : "");
    return false;
}

bool CGLSLShaderCode::rmRecompileShader()
{
    const detail::CProgrammableGLFunctionPointerSet& gl = detail::getGLFunctions(Driver);
    // The old name belongs to the lost context: nothing is deleted.
    Shader = gl.glCreateShader(Kind);
    gl.glShaderSource(Shader, SourceCount, Sources, nullptr);
    // Must be cleared first, or `compileShader` would return at once and leave the new object
    // uncompiled.
    Compiled = false;
    return compileShader();
}

} // namespace video
} // namespace vitrel
