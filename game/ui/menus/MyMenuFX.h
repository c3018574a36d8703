#pragma once

#include "game/ui/flash/MenuFX.h"

/// The game's menu front end: the `MenuFX` that `FlashManager` owns. It keeps every operation of
/// `MenuFX`; only its destructor is its own.
class MyMenuFX : public MenuFX
{
public:
    MyMenuFX() = default;
    ~MyMenuFX() override;
};
