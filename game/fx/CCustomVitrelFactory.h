#pragma once

#include "engine/core/CDudFactory.h"

/// The game's engine factory: the device it creates gets the game's file system, which reads the
/// game's own archives first, and the game's scene manager. Its one instance,
/// `g_CustomVitrelFactory`, is built during static initialisation, so it is the engine's factory
/// before any device exists.
class CCustomVitrelFactory : public vitrel::CDudFactory
{
public:
    CCustomVitrelFactory();
    ~CCustomVitrelFactory() override;

    /// A new `CCustomFileSystem`.
    boost::intrusive_ptr<vitrel::io::IFileSystem> createFileSystem() override;
    /// A new `CVeshSceneManager` with no mesh cache of its own given, which becomes
    /// `g_sceneManager`; null while the engine's scene-manager release hook is not installed.
    vitrel::scene::CSceneManager* createSceneManager(vitrel::video::IVideoDriver* driver,
                                                     const boost::intrusive_ptr<vitrel::io::IFileSystem>& fs,
                                                     vitrel::gui::ICursorControl* cursor,
                                                     vitrel::gui::IGUIEnvironment* gui) override;
};

extern CCustomVitrelFactory g_CustomVitrelFactory;
