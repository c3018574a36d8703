/*
 * Builds the engine's device on Android and serves its run loop, buffer flush and cursor. The
 * constructor sets up the services in order, with timer and logger before the code that logs, and
 * creates the video driver last but for the GUI and scene. Managers and drivers come from the
 * device hooks, so an empty hook leaves that part out. The createDevice functions wrap this and
 * turn a missing driver into a null result.
 */
#include "engine/core/CAndroidOSDevice.h"

#include "engine/core/CDudFactory.h"
#include "engine/core/InitializationSteps.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/os/CLogger.h"
#include "engine/os/COSOperator.h"
#include "engine/os/CTimer.h"
#include "engine/os/Printer.h"
#include "engine/os/Timer.h"

#include <sys/utsname.h>

#include <string>

namespace vitrel
{

CAndroidOSDevice::CAndroidOSDevice(const SCreationParameters& parameters) : IDevice(parameters)
{
    SDeviceHooks& hooks = getDeviceHooks();
    if (hooks.createResFileManager)
        ResFileManager = hooks.createResFileManager(this);
    if (hooks.createAnimationStreamingManager)
        AnimationStreamingManager = hooks.createAnimationStreamingManager();

    Timer = new CTimer();
    os::Timer::initTimer();

    // One logger for all devices: the printer's, when there is one already.
    if (os::Printer::Logger)
    {
        Logger = os::Printer::Logger;
        // The logger is shared with the printer and any earlier device, so this device takes its
        // own reference.
        Logger->grab();
        // A logger of another class keeps its receiver; a CLogger now reports to this device's
        // receiver.
        if (CLogger* logger = dynamic_cast<CLogger*>(Logger))
            logger->setReceiver(UserReceiver);
    }
    else
    {
        Logger = new CLogger(UserReceiver);
        os::Printer::Logger = Logger;
    }

    FileSystem = CDudFactory::getInstance()->createFileSystem();

    const std::string version = std::string("Vitrel Engine version ") + VITREL_SDK_VERSION;
    os::Printer::log(version.c_str(), ELL_INFORMATION);
    checkVersion(CreationParams.SDK_version_do_not_use);

    m_running = true;

    utsname info;
    // When uname fails, info is not filled in, so an empty string is used. Otherwise osVersion
    // points into the local info and is valid only within this constructor.
    const char* osVersion = uname(&info) == 0 ? info.version : "";
    Operator = new COSOperator(osVersion);
    os::Printer::log(osVersion, ELL_INFORMATION);

    CursorControl = new CCursorControl(CreationParams.WindowSize, this);

    switch (static_cast<std::int32_t>(CreationParams.DriverType))
    {
    case video::EDT_NULL:
        // An empty hook leaves VideoDriver unassigned without a log line; createDeviceEx accepts
        // that for the null driver only.
        if (hooks.createNullDriver)
            VideoDriver = hooks.createNullDriver(this);
        break;
    case video::EDT_OGLES2:
        if (hooks.createOpenGLES2Driver)
            VideoDriver = hooks.createOpenGLES2Driver(this);
        break;
    case video::EDT_REFUSED_128:
    case video::EDT_REFUSED_256:
        os::Printer::log("This driver is not available in OSX. Try OpenGL or Software renderer.", ELL_ERROR);
        break;
    default:
        os::Printer::log("Unable to create video driver of unknown type.", ELL_ERROR);
        break;
    }

    // Reached from every case above, so it also runs when no driver was created.
    createGUIAndScene();
}

// Advances the engine timer once per call, before reporting whether the device is still running.
bool CAndroidOSDevice::runImpl()
{
    os::Timer::tick();
    return m_running;
}

void CAndroidOSDevice::flush()
{
    // The platform layer swaps the buffers itself, so its swap hook has nothing to do.
    if (VideoDriver && getDeviceHooks().flushVideoDriver)
        getDeviceHooks().flushVideoDriver(VideoDriver);
}

// The inverse size is computed once for getRelativePosition. A zero side gets the inverse 0, so
// relative positions on that axis become 0 instead of dividing by zero.
CAndroidOSDevice::CCursorControl::CCursorControl(const core::dimension2d<std::int32_t>& windowSize,
                                                 CAndroidOSDevice* device)
    : m_windowSize(windowSize),
      m_invWindowSize(windowSize.Width != 0 ? 1.0f / static_cast<float>(windowSize.Width) : 0.0f,
                      windowSize.Height != 0 ? 1.0f / static_cast<float>(windowSize.Height) : 0.0f),
      m_device(device)
{
}

void CAndroidOSDevice::CCursorControl::setPosition(const core::position2d<float>& position)
{
    // Float arguments select the overload that takes fractions of the window, not pixels.
    setPosition(position.X, position.Y);
}

void CAndroidOSDevice::CCursorControl::setPosition(float x, float y)
{
    // Scales fractions to pixels and truncates toward zero: with a width of 800, 0.5 gives 400 and
    // 0.999 gives 799. Values outside 0 to 1 are not clamped.
    setPosition(static_cast<std::int32_t>(x * static_cast<float>(m_windowSize.Width)),
                static_cast<std::int32_t>(y * static_cast<float>(m_windowSize.Height)));
}

void CAndroidOSDevice::CCursorControl::setPosition(const core::position2d<std::int32_t>& position)
{
    if (position != m_cursorPos)
        setPosition(position.X, position.Y);
}

void CAndroidOSDevice::CCursorControl::setPosition(std::int32_t x, std::int32_t y)
{
    m_cursorPos = core::position2d<std::int32_t>(x, y);
}

core::position2d<float> CAndroidOSDevice::CCursorControl::getRelativePosition()
{
    // A reference rectangle replaces the window size as the divisor; otherwise pixel 400 in a
    // window 800 wide gives 0.5.
    if (m_useReferenceRect)
        return core::position2d<float>(
            static_cast<float>(m_cursorPos.X) / static_cast<float>(m_referenceRect.getWidth()),
            static_cast<float>(m_cursorPos.Y) / static_cast<float>(m_referenceRect.getHeight()));
    return core::position2d<float>(static_cast<float>(m_cursorPos.X) * m_invWindowSize.Width,
                                   static_cast<float>(m_cursorPos.Y) * m_invWindowSize.Height);
}

void CAndroidOSDevice::CCursorControl::setReferenceRect(core::rect<std::int32_t>* rect)
{
    // Null returns to window-relative positions; the old rectangle stays stored but is not read.
    if (!rect)
    {
        m_useReferenceRect = false;
        return;
    }
    // Works on a copy, so the caller's rectangle is not changed by the adjustment below.
    m_referenceRect = *rect;
    m_useReferenceRect = true;
    // Keep both sides even and not zero, so that relative positions never divide by zero.
    const std::int32_t height = m_referenceRect.getHeight();
    // Only the lower right corner moves: a height of 5 becomes 6, and 0 becomes 1.
    if (height == 0 || height % 2 != 0)
        m_referenceRect.LowerRightCorner.Y += 1;
    const std::int32_t width = m_referenceRect.getWidth();
    if (width == 0 || width % 2 != 0)
        m_referenceRect.LowerRightCorner.X += 1;
}

IDevice* createDevice(video::E_DRIVER_TYPE driverType, const core::dimension2d<std::int32_t>& windowSize,
                      std::uint32_t bits, bool fullscreen, bool option1, bool option2,
                      IEventReceiver* receiver)
{
    SCreationParameters parameters;
    parameters.DriverType = driverType;
    parameters.WindowSize = windowSize;
    // Narrowed to 8 bits: 32 is kept, while 256 would become 0.
    parameters.Bits = static_cast<std::uint8_t>(bits);
    parameters.Fullscreen = fullscreen;
    parameters.Option1 = option1;
    parameters.Option2 = option2;
    parameters.EventReceiver = receiver;
    return createDeviceEx(parameters);
}

IDevice* createDeviceEx(const SCreationParameters& parameters)
{
    CAndroidOSDevice* device = new CAndroidOSDevice(parameters);
    // A device without a driver is a failure unless the null driver was asked for. Dropping it
    // gives up the creator's reference, and the caller receives null.
    if (!device->getVideoDriver() && parameters.DriverType != video::EDT_NULL)
    {
        device->drop();
        return nullptr;
    }
    return device;
}

} // namespace vitrel
