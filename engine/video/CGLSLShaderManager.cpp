/*
 * Builds GLSL programs from files: reads a source, puts a preamble before it, compiles it, then
 * links a vertex and a fragment code into a registered program. Both createShader overloads look
 * the name up first and end in createShaderInternal, which does the linking and registering. Codes
 * are looked up by a name built from path and text before a file is opened. A step that fails
 * returns null, and the steps after it do not run.
 */
#include "engine/video/CGLSLShaderManager.h"

#include "engine/core/IDevice.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/core/SScopedProcessArray.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>

namespace vitrel
{
namespace video
{
namespace
{
const char* const VersionDirective = "#version";
} // namespace

boost::intrusive_ptr<IShader> CGLSLShaderManager::createEmptyShader(const char*)
{
    return boost::intrusive_ptr<IShader>(new CGLSLShader(Driver));
}

boost::intrusive_ptr<CGLSLShaderCode> CGLSLShaderManager::createShaderCode(const char* path,
                                                                           E_SHADER_TYPE type,
                                                                           const char* text,
                                                                           io::IReadFile* file)
{
    if (!path)
        return nullptr;
    // -1 marks the extra configuration as not loaded yet; it must be there before the preamble is
    // put together below.
    if (AdditionalConfigLength == -1)
        initAdditionalConfig("glsl.config");

    core::SScopedEnableProcessBufferHeapExcess excess;
    core::SScopedProcessArray<char> codeName(makeShaderCodeName(path, nullptr, text, nullptr));
    if (!codeName)
        return nullptr;
    // A registered code is returned without touching the file. The cast gives null when the
    // registered object is of another class.
    if (boost::intrusive_ptr<IShaderCode> registered = getShaderCode(codeName.get()))
        return boost::intrusive_ptr<CGLSLShaderCode>(dynamic_cast<CGLSLShaderCode*>(registered.get()));

    boost::intrusive_ptr<io::IReadFile> opened;
    if (!file)
    {
        IDevice* device = Driver ? Driver->getDevice() : nullptr;
        io::IFileSystem* fileSystem = device ? device->getFileSystem().get() : nullptr;
        // `false` takes over the reference that came with the new file instead of adding one, so
        // releasing `opened` drops it.
        if (io::IReadFile* created = fileSystem ? fileSystem->createAndOpenFile(path) : nullptr)
            opened = boost::intrusive_ptr<io::IReadFile>(created, false);
        file = opened.get();
    }
    if (!file)
        return nullptr;

    const long size = file->getSize();
    // The upper limit keeps size + 1, the buffer length with its terminator, within an int.
    if (size < 0 || size >= 0x7FFFFFFF)
    {
        os::Printer::logf(ELL_ERROR, "error reading %s", path);
        return nullptr;
    }
    core::SScopedProcessArray<char> contents(core::allocProcessBuffer(static_cast<int>(size + 1)));
    if (!contents)
        return nullptr;
    const int read = size > 0 ? file->read(contents.get(), static_cast<unsigned int>(size)) : 0;
    // Releases only a file opened here; a caller's file was never put in `opened`. `file` may
    // dangle from now on and must not be used again.
    opened.reset();
    if (read < size)
    {
        os::Printer::logf(ELL_ERROR, "error reading %s", path);
        return nullptr;
    }
    contents[static_cast<std::size_t>(size)] = '\0';

    // The caller's text goes into the source only up to its first "&"; the name kept all of it.
    core::SScopedProcessArray<char> cutText;
    if (text)
    {
        // For "AB&C" the length is 2, so 3 bytes are allocated and the source receives "AB".
        const char* ampersand = std::strchr(text, '&');
        const std::size_t length = ampersand ? static_cast<std::size_t>(ampersand - text) : std::strlen(text);
        cutText.reset(core::allocProcessBuffer(static_cast<int>(length + 1)));
        if (!cutText)
            return nullptr;
        std::memcpy(cutText.get(), text, length);
        cutText[length] = '\0';
    }

    // A "#version" line must stay the first line of the source, so it goes before the preamble.
    core::SScopedProcessArray<char> versionLine;
    const char* body = contents.get();
    if (std::strncmp(body, VersionDirective, std::strlen(VersionDirective)) == 0)
    {
        const char* lineEnd = std::strchr(body, '\n');
        // For "#version 100" and a newline, length is 12: 14 bytes hold the line, its newline and
        // the terminator, and body moves on by 13. Without a newline it moves by 12 and stops at
        // the terminator, leaving an empty body.
        const std::size_t length = lineEnd ? static_cast<std::size_t>(lineEnd - body) : std::strlen(body);
        versionLine.reset(core::allocProcessBuffer(static_cast<int>(length + 2)));
        if (!versionLine)
            return nullptr;
        std::memcpy(versionLine.get(), body, length);
        versionLine[length] = '\n';
        versionLine[length + 1] = '\0';
        body += lineEnd ? length + 1 : length;
    }

    const std::uint32_t options = Driver ? Driver->getOptions() : 0;
    // Room for nine strings, the version line included, and the closing null. Another preamble
    // entry needs a larger array.
    const char* sources[10];
    int count = 0;
    if (versionLine)
        sources[count++] = versionLine.get();
    sources[count++] = (options & EVDO_SHADER_USE_HIGHP) ? "#define VITREL_USE_HIGHP\n" : "";
    sources[count++] = (options & EVDO_SHADER_USE_BIAS) ? "#define VITREL_USE_BIAS\n" : "";
    sources[count++] = (options & EVDO_SHADER_FORCE_USE_BIAS) ? "#define VITREL_FORCE_USE_BIAS\n" : "";
    sources[count++] = "#define VITREL_OPENGLES_2\n";
    sources[count++] = AdditionalConfig ? AdditionalConfig : "";
    sources[count++] = cutText ? cutText.get() : "";
    // Ends the caller's text, which may lack a newline; otherwise the body's first line would be
    // joined to it.
    sources[count++] = "\n";
    sources[count++] = body;
    sources[count] = nullptr;

    boost::intrusive_ptr<CGLSLShaderCode> code(
        new CGLSLShaderCode(codeName.get(), sources, type, Driver, true));
    if (!code->isCompiled())
        return nullptr;
    // Records the whole text, including what follows the "&", rather than the shortened copy that
    // was compiled.
    code->setOrigin(path, text);
    return code;
}

boost::intrusive_ptr<IShader>
CGLSLShaderManager::createShader(const char* name, const char* vertexPath, const char* vertexText,
                                 const char* fragmentPath, const char* fragmentText,
                                 io::IReadFile* vertexFile, io::IReadFile* fragmentFile)
{
    if (!name)
        return nullptr;
    // The name alone decides: a registered shader is returned even when the paths or texts passed
    // now differ from those it was made from.
    if (const boost::intrusive_ptr<IShader>& registered = get(getId(name)))
        return registered;
    boost::intrusive_ptr<CGLSLShaderCode> vertex =
        createShaderCode(vertexPath, EST_VERTEX, vertexText, vertexFile);
    if (!vertex)
        return nullptr;
    boost::intrusive_ptr<CGLSLShaderCode> fragment =
        createShaderCode(fragmentPath, EST_FRAGMENT, fragmentText, fragmentFile);
    if (!fragment)
        return nullptr;
    return createShaderInternal(name, vertex, fragment);
}

boost::intrusive_ptr<IShader>
CGLSLShaderManager::createShader(const char* name, boost::intrusive_ptr<CGLSLShaderCode> vertexCode,
                                 boost::intrusive_ptr<CGLSLShaderCode> fragmentCode)
{
    if (!name)
        return nullptr;
    if (const boost::intrusive_ptr<IShader>& registered = get(getId(name)))
        return registered;
    if (!vertexCode || !fragmentCode)
        return nullptr;
    return createShaderInternal(name, vertexCode, fragmentCode);
}

boost::intrusive_ptr<IShader>
CGLSLShaderManager::createShaderInternal(const char* name, boost::intrusive_ptr<CGLSLShaderCode> vertexCode,
                                         boost::intrusive_ptr<CGLSLShaderCode> fragmentCode)
{
    if (!name || !vertexCode || !fragmentCode)
        return nullptr;
    boost::intrusive_ptr<IShader> shader(
        new CGLSLShader(getNextId(), name, vertexCode, fragmentCode, Driver, true));
    // addShader comes last in the condition, so a program without an id or one that is not valid
    // never enters the registry.
    if (shader->getID() == InvalidId || !shader->isValid() || !addShader(shader))
        return nullptr;
    return shader;
}

} // namespace video
} // namespace vitrel
