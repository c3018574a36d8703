/*
 * Checks that starting the application sets up Collada loading the way the game needs it, first
 * through the resource manager's settings and then by building a real node. The scene file is
 * written to disk by the test itself and read back through a game object's mesh record. The device
 * must exist before `Init`, and the hooks must be installed before the device is created.
 */
#include "app/Application.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/video/CNullDriver.h"
#include "game/fx/CCustomResFactory.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CGameObject.h"
#include "engine/scene/ESceneNodeTypes.h"
#include "engine/scene/ISceneNode.h"
#include "tests/engine/io/DiskFixture.h"
#include "tools/vdae/VdaeWriter.h"

#include <gtest/gtest.h>

namespace
{

class ApplicationColladaHooksTest : public DiskFixture
{
protected:
    void TearDown() override
    {
        // The application goes first, while the device it was initialised with still exists. The
        // device is null when a test stopped before creating it.
        Application::SelfDestroy();
        CGameObject::SetSceneConstructor(nullptr);
        if (m_device)
            m_device->drop();
        vitrel::getDeviceHooks() = m_savedHooks;
        DiskFixture::TearDown();
    }

    // Copied when the fixture is constructed, before a test body installs its own hooks.
    vitrel::SDeviceHooks m_savedHooks = vitrel::getDeviceHooks();
    vitrel::IDevice* m_device = nullptr;
};

TEST_F(ApplicationColladaHooksTest, InitInstallsTheGamesResourceFactoryFlagsAndSceneBuilder)
{
    vitrel::video::installDeviceHooks();
    vitrel::collada::installDeviceHooks();
    m_device = vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
    ASSERT_NE(m_device, nullptr);
    vitrel::collada::CResFileManager* resFiles = vitrel::collada::CResFileManager::Inst;
    ASSERT_NE(resFiles, nullptr);
    // Opposite to what the game wants, so that Init is seen to set them.
    resFiles->setAutoUnload(false);
    resFiles->setStopZipDetectionAfterPlainFile(true);

    Application::GetInstance()->Init(m_device);
    EXPECT_EQ(resFiles->getFactory(), &g_customResFactory);
    EXPECT_TRUE(resFiles->getAutoUnload());
    EXPECT_FALSE(resFiles->getStopZipDetectionAfterPlainFile());

    // A game object's mesh record builds its node from the file through the Collada scene.
    testsupport::VdaeWriter writer;
    testsupport::VdaeNode node;
    node.id = "crate";
    testsupport::writeScene(writer, {node});
    const std::vector<std::uint8_t> image = writer.build();
    WriteFile("crate.vdae", std::string(image.begin(), image.end()));
    CComponentMesh record;
    record.m_meshFile = (m_root + "/crate.vdae").c_str();
    // A local, so it is destroyed before TearDown destroys the application and drops the device.
    CGameObject object(1);
    object.InitComponentMesh(&record);
    ASSERT_NE(object.GetSceneNode(), nullptr);
    EXPECT_EQ(object.GetSceneNode()->getType(), vitrel::scene::makeSceneNodeTypeCode('d', 'a', 'e', 'r'));
    // The id written into the file finds a node, which shows that the file's contents were loaded
    // and not just an empty root made.
    EXPECT_NE(object.GetSceneNode()->getSceneNodeFromUID("crate"), nullptr);
}

} // namespace
