/*
 * Gives shader tests a small engine to run in: a temporary folder, a file system pointed at it, a
 * device that carries that file system, and a driver built on the device and a shader manager. The
 * folder comes first, because the setup needs its path; the setup then creates file system, device
 * and driver in that order and lets them go in reverse. Shaders with hand-written attribute and
 * parameter tables can be made against the driver, and they report their resource releases into a
 * list the test supplies.
 */
#pragma once

#include "engine/core/IDevice.h"
#include "engine/io/CFileSystem.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullShader.h"
#include "engine/video/IShaderManager.h"
#include "engine/video/CNullDriver.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace vitrel
{
namespace test
{

/// A device whose only service is a file system.
class CTestDevice : public IDevice
{
public:
    explicit CTestDevice(io::IFileSystem* fileSystem) : IDevice(SCreationParameters())
    {
        FileSystem = fileSystem;
    }
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    bool isFullscreen() const override { return false; }
    std::int32_t getColorFormat() const override { return 5; }
    void closeDevice() override {}
    bool runImpl() override { return true; }
};

/// A driver that draws nothing, over a device and a shader manager.
class CTestDriver : public video::CNullDriver
{
public:
    CTestDriver(IDevice* device, video::IShaderManager* manager) : CNullDriver(device, manager) {}
    void setLastCommittedShader(video::IShader* shader) { LastCommittedShader = shader; }
};

/// A null shader with tables of its own: attributes and stage-0 parameters given by name, which
/// records its `releaseDriverSpecificResources` calls into `releases` (when set).
class CTableShader : public video::CNullShader
{
public:
    struct SParameter
    {
        const char* Name;
        std::uint16_t Type;
        std::uint8_t ValueType;
        std::uint8_t SubID;
        std::uint32_t ArraySize;
        std::uint32_t Offset;
    };
    struct SAttribute
    {
        const char* Name;
        std::uint16_t Attribute;
        std::uint16_t Location;
    };

    // Both vectors get their final size in the initialiser list and are not resized later, because
    // the inherited fields below keep raw pointers into them.
    CTableShader(std::uint16_t id, const char* name, video::IVideoDriver* driver,
                 const std::vector<SAttribute>& attributes = {},
                 const std::vector<SParameter>& parameters = {})
        : CNullShader(id, name, driver), m_attributes(attributes.size()), m_parameters(parameters.size())
    {
        // Starts from zero so that the mask holds just the attributes given here. Attributes 0 and
        // 18, for example, give 0x40001.
        VertexAttributeMask = 0;
        for (std::size_t i = 0; i < attributes.size(); ++i)
        {
            m_attributes[i].Name = attributes[i].Name;
            m_attributes[i].Attribute = attributes[i].Attribute;
            m_attributes[i].Location = attributes[i].Location;
            // Shifting a 32-bit value by 32 or more is undefined, so a higher attribute stays in
            // the table but gets no mask bit.
            if (attributes[i].Attribute < 32)
                VertexAttributeMask |= 1u << attributes[i].Attribute;
        }
        for (std::size_t i = 0; i < parameters.size(); ++i)
            m_parameters[i] = video::SShaderParameterDef(parameters[i].Name, parameters[i].Type,
                                                         parameters[i].ValueType, parameters[i].SubID,
                                                         parameters[i].ArraySize, parameters[i].Offset);
        VertexAttributes = m_attributes.empty() ? nullptr : m_attributes.data();
        // The count field has 8 bits, so a table may hold at most 255 attributes.
        VertexAttributeCount = static_cast<std::uint8_t>(m_attributes.size());
        Stages[video::ESS_VERTEX].Parameters = m_parameters.empty() ? nullptr : m_parameters.data();
        Stages[video::ESS_VERTEX].Count = static_cast<std::uint16_t>(m_parameters.size());
        // Has to come after the table pointer and the count are set, since it works on both.
        Stages[video::ESS_VERTEX].AutomaticCount =
            video::sortParameters(Stages[video::ESS_VERTEX].Parameters, Stages[video::ESS_VERTEX].Count);
    }

    void releaseDriverSpecificResources() override
    {
        if (releases)
            releases->push_back(Name.c_str());
    }

    // Not owned: the list must outlive the shader, or be set back to null, as a late release call
    // would still write to it.
    std::vector<std::string>* releases = nullptr;

private:
    std::vector<video::SShaderVertexAttributeDef> m_attributes;
    std::vector<video::SShaderParameterDef> m_parameters;
};

/// A fresh temporary folder that is also the process's and the file system's working directory
/// while the object lives.
class CTempWorkingFolder
{
public:
    CTempWorkingFolder()
    {
        char cwd[4096];
        // Stays empty if getcwd fails, and the destructor then skips the way back.
        if (getcwd(cwd, sizeof cwd))
            m_previous = cwd;
        // mkdtemp replaces the end of the pattern in place, so the path is taken from it after the
        // call, and stays empty on failure.
        testsupport::TempPattern pattern{"vitrel-shader-"};
        if (mkdtemp(pattern))
            m_path = pattern;
        // This setting is static and so shared by all file systems in the process; clearing it
        // here and in the destructor keeps one test's folder out of the next.
        io::CFileSystem::WorkingDirectory.clear();
    }
    ~CTempWorkingFolder()
    {
        io::CFileSystem::WorkingDirectory.clear();
        // The process leaves the folder before it is deleted.
        if (!m_previous.empty() && chdir(m_previous.c_str()) != 0)
            std::perror("chdir");
        if (!m_path.empty() && std::system(("rm -rf '" + m_path + "'").c_str()) != 0)
            std::perror("rm");
    }
    // A copy would delete the same folder a second time.
    CTempWorkingFolder(const CTempWorkingFolder&) = delete;
    CTempWorkingFolder& operator=(const CTempWorkingFolder&) = delete;

    const std::string& path() const { return m_path; }

    /// Writes `content` to `name` below the folder.
    void write(const std::string& name, const std::string& content) const
    {
        std::FILE* f = std::fopen((m_path + "/" + name).c_str(), "wb");
        // A failed assertion returns from this function, so the writes below do not see a null
        // file; the calling test itself runs on.
        ASSERT_NE(f, nullptr) << name;
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    // A missing file gives a marker text, which keeps it apart from an empty file, whose content
    // is "".
    std::string read(const std::string& name) const
    {
        std::string content;
        std::FILE* f = std::fopen((m_path + "/" + name).c_str(), "rb");
        if (!f)
            return "<missing>";
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            content.append(buffer, n);
        std::fclose(f);
        return content;
    }

private:
    std::string m_previous;
    std::string m_path;
};

/// A file system working in `folder`, a device over it and a driver with `manager`.
struct SDriverSetup
{
    SDriverSetup(const CTempWorkingFolder& folder, video::IShaderManager* manager)
        : fileSystem(io::createFileSystem())
    {
        fileSystem->changeWorkingDirectoryTo(folder.path().c_str());
        device = new CTestDevice(fileSystem.get());
        driver = new CTestDriver(device, manager);
    }
    ~SDriverSetup()
    {
        // The driver was built on the device, so it goes first. The file system, a member, is
        // released after this body has run.
        driver.reset();
        device->drop();
    }
    SDriverSetup(const SDriverSetup&) = delete;
    SDriverSetup& operator=(const SDriverSetup&) = delete;

    boost::intrusive_ptr<io::IFileSystem> fileSystem;
    CTestDevice* device;
    boost::intrusive_ptr<CTestDriver> driver;
};

} // namespace test
} // namespace vitrel
