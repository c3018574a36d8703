/*
 * Runs the application through Init, PostInit and SelfDestroy on a null-driver device and checks
 * the shared state after each step: the sprite registry, Flash's file system and the sprite clip.
 * The hooks and that file system outlive the test, so its last lines reset them.
 */
#include "app/Application.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/video/CNullDriver.h"
#include "game/ui/flash/CSprite.h"
#include "game/ui/flash/CSpriteManager.h"
#include "game/ui/flash/SwfHostServices.h"

#include <gtest/gtest.h>

namespace
{

TEST(ApplicationUiWiring, InitMakesTheSpriteRegistryAndHandsTheFileSystemToFlashPostInitResetsTheClip)
{
    // A copy, not a reference: the installs below change the shared hooks, and the last line
    // assigns this copy back.
    const vitrel::SDeviceHooks savedHooks = vitrel::getDeviceHooks();
    vitrel::video::installDeviceHooks();
    vitrel::collada::installDeviceHooks();
    vitrel::IDevice* device =
        vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
    ASSERT_NE(device, nullptr);
    Application* app = Application::GetInstance();
    app->Init(device);
    ASSERT_NE(CSpriteManager::Singleton, nullptr);
    EXPECT_EQ(CSpriteManager::Singleton->GetSprite("interface.bsprite"), nullptr);
    EXPECT_EQ(SwfGetFileSystem(), device->getFileSystem().get());

    app->PostInit();
    EXPECT_EQ(CSprite::GetClip(), vitrel::core::rect<int>());

    // The application lets go of the device's file system when it goes, before the device.
    vitrel::io::IFileSystem* fileSystem = device->getFileSystem().get();
    Application::SelfDestroy();
    EXPECT_NE(SwfGetFileSystem(), fileSystem);
    // Leaves Flash with no file system, whatever SelfDestroy set, before the device is dropped.
    SwfSetFileSystem(nullptr);
    device->drop();
    vitrel::getDeviceHooks() = savedHooks;
}

} // namespace
