#pragma once

#include "engine/video/CGLSLShaderCode.h"
#include "engine/video/ICodeShaderManager.h"

namespace vitrel
{
namespace io
{
class IReadFile;
}
namespace video
{

/// The OpenGL ES 2 driver's shader manager: compiles GLSL codes from source files or memory files
/// behind a fixed preamble of definitions and links pairs of codes into registered programs.
class CGLSLShaderManager : public ICodeShaderManager
{
public:
    /// A new program with no codes, no program object, id 0 and an empty name; `name` is not used.
    boost::intrusive_ptr<IShader> createEmptyShader(const char* name) override;

    /// A compiled code of `type` from the file at `path` (or `file`, which stays the caller's),
    /// with `text` (up to its first "&") put before the file's contents; the registered code of the
    /// same name when there is one; null on failure.
    boost::intrusive_ptr<CGLSLShaderCode> createShaderCode(const char* path, E_SHADER_TYPE type,
                                                           const char* text, io::IReadFile* file);
    /// The shader registered under `name`, else a new linked and registered program, else null.
    boost::intrusive_ptr<IShader> createShader(const char* name, const char* vertexPath,
                                               const char* vertexText, const char* fragmentPath,
                                               const char* fragmentText, io::IReadFile* vertexFile = nullptr,
                                               io::IReadFile* fragmentFile = nullptr);
    /// The shader registered under `name`; else, with both codes, a new program from them; else null.
    boost::intrusive_ptr<IShader> createShader(const char* name,
                                               boost::intrusive_ptr<CGLSLShaderCode> vertexCode,
                                               boost::intrusive_ptr<CGLSLShaderCode> fragmentCode);
    /// Links a program from both codes and registers it; null (unregistered) when it is not valid
    /// or the registry is full.
    boost::intrusive_ptr<IShader> createShaderInternal(const char* name,
                                                       boost::intrusive_ptr<CGLSLShaderCode> vertexCode,
                                                       boost::intrusive_ptr<CGLSLShaderCode> fragmentCode);
};

} // namespace video
} // namespace vitrel
