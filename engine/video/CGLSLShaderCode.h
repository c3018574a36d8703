#pragma once

#include "engine/core/vitrelString.h"
#include "engine/video/IShaderCode.h"

namespace vitrel
{
namespace video
{

class IVideoDriver;

/// One GLSL shader object (vertex or fragment) made from a list of source strings, which it keeps
/// for recompiling after the graphics context was lost. Needs the context current.
class CGLSLShaderCode : public IShaderCode
{
public:
    /// `sources` is a null-ended list of zero-terminated strings. Creates a vertex shader for
    /// `EST_VERTEX` and a fragment shader for any other type, hands it the strings and, with
    /// `compile`, compiles it.
    CGLSLShaderCode(const char* name, const char* const* sources, E_SHADER_TYPE type, IVideoDriver* driver,
                    bool compile);
    /// Deletes the shader object and the source copies.
    ~CGLSLShaderCode() override;

    /// Compiles once: true only for a compile done now that succeeded. Failures and warnings are
    /// logged with the compiler's log.
    bool compileShader() const;
    /// After a context loss: makes a new shader object from the kept sources and compiles it.
    bool rmRecompileShader();

    void serializeAttributes(io::IAttributes*) const override {}
    void deserializeAttributes(io::IAttributes*) override {}

    bool isCompiled() const { return Compiled; }
    /// The graphics library's shader object; 0 while none exists.
    unsigned int getShader() const { return Shader; }
    /// GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
    unsigned int getKind() const { return Kind; }
    /// The shader file and the text put before its contents that the code was made from ("" for
    /// codes made from sources alone); kept so that a renderer can be described again.
    void setOrigin(const char* path, const char* text)
    {
        Path = path ? path : "";
        Text = text ? text : "";
    }
    const core::stringc& getPath() const { return Path; }
    const core::stringc& getText() const { return Text; }
    int getSourceCount() const { return SourceCount; }
    const char* getSource(int index) const { return Sources[index]; }

private:
    core::stringc Path;
    core::stringc Text;
    char** Sources = nullptr;
    int SourceCount = 0;
    unsigned int Kind;
    IVideoDriver* Driver;
    unsigned int Shader = 0;
    mutable bool Compiled = false;
};

} // namespace video
} // namespace vitrel
