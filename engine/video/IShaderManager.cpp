/*
 * Keeps the driver's shaders registered under unique names and ids, and moves them between the
 * registry and ".shd" XML files. loadShader finds the file along the search paths, has an empty
 * shader read its attributes, and registers it through addShader once its name proves free.
 * serializeShader goes the other way but writes to the shader directory, which is separate from
 * the search paths. File access depends on init having stored a driver that leads to a file
 * system.
 */
#include "engine/video/IShaderManager.h"

#include "engine/core/IDevice.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/core/SScopedProcessArray.h"
#include "engine/io/CXMLAttributesReader.h"
#include "engine/io/CXMLAttributesWriter.h"
#include "engine/io/IAttributes.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/io/IXMLWriter.h"
#include "engine/os/Printer.h"
#include "engine/video/CGenericBaker.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vitrel
{

// The map holds plain pointers, so erasing an entry does not by itself release the baker.
std::map<std::uint32_t, video::IBatchBaker*> BakerMap;

namespace video
{
namespace
{

/// Paths of ".shd" files are joined in a buffer of this size.
constexpr int ShaderPathBufferSize = 250;

// Null when the driver, its device or the file system is missing; callers check for this before
// they touch files.
io::IFileSystem* getFileSystem(IVideoDriver* driver)
{
    IDevice* device = driver ? driver->getDevice() : nullptr;
    return device ? device->getFileSystem().get() : nullptr;
}

bool endsWithShd(const char* name)
{
    const std::size_t length = std::strlen(name);
    // The length test keeps the pointer from moving before the start of a short name. The match is
    // case-sensitive, so "a.SHD" fails.
    return length >= 4 && std::strcmp(name + length - 4, ".shd") == 0;
}

/// Joins `format`'s parts into `buffer`; false (and a log line) when the result does not fit.
bool joinPath(char* buffer, const char* format, const char* directory, const char* name)
{
    const int length = std::snprintf(buffer, ShaderPathBufferSize, format, directory, name);
    // snprintf returns the length the whole text needs, not what it stored: 249 characters and the
    // terminator fit, while a result of 250 means the text was cut.
    if (length < 0 || length >= ShaderPathBufferSize)
    {
        os::Printer::log("Shader file path is longer than 249 characters", name, ELL_ERROR);
        return false;
    }
    return true;
}

} // namespace

IShaderManager::IShaderManager() : ShaderDirectory(".") {}

IShaderManager::~IShaderManager() = default;

void IShaderManager::init(IVideoDriver* driver, bool addWorkingDirectory)
{
    Driver = driver;
    io::IFileSystem* fileSystem = getFileSystem(driver);
    // Without a file system the driver is still kept, and the shader directory stays ".".
    if (!fileSystem)
        return;
    const char* workingDirectory = fileSystem->getWorkingDirectory();
    ShaderDirectory = workingDirectory ? workingDirectory : "";
    if (addWorkingDirectory)
        addShaderSearchPath(ShaderDirectory.c_str(), false);
}

std::uint16_t IShaderManager::removeUnusedShaders()
{
    return removeAll(false);
}

void IShaderManager::clearDriverSpecificResources()
{
    for (const_iterator it = idBegin(); it != idEnd(); ++it)
        if (const boost::intrusive_ptr<IShader>& shader = get(it->second.ID))
            shader->releaseDriverSpecificResources();
}

boost::intrusive_ptr<IBatchBaker> IShaderManager::createBatchBaker(const IShader* shader) const
{
    // Every call makes a new baker; keeping one per registered shader is the work of
    // IShader::getBatchBaker.
    return boost::intrusive_ptr<IBatchBaker>(new CGenericBaker(shader));
}

void IShaderManager::addShaderSearchPath(const char* path, bool first)
{
    if (!path)
        return;
    // Paths are compared as text, so "shaders" and "shaders/" count as two different entries.
    if (std::find(SearchPaths.begin(), SearchPaths.end(), path) != SearchPaths.end())
        return;
    // Position decides precedence in loadShader, where the last path holding the file wins: a path
    // put at the front is overridden by any later one that has the same file.
    if (first)
        SearchPaths.insert(SearchPaths.begin(), core::stringc(path));
    else
        SearchPaths.push_back(core::stringc(path));
}

bool IShaderManager::addShader(const boost::intrusive_ptr<IShader>& shader)
{
    if (!shader)
        return false;
    // The key is the shader's own text, not a copy, so the shader must keep its name unchanged
    // while it is registered this way.
    const std::uint16_t id = insert(shader->getName().c_str(), shader, false);
    if (id == InvalidId)
        return false;
    // The id must match the registry slot, or getBatchBaker would not recognise the shader as
    // registered.
    shader->setID(id);
    return true;
}

bool IShaderManager::addShader(const char* name, const boost::intrusive_ptr<IShader>& shader)
{
    if (!shader || !name)
        return false;
    const std::size_t length = std::strlen(name);
    // The registry takes over this copy, so the caller's text may disappear after the call, and
    // the key may differ from the shader's own name.
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    const std::uint16_t id = insert(copy, shader, true);
    if (id == InvalidId)
        return false;
    shader->setID(id);
    return true;
}

bool IShaderManager::loadShader(const char* fileName)
{
    io::IFileSystem* fileSystem = getFileSystem(Driver);
    if (!fileName || !fileSystem || SearchPaths.empty() || !endsWithShd(fileName))
        return false;

    core::SScopedEnableProcessBufferHeapExcess excess;
    core::SScopedProcessArray<char> path(core::allocProcessBuffer(ShaderPathBufferSize));
    if (!path)
        return false;
    // Every search path is tried: the file under the last path that holds it is the one read.
    boost::intrusive_ptr<io::IReadFile> file;
    for (const core::stringc& searchPath : SearchPaths)
    {
        if (!joinPath(path.get(), "%s/%s", searchPath.c_str(), fileName))
            continue;
        if (!fileSystem->existFile(path.get()))
            continue;
        // `false` adopts the reference that the open call returned instead of adding one. A hit
        // under a later path replaces the pointer and releases the earlier file.
        if (io::IReadFile* opened = fileSystem->createAndOpenFile(path.get()))
            file = boost::intrusive_ptr<io::IReadFile>(opened, false);
    }
    if (!file)
        return false;

    boost::intrusive_ptr<IShader> shader = createEmptyShader(fileName);
    if (!shader || getNextId() == InvalidId)
        return false;
    // The shader reads its attributes knowing the id it will be registered under, so that whatever
    // it derives from the id (and its batch baker) is its own.
    shader->setID(getNextId());

    io::IXMLReader* xmlReader = fileSystem->createXMLReader(file.get());
    if (!xmlReader)
        return false;
    boost::intrusive_ptr<io::IXMLReader> reader(xmlReader, false);
    io::IAttributes* created = fileSystem->createEmptyAttributes(Driver);
    if (!created)
        return false;
    boost::intrusive_ptr<io::IAttributes> attributes(created, false);
    {
        io::CXMLAttributesReader attributesReader(reader.get(), false, nullptr);
        attributesReader.read(attributes.get());
    }
    shader->deserializeAttributes(attributes.get());

    // This check has to follow the reading, because deserializeAttributes replaces the shader's
    // name with the one stored in the file. On a clash the local pointer drops the new shader, and
    // the registry is left as it was.
    if (getId(shader->getName().c_str()) != InvalidId)
    {
        os::Printer::log("Shader name is registered already; shader file not loaded",
                         shader->getName().c_str(), ELL_ERROR);
        return false;
    }
    return addShader(shader);
}

bool IShaderManager::serializeShader(boost::intrusive_ptr<IShader> shader, const char* name)
{
    io::IFileSystem* fileSystem = getFileSystem(Driver);
    if (!shader || !name || !fileSystem)
        return false;
    core::SScopedEnableProcessBufferHeapExcess excess;
    core::SScopedProcessArray<char> path(core::allocProcessBuffer(ShaderPathBufferSize));
    // The extension is added only when absent: "water" and "water.shd" both give "water.shd".
    // loadShader finds the result only if the shader directory is also a search path, as it is
    // after init with `addWorkingDirectory`.
    if (!path ||
        !joinPath(path.get(), endsWithShd(name) ? "%s/%s" : "%s/%s.shd", ShaderDirectory.c_str(), name))
        return false;

    io::IXMLWriter* xmlWriter = fileSystem->createXMLWriter(path.get());
    if (!xmlWriter)
        return false;
    boost::intrusive_ptr<io::IXMLWriter> writer(xmlWriter, false);
    io::IAttributes* created = fileSystem->createEmptyAttributes(Driver);
    if (!created)
        return false;
    boost::intrusive_ptr<io::IAttributes> attributes(created, false);
    shader->serializeAttributes(attributes.get());
    io::CXMLAttributesWriter attributesWriter(writer.get(), true, nullptr);
    return attributesWriter.write(attributes.get());
}

} // namespace video
} // namespace vitrel
