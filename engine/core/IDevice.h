#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/SAllocator.h"
#include "engine/core/SCreationParameters.h"
#include "engine/core/SEvent.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <deque>
#include <queue>

namespace vitrel
{

class ITimer;
class ILogger;
class IOSOperator;
class IEventReceiver;

namespace io
{
class IFileSystem;
}
namespace video
{
class IVideoDriver;
class C2DDriver;
class CVideoModeList;
} // namespace video
namespace gui
{
class ICursorControl;
class IGUIEnvironment;
} // namespace gui
namespace scene
{
class CSceneManager;
}
namespace collada
{
class CResFileManager;
class CAnimationStreamingManager;
} // namespace collada

/// The engine device: the root through which the engine's services are reached. Creating one
/// initialises the engine and makes its parts; the last device's destruction shuts the engine
/// down. The count starts at 1, held by the creator. Main thread only.
class IDevice : public IReferenceCounted
{
public:
    /// Copies `parameters` and starts the engine (`vitrel::init`); every part is made by the
    /// concrete device.
    explicit IDevice(const SCreationParameters& parameters);
    /// Releases the parts in the reverse order of their dependencies (scene manager, resource
    /// files, animation streaming, 2D driver, video driver, cursor, operator, timer), then shuts
    /// the engine down once no device is left.
    ~IDevice() override;

    IDevice(const IDevice&) = delete;
    IDevice& operator=(const IDevice&) = delete;

    virtual void reinitDriver() {}
    virtual void yield() {}
    /// Sleeps the calling thread; with `pauseTimer` and a running timer the virtual time stops
    /// for the sleep.
    virtual void sleep(std::uint32_t milliseconds, bool pauseTimer = false);
    virtual video::CVideoModeList* getVideoModeList() { return nullptr; }
    virtual void setWindowCaption(const wchar_t*) {}
    virtual bool isWindowActive() const = 0;
    virtual bool isWindowFocused() const = 0;
    virtual bool isWindowMinimized() const = 0;
    virtual bool isFullscreen() const = 0;
    /// Pixel format value (`E_PIXEL_FORMAT`) of the window.
    virtual std::int32_t getColorFormat() const = 0;
    virtual void closeDevice() = 0;
    virtual void setResizeAble(bool) {}
    virtual void setScreenCapture(bool) {}
    virtual bool isExitRequested() const { return false; }
    /// The device's own per-frame work; false once the device was closed.
    virtual bool runImpl() = 0;

    /// Delivers every queued event in queue order, then runs `runImpl`.
    bool run();
    /// With `queued`, appends a copy to the queue for the next `run`; otherwise offers the event
    /// at once to the user receiver, then (unless absorbed) the GUI environment and the scene
    /// manager.
    void postEventFromUser(const SEvent& event, bool queued = false);
    /// Not owned; may be null. Also becomes the logger's receiver.
    void setEventReceiver(IEventReceiver* receiver);
    IEventReceiver* getEventReceiver() const { return UserReceiver; }
    /// True when `version` is this engine's; otherwise logs a warning and returns false.
    bool checkVersion(const char* version);

    video::IVideoDriver* getVideoDriver() const { return VideoDriver; }
    video::C2DDriver* get2DDriver() const { return Driver2D; }
    scene::CSceneManager* getSceneManager() const { return SceneManager; }
    gui::IGUIEnvironment* getGUIEnvironment() const { return GUIEnvironment; }
    ITimer* getTimer() const { return Timer; }
    gui::ICursorControl* getCursorControl() const { return CursorControl; }
    ILogger* getLogger() const { return Logger; }
    IOSOperator* getOSOperator() const { return Operator; }
    collada::CResFileManager* getResFileManager() const { return ResFileManager; }
    collada::CAnimationStreamingManager* getAnimationStreamingManager() const
    {
        return AnimationStreamingManager;
    }
    /// The file system every engine part reads and writes through; null until the device made one.
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const { return FileSystem; }
    const SCreationParameters& getCreationParameters() const { return CreationParams; }
    /// Events waiting for the next `run`.
    std::size_t getQueuedEventCount() const { return Events.size(); }

protected:
    /// Makes the 2D driver over the video driver (when there is one) and the scene manager
    /// through the factory, then hands the user receiver to the logger again.
    void createGUIAndScene();

    collada::CResFileManager* ResFileManager = nullptr;
    collada::CAnimationStreamingManager* AnimationStreamingManager = nullptr;
    video::IVideoDriver* VideoDriver = nullptr;
    video::C2DDriver* Driver2D = nullptr;
    gui::IGUIEnvironment* GUIEnvironment = nullptr;
    scene::CSceneManager* SceneManager = nullptr;
    ITimer* Timer = nullptr;
    gui::ICursorControl* CursorControl = nullptr;
    IEventReceiver* UserReceiver = nullptr;
    ILogger* Logger = nullptr;
    IOSOperator* Operator = nullptr;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    SCreationParameters CreationParams;
    std::queue<SEvent, std::deque<SEvent, core::SAllocator<SEvent, 0>>> Events;
};

/// Fills a creation record with the defaults and these arguments and creates the device; null when
/// the requested driver could not be made.
IDevice* createDevice(video::E_DRIVER_TYPE driverType, const core::dimension2d<std::int32_t>& windowSize,
                      std::uint32_t bits = 32, bool fullscreen = false, bool option1 = false,
                      bool option2 = false, IEventReceiver* receiver = nullptr);

/// Creates the device; drops it and returns null when it has no video driver and the null driver
/// was not requested. The caller holds the one reference.
IDevice* createDeviceEx(const SCreationParameters& parameters);

} // namespace vitrel
