#pragma once

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{

class IOSOperator;

namespace io
{
class IFileSystem;
}
namespace video
{
class IVideoDriver;
}
namespace gui
{
class ICursorControl;
class IGUIEnvironment;
} // namespace gui
namespace scene
{
class CSceneManager;
}

/// Makes the device's file system and scene manager. A game replaces the parts it needs by
/// deriving from it: every factory becomes the process-wide instance when it is constructed.
class CDudFactory
{
public:
    CDudFactory();
    virtual ~CDudFactory();

    CDudFactory(const CDudFactory&) = delete;
    CDudFactory& operator=(const CDudFactory&) = delete;

    /// The engine's own file system (through `SDeviceHooks::createFileSystem`); null when no file
    /// library installed its maker.
    virtual boost::intrusive_ptr<io::IFileSystem> createFileSystem();
    /// The engine's scene manager (through `SDeviceHooks::createSceneManager`); null when the scene
    /// library installed no maker.
    virtual scene::CSceneManager* createSceneManager(video::IVideoDriver* driver,
                                                     const boost::intrusive_ptr<io::IFileSystem>& fs,
                                                     gui::ICursorControl* cursor, gui::IGUIEnvironment* gui);
    /// Always none.
    virtual gui::IGUIEnvironment* createGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fs,
                                                       video::IVideoDriver* driver, IOSOperator* op);

    /// The last factory constructed and still alive; when none, a default factory made once.
    static CDudFactory* getInstance();

    static CDudFactory* s_instance;
};

} // namespace vitrel
