#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace collada
{

/// Reports the animation events that a timeline passes over. Reference-counted.
class IEventsManager : public virtual IReferenceCounted
{
public:
    ~IEventsManager() override = default;
    /// The keys passed when time moves from `from` to `to` without wrapping.
    virtual void onUpdate(int from, int to) = 0;
    /// The keys passed when time moves from `from` to `to` inside [rangeStart, rangeEnd], which
    /// may have wrapped from the range's end back to its start.
    virtual void onUpdate(int from, int to, int rangeStart, int rangeEnd) = 0;
    /// The time (ms) of the last key carrying `name`; −1 when none.
    virtual int getEventTimeFromEventName(const char* name) = 0;
};

} // namespace collada
} // namespace vitrel
