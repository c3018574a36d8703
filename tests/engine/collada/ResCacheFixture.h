#pragma once

#include "engine/collada/CResFile.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "tests/engine/io/DiskFixture.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/vdae/VdaeWriter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vitrel
{
namespace test
{

/// A null-driver device standing in a fresh temporary folder (its working directory) with a
/// resource-file cache of its own, and helpers that write resource files there.
class ResCacheFixture : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        m_savedHooks = getDeviceHooks();
        video::installDeviceHooks();
        m_device = createDevice(video::EDT_NULL, {1024, 600});
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->getFileSystem()->changeWorkingDirectoryTo(m_root.c_str()));
        m_manager = new collada::CResFileManager(m_device);
    }

    void TearDown() override
    {
        if (m_manager)
            m_manager->drop();
        if (m_device)
            m_device->drop();
        getDeviceHooks() = m_savedHooks;
        DiskFixture::TearDown();
    }

    /// Writes `bytes` to `path` below the temporary root, making its folder.
    void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos)
        {
            ASSERT_EQ(std::system(("mkdir -p '" + m_root + "/" + path.substr(0, slash) + "'").c_str()), 0);
        }
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }

    /// A main file whose one visual scene holds one node named `nodeId`.
    static std::vector<std::uint8_t> sceneFile(const std::string& nodeId)
    {
        testsupport::VdaeWriter writer;
        testsupport::VdaeNode node;
        node.id = nodeId;
        testsupport::writeScene(writer, {node});
        return writer.build();
    }

    /// The id of the first node of the first visual scene of `file`.
    static std::string firstNodeId(collada::CResFile* file);

    static bool logged(const LogCapture& log, const std::string& text, ELOG_LEVEL level)
    {
        return std::any_of(log.entries.begin(), log.entries.end(),
                           [&](const LogCapture::SEntry& e) { return e.text == text && e.level == level; });
    }

    IDevice* m_device = nullptr;
    collada::CResFileManager* m_manager = nullptr;
    SDeviceHooks m_savedHooks;
};

} // namespace test
} // namespace vitrel

#include "engine/collada/SCollada.h"

inline std::string vitrel::test::ResCacheFixture::firstNodeId(collada::CResFile* file)
{
    collada::SCollada* root = file ? file->getRoot() : nullptr;
    if (!root || root->VisualScenes.empty() || root->VisualScenes[0].Nodes.empty())
        return "<none>";
    const char* id = root->VisualScenes[0].Nodes[0].Id.c_str();
    return id ? id : "<null>";
}
