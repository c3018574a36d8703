#include "app/Application.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/IVideoDriver.h"
#include "game/mp/CQVLive.h"
#include "game/mp/CServerConfig.h"
#include "game/mp/ZentraManager.h"

#include <gtest/gtest.h>

namespace
{

/// An application over a device with the null driver, destroyed after each test.
class ApplicationOnlineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = vitrel::getDeviceHooks();
        vitrel::video::installDeviceHooks();
        m_device =
            vitrel::createDevice(vitrel::video::EDT_NULL, vitrel::core::dimension2d<std::int32_t>(64, 64));
        ASSERT_NE(m_device, nullptr);
        m_app = Application::GetInstance();
        m_app->Init(m_device);
    }
    void TearDown() override
    {
        Application::SelfDestroy();
        if (m_device)
            m_device->drop();
        vitrel::getDeviceHooks() = m_savedHooks;
    }

    vitrel::SDeviceHooks m_savedHooks;
    vitrel::IDevice* m_device = nullptr;
    Application* m_app = nullptr;
};

TEST_F(ApplicationOnlineTest, EachFramePollsTheOnlineManagerAndChecksTheVersionUntilItSucceeds)
{
    ZentraManager* online = ZentraManager::Singleton;
    ASSERT_NE(online, nullptr);
    ASSERT_NE(online->m_serverConfig, nullptr);
    // No configuration file here: the request could not be sent, so the check goes on.
    m_app->Update();
    EXPECT_FALSE(m_app->m_versionChecked);

    // The service refused the game's version: the check has its answer.
    online->m_serverConfig->m_errorID = CServerConfig::kErrorVersionTooOld;
    m_app->Update();
    EXPECT_TRUE(m_app->m_versionChecked);

    // A configuration at hand makes the services available at the next frame's update.
    online->m_serverConfig->m_state = CServerConfig::STATE_CONFIGURED;
    m_app->Update();
    EXPECT_TRUE(online->m_available);
    EXPECT_EQ(online->m_serverConfig, nullptr);
    ASSERT_NE(online->m_live, nullptr);
    EXPECT_EQ(online->m_live->m_state, CQVLive::LIVE_LOGIN);
}

} // namespace
