#pragma once

#include <cstdint>

namespace qoro
{

/// General 3D parameters (ids 0 to 3 and 7 to 24); the listener is kept apart.
struct Qoro3DGeneralParameters
{
    static constexpr int kTweakParameterCount = 18;

    float m_dopplerFactor;
    float m_speedOfSound;
    int32_t m_distanceModel;
    /// Stored and handed on; no mixing step reads it.
    int32_t m_enable3dSimulation;
    /// Tuning values 1 to 18; stored and handed on, never read by the mixer.
    float m_tweakParameters[kTweakParameterCount];
};

} // namespace qoro
