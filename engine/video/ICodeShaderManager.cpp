/*
 * Keeps the configuration text that goes into shader sources and a registry of compiled shader
 * codes looked up by name. initAdditionalConfig reads the text once, and makeShaderCodeName then
 * appends it to three caller texts in one process buffer. A name built before the configuration
 * has been read lacks that text, so the read has to come first. Codes enter under their own names
 * and leave when nothing outside the registry holds them.
 */
#include "engine/video/ICodeShaderManager.h"

#include "engine/core/IDevice.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>

namespace vitrel
{
namespace video
{
namespace
{
// The missing-configuration warning is given once per process.
bool MissingConfigWarned = false;

std::uint32_t lengthOf(const char* text)
{
    return text ? static_cast<std::uint32_t>(std::strlen(text)) : 0;
}
} // namespace

ICodeShaderManager::ICodeShaderManager() = default;

ICodeShaderManager::~ICodeShaderManager()
{
    delete[] AdditionalConfig;
    AdditionalConfig = nullptr;
    ShaderCodes.removeAll(true);
}

void ICodeShaderManager::initAdditionalConfig(const char* fileName)
{
    // A length of -1 means not read yet. An empty file sets it to 0, which also ends further
    // attempts, while a missing file leaves -1 so that the next call tries again.
    if (AdditionalConfigLength != -1 || !fileName)
        return;
    IDevice* device = Driver ? Driver->getDevice() : nullptr;
    io::IFileSystem* fileSystem = device ? device->getFileSystem().get() : nullptr;
    io::IReadFile* file = fileSystem ? fileSystem->createAndOpenFile(fileName) : nullptr;
    if (!file)
    {
        if (!MissingConfigWarned)
        {
            MissingConfigWarned = true;
            os::Printer::logf(ELL_WARNING, "%s not found; if you do not need one, create an empty one",
                              fileName);
        }
        return;
    }
    const long size = file->getSize();
    delete[] AdditionalConfig;
    // The extra byte holds the terminator; a size of zero or less gives a one-byte empty text.
    AdditionalConfig = new char[static_cast<std::size_t>(size > 0 ? size : 0) + 1];
    const int read = size > 0 ? file->read(AdditionalConfig, static_cast<unsigned int>(size)) : 0;
    file->drop();
    // The text ends where the bytes actually read end.
    AdditionalConfigLength = read > 0 ? read : 0;
    AdditionalConfig[AdditionalConfigLength] = '\0';
    for (char* c = AdditionalConfig; *c; ++c)
        if (*c == '^')
            *c = '\n';
}

char* ICodeShaderManager::makeShaderCodeName(const char* first, std::uint32_t firstLength, const char* second,
                                             std::uint32_t secondLength, const char* third,
                                             std::uint32_t thirdLength, std::uint32_t* totalLength) const
{
    const std::uint32_t configLength = AdditionalConfig && AdditionalConfigLength > 0
                                           ? static_cast<std::uint32_t>(AdditionalConfigLength)
                                           : 0;
    // Summed in 64 bits so that large lengths cannot wrap. The limit keeps total + 1 within int:
    // the largest accepted total, 0x7FFFFFFE, asks for 0x7FFFFFFF bytes.
    const std::uint64_t total = std::uint64_t(firstLength) + secondLength + thirdLength + configLength;
    if (total >= 0x7FFFFFFF)
        return nullptr;
    core::SScopedEnableProcessBufferHeapExcess excess;
    char* name = core::allocProcessBuffer(static_cast<int>(total + 1));
    if (!name)
        return nullptr;
    char* out = name;
    const char* parts[4] = {first, second, third, AdditionalConfig};
    const std::uint32_t lengths[4] = {firstLength, secondLength, thirdLength, configLength};
    for (int i = 0; i < 4; ++i)
    {
        if (parts[i] && lengths[i])
            std::memcpy(out, parts[i], lengths[i]);
        // A null part is left out even when its length is not zero. With lengths 3, 5 and 4, a
        // null second part and no configuration, the reported length is 7, not 12.
        if (parts[i])
            out += lengths[i];
    }
    *out = '\0';
    if (totalLength)
        *totalLength = static_cast<std::uint32_t>(out - name);
    return name;
}

char* ICodeShaderManager::makeShaderCodeName(const char* first, const char* second, const char* third,
                                             std::uint32_t* totalLength) const
{
    return makeShaderCodeName(first, lengthOf(first), second, lengthOf(second), third, lengthOf(third),
                              totalLength);
}

boost::intrusive_ptr<IShaderCode> ICodeShaderManager::getShaderCode(const char* name) const
{
    return name ? ShaderCodes.get(ShaderCodes.getId(name)) : nullptr;
}

std::uint16_t ICodeShaderManager::addShaderCode(const boost::intrusive_ptr<IShaderCode>& code)
{
    if (!code)
        return CShaderCodeManager::InvalidId;
    return ShaderCodes.insert(code->getName().c_str(), code, false);
}

std::uint16_t ICodeShaderManager::removeUnusedShaders()
{
    // Shaders go first: a code last held by a removed shader is then held by the registry alone
    // and can go in the second step.
    const std::uint16_t removed = IShaderManager::removeUnusedShaders();
    removeUnusedShaderCodes();
    return removed;
}

std::uint16_t ICodeShaderManager::removeUnusedShaderCodes()
{
    return ShaderCodes.removeAll(false);
}

} // namespace video
} // namespace vitrel
