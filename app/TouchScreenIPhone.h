#pragma once

#include "app/TouchScreenBase.h"

/// The game's one touch screen, made by the application at start-up with the whole screen as its
/// area and updated first every frame.
class TouchScreenIPhone : public TouchScreenBase
{
public:
    /// Priority 0; becomes `Singleton`.
    explicit TouchScreenIPhone(const vitrel::core::rect<short>& area);
    /// Clears `Singleton` when it is this object.
    ~TouchScreenIPhone() override;

    TouchScreenIPhone(const TouchScreenIPhone&) = delete;
    TouchScreenIPhone& operator=(const TouchScreenIPhone&) = delete;

    static TouchScreenIPhone* Singleton;
};
