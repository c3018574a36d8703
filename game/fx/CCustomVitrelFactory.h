#pragma once

#include "engine/core/CDudFactory.h"

/// The game's engine factory: the device it creates gets the game's file system, which reads the
/// game's own archives first. Its one instance, `g_CustomVitrelFactory`, is built during static
/// initialisation, so it is the engine's factory before any device exists.
class CCustomVitrelFactory : public vitrel::CDudFactory
{
public:
    CCustomVitrelFactory() = default;
    ~CCustomVitrelFactory() override = default;

    /// A new `CCustomFileSystem`.
    boost::intrusive_ptr<vitrel::io::IFileSystem> createFileSystem() override;
};

extern CCustomVitrelFactory g_CustomVitrelFactory;
