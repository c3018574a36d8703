/*
 * Checks that creating a device with the hooks installed also creates the resource file cache and
 * the animation streaming cache, both empty, and that dropping the device clears their global
 * instance pointers.
 */
#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CResFileManager.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/video/CNullDriver.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;

TEST(DeviceManagers, DeviceMakesBothCachesEmptyAndTheyLeaveWithIt)
{
    test::LogCapture log;
    // The hooks are global to the process, so they are saved here and put back at the end for the
    // tests that follow.
    const SDeviceHooks saved = getDeviceHooks();
    video::installDeviceHooks();
    collada::installDeviceHooks();
    EXPECT_EQ(collada::CResFileManager::Inst, nullptr);

    IDevice* device = createDevice(video::EDT_NULL, {1024, 600});
    ASSERT_NE(device, nullptr);
    collada::CResFileManager* resFiles = device->getResFileManager();
    ASSERT_NE(resFiles, nullptr);
    EXPECT_EQ(collada::CResFileManager::Inst, resFiles);
    EXPECT_EQ(resFiles->getDevice(), device);
    // The single reference means that getResFileManager hands out the pointer without adding one.
    EXPECT_EQ(resFiles->getReferenceCount(), 1);
    EXPECT_EQ(resFiles->getResFileCount(), 0u);
    ASSERT_NE(device->getAnimationStreamingManager(), nullptr);
    EXPECT_EQ(collada::CAnimationStreamingManager::Instance, device->getAnimationStreamingManager());
    EXPECT_EQ(device->getAnimationStreamingManager()->getBlockCount(), 0u);

    device->drop();
    EXPECT_EQ(collada::CResFileManager::Inst, nullptr);
    EXPECT_EQ(collada::CAnimationStreamingManager::Instance, nullptr);
    getDeviceHooks() = saved;
}

} // namespace
