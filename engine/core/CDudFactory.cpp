/*
 * Forwards object creation to maker functions held in one process-wide hook record, so this code
 * names no concrete file system or scene manager. Each constructed factory puts itself in
 * s_instance, where getInstance looks before falling back on a default.
 */
#include "engine/core/CDudFactory.h"

#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"

namespace vitrel
{

CDudFactory* CDudFactory::s_instance = nullptr;

CDudFactory::CDudFactory()
{
    s_instance = this;
}

CDudFactory::~CDudFactory()
{
    // A destroyed factory must not stay reachable as the instance.
    if (s_instance == this)
        s_instance = nullptr;
}

boost::intrusive_ptr<io::IFileSystem> CDudFactory::createFileSystem()
{
    io::IFileSystem* (*make)() = getDeviceHooks().createFileSystem;
    // The maker hands over its one reference.
    return boost::intrusive_ptr<io::IFileSystem>(make ? make() : nullptr, false);
}

scene::CSceneManager* CDudFactory::createSceneManager(video::IVideoDriver* driver,
                                                      const boost::intrusive_ptr<io::IFileSystem>& fs,
                                                      gui::ICursorControl* cursor, gui::IGUIEnvironment* gui)
{
    auto make = getDeviceHooks().createSceneManager;
    return make ? make(driver, fs, cursor, gui) : nullptr;
}

gui::IGUIEnvironment* CDudFactory::createGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>&,
                                                        video::IVideoDriver*, IOSOperator*)
{
    return nullptr;
}

CDudFactory* CDudFactory::getInstance()
{
    if (s_instance)
        return s_instance;
    // Constructed on the first pass only, which also fills s_instance. If a later factory takes
    // that slot and is destroyed, this returns the same object again.
    static CDudFactory defaultFactory;
    return &defaultFactory;
}

SDeviceHooks& getDeviceHooks()
{
    // Built on first call, so even a static initialiser may install hooks.
    static SDeviceHooks hooks;
    return hooks;
}

} // namespace vitrel
