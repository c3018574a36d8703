#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace video
{

/// A light record. Light attributes only hold, replace and hand out references to it.
class CLight : public IReferenceCounted
{
};

} // namespace video
} // namespace vitrel
