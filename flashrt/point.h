#pragma once

namespace flashrt
{

/// A 2D point (twips in movie geometry).
class point
{
public:
    point() : m_x(0.0f), m_y(0.0f) {}
    point(float x, float y) : m_x(x), m_y(y) {}

    /// sqrt(x² + y²).
    float get_length() const;
    /// True when both points have the same 8 bytes (0 and -0 differ, NaN equals itself).
    bool bitwise_equal(const point& p) const;

    float m_x;
    float m_y;
};

} // namespace flashrt
