#include "game/level/CPVSCellSpace.h"

#include <cmath>

namespace
{

bool validStep(float step)
{
    return std::isfinite(step) && step > 0.0f;
}

/// The index along one axis, or false when the offset lies past the last cell. The quotient is
/// compared before it is converted, so an infinite or NaN quotient never reaches the conversion.
bool axisIndex(float offset, float step, std::uint32_t count, std::uint32_t& index)
{
    const double quotient = static_cast<double>(offset / step);
    if (!(quotient < static_cast<double>(count)))
        return false;
    index = static_cast<std::uint32_t>(quotient);
    return true;
}

} // namespace

CPVSCellSpace::CPVSCellSpace(const vitrel::core::vector3d<float>& origin,
                             const vitrel::core::vector3d<float>& stepX,
                             const vitrel::core::vector3d<float>& stepY,
                             const vitrel::core::vector3d<float>& stepZ, std::uint32_t countX,
                             std::uint32_t countY, std::uint32_t countZ)
    : m_origin(origin), m_stepX(stepX), m_stepY(stepY), m_stepZ(stepZ), m_countX(countX), m_countY(countY),
      m_countZ(countZ)
{
}

bool CPVSCellSpace::hasValidSteps() const
{
    return validStep(m_stepX.X) && validStep(m_stepY.Y) && validStep(m_stepZ.Z);
}

std::uint32_t CPVSCellSpace::getCellForPosition(const vitrel::core::vector3d<float>& point) const
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t z = 0;
    return getCellForPositionXYZ(point, x, y, z);
}

std::uint32_t CPVSCellSpace::getCellForPositionXYZ(const vitrel::core::vector3d<float>& point,
                                                   std::uint32_t& x, std::uint32_t& y, std::uint32_t& z) const
{
    // A grid without a usable cell size has no cells (a zero or negative step would map points
    // into cell 0).
    if (!hasValidSteps())
        return kOutside;
    const vitrel::core::vector3d<float> d = point - m_origin;
    if (d.X < 0.0f || d.Y < 0.0f || d.Z < 0.0f)
        return kOutside;
    std::uint32_t ix = 0;
    std::uint32_t iy = 0;
    std::uint32_t iz = 0;
    if (!axisIndex(d.X, m_stepX.X, m_countX, ix) || !axisIndex(d.Y, m_stepY.Y, m_countY, iy) ||
        !axisIndex(d.Z, m_stepZ.Z, m_countZ, iz))
        return kOutside;
    x = ix;
    y = iy;
    z = iz;
    return getCellForXYZ(ix, iy, iz);
}

std::uint32_t CPVSCellSpace::getCellForXYZ(std::uint32_t x, std::uint32_t y, std::uint32_t z) const
{
    // (y + z · countY) fits in 64 bits; its product with countX may not, so it is bounded first.
    const std::uint64_t row = static_cast<std::uint64_t>(y) + static_cast<std::uint64_t>(z) * m_countY;
    if (m_countX != 0 && row > (static_cast<std::uint64_t>(kOutside) - x) / m_countX)
        return kOutside;
    const std::uint64_t id = static_cast<std::uint64_t>(x) + row * m_countX;
    return id >= kOutside ? kOutside : static_cast<std::uint32_t>(id);
}
