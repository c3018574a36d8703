#pragma once

namespace qoro
{

/// The listener as the mixer sees it: position, velocity and orientation (x, y, z each).
struct ListenerParameters
{
    float m_position[3];
    float m_velocity[3];
    /// Direction the listener faces.
    float m_at[3];
    /// The listener's up direction.
    float m_up[3];
};

} // namespace qoro
