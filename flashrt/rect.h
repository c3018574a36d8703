#pragma once

namespace flashrt
{

class stream;

/// Axis-aligned rectangle in the order of the SWF RECT record.
class rect
{
public:
    rect() : m_x_min(0.0f), m_x_max(0.0f), m_y_min(0.0f), m_y_max(0.0f) {}
    rect(float x_min, float x_max, float y_min, float y_max)
        : m_x_min(x_min), m_x_max(x_max), m_y_min(y_min), m_y_max(y_max)
    {
    }

    /// RECT: a 5-bit width, then four signed fields x min, x max, y min, y max (twips).
    void read(stream* in);
    /// Each field a + t·(b − a), stored unguarded.
    void set_lerp(const rect& a, const rect& b, float t);

    float m_x_min;
    float m_x_max;
    float m_y_min;
    float m_y_max;
};

} // namespace flashrt
