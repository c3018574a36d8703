// The start-up step that creates the effects library, and the device queries the post effects
// read.
#include "app/AppPlatform.h"
#include "app/Application.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/video/CNullDriver.h"
#include "game/fx/CEffectsManager.h"
#include "game/fx/PostEffects.h"
#include "game/objects/CGameObject.h"
#include "tests/engine/io/DiskFixture.h"

#include <gtest/gtest.h>

namespace
{

class ApplicationEffectsTest : public DiskFixture
{
protected:
    void TearDown() override
    {
        Application::SelfDestroy();
        CGameObject::SetSceneConstructor(nullptr);
        if (m_device)
            m_device->drop();
        vitrel::getDeviceHooks() = m_savedHooks;
        DiskFixture::TearDown();
    }

    vitrel::SDeviceHooks m_savedHooks = vitrel::getDeviceHooks();
    vitrel::IDevice* m_device = nullptr;
};

TEST_F(ApplicationEffectsTest, InitCreatesTheEffectsLibraryThatLoadsThroughTheDevicesFiles)
{
    vitrel::video::installDeviceHooks();
    m_device = vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
    ASSERT_NE(m_device, nullptr);
    Application::GetInstance()->Init(m_device);
    CEffectsManager* library = CEffectsManager::Singleton;
    ASSERT_NE(library, nullptr);
    // Version 6, one effect "muzzle" at offset 0 of a 12-byte blob holding its name and no
    // systems.
    const std::string bytes = std::string("\x06\0\0\0\x01\0\0\0\x06\0\0\0muzzle\0\0\0\0\x0c\0\0\0", 26) +
                              std::string("\0\x06muzzle\0\0\0\0", 12);
    WriteFile("effects.bin", bytes);
    EXPECT_EQ(library->Deserialize((m_root + "/effects.bin").c_str()), 0);
    EXPECT_NE(library->GetEffectStream("muzzle"), nullptr);
    // A second start-up keeps the one library.
    Application::GetInstance()->Init(m_device);
    EXPECT_EQ(CEffectsManager::Singleton, library);

    // The post effects ask the platform about the device.
    ASSERT_NE(PostEffects::s_isLowMemoryDevice, nullptr);
    ASSERT_NE(PostEffects::s_isHighGraphicsDevice, nullptr);
    ASSERT_NE(PostEffects::s_isMultiplayerGame, nullptr);
    EXPECT_EQ(PostEffects::s_isLowMemoryDevice(), IsLowMemoryDevice());
    EXPECT_EQ(PostEffects::s_isHighGraphicsDevice(), IsHighGraphicsDevice());
    EXPECT_FALSE(PostEffects::s_isMultiplayerGame());
}

TEST_F(ApplicationEffectsTest, TheLibraryLetsGoOfTheDevicesFilesWhenTheApplicationGoes)
{
    vitrel::video::installDeviceHooks();
    m_device = vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
    ASSERT_NE(m_device, nullptr);
    ASSERT_EQ(CEffectsManager::Singleton, nullptr);
    vitrel::io::IFileSystem* files = m_device->getFileSystem().get();
    const std::int32_t references = files->getReferenceCount();
    Application::GetInstance()->Init(m_device);
    ASSERT_NE(CEffectsManager::Singleton, nullptr);
    // The device's files (and the archives mounted in them) must not outlive the device.
    Application::SelfDestroy();
    EXPECT_EQ(files->getReferenceCount(), references);
    EXPECT_EQ(CEffectsManager::Singleton, nullptr);

    // The next application reads through its own device's files.
    vitrel::IDevice* second =
        vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
    ASSERT_NE(second, nullptr);
    WriteFile("effects.bin", std::string("\x06\0\0\0\0\0\0\0\0\0\0\0", 12));
    Application::GetInstance()->Init(second);
    ASSERT_NE(CEffectsManager::Singleton, nullptr);
    EXPECT_EQ(CEffectsManager::Singleton->Deserialize((m_root + "/effects.bin").c_str()), 0);
    Application::SelfDestroy();
    second->drop();
}

} // namespace
