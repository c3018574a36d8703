#include "extern/qoro/src/QoroEngine.h"
#include "game/objects/ISoundServices.h"
#include "game/sound/QoroSoundManager.h"

#include <gtest/gtest.h>

namespace
{

TEST(SoundManagerTest, TheListenerIsPlacedThroughTheServicesOnTheEngine)
{
    ISoundServices* services = ISoundServices::Get();
    ASSERT_NE(services, nullptr);
    {
        QoroSoundManager manager;
        EXPECT_EQ(QoroSoundManager::Singleton, &manager);
        ASSERT_NE(manager.GetEngine(), nullptr);
        services->SetListenerPos(vitrel::core::vector3d<float>(1, 2, 3),
                                 vitrel::core::vector3d<float>(0, 1, 0),
                                 vitrel::core::vector3d<float>(0, 0, 1));
        float x = 0, y = 0, z = 0;
        manager.GetEngine()->Get3DListenerPosition(x, y, z);
        EXPECT_EQ(x, 1.0f);
        EXPECT_EQ(y, 2.0f);
        EXPECT_EQ(z, 3.0f);
        float at[3], up[3];
        manager.GetEngine()->Get3DListenerOrientation(at[0], at[1], at[2], up[0], up[1], up[2]);
        EXPECT_EQ(at[1], 1.0f);
        EXPECT_EQ(up[2], 1.0f);
    }
    EXPECT_EQ(QoroSoundManager::Singleton, nullptr);
    // Without a manager the listener calls do nothing.
    services->SetListenerPos(vitrel::core::vector3d<float>(), vitrel::core::vector3d<float>(),
                             vitrel::core::vector3d<float>());
    qoro::QoroEngine::DestroyQoroEngine();
}

TEST(SoundManagerTest, TheLevelsCinematicsReachTheManagerThroughTheServices)
{
    ISoundServices* services = ISoundServices::Get();
    ASSERT_NE(services, nullptr);
    {
        QoroSoundManager manager;
        EXPECT_FALSE(manager.IsInCinematic());
        services->OnStartCinematic();
        EXPECT_TRUE(manager.IsInCinematic());
        services->OnSkipCinematic();
        EXPECT_FALSE(manager.IsInCinematic()) << "sounds after a skip are not the cinematic's";
        services->OnStartCinematic();
        services->OnStopCinematic();
        EXPECT_FALSE(manager.IsInCinematic());
    }
    // Without a manager the calls do nothing.
    services->OnStartCinematic();
    services->OnStopCinematic();
    qoro::QoroEngine::DestroyQoroEngine();
}

} // namespace
