#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace scene
{

/// Controls an animator's time and clips. Reference-counted; an animator holds one reference.
class ITimelineController : public virtual IReferenceCounted
{
public:
    ~ITimelineController() override = default;

    /// The index of the first clip whose name equals `name` ignoring case, or −1.
    virtual int getClipIndex(const char* name) const = 0;

    /// Makes clip `index` the current one: its start and end become the playing range.
    virtual void setClip(int index) = 0;

    /// Selects the clip of that name when the controller has one; nothing otherwise.
    virtual void setClip(const char* name);
};

} // namespace scene
} // namespace vitrel
