#pragma once

#include "engine/core/quaternion.h"

namespace vitrel
{
namespace core
{

/// A rigid transform as a unit dual quaternion: the rotation `Real` and the dual part
/// `Dual` = ½ · (t, 0) ⊗ `Real` for the translation t. Eight floats, the real part first.
struct dual_quaternion
{
    quaternion Real = quaternion(0, 0, 0, 1);
    quaternion Dual = quaternion(0, 0, 0, 0);
};

static_assert(sizeof(dual_quaternion) == 32, "dual_quaternion holds eight floats");

} // namespace core
} // namespace vitrel
