/*
 * Creates a device on the null driver and checks the scene manager it comes with: one reference,
 * the device's own video driver and a mesh cache of its own. A key event posted to the device must
 * then reach an animator on the active camera. The hooks have to be installed before createDevice,
 * and the saved set is put back at the end.
 */
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/core/SEvent.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/IMeshCache.h"
#include "engine/video/CNullDriver.h"

#include "SceneTestNodes.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;

/// Takes every event it is offered.
class TakingAnimator : public scenetest::TestAnimator
{
public:
    TakingAnimator(scenetest::Log* log) : TestAnimator("taker", log) {}
    bool isEventReceiverEnabled() const override { return true; }
    bool onEvent(const SEvent&) override
    {
        note("event");
        return true;
    }
};

TEST(DeviceSceneManagerTest, DeviceMakesTheManagerAndPassesItTheUsersEvents)
{
    // A copy, not a reference: the installs below may change the shared hooks, and the last line
    // restores them from here.
    const SDeviceHooks saved = getDeviceHooks();
    video::installDeviceHooks();
    scene::installDeviceHooks();

    IDevice* device = createDevice(video::EDT_NULL, {1024, 600});
    ASSERT_NE(device, nullptr);
    scene::CSceneManager* manager = device->getSceneManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getReferenceCount(), 1);
    EXPECT_EQ(manager->getVideoDriver(), device->getVideoDriver());
    ASSERT_NE(manager->getMeshCache(), nullptr) << "a manager made without a cache owns one";
    EXPECT_EQ(manager->getMeshCache()->getReferenceCount(), 1);
    EXPECT_NE(manager->getSceneCollisionManager(), nullptr);

    auto* camera =
        new scene::CCameraSceneNode(-1, core::vector3d<float>(0, 0, 0), core::vector3d<float>(0, 0, 1));
    manager->getRootSceneNode()->addChild(camera);
    camera->drop();
    // The test sets no aspect ratio; about 1.707 comes from the 1024 by 600 window.
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 1024.0f / 600.0f);
    scenetest::Log log;
    auto* animator = new TakingAnimator(&log);
    camera->addAnimator(animator);
    animator->drop();
    manager->setActiveCamera(camera);

    SEvent event{};
    event.EventType = EET_KEY_INPUT_EVENT;
    // Drops anything logged during setup, so the comparison sees the event alone.
    log.clear();
    device->postEventFromUser(event);
    EXPECT_EQ(log, (scenetest::Log{"taker: event"}));

    device->drop();
    getDeviceHooks() = saved;
}

} // namespace
