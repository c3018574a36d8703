/*
 * Carries the shared life of a device: it starts and stops the engine, releases the parts a
 * derived device stored in the protected pointers, and moves events from the queue to the
 * receivers. Scene and driver parts are reached through the hook record or the factory, and a hook
 * that is not installed means its step is skipped.
 */
#include "engine/core/IDevice.h"

#include "engine/core/CDudFactory.h"
#include "engine/core/ICursorControl.h"
#include "engine/core/IEventReceiver.h"
#include "engine/core/InitializationSteps.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/CLogger.h"
#include "engine/os/IOSOperator.h"
#include "engine/os/ITimer.h"
#include "engine/os/Timer.h"
#include "engine/os/Printer.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace vitrel
{

IDevice::IDevice(const SCreationParameters& parameters)
    : IReferenceCounted(1), UserReceiver(parameters.EventReceiver), CreationParams(parameters)
{
    // Started here, so that every device's destructor stops exactly what it started.
    vitrel::init();
}

IDevice::~IDevice()
{
    // Each part is tested first, because creation may have left any of them null, and cleared
    // afterwards so that its getter no longer returns a released object.
    SDeviceHooks& hooks = getDeviceHooks();
    if (SceneManager && hooks.dropSceneManager)
        hooks.dropSceneManager(SceneManager);
    SceneManager = nullptr;
    if (ResFileManager && hooks.dropResFileManager)
        hooks.dropResFileManager(ResFileManager);
    ResFileManager = nullptr;
    if (AnimationStreamingManager && hooks.deleteAnimationStreamingManager)
        hooks.deleteAnimationStreamingManager(AnimationStreamingManager);
    AnimationStreamingManager = nullptr;
    GUIEnvironment = nullptr;
    if (Driver2D && hooks.drop2DDriver)
        hooks.drop2DDriver(Driver2D);
    Driver2D = nullptr;
    if (VideoDriver && hooks.dropVideoDriver)
        hooks.dropVideoDriver(VideoDriver);
    VideoDriver = nullptr;
    if (CursorControl)
        CursorControl->drop();
    CursorControl = nullptr;
    if (Operator)
        Operator->drop();
    Operator = nullptr;
    if (Timer)
        Timer->drop();
    Timer = nullptr;

    // Runs while the logger is still held, since shutdown steps may print: the process buffer heap
    // lists its blocks still in use.
    vitrel::exit();

    if (Logger)
    {
        ILogger* logger = Logger;
        Logger = nullptr;
        // The printer's pointer is cleared only if this drop deleted the logger; with another
        // holder left, printing goes on through it.
        if (logger->drop() && os::Printer::Logger == logger)
            os::Printer::Logger = nullptr;
    }
    Events = decltype(Events)();
    FileSystem.reset();
}

void IDevice::sleep(std::uint32_t milliseconds, bool pauseTimer)
{
    // A timer the caller had already stopped stays stopped after the sleep.
    const bool pause = pauseTimer && Timer && !Timer->isStopped();
    if (pause)
        Timer->stop();
    os::Timer::sleep(milliseconds);
    if (pause)
        Timer->start();
}

bool IDevice::run()
{
    // An event queued during delivery still goes out in this call: with A and B waiting and A's
    // handler queuing C, the order is A, B, C, then runImpl.
    while (!Events.empty())
    {
        // Delivery may queue further events; each is taken off before it is delivered.
        const SEvent event = Events.front();
        Events.pop();
        postEventFromUser(event, false);
    }
    return runImpl();
}

void IDevice::postEventFromUser(const SEvent& event, bool queued)
{
    if (queued)
    {
        Events.push(event);
        return;
    }
    bool absorbed = false;
    if (UserReceiver)
        absorbed = UserReceiver->onEvent(event);
    // No GUI environment exists on this platform.
    if (!absorbed && SceneManager && getDeviceHooks().postEventToSceneManager)
        getDeviceHooks().postEventToSceneManager(SceneManager, event);
}

void IDevice::setEventReceiver(IEventReceiver* receiver)
{
    UserReceiver = receiver;
    // The cast gives null for a missing logger or one of another class, which then simply gets no
    // receiver.
    if (CLogger* logger = dynamic_cast<CLogger*>(Logger))
        logger->setReceiver(receiver);
}

bool IDevice::checkVersion(const char* version)
{
    // The whole string must match; null counts as a mismatch and is printed as empty text.
    if (version && std::strcmp(version, VITREL_SDK_VERSION) == 0)
        return true;
    const std::string message = std::string("Warning: The library version of the Vitrel Engine (") +
                                VITREL_SDK_VERSION +
                                ") does not match the version the application was compiled with (" +
                                (version ? version : "") + "). This may cause problems.";
    os::Printer::log(message.c_str(), ELL_WARNING);
    return false;
}

void IDevice::createGUIAndScene()
{
    SDeviceHooks& hooks = getDeviceHooks();
    if (VideoDriver && hooks.create2DDriver)
        Driver2D = hooks.create2DDriver(VideoDriver);
    SceneManager = CDudFactory::getInstance()->createSceneManager(VideoDriver, FileSystem, CursorControl,
                                                                  GUIEnvironment);
    // The constructor stored the receiver before any logger existed, so it is passed on here.
    setEventReceiver(UserReceiver);
}

} // namespace vitrel
