#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace scene
{

/// Something advanced by the caller's running clock. Reference-counted (1 after construction).
class ITimeController : public virtual IReferenceCounted
{
public:
    ~ITimeController() override = default;

    /// Advances to the caller's clock `time` (ms); the base does nothing.
    virtual void update(int time) {}
};

} // namespace scene
} // namespace vitrel
