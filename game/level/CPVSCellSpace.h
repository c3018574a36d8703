#pragma once

#include "engine/core/vector3d.h"

#include <cstdint>

/// A regular, axis-aligned grid of cells laid over a level. A cell's size along each world axis is
/// the matching component of its step vector (the X step's x, the Y step's y, the Z step's z).
class CPVSCellSpace
{
public:
    /// The id every point outside the grid gets.
    static constexpr std::uint32_t kOutside = 0xFFFFFFFFu;

    CPVSCellSpace() = default;
    CPVSCellSpace(const vitrel::core::vector3d<float>& origin, const vitrel::core::vector3d<float>& stepX,
                  const vitrel::core::vector3d<float>& stepY, const vitrel::core::vector3d<float>& stepZ,
                  std::uint32_t countX, std::uint32_t countY, std::uint32_t countZ);

    /// The id of the cell that holds the point, or `kOutside`. A point on the far face of the grid
    /// is outside; so is every point of a grid whose step sizes are not finite and positive.
    std::uint32_t getCellForPosition(const vitrel::core::vector3d<float>& point) const;
    /// The same, also giving the cell's indices along X, Y and Z (left as they were when outside).
    std::uint32_t getCellForPositionXYZ(const vitrel::core::vector3d<float>& point, std::uint32_t& x,
                                        std::uint32_t& y, std::uint32_t& z) const;
    /// x + (y + z · countY) · countX; `kOutside` when that does not fit below 2^32 - 1.
    std::uint32_t getCellForXYZ(std::uint32_t x, std::uint32_t y, std::uint32_t z) const;

    /// True when the three step sizes the lookup uses are finite and above 0.
    bool hasValidSteps() const;

    const vitrel::core::vector3d<float>& getOrigin() const { return m_origin; }
    std::uint32_t getCountX() const { return m_countX; }
    std::uint32_t getCountY() const { return m_countY; }
    std::uint32_t getCountZ() const { return m_countZ; }

private:
    vitrel::core::vector3d<float> m_origin{0.0f, 0.0f, 0.0f};
    vitrel::core::vector3d<float> m_stepX{0.0f, 0.0f, 0.0f};
    vitrel::core::vector3d<float> m_stepY{0.0f, 0.0f, 0.0f};
    vitrel::core::vector3d<float> m_stepZ{0.0f, 0.0f, 0.0f};
    std::uint32_t m_countX = 0;
    std::uint32_t m_countY = 0;
    std::uint32_t m_countZ = 0;
};
