#pragma once

#include "engine/core/matrix4.h"

namespace vitrel
{
namespace ps
{
namespace test
{

/// Rotation by 90° about Y (x → −z, z → x), as the engine's row-vector matrices store it.
inline core::CMatrix4<float> quarterTurnY()
{
    core::CMatrix4<float> m;
    m[0] = 0;
    m[2] = -1;
    m[8] = 1;
    m[10] = 0;
    return m;
}

/// Rotation turning +Y onto +X (a quarter turn about Z).
inline core::CMatrix4<float> yOntoX()
{
    core::CMatrix4<float> m;
    m[0] = 0;
    m[1] = -1;
    m[4] = 1;
    m[5] = 0;
    return m;
}

} // namespace test
} // namespace ps
} // namespace vitrel
