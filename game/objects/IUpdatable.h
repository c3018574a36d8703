#pragma once

/// Anything that the application updates once per frame after it registered for update.
class IUpdatable
{
public:
    virtual ~IUpdatable() = default;

    /// One frame; `elapsedMs` is the frame's time step in milliseconds.
    virtual void update(float elapsedMs) = 0;
};
