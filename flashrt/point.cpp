/*
 * Computes a point's distance from the origin and compares two points byte by byte.
 */
#include "flashrt/point.h"

#include <cmath>
#include <cstring>

namespace flashrt
{

float point::get_length() const
{
    return std::sqrt(m_x * m_x + m_y * m_y);
}

bool point::bitwise_equal(const point& p) const
{
    return std::memcmp(this, &p, sizeof(point)) == 0;
}

} // namespace flashrt
